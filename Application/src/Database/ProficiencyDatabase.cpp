#include "ProficiencyDatabase.h"

namespace database {

void ProficiencyDatabase::proficiency_search_cb(Fl_Widget*, void*) {}
void ProficiencyDatabase::proficiency_search_up_cb(Fl_Widget*, void*) {}
void ProficiencyDatabase::proficiency_search(Fl_Widget*, void*) {}
void ProficiencyDatabase::proficiency_print_cb(Fl_Widget*, void*) {}
void ProficiencyDatabase::proficiency_usb_cb(Fl_Widget*, void*) {}
void ProficiencyDatabase::proficiency_statistic_cb(Fl_Widget*, void*) {}
void ProficiencyDatabase::proficiency_export_cb(Fl_Widget*, void*) {}

}  // namespace database
