#include "ErrorDatabase.h"

#include "Reports.h"

namespace database {

ErrorDatabase* ErrorDatabase::self = nullptr;
SimulatorReport* ErrorDatabase::cError = nullptr;

ErrorDatabase::ErrorDatabase() {
  self = this;
  cError = new SimulatorReport();
}

ErrorDatabase::~ErrorDatabase() {
  delete cError;
  cError = nullptr;
  if (self == this) self = nullptr;
}

void ErrorDatabase::Error_statistic_cb(Fl_Widget*, void*) {}
void ErrorDatabase::Error_print_cb(Fl_Widget*, void*) {}
void ErrorDatabase::Error_usb_cb(Fl_Widget*, void*) {}
void ErrorDatabase::Error_search_cb(Fl_Widget*, void*) {}
void ErrorDatabase::Error_search(Fl_Widget*, void*) {}
void ErrorDatabase::Error_search_up_cb(Fl_Widget*, void*) {}

}  // namespace database
