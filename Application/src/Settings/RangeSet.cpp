#include "RangeSet.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <sstream>
#include <string>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "ConfigFunction.h"
#include "HookElements.h"
#include "MeasureCommon.h"
#include "MwNumInput.h"
#include "MwTabs.h"
#include "UnitTranslate.h"
#include "XmlConfig.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

std::string RangeSet::range_str = "Range1";
widget::MwNumInput* RangeSet::_input_list[26] = {};
// pH pO2 pCO2 Na K Ca Cl Glu Lac Hct Cre BUN TCO2, first and second unit.
const int RangeSet::_arrDigits[26] = {3, -1, 0, 1, 1, 2, 0, -1, 1, -1, 2, 1, 0,
                                      -1, 1, 0, 2, 1, 0, 2, 0, 1, 1, 0, 0, -1};
Fl_Group* RangeSet::RSGroup = nullptr;
Fl_Round_Button* RangeSet::range1 = nullptr;
Fl_Round_Button* RangeSet::range2 = nullptr;
Fl_Round_Button* RangeSet::range3 = nullptr;
Fl_Round_Button* RangeSet::range4 = nullptr;

namespace {

// The page is opened from the animal page; Save goes back there, as Return does.
const char kAnimalPage[] = "/home/quvo/etc/GUIxml/Configuration/AnimalRange.xml";
const int kMsgLoadScreen = 50;

using YOZ::shortcuts::Setup;

using YOZ::shortcuts::Tr;

std::string RangeKey(const std::string& p, const std::string& set, bool high) {
  return "ReferenceRanges|" + p + "|" + set + (high ? "|RefHigh" : "|RefLow");
}

int Animal() {
  int a = 0;
  if (!Setup()->GetNumericalNodeValue<int>("ReferenceRanges|current_set_animal", a)) a = 0;
  return a;
}

void StoreBloodType(int type) {
  SysSetup* setup = Setup();
  setup->LockedSave(true);
  setup->SetNumericalNodeValue<int>("ReferenceRanges|current_set_bloodtype", type);
  setup->LockedSave(false);
  setup->SaveFile();
}

std::string TextOf(widget::MwNumInput* in) { return in != nullptr && in->value() != nullptr ? in->value() : ""; }

Fl_Round_Button* Button(int i) {
  switch (i) {
    case 0: return RangeSet::range1;
    case 1: return RangeSet::range2;
    case 2: return RangeSet::range3;
    case 3: return RangeSet::range4;
  }
  return nullptr;
}

// Marks the row's button of tab index `shown` (none for a later tab).
void MarkRow(int shown) {
  for (int i = 0; i < 4; ++i)
    if (Button(i) != nullptr) Button(i)->value(i == shown ? 1 : 0);
}

// The row's stored choice takes the focus when its page is on screen; a page
// already gone by then takes nothing.
void FocusWhenShown(void* data) {
  Fl_Widget_Tracker* tracker = static_cast<Fl_Widget_Tracker*>(data);
  Fl_Widget* button = tracker->widget();
  if (button != nullptr) {
    Fl_Window* page = button->window();
    if (page != nullptr && !page->shown()) {
      Fl::repeat_timeout(0.02, FocusWhenShown, data);
      return;
    }
    Fl::focus(button);
  }
  delete tracker;
}

// An editor input that remembers the stored text it was filled from and the
// text shown for it. A coarser display unit rounds: converting an untouched
// shown text back would move a limit nobody changed (6.4 mmol/L shown as
// 115 mg/dL comes back as 6.38), so Save writes the stored text back while the
// field still shows what the page showed.
class RangeField : public widget::MwNumInput {
 public:
  RangeField(int x, int y, int w, int h) : widget::MwNumInput(x, y, w, h) {}
  void Remember(const std::string& stored) {
    stored_ = stored;
    shown_ = value() != nullptr ? value() : "";
    kept_ = true;
  }
  // A text put in by the page itself (a default after a rejected entry) is a
  // change even when it reads like the one shown.
  void Forget() { kept_ = false; }
  bool Untouched() const { return kept_ && shown_ == (value() != nullptr ? value() : ""); }
  const std::string& stored() const { return stored_; }

 private:
  std::string stored_;
  std::string shown_;
  bool kept_ = false;
};

void Forget(widget::MwNumInput* in) {
  if (RangeField* field = dynamic_cast<RangeField*>(in)) field->Forget();
}

int ShownIndex(widget::MwTabs* tabs) {
  Fl_Widget* shown = tabs->value();
  return shown != nullptr ? tabs->find(shown) : -1;
}

}  // namespace

