// Calibration verification records: table CalverDB, record kind 1.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include <string>

#include "CSqlite3DB.h"
#include "DataAbstract.h"
#include "QcLogStore.h"
#include "SMeasureData.h"

class Fl_Widget;
class QCReport;

namespace widget {
class QuvoMwBrowser;
}

namespace database {

// Column widths of the statistics window, zero-terminated; they add up to 640.
extern int calver_static_width[6];

class CalverDatabase : public QcLogStore<CalverDatabase, qc_log::kCalver> {
 public:
  // Sets self and makes the print report; the store lives as long as the
  // database menu object.
  CalverDatabase();
  ~CalverDatabase() override;
  // The store's print report with its packs.
  static QCReport* cCalver;
  // The export record of one stored result, filled by the HL7 export.
  static SMeasureData s_MeasData;
  // Sends one record as an ORU^R01: -1 unless the accession names exactly one
  // record and a message was built, else the transfer's result.
  int data_export_HL7(std::string accession) override;
  // Fills s_MeasData from row 0 of the record's query; always 0.
  static int fetch_result_data(YOZ::CSqlite3Table table);
  // Language ids of the statistics window's columns.
  static const std::string static_calvercolumn_name[5];

  static void calver_statistic_cb(Fl_Widget* widget, void* data);
  static void calver_print_cb(Fl_Widget* widget, void* data);
  static void calver_usb_cb(Fl_Widget* widget, void* data);
  static void calver_search_cb(Fl_Widget* widget, void* data);
  static void calver_search_up_cb(Fl_Widget* widget, void* data);
  static void calver_search(Fl_Widget* widget, void* data);
  static void calver_export_cb(Fl_Widget* widget, void* data);

  // Stores the row staged under "CalverDB|..." and writes its report.
  // True when the staged row is stored.
  static bool calver_insert();
  // Prints every record of the search in force, newest first (mode 0),
  // stopping at the first -1: the last print's result.
  static int Calver_searchline_all(int mode);
  // Prints one record, or every record for "ALL": one job per record; -1
  // when the printer ran short of paper after a job, else 0.
  static int calver_basic_print(std::string accession);
  // Appends the record's lines to the statistics list.
  static void calver_statistic(std::string accession, widget::QuvoMwBrowser* list);
};

}  // namespace database
