// The reference-range page: for the species chosen on the animal page, the
// upper and lower reference limits of the 13 measured parameters, one tab for
// arterial and one for venous samples. The editors are made in code while the
// page is built (hook elements), shown in the display unit, checked on entry
// against the measuring limits and stored in the default unit by Save.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include <string>

class Fl_Group;
class Fl_Round_Button;
class Fl_Widget;

namespace widget {
class MwNumInput;
}

class RangeSet {
 public:
  RangeSet(int, int, int, int);
  ~RangeSet();

  static void range_save_cb(Fl_Widget* widget, void* data);
  // Hooks: arterial (set a, blood type 1) and venous (set a + 6, blood type 2)
  // of the stored animal a; the others show the fixed sets "Range3".."Range6".
  static void range1_set(Fl_Widget* widget, void* data);
  static void range2_set(Fl_Widget* widget, void* data);
  static void range3_set(Fl_Widget* widget, void* data);
  static void range4_set(Fl_Widget* widget, void* data);
  static void range5_set(Fl_Widget* widget, void* data);
  static void range6_set(Fl_Widget* widget, void* data);
  // Hook: the four-button row that picks a tab; marks the stored choice.
  static void range_select_button(Fl_Widget* widget, void* data);
  static void range_tab_cb(Fl_Widget* widget, void* data);

  // Builds the editor of the set named by range_str into the open group.
  static void range_set(Fl_Widget* widget, void* data);
  static void range_select_cb(Fl_Widget* widget, void* data);
  // After an entry: the check of the input just edited.
  static void _range_cb(Fl_Widget* widget, void* data);
  // which: 1 the entry is the upper limit, 0 the lower, anything else both.
  static void _check_valid(widget::MwNumInput* in, widget::MwNumInput* high, widget::MwNumInput* low, std::string p,
                           int which);
  // The same check; a rejected entry resets both limits.
  static void _check_valid(widget::MwNumInput* in, widget::MwNumInput* high, widget::MwNumInput* low, std::string p);
  // The check against four given keys (upper and lower measuring limit, upper
  // and lower default), all as typed: an accepted entry is rewritten at two
  // decimals, a rejected one puts both defaults back unconverted.
  static void _check_valid(widget::MwNumInput* in, widget::MwNumInput* high, widget::MwNumInput* low,
                           std::string highKey, std::string lowKey, std::string defaultHighKey,
                           std::string defaultLowKey);

  // Small readers over the settings document: limits read as numbers
  // (unreadable text counts as 0), "-1" for a key that cannot be read.
  static bool _is_between_syslimit(widget::MwNumInput* in, std::string highKey, std::string lowKey);
  static int _cmp_high_low(widget::MwNumInput* a, widget::MwNumInput* b);
  static double _string_to_double(std::string text);
  static std::string _get_sys_up(std::string key);
  static std::string _get_sys_down(std::string key);
  static void _setto_refer_value(widget::MwNumInput* in, std::string key);
  static bool _get_xml_info(widget::MwNumInput* in, std::string key);

  // The set the next editor shows ("Range1".."Range12").
  static std::string range_str;
  // The inputs of the editor last built or last checked: upper limit of
  // parameter k at 2k, lower at 2k + 1.
  static widget::MwNumInput* _input_list[26];
  // Decimals per parameter and unit option (2k + option); -1 none.
  static const int _arrDigits[26];
  // The select row of the page shown; only followed from its own callbacks.
  static Fl_Group* RSGroup;
  static Fl_Round_Button* range1;
  static Fl_Round_Button* range2;
  static Fl_Round_Button* range3;
  static Fl_Round_Button* range4;
};
