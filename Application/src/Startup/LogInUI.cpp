/*
 * Runs the log-in and log-out of the instrument and keeps the session state, the settings and the
 * event log in step with each other. The screen buttons pass in their widget group; the handlers
 * read fields by child position, check what was typed, then store the operator and level and post
 * a message that loads the next screen. Log-out follows the reverse path: end running work, write
 * the logged-out keys, log the event, and only then clear the operator and level. The screen hook
 * registered in the constructor runs the same clean-up when a log-in screen appears by some other
 * route.
 */
#include "LogInUI.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "BarcodeScannerInterface.h"
#include "CLanguageManager.h"
#include "DataAbstract.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "DebugModule.h"
#include "DiagnoseFunction.h"
#include "HostCommand.h"
#include "LoginSecrets.h"
#include "MeasureCommon.h"
#include "MwInput.h"
#include "MwSecretInput.h"
#include "NoteDatabase.h"
#include "QuvoWindow.h"
#include "SampleFunction.h"
#include "SecurityDatabase.h"
#include "UIManager.h"
#include "WarningWidget.h"
#include "WindowElements.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace widget {

namespace {

enum {
  kMsgLoadScreen = YOZ::MSG_LOAD_SCREEN,
  kMsgDemoState = 73,
  kMsgCaliPackQuery = YOZ::MSG_CALI_PACK_QUERY,
  kMsgFirstLoginDone = YOZ::MSG_STATUS_FIRST_LOGIN_DONE,
  kMsgBusy = YOZ::MSG_STATUS_BUSY,
  kMsgIdle = YOZ::MSG_STATUS_IDLE,
  kMsgUserPermission = YOZ::MSG_ANALOG_LAST,
  kMsgScanRequest = YOZ::MSG_SCAN_REQUEST_FIRST,
  kMsgScannedOperator = YOZ::MSG_SCANNED_OPERATOR_ID,
  kMsgBoardVersions = YOZ::MSG_ANALOG_EXTRA_FIRST,
};

const char kLoginScreen[] = "/home/quvo/etc/MainLogin.xml";
const char kFirstUseScreen[] = "/home/quvo/etc/FirstLogin.xml";
const char kMainScreen[] = "/home/quvo/etc/GUIxml/Sample/MainUI.xml";
const char kDemoMainScreen[] = "/home/quvo/etc/GUIxml/Demo/SampleDemo/MainUIDemo.xml";
const char kNetworkScript[] = "/home/quvo/data/netconf";
const char kLogoutPicture[] = "/home/quvo/pics/State/logout0.png";
// The permission byte the measuring board gets for a built-in account.
const char kBuiltInPermission = 10;

using YOZ::shortcuts::Tr;

void WarnBox(const char* id) { WarningWidget box(Tr(id), "", Tr("OK"), WarningWidget::kWarn); }

// Screen fields are taken only when the child exists and is of that class.
template <typename T>
T* FieldOf(void* data, int index) {
  // The index is the child's position in the screen's group, so reordering children in a screen
  // file changes which field a handler gets. Callers must test for null, which stands for no
  // widget, a widget that is no group, too few children or another class.
  Fl_Widget* widget = static_cast<Fl_Widget*>(data);
  Fl_Group* group = widget ? widget->as_group() : nullptr;
  if (!group || index >= group->children()) return nullptr;
  return dynamic_cast<T*>(group->child(index));
}

// Overwrites the field's text in place before emptying it.
void WipeField(Fl_Input* field) {
  // The replacement has the same byte length as the old text, so "abc" becomes three spaces before
  // the field is emptied.
  if (!field) return;
  int n = field->size();
  if (n > 0) field->replace(0, n, std::string(static_cast<size_t>(n), ' ').c_str(), n);
  field->value("");
}

// The length counts the terminating null, so the receiver gets a complete C string: a path of 10
// characters is sent as 11 bytes.
void PostScreen(const char* path) { YOZ::CYozMessageCenter::SendMessage(kMsgLoadScreen, std::strlen(path) + 1, path); }

}  // namespace

// The hook is registered before the first screen is loaded, and the operator is cleared before
// that too. The logged-out keys are written first, so settings left from an earlier run do not
// show somebody as logged in.
LogInUI::LogInUI(int, int, int, int, const char*) {
  YOZ::CYozMessageCenter::SubscribeMessage(*this, kMsgScannedOperator);
  UIManager::AddScreenHook(&LogInUI::ScreenShown);
  _write_logged_out();
  cur_opr.clear();
  _wipe(cur_pas);
  UIManager::load_new_ui(_first_use_pending() ? kFirstUseScreen : kLoginScreen);
  usleep(2000);
}

