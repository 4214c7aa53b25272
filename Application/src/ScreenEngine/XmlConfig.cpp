/*
 * Handles the buttons of the configuration menu: checks the log-in level, records the tab to
 * return to and asks for the next screen with a bus message. Plain pages go through Page and the
 * species buttons through Species, which first saves its choice to the settings. The password
 * handlers have level rules of their own. Shared state is config_page2, the settings singletons
 * and the password hook.
 */
#include "XmlConfig.h"

#include <string>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "LogInSession.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"

int XmlConfig::config_page2 = 0;

namespace {

const std::string kDir = "/home/quvo/etc/GUIxml/Configuration/";
const int kMsgLoadScreen = 50;

// Null until SetPasswordChangeHook is called, so it is tested before use.
void (*g_passwordChange)(Fl_Widget*, void*) = nullptr;

// The length includes the terminating zero, so the receiver gets a complete C string: the 43
// characters of the Net.xml path are sent as 44 bytes.
void Show(const std::string& path) {
  YOZ::CYozMessageCenter::SendMessage(kMsgLoadScreen, static_cast<unsigned int>(path.size() + 1), path.c_str());
}

// A null exitText gives the second button an empty text. The answer is read straight after
// construction, and only the value 1 sets ok to true.
void Box(const char* text, const char* exitText, int kind, bool* ok = nullptr) {
  using YOZ::CLanguageManager;
  WarningWidget box(CLanguageManager::GetStringByID(text), exitText ? CLanguageManager::GetStringByID(exitText) : "",
                    CLanguageManager::GetStringByID("OK"), kind);
  if (ok) *ok = box.value() == 1;
}

void Refuse() { Box("AccessReject", nullptr, 2); }

// The refusal comes first, even for a button without widget or data.
bool Admitted(Fl_Widget* w, void* data) {
  // Levels 0 and 1 get the refusal box. From level 2 on, a missing widget or data still stops the
  // caller, but without a box.
  if (widget::LogInSession::loginlevel <= 1) {
    Refuse();
    return false;
  }
  return w && data;
}

void Page(Fl_Widget* w, void* data, const char* file, int flag) {
  if (!Admitted(w, data)) return;
  // Reached only after admission, so a refused press leaves the remembered tab as it was.
  XmlConfig::config_page2 = flag;
  Show(kDir + file);
}

// Stores the species code, saves the settings and only then opens the range page. The cat button,
// for example, writes 2 to current_set_animal. If saving fails, the user sees a box, and both the
// screen and config_page2 stay as they were.
void Species(Fl_Widget* w, void* data, int code) {
  if (!Admitted(w, data)) return;
  // On disk before the range page opens, so the page reads the new species.
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  setup->LockedSave(true);
  setup->SetNumericalNodeValue<int>("ReferenceRanges|current_set_animal", code);
  setup->LockedSave(false);
  // Not stored: the range page would open on the species in force, not this one.
  if (!setup->SaveOrRestore()) {
    Box("SettingsNotSaved", nullptr, 2);
    return;
  }
  XmlConfig::config_page2 = 1;
  Show(kDir + "Range.xml");
}

}  // namespace

// Has no level check of its own: it only returns to the menu and leaves config_page2 alone.
void XmlConfig::config_up(Fl_Widget* w, void* data) {
  if (w && data) Show(kDir + "Config.xml");
}

// The last argument becomes config_page2: 0 for the pages down to About, 1 from Unit on.
void XmlConfig::load_net_set(Fl_Widget* w, void* data) { Page(w, data, "Net.xml", 0); }
void XmlConfig::load_system(Fl_Widget* w, void* data) { Page(w, data, "System.xml", 0); }
void XmlConfig::load_power(Fl_Widget* w, void* data) { Page(w, data, "Power.xml", 0); }
void XmlConfig::load_printer(Fl_Widget* w, void* data) { Page(w, data, "Printer.xml", 0); }
void XmlConfig::load_clean_screen(Fl_Widget* w, void* data) { Page(w, data, "CleanScreen.xml", 0); }
void XmlConfig::load_range(Fl_Widget* w, void* data) { Page(w, data, "AnimalRange.xml", 0); }
void XmlConfig::load_about(Fl_Widget* w, void* data) { Page(w, data, "About.xml", 0); }
void XmlConfig::load_unit(Fl_Widget* w, void* data) { Page(w, data, "Unit.xml", 1); }
void XmlConfig::load_correlation(Fl_Widget* w, void* data) { Page(w, data, "Correlation.xml", 1); }
void XmlConfig::load_liquid_lockout(Fl_Widget* w, void* data) { Page(w, data, "LiquidLockout.xml", 1); }
void XmlConfig::load_patient_infor(Fl_Widget* w, void* data) { Page(w, data, "PatientInfor.xml", 1); }
void XmlConfig::LoadCaliSelectSetting(Fl_Widget* w, void* data) { Page(w, data, "CaliSelect.xml", 1); }
void XmlConfig::LoadInterSimulatorSetting(Fl_Widget* w, void* data) { Page(w, data, "InterSimulator.xml", 1); }

