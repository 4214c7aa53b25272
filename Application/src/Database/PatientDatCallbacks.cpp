// The patient list's screen buttons.
#include "PatientDatDatabase.h"

namespace database {

void PatientDatDatabase::patientdat_export_cb(Fl_Widget*, void*) {}
void PatientDatDatabase::patientdat_modify_cb(Fl_Widget*, void*) {}
void PatientDatDatabase::patient_statistic_cb(Fl_Widget*, void*) {}
void PatientDatDatabase::patient_date_print_cb(Fl_Widget*, void*) {}
void PatientDatDatabase::patientdate_search_cb(Fl_Widget*, void*) {}
void PatientDatDatabase::patientdate_search_up_cb(Fl_Widget*, void*) {}
void PatientDatDatabase::patientdate_search(Fl_Widget*, void*) {}
void PatientDatDatabase::patientdat_usb_cb(Fl_Widget*, void*) {}

}  // namespace database
