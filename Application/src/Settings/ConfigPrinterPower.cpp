// The printer page (printer choice, reports, copies, automatic print and the
// printed calculated results) and the power page (backlight-off time,
// brightness with live preview, key click, volume, protected mode).
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Slider.H>

#include <cstring>
#include <string>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "ConfigFunction.h"
#include "MwComboList.h"
#include "MwTabs.h"
#include "PrinterManager.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

namespace {

const int kMsgLoadScreen = 50;
const int kMsgPowerSaveTime = 174;
const char kConfigMenu[] = "/home/quvo/etc/GUIxml/Configuration/Config.xml";

using YOZ::shortcuts::Setup;

// Steps down the widget tree without trusting the layout: a null parent, a widget that is not a
// group, or an index outside 0 to children()-1 gives nullptr. Fl_Group::child() does no range
// check of its own, so the test has to come first.
Fl_Widget* ChildOf(Fl_Widget* parent, int index) {
  Fl_Group* g = parent != nullptr ? parent->as_group() : nullptr;
  if (g == nullptr || index < 0 || index >= g->children()) return nullptr;
  return g->child(index);
}
// dynamic_cast turns a child of another class into nullptr too, so one null test per widget covers
// both a missing child and one of the wrong kind.
template <typename T>
T* At(Fl_Widget* parent, int index) {
  return dynamic_cast<T*>(ChildOf(parent, index));
}

// The order is that of the check boxes on the printer page's second tab, because print_save_cb
// uses one index for both the child and the key ending. Entry 24 is the select-all box, which is
// stored like the others.
const char* const kCalculated[25] = {"|tHbest", "|cH",     "|HCO3act", "|HCO3std", "|BEecf",  "|BEB",
                                     "|BBB",    "|ctCO2",  "|sO2est",  "|pO2A_a",  "|pO2aA",  "|RI",
                                     "|pO2FIO2", "|Ca74",  "|AnGap",   "|pHT",     "|cHT",    "|pCO2T",
                                     "|pO2T",   "|pO2A_aT", "|pO2aAT", "|RIT",     "|pO2TFIO2", "|mOsm",
                                     "|SelectAll"};

int OnOff(Fl_Button* b) { return b->value() ? 1 : 0; }

}  // namespace

// Widgets are found by child position, so the screen's layout and these indexes must change
// together. The seven controls of the first tab are looked up before any setting is touched; if
// one is missing, nothing is stored.
void ConfigFunction::print_save_cb(Fl_Widget* w, void* data) {
  if (w == nullptr || data == nullptr) return;
  widget::MwTabs* tabs = At<widget::MwTabs>(static_cast<Fl_Widget*>(data), 1);
  if (tabs == nullptr) return;
  Fl_Widget* first = ChildOf(tabs, 0);
  Fl_Widget* second = ChildOf(tabs, 1);
  if (first == nullptr || second == nullptr) return;
  Fl_Button* patient = At<Fl_Button>(first, 0);
  Fl_Button* calibration = At<Fl_Button>(first, 1);
  Fl_Button* range = At<Fl_Button>(first, 2);
  widget::MwComboList* copies = At<widget::MwComboList>(first, 3);
  Fl_Round_Button* thermal = At<Fl_Round_Button>(first, 4);
  Fl_Round_Button* usb = At<Fl_Round_Button>(first, 5);
  Fl_Button* automatic = At<Fl_Button>(first, 6);
  if (!patient || !calibration || !range || !copies || !thermal || !usb || !automatic) return;

  // One printer is always chosen: neither or both means the thermal one.
  if (OnOff(thermal) == OnOff(usb)) {
    thermal->value(1);
    usb->value(0);
  }
  // Asked before the first setting is written: when the check fails, the settings and the printer
  // type both stay as they were.
  if (!MxCheckTaskEmpty()) {
    WarningWidget box(YOZ::CLanguageManager::GetStringByID("SettingPrinterLater"), "",
                      YOZ::CLanguageManager::GetStringByID("OK"), WarningWidget::kQuestion);
    if (box.value() == 1) _LoadConfigUI();
    return;
  }

  SysSetup* setup = Setup();
  setup->LockedSave(true);
  setup->SetNumericalNodeValue<int>("Printer|PatientReport", OnOff(patient));
  setup->SetNumericalNodeValue<int>("Printer|CalibrationReport", OnOff(calibration));
  setup->SetNumericalNodeValue<int>("Printer|RangeReport", OnOff(range));
  setup->SetCurOptIndex("Printer|NumberCopies", copies->get_index());
  setup->SetNumericalNodeValue<int>("Printer|ThermoPrinter", OnOff(thermal));
  setup->SetNumericalNodeValue<int>("Printer|USBPrinter", OnOff(usb));
  setup->SetNumericalNodeValue<int>("Printer|AutoPrint", OnOff(automatic));
  setup->LockedSave(false);
  // _SetPrinterType follows the save, so a failed save leaves the printer type alone.
  if (!_PageSavedOrShown(setup)) return;
  _SetPrinterType();

  // The second tab is a batch and a save of its own, begun after the first tab's settings have
  // been stored.
  setup->LockedSave(true);
  for (int i = 0; i < 25; ++i) {
    Fl_Button* b = At<Fl_Button>(second, i);
    // This way out must also end the batch opened by LockedSave(true).
    if (b == nullptr) {
      setup->LockedSave(false);
      return;
    }
    // With i = 2 the key becomes "Printer|CalculatePrint|HCO3act".
    setup->SetNumericalNodeValue<int>(std::string("Printer|CalculatePrint") + kCalculated[i], OnOff(b));
  }
  setup->LockedSave(false);
  if (!_PageSavedOrShown(setup)) return;
  _LoadConfigUI();
}

