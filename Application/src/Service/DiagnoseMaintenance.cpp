// The service screen's maintenance functions: clearing the stored data behind
// its password, the factory reset, the touch calibration and the screen-grab
// switch. Each restart writes the backlight line first, then reboots.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include <sys/wait.h>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CFontManager.h"
#include "CGpioDevice.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "CaliDatabase.h"
#include "DataAbstract.h"
#include "DiagnoseDialogs.h"
#include "DiagnoseFunction.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "HostPath.h"
#include "LogInSession.h"
#include "LoginSecrets.h"
#include "MeasureCommon.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"

namespace function {

namespace {

using diagnose_dialogs::Ask;
using diagnose_dialogs::Box;
using diagnose_dialogs::Tr;

std::string FieldText(void* window) {
  auto* win = static_cast<Fl_Group*>(window);
  if (win == nullptr || win->children() < 2) return "";
  auto* field = dynamic_cast<Fl_Input*>(win->child(1));
  return field != nullptr && field->value() != nullptr ? field->value() : "";
}

void WipeField(void* window) {
  auto* win = static_cast<Fl_Group*>(window);
  if (win == nullptr || win->children() < 2) return;
  if (auto* field = dynamic_cast<Fl_Input*>(win->child(1))) field->value("");
}

void Wipe(std::string& s) {
  volatile char* p = s.empty() ? nullptr : &s[0];
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

const char kDataFolder[] = "/home/quvo/data";
const char kReportFolder[] = "/home/quvo/database";
const char kSampleData[] = "/home/quvo/data/SampleData.xml";
// The files SQLite keeps beside the record database: its rollback journal, its
// write-ahead log and the log's index. A journal a power cut left holds pages
// of the records.
const char* const kDatabaseCompanions[] = {"-journal", "-wal", "-shm"};

// "information.db": the record database's name in the data folder.
std::string DatabaseName() {
  const std::string file = database::DataAbstract::kDatabaseFile;
  return file.substr(file.rfind('/') + 1);
}

bool DatabaseFileName(const std::string& name) {
  if (name == DatabaseName()) return true;
  for (const char* end : kDatabaseCompanions)
    if (name == DatabaseName() + end) return true;
  return false;
}

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Removes the record database, then the companions that are there: true when
// the database itself is gone. A journal goes only after its database: taken
// from under a database that stays, it would leave that database torn.
bool RemoveDatabase() {
  const std::string db = database::DataAbstract::kDatabaseFile;
  std::vector<std::string> names;
  const bool listed = host::ListDirChecked(kDataFolder, &names);
  if ((!listed || Listed(names, DatabaseName())) && host::Unlink(db) != 0) return false;
  for (const char* end : kDatabaseCompanions)
    if (Listed(names, DatabaseName() + end)) host::Unlink(db + end);
  return true;
}

// What the clearing left of what it removes, read back from the folders (empty
// when all is gone): neither the deletions nor the command service tell, and
// the record database's connection still reads its deleted file. A folder that
// cannot be looked into (a link out of the root, no right to read it) is not
// taken for an empty one. The shell's "*" leaves dot names (the tree's
// placeholder), and so does this.
std::string LeftAfterClearing() {
  std::vector<std::string> names;
  if (!host::ListDirChecked(kDataFolder, &names)) return std::string(kDataFolder) + " (not read back)";
  for (const std::string& name : names)
    if (DatabaseFileName(name) || name == "SampleData.xml") return std::string(kDataFolder) + "/" + name;
  if (!host::ListDirChecked(kReportFolder, &names)) return std::string(kReportFolder) + " (not read back)";
  for (const std::string& name : names)
    if (name[0] != '.') return std::string(kReportFolder) + "/" + name;
  return "";
}

}  // namespace

void DiagnoseFunction::_Restart() {
  // The backlight line first, so the screen stays lit through the restart.
  YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOSet(YOZ::GPIO_LCD_BACKLIGHT_CTRL, 1);
  host::CommandSeam::Run("reboot");
}

// ---- clear data ----

void DiagnoseFunction::DiagnoseClrDataCB(Fl_Widget*, void*) {
  _SecretDialog("InputPassword", _ClrDataSureCB, _ClrDataCancelCB, 0);
}

void DiagnoseFunction::_ClrDataSureCB(Fl_Widget*, void* window) {
  std::string typed = FieldText(window);
  const bool match = LoginSecrets::Verify(LoginSecrets::kClearData, typed);
  Wipe(typed);
  WipeField(window);
  if (!match) {
    Box("InputError", 2);
    if (window != nullptr) Fl::delete_widget(static_cast<Fl_Widget*>(window));
    return;
  }
  // The pack and used-card registers survive the wipe through their backups.
  database::CaliDatabase::CaliDBInfoBackups();
  database::CaliDatabase::TestCardDBBackups();
  const bool databaseGone = RemoveDatabase();
  host::Unlink(kSampleData);
  const host::CommandOutcome rm = host::CommandSeam::Execute("rm -rf /home/quvo/database/*");
  std::string left = LeftAfterClearing();
  // A refusal under a root (a path that leads out of it) is told; the
  // instrument's command service tells nothing, and the read-back decides.
  if (left.empty() && rm.answered && rm.status != 0) left = std::string(kReportFolder) + " (removal refused)";
  if (!left.empty()) {
    // No restart: the operator reads that the data are still there and may clear again.
    std::fprintf(stderr, "service: clear data left %s\n", left.c_str());
    // Records stored from now on would go into the removed file, gone at the
    // next start: the store goes onto a database made anew on the disk.
    if (databaseGone && !database::CaliDatabase::ReopenAfterClearing())
      std::fprintf(stderr, "service: no record database could be made after the clearing\n");
    Box("ClrDataFail", 2);
    if (window != nullptr) Fl::delete_widget(static_cast<Fl_Widget*>(window));
    return;
  }
  Box("ClrDataSuccess", 0);
  _Restart();
}

void DiagnoseFunction::_ClrDataCancelCB(Fl_Widget*, void* window) {
  WipeField(window);
  if (window != nullptr) Fl::delete_widget(static_cast<Fl_Widget*>(window));
}

// ---- factory reset ----

void DiagnoseFunction::DiagnoseFactoryCB(Fl_Widget*, void*) {
  if (widget::LogInSession::loginlevel != 4) {
    Box("AccessReject", 2);
    return;
  }
  if (!Ask("SureFactorySetting", false)) return;
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  const std::string id = GetSystemID();
  std::string mac;
  if (!setup->GetStringNodeValue("SysConfig|Mac", mac)) mac.clear();
  setup->LoadFromOtherFile("/home/quvo/etc/SysSetup.xml");
  setup->LockedSave(true);
  setup->SetStringNodeValue("SystemInfor|SystemID", id);
  setup->SetStringNodeValue("SysConfig|Mac", mac);
  setup->LockedSave(false);
  setup->SaveFile();
  Box("FactoryOK", 0);
  _Restart();
}

// ---- touch calibration ----

void DiagnoseFunction::DiagnoseTouchCB(Fl_Widget*, void*) {
  if (!Ask("SureTouchScreenCalibrate", true)) return;
  YOZ::CYozMessageCenter::SendMessage(171, 0, nullptr);
  Fl_Group::current(nullptr);
  auto* win = new Fl_Window(0, 0, 800, 480);
  win->color(56);
  win->clear_border();
  auto* start = new Fl_Button(340, 210, 160, 60);
  start->copy_label(Tr("StartTouchCalibration").c_str());
  start->labelfont(YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont());
  start->color(fl_rgb_color(240, 240, 240));
  start->callback(calibrate_cb, win);
  win->end();
  win->show();
}

std::string DiagnoseFunction::TouchCalibrationProgram() {
  std::string path;
  if (!YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue("System|TouchCalibrate", path) || path.empty())
    path = "/home/tslib/bin/ts_calibrate";
  return path;
}

bool DiagnoseFunction::RunTouchCalibration() {
  const std::string logical = TouchCalibrationProgram();
  // The program is a configured path, run and waited for without a shell.
  std::string program;
  if (!host::ResolveChecked(logical, &program) || program.empty()) {
    std::fprintf(stderr, "touch calibration: %s is not a path the program may run\n", logical.c_str());
    return false;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid < 0) {
    std::fprintf(stderr, "touch calibration: %s not started (fork failed)\n", logical.c_str());
    return false;
  }
  int status = 0;
  pid_t got;
  while ((got = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (got == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  if (got != pid)
    std::fprintf(stderr, "touch calibration: %s could not be waited for\n", logical.c_str());
  else if (WIFSIGNALED(status))
    std::fprintf(stderr, "touch calibration: %s ended by signal %d\n", logical.c_str(), WTERMSIG(status));
  else
    std::fprintf(stderr, "touch calibration: %s ended with status %d%s\n", logical.c_str(), WEXITSTATUS(status),
                 WEXITSTATUS(status) == 127 ? " (it could not be run)" : "");
  return false;
}

void calibrate_cb(Fl_Widget* button, void* window) {
  if (button != nullptr) button->hide();
  auto* win = static_cast<Fl_Window*>(window);
  if (win != nullptr) win->cursor(FL_CURSOR_NONE);
  Fl::flush();
  const bool calibrated = DiagnoseFunction::RunTouchCalibration();
  if (win != nullptr) win->cursor(FL_CURSOR_CROSS);
  if (win != nullptr) Fl::delete_widget(win);
  YOZ::CYozMessageCenter::SendMessage(172, 0, nullptr);
  // A program that did not run or failed calibrated nothing: no restart to
  // a screen that may still be off.
  if (!calibrated) {
    Box("TouchScreenCalibrateFail", 2);
    return;
  }
  Box("TouchScreenCalibrateSuccess", 0);
  DiagnoseFunction::_Restart();
}

// ---- screen grab ----

void DiagnoseFunction::DiagnoseGrabScreenOnOffCB(Fl_Widget*, void*) {
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  int v = -1;
  if (!setup->GetNumericalNodeValue<int>("System|GrabSCreenSwitch", v)) v = -1;
  std::string operatorId;
  if (!setup->GetStringNodeValue("Security|Login|OperatorID", operatorId)) operatorId.clear();
  if (operatorId != "mfrs") {
    Box("AccessReject", 2);
    return;
  }
  int next;
  if (v != 0) {
    ShowGrabButton(false);
    next = 0;
  } else {
    ShowGrabButton(true);
    next = 1;
  }
  setup->LockedSave(true);
  setup->SetNumericalNodeValue<int>("System|GrabSCreenSwitch", next);
  setup->LockedSave(false);
  setup->SaveFile();
}

}  // namespace function