RangeSet::RangeSet(int, int, int, int) {}
RangeSet::~RangeSet() {}

void RangeSet::range1_set(Fl_Widget*, void*) {
  StoreBloodType(1);
  range_str = "Range" + std::to_string(Animal());
  range_set(nullptr, nullptr);
}

void RangeSet::range2_set(Fl_Widget*, void*) {
  StoreBloodType(2);
  range_str = "Range" + std::to_string(Animal() + 6);
  range_set(nullptr, nullptr);
}

void RangeSet::range3_set(Fl_Widget*, void*) {
  range_str = "Range3";
  range_set(nullptr, nullptr);
}
void RangeSet::range4_set(Fl_Widget*, void*) {
  range_str = "Range4";
  range_set(nullptr, nullptr);
}
void RangeSet::range5_set(Fl_Widget*, void*) {
  range_str = "Range5";
  range_set(nullptr, nullptr);
}
void RangeSet::range6_set(Fl_Widget*, void*) {
  range_str = "Range6";
  range_set(nullptr, nullptr);
}

void RangeSet::range_set(Fl_Widget*, void*) {
  // A new page is being built: the row of the last one is gone with it (this
  // page's row hook comes after its tabs and sets them again).
  RSGroup = nullptr;
  range1 = range2 = range3 = range4 = nullptr;
  const int font = widget::AppWidget::get_label_font();
  for (int i = 0; i < 26; ++i) {
    const std::string& p = measure_para[i / 2];
    const int b = i < 10 ? 145 : (i < 20 ? 400 : 655);
    const int x = b - 70 * (i % 2);
    const int y = 120 + 50 * ((i % 10) / 2);
    RangeField* input = new RangeField(x, y, 60, 40);
    _input_list[i] = input;
    input->_changed_cb = _range_cb;
    input->textfont(font);
    // The keypad names what is being typed.
    input->item_name(Tr(p) + " " + Tr(i % 2 == 0 ? "High" : "Low"));
    // A missing key shows empty rather than a converted zero.
    std::string stored;
    if (Setup()->GetStringNodeValue(RangeKey(p, range_str, i % 2 == 0), stored)) {
      input->value(UnitTranslate::unit_tr(p, stored).c_str());
      input->Remember(stored);
    }
    int option = -1;
    if (!Setup()->GetCurOptIndex("Unit|" + p, option)) option = -1;
    const int digits = option == 0 || option == 1 ? _arrDigits[2 * (i / 2) + option] : -1;
    if (digits >= 0) input->SetPrecision(static_cast<unsigned int>(digits));
  }
  for (int k = 0; k < 13; ++k) {
    const std::string& p = measure_para[k];
    const int x = k < 5 ? 35 : (k < 10 ? 290 : 545);
    const int y = 120 + 50 * (k % 5);
    // Each box reaches the next widget of its row, so its text stands inside
    // it; the name starts a little left of its column to hold "pCO2".
    Fl_Box* name = new Fl_Box(FL_FLAT_BOX, x - 10, y, 50, 40, nullptr);
    name->copy_label(Tr(p).c_str());
    Fl_Box* unit = new Fl_Box(FL_FLAT_BOX, x + 170, y, 70, 40, nullptr);
    std::string text;
    if (!Setup()->GetCurOptStrValue("Unit|" + p, text) || text == "x.xx") text.clear();
    unit->copy_label(text.c_str());
    for (Fl_Box* box : {name, unit}) {
      box->color(7);
      box->labelsize(14);
      box->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
      box->labelfont(font);
    }
  }
  const int headings[6] = {105, 175, 360, 430, 615, 685};
  for (int j = 0; j < 6; ++j) {
    // Centred over its input column.
    Fl_Box* h = new Fl_Box(FL_FLAT_BOX, headings[j] - 30, 90, 60, 30, nullptr);
    h->copy_label(Tr(j % 2 == 0 ? "Low" : "High").c_str());
    h->color(7);
    h->labelsize(14);
    h->labelfont(font);
  }
}

void RangeSet::_range_cb(Fl_Widget* w, void*) {
  if (w == nullptr || w->parent() == nullptr) return;
  Fl_Group* g = w->parent();
  int found = -1;
  for (int i = 0; i < 26 && i < g->children(); ++i) {
    _input_list[i] = dynamic_cast<widget::MwNumInput*>(g->child(i));
    if (found >= 0) break;  // the upper limit's partner is taken
    if (g->child(i) == w) {
      found = i;
      if (i % 2 == 1) break;
    }
  }
  if (found < 0) return;
  const int k = found / 2;
  if (2 * k + 1 >= g->children()) return;
  widget::MwNumInput* in = dynamic_cast<widget::MwNumInput*>(w);
  widget::MwNumInput* high = _input_list[2 * k];
  widget::MwNumInput* low = _input_list[2 * k + 1];
  if (in == nullptr || high == nullptr || low == nullptr) return;
  _check_valid(in, high, low, measure_para[k], found % 2 == 0 ? 1 : 0);
}

