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

#include <string>

#include "CFontManager.h"
#include "CGpioDevice.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "CaliDatabase.h"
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

// What the clearing left of what it removes, read back from the folders (empty
// when all is gone): neither the deletions nor the command service tell, and
// the record database's connection still reads its deleted file. The shell's
// "*" leaves dot names (the tree's placeholder), and so does this.
std::string LeftAfterClearing() {
  for (const std::string& name : host::ListDir("/home/quvo/data"))
    if (name == "information.db" || name == "SampleData.xml") return "/home/quvo/data/" + name;
  for (const std::string& name : host::ListDir("/home/quvo/database"))
    if (name[0] != '.') return "/home/quvo/database/" + name;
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
  host::Unlink("/home/quvo/data/information.db");
  host::Unlink("/home/quvo/data/SampleData.xml");
  host::CommandSeam::Run("rm -rf /home/quvo/database/*");
  const std::string left = LeftAfterClearing();
  if (!left.empty()) {
    // No restart: the operator reads that the data are still there and may clear again.
    std::fprintf(stderr, "service: clear data left %s\n", left.c_str());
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

void calibrate_cb(Fl_Widget* button, void* window) {
  if (button != nullptr) button->hide();
  auto* win = static_cast<Fl_Window*>(window);
  if (win != nullptr) win->cursor(FL_CURSOR_NONE);
  Fl::flush();
  // The program is a configured path, run and waited for without a shell.
  std::string program;
  if (host::ResolveChecked(DiagnoseFunction::TouchCalibrationProgram(), &program) && !program.empty()) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid > 0) {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  if (win != nullptr) win->cursor(FL_CURSOR_CROSS);
  if (win != nullptr) Fl::delete_widget(win);
  YOZ::CYozMessageCenter::SendMessage(172, 0, nullptr);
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
