// The demonstration run: its timer-driven stages and screens, and the result
// and live lists filled from the fixed demonstration document.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <string>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "MeasureCommon.h"
#include "MwLabel.h"
#include "PatientInfoWidget.h"
#include "QuvoMwBrowser.h"
#include "QuvoProgress.h"
#include "ResultMarks.h"
#include "RunRefusals.h"
#include "SampleDemoValues.h"
#include "SampleFunction.h"
#include "UIManager.h"
#include "UnitTranslate.h"
#include "WarningWidget.h"
#include "WindowElements.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

// Plays the demonstration run as a script on a one-second timer. _Timer counts the seconds in time
// and posts a stage message when both the second and _m_iState fit, and _PrepareLoadUI turns the
// state into a screen. While the patient screen is up, PatientInfoDisplayingOff is false and a
// stage changes just the text in that screen; confirming brings up the screen of the stage reached
// by then. State 10 loads the result screen and fills its three lists from the document. Leaving a
// run has to remove the timer, since it is not bound to a screen.
std::atomic<int> SampleDemo::_m_iState{0};
widget::WidgetRef<widget::QuvoMwBrowser> SampleDemo::_m_pBrowserMeasure;
widget::WidgetRef<widget::QuvoMwBrowser> SampleDemo::_m_pBrowserCalculate;
widget::WidgetRef<widget::QuvoMwBrowser> SampleDemo::_m_pBrowserCalibrate;

// Seconds since the run began: set to 0 by SampleDemoMixInsertNext, counted by _Timer and read by
// LoadCountDown. Inside this namespace the name hides the C library's time function.
int time = 0;
// False from the start of a run until the patient data are confirmed or the result arrives; while
// false, _PrepareLoadUI leaves the screen in place.
bool PatientInfoDisplayingOff = true;
// The label _Timer writes the remaining seconds to. It is null while no count-down screen is up,
// and _Timer tests it before each write.
widget::WidgetRef<widget::MwLabel> _LabelMeasure;
// Bit i set means that the value of measure_para[i] may be shown. A value of 5, binary 101, shows
// parameters 0 and 2. It is cleared at the start of a run.
int Measuring_ReturnResult = 0;
// Column widths in pixels, ended by 0 as FLTK's browsers expect. FLTK's own browser keeps the
// pointer and makes no copy, so these arrays must outlive the lists.
int demo_width_measure[5] = {120, 200, 150, 250, 0};
int demo_width_calculate[4] = {120, 200, 400, 0};
int demo_width_calibrate[3] = {120, 600, 0};
int demo_width_measureing[4] = {100, 100, 150, 0};

