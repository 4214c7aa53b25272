// Operator accounts and the system password.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include "DataAbstract.h"

#include <string>

class Fl_Widget;

namespace database {

class SecurityDatabase : public DataAbstract {
 public:
  // Sets self; the store lives as long as the database menu object.
  SecurityDatabase();
  ~SecurityDatabase() override;
  static SecurityDatabase* self;

  static void security_tab_cb(Fl_Widget* widget, void* data);
  static void sys_passwd_modify(Fl_Widget* widget, void* data);
  static void security_add_cb(Fl_Widget* widget, void* data);
  static void security_delete_cb(Fl_Widget* widget, void* data);
  static void security_passwd_modify(Fl_Widget* widget, void* data);
  static void security_search_cb(Fl_Widget* widget, void* data);
  static void security_search(Fl_Widget* widget, void* data);
  static void security_search_up_cb(Fl_Widget* widget, void* data);

  // Looks the operator ID up in "SecurityDB" (exact, the ID bound as a
  // parameter): 1 with the account's password copied into password, 0 with
  // password untouched when there is no such account.
  static int OprIsExist(std::string id, std::string& password);
};

}  // namespace database
