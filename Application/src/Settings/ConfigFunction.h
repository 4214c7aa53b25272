// Settings pages: printer, network, system, power, lockout, patient-information fields, haematocrit and screen cleaning.
// Its screen buttons are reached by name from the screen files.
#pragma once

class Fl_Widget;

namespace function {

class ConfigFunction {
 public:
  // Applies the stored settings at start, before the screens exist.
  static void config_init();
  static void power_config_up(Fl_Widget* widget, void* data);
  static void calibration_change_cb(Fl_Widget* widget, void* data);
  static void print_save_cb(Fl_Widget* widget, void* data);
  static void CalculatePrintSelectAllCB(Fl_Widget* widget, void* data);
  static void PrintCalculateCheckCB(Fl_Widget* widget, void* data);
  static void net_save_cb(Fl_Widget* widget, void* data);
  static void system_save_cb(Fl_Widget* widget, void* data);
  static void power_save_cb(Fl_Widget* widget, void* data);
  static void lockout_save_cb(Fl_Widget* widget, void* data);
  static void patient_infor_save_cb(Fl_Widget* widget, void* data);
  static void hct_save_cb(Fl_Widget* widget, void* data);
  static void Info1CheckAllCB(Fl_Widget* widget, void* data);
  static void Info2CheckAllCB(Fl_Widget* widget, void* data);
  static void Info1CheckCB(Fl_Widget* widget, void* data);
  static void Info2CheckCB(Fl_Widget* widget, void* data);
  static void clean_screen_cb(Fl_Widget* widget, void* data);
  static void back_light_cb(Fl_Widget* widget, void* data);
};

}  // namespace function
