// The reference-range page.
// Its screen buttons are reached by name from the screen files.
#pragma once

class Fl_Widget;

class RangeSet {
 public:
  static void range_save_cb(Fl_Widget* widget, void* data);
  static void range1_set(Fl_Widget* widget, void* data);
  static void range2_set(Fl_Widget* widget, void* data);
  static void range3_set(Fl_Widget* widget, void* data);
  static void range4_set(Fl_Widget* widget, void* data);
  static void range5_set(Fl_Widget* widget, void* data);
  static void range6_set(Fl_Widget* widget, void* data);
  static void range_select_button(Fl_Widget* widget, void* data);
  static void range_tab_cb(Fl_Widget* widget, void* data);
};
