// The steps of a patient-sample run: start checks, stage screens and
// count-downs, the patient stage and the protocol's information block.
#include "SampleFunction.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "CLanguageManager.h"
#include "CaliChangeFunction.h"
#include "CaliDatabase.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "MwLabel.h"
#include "PatientDatDatabase.h"
#include "PatientInfoWidget.h"
#include "QuvoProgress.h"
#include "QuvoWindow.h"
#include "RunRefusals.h"
#include "UIManager.h"
#include "WarningWidget.h"
#include "WindowElements.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

// Takes a patient-sample run from Scan Card to the sending of the patient's information. The start
// checks form a chain of separate steps that post messages; a refusal at one of them ends the scan
// before its box shows. After that the _m_bEnter flags record how far the run has come, and
// _PrepareUI picks the screen from them. While the patient screen is unconfirmed, stages change
// its text or go on behind it. The elapsed seconds are kept outside the screens, so a count-down
// screen can be built in the middle of its stage. _LoadMainUI ends all of this and removes the
// timers.
bool SampleFunction::_m_bRcvAck = false;
// The stage flags, in the order of the run. _PrepareUI takes the first one still false, so each
// presumes those before it. _LoadPatientUI clears them together for the next run.
bool SampleFunction::_m_bEnterCalibrate = false;
bool SampleFunction::_m_bEnterCaliCntDown = false;
bool SampleFunction::_m_bEnterSample = false;
bool SampleFunction::_m_bEnterMeasure = false;
bool SampleFunction::_m_bEnterMeasuring = false;
bool SampleFunction::_m_bMeasurePass = false;
std::atomic<bool> SampleFunction::_m_bCalibrateFail{false};
bool SampleFunction::_m_bConfirmInfo = false;
bool SampleFunction::_DynamicUI_Flag = true;
// The lengths of the two count-downs in seconds. 20 stands until _Sample_MeasureSettings brings
// values within its range.
int SampleFunction::_SampleSetting_MesurDataSecondsRemain = 20;
int SampleFunction::_SampleSetting_CalibrateSecondsRemain = 20;
uint32_t SampleFunction::_Measuring_RealTimeResult = 0;
unsigned char SampleFunction::_m_cBloodType = 1;
int SampleFunction::_m_arrQCLockList[13] = {0};
int SampleFunction::_m_arrCaliFailList[13] = {0};

// Seconds gone in each count-down. They go on counting behind the patient screen, which lets a
// later count-down screen start where the stage is.
int CalibraUIWaitTime = 0;
int MeasureUIWaitTime = 0;
widget::WidgetRef<widget::MwLabel> _SampleCalibra_Label;
widget::WidgetRef<widget::MwLabel> _SampleMeasure_Label;

