#include "LiquidCtlDatabase.h"

#include "Reports.h"

namespace database {

LiquidCtlDatabase* LiquidCtlDatabase::self = nullptr;
QCReport* LiquidCtlDatabase::cLiquid = nullptr;

LiquidCtlDatabase::LiquidCtlDatabase() {
  self = this;
  cLiquid = new QCReport();
}

LiquidCtlDatabase::~LiquidCtlDatabase() {
  delete cLiquid;
  cLiquid = nullptr;
  if (self == this) self = nullptr;
}

void LiquidCtlDatabase::liquidCtl_statistic_cb(Fl_Widget*, void*) {}
void LiquidCtlDatabase::liquidCtl_print_cb(Fl_Widget*, void*) {}
void LiquidCtlDatabase::liquidCtl_usb_cb(Fl_Widget*, void*) {}
void LiquidCtlDatabase::liquidCtl_search_cb(Fl_Widget*, void*) {}
void LiquidCtlDatabase::liquidCtl_search_up_cb(Fl_Widget*, void*) {}
void LiquidCtlDatabase::liquidCtl_search(Fl_Widget*, void*) {}
void LiquidCtlDatabase::liquidctl_export_cb(Fl_Widget*, void*) {}

}  // namespace database