LogInUI::~LogInUI() {
  UIManager::RemoveScreenHook(&LogInUI::ScreenShown);
  YOZ::CYozMessageCenter::UnsubscribeMessage(*this, kMsgScannedOperator);
}

void LogInUI::ThreadMessageHandle(YOZ::CYozMessage* message) {
  if (message && message->GetId() == kMsgScannedOperator && message->GetData())
    _load_swipe_operator(message->GetData(), static_cast<int>(message->GetLength()));
}

// The text need not be null-terminated: strnlen stops at the first null or at length, whichever
// comes first, and the copy adds the terminator that value() needs. Only the ID field, child 0, is
// filled; the operator still has to enter the password.
void LogInUI::_load_swipe_operator(char* text, int length) {
  if (!window::win || !text) return;
  MwInput* field = FieldOf<MwInput>(window::win, 0);
  if (!field) return;
  field->value(std::string(text, strnlen(text, static_cast<size_t>(length))).c_str());
}

bool LogInUI::_first_use_pending() {
  // A settings file without the key is not asked for the code: the first-use
  // log-in could not record that it happened, and would be asked for forever.
  int done = 1;
  if (!YOZ::CYozSingleton<SysSetup>::Instance()->GetNumericalNodeValue<int>("Security|Login|LoginInit", done)) return false;
  return done != 1;
}

// Null, empty and overlong IDs are refused before the characters are looked at. "op12" passes,
// "op-1" fails on the hyphen, and 17 letters fail on length.
bool LogInUI::_operator_id_valid(const char* id) {
  if (!id) return false;
  size_t n = std::strlen(id);
  if (n < 1 || n > 16) return false;
  for (size_t i = 0; i < n; ++i) {
    // The cast to unsigned char matters because isalnum is undefined for negative values, which a
    // plain char above 0x7F can have. The range test then keeps the result to ASCII whatever the
    // locale.
    unsigned char c = static_cast<unsigned char>(id[i]);
    if (c > 0x7F || !std::isalnum(c)) return false;
  }
  return true;
}

void LogInUI::_wipe(std::string& secret) {
  // Writing through a volatile pointer keeps the zeroing from being optimised away as a store
  // nobody reads. It must come before clear(), after which size() is 0 and the loop would touch
  // nothing.
  volatile char* p = secret.empty() ? nullptr : &secret[0];
  for (size_t i = 0; p && i < secret.size(); ++i) p[i] = 0;
  secret.clear();
}

void LogInUI::_write_logged_out() {
  auto* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  setup->LockedSave(true);
  setup->SetStringNodeValue("Security|Login|LoginEnable", "0");
  setup->SetStringNodeValue("Security|Login|OperatorID", "-1");
  setup->SetStringNodeValue("Security|Login|Password", "-1");
  setup->LockedSave(false);
  setup->SaveFile();
}

void LogInUI::_WriteLoginBatch(const std::string& id) {
  // The typed password never goes into the settings file: only the marker.
  auto* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  // The three keys change together inside the LockedSave pair and reach the file with one
  // SaveFile, so a new key for the log-in state belongs between the two calls.
  setup->LockedSave(true);
  setup->SetStringNodeValue("Security|Login|LoginEnable", "1");
  setup->SetStringNodeValue("Security|Login|OperatorID", id);
  setup->SetStringNodeValue("Security|Login|Password", "-1");
  setup->LockedSave(false);
  setup->SaveFile();
}

// Note_insert takes no arguments, so the date, operator and event must be in the NoteDB keys
// before it is called. Event 0 is a log-in and 1 a log-out.
void LogInUI::_StageEvent(const std::string& opr, int event, const std::string& date) {
  auto* temp = YOZ::CYozSingleton<TempData>::Instance();
  temp->LockedSave(true);
  temp->SetStringNodeValue("NoteDB|Date", date.empty() ? get_current_time() : date);
  temp->SetStringNodeValue("NoteDB|OperatorID", opr);
  temp->SetNumericalNodeValue<int>("NoteDB|Event", event);
  temp->LockedSave(false);
  temp->SaveFile();
  database::NoteDatabase::Note_insert();
}