namespace {

const std::string kSampleDir = "/home/quvo/etc/GUIxml/Sample/";
const std::string kMainUI = kSampleDir + "MainUI.xml";
// Indexed by the sample type less 1, so the order must match the codes 1 to 6 set by the
// SampleType callbacks.
const char* const kTypeNames[6] = {"Arterial", "Venous", "Mix", "Capillary", "CPB", "QA"};

using YOZ::shortcuts::Post;
void PostScreen(const std::string& path) {
  YOZ::CYozMessageCenter::SendMessage(50, static_cast<unsigned int>(path.size() + 1), const_cast<char*>(path.c_str()));
}

using YOZ::shortcuts::Tr;

void Box(const std::string& id, int kind) { WarningWidget box(Tr(id), "", Tr("OK"), kind); }

using YOZ::shortcuts::Sample;
using YOZ::shortcuts::Setup;
using YOZ::shortcuts::Temp;

int SampleInt(const char* node) {
  int v = 0;
  Sample()->GetNumericalNodeValue<int>(node, v);
  return v;
}

// Gives the node's text, starting from an empty one.
std::string Text(YOZ::CXmlEditor* doc, const std::string& node) {
  std::string v;
  doc->GetStringNodeValue(node, v);
  return v;
}

// Two digits and the unit: 7 gives "07s".
std::string Seconds(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02ds", n);
  return buf;
}

// Builds a count-down screen at once and fills its bar (child 2) and label
// (child 3); returns the label, or null when the screen lacks either.
widget::MwLabel* BuildCountDown(const std::string& path, int seconds, int counted, int shown) {
  UIManager::save_old_ui();
  UIManager::load_new_ui(path.c_str());
  widget::MwLabel* label = nullptr;
  Fl_Window* win = window::win;
  QuvoProgress* bar = nullptr;
  // Bar and label are looked up together, so a screen with fewer than four children leaves both
  // null.
  if (win != nullptr && win->children() > 3) {
    bar = dynamic_cast<QuvoProgress*>(win->child(2));
    label = dynamic_cast<widget::MwLabel*>(win->child(3));
  }
  if (bar != nullptr && label != nullptr) {
    label->set_label(Seconds(shown).c_str());
    const float m = bar->maximum();
    // Dividing by seconds - 1 makes the bar full at the last counted second: of 20 seconds, 5
    // counted give 5/19 of the maximum and 19 the whole. A length of 1 or less counts as full,
    // which also keeps the divisor from being zero.
    const float p = seconds > 1 ? static_cast<float>(counted) / static_cast<float>(seconds - 1) * m : m;
    // A bar that would start full is not set moving.
    if (m > p) {
      bar->Set_drawmode(p);
      bar->Set_Velocity(m / static_cast<float>(seconds));
    }
  }
  UIManager::delete_old_ui();
  return label;
}

}  // namespace

// ---- Sample type and start checks ------------------------------------------

void SampleFunction::SampleTypeInit() { _m_cBloodType = 1; }

namespace {
// Both hooks may stay null. The defaults then let a run through: the type equals the one
// StartRefusal compares with, and the version check returns an empty refusal.
std::string (*g_instrumentType)() = nullptr;
RunRefusal (*g_versionCheck)() = nullptr;

std::string InstrumentType() { return g_instrumentType != nullptr ? g_instrumentType() : "q73VET"; }
RunRefusal VersionRefusal() { return g_versionCheck != nullptr ? g_versionCheck() : RunRefusal{}; }
}  // namespace

void SampleFunction::SetInstrumentTypeHook(std::string (*type)()) { g_instrumentType = type; }
void SampleFunction::SetVersionCheckHook(RunRefusal (*check)()) { g_versionCheck = check; }

// The codes here and below are one more than the index into kTypeNames; _SendSampleType relies on
// that.
void SampleFunction::SampleTypeArtericalCB(Fl_Widget*, void*) { _m_cBloodType = 1; }
void SampleFunction::SampleTypeVenousCB(Fl_Widget*, void*) { _m_cBloodType = 2; }
void SampleFunction::SampleTypeMixCB(Fl_Widget*, void*) { _m_cBloodType = 3; }
void SampleFunction::SampleTypeCapillaryCB(Fl_Widget*, void*) { _m_cBloodType = 4; }
void SampleFunction::SampleTypeCPBCB(Fl_Widget*, void*) { _m_cBloodType = 5; }
void SampleFunction::SampleTypeQACB(Fl_Widget*, void*) { _m_cBloodType = 6; }

void SampleFunction::CancelMeasure(Fl_Widget*, void*) {
  Post(175);
  Post(166);
}

void SampleFunction::_EndArmedScan() {
  // Cleared along with the request, so that a barcode already on its way stops at the
  // acknowledgement test in _AnalyzeBarCodeInfo and cannot start the run.
  _m_bRcvAck = false;
  EndScanRequest();
}

