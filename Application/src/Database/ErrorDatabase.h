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