void ConfigFunction::power_save_cb(Fl_Widget* w, void* data) {
  if (w == nullptr || data == nullptr) return;
  Fl_Widget* page = static_cast<Fl_Widget*>(data);
  widget::MwComboList* saveMode = At<widget::MwComboList>(page, 2);
  Fl_Slider* brightness = At<Fl_Slider>(page, 3);
  widget::MwComboList* keySound = At<widget::MwComboList>(page, 4);
  widget::MwComboList* volume = At<widget::MwComboList>(page, 5);
  widget::MwComboList* protectedMode = At<widget::MwComboList>(page, 6);
  if (!saveMode || !brightness || !keySound || !volume || !protectedMode) return;
  SysSetup* setup = Setup();
  setup->LockedSave(true);
  setup->SetCurOptIndex("PowerSetup|SaveMode", saveMode->get_index());
  // The cast drops any fraction, as back_light_cb does, so the stored level equals the one last
  // previewed: 7.9 gives 7 in both.
  setup->SetNumericalNodeValue<int>("PowerSetup|BackLightMode", static_cast<int>(brightness->value()));
  setup->SetCurOptIndex("System|Audio|KeySound", keySound->get_index());
  setup->SetCurOptIndex("System|Audio|VolumeLevel", volume->get_index());
  setup->SetCurOptIndex("System|ProtectedMode|Mode", protectedMode->get_index());
  setup->LockedSave(false);
  // _PageSaved is used here instead of _PageSavedOrShown because the backlight has to be put back
  // between the warning and the reload of the page.
  if (!_PageSaved(setup)) {
    // The preview ends as on Return: the stored level is lit again.
    _set_backlight();
    _ShowPageAgain();
    return;
  }
  // Volume and power-save time take effect after the save succeeded, so a failed save changes
  // neither.
  _set_volume();
  YOZ::CYozMessageCenter::SendMessage(kMsgPowerSaveTime);
  _LoadConfigUI();
}

// Changes the display and stores nothing. The level becomes a setting in power_save_cb, or is
// dropped by power_config_up.
void ConfigFunction::back_light_cb(Fl_Widget* w, void*) {
  Fl_Slider* slider = dynamic_cast<Fl_Slider*>(w);
  if (slider == nullptr) return;
  set_lcd_brightness_level(static_cast<int>(slider->value()));
}

void ConfigFunction::power_config_up(Fl_Widget* w, void* data) {
  if (w == nullptr || data == nullptr) return;
  // The length counts the closing zero byte, so the receiver gets a complete C string: 46
  // characters of path are sent as 47 bytes.
  YOZ::CYozMessageCenter::SendMessage(kMsgLoadScreen, static_cast<unsigned>(std::strlen(kConfigMenu) + 1),
                                      kConfigMenu);
  // The live preview ends: the stored level is shown again.
  int level = 0;
  if (!Setup()->GetNumericalNodeValue<int>("PowerSetup|BackLightMode", level)) level = 0;
  set_lcd_brightness_level(level);
}

}  // namespace function
