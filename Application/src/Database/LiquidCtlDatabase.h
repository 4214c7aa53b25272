// Liquid QC records.
// Its screen buttons are reached by name from the screen files.
#pragma once

class Fl_Widget;

namespace database {

class LiquidCtlDatabase {
 public:
  static void liquidCtl_statistic_cb(Fl_Widget* widget, void* data);
  static void liquidCtl_print_cb(Fl_Widget* widget, void* data);
  static void liquidCtl_usb_cb(Fl_Widget* widget, void* data);
  static void liquidCtl_search_cb(Fl_Widget* widget, void* data);
  static void liquidCtl_search_up_cb(Fl_Widget* widget, void* data);
  static void liquidCtl_search(Fl_Widget* widget, void* data);
  static void liquidctl_export_cb(Fl_Widget* widget, void* data);
};

}  // namespace database
