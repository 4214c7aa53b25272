// Error log records.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include "DataAbstract.h"

class Fl_Widget;
class SimulatorReport;

namespace database {

class ErrorDatabase : public DataAbstract {
 public:
  // Sets self and makes the print report; the store lives as long as the
  // database menu object.
  ErrorDatabase();
  ~ErrorDatabase() override;

  // Appends one error-log row from the staged TempData keys "ErrorDB|Date",
  // "ErrorDB|Code" and "ErrorDB|Level" under the next accession, writing the
  // report of the previous entry first when it has none; the caller stages
  // the keys and saves the document first.
  static void Error_insert();
  static ErrorDatabase* self;
  // The store's print report with its packs.
  static SimulatorReport* cError;

  static void Error_statistic_cb(Fl_Widget* widget, void* data);
  static void Error_print_cb(Fl_Widget* widget, void* data);
  static void Error_usb_cb(Fl_Widget* widget, void* data);
  static void Error_search_cb(Fl_Widget* widget, void* data);
  static void Error_search(Fl_Widget* widget, void* data);
  static void Error_search_up_cb(Fl_Widget* widget, void* data);
};

}  // namespace database
