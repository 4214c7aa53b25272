#include "SecurityDatabase.h"

#include <sqlite3.h>

#include "CSqlite3DB.h"
#include "SysPasswordDialog.h"

namespace database {

SecurityDatabase* SecurityDatabase::self = nullptr;

SecurityDatabase::SecurityDatabase() { self = this; }

SecurityDatabase::~SecurityDatabase() {
  if (self == this) self = nullptr;
}

void SecurityDatabase::security_tab_cb(Fl_Widget*, void*) {}
void SecurityDatabase::sys_passwd_modify(Fl_Widget*, void*) { SysPasswordDialog::Run(); }
void SecurityDatabase::security_add_cb(Fl_Widget*, void*) {}
void SecurityDatabase::security_delete_cb(Fl_Widget*, void*) {}
void SecurityDatabase::security_passwd_modify(Fl_Widget*, void*) {}
void SecurityDatabase::security_search_cb(Fl_Widget*, void*) {}
void SecurityDatabase::security_search(Fl_Widget*, void*) {}
void SecurityDatabase::security_search_up_cb(Fl_Widget*, void*) {}

int SecurityDatabase::OprIsExist(std::string id, std::string& password) {
  sqlite3* db = objDB.GetHandle();
  if (!db) return 0;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT Password FROM SecurityDB WHERE OperatorID = ?1", -1, &stmt, nullptr) !=
      SQLITE_OK) {
    return 0;
  }
  sqlite3_bind_text(stmt, 1, id.c_str(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
  int found = 0;
  if (sqlite3_step(stmt) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    int n = sqlite3_column_bytes(stmt, 0);
    password.assign(text ? reinterpret_cast<const char*>(text) : "", text ? static_cast<size_t>(n) : 0);
    found = 1;
  }
  sqlite3_finalize(stmt);
  return found;
}

}  // namespace database
