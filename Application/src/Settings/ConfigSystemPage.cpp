// The system page: date and time of the instrument (the clock chip, the system
// clock and the calibrant pack's change time move together), the date format
// of the status-bar clock and the language.
#include <FL/Fl_Group.H>

#include <ctime>
#include <string>

#include "CaliChangeFunction.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "ConfigFunction.h"
#include "HostClock.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "MwComboList.h"
#include "MwNumberButton.h"
#include "NoteDatabase.h"
#include "QuvoClock.h"
#include "SaveModeUI.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

namespace {

const int kMsgChangeTimeShifted = 167;
const int kMsgClockFormat = 169;
const int kMsgCalibrantQuery = 150;
const int kEventClockReset = 2;

using YOZ::shortcuts::Setup;
using YOZ::shortcuts::Sample;

Fl_Widget* ChildOf(Fl_Widget* parent, int index) {
  Fl_Group* g = parent != nullptr ? parent->as_group() : nullptr;
  if (g == nullptr || index < 0 || index >= g->children()) return nullptr;
  return g->child(index);
}

// The editor's spinners in child order (year, month, day, hour, minute,
// second; the captions between them are skipped); false when fewer than
// count are there.
bool Spinners(Fl_Group* editor, int count, int* values) {
  // Values are written as they are found, so on false the array may be partly filled and must not
  // be used. Asking for 3 takes the date and leaves the time alone.
  if (editor == nullptr) return false;
  int found = 0;
  for (int i = 0; i < editor->children() && found < count; ++i) {
    auto* spinner = dynamic_cast<widget::MwNumberButton*>(editor->child(i));
    if (spinner != nullptr) values[found++] = static_cast<int>(spinner->value());
  }
  return found == count;
}

// Translates the spinners to struct tm counting, with years from 1900 and months from 0: 2024 and
// 3 become 124 and 2.
bool EditorTime(Fl_Group* editor, struct tm* out) {
  int v[6];
  if (!Spinners(editor, 6, v)) return false;
  *out = {};
  out->tm_year = v[0] - 1900;
  out->tm_mon = v[1] - 1;
  out->tm_mday = v[2];
  out->tm_hour = v[3];
  out->tm_min = v[4];
  out->tm_sec = v[5];
  // A negative value lets mktime decide whether daylight saving time applies on that date.
  out->tm_isdst = -1;
  return true;
}

// A value that cannot be read counts as 0.
long ChangeCalTime() {
  long value = 0;
  if (!Sample()->GetNumericalNodeValue<long>("CalibrationInformation|ChangeCalTime", value)) value = 0;
  return value;
}

// Saves at once, separately from the settings document, so a later failure to save the page does
// not take this value back.
void StoreChangeCalTime(long value) {
  SampleData* sample = Sample();
  sample->LockedSave(true);
  sample->SetNumericalNodeValue<long>("CalibrationInformation|ChangeCalTime", value);
  sample->LockedSave(false);
  sample->SaveFile();
}

}  // namespace

// Returns 1 when the date or the hour differs from the local time now, and 0 otherwise. Minutes
// and seconds are left out: going from 10:05 to 10:40 is not a change here, but 10:59 to 11:00 is.
// An editor with fewer than three spinners also gives 0.
int ConfigFunction::_JudgeTheTimeChange(Fl_Group* editor) {
  int v[4];
  if (!Spinners(editor, 3, v)) return 0;
  // The hour only counts when the editor has one.
  const bool hasHour = Spinners(editor, 4, v);
  struct tm now {};
  host::Clock::LocalNow(&now);
  if (v[0] != now.tm_year + 1900 || v[1] != now.tm_mon + 1 || v[2] != now.tm_mday) return 1;
  if (hasHour && v[3] != now.tm_hour) return 1;
  return 0;
}

// Moves the stored change time by the same distance as the clock, so the time between the two is
// kept. With the editor 3600 seconds ahead, a stored 1000000 becomes 1003600. It must run before
// the clock is set, since the distance is measured against the present time. The distance is
// returned so that _system_exit can undo it.
long ConfigFunction::_mx_set_30Days_update_time(Fl_Group* editor) {
  struct tm t;
  if (!EditorTime(editor, &t)) return 0;
  const time_t target = std::mktime(&t);
  const long delta = static_cast<long>(target - host::Clock::Now());
  StoreChangeCalTime(ChangeCalTime() + delta);
  YOZ::CYozMessageCenter::SendMessage(kMsgChangeTimeShifted);
  return delta;
}

bool ConfigFunction::_mx_set_hardware_time(Fl_Group* editor) {
  struct tm t;
  if (!EditorTime(editor, &t)) return false;
  return host::SystemClock::SetHardware(t);
}