namespace {

const std::string kDemoDir = "/home/quvo/etc/GUIxml/Demo/SampleDemo/";
const std::string kMainUI = kDemoDir + "MainUIDemo.xml";
const std::string kInsertUI = kDemoDir + "InsertDemo.xml";
const std::string kPatientUI = kDemoDir + "InputPatientInfoDemo.xml";
const std::string kAbsorbingUI = kDemoDir + "SampleDemoCalAbsorbing.xml";
const std::string kCalibratingUI = kDemoDir + "SampleDemoCalibrating.xml";
const std::string kCalibrateOverUI = kDemoDir + "SampleDemoCalibrateOver.xml";
const std::string kSamplingUI = kDemoDir + "SampleDemoSampling.xml";
const std::string kMeasureUI = kDemoDir + "SampleDemoMeasure.xml";
const std::string kMeasuringUI = kDemoDir + "SampleDemoMeasuring.xml";
const std::string kResultUI = kDemoDir + "SampleDemoResult.xml";

using YOZ::shortcuts::Post;
using YOZ::shortcuts::PostText;
// Asks for a screen by message. The count-down and list screens are built directly instead,
// because their widgets are needed in the very next lines.
void PostScreen(const std::string& path) { PostText(50, path); }
using YOZ::shortcuts::Tr;
using YOZ::shortcuts::SetDefaultFont;
using YOZ::shortcuts::Sample;

using demo_values::DemoInt;
using demo_values::DemoText;

// Gives null for a null group, a missing child or a child of another type, so calls can be nested
// and the result tested once at the end.
Fl_Group* GroupAt(Fl_Group* group, int index) {
  if (group == nullptr || group->children() <= index) return nullptr;
  return dynamic_cast<Fl_Group*>(group->child(index));
}
widget::QuvoMwBrowser* ListAt(Fl_Group* group, int index) {
  if (group == nullptr || group->children() <= index) return nullptr;
  return dynamic_cast<widget::QuvoMwBrowser*>(group->child(index));
}

// Calculated codes, compared as texts: "1" leaves the value out (false).
bool CalculatedFlag(const std::string& code, std::string& value, std::string& mark) {
  if (code == "1") return false;
  // "2" keeps the number and adds a mark; "3" to "6" overwrite the number, which callers detect by
  // comparing it with their copy.
  if (code == "2") mark = result_mark::kLockOff;
  else if (code == "3") value = result_mark::kBelow;
  else if (code == "4") value = result_mark::kAbove;
  else if (code == "5") value = result_mark::kLockedOut;
  else if (code == "6") value = result_mark::kNoResult;
  return true;
}

// Builds a count-down screen at once; the bar starts where the elapsed part of
// the stage puts it and fills by itself in about the time the stage has left.
void LoadCountDown(const std::string& path, float start, float span, float seconds) {
  UIManager::save_old_ui();
  UIManager::load_new_ui(path.c_str());
  Fl_Window* win = window::win;
  // Cleared first, so that a screen without the expected label leaves _Timer nothing to write to.
  _LabelMeasure = nullptr;
  QuvoProgress* bar = nullptr;
  if (win != nullptr && win->children() > 3) _LabelMeasure = dynamic_cast<widget::MwLabel*>(win->child(3));
  if (win != nullptr && win->children() > 2) bar = dynamic_cast<QuvoProgress*>(win->child(2));
  if (bar != nullptr && _LabelMeasure != nullptr) {
    const float max = bar->maximum();
    // The share of the stage already gone, scaled to the bar. With start 16, span 13.5 and a
    // maximum of 100, loading at second 20 gives 4 / 13.5 * 100, about 29.6. From there the bar
    // moves at 100 / 14.5, about 6.9 a second.
    const float v = (static_cast<float>(time) - start) / span * max;
    // False when the screen is loaded so late that the stage's span is over, as at second 30 in a
    // stage starting at 16; the bar is then left as built.
    if (max > v) {
      bar->Set_drawmode(v);
      bar->Set_Velocity(max / seconds);
    }
  }
  UIManager::delete_old_ui();
}

}  // namespace

