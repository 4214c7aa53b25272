/*
 * Callbacks that carry settings between the widgets of a page and the SysSetup document. Widgets
 * are found by their child position, so the order of children on a page is part of the contract
 * with this code. The save callbacks share one course: LockedSave(true), the writes,
 * LockedSave(false) on each way out, then _PageSavedOrShown, and only when that returns true the
 * follow-up work with _LoadConfigUI. The other callbacks change widgets alone and leave the
 * document as it is.
 */
#include "ParameterFunction.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <string>

#include "CLanguageManager.h"
#include "ConfigFunction.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "DateTimeWidget.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "MwComboList.h"
#include "MwNumInput.h"
#include "NoteDatabase.h"
#include "UnitTranslate.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

namespace {

const int kMsgSimulatorTime = 137;
const int kEventFactorsReset = 3;

using YOZ::shortcuts::Setup;

// Gives null for a null parent, a widget that is no group and an index out of range, so callers
// can chain lookups and test one pointer at the end.
Fl_Widget* ChildOf(Fl_Widget* parent, int index) {
  Fl_Group* g = parent != nullptr ? parent->as_group() : nullptr;
  if (g == nullptr || index < 0 || index >= g->children()) return nullptr;
  return g->child(index);
}
// A child of another type comes back null just like a missing one, so a page laid out differently
// stops the callback rather than being misread.
template <typename T>
T* At(Fl_Widget* parent, int index) {
  return dynamic_cast<T*>(ChildOf(parent, index));
}

// The page window a box or button sits on directly; null otherwise.
Fl_Window* PageOf(Fl_Widget* w) { return w != nullptr ? dynamic_cast<Fl_Window*>(w->parent()) : nullptr; }

// Rows of the unit page: list k of group g sets row 8g + k, every name of it.
const char* const kUnitRows[17][7] = {
    {"pCO2", "pO2", "pO2A_a", "pCO2T", "pO2T", "pO2A_aT", "BarometricPressure"},
    {"Ca", "Ca74"},
    {"Temperature"},
    {"Glu"},
    {"Lac"},
    {"Hct"},
    {"Cre"},
    {"BUN"},
    {"tHb", "tHbest"},
    {"RI", "RIT"},
    {"pO2FIO2", "pO2TFIO2"},
    {"Na"},
    {"pO2aA", "pO2aAT"},
    {"FIO2"},
    {"sO2est"},
    {"Cl"},
    {"K"},
};

// The 13 boxes are children 2 to 14, in the order of measure_para; the select-all box follows them
// directly at 15.
const int kFirstCaliBox = 2;
const int kCaliSelectAll = 15;

}  // namespace

// Expects the page in data, with the container of the unit groups as its child 1. The list's place
// alone decides which settings it writes.
void ParameterFunction::unit_save_cb(Fl_Widget* w, void* data) {
  if (w == nullptr || data == nullptr) return;
  Fl_Group* container = dynamic_cast<Fl_Group*>(ChildOf(static_cast<Fl_Widget*>(data), 1));
  if (container == nullptr) return;
  SysSetup* setup = Setup();
  setup->LockedSave(true);
  for (int g = 0; g < container->children(); ++g) {
    Fl_Group* group = container->child(g)->as_group();
    if (group == nullptr) continue;
    // The lists fill the first half of a group's children; the second half is not read. With 14
    // children the lists are 0 to 6.
    const int lists = group->children() / 2;
    for (int k = 0; k < lists; ++k) {
      widget::MwComboList* list = At<widget::MwComboList>(group, k);
      // Group 1, list 0 gives row 8 (tHb). Group 2 has room for list 0 only, which is row 16 (K),
      // the last one.
      const int row = 8 * g + k;
      // A list past the table's rows has nothing to set: the page is wrong.
      if (list == nullptr || k >= 8 || row >= 17) {
        setup->LockedSave(false);
        return;
      }
      const int index = list->get_index();
      // Rows with fewer than seven names are filled up with null pointers, hence the test. All
      // names of a row get the same option index, so their option lists have to run in the same
      // order.
      for (const char* name : kUnitRows[row])
        if (name != nullptr && name[0] != '\0') setup->SetCurOptIndex(std::string("Unit|") + name, index);
    }
  }
  setup->LockedSave(false);
  if (!ConfigFunction::_PageSavedOrShown(setup)) return;
  ConfigFunction::_LoadConfigUI();
}

// Login levels up to 2 are turned away before the page is looked at. The event note at the end is
// written only once the factors have been saved.
void ParameterFunction::correlation_save_cb(Fl_Widget* w, void* data) {
  if (widget::LogInSession::loginlevel <= 2) {
    WarningWidget box(YOZ::CLanguageManager::GetStringByID("AccessReject"), "",
                      YOZ::CLanguageManager::GetStringByID("OK"), WarningWidget::kWarn);
    return;
  }
  if (w == nullptr || data == nullptr) return;
  Fl_Widget* page = static_cast<Fl_Widget*>(data);
  SysSetup* setup = Setup();
  setup->LockedSave(true);
  for (int p = 0; p < 12; ++p) {
    const std::string& name = measure_para[p];
    for (int k = 0; k < 2; ++k) {
      // Slope and offset alternate from child 2 on: parameter 0 has children 2 and 3, parameter 11
      // has 24 and 25.
      widget::MwNumInput* input = At<widget::MwNumInput>(page, 2 + 2 * p + k);
      if (input == nullptr) {
        setup->LockedSave(false);
        return;
      }
      const std::string text = input->value() != nullptr ? input->value() : "";
      if (k == 0) {
        setup->SetStringNodeValue("CorrelationFactors|" + name + "|Slope", text);
      } else {
        // The slope is stored as typed, but an offset is an amount in the displayed unit and is
        // converted to the default unit first.
        setup->SetStringNodeValue("CorrelationFactors|" + name + "|Offset",
                                  UnitTranslate::unit_tr(name, text, UnitTranslate::get_default_unit(name),
                                                         UnitTranslate::get_current_unit(name), "0.00001"));
      }
    }
  }
  setup->LockedSave(false);
  if (!ConfigFunction::_PageSavedOrShown(setup)) return;
  ConfigFunction::_LoadConfigUI();

  std::string opr;
  widget::LogInSession::get_current_opr(opr);
  TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
  // Note_insert is passed nothing, so the note's fields are put into TempData before it is called.
  temp->LockedSave(true);
  temp->SetStringNodeValue("NoteDB|Date", get_current_time());
  temp->SetStringNodeValue("NoteDB|OperatorID", opr);
  temp->SetNumericalNodeValue<int>("NoteDB|Event", kEventFactorsReset);
  temp->LockedSave(false);
  temp->SaveFile();
  database::NoteDatabase::Note_insert();
}

