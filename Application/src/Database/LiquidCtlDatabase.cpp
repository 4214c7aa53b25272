/*
 * Puts the LiquidCtlDB table behind its screen buttons. Each button handler passes its widget and
 * data on to a shared record_store function together with kScreens, which tells that function the
 * table, the record kind and the screen files to use. Printing also hands over
 * liquidCtl_basic_print, so the shared code calls back into this store.
 */
#include "LiquidCtlDatabase.h"

#include "RecordStoreScreens.h"
#include "Reports.h"

namespace database {

namespace {

// kScreens keeps a pointer to this list, so the list needs static storage.
const char* const kLevels[5] = {"1", "2", "3", "Low", "High"};
const record_store::Screens kScreens = {"LiquidCtlDB", 2, "LiquidDBUI.xml", "LiquidctlSearch.xml",
                                           "LiquidSearchResult.xml", "OperatorID", kLevels};

}  // namespace

QCReport* LiquidCtlDatabase::cLiquid = nullptr;
SMeasureData LiquidCtlDatabase::s_MeasData;

LiquidCtlDatabase::LiquidCtlDatabase() {
  self = this;
  cLiquid = new QCReport();
}

LiquidCtlDatabase::~LiquidCtlDatabase() {
  delete cLiquid;
  cLiquid = nullptr;
  // A newer store may have taken over self, and destroying an older one must not clear it.
  if (self == this) self = nullptr;
}

void LiquidCtlDatabase::liquidCtl_search_cb(Fl_Widget* w, void* d) { record_store::OpenSearch(w, d, kScreens); }
void LiquidCtlDatabase::liquidCtl_search_up_cb(Fl_Widget* w, void* d) { record_store::LeaveSearch(w, d, kScreens); }
void LiquidCtlDatabase::liquidCtl_search(Fl_Widget* w, void* d) { record_store::RunSearch(w, d, kScreens); }
void LiquidCtlDatabase::liquidCtl_print_cb(Fl_Widget* w, void* d) { record_store::Print(w, d, kScreens, liquidCtl_basic_print); }
void LiquidCtlDatabase::liquidCtl_usb_cb(Fl_Widget* w, void* d) { record_store::Usb(w, d, kScreens); }
void LiquidCtlDatabase::liquidctl_export_cb(Fl_Widget* w, void* d) { record_store::Send(w, d, kScreens, false); }

int LiquidCtlDatabase::liquidCtl_searchline_all(int mode) {
  // Any mode but 0 prints nothing and returns 0.
  if (mode != 0) return 0;
  return record_store::PrintFound(kScreens, liquidCtl_basic_print);
}

bool LiquidCtlDatabase::liquidctl_insert() { return record_store::Insert(self, "LiquidCtlDB"); }

}  // namespace database
