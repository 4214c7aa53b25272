#include "CalverDatabase.h"

#include "Reports.h"

namespace database {

CalverDatabase* CalverDatabase::self = nullptr;
QCReport* CalverDatabase::cCalver = nullptr;

CalverDatabase::CalverDatabase() {
  self = this;
  cCalver = new QCReport();
}

CalverDatabase::~CalverDatabase() {
  delete cCalver;
  cCalver = nullptr;
  if (self == this) self = nullptr;
}

void CalverDatabase::calver_statistic_cb(Fl_Widget*, void*) {}
void CalverDatabase::calver_print_cb(Fl_Widget*, void*) {}
void CalverDatabase::calver_usb_cb(Fl_Widget*, void*) {}
void CalverDatabase::calver_search_cb(Fl_Widget*, void*) {}
void CalverDatabase::calver_search_up_cb(Fl_Widget*, void*) {}
void CalverDatabase::calver_search(Fl_Widget*, void*) {}
void CalverDatabase::calver_export_cb(Fl_Widget*, void*) {}

}  // namespace database