void ParameterFunction::CaliSelectAllCB(Fl_Widget* w, void*) {
  Fl_Window* page = PageOf(w);
  Fl_Button* all = dynamic_cast<Fl_Button*>(w);
  if (page == nullptr || all == nullptr) return;
  for (int i = kFirstCaliBox; i < kFirstCaliBox + 13; ++i) {
    Fl_Button* b = At<Fl_Button>(page, i);
    if (b == nullptr) return;
    // Setting value() from code does not run a button's callback, so CaliSelectCheckCB is not
    // triggered for each box.
    b->value(all->value() ? 1 : 0);
  }
  page->redraw();
}

// Keeps the select-all box in step with the single ones: clearing one box clears it at once, while
// ticking one sets it only if all 13 are now on.
void ParameterFunction::CaliSelectCheckCB(Fl_Widget* w, void*) {
  Fl_Window* page = PageOf(w);
  Fl_Button* box = dynamic_cast<Fl_Button*>(w);
  if (page == nullptr || box == nullptr) return;
  Fl_Button* all = At<Fl_Button>(page, kCaliSelectAll);
  if (all == nullptr) return;
  if (!box->value()) {
    all->value(0);
    return;
  }
  for (int i = kFirstCaliBox; i < kFirstCaliBox + 13; ++i) {
    Fl_Button* b = At<Fl_Button>(page, i);
    if (b == nullptr || !b->value()) return;
  }
  all->value(1);
}

void ParameterFunction::CaliSelectSaveCB(Fl_Widget* w, void*) {
  Fl_Window* page = PageOf(w);
  if (page == nullptr) return;
  SysSetup* setup = Setup();
  setup->LockedSave(true);
  for (int i = 0; i < 13; ++i) {
    Fl_Button* b = At<Fl_Button>(page, kFirstCaliBox + i);
    if (b == nullptr) {
      setup->LockedSave(false);
      return;
    }
    // Box i belongs to measure_para[i], so i = 12 reads child 14.
    setup->SetNumericalNodeValue<int>("CalibrateFailSetup|" + measure_para[i], b->value() ? 1 : 0);
  }
  Fl_Button* all = At<Fl_Button>(page, kCaliSelectAll);
  if (all == nullptr) {
    setup->LockedSave(false);
    return;
  }
  setup->SetNumericalNodeValue<int>("CalibrateFailSetup|SelectAll", all->value() ? 1 : 0);
  setup->LockedSave(false);
  if (!ConfigFunction::_PageSavedOrShown(setup)) return;
  ConfigFunction::_LoadConfigUI();
}

void ParameterFunction::InterSimulatorSelectCB(Fl_Widget* w, void*) {
  Fl_Window* page = PageOf(w);
  Fl_Button* box = dynamic_cast<Fl_Button*>(w);
  if (page == nullptr || box == nullptr) return;
  // These are the mode list and the time field that InterSimulatorSaveCB reads. Greying them keeps
  // their values, and Save stores those even while the box is off.
  for (int i : {2, 3}) {
    Fl_Widget* c = ChildOf(page, i);
    if (c == nullptr) continue;
    if (box->value())
      c->activate();
    else
      c->deactivate();
  }
}

void ParameterFunction::InterSimulatorSaveCB(Fl_Widget* w, void*) {
  Fl_Window* page = PageOf(w);
  if (page == nullptr) return;
  widget::MwComboList* mode = At<widget::MwComboList>(page, 2);
  widget::DateTimeWidget* time = At<widget::DateTimeWidget>(page, 3);
  Fl_Check_Button* on = At<Fl_Check_Button>(page, 4);
  // All three widgets are checked before the lock is taken, so no early return has to release it.
  if (mode == nullptr || time == nullptr || on == nullptr) return;
  int hour = 0, minute = 0, second = 0;
  time->GetTime(hour, minute, second);
  char text[16];
  // Zero padding keeps the text at a fixed width: 7, 5, 0 becomes "07:05:00", eight characters and
  // the terminator.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
  SysSetup* setup = Setup();
  setup->LockedSave(true);
  setup->SetStringNodeValue("InterSimulator|Time", text);
  setup->SetNumericalNodeValue<int>("InterSimulator|Select", on->value() ? 1 : 0);
  setup->SetCurOptIndex("InterSimulator|QCMode", mode->get_index());
  setup->LockedSave(false);
  if (!ConfigFunction::_PageSavedOrShown(setup)) return;
  // Sent only after the new values are saved, and without any payload.
  YOZ::CYozMessageCenter::SendMessage(kMsgSimulatorTime, 0, static_cast<const char*>(nullptr));
  ConfigFunction::_LoadConfigUI();
}

}  // namespace function