// At least two digits, zero-padded: 7 gives "07".
std::string MyToString(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// ---- Run -------------------------------------------------------------------

void SampleDemo::DemoLoadCaliState() {
  // Fixed for the demonstration: 100 runs and 20 days left.
  const std::string text = Tr("CalibrationRemainTimes") + ":100 " + Tr("CalibrationRemainDay") + ":20";
  PostText(160, text);
}

namespace {
// A refused Scan Card: the scan an earlier one left with the scanner ends
// first, then the box. The box runs the GUI loop until it is answered; a card
// read meanwhile would otherwise move the run on to its insert screen.
void Refuse(const char* id, int kind) {
  EndScanRequest();
  WarningWidget box(Tr(id), "", Tr("OK"), kind);
}
}  // namespace

// Returns the first refusal that holds and shows nothing itself, so it can serve both the button
// and a card scanned too early. A mode error goes before a card that is in.
RunRefusal DemoScanCardRefusal() {
  int modeErr = 0;
  Sample()->GetNumericalNodeValue<int>("AnalogModeErr", modeErr);
  if (modeErr == 1) return {"AnalogModeErr", WarningWidget::kError};
  int cardIn = 0;
  Sample()->GetNumericalNodeValue<int>("CardInsert", cardIn);
  if (cardIn != 0) return {"InsertCardLater", WarningWidget::kWarn};
  return {};
}

void SampleDemo::SampleDemoScanCardBarCodeCB(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return;
  // Reset before the checks, so a refused start does not keep the stage of an earlier run.
  _m_iState = 0;
  if (const RunRefusal r = DemoScanCardRefusal(); r.id != nullptr) return Refuse(r.id, r.kind);
  const char request[2] = {10, 1};  // the demonstration asks for a cartridge barcode
  YOZ::CYozMessageCenter::SendMessage(228, 2, const_cast<char*>(request));
}

void SampleDemo::DemoLoadMainUICB(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return;
  // _PrepareLoadUI has no case for 0, so a stage message that arrives late draws nothing.
  _m_iState = 0;
  // A run left behind must not tick on into the next one's screens.
  Fl::remove_timeout(_Timer, nullptr);
  PatientInfoDisplayingOff = true;
  _LabelMeasure = nullptr;
  PostScreen(kMainUI);
  Post(172);
  DemoLoadCaliState();
}

// Puts the run's state back as DemoLoadMainUICB does, but without posting a screen or a message.
void SampleDemo::EndRun() {
  _m_iState = 0;
  Fl::remove_timeout(_Timer, nullptr);
  PatientInfoDisplayingOff = true;
  _LabelMeasure = nullptr;
}

// Starts the script's clock once the card is in. The clock runs during patient entry as well, so
// the stages go on behind that screen.
void SampleDemo::SampleDemoMixInsertNext() {
  Measuring_ReturnResult = 0;
  _LabelMeasure = nullptr;
  time = 0;
  PatientInfoDisplayingOff = false;
  // FLTK does not replace a pending timeout when the same callback is added again; two of them
  // would count the seconds twice as fast.
  Fl::remove_timeout(_Timer, nullptr);
  if (PatientInfoSelectNum() != 0) {
    PostScreen(kPatientUI);
  } else {
    // With no patient field selected there is nothing to confirm, so the run goes straight to
    // state 4 and its screen.
    PatientInfoDisplayingOff = true;
    _m_iState = 4;
    _LoadCalAbsorbingUI();
  }
  // The first tick comes as soon as the loop runs and handles second 0, so tick t falls about t
  // seconds after the start.
  Fl::add_timeout(0.0, _Timer, nullptr);
  Post(162);
}

// Posts a stage message when its second and the expected state meet: 74 at 6, 75 at 15, 76 at 30,
// 77 at 35 and 79 at 66. The state itself is not advanced here, so a run whose state does not fit
// at that second gets no message.
void SampleDemo::_Timer(void*) {
  const int t = time;
  const int state = _m_iState;
  // Second 65 still schedules a tick; the one for 66 posts the last message and schedules no more.
  if (t <= 65) Fl::repeat_timeout(1.0, _Timer, nullptr);
  if (t == 6 && (state == 3 || state == 4)) Post(74);
  if (t == 15 && state == 5) Post(75);
  // Counts down from "13s" at second 16 to "00s" at second 29, one second before message 76.
  if (t >= 16 && t <= 29 && state == 6 && _LabelMeasure != nullptr)
    _LabelMeasure->set_label((MyToString(29 - t) + "s").c_str());
  if (t == 30 && state == 6) Post(76);
  if (t == 35 && state == 7) Post(77);
  // The same for measuring: "29s" at second 36, "00s" at second 65.
  if (t >= 36 && t <= 65 && state == 8 && _LabelMeasure != nullptr)
    _LabelMeasure->set_label((MyToString(65 - t) + "s").c_str());
  if (t == 66 && (state == 8 || state == 9)) Post(79);
  time = t + 1;
}

void SampleDemo::_PrepareLoadUI() {
  const int state = _m_iState;
  if (!PatientInfoDisplayingOff) {
    Fl_Window* win = window::win;
    if (win == nullptr || win->children() == 0) return;
    // The stage text is the patient screen's last child; a screen laid out otherwise is left
    // alone.
    Fl_Box* box = dynamic_cast<Fl_Box*>(win->child(win->children() - 1));
    if (box == nullptr) return;
    const char* id = nullptr;
    switch (state) {
      case 4: id = "CalAbsorbing"; break;
      case 5:
      case 6: id = "Calibrating"; break;
      case 7: id = "Sampling"; break;
      case 8:
      case 9: id = "Measuring"; break;
      // The result does not wait for a confirmation: it ends the patient stage and replaces its
      // screen.
      case 10:
        PatientInfoDisplayingOff = true;
        _LoadResultUI();
        return;
      default: return;
    }
    box->copy_label(Tr(id).c_str());
    box->redraw();
    return;
  }
  switch (state) {
    case 4: _LoadCalAbsorbingUI(); break;
    case 5: _LoadCalibratingUI(); break;
    case 6: _LoadCalibrateOverUI(); break;
    case 7: _LoadSamplingUI(); break;
    case 8: _LoadMeasureUI(); break;
    case 9: _LoadMeasuringUI(); break;
    case 10:
      PatientInfoDisplayingOff = true;
      _LoadResultUI();
      break;
    default: break;
  }
}

void SampleDemo::SampleDemoConfirmInfoCB(Fl_Widget* widget, void*) {
  if (widget != nullptr) widget->deactivate();
  // Confirming before the first stage still shows the absorbing screen. In a later state the
  // screen of that state is loaded; in state 6 the bar then starts partly filled.
  if (_m_iState == 3) _m_iState = 4;
  PatientInfoDisplayingOff = true;
  _PrepareLoadUI();
}

void SampleDemo::_LoadCalAbsorbingUI() { PostScreen(kAbsorbingUI); }
void SampleDemo::_LoadCalibratingUI() { PostScreen(kCalibratingUI); }
void SampleDemo::_LoadSamplingUI() { PostScreen(kSamplingUI); }
// The start values 16 and 36 are the seconds at which _Timer begins to write the two count-downs,
// so they have to change together with it.
void SampleDemo::_LoadCalibrateOverUI() { LoadCountDown(kCalibrateOverUI, 16.0f, 13.5f, 14.5f); }
void SampleDemo::_LoadMeasureUI() { LoadCountDown(kMeasureUI, 36.0f, 28.5f, 29.5f); }

// ---- Results ---------------------------------------------------------------

void SampleDemo::_LoadResultUI() {
  SetDefaultFont(YOZ::FONT_YAHEI);
  UIManager::save_old_ui();
  UIManager::load_new_ui(kResultUI.c_str());
  Fl::remove_timeout(_Timer, nullptr);
  _LabelMeasure = nullptr;
  // Child 1 holds the three tabs, and each tab has its list as first child.
  Fl_Group* tabs = window::win != nullptr && window::win->children() > 1
                       ? dynamic_cast<Fl_Group*>(window::win->child(1)) : nullptr;
  _m_pBrowserMeasure = ListAt(GroupAt(tabs, 0), 0);
  _m_pBrowserCalculate = ListAt(GroupAt(tabs, 1), 0);
  _m_pBrowserCalibrate = ListAt(GroupAt(tabs, 2), 0);
  if (_m_pBrowserMeasure == nullptr || _m_pBrowserCalculate == nullptr || _m_pBrowserCalibrate == nullptr) {
    // Shown unfilled; the board is not told the run is over.
    _m_pBrowserMeasure = _m_pBrowserCalculate = _m_pBrowserCalibrate = nullptr;
    UIManager::delete_old_ui();
    return;
  }
  _m_pBrowserMeasure->column_widths(demo_width_measure);
  _MeasureResultDisplay();
  _m_pBrowserCalculate->column_widths(demo_width_calculate);
  _CalculateResultDisplay();
  _m_pBrowserCalibrate->column_widths(demo_width_calibrate);
  _CalibrateResultDisplay();
  UIManager::delete_old_ui();
  // Posted once all three lists are filled; the early return above skips both messages.
  Post(163);
  Post(254);
}

void SampleDemo::_MeasureResultDisplay() {
  if (_m_pBrowserMeasure == nullptr) return;
  for (const std::string& p : measure_para) {
    const std::string base = "PatientMeasureDB|" + p + "|";
    const std::string name = DemoText(base + "Name");
    std::string value = DemoText(base + "Result");
    std::string low = DemoText(base + "ReferLow");
    std::string high = DemoText(base + "ReferHigh");
    std::string mark;
    const std::string copy = value;
    if (!measure_para_flag(DemoInt(base + "Lock"), value, mark)) continue;
    // A text that measure_para_flag put in place of the number is not converted.
    if (value == copy) value = UnitTranslate::unit_tr(p, value);
    low = UnitTranslate::unit_tr(p, low);
    high = UnitTranslate::unit_tr(p, high);
    // Tabs separate the columns and "@c" centres each, in FLTK's browser format. The mark follows
    // the value directly within its column.
    const std::string row = "@c" + Tr(name) + "\t@c" + value + mark + "\t@c" + UnitTranslate::DisplayCurUnit(p) +
                            "\t@c[" + low + "-" + high + "]\t";
    _m_pBrowserMeasure->add(row.c_str());
  }
}

void SampleDemo::_CalculateResultDisplay() {
  if (_m_pBrowserCalculate == nullptr) return;
  for (const std::string& c : calculate_para) {
    const std::string base = "PatientCalculateDB|" + c + "|";
    const std::string name = DemoText(base + "Name");
    std::string value = DemoText(base + "Result");
    std::string mark;
    const std::string copy = value;
    if (!CalculatedFlag(DemoText(base + "Lock"), value, mark)) continue;
    if (value == copy) value = UnitTranslate::unit_tr(c, value);
    const std::string row = "@c" + Tr(name) + "\t@c" + value + mark + "\t@c" + UnitTranslate::DisplayCurUnit(c) + "\t";
    _m_pBrowserCalculate->add(row.c_str());
  }
}

void SampleDemo::_CalibrateResultDisplay() {
  if (_m_pBrowserCalibrate == nullptr) return;
  for (const std::string& p : measure_para) {
    const std::string base = "PatientCalibrationDB|" + p + "|";
    if (DemoText(base + "Lock") == "1") continue;
    const std::string row = "@c" + Tr(DemoText(base + "Name")) + "\t@c" + Tr(DemoText(base + "Pf")) + "\t";
    _m_pBrowserCalibrate->add(row.c_str());
  }
}

// Builds the live screen on the first call, and on later calls rewrites the rows whose values have
// come in. Unlocked parameters alternate between the two lists.
void SampleDemo::_LoadMeasuringUI() {
  if (UIManager::get_cur_ui_file() != kMeasuringUI) {
    SetDefaultFont(YOZ::FONT_VERDANA);
    UIManager::save_old_ui();
    UIManager::load_new_ui(kMeasuringUI.c_str());
    // This screen alone is built in its face (see the sample's).
    SetDefaultFont(YOZ::FONT_YAHEI);
  }
  Fl_Group* group = GroupAt(window::win, 2);
  widget::QuvoMwBrowser* lists[2] = {ListAt(group, 0), ListAt(group, 1)};
  if (lists[0] == nullptr || lists[1] == nullptr) {
    UIManager::delete_old_ui();
    return;
  }
  for (widget::QuvoMwBrowser* list : lists) {
    list->column_widths(demo_width_measureing);
    list->textsize(25);
    list->showrowsepornot(true);
    list->rowsepcolor(0xFF);
  }
  int k = 0;
  for (int i = 0; i < 13; ++i) {
    const std::string& p = measure_para[i];
    const std::string base = "PatientMeasureDB|" + p + "|";
    if (DemoText(base + "Lock") == "1") continue;
    std::string value, unit;
    if ((Measuring_ReturnResult & (1 << i)) != 0) {
      value = UnitTranslate::unit_tr(p, DemoText(base + "Result"));
      unit = UnitTranslate::DisplayCurUnit(p);
    }
    const std::string row = "@c" + Tr(p) + "\t@c@i@." + value + "\t@c" + unit + "\t";
    widget::QuvoMwBrowser* list = lists[k % 2];
    // While the lists are being filled, k equals the number of rows they hold, so each row is
    // added. On later calls the rows exist and are rewritten in place, unless the value is still
    // empty.
    if (k < lists[0]->size() + lists[1]->size()) {
      if (!value.empty()) list->text(k / 2 + 1, row.c_str());
    } else {
      list->add(row.c_str());
    }
    ++k;
  }
  for (widget::QuvoMwBrowser* list : lists) list->redraw();
  UIManager::delete_old_ui();
}

}  // namespace function