// Tries the demo account, then the built-in ones, then the stored accounts. The resulting
// loginlevel is 1 for demo or a stored account, 2 for admin, 3 for service and 4 for mfrs. It is
// reset to 0 first, so a failed attempt leaves no earlier level standing, while cur_opr and
// cur_pas change only on success.
int LogInUI::idpassword_match(Fl_Widget*, void* data) {
  loginlevel = 0;
  MwInput* idField = FieldOf<MwInput>(data, 0);
  MwSecretInput* passwordField = FieldOf<MwSecretInput>(data, 1);
  if (!idField || !passwordField) return 0;
  std::string id = idField->value() ? idField->value() : "";
  std::string password = passwordField->value() ? passwordField->value() : "";

  if (!_operator_id_valid(id.c_str())) {
    WarnBox("InputError");
    WipeField(passwordField);
    _wipe(password);
    return 0;
  }
  // No account opens with an empty password field, whatever is stored for it.
  const bool typed = !password.empty();
  // Demo returns from here, so it sends no permission message and never reaches the account
  // lookup.
  if (typed && id == "demo" && LoginSecrets::Verify(LoginSecrets::kDemo, password)) {
    _WriteLoginBatch("demo");
    cur_opr = "demo";
    _wipe(cur_pas);
    cur_pas = password;
    _wipe(password);
    loginlevel = 1;
    return 1;
  }

  std::string system;
  // The admin password is compared with a settings value, and haveSystem keeps a failed read from
  // being compared as if it were an empty password. Service and mfrs go through LoginSecrets
  // instead.
  bool haveSystem = YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue("Security|Login|SysPassword", system);
  char permission = 0;
  if (!typed) {
    // Nothing to compare: the attempt fails below.
  } else if (id == "admin" && haveSystem && LoginSecrets::ConstantTimeEqual(password, system)) {
    loginlevel = 2;
  } else if (id == "service" && LoginSecrets::Verify(LoginSecrets::kService, password)) {
    loginlevel = 3;
  } else if (id == "mfrs" && LoginSecrets::Verify(LoginSecrets::kManufacturer, password)) {
    loginlevel = 4;
  }
  _wipe(system);
  // The message goes out for failed attempts too, carrying 0. With "service" accepted the byte is
  // 10; for a stored account it is 0, because that lookup happens only afterwards.
  if (loginlevel) permission = kBuiltInPermission;
  YOZ::CYozMessageCenter::SendMessage(kMsgUserPermission, 1, &permission);

  bool ok = loginlevel >= 2;
  bool unread = false;
  // A built-in ID with a wrong password also arrives here and can still match a stored account of
  // the same name, which then gives level 1.
  if (!ok && typed) {
    std::string stored;
    const int found = database::SecurityDatabase::OprIsExist(id, stored);
    // Accounts that cannot be read let no one in; the built-in ones above
    // do not come from them.
    unread = found < 0;
    // Only a result of exactly 1 lets the stored password be compared. A negative result fails
    // like a wrong password but changes the warning shown.
    if (found == 1 && LoginSecrets::ConstantTimeEqual(password, stored)) {
      loginlevel = 1;
      ok = true;
    }
    _wipe(stored);
  }
  if (ok) {
    _WriteLoginBatch(id);
    cur_opr = id;
    _wipe(cur_pas);
    cur_pas = password;
    _wipe(password);
    return 1;
  }

  YOZ::CYozMessageCenter::SendMessage(kMsgBusy);
  WarnBox(unread ? "AccountsUnread" : "InputError");
  WipeField(passwordField);
  _wipe(password);
  YOZ::CYozMessageCenter::SendMessage(kMsgIdle);
  return 0;
}

// Completes a log-in once idpassword_match accepts it: saves the enabled flag, posts the main
// screen and records the event.
void LogInUI::main_login_match(Fl_Widget* widget, void* data) {
  int ipOption = 0;
  if (YOZ::CYozSingleton<SysSetup>::Instance()->GetCurOptIndex("Net|IP", ipOption) && ipOption == 1) {
    // The script the network settings wrote, from its fixed path only.
    host::CommandSeam::Run(kNetworkScript);
  }
  int result = idpassword_match(widget, data);
  // Copied before the result is tested, so a refused attempt also sets the global level to 0.
  g_iLogUserLevel = loginlevel;
  if (!result) return;

  auto* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  setup->LockedSave(true);
  setup->SetStringNodeValue("Security|Login|LoginEnable", "1");
  setup->LockedSave(false);
  setup->SaveFile();

  if (demo_judge()) {
    PostScreen(kDemoMainScreen);
  } else {
    function::SampleFunction::SampleTypeInit();
    PostScreen(kMainScreen);
  }
  // The time is read once and used for both the event row and measure_start_time; two reads could
  // fall on different seconds.
  std::string now = get_current_time();
  _StageEvent(cur_opr, 0, now);
  measure_start_time = now;
  YOZ::CYozMessageCenter::SendMessage(kMsgBoardVersions);
  if (cur_opr == "demo") YOZ::CYozMessageCenter::SendMessage(kMsgDemoState);
}

