// Operator accounts and the system password.
// Its screen buttons are reached by name from the screen files.
#pragma once

class Fl_Widget;

namespace database {

class SecurityDatabase {
 public:
  static void security_tab_cb(Fl_Widget* widget, void* data);
  static void sys_passwd_modify(Fl_Widget* widget, void* data);
  static void security_add_cb(Fl_Widget* widget, void* data);
  static void security_delete_cb(Fl_Widget* widget, void* data);
  static void security_passwd_modify(Fl_Widget* widget, void* data);
  static void security_search_cb(Fl_Widget* widget, void* data);
  static void security_search(Fl_Widget* widget, void* data);
  static void security_search_up_cb(Fl_Widget* widget, void* data);
};

}  // namespace database
