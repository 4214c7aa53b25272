#include "CalverDatabase.h"

namespace database {

CalverDatabase* CalverDatabase::self = nullptr;

CalverDatabase::CalverDatabase() { self = this; }

CalverDatabase::~CalverDatabase() {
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