namespace {
// A refusal of the run: no scan left armed, then its box. The box runs the
// GUI loop until it is answered; a card scanned meanwhile must find the scan
// ended already, or it would start the run the box refuses.
void Refuse(const std::string& id, int kind) {
  SampleFunction::_EndArmedScan();
  Box(id, kind);
}

// The start checks with a box of their own, in their order (the board
// software's check shows its own box and comes after them).
RunRefusal StartRefusal() {
  if (InstrumentType() != "q73VET") return {"AppUnMatch", WarningWidget::kError};
  const int today = database::PatientDatDatabase::Get_Today_IDNum();
  // The first reason that holds is the one shown, so these instrument states go before the door,
  // the card and the day's numbers.
  if (const RunRefusal r = RunRefusalNow(); r.id != nullptr) return r;
  if (SampleInt("CaliDoorOpenAbnormal") == 1) return {"CaliDoorOpenAbnormal", WarningWidget::kWarn};
  if (SampleInt("CardInsert") != 0) return {"InsertCardLater", WarningWidget::kWarn};
  // Today's count may reach 998 and a run still starts; at 999 it is refused.
  if (today >= 999) return {"TodaySampleIDAllUsed", WarningWidget::kWarn};
  return {};
}

// The pack the board reported, its counters refreshed first.
RunRefusal FreshPackRefusal() {
  // PackRefusal judges by the values last reported, so they are refreshed first; otherwise an
  // expired or used-up pack could be judged by old counters.
  CaliChangeFunction::QueryCalInfo();
  return PackRefusal();
}
}  // namespace

// What the main menu's Scan Card would refuse, without a box. It joins the checks made at the tap
// with the pack check that the run makes as a step of its own, and leaves out the version check,
// which may show its own box.
RunRefusal SampleScanCardRefusal() {
  if (const RunRefusal r = StartRefusal(); r.id != nullptr) return r;
  return FreshPackRefusal();
}

// First step of the chain. It checks what is known at the tap and posts 177; the pack and the
// instrument state are judged in later steps.
void SampleFunction::SampleScanCartridgeBarCodeCB(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return;
  if (const RunRefusal r = StartRefusal(); r.id != nullptr) return Refuse(r.id, r.kind);
  if (const RunRefusal r = VersionRefusal(); r.id != nullptr) return Refuse(r.id, r.kind);
  const char type = 0x01;
  Post(177, &type, 1);
}

// The pack's step of the chain: 191 is posted when nothing speaks against the pack, and a refusal
// stops the run here.
void SampleFunction::_CheckCalibrationPack() {
  if (const RunRefusal r = FreshPackRefusal(); r.id != nullptr) return Refuse(r.id, r.kind);
  Post(191);
}

void SampleFunction::_AnalyzeInstrumentState(int state) {
  // State 0 is the one in which the scanner is asked for a card. In any other state no request
  // goes out, and the state's own box is shown.
  if (state == 0) {
    const char scan[2] = {0x01, 0x01};
    Post(228, scan, 2);
    return;
  }
  const StateRefusal r = InstrumentStateRefusal(state);
  Refuse(r.id, r.kind);
}

void SampleFunction::_AnalyzeBarCodeInfo(char kind) {
  if (kind != 1) return;
  const std::string barcode = Text(Sample(), "CartridgeInformation|Barcode");
  // Comes before the acknowledgement test, so the operator is told about a used card even when no
  // acknowledged scan is waiting.
  if (const RunRefusal r = UsedCardRefusal(); r.id != nullptr) return Refuse(r.id, r.kind);
  // Without an acknowledged scan request the barcode does not belong to a run of this workflow and
  // is dropped.
  if (!_m_bRcvAck) return;
  // What arose while the scan waited (a low battery, the pack taken out)
  // refuses the card as it would have refused the start.
  if (const RunRefusal r = RunRefusalNow(); r.id != nullptr) return Refuse(r.id, r.kind);
  // One acknowledgement admits one card; a second barcode stops at the test above.
  _m_bRcvAck = false;
  Post(179, barcode.data(), static_cast<unsigned int>(barcode.size()));
  if (SampleInt("CaliDoorOpenAbnormal") == 1) Post(175);
}

