// Error log records: table ErrorDB, record kind 6.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include <string>
#include <vector>

#include "CSqlite3DB.h"
#include "DataAbstract.h"
#include "QcLogStore.h"

class Fl_Widget;
class SimulatorReport;

namespace widget {
class QuvoMwBrowser;
}

namespace database {

// One recent error: its row's Date and Code.
struct Errordata {
  std::string date;
  std::string code;
};

// The level of an error number: above 2000 the 2000 is taken off first; a
// remainder below 500 is level 1, below 1000 level 2, else level 3.
unsigned int ErrorLevel(unsigned int code);

class ErrorDatabase : public QcLogStore<ErrorDatabase, qc_log::kError> {
 public:
  // Sets self and makes the print report; the store lives as long as the
  // database menu object.
  ErrorDatabase();
  ~ErrorDatabase() override;

  // Appends one error-log row from the staged TempData keys "ErrorDB|Date",
  // "ErrorDB|Code" and "ErrorDB|Level" under the next accession, writing the
  // report of the previous entry first when it has none; the caller stages
  // the keys and saves the document first.
  // True when the entry is stored (a failure is logged).
  static bool Error_insert();
  // Appends the errors logged in the three minutes up to the one staged last
  // (nothing when that one is over four minutes old); mode 1 only the latest
  // level-1 error. The list is not emptied first.
  static void GetErrorInfos(int mode, std::vector<Errordata>& list);
  // The store's print report with its packs.
  static SimulatorReport* cError;

  static void Error_statistic_cb(Fl_Widget* widget, void* data);
  static void Error_print_cb(Fl_Widget* widget, void* data);
  static void Error_usb_cb(Fl_Widget* widget, void* data);
  static void Error_search_cb(Fl_Widget* widget, void* data);
  static void Error_search_up_cb(Fl_Widget* widget, void* data);
  static void Error_search(Fl_Widget* widget, void* data);

  // Prints every record of the search in force, newest first (mode 0),
  // stopping at the first -1: the last print's result.
  static int Error_searchline_all(int mode);
  // Prints one record, or every record for "ALL": one job per record; -1
  // when the printer ran short of paper after a job, else 0.
  static int Error_basic_print(std::string accession);
  // Appends the record's lines to the statistics list.
  static void Error_statistic(std::string accession, widget::QuvoMwBrowser* list);
};

}  // namespace database
