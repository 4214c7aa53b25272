// Proficiency test records: table ProficiencyMeasureDB, record kind 4.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include <string>

#include "CSqlite3DB.h"
#include "DataAbstract.h"
#include "QcLogStore.h"

class Fl_Widget;
class QCReport;

namespace widget {
class QuvoMwBrowser;
}

namespace database {

// Column widths of the statistics window, zero-terminated; they add up to 640.
extern int proficiency_static_width[5];

class ProficiencyDatabase : public QcLogStore<ProficiencyDatabase, qc_log::kProficiency> {
 public:
  // Sets self and makes the print report; the store lives as long as the
  // database menu object.
  ProficiencyDatabase();
  ~ProficiencyDatabase() override;
  // The store's print report with its packs.
  static QCReport* cProficiency;
  // Language ids of the statistics window's columns.
  static const std::string static_proficiencycolumn_name[4];

  static void proficiency_statistic_cb(Fl_Widget* widget, void* data);
  static void proficiency_print_cb(Fl_Widget* widget, void* data);
  static void proficiency_usb_cb(Fl_Widget* widget, void* data);
  static void proficiency_search_cb(Fl_Widget* widget, void* data);
  static void proficiency_search_up_cb(Fl_Widget* widget, void* data);
  static void proficiency_search(Fl_Widget* widget, void* data);
  static void proficiency_export_cb(Fl_Widget* widget, void* data);

  // Stores the row staged under "ProficiencyMeasureDB|..." and writes its report.
  // True when the staged row is stored.
  static bool proficiency_insert();
  // Prints every record of the search in force, newest first (mode 0),
  // stopping at the first -1: the last print's result.
  static int proficiency_searchline_all(int mode);
  // Prints one record, or every record for "ALL": one job per record; -1
  // when the printer ran short of paper after a job, else 0.
  static int proficiency_basic_print(std::string accession);
  // Appends the record's lines to the statistics list.
  static void proficiencymeas_statistic(std::string accession, widget::QuvoMwBrowser* list);
};

}  // namespace database
