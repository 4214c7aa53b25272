// Patient records: the day's sample numbering and the sample-ID checks over
// PatientInforDB on the shared record-database connection.
#pragma once

#include <string>

class Fl_Widget;

namespace database {

class PatientDatDatabase {
 public:
  // 1 when a stored record carries this sample ID, else 0 (bound, never
  // spliced into SQL).
  static int JudgeSampleIDExsit(std::string sampleID);
  // Records stored today.
  static int Get_Today_IDNum();
  // The proposed-form ID (YYYYMMDDnnn) of the newest record of the day's
  // numbering window, or the day prefix followed by "000".
  static std::string Get_Last_SampleID(std::string day);
  // The next free proposed sample ID of today, or the prefix and "000" when
  // every number of the day is taken.
  static std::string Get_Current_SampleID();
  // Adds the osmolality columns to a calculated-value table made before they
  // existed, marking the old rows as without a value; run once after start.
  static void patientcalculate_add_column();

  // The patient list's buttons, reached by name from its screen file.
  static void patientdat_export_cb(Fl_Widget* widget, void* data);
  static void patientdat_modify_cb(Fl_Widget* widget, void* data);
  static void patient_statistic_cb(Fl_Widget* widget, void* data);
  static void patient_date_print_cb(Fl_Widget* widget, void* data);
  static void patientdate_search_cb(Fl_Widget* widget, void* data);
  static void patientdate_search_up_cb(Fl_Widget* widget, void* data);
  static void patientdate_search(Fl_Widget* widget, void* data);
  static void patientdat_usb_cb(Fl_Widget* widget, void* data);
};

}  // namespace database
