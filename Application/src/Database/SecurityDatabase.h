// Operator accounts ("SecurityDB": OperatorID, Password) and the system
// password of "admin". Its screen buttons are reached by name from the screen
// files; the dialogs' buttons and field checks are its own.
//
// Passwords keep the form the log-in and the data-manager exchange need, and
// are never logged or shown: lists show kMask in their place.
#pragma once

#include <mutex>
#include <string>

#include "DataAbstract.h"
#include "MwInput.h"
#include "MwSecretInput.h"

class Fl_Widget;

namespace widget {
class MwInput;
class MwSecretInput;
class QuvoMwBrowser;
}  // namespace widget

namespace database {

class SecurityDatabase : public DataAbstract {
 public:
  // Sets self; the store lives as long as the database menu object.
  SecurityDatabase();
  ~SecurityDatabase() override;
  static SecurityDatabase* self;

  // Shown wherever a password would be: the same text whatever the password.
  static const char* const kMask;

  // The account list of the screen that opened the last dialog, and the
  // fields of the dialog open now (null before one is built).
  static widget::WidgetRef<widget::QuvoMwBrowser> security_browser;
  static widget::WidgetRef<widget::MwInput> operatorID;
  static widget::WidgetRef<widget::MwSecretInput> password;
  static widget::WidgetRef<widget::MwSecretInput> passwdagain;
  static widget::WidgetRef<widget::MwSecretInput> syspassold;

  // Held over staging an account and inserting it, by the dialogs and by the
  // data-manager account exchange, so the two never interleave.
  static std::recursive_mutex& AccountLock();

  // Screen callbacks (data: the calling screen's group; the list is child 3).
  static void security_tab_cb(Fl_Widget* widget, void* data);
  static void sys_passwd_modify(Fl_Widget* widget, void* data);
  static void security_add_cb(Fl_Widget* widget, void* data);
  static void security_delete_cb(Fl_Widget* widget, void* data);
  static void security_passwd_modify(Fl_Widget* widget, void* data);
  static void security_search_cb(Fl_Widget* widget, void* data);
  static void security_search(Fl_Widget* widget, void* data);
  static void security_search_up_cb(Fl_Widget* widget, void* data);

  // Dialog buttons (data: the dialog window).
  static void add_idpas_cb(Fl_Widget* widget, void* data);
  static void modify_idpas_cb(Fl_Widget* widget, void* data);
  static void quit_idpas_cb(Fl_Widget* widget, void* data);
  // The system-password dialog's OK and Cancel (data: the dialog).
  static void change_sys_pwd(Fl_Widget* widget, void* data);
  static void quit_change_sys(Fl_Widget* widget, void* data);
  // Field checks, run when a text is confirmed on the field's keyboard; the
  // message becomes the field's label, empty when the entry passed.
  static void operator_warn_cb(Fl_Widget* widget, void* data);
  static void password_warn_cb(Fl_Widget* widget, void* data);
  static void passwdagain_warn_cb(Fl_Widget* widget, void* data);
  static void sysold_warn_cb(Fl_Widget* widget, void* data);

  // The message id of an operator ID ("" when it may be added): length 1..16,
  // not reserved (any case), letters and digits only, not stored yet.
  static std::string OperatorIdMessage(const std::string& id);
  // The same rule without the lookup: length, reserved names, characters.
  // Accounts the data manager sends pass through it too.
  static std::string OperatorIdFormMessage(const std::string& id);
  // "" for 4 to 16 ASCII letters and digits, else "PasswordInvalid".
  static std::string PasswordMessage(const std::string& password);

  // Looks the operator ID up in "SecurityDB" (exact, the ID bound as a
  // parameter): 1 with the account's password copied into password, 0 with
  // password untouched when there is no such account, -1 (password
  // untouched) when the accounts cannot be read.
  static int OprIsExist(std::string id, std::string& password);
  // Inserts the account staged under "SecurityDB|OperatorID" and
  // "SecurityDB|Password"; checks nothing. Callers hold AccountLock() over
  // their staging and this call. 1 when the row is stored, else 0.
  static int SysSettingUserIdPasswd();
};

}  // namespace database