void SampleFunction::_SendSampleType() {
  // A code outside 1 to 6 would index past kTypeNames, so it falls back to 1, the arterial type.
  if (_m_cBloodType < 1 || _m_cBloodType > 6) _m_cBloodType = 1;
  const int type = _m_cBloodType;
  SysSetup* setup = Setup();
  setup->LockedSave(true);
  // The option index counts from 0 and the type from 1.
  setup->SetCurOptIndex("PatientInforSelect|SampleTypeValue", type - 1);
  setup->LockedSave(false);
  setup->SaveFile();
  TempData* temp = Temp();
  temp->LockedSave(true);
  temp->SetStringNodeValue("PatientInforDB|SampleType", kTypeNames[type - 1]);
  temp->LockedSave(false);
  temp->SaveFile();
  // Turns the number into its ASCII digit: 3 | 0x30 is 0x33, the character '3'. This works for a
  // single digit, which the range test above ensures.
  const char digit = static_cast<char>(type | 0x30);
  Post(182, &digit, 1);
}

// ---- Stage screens and count-downs -----------------------------------------

void SampleFunction::_SetStageText(const char* id) {
  Fl_Window* win = window::win;
  if (win == nullptr || win->children() == 0) return;
  Fl_Box* box = dynamic_cast<Fl_Box*>(win->child(win->children() - 1));
  if (box == nullptr) return;
  box->copy_label(Tr(id).c_str());
  box->redraw();
}

// The way out of a run from whatever stage it is in: scan request, busy state, timers and labels
// are cleared before the main screen is asked for.
void SampleFunction::_LoadMainUI(Fl_Widget*, void*) {
  // A request is cancelled here when one has been acknowledged and no card has taken it up yet.
  if (_m_bRcvAck) EndScanRequest();
  _m_bRcvAck = false;
  RunLeft();
  // The timers do not belong to a screen and would go on into the next run if left pending.
  Fl::remove_timeout(_MearsureCntDownTimer, nullptr);
  Fl::remove_timeout(_CalibratCntDownTimer, nullptr);
  Fl::remove_timeout(SampleInputTimeOutTimer, nullptr);
  _SampleCalibra_Label = nullptr;
  _SampleMeasure_Label = nullptr;
  Post(150);
  Post(172);
  // If the main screen is already up, it is not loaded again and the chosen sample type is kept;
  // coming from another screen resets the type to 1.
  if (UIManager::get_cur_ui_file() != kMainUI) {
    SampleTypeInit();
    PostScreen(kMainUI);
  }
}

void SampleFunction::SampleResultHomeCB(Fl_Widget* w, void* data) { _LoadMainUI(w, data); }

void SampleFunction::_LoadMixInsertUI(Fl_Widget*, void*) {
  Post(171);
  Post(161);
  PostScreen(kSampleDir + "Insert.xml");
}

void SampleFunction::_LoadCalAbsorbingUI() { PostScreen(kSampleDir + "SampleCalAbsorbing.xml"); }

void SampleFunction::_LoadCalibratingUI() {
  // An unconfirmed patient screen must stay up with its entries, so only its stage text changes.
  // The later stage screens make the same distinction.
  if (_m_bConfirmInfo) {
    PostScreen(kSampleDir + "CalibrateSample.xml");
  } else {
    _SetStageText("Calibrating");
  }
}

void SampleFunction::_Sample_MeasureSettings(char* payload, unsigned int length) {
  _m_bEnterCaliCntDown = true;
  CalibraUIWaitTime = 0;
  if (payload == nullptr || length < 3) return;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(payload);
  // A value from 11 to 59 is taken and one second added, so 30 gives 31; 10 or 60 falls back to
  // 20. The calibration byte below follows the same rule.
  _SampleSetting_MesurDataSecondsRemain = b[0] >= 11 && b[0] <= 59 ? b[0] + 1 : 20;
  _SampleSetting_CalibrateSecondsRemain = b[1] >= 11 && b[1] <= 59 ? b[1] + 1 : 20;
  // 2 turns the live value screen off; any other value leaves it on.
  _DynamicUI_Flag = b[2] != 2;
  _LoadCaliCountDownUI();
  // A repeated settings message would otherwise leave two timers running, and the seconds would go
  // twice as fast.
  Fl::remove_timeout(_CalibratCntDownTimer, nullptr);
  Fl::add_timeout(0.1, _CalibratCntDownTimer, nullptr);
}

