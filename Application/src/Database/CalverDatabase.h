// Calibration-verification records.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include "DataAbstract.h"

class Fl_Widget;
class QCReport;

namespace database {

class CalverDatabase : public DataAbstract {
 public:
  // Sets self and makes the print report; the store lives as long as the
  // database menu object.
  CalverDatabase();
  ~CalverDatabase() override;
  static CalverDatabase* self;
  // The store's print report with its packs.
  static QCReport* cCalver;

  static void calver_statistic_cb(Fl_Widget* widget, void* data);
  static void calver_print_cb(Fl_Widget* widget, void* data);
  static void calver_usb_cb(Fl_Widget* widget, void* data);
  static void calver_search_cb(Fl_Widget* widget, void* data);
  static void calver_search_up_cb(Fl_Widget* widget, void* data);
  static void calver_search(Fl_Widget* widget, void* data);
  static void calver_export_cb(Fl_Widget* widget, void* data);
};

}  // namespace database
