#include "SecurityDatabase.h"

#include <sqlite3.h>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Tabs.H>

#include <cctype>
#include <cstring>
#include <string>

#include "CSqlite3DB.h"
#include "LoginSecrets.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "MwInput.h"
#include "MwSecretInput.h"
#include "QuvoMwBrowser.h"
#include "QuvoWindow.h"
#include "SecurityDialogLayout.h"
#include "SysPasswordDialog.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"

namespace database {

using account_dialog::Tr;

SecurityDatabase* SecurityDatabase::self = nullptr;
const char* const SecurityDatabase::kMask = "******";
widget::WidgetRef<widget::QuvoMwBrowser> SecurityDatabase::security_browser;
widget::WidgetRef<widget::MwInput> SecurityDatabase::operatorID;
widget::WidgetRef<widget::MwSecretInput> SecurityDatabase::password;
widget::WidgetRef<widget::MwSecretInput> SecurityDatabase::passwdagain;
widget::WidgetRef<widget::MwSecretInput> SecurityDatabase::syspassold;

namespace {

const char kListScreen[] = "/home/quvo/etc/GUIxml/Database/SecurityDBUI.xml";
const char kSearchScreen[] = "/home/quvo/etc/GUIxml/Database/SecuritySearch.xml";
const char kResultScreen[] = "/home/quvo/etc/GUIxml/Database/SecuritySearchResult.xml";

void Show(const char* path) {
  YOZ::CYozMessageCenter::SendMessage(50, static_cast<int>(std::strlen(path) + 1), path);
}

const Fl_Color kConfirmColor = fl_rgb_color(0, 128, 0);

void Warn(const char* id) { WarningWidget box(Tr(id), "", Tr("OK"), WarningWidget::kWarn); }
void Success(const char* id) { WarningWidget box(Tr(id), "", Tr("OK"), WarningWidget::kSuccess); }

std::string TextOf(Fl_Input* field) { return field != nullptr && field->value() != nullptr ? field->value() : ""; }

bool HasMessage(Fl_Widget* field) {
  return field != nullptr && field->label() != nullptr && field->label()[0] != '\0';
}

// A field's message: red for a fault, green for the one confirmation.
void SetMessage(Fl_Widget* field, const std::string& id) {
  if (field == nullptr) return;
  field->labelcolor(id == "Correct" ? kConfirmColor : FL_RED);
  field->copy_label(id.empty() ? "" : Tr(id).c_str());
  if (field->window() != nullptr) field->window()->redraw();
}

// Overwrites a typed secret before the field lets it go.
void Wipe(Fl_Input* field) {
  if (field == nullptr) return;
  std::string blank(static_cast<std::size_t>(field->size()), ' ');
  field->value(blank.c_str());
  field->value("");
}

void Empty(Fl_Input* field) {
  Wipe(field);
  SetMessage(field, "");
}

bool Alnum(const std::string& text) {
  for (char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// The account list of a screen: child 3 of its group. The group is trusted
// only when it holds the calling widget, since the settings screens bind the
// password dialog with data that is no group.
widget::QuvoMwBrowser* ListOf(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return nullptr;
  for (Fl_Widget* p = widget; p != nullptr; p = p->parent()) {
    if (static_cast<void*>(p) != data) continue;
    Fl_Group* group = p->as_group();
    if (group == nullptr || group->children() < 4) return nullptr;
    return dynamic_cast<widget::QuvoMwBrowser*>(group->child(3));
  }
  return nullptr;
}

// The operator ID of the list's selected line ("" for none).
std::string SelectedId(widget::QuvoMwBrowser* list) {
  if (list == nullptr) return "";
  const int line = list->current_line();
  if (line < 1 || line > 10000 || line > list->size()) return "";
  const char* text = list->text(line);
  if (text == nullptr) return "";
  std::string first(text);
  first = first.substr(0, first.find('\t'));
  return first.size() > 2 ? first.substr(2) : "";
}

void ListAccounts(widget::QuvoMwBrowser* list) {
  if (list == nullptr) return;
  list->clear();
  DataAbstract::view_query(list, "SecurityDB");
}

void ListAdministrator(widget::QuvoMwBrowser* list) {
  if (list == nullptr) return;
  list->clear();
  list->add((std::string("@cadmin\t@c") + SecurityDatabase::kMask + "\t").c_str());
}

// The add and change-password dialogs.
widget::QuvoWindow* OperatorDialog(bool add, const std::string& id) {
  using namespace account_dialog;
  SecurityDatabase::operatorID = nullptr;
  SecurityDatabase::password = nullptr;
  SecurityDatabase::passwdagain = nullptr;
  Fl_Group* current = Fl_Group::current();
  Fl_Group::current(nullptr);
  auto* window = new widget::QuvoWindow(0, 0, 800, 430);
  Frame(window, add ? "SecurityAdd" : "ChangePassword");
  Caption(0, 150, add ? "IDInput" : "SearchOperatorID");
  Caption(1, 150, "PasswordInput");
  Caption(2, 150, "PasswordInputAgain");
  const int fx = add ? 350 : 360;
  auto* idField = new widget::MwInput(fx, 130, 230, 40);
  Field(idField);
  idField->textsize(14);
  auto* pw = new widget::MwSecretInput(fx, 200, 230, 40);
  Field(pw);
  auto* again = new widget::MwSecretInput(fx, 270, 230, 40);
  Field(again);
  if (add) {
    idField->_changed_cb = SecurityDatabase::operator_warn_cb;
  } else {
    idField->value(id.c_str());
    idField->deactivate();
  }
  pw->_changed_cb = SecurityDatabase::password_warn_cb;
  again->_changed_cb = SecurityDatabase::passwdagain_warn_cb;
  Button(490, "ButtonOK", "/home/quvo/pics/ok.png")
      ->callback(add ? SecurityDatabase::add_idpas_cb : SecurityDatabase::modify_idpas_cb, window);
  Button(620, "ButtonCancel", "/home/quvo/pics/cancel.png")->callback(SecurityDatabase::quit_idpas_cb, window);
  window->end();
  Fl_Group::current(current);
  SecurityDatabase::operatorID = idField;
  SecurityDatabase::password = pw;
  SecurityDatabase::passwdagain = again;
  // Not modal: it covers the screen above the status bar, and a modal window
  // would take the bar's taps too, leaving its help and power keys dead.
  window->position(0, 0);
  window->MarkPrivate();
  window->show();
  return window;
}

}  // namespace

SecurityDatabase::SecurityDatabase() { self = this; }

SecurityDatabase::~SecurityDatabase() {
  if (self == this) self = nullptr;
}

std::recursive_mutex& SecurityDatabase::AccountLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::string SecurityDatabase::OperatorIdFormMessage(const std::string& id) {
  if (id.empty() || id.size() > 16) return "OperatorIDInvalid";
  std::string lower;
  for (char c : id) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* reserved : {"demo", "admin", "service", "quvo", "mfrs", "developer"})
    if (lower == reserved) return "UserInvalid";
  return Alnum(id) ? "" : "OperatorIDInvalid";
}

std::string SecurityDatabase::OperatorIdMessage(const std::string& id) {
  if (id.empty() || id.size() > 16) return "OperatorIDInvalid";
  std::string message = OperatorIdFormMessage(id);
  if (message == "UserInvalid") return message;
  std::string stored;
  if (OprIsExist(id, stored) == 1) message = "OperatorIDExist";
  std::fill(stored.begin(), stored.end(), '\0');
  return message;
}

std::string SecurityDatabase::PasswordMessage(const std::string& text) {
  if (text.size() < 4 || text.size() > 16 || !Alnum(text)) return "PasswordInvalid";
  return "";
}

void SecurityDatabase::operator_warn_cb(Fl_Widget*, void*) {
  if (operatorID == nullptr) return;
  SetMessage(operatorID, "");
  SetMessage(operatorID, OperatorIdMessage(TextOf(operatorID)));
}

void SecurityDatabase::password_warn_cb(Fl_Widget*, void*) {
  if (password == nullptr) return;
  SetMessage(password, "");
  // A changed password must be repeated again.
  Empty(passwdagain);
  SetMessage(password, PasswordMessage(TextOf(password)));
}

void SecurityDatabase::passwdagain_warn_cb(Fl_Widget*, void*) {
  if (passwdagain == nullptr) return;
  SetMessage(passwdagain, "");
  const bool same = password != nullptr && LoginSecrets::ConstantTimeEqual(TextOf(passwdagain), TextOf(password));
  SetMessage(passwdagain, same && !HasMessage(password) ? "Correct" : "PasswordInvalid");
}

void SecurityDatabase::sysold_warn_cb(Fl_Widget*, void*) {
  if (syspassold == nullptr) return;
  std::string stored;
  YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue("Security|Login|SysPassword", stored);
  const bool same = LoginSecrets::ConstantTimeEqual(TextOf(syspassold), stored);
  std::fill(stored.begin(), stored.end(), '\0');
  SetMessage(syspassold, same ? "Correct" : "SysPasswordError");
}

void SecurityDatabase::security_tab_cb(Fl_Widget* widget, void* data) {
  widget::QuvoMwBrowser* list = ListOf(widget, data);
  Fl_Tabs* tabs = dynamic_cast<Fl_Tabs*>(widget);
  if (list == nullptr || tabs == nullptr) return;
  if (tabs->children() > 0 && tabs->value() == tabs->child(0)) {
    ListAccounts(list);
  } else {
    ListAdministrator(list);
  }
}

void SecurityDatabase::security_search_cb(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return;
  Show(kSearchScreen);
}

void SecurityDatabase::security_search_up_cb(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return;
  SetSearch(false);
  Show(kListScreen);
}

void SecurityDatabase::security_search(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return;
  Fl_Group* form = static_cast<Fl_Group*>(data);
  if (form->children() < 3) return;
  Fl_Input* field = dynamic_cast<Fl_Input*>(form->child(2));
  if (field == nullptr) return;
  const std::string id = TextOf(field);
  if (id.empty() || id[0] == ' ') {
    Warn("PleaseInputOperatorID");
    return;
  }
  SetSearch(true, "SELECT * FROM SecurityDB WHERE OperatorID = ?1", {id});
  Show(kResultScreen);
}

void SecurityDatabase::security_add_cb(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return;
  const int range = Query_DB_Range("SecurityDB");
  if (range < 0) {
    // Neither the room nor the IDs can be checked.
    Warn("AccountsUnread");
    return;
  }
  if (range == 2) {
    Warn("SecurityDBMustDeleteOutData");
    return;
  }
  security_browser = ListOf(widget, data);
  OperatorDialog(true, "");
}

void SecurityDatabase::security_passwd_modify(Fl_Widget* widget, void* data) {
  widget::QuvoMwBrowser* list = ListOf(widget, data);
  const std::string id = SelectedId(list);
  if (id.empty()) return;
  security_browser = list;
  OperatorDialog(false, id);
}

void SecurityDatabase::security_delete_cb(Fl_Widget* widget, void* data) {
  widget::QuvoMwBrowser* list = ListOf(widget, data);
  const std::string id = SelectedId(list);
  if (id.empty()) return;
  const bool deleted = objDB.ExecSQL("DELETE FROM SecurityDB WHERE OperatorID = ?1", {id}) == 0;
  // The list shows what is stored: an operator not deleted is still there.
  ListAccounts(list);
  if (!deleted) Warn("OperatorNotDeleted");
}

void SecurityDatabase::quit_idpas_cb(Fl_Widget*, void* data) {
  Show(CurrentSearch().active ? kResultScreen : kListScreen);
  Wipe(password);
  Wipe(passwdagain);
  operatorID = nullptr;
  password = nullptr;
  passwdagain = nullptr;
  if (data != nullptr) Fl::delete_widget(static_cast<Fl_Widget*>(data));
}

void SecurityDatabase::add_idpas_cb(Fl_Widget* widget, void* data) {
  if (operatorID == nullptr || password == nullptr || passwdagain == nullptr) return;
  const std::string id = TextOf(operatorID);
  std::string known;
  const int found = id.empty() ? 0 : OprIsExist(id, known);
  std::fill(known.begin(), known.end(), '\0');
  // An ID that cannot be looked up is not added: it may be there already.
  if (found < 0) {
    Warn("AccountsUnread");
    return;
  }
  // An entry typed past its check is checked here again.
  if (HasMessage(operatorID) || id.empty() || !OperatorIdMessage(id).empty()) {
    Warn("InputOperatorID");
    Empty(operatorID);
    return;
  }
  std::string pw = TextOf(password);
  if (HasMessage(password) || pw.empty() || !PasswordMessage(pw).empty()) {
    Warn("InputPassword");
    Empty(password);
    return;
  }
  bool stored = false;
  {
    std::lock_guard<std::recursive_mutex> hold(AccountLock());
    TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
    temp->LockedSave(true);
    temp->SetStringNodeValue("SecurityDB|OperatorID", id);
    temp->SetStringNodeValue("SecurityDB|Password", pw);
    if (!LoginSecrets::ConstantTimeEqual(TextOf(passwdagain), pw)) {
      temp->SetStringNodeValue("SecurityDB|Password", "");
      temp->LockedSave(false);
      std::fill(pw.begin(), pw.end(), '\0');
      Warn("InputPassword");
      Empty(passwdagain);
      return;
    }
    stored = SysSettingUserIdPasswd() == 1;
    // The run-time document keeps no password once the row holds it.
    temp->SetStringNodeValue("SecurityDB|Password", "");
    temp->LockedSave(false);
  }
  std::fill(pw.begin(), pw.end(), '\0');
  // Either way the list shows what is stored.
  if (stored) {
    Success("AddOprOK");
  } else {
    Warn("AddOprNotStored");
  }
  quit_idpas_cb(widget, data);
}

void SecurityDatabase::modify_idpas_cb(Fl_Widget* widget, void* data) {
  if (operatorID == nullptr || password == nullptr || passwdagain == nullptr) return;
  std::string pw = TextOf(password);
  if (HasMessage(password) || pw.empty() || !PasswordMessage(pw).empty()) {
    Warn("InputPassword");
    Empty(password);
    return;
  }
  if (!LoginSecrets::ConstantTimeEqual(TextOf(passwdagain), pw)) {
    std::fill(pw.begin(), pw.end(), '\0');
    Warn("ChangePasswordError");
    Empty(password);
    Empty(passwdagain);
    return;
  }
  const bool changed =
      objDB.ExecSQL("UPDATE SecurityDB SET Password = ?1 WHERE OperatorID = ?2", {pw, TextOf(operatorID)}) == 0;
  std::fill(pw.begin(), pw.end(), '\0');
  if (changed) {
    Success("ChangePasswordOK");
  } else {
    Warn("PasswordNotChanged");
  }
  quit_idpas_cb(widget, data);
}

void SecurityDatabase::sys_passwd_modify(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return;
  widget::QuvoMwBrowser* list = ListOf(widget, data);
  if (list != nullptr) security_browser = list;
  SysPasswordDialog::Run(list);
}

int SecurityDatabase::SysSettingUserIdPasswd() {
  std::lock_guard<std::recursive_mutex> hold(AccountLock());
  return self != nullptr && self->data_insert("SecurityDB") == 1 ? 1 : 0;
}

int SecurityDatabase::OprIsExist(std::string id, std::string& password) {
  if (!objDB.IsOpen()) return -1;
  YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT Password FROM SecurityDB WHERE OperatorID = ?1", {id});
  // No table yet (none made, or dropped): no accounts, which is not a failure.
  if (t.Failed()) return TableMissing("SecurityDB") ? 0 : -1;
  if (t.GetRowCount() < 1 || t.GetColCount() < 1) return 0;
  t.GoRow(0);
  const char* text = t.GetValue(0);
  password.assign(text != nullptr ? text : "");
  return 1;
}

}  // namespace database
