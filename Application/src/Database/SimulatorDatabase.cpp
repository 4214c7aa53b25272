/*
 * Binds one record store to the shared record_store functions: each screen callback passes its
 * widget and data on together with kScreens, which names the table and the screen files. The
 * constructor publishes the object through self and creates the report in cSimulator, so an object
 * has to exist before code uses either pointer.
 */
#include "SimulatorDatabase.h"

#include "RecordStoreScreens.h"
#include "Reports.h"

namespace database {

namespace {

const record_store::Screens kScreens = {"SimulatorDB", 3, "SimulatorDBUI.xml", "SimulatorSearch.xml",
                                           "SimulatorSearchResult.xml", "OperatorID", nullptr};

}  // namespace

SimulatorReport* SimulatorDatabase::cSimulator = nullptr;

SimulatorDatabase::SimulatorDatabase() {
  self = this;
  cSimulator = new SimulatorReport();
}

SimulatorDatabase::~SimulatorDatabase() {
  delete cSimulator;
  cSimulator = nullptr;
  // Another object may have set self since; its pointer is then left alone.
  if (self == this) self = nullptr;
}

void SimulatorDatabase::Simulator_search_cb(Fl_Widget* w, void* d) { record_store::OpenSearch(w, d, kScreens); }
void SimulatorDatabase::Simulator_search_up_cb(Fl_Widget* w, void* d) { record_store::LeaveSearch(w, d, kScreens); }
void SimulatorDatabase::Simulator_search(Fl_Widget* w, void* d) { record_store::RunSearch(w, d, kScreens); }
void SimulatorDatabase::Simulator_print_cb(Fl_Widget* w, void* d) { record_store::Print(w, d, kScreens, Simulator_basic_print); }
void SimulatorDatabase::Simulator_usb_cb(Fl_Widget* w, void* d) { record_store::Usb(w, d, kScreens); }
void SimulatorDatabase::Simulator_export_cb(Fl_Widget* w, void* d) { record_store::Send(w, d, kScreens, true); }

// A mode other than 0 prints nothing and returns 0, which is also the result of a print without
// trouble.
int SimulatorDatabase::Simulator_searchline_all(int mode) {
  if (mode != 0) return 0;
  return record_store::PrintFound(kScreens, Simulator_basic_print);
}

bool SimulatorDatabase::Simulator_insert() { return record_store::Insert(self, "SimulatorDB"); }

}  // namespace database
