#include "LiquidCtlDatabase.h"

namespace database {

void LiquidCtlDatabase::liquidCtl_statistic_cb(Fl_Widget*, void*) {}
void LiquidCtlDatabase::liquidCtl_print_cb(Fl_Widget*, void*) {}
void LiquidCtlDatabase::liquidCtl_usb_cb(Fl_Widget*, void*) {}
void LiquidCtlDatabase::liquidCtl_search_cb(Fl_Widget*, void*) {}
void LiquidCtlDatabase::liquidCtl_search_up_cb(Fl_Widget*, void*) {}
void LiquidCtlDatabase::liquidCtl_search(Fl_Widget*, void*) {}
void LiquidCtlDatabase::liquidctl_export_cb(Fl_Widget*, void*) {}

}  // namespace database