void RangeSet::_check_valid(widget::MwNumInput* in, widget::MwNumInput* high, widget::MwNumInput* low, std::string p,
                            int which) {
  if (in == nullptr || high == nullptr || low == nullptr) return;
  const std::string def = UnitTranslate::get_default_unit(p);
  const std::string cur = UnitTranslate::get_current_unit(p);
  const std::string entry = TextOf(in);
  // The entry is judged in the unit the limits are stored in; the pair beside
  // it as typed.
  const double x = UnitTranslate::_string_to_float(UnitTranslate::unit_tr(p, entry, def, cur, ""));
  const double h = UnitTranslate::_string_to_float(TextOf(high));
  const double l = UnitTranslate::_string_to_float(TextOf(low));
  const double mh = UnitTranslate::_string_to_float(UnitTranslate::measure_high_default_unit(p));
  const double ml = UnitTranslate::_string_to_float(UnitTranslate::measure_low_default_unit(p));
  if (!(x > mh) && !(x < ml) && !(h < l)) {
    in->value(UnitTranslate::unit_tr(p, entry, cur, cur, "").c_str());
    return;
  }
  std::string dh, dl;
  if (!Setup()->GetStringNodeValue("ReferenceRanges|" + p + "|DefaultHigh", dh)) dh.clear();
  if (!Setup()->GetStringNodeValue("ReferenceRanges|" + p + "|DefaultLow", dl)) dl.clear();
  if (which != 0) {
    high->value(UnitTranslate::unit_tr(p, dh, cur, def, "").c_str());
    Forget(high);
  }
  if (which != 1) {
    low->value(UnitTranslate::unit_tr(p, dl, cur, def, "").c_str());
    Forget(low);
  }
}

void RangeSet::_check_valid(widget::MwNumInput* in, widget::MwNumInput* high, widget::MwNumInput* low, std::string p) {
  _check_valid(in, high, low, p, 2);
}

void RangeSet::_check_valid(widget::MwNumInput* in, widget::MwNumInput* high, widget::MwNumInput* low,
                            std::string highKey, std::string lowKey, std::string defaultHighKey,
                            std::string defaultLowKey) {
  if (in == nullptr || high == nullptr || low == nullptr) return;
  if (_is_between_syslimit(in, highKey, lowKey) && _cmp_high_low(high, low) >= 0) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", _string_to_double(TextOf(in)));
    in->value(text);
    return;
  }
  _setto_refer_value(low, defaultLowKey);
  _setto_refer_value(high, defaultHighKey);
}

void RangeSet::range_select_button(Fl_Widget*, void*) {
  RSGroup = new Fl_Group(40, 382, 450, 35);
  RSGroup->begin();
  const int xs[4] = {180, 260, 340, 420};
  Fl_Round_Button* made[4];
  for (int i = 0; i < 4; ++i) {
    Fl_Round_Button* b = new Fl_Round_Button(xs[i], 382, 65, 30);
    b->type(FL_RADIO_BUTTON);
    b->down_box(FL_ROUND_DOWN_BOX);
    b->labelsize(16);
    b->labelfont(widget::AppWidget::get_label_font());
    b->copy_label(Tr("RangeSelect" + std::to_string(i + 1)).c_str());
    b->callback(range_select_cb);
    made[i] = b;
  }
  RSGroup->end();
  range1 = made[0];
  range2 = made[1];
  range3 = made[2];
  range4 = made[3];
  int index = -1;
  if (Setup()->GetCurOptIndex("ReferenceRanges|rangeselect", index) && index >= 0 && index <= 3) {
    made[index]->value(1);
    // Without a window manager the toolkit maps a window that gets the focus
    // at once: during the build that would show the page half made, with a
    // title bar's room above it. The focus follows once the page is up.
    Fl::add_timeout(0.0, FocusWhenShown, new Fl_Widget_Tracker(made[index]));
  }
}

void RangeSet::range_select_cb(Fl_Widget*, void*) {
  if (RSGroup == nullptr) return;
  Fl_Group* page = RSGroup->parent();
  if (page == nullptr || page->as_window() == nullptr || page->children() < 2) return;
  widget::MwTabs* tabs = dynamic_cast<widget::MwTabs*>(page->child(1));
  if (tabs == nullptr) return;
  int j = 0;
  for (int i = 0; i < 4; ++i) {
    if (Button(i) != nullptr && Button(i)->value()) {
      j = i;
      break;
    }
  }
  if (j < tabs->children()) {
    tabs->value(tabs->child(j));
    return;
  }
  // No such tab on this page: the tab stays, and so does the row's mark.
  MarkRow(ShownIndex(tabs));
}

