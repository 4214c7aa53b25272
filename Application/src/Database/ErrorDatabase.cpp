#include "ErrorDatabase.h"

#include "RecordStoreScreens.h"
#include "Reports.h"

namespace database {

namespace {

const record_store::Screens kScreens = {"ErrorDB", 6, "ErrorDBUI.xml", "ErrorSearch.xml",
                                           "ErrorSearchResult.xml", "Code", nullptr};

}  // namespace

ErrorDatabase* ErrorDatabase::self = nullptr;
SimulatorReport* ErrorDatabase::cError = nullptr;

ErrorDatabase::ErrorDatabase() {
  self = this;
  cError = new SimulatorReport();
}

ErrorDatabase::~ErrorDatabase() {
  delete cError;
  cError = nullptr;
  if (self == this) self = nullptr;
}

void ErrorDatabase::Error_search_cb(Fl_Widget* w, void* d) { record_store::OpenSearch(w, d, kScreens); }
void ErrorDatabase::Error_search_up_cb(Fl_Widget* w, void* d) { record_store::LeaveSearch(w, d, kScreens); }
void ErrorDatabase::Error_search(Fl_Widget* w, void* d) { record_store::RunSearch(w, d, kScreens); }
void ErrorDatabase::Error_print_cb(Fl_Widget* w, void* d) { record_store::Print(w, d, kScreens, Error_basic_print); }
void ErrorDatabase::Error_usb_cb(Fl_Widget* w, void* d) { record_store::Usb(w, d, kScreens); }

int ErrorDatabase::Error_searchline_all(int mode) {
  if (mode != 0) return 0;
  return record_store::PrintFound(kScreens, Error_basic_print);
}

}  // namespace database