time_t ConfigFunction::_mx_set_kernal_time(Fl_Group* editor) {
  struct tm t;
  if (!EditorTime(editor, &t)) return 0;
  return host::SystemClock::SetSystem(t);
}

namespace {
// Optional: null until SetClockRefreshHook is called, and tested before use.
void (*g_clockRefresh)() = nullptr;
}  // namespace

void ConfigFunction::SetClockRefreshHook(void (*refresh)()) { g_clockRefresh = refresh; }

// The order matters: the change time is shifted while the old clock still runs, then the clock
// chip is set, and the system clock follows only if the chip accepted the time. When the chip
// fails, the shift is taken back; a shift of 0 needs no undoing.
void ConfigFunction::_system_exit(Fl_Group* editor) {
  const long shift = _mx_set_30Days_update_time(editor);
  if (_mx_set_hardware_time(editor)) {
    _mx_set_kernal_time(editor);
    if (g_clockRefresh != nullptr) g_clockRefresh();
  } else if (shift != 0) {
    // The clocks keep their time: the pack's change time goes back too.
    StoreChangeCalTime(ChangeCalTime() - shift);
    YOZ::CYozMessageCenter::SendMessage(kMsgChangeTimeShifted);
  }
}

// Sets the clock first, then stores format and language, then records the calibration time and,
// after a confirmed change, a note. Failure to save the settings does not stop the later steps.
void ConfigFunction::system_save_cb(Fl_Widget* w, void* data) {
  if (w == nullptr || data == nullptr) return;
  Fl_Widget* page = static_cast<Fl_Widget*>(data);
  Fl_Group* editor = dynamic_cast<Fl_Group*>(ChildOf(page, 2));
  auto* format = dynamic_cast<widget::MwComboList*>(ChildOf(page, 3));
  auto* language = dynamic_cast<widget::MwComboList*>(ChildOf(page, 4));
  if (editor == nullptr || format == nullptr || language == nullptr) return;

  bool asked = false;
  if (_JudgeTheTimeChange(editor) == 1) {
    asked = true;
    WarningWidget box(YOZ::CLanguageManager::GetStringByID("SureChangeDate"),
                      YOZ::CLanguageManager::GetStringByID("Cancel"), YOZ::CLanguageManager::GetStringByID("OK"),
                      WarningWidget::kQuestion);
    // Leaving here is still free of effects, as neither the clock nor a setting has been touched.
    if (box.value() == 0) return;
  }
  _system_exit(editor);
  SaveModeUI::_ActivityStep();

  // Both indexes are copied now because the page is replaced further down.
  const int formatIndex = format->get_index();
  const int languageIndex = language->get_index();
  SysSetup* setup = Setup();
  setup->LockedSave(true);
  setup->SetCurOptIndex("System|TimeFormat", formatIndex);
  // The former language is read before it is overwritten; the comparison decides both whether the
  // key is written and whether _set_language runs. An unreadable key counts as index 0.
  int stored = 0;
  if (!setup->GetCurOptIndex("System|Language", stored)) stored = 0;
  if (languageIndex != stored) setup->SetCurOptIndex("System|Language", languageIndex);
  setup->LockedSave(false);
  // The language and the clock's format follow the settings only once they
  // are stored; the clock set above is the clock's own and stays.
  const bool saved = _PageSaved(setup);
  if (saved) {
    // The length is passed as 2 because the first byte is zero, so the data cannot be measured as
    // a string.
    const char refresh[2] = {0x00, 0x01};
    YOZ::CYozMessageCenter::SendMessage(kMsgClockFormat, 2, refresh);
    if (languageIndex != stored) _set_language();
    _LoadConfigUI();
  } else {
    _ShowPageAgain();
  }

  // Stamped after _system_exit, so the value is taken from the clock as it stands after the
  // change.
  SampleData* sample = Sample();
  sample->LockedSave(true);
  sample->SetNumericalNodeValue<long>("CalibrationInformation|ShutDownTime", static_cast<long>(host::Clock::Now()));
  sample->LockedSave(false);
  sample->SaveFile();
  YOZ::CYozMessageCenter::SendMessage(kMsgCalibrantQuery);
  CaliChangeFunction::DisplayCalInfo();

  // The flag remembers the answer given before the clock moved; asking _JudgeTheTimeChange again
  // here would compare the editor with the new time.
  if (asked) {
    std::string opr;
    widget::LogInSession::get_current_opr(opr);
    TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
    // The note's fields are stored first because Note_insert is called without arguments.
    temp->LockedSave(true);
    temp->SetStringNodeValue("NoteDB|Date", get_current_time());
    temp->SetStringNodeValue("NoteDB|OperatorID", opr);
    temp->SetNumericalNodeValue<int>("NoteDB|Event", kEventClockReset);
    temp->LockedSave(false);
    temp->SaveFile();
    database::NoteDatabase::Note_insert();
  }
}

}  // namespace function
