// Liquid QC records.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include "DataAbstract.h"

class Fl_Widget;
class QCReport;

namespace database {

class LiquidCtlDatabase : public DataAbstract {
 public:
  // Sets self and makes the print report; the store lives as long as the
  // database menu object.
  LiquidCtlDatabase();
  ~LiquidCtlDatabase() override;
  static LiquidCtlDatabase* self;
  // The store's print report with its packs.
  static QCReport* cLiquid;

  static void liquidCtl_statistic_cb(Fl_Widget* widget, void* data);
  static void liquidCtl_print_cb(Fl_Widget* widget, void* data);
  static void liquidCtl_usb_cb(Fl_Widget* widget, void* data);
  static void liquidCtl_search_cb(Fl_Widget* widget, void* data);
  static void liquidCtl_search_up_cb(Fl_Widget* widget, void* data);
  static void liquidCtl_search(Fl_Widget* widget, void* data);
  static void liquidctl_export_cb(Fl_Widget* widget, void* data);
};

}  // namespace database
