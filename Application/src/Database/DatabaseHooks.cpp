/*
 * Small adapters over the record stores, and the password change function itself, are registered
 * as callbacks with the browser, XML and analog board code, once per process however often
 * registration is called.
 */
#include "DatabaseHooks.h"

#include <mutex>
#include <string>

#include "AnalogBoardModule.h"
#include "Browser.h"
#include "DataAbstract.h"
#include "PatientDatDatabase.h"
#include "SecurityDatabase.h"
#include "XmlConfig.h"
#include "XmlUI.h"

namespace database {

namespace {

void FirstPage(widget::QuvoMwBrowser* list, const std::string& table) {
  // The shared list pointer and page counters are set before view_query runs, so page numbers left
  // by another list do not carry over.
  DataAbstract::browser = list;
  DataAbstract::cur_page = 1;
  DataAbstract::total_page = 1;
  DataAbstract::view_query(list, table);
}

void View(widget::QuvoMwBrowser* list, const std::string& text) { DataAbstract::view_query(list, text); }

void EndSearch(bool active) { DataAbstract::SetSearch(active); }

std::string CurrentSampleId() { return PatientDatDatabase::Get_Current_SampleID(); }

}  // namespace

void RegisterDatabaseHooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    widget::Browser::SetRecordHooks(FirstPage, View);
    XmlUI::SetRecordSearchHook(EndSearch);
    XmlConfig::SetPasswordChangeHook(&SecurityDatabase::sys_passwd_modify);
    device::analog::AnalogBoardModule::SetSampleIdHook(CurrentSampleId);
  });
}

}  // namespace database
