// Error log records.
// Its screen buttons are reached by name from the screen files.
#pragma once

class Fl_Widget;

namespace database {

class ErrorDatabase {
 public:
  static void Error_statistic_cb(Fl_Widget* widget, void* data);
  static void Error_print_cb(Fl_Widget* widget, void* data);
  static void Error_usb_cb(Fl_Widget* widget, void* data);
  static void Error_search_cb(Fl_Widget* widget, void* data);
  static void Error_search(Fl_Widget* widget, void* data);
  static void Error_search_up_cb(Fl_Widget* widget, void* data);
};

}  // namespace database
