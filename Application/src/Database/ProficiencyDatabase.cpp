#include "ProficiencyDatabase.h"

#include "Reports.h"

namespace database {

ProficiencyDatabase* ProficiencyDatabase::self = nullptr;
QCReport* ProficiencyDatabase::cProficiency = nullptr;

ProficiencyDatabase::ProficiencyDatabase() {
  self = this;
  cProficiency = new QCReport();
}

ProficiencyDatabase::~ProficiencyDatabase() {
  delete cProficiency;
  cProficiency = nullptr;
  if (self == this) self = nullptr;
}

void ProficiencyDatabase::proficiency_search_cb(Fl_Widget*, void*) {}
void ProficiencyDatabase::proficiency_search_up_cb(Fl_Widget*, void*) {}
void ProficiencyDatabase::proficiency_search(Fl_Widget*, void*) {}
void ProficiencyDatabase::proficiency_print_cb(Fl_Widget*, void*) {}
void ProficiencyDatabase::proficiency_usb_cb(Fl_Widget*, void*) {}
void ProficiencyDatabase::proficiency_statistic_cb(Fl_Widget*, void*) {}
void ProficiencyDatabase::proficiency_export_cb(Fl_Widget*, void*) {}

}  // namespace database
