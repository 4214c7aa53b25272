// The configuration-menu buttons of the screen files: each opens one settings
// page under the log-in level rule (administrator or more), remembers which tab
// of the menu to show on the way back, and the species buttons record the
// species whose reference ranges are edited.
#pragma once

class Fl_Widget;

class XmlConfig {
 public:
  // 0 opens the configuration menu on its first tab.
  static int config_page2;
  static void config_up(Fl_Widget* widget, void* data);
  static void load_printer(Fl_Widget* widget, void* data);
  static void load_net_set(Fl_Widget* widget, void* data);
  static void load_system(Fl_Widget* widget, void* data);
  static void load_power(Fl_Widget* widget, void* data);
  static void load_clean_screen(Fl_Widget* widget, void* data);
  static void load_Diagnose_login(Fl_Widget* widget, void* data);
  static void load_patient_infor(Fl_Widget* widget, void* data);
  static void load_range(Fl_Widget* widget, void* data);
  static void cattle_range_cb(Fl_Widget* widget, void* data);
  static void cat_range_cb(Fl_Widget* widget, void* data);
  static void dog_range_cb(Fl_Widget* widget, void* data);
  static void horse_range_cb(Fl_Widget* widget, void* data);
  static void rabbit_range_cb(Fl_Widget* widget, void* data);
  static void others_range_cb(Fl_Widget* widget, void* data);
  static void load_unit(Fl_Widget* widget, void* data);
  static void load_correlation(Fl_Widget* widget, void* data);
  static void load_liquid_lockout(Fl_Widget* widget, void* data);
  static void LoadInterSimulatorSetting(Fl_Widget* widget, void* data);
  static void LoadCaliSelectSetting(Fl_Widget* widget, void* data);
  static void load_about(Fl_Widget* widget, void* data);
  static void load_reset_syspass(Fl_Widget* widget, void* data);
  // Not bound by any screen: the system-password change at exactly level 2.
  static void load_change_syspass(Fl_Widget* widget, void* data);

  // The password dialog of the record stores, registered by them at start-up;
  // unset, an admitted change opens nothing.
  static void SetPasswordChangeHook(void (*change)(Fl_Widget* widget, void* data));
};