void RangeSet::range_tab_cb(Fl_Widget* w, void* data) {
  if (w == nullptr || data == nullptr) return;
  widget::MwTabs* tabs = dynamic_cast<widget::MwTabs*>(w);
  Fl_Group* page = static_cast<Fl_Widget*>(data)->as_group();
  if (tabs == nullptr || page == nullptr || page->children() < 3) return;
  // The row's pointers belong to this page only when its group is the one here.
  if (page->child(2)->as_group() == nullptr || page->child(2) != RSGroup) return;
  MarkRow(ShownIndex(tabs));
}

void RangeSet::range_save_cb(Fl_Widget* w, void* data) {
  if (w == nullptr || data == nullptr) return;
  Fl_Group* page = static_cast<Fl_Widget*>(data)->as_group();
  if (page == nullptr || page->children() < 2) return;
  widget::MwTabs* tabs = dynamic_cast<widget::MwTabs*>(page->child(1));
  if (tabs == nullptr) return;
  const int a = Animal();
  SysSetup* setup = Setup();
  setup->LockedSave(true);
  for (int t = 0; t < tabs->children(); ++t) {
    const std::string set = "Range" + std::to_string(t == 0 ? a : a + 6);
    Fl_Group* g = tabs->child(t)->as_group();
    if (g == nullptr || g->children() < 26) {
      setup->LockedSave(false);
      return;
    }
    for (int k = 0; k < 13; ++k) {
      const std::string& p = measure_para[k];
      const std::string def = UnitTranslate::get_default_unit(p);
      const std::string cur = UnitTranslate::get_current_unit(p);
      for (int side = 0; side < 2; ++side) {
        widget::MwNumInput* in = dynamic_cast<widget::MwNumInput*>(g->child(2 * k + side));
        if (in == nullptr) {
          setup->LockedSave(false);
          return;
        }
        // Only a limit changed on the page goes through the display unit.
        RangeField* field = dynamic_cast<RangeField*>(in);
        const std::string text = field != nullptr && field->Untouched()
                                     ? field->stored()
                                     : UnitTranslate::unit_tr(p, TextOf(in), def, cur, "");
        setup->SetStringNodeValue(RangeKey(p, set, side == 0), text);
      }
    }
  }
  setup->LockedSave(false);
  if (!function::ConfigFunction::_PageSavedOrShown(setup)) return;
  // The animal page's own Return then opens the menu on its first page.
  XmlConfig::config_page2 = 0;
  YOZ::CYozMessageCenter::SendMessage(kMsgLoadScreen, static_cast<unsigned int>(sizeof kAnimalPage), kAnimalPage);
}

// ---------------------------------------------------------------------------
// Readers

bool RangeSet::_is_between_syslimit(widget::MwNumInput* in, std::string highKey, std::string lowKey) {
  if (in == nullptr) return false;
  const double value = _string_to_double(TextOf(in));
  return _string_to_double(_get_sys_down(lowKey)) <= value && value <= _string_to_double(_get_sys_up(highKey));
}

int RangeSet::_cmp_high_low(widget::MwNumInput* a, widget::MwNumInput* b) {
  const double x = _string_to_double(TextOf(a));
  const double y = _string_to_double(TextOf(b));
  return x > y ? 1 : (x == y ? 0 : -1);
}

double RangeSet::_string_to_double(std::string text) {
  std::istringstream in(text);
  double value = 0;
  if (!(in >> value)) value = 0;
  return value;
}

std::string RangeSet::_get_sys_up(std::string key) {
  std::string text;
  return Setup()->GetStringNodeValue(key, text) ? text : "-1";
}

std::string RangeSet::_get_sys_down(std::string key) {
  std::string text;
  return Setup()->GetStringNodeValue(key, text) ? text : "-1";
}

void RangeSet::_setto_refer_value(widget::MwNumInput* in, std::string key) {
  std::string text;
  if (in != nullptr && Setup()->GetStringNodeValue(key, text)) {
    in->value(text.c_str());
    Forget(in);
  }
}

bool RangeSet::_get_xml_info(widget::MwNumInput* in, std::string key) {
  std::string text;
  if (in == nullptr || !Setup()->GetStringNodeValue(key, text) || text == "-1") return false;
  in->value(text.c_str());
  Forget(in);
  return true;
}
