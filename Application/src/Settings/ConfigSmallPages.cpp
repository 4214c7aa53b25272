// The small configuration pages: patient-information fields, the liquid-QC
// lockout, the haematocrit type, screen cleaning and the calibrant-pack
// change button, with the select-all rule their check-box rows share.
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>

#include <string>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "ConfigFunction.h"
#include "MwComboList.h"
#include "MwTabs.h"
#include "ScreenCleanUI.h"
#include "UIManager.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

namespace {

const int kMsgCalibrantChange = 139;
const char kConfigMenu[] = "/home/quvo/etc/GUIxml/Configuration/Config.xml";

using YOZ::shortcuts::Setup;

// Gives nullptr for a null parent, a widget without children of its own or an index out of range,
// so lookups can be nested without a test at every level.
Fl_Widget* ChildOf(Fl_Widget* parent, int index) {
  Fl_Group* g = parent != nullptr ? parent->as_group() : nullptr;
  if (g == nullptr || index < 0 || index >= g->children()) return nullptr;
  return g->child(index);
}

// A child that exists but is not a button also comes back as nullptr.
Fl_Button* ButtonAt(Fl_Widget* parent, int index) { return dynamic_cast<Fl_Button*>(ChildOf(parent, index)); }

// The first-tab fields in child order.
const char* const kFirstTabFields[11] = {"|OperatorID", "|PatientID", "|Sex",         "|Temperature",
                                         "|tHb",        "|FIO2",      "|RQ",          "|SampleID",
                                         "|DateOfBirth", "|MCHC",     "|AnimalType"};

}  // namespace

// The new page is loaded before the old one is deleted, and the page groups in IPSet rely on this
// order when they decide whose pointers to clear. Callers must have finished with the widgets of
// the old page; system_save_cb copies its list indexes for that reason.
void ConfigFunction::_LoadConfigUI() {
  UIManager::save_old_ui();
  UIManager::load_new_ui(kConfigMenu);
  UIManager::delete_old_ui();
}

// A null document counts as a failed save. The warning is given here, so callers only have to undo
// their own effects and show a page.
bool ConfigFunction::_PageSaved(YOZ::CXmlEditor* doc) {
  if (doc != nullptr && doc->SaveOrRestore()) return true;
  WarningWidget box(YOZ::CLanguageManager::GetStringByID("SettingsNotSaved"), "",
                    YOZ::CLanguageManager::GetStringByID("OK"), WarningWidget::kWarn);
  return false;
}

// Reloading the current page makes its widgets read the settings again after a failed save. The
// file name is held in a local string, which stays valid while the pages are exchanged. With an
// empty name the screen is left as it is.
void ConfigFunction::_ShowPageAgain() {
  const std::string page = UIManager::get_cur_ui_file();
  if (page.empty()) return;
  UIManager::save_old_ui();
  UIManager::load_new_ui(page.c_str());
  UIManager::delete_old_ui();
}

// For pages that have nothing of their own to undo. On false the page has been rebuilt already, so
// the caller must return without using its widgets.
bool ConfigFunction::_PageSavedOrShown(YOZ::CXmlEditor* doc) {
  if (_PageSaved(doc)) return true;
  _ShowPageAgain();
  return false;
}

// Copies the state of the select-all box to the first count children of the same group. The loop
// stops at the first child that is missing or not a button, which also covers a box without a
// parent.
void ConfigFunction::SelectAllChanged(Fl_Widget* all, int count) {
  Fl_Button* box = dynamic_cast<Fl_Button*>(all);
  if (box == nullptr) return;
  Fl_Group* row = box->parent();
  for (int i = 0; i < count; ++i) {
    Fl_Button* b = ButtonAt(row, i);
    if (b == nullptr) return;
    b->value(box->value());
  }
  if (row != nullptr) row->redraw();
}

// Keeps the select-all box, which is the child right after the count boxes, equal to "all of them
// are on". With count 11 the boxes are children 0 to 10 and select-all is child 11.
void ConfigFunction::SelectOneChanged(Fl_Widget* changed, int count) {
  Fl_Button* box = dynamic_cast<Fl_Button*>(changed);
  if (box == nullptr) return;
  Fl_Group* row = box->parent();
  Fl_Button* all = ButtonAt(row, count);
  if (all == nullptr) return;
  // One box switched off settles the answer, so the others need no look.
  if (!box->value()) {
    all->value(0);
    return;
  }
  // The first box that is off ends the search. Select-all is already off in a consistent row, so
  // nothing has to be written.
  for (int i = 0; i < count; ++i) {
    Fl_Button* b = ButtonAt(row, i);
    if (b == nullptr || !b->value()) return;
  }
  all->value(1);
}

