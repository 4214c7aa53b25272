// The database menu object.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include "CYozThread.h"

class Fl_Widget;

namespace ui {

class DatabaseUI : public YOZ::CYozThreadDev {
 public:
  DatabaseUI();
  ~DatabaseUI() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
  static void patient_infor_cb(Fl_Widget* widget, void* data);
  static void liquid_control_cb(Fl_Widget* widget, void* data);
  static void calver_cb(Fl_Widget* widget, void* data);
  static void patient_date_cb(Fl_Widget* widget, void* data);
  static void proficiency_date_cb(Fl_Widget* widget, void* data);
  static void simulator_cb(Fl_Widget* widget, void* data);
  static void error_data_cb(Fl_Widget* widget, void* data);
  static void security_login_cb(Fl_Widget* widget, void* data);
  static void note_data_cb(Fl_Widget* widget, void* data);
  static void SearchStartDateCB(Fl_Widget* widget, void* data);
  static void SearchEndDateCB(Fl_Widget* widget, void* data);
  static void backup_data_cb(Fl_Widget* widget, void* data);
  static void backup_cb(Fl_Widget* widget, void* data);
};

}  // namespace ui