void SampleFunction::_LoadCaliCountDownUI() {
  if (!_m_bConfirmInfo) return _SetStageText("Calibrating");
  const int seconds = _SampleSetting_CalibrateSecondsRemain;
  // Starts from the seconds already counted. If the patient is confirmed after 8 of 20 seconds,
  // the label begins at "12s" and the bar at 8/19.
  _SampleCalibra_Label = BuildCountDown(kSampleDir + "CalibrateCountDown.xml", seconds, CalibraUIWaitTime,
                                        seconds - CalibraUIWaitTime);
}

// Writes the remaining time before it counts on, so 20 seconds run from "20s" to "00s"; the tick
// that writes "00s" resets the counter and schedules no more. It counts without a label too,
// behind the patient screen.
void SampleFunction::_CalibratCntDownTimer(void*) {
  const int seconds = _SampleSetting_CalibrateSecondsRemain;
  if (_SampleCalibra_Label != nullptr) _SampleCalibra_Label->set_label(Seconds(seconds - CalibraUIWaitTime).c_str());
  if (CalibraUIWaitTime >= seconds) {
    CalibraUIWaitTime = 0;
    return;
  }
  Fl::repeat_timeout(1.0, _CalibratCntDownTimer, nullptr);
  ++CalibraUIWaitTime;
}

void SampleFunction::_LoadSamplingUI() {
  if (_m_bConfirmInfo) {
    // Sampling may begin before the count-down has run out, so its timer is stopped and its label
    // dropped before the next screen is asked for.
    Fl::remove_timeout(_CalibratCntDownTimer, nullptr);
    _SampleCalibra_Label = nullptr;
    PostScreen(kSampleDir + "SampleSampling.xml");
  } else {
    _SetStageText("Sampling");
  }
}

void SampleFunction::_LoadMeasureUI() {
  if (!_m_bConfirmInfo) return _SetStageText("Measuring");
  const int seconds = _SampleSetting_MesurDataSecondsRemain;
  _SampleMeasure_Label = BuildCountDown(kSampleDir + "MeasureSample.xml", seconds, MeasureUIWaitTime, seconds);
}

// Counts the measuring seconds. With a length of 20, twenty ticks count and the next one ends the
// stage, without scheduling another.
void SampleFunction::_MearsureCntDownTimer(void*) {
  if (MeasureUIWaitTime < _SampleSetting_MesurDataSecondsRemain) {
    Fl::repeat_timeout(1.0, _MearsureCntDownTimer, nullptr);
    ++MeasureUIWaitTime;
    return;
  }
  _m_bEnterMeasuring = true;
  // With the live screen turned off the stage is recorded all the same, and the screen in place
  // stays.
  if (_DynamicUI_Flag) _LoadMeasuringUI();
  MeasureUIWaitTime = 0;
}

// Finds the stage from the first flag that is still false. If calibration and its count-down have
// begun but sampling has not, the first two tests pass and the count-down screen is loaded. This
// is how the run catches up once the patient data are confirmed.
void SampleFunction::_PrepareUI() {
  if (!_m_bEnterCalibrate) return _LoadCalAbsorbingUI();
  if (!_m_bEnterCaliCntDown) return _LoadCalibratingUI();
  if (!_m_bEnterSample) return _LoadCaliCountDownUI();
  if (!_m_bEnterMeasure) return _LoadSamplingUI();
  if (!_m_bEnterMeasuring) return _LoadMeasureUI();
  // Once measuring is over, or when no live screen is wanted, there is no stage screen left to
  // show and the patient's information goes out.
  if (_m_bMeasurePass || !_DynamicUI_Flag) return _SendPatientInfo();
  _LoadMeasuringUI();
}

// ---- Patient stage ---------------------------------------------------------

