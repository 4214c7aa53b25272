// Proficiency-test records.
// Its screen buttons are reached by name from the screen files.
#pragma once

class Fl_Widget;

namespace database {

class ProficiencyDatabase {
 public:
  static void proficiency_search_cb(Fl_Widget* widget, void* data);
  static void proficiency_search_up_cb(Fl_Widget* widget, void* data);
  static void proficiency_search(Fl_Widget* widget, void* data);
  static void proficiency_print_cb(Fl_Widget* widget, void* data);
  static void proficiency_usb_cb(Fl_Widget* widget, void* data);
  static void proficiency_statistic_cb(Fl_Widget* widget, void* data);
  static void proficiency_export_cb(Fl_Widget* widget, void* data);
};

}  // namespace database