// These codes are written to the settings, so renumbering them would give values already stored on
// a device another meaning.
void XmlConfig::dog_range_cb(Fl_Widget* w, void* data) { Species(w, data, 1); }
void XmlConfig::cat_range_cb(Fl_Widget* w, void* data) { Species(w, data, 2); }
void XmlConfig::horse_range_cb(Fl_Widget* w, void* data) { Species(w, data, 3); }
void XmlConfig::others_range_cb(Fl_Widget* w, void* data) { Species(w, data, 4); }
void XmlConfig::cattle_range_cb(Fl_Widget* w, void* data) { Species(w, data, 5); }
void XmlConfig::rabbit_range_cb(Fl_Widget* w, void* data) { Species(w, data, 6); }

void XmlConfig::load_Diagnose_login(Fl_Widget* w, void* data) {
  if (!Admitted(w, data)) return;
  config_page2 = 0;
  // Level 2 passes Admitted but is refused here, so the page needs level 3 or more. The tab has
  // already been set to 0 by then.
  if (widget::LogInSession::loginlevel == 2) {
    Refuse();
    return;
  }
  int index = -1;
  // Setting -1 again discards anything a failed call may have left in index. Only a language index
  // of 0 opens DiagnoseCh.xml; an unreadable setting opens Diagnose.xml.
  if (!YOZ::CYozSingleton<SysSetup>::Instance()->GetCurOptIndex("System|Language", index)) index = -1;
  Show(kDir + (index == 0 ? "DiagnoseCh.xml" : "Diagnose.xml"));
}

// Asks for confirmation, reads the factory password, stores it and saves. Only level 4 exactly is
// admitted. Widget and data are not used, so nulls are accepted, unlike in the page buttons.
void XmlConfig::load_reset_syspass(Fl_Widget*, void*) {
  if (widget::LogInSession::loginlevel != 4) {
    Refuse();
    return;
  }
  bool ok = false;
  Box("SureResetSyspas", "Cancel", 1, &ok);
  // Cancelling ends here, before any setting is read or written.
  if (!ok) return;
  // The factory value comes from the factory-default settings only, never
  // from the program; a factory copy that lacks it leaves the password as it
  // is rather than empty.
  std::string factory;
  if (!YOZ::CYozSingleton<SysSetupBak>::Instance()->GetStringNodeValue("Security|Login|SysPassword", factory) ||
      factory.empty()) {
    Box("SaveFail", nullptr, 2);
    return;
  }
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  setup->LockedSave(true);
  setup->SetStringNodeValue("Security|Login|SysPassword", factory);
  setup->LockedSave(false);
  // Not stored: the password in force stays the one the file holds.
  if (!setup->SaveOrRestore()) {
    Box("PasswordNotChanged", nullptr, 2);
    return;
  }
  Box("ResetSysPasswordOK", nullptr, 0);
}

// Here the null test comes before the level test, so a call without widget or data ends with no
// refusal box. Levels other than 2 are refused, higher ones included.
void XmlConfig::load_change_syspass(Fl_Widget* w, void* data) {
  if (!w || !data) return;
  if (widget::LogInSession::loginlevel == 2) {
    if (g_passwordChange) g_passwordChange(w, data);
  } else {
    Refuse();
  }
}

// A later call replaces the earlier function, and null removes it.
void XmlConfig::SetPasswordChangeHook(void (*change)(Fl_Widget*, void*)) { g_passwordChange = change; }
