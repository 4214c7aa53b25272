// The database menu object. It makes the record stores and holds them for the
// life of the process (the network thread reaches them through these
// pointers); its screen buttons are reached by name from the screen files.
#pragma once

#include "CYozThread.h"

class Fl_Widget;

namespace database {
class PatientDatDatabase;
class CalverDatabase;
class LiquidCtlDatabase;
class SimulatorDatabase;
class ProficiencyDatabase;
class NoteDatabase;
class ErrorDatabase;
class SecurityDatabase;
}  // namespace database

namespace ui {

class DatabaseUI : public YOZ::CYozThreadDev {
 public:
  DatabaseUI();
  ~DatabaseUI() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  // The stores by export kind: 0 PDDB, 1 CDB, 2 LCDB, 3 SDB, 4 PCPD, 5 NDB,
  // 6 ERRDB; SCDB has none. Null until the constructor runs.
  static database::PatientDatDatabase* PDDB;
  static database::CalverDatabase* CDB;
  static database::LiquidCtlDatabase* LCDB;
  static database::SimulatorDatabase* SDB;
  static database::ProficiencyDatabase* PCPD;
  static database::NoteDatabase* NDB;
  static database::ErrorDatabase* ERRDB;
  static database::SecurityDatabase* SCDB;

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

  // After a backup: offers to delete the backed-up records (ends with 172).
  void delete_backup_db();
};

}  // namespace ui