// Accepting the code sets LoginInit to 1, after which _first_use_pending returns false and the
// ordinary log-in screen is chosen at start. The session opens as "factory" at level 4. A wrong
// code changes no settings and leaves the first-use screen in place.
void LogInUI::log_init_match(Fl_Widget*, void* data) {
  MwSecretInput* codeField = FieldOf<MwSecretInput>(data, 0);
  if (!codeField) return;
  std::string code = codeField->value() ? codeField->value() : "";
  if (!LoginSecrets::Verify(LoginSecrets::kFirstUse, code)) {
    WarnBox("PasswordError");
    WipeField(codeField);
    _wipe(code);
    return;
  }
  YOZ::CYozMessageCenter::SendText(kMsgFirstLoginDone, "LOGIN");
  auto* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  setup->LockedSave(true);
  setup->SetNumericalNodeValue<int>("Security|Login|LoginInit", 1);
  setup->SetStringNodeValue("Security|Login|LoginEnable", "1");
  setup->SetStringNodeValue("Security|Login|OperatorID", "-1");
  setup->SetStringNodeValue("Security|Login|Password", "-1");
  setup->LockedSave(false);
  setup->SaveFile();
  cur_opr = "factory";
  _wipe(cur_pas);
  cur_pas = code;
  _wipe(code);
  loginlevel = 4;
  _StageEvent("factory", 0);
  function::SampleFunction::SampleTypeInit();
  PostScreen(kMainScreen);
}

void LogInUI::EndSession() {
  function::SampleDemo::EndRun();
  QuvoWindow::ClosePrivate();
  BarcodeScannerInterface::CancelRequest();
  database::DataAbstract::SetSearch(false);
}

void LogInUI::ScreenShown(const std::string& path) {
  if (path != kLoginScreen && path != kFirstUseScreen) return;
  // Either sign of a session is enough for a full log-out. After log_out or log_in_main both are
  // already cleared, so the log-in screen they post only gets EndSession and no second log-out
  // event is written.
  if (!cur_opr.empty() || loginlevel != 0) {
    _CommonLogOut();
  } else {
    EndSession();
  }
}

void LogInUI::_CommonLogOut() {
  EndSession();
  _write_logged_out();
  // The event needs the operator's name, so it is staged before cur_opr is cleared. With no
  // operator there is no row, which makes a repeated call harmless to the log.
  if (!cur_opr.empty()) _StageEvent(cur_opr, 1);
  cur_opr.clear();
  _wipe(cur_pas);
  loginlevel = 0;
  g_iLogUserLevel = 0;
  // Nobody left to service the instrument: the service port closes to tools.
  device::DebugModule::SetServiceMode(false);
}

void LogInUI::log_out(Fl_Widget*, void* data) {
  WarningWidget ask(Tr("SureLogOut"), Tr("Cancel"), Tr("OK"), std::string(kLogoutPicture));
  // Any answer other than 1 leaves the session untouched.
  if (ask.value() != 1) return;
  function::DiagnoseFunction::Manage_GrabScreen();
  // The pop-up is deleted once its button's callback has returned.
  if (data) Fl::delete_widget(static_cast<Fl_Widget*>(data));
  _CommonLogOut();
  PostScreen(kLoginScreen);
  YOZ::CYozMessageCenter::SendMessage(kMsgCaliPackQuery);
}

void LogInUI::log_in_main() {
  function::DiagnoseFunction::Manage_GrabScreen();
  _CommonLogOut();
  PostScreen(kLoginScreen);
}

void LogInUI::log_reset() {
  std::string enabled;
  auto* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  // Only a readable "0" clears the operator; a missing key or "1" returns with the session as it
  // was.
  if (!setup->GetStringNodeValue("Security|Login|LoginEnable", enabled) || enabled != "0") return;
  setup->LockedSave(true);
  setup->SetStringNodeValue("Security|Login|LoginEnable", "0");
  setup->SetStringNodeValue("Security|Login|OperatorID", "-1");
  setup->SetStringNodeValue("Security|Login|Password", "-1");
  setup->LockedSave(false);
  cur_opr.clear();
  _wipe(cur_pas);
}

void LogInUI::xml_scan_operator(Fl_Widget*, void*) {
  const char request[2] = {0, 7};
  YOZ::CYozMessageCenter::SendMessage(kMsgScanRequest, 2, request);
}

void LogInUI::log_init_err(Fl_Widget*, void*) { WarnBox("PasswordError"); }

}  // namespace widget

