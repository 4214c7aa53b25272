// The patient list's screen buttons.
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>

#include <cstdio>
#include <cstring>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "DateTimeWidget.h"
#include "PatientDatDatabase.h"
#include "WaitingWidget.h"
#include "YozShortcuts.h"

namespace database {

namespace {

const char kSearchForm[] = "/home/quvo/etc/GUIxml/Database/PatientDateSearch.xml";
const char kPatientList[] = "/home/quvo/etc/GUIxml/Database/PatientDateDBUI.xml";
const char kSearchResult[] = "/home/quvo/etc/GUIxml/Database/PatientDateSearchResult.xml";
const int kPatientKind = 0;

// The length includes the terminating zero, so the receiver gets a complete C string.
void Show(const char* path) { YOZ::CYozMessageCenter::SendMessage(50, std::strlen(path) + 1, path); }

using YOZ::shortcuts::Tr;

// Month and day are padded to two digits, as in 2024-03-05, because the search compares dates as
// text.
std::string Day(widget::DateTimeWidget* editor) {
  int y = 0, m = 0, d = 0;
  editor->GetDate(y, m, d);
  char text[40];
  std::snprintf(text, sizeof text, "%d-%02d-%02d", y, m, d);
  return text;
}

void PostRequest(int id, const std::string& selection) {
  // The record kind comes first: for the selection ALL the request is "0,ALL", sent as 6 bytes
  // with its terminator.
  const std::string request = std::to_string(kPatientKind) + "," + selection;
  YOZ::CYozMessageCenter::SendMessage(id, static_cast<int>(request.size() + 1), request.c_str());
}

}  // namespace


void PatientDatDatabase::patientdate_search_cb(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return;
  Show(kSearchForm);
}

void PatientDatDatabase::patientdate_search_up_cb(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return;
  // The search is dropped before the list is shown, so that the list is built without it.
  SetSearch(false);
  Show(kPatientList);
}

void PatientDatDatabase::patientdate_search(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return;
  Fl_Group* form = static_cast<Fl_Group*>(data);
  // The fields are found by their position in the search form: child 2 is the patient ID, child 3
  // the operator ID and child 4 the group with the start and end dates. Reordering the form's XML
  // breaks this; a child of another type ends the search without effect.
  if (form->children() < 5) return;
  Fl_Input* patient = dynamic_cast<Fl_Input*>(form->child(2));
  Fl_Input* operator_id = dynamic_cast<Fl_Input*>(form->child(3));
  Fl_Group* dates = dynamic_cast<Fl_Group*>(form->child(4));
  if (patient == nullptr || operator_id == nullptr || dates == nullptr || dates->children() < 2) return;
  auto* start = dynamic_cast<widget::DateTimeWidget*>(dates->child(0));
  auto* end = dynamic_cast<widget::DateTimeWidget*>(dates->child(1));
  if (start == nullptr || end == nullptr) return;
  const std::string patient_id = patient->value() != nullptr ? patient->value() : "";
  const std::string opr = operator_id->value() != nullptr ? operator_id->value() : "";
  // A rejected date leaves the search in force unchanged, since SetSearch comes later.
  if (!SearchDetectDateCB(start)) return;

  // The typed IDs are bound values: a quote in them is only a character.
  std::string sql = "SELECT * FROM PatientMeasureDB WHERE ";
  std::vector<std::string> values;
  // The value is pushed first, so the list's size is the number of its placeholder. With only an
  // operator ID typed, the conditions become OperatorID = ?1, Date >= ?2 and Date <= ?3.
  auto condition = [&](const std::string& text, const std::string& value) {
    values.push_back(value);
    sql += text + " ?" + std::to_string(values.size()) + " AND ";
  };
  if (!opr.empty()) condition("OperatorID =", opr);
  if (!patient_id.empty()) condition("PatientID =", patient_id);
  // The two date conditions are added even when both IDs are empty, so WHERE has something to
  // follow it. The times make both end days count in full.
  condition("Date >=", Day(start) + " 00:00:00");
  condition("Date <=", Day(end) + " 23:59:59");
  // Cuts the last " AND ", which is 5 characters long.
  sql.erase(sql.size() - 5);
  SetSearch(true, sql, values);

  WaitingWidget* wait = new WaitingWidget(Tr("LoadWait"));
  // Draws the box now, before the result list is built.
  wait->flush();
  Fl::wait(0.01);
  // The result list is built when 50 is handled; 309 then closes the box.
  Show(kSearchResult);
  YOZ::CYozMessageCenter::SendMessage(309);
}

void PatientDatDatabase::patientdat_usb_cb(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return;
  const std::string selection = usb_cb(widget, data);
  // NUL means there is no selection to send, so message 172 goes out in place of a request.
  if (selection == "NUL") {
    YOZ::CYozMessageCenter::SendMessage(172);
    return;
  }
  PostRequest(286, selection);
}

void PatientDatDatabase::patientdat_export_cb(Fl_Widget* widget, void* data) {
  std::string key;
  bool all = false;
  // A negative result ends here, before a waiting box is opened that no worker would close.
  if (export_cb(widget, data, key, all) < 0) return;
  // The network thread does the export and closes the box when it ends.
  WaitingWidget::OpenForWorker(Tr("TransWait"));
  YOZ::CYozMessageCenter::SendMessage(171);
  PostRequest(285, all ? "ALL" : key);
}

}  // namespace database
