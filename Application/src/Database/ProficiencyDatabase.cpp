#include "ProficiencyDatabase.h"

namespace database {

ProficiencyDatabase* ProficiencyDatabase::self = nullptr;

ProficiencyDatabase::ProficiencyDatabase() { self = this; }

ProficiencyDatabase::~ProficiencyDatabase() {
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