void SampleFunction::_LoadPatientUI(Fl_Widget*, void*) {
  _m_bEnterCalibrate = false;
  _m_bCalibrateFail = false;
  _m_bEnterCaliCntDown = false;
  _m_bEnterSample = false;
  _m_bEnterMeasure = false;
  _m_bEnterMeasuring = false;
  _m_bMeasurePass = false;
  _m_bConfirmInfo = false;
  _DynamicUI_Flag = true;
  _SampleCalibra_Label = nullptr;
  _SampleMeasure_Label = nullptr;
  Post(162);
  // The tab restages these when it is built; a patient screen that builds no
  // tab must not leave the record under the last sample's patient and ID.
  for (const char* f : {"PatientID", "SampleID", "OperatorID"})
    Temp()->SetStringNodeValue(std::string("PatientInforDB|") + f + "|Result", "NUL");
  _SaveParaKBInput();
  if (PatientInfoSelectNum() != 0) {
    PostScreen(kSampleDir + "InputPatientInfo.xml");
    return;
  }
  {
    // No patient screen is shown, yet the panel's ResetInfo is still needed, so a panel is made
    // just for that call and deleted. FLTK adds a new widget to the current group; with that set
    // to null the panel joins no window, and the previous group is put back afterwards.
    Fl_Group* current = Fl_Group::current();
    Fl_Group::current(nullptr);
    widget::PatientInfoWidget* panel = new widget::PatientInfoWidget(0, 0, 0, 0);
    panel->end();
    panel->ResetInfo();
    delete panel;
    Fl_Group::current(current);
  }
  _SaveParaPatientInfo();
  // With nothing to enter the patient stage counts as confirmed, so the stages load their screens
  // from here on.
  _m_bConfirmInfo = true;
  _PrepareUI();
}

void SampleFunction::SampleConfirmInfoCB(Fl_Widget* button, void*) {
  Fl_Window* win = window::win;
  widget::PatientInfoWidget* panel =
      win != nullptr && win->children() > 1 ? dynamic_cast<widget::PatientInfoWidget*>(win->child(1)) : nullptr;
  if (panel != nullptr) {
    // Any result but 0 leaves the screen and its button active, so the operator can correct the
    // entry and confirm again.
    if (panel->JudgeIBOK() != 0) return;
    // Disabled before saving, so that a second press does not confirm twice.
    if (button != nullptr) button->deactivate();
    panel->deactivate();
    panel->SaveInfo();
  }
  // Runs without a panel as well, so a screen that lacks one does not hold up the run.
  _SaveParaPatientInfo();
  _m_bConfirmInfo = true;
  _PrepareUI();
}

// Ends the wait for patient input. If nothing was confirmed, the record is made from what the
// temporary data hold; this path does not read the panel's fields.
void SampleFunction::SampleInputTimeOutTimer(void*) {
  Fl::remove_timeout(SampleInputTimeOutTimer, nullptr);
  if (!_m_bConfirmInfo) _SaveParaPatientInfo();
  _SendPatientInfo();
}

void SampleFunction::_SendPatientInfo() {
  // The information may go out before the time is up; the pending timeout would then send it a
  // second time.
  Fl::remove_timeout(SampleInputTimeOutTimer, nullptr);
  Post(184);
}

// Copies the patient values from the temporary data into the sample record as numbers with three
// decimals.
void SampleFunction::_SaveParaPatientInfo() {
  SampleData* sample = Sample();
  TempData* temp = Temp();
  sample->LockedSave(true);
  for (const std::string& k : key_patient_info) {
    const std::string s = Text(temp, "PatientInforDB|" + k + "|Result");
    // Stands for no value, and stays when the text is empty or "NUL". An entry of "37.25" replaces
    // it and is stored as "37.250".
    float v = -9999.999f;
    if (!s.empty() && s != "NUL") v = static_cast<float>(std::strtod(s.c_str(), nullptr));
    // Three decimals: six significant digits would store the no-value mark
    // -9999.999 as -10000, and the board would get that.
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    sample->SetStringNodeValue("PatientInfoPara|" + k, text);
  }
  sample->LockedSave(false);
  sample->SaveFile();
}

void SampleFunction::_SaveParaKBInput() {
  SampleData* sample = Sample();
  SysSetup* setup = Setup();
  sample->LockedSave(true);
  for (const std::string& p : measure_para) {
    // Slope 1 and offset 0 leave a value unchanged; they are the starting texts in case the setup
    // has no factor for the parameter.
    std::string slope = "1.000";
    std::string offset = "0.000";
    setup->GetStringNodeValue("CorrelationFactors|" + p + "|Slope", slope);
    setup->GetStringNodeValue("CorrelationFactors|" + p + "|Offset", offset);
    sample->SetStringNodeValue("PatientInfoPara|" + p + "|Slope", slope);
    sample->SetStringNodeValue("PatientInfoPara|" + p + "|Offset", offset);
  }
  sample->LockedSave(false);
  sample->SaveFile();
}