// These numbers leave the select-all box itself out, so they must equal its child index: 11 here
// agrees with patient_infor_save_cb, and 24 for the calculated results agrees with the last entry
// of the printer page's key table.
void ConfigFunction::Info1CheckAllCB(Fl_Widget* w, void*) { SelectAllChanged(w, 11); }
void ConfigFunction::Info2CheckAllCB(Fl_Widget* w, void*) { SelectAllChanged(w, 16); }
void ConfigFunction::Info1CheckCB(Fl_Widget* w, void*) { SelectOneChanged(w, 11); }
void ConfigFunction::Info2CheckCB(Fl_Widget* w, void*) { SelectOneChanged(w, 16); }
void ConfigFunction::CalculatePrintSelectAllCB(Fl_Widget* w, void*) { SelectAllChanged(w, 24); }
void ConfigFunction::PrintCalculateCheckCB(Fl_Widget* w, void*) { SelectOneChanged(w, 24); }

void ConfigFunction::patient_infor_save_cb(Fl_Widget* w, void* data) {
  if (w == nullptr || data == nullptr) return;
  widget::MwTabs* tabs = dynamic_cast<widget::MwTabs*>(ChildOf(static_cast<Fl_Widget*>(data), 3));
  if (tabs == nullptr) return;
  Fl_Widget* first = ChildOf(tabs, 0);
  // The select-all box is looked up before the batch starts, so a page without it stores nothing.
  Fl_Button* all = ButtonAt(first, 11);
  if (first == nullptr || all == nullptr) return;
  SysSetup* setup = Setup();
  setup->LockedSave(true);
  for (int i = 0; i < 11; ++i) {
    Fl_Button* b = ButtonAt(first, i);
    if (b == nullptr) {
      setup->LockedSave(false);
      return;
    }
    // The child index also picks the key: box 2 is stored as "PatientInforSelect|Sex". Boxes and
    // key table must stay in the same order.
    setup->SetNumericalNodeValue<int>(std::string("PatientInforSelect") + kFirstTabFields[i], b->value() ? 1 : 0);
  }
  setup->SetNumericalNodeValue<int>("PatientInforSelect|Info1All", all->value() ? 1 : 0);
  setup->LockedSave(false);
  if (!_PageSavedOrShown(setup)) return;
  _LoadConfigUI();
}

void ConfigFunction::lockout_save_cb(Fl_Widget* w, void* data) {
  if (w == nullptr || data == nullptr) return;
  Fl_Button* box = ButtonAt(static_cast<Fl_Widget*>(data), 2);
  if (box == nullptr) return;
  SysSetup* setup = Setup();
  setup->LockedSave(true);
  setup->SetNumericalNodeValue<int>("LiquidLockout|EnableLock", box->value() ? 1 : 0);
  setup->LockedSave(false);
  if (!_PageSavedOrShown(setup)) return;
  _LoadConfigUI();
}

// The list is found as child 2 of the button's own parent, not through data, so the button and the
// list must stay in one group.
void ConfigFunction::hct_save_cb(Fl_Widget* w, void*) {
  if (w == nullptr) return;
  widget::MwComboList* list = dynamic_cast<widget::MwComboList*>(ChildOf(w->parent(), 2));
  if (list == nullptr) return;
  SysSetup* setup = Setup();
  setup->LockedSave(true);
  setup->SetCurOptIndex("HctSetting|Type", list->get_index());
  setup->LockedSave(false);
  if (!_PageSavedOrShown(setup)) return;
  _LoadConfigUI();
}

void ConfigFunction::clean_screen_cb(Fl_Widget* w, void*) {
  if (w == nullptr) return;
  widget::MwComboList* list = dynamic_cast<widget::MwComboList*>(ChildOf(w->parent(), 2));
  if (list == nullptr) return;
  static const unsigned int kSeconds[4] = {30, 60, 120, 300};
  const int index = list->get_index();
  // Guards the table: index 2 gives 120 seconds, while an index outside 0 to 3 opens no window.
  if (index < 0 || index > 3) return;
  // The window owns itself and goes at the end of its countdown.
  new ScreenCleanUI(kSeconds[index]);
}

void ConfigFunction::calibration_change_cb(Fl_Widget*, void*) {
  YOZ::CYozMessageCenter::SendMessage(kMsgCalibrantChange);
}

}  // namespace function
