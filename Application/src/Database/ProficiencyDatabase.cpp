/*
 * Ties the proficiency records to the shared record_store functions: the screen callbacks pass
 * their widget and data on together with kScreens, which names the table and the XML files they
 * work with. Printing also hands over proficiency_basic_print. The store object registers itself
 * in self, which the insert relies on, and creates the report object for its lifetime.
 */
#include "ProficiencyDatabase.h"

#include "RecordStoreScreens.h"
#include "Reports.h"

namespace database {

namespace {

const record_store::Screens kScreens = {"ProficiencyMeasureDB", 4, "ProficiencyDBUI.xml", "ProficiencySearch.xml",
                                           "ProficiencySearchResult.xml", "OperatorID", nullptr};

}  // namespace

QCReport* ProficiencyDatabase::cProficiency = nullptr;

ProficiencyDatabase::ProficiencyDatabase() {
  self = this;
  cProficiency = new QCReport();
}

ProficiencyDatabase::~ProficiencyDatabase() {
  delete cProficiency;
  cProficiency = nullptr;
  // Cleared only if it still points here, so a store made later stays registered.
  if (self == this) self = nullptr;
}

void ProficiencyDatabase::proficiency_search_cb(Fl_Widget* w, void* d) { record_store::OpenSearch(w, d, kScreens); }
void ProficiencyDatabase::proficiency_search_up_cb(Fl_Widget* w, void* d) { record_store::LeaveSearch(w, d, kScreens); }
void ProficiencyDatabase::proficiency_search(Fl_Widget* w, void* d) { record_store::RunSearch(w, d, kScreens); }
void ProficiencyDatabase::proficiency_print_cb(Fl_Widget* w, void* d) { record_store::Print(w, d, kScreens, proficiency_basic_print); }
void ProficiencyDatabase::proficiency_usb_cb(Fl_Widget* w, void* d) { record_store::Usb(w, d, kScreens); }
void ProficiencyDatabase::proficiency_export_cb(Fl_Widget* w, void* d) { record_store::Send(w, d, kScreens, true); }

int ProficiencyDatabase::proficiency_searchline_all(int mode) {
  // Any mode but 0 prints nothing and returns 0.
  if (mode != 0) return 0;
  return record_store::PrintFound(kScreens, proficiency_basic_print);
}

bool ProficiencyDatabase::proficiency_insert() { return record_store::Insert(self, "ProficiencyMeasureDB"); }

}  // namespace database