// Overwrites the factors stored by _SaveParaKBInput with neutral ones in the sample record. The
// setup's own factors are not touched.
void SampleFunction::_SaveParaKBModify() {
  SampleData* sample = Sample();
  sample->LockedSave(true);
  for (const std::string& p : measure_para) {
    sample->SetStringNodeValue("PatientInfoPara|" + p + "|Slope", "1.000");
    sample->SetStringNodeValue("PatientInfoPara|" + p + "|Offset", "0.000");
  }
  sample->LockedSave(false);
  sample->SaveFile();
}

// ---- Protocol information block --------------------------------------------

void SampleFunction::_Sample_SavePrimeInfo() {
  SampleData* sample = Sample();
  int type = 0;
  sample->GetNumericalNodeValue<int>("CartridgeInformation|Type", type);
  // The conversion keeps the number within 0 to 255, so a negative type cannot index before the
  // table: -1 becomes 255 and is printed as a number.
  const unsigned int n = static_cast<unsigned char>(type);
  // A type beyond the name table prints its number.
  const std::string typeName = n < 23 ? CartridgeType[n] : std::to_string(n);
  std::string sampleType = Text(Temp(), "PatientInforDB|SampleType");
  if (sampleType == "QA") sampleType = "Aqueous";
  int minutes = 0;
  int uses = 0;
  sample->GetNumericalNodeValue<int>("CalibrationInformation|RemainDaysOpen", minutes);
  sample->GetNumericalNodeValue<int>("CalibrationInformation|RemainTimesOpen", uses);
  // The stored figure is in minutes, 1440 to a day, and a part of a day counts as a whole one:
  // 1440 gives 1, 1441 gives 2 and 0 gives 0.
  int days = minutes / 1440 + (minutes % 1440 > 0 ? 1 : 0);
  // The loop below joins these pairs with commas on one line; a leading line break in a label
  // starts a new line.
  const std::string system[6][2] = {
      {"SystemID: ", Text(Setup(), "SystemInfor|SystemID")},
      {"\r\nMainHardVersion:", Text(sample, "BoardVersion|MainBoard|HardWare")},
      {"SoftwareVersion:", Text(sample, "BoardVersion|MainBoard|SoftWare")},
      {"\r\nAnalogHardVersion:", Text(sample, "BoardVersion|AnalogBoard|HardWare")},
      {"FirmwareVersion:", Text(sample, "BoardVersion|AnalogBoard|SoftWare")},
      {"FrontBoardID:", Text(sample, "BoardVersion|AnalogBoard|FrontBoardID")}};
  const std::string samples[5][2] = {{"CardBarcode: ", Text(sample, "CartridgeInformation|Barcode")},
                                     {"CalipackBarcode: ", Text(sample, "CalibrationInformation|Barcode")},
                                     {"CardType: ", typeName},
                                     {"SampleType: ", sampleType},
                                     {"Default SampleID: ", database::PatientDatDatabase::Get_Current_SampleID("")}};
  // The uses are printed as one less than the stored number: 50 gives 49.
  const std::string cali[2][2] = {{"RemainDaysOpen: ", std::to_string(days)},
                                  {"RemainTimesOpen: ", std::to_string(uses - 1)}};
  std::string text = "System Info\r\n";
  for (const auto& p : system) text += p[0] + p[1] + ", ";
  text += "\r\n\r\nSample Meas Info\r\n";
  for (const auto& p : samples) text += p[0] + p[1] + "\r\n";
  text += "\r\n\r\nCalibration Meas Info\r\n";
  for (const auto& p : cali) text += p[0] + p[1] + "\r\n";
  text += "\r\n";
  AppendProtocolHead(text);
}

// ---- Later stages ----------------------------------------------------------


}  // namespace function
