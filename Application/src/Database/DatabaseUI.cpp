#include "DatabaseUI.h"

#include "CYozMessageCenter.h"
#include "CalverDatabase.h"
#include "ErrorDatabase.h"
#include "LiquidCtlDatabase.h"
#include "NoteDatabase.h"
#include "PatientDatDatabase.h"
#include "ProficiencyDatabase.h"
#include "SecurityDatabase.h"
#include "SimulatorDatabase.h"

namespace ui {

namespace {
const int kMessages[] = {292};
}  // namespace

database::PatientDatDatabase* DatabaseUI::PDDB = nullptr;
database::CalverDatabase* DatabaseUI::CDB = nullptr;
database::LiquidCtlDatabase* DatabaseUI::LCDB = nullptr;
database::SimulatorDatabase* DatabaseUI::SDB = nullptr;
database::ProficiencyDatabase* DatabaseUI::PCPD = nullptr;
database::NoteDatabase* DatabaseUI::NDB = nullptr;
database::ErrorDatabase* DatabaseUI::ERRDB = nullptr;
database::SecurityDatabase* DatabaseUI::SCDB = nullptr;

DatabaseUI::DatabaseUI() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
  LCDB = new database::LiquidCtlDatabase();
  CDB = new database::CalverDatabase();
  PDDB = new database::PatientDatDatabase();
  SDB = new database::SimulatorDatabase();
  PCPD = new database::ProficiencyDatabase();
  ERRDB = new database::ErrorDatabase();
  SCDB = new database::SecurityDatabase();
  NDB = new database::NoteDatabase();
}

namespace {
template <typename T>
void Destroy(T*& store) {
  delete store;
  store = nullptr;
}
}  // namespace

DatabaseUI::~DatabaseUI() {
  Destroy(LCDB);
  Destroy(CDB);
  Destroy(PDDB);
  Destroy(SDB);
  Destroy(PCPD);
  Destroy(ERRDB);
  Destroy(SCDB);
  Destroy(NDB);
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void DatabaseUI::ThreadMessageHandle(YOZ::CYozMessage*) {}

void DatabaseUI::patient_infor_cb(Fl_Widget*, void*) {}
void DatabaseUI::liquid_control_cb(Fl_Widget*, void*) {}
void DatabaseUI::calver_cb(Fl_Widget*, void*) {}
void DatabaseUI::patient_date_cb(Fl_Widget*, void*) {}
void DatabaseUI::proficiency_date_cb(Fl_Widget*, void*) {}
void DatabaseUI::simulator_cb(Fl_Widget*, void*) {}
void DatabaseUI::error_data_cb(Fl_Widget*, void*) {}
void DatabaseUI::security_login_cb(Fl_Widget*, void*) {}
void DatabaseUI::note_data_cb(Fl_Widget*, void*) {}
void DatabaseUI::SearchStartDateCB(Fl_Widget*, void*) {}
void DatabaseUI::SearchEndDateCB(Fl_Widget*, void*) {}
void DatabaseUI::backup_data_cb(Fl_Widget*, void*) {}
void DatabaseUI::backup_cb(Fl_Widget*, void*) {}

}  // namespace ui
