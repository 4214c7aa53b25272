/*
 * Handles the buttons that move between the main areas: home, configuration, database and quality
 * control, with separate handlers for the demo screens. A handler checks the operator or log-in
 * level, then either shows a refusal box or asks for the new screen by message. Other modules join
 * in through three optional hooks, which are skipped while null.
 */
#include "XmlUI.h"

#include <string>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "LogInSession.h"
#include "WarningWidget.h"
#include "XmlConfig.h"

namespace {

const char kSampleMain[] = "/home/quvo/etc/GUIxml/Sample/MainUI.xml";
const char kDemoMain[] = "/home/quvo/etc/GUIxml/Demo/SampleDemo/MainUIDemo.xml";
const char kConfigMenu[] = "/home/quvo/etc/GUIxml/Configuration/Config.xml";
const char kDatabaseMenu[] = "/home/quvo/etc/Database.xml";
const char kQcMenu[] = "/home/quvo/etc/GUIxml/QC/QC.xml";
const int kMsgLoadScreen = 50;
const int kMsgLeavingSample = 70;

void (*g_sampleTypeReset)() = nullptr;
void (*g_recordSearch)(bool) = nullptr;
bool (*g_versionCheck)() = nullptr;

// Demo mode is recognised by the operator name, not by the log-in level.
bool IsDemo() { return widget::LogInSession::cur_opr == "demo"; }

void Show(const char* path) {
  YOZ::CYozMessageCenter::SendMessage(kMsgLoadScreen, static_cast<unsigned int>(std::string(path).size() + 1), path);
}

// Leaving the sample main screen for another area: the sample workflow hears
// of it before the switch is dispatched.
void Leave(const char* path) {
  YOZ::CYozMessageCenter::SendMessage(kMsgLeavingSample);
  Show(path);
}

void Refuse() {
  WarningWidget box(YOZ::CLanguageManager::GetStringByID("AccessReject"), "",
                    YOZ::CLanguageManager::GetStringByID("OK"), 2);
}

}  // namespace

void XmlUI::SetSampleTypeResetHook(void (*reset)()) { g_sampleTypeReset = reset; }
void XmlUI::SetRecordSearchHook(void (*set_search)(bool)) { g_recordSearch = set_search; }
void XmlUI::SetVersionCheckHook(bool (*check)()) { g_versionCheck = check; }

// The demo operator goes to the demo main screen, and the sample type reset is skipped.
void XmlUI::home_up(Fl_Widget* w, void* data) {
  if (!w || !data) return;
  if (IsDemo()) {
    Show(kDemoMain);
    return;
  }
  if (g_sampleTypeReset) g_sampleTypeReset();
  Show(kSampleMain);
}

void XmlUI::load_config_login(Fl_Widget* w, void* data) {
  if (!w || !data) return;
  // Happens before the level check, so even a refused press resets the menu to its first tab.
  XmlConfig::config_page2 = 0;
  if (widget::LogInSession::loginlevel >= 2)
    Leave(kConfigMenu);
  else
    Refuse();
}

void XmlUI::load_database(Fl_Widget*, void*) {
  if (IsDemo()) {
    Refuse();
    return;
  }
  // Called with false before the database screen is requested; a refused demo operator leaves the
  // search state untouched.
  if (g_recordSearch) g_recordSearch(false);
  Leave(kDatabaseMenu);
}

void XmlUI::load_QC(Fl_Widget*, void*) {
  // Runs before the demo check. A failed check ends the press with no box from here.
  if (g_versionCheck && !g_versionCheck()) return;
  if (IsDemo()) {
    Refuse();
    return;
  }
  Leave(kQcMenu);
}

void XmlUI::load_demo_config(Fl_Widget* w, void* data) {
  if (!w || !data) return;
  // Only level 1 is admitted; level 2 and above use load_config_login.
  if (widget::LogInSession::loginlevel == 1)
    Leave(kConfigMenu);
  else
    Refuse();
}

// Quality control is closed to the demo screens, so a press with widget and data always ends in
// the refusal box.
void XmlUI::load_demo_QC(Fl_Widget* w, void* data) {
  if (!w || !data) return;
  Refuse();
}

void XmlUI::load_database_demo(Fl_Widget* w, void* data) {
  if (!w || !data) return;
  Refuse();
}
