/*
 * Binds the calibration verification store to the shared record_store screens. Each button
 * callback passes its widget and data on with kScreens, which names the table and screen files,
 * and the printing paths also hand over calver_basic_print. A store object must exist before
 * calver_insert, which works through self.
 */
#include "CalverDatabase.h"

#include "RecordStoreScreens.h"
#include "Reports.h"

namespace database {

namespace {

const char* const kLevels[5] = {"1", "2", "3", "4", "5"};
const record_store::Screens kScreens = {"CalverDB", 1, "CalverDBUI.xml", "CalverSearch.xml",
                                           "CalverSearchResult.xml", "OperatorID", kLevels};

}  // namespace

QCReport* CalverDatabase::cCalver = nullptr;
SMeasureData CalverDatabase::s_MeasData;

CalverDatabase::CalverDatabase() {
  self = this;
  cCalver = new QCReport();
}

// self is cleared only while it still points here, so destroying an older store does not detach a
// newer one.
CalverDatabase::~CalverDatabase() {
  delete cCalver;
  cCalver = nullptr;
  if (self == this) self = nullptr;
}

void CalverDatabase::calver_search_cb(Fl_Widget* w, void* d) { record_store::OpenSearch(w, d, kScreens); }
void CalverDatabase::calver_search_up_cb(Fl_Widget* w, void* d) { record_store::LeaveSearch(w, d, kScreens); }
void CalverDatabase::calver_search(Fl_Widget* w, void* d) { record_store::RunSearch(w, d, kScreens); }
void CalverDatabase::calver_print_cb(Fl_Widget* w, void* d) { record_store::Print(w, d, kScreens, calver_basic_print); }
void CalverDatabase::calver_usb_cb(Fl_Widget* w, void* d) { record_store::Usb(w, d, kScreens); }
void CalverDatabase::calver_export_cb(Fl_Widget* w, void* d) { record_store::Send(w, d, kScreens, false); }

// Any mode other than 0 prints nothing and returns 0, the same value as a good print.
int CalverDatabase::Calver_searchline_all(int mode) {
  if (mode != 0) return 0;
  return record_store::PrintFound(kScreens, calver_basic_print);
}

bool CalverDatabase::calver_insert() { return record_store::Insert(self, "CalverDB"); }

}  // namespace database
