#include "SecurityDatabase.h"

namespace database {

void SecurityDatabase::security_tab_cb(Fl_Widget*, void*) {}
void SecurityDatabase::sys_passwd_modify(Fl_Widget*, void*) {}
void SecurityDatabase::security_add_cb(Fl_Widget*, void*) {}
void SecurityDatabase::security_delete_cb(Fl_Widget*, void*) {}
void SecurityDatabase::security_passwd_modify(Fl_Widget*, void*) {}
void SecurityDatabase::security_search_cb(Fl_Widget*, void*) {}
void SecurityDatabase::security_search(Fl_Widget*, void*) {}
void SecurityDatabase::security_search_up_cb(Fl_Widget*, void*) {}

}  // namespace database
