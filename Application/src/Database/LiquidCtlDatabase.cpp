#include "LiquidCtlDatabase.h"

namespace database {

LiquidCtlDatabase* LiquidCtlDatabase::self = nullptr;

LiquidCtlDatabase::LiquidCtlDatabase() { self = this; }

LiquidCtlDatabase::~LiquidCtlDatabase() {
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
