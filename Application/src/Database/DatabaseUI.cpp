#include "DatabaseUI.h"

#include "CYozMessageCenter.h"

namespace ui {

namespace {
const int kMessages[] = {292};
}  // namespace

DatabaseUI::DatabaseUI() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

DatabaseUI::~DatabaseUI() {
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
