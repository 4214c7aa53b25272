// The main-menu buttons of the screen files. Each decides from the log-in
// level and the operator whether the operator may go where it leads: then it
// posts the screen change, else it shows the access-refused box.
// Its screen buttons are reached by name from the screen files.
#pragma once

class Fl_Widget;

class XmlUI {
 public:
  static void load_database(Fl_Widget* widget, void* data);
  static void home_up(Fl_Widget* widget, void* data);
  static void load_QC(Fl_Widget* widget, void* data);
  static void load_config_login(Fl_Widget* widget, void* data);
  static void load_demo_QC(Fl_Widget* widget, void* data);
  static void load_demo_config(Fl_Widget* widget, void* data);
  static void load_database_demo(Fl_Widget* widget, void* data);

  // What the buttons reach above the screen engine, registered at start-up by
  // the layers that own it. Unset: no sample-type reset, no record search to
  // end, and no board version to check (the QC menu opens).
  static void SetSampleTypeResetHook(void (*reset)());
  static void SetRecordSearchHook(void (*set_search)(bool active));
  static void SetVersionCheckHook(bool (*check)());
};
