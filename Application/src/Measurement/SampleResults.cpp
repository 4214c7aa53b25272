// The calibration verdict of a run and the result lists of its result screen,
// with the staging of the sample's three records for the record store.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <FL/Fl.H>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "MwLabel.h"
#include "QuvoMwBrowser.h"
#include "ResultMarks.h"
#include "SampleFunction.h"
#include "UnitTranslate.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

// Turns the verdicts and results of a run, held in the Sample document, into rows on the result
// screen and into staged nodes in Temp, from which the report is printed. _Sample_CaliResult has
// to run first: it either ends a failed run or fills the calibration-fail and lock-out flags that
// the mark decisions read later. The display methods then stage and list in one pass, so skipping
// one leaves its nodes unstaged. Each of them closes its batch of writes with one save of Temp.
// Measured and calculated values can be shown in one grouped list or in two separate ones.
widget::WidgetRef<widget::QuvoMwBrowser> SampleFunction::_m_pTest;
widget::WidgetRef<widget::QuvoMwBrowser> SampleFunction::_m_pBrowserCalibrate;
widget::WidgetRef<widget::QuvoMwBrowser> SampleFunction::_m_pBrowserMeasure;
widget::WidgetRef<widget::QuvoMwBrowser> SampleFunction::_m_pBrowserCalculate;

// The closing 0 ends each width list, as FLTK browsers expect. The sized columns match the cells
// of the rows: five in the result list, two in the calibration list and three on the live screen.
int width_test[6] = {120, 120, 120, 160, 120, 0};
int width_calibrate[3] = {120, 520, 0};
int width_measureing[4] = {100, 100, 150, 0};

namespace {

const char kMainUI[] = "/home/quvo/etc/GUIxml/Sample/MainUI.xml";

using YOZ::shortcuts::Sample;
using YOZ::shortcuts::Setup;
using YOZ::shortcuts::Temp;
using YOZ::shortcuts::Tr;

std::string Text(YOZ::CXmlEditor* doc, const std::string& node) {
  std::string v;
  doc->GetStringNodeValue(node, v);
  return v;
}

// The code tests the verdict as text: "1" is a pass and "2" a fail.
std::string Verdict(const std::string& name) { return Text(Sample(), "CalibrateResult|" + name + "|Result"); }

int CardType() {
  int type = 0;
  Sample()->GetNumericalNodeValue<int>("CartridgeInformation|Type", type);
  return type;
}

// The card's 13 measured flags; all off for a type without a row.
void MeasuredOnCard(int flags[13]) {
  // Cleared first, so a type that fills nothing in leaves no flag undefined.
  for (int i = 0; i < 13; ++i) flags[i] = 0;
  measure_para_in_card(CardType(), flags);
}

void CalculatedOnCard(int flags[24]) {
  for (int j = 0; j < 24; ++j) flags[j] = 0;
  calculate_para_in_card(CardType(), flags);
}

// Formats one list row; row texts fit 512 bytes.
template <typename... A>
std::string Row(const char* format, A... args) {
  // A longer row is cut at 511 characters and still terminated. The arguments pass through a C
  // format, so strings must be handed over with c_str().
  char buf[512];
  std::snprintf(buf, sizeof buf, format, args...);
  return buf;
}

// A missing list only drops the row; the callers stage their values all the same.
void Add(widget::QuvoMwBrowser* list, const std::string& row) {
  if (list != nullptr) list->add(row.c_str());
}

// The result group of a parameter in the grouped list.
int GroupOf(const std::string& name) {
  // The position in this table is the group number. It also picks the heading from kGroupHeadings
  // and the slot in the counts of the grouped list, so all three must change together. Group 4
  // holds the temperature-corrected values.
  static const std::vector<std::vector<std::string>> groups = {
      {"pH", "pO2", "pCO2"},
      {"Hct", "tHbest", "sO2est"},
      {"Na", "K", "Ca", "Cl", "Ca74"},
      {"Glu", "Lac", "Cre", "BUN"},
      {"cHT", "pHT", "pCO2T", "pO2T", "pO2A_aT", "pO2aAT", "RIT", "pO2TFIO2"},
      {"TCO2", "cH", "HCO3act", "HCO3std", "BEecf", "BEB", "BBB", "ctCO2", "pO2A_a", "pO2aA", "RI", "pO2FIO2",
       "AnGap", "mOsm"}};
  for (size_t g = 0; g < groups.size(); ++g)
    for (const std::string& n : groups[g])
      if (n == name) return static_cast<int>(g);
  // A name missing from the table is listed under the last heading, AcidStatus.
  return 5;
}

const char* const kGroupHeadings[6] = {"BloodGasValue",   "OxygenValue",         "ElectronicValue",
                                       "MetabliteValue",  "TemperatureFixValue", "AcidStatus"};

// The oxygenation indices need an arterial sample; other samples stage them
// but do not list them.
bool ArterialOnly(const std::string& name) {
  for (const char* n : {"pO2A_a", "pO2aA", "RI", "pO2FIO2", "pO2A_aT", "pO2aAT", "RIT", "pO2TFIO2"})
    if (name == n) return true;
  return false;
}

// Date, sample type, operator and patient of the measured record (and the
// patient record's date); returns the staged sample type.
std::string StageHead(TempData* temp) {
  // Both records carry the start time of the measurement, not the time at which the results are
  // shown.
  temp->SetStringNodeValue("PatientInforDB|Date", measure_start_time);
  temp->SetStringNodeValue("PatientMeasureDB|Date", measure_start_time);
  const std::string sampleType = Text(temp, "PatientInforDB|SampleType");
  temp->SetStringNodeValue("PatientMeasureDB|SampleType", sampleType);
  temp->SetStringNodeValue("PatientMeasureDB|OperatorID", Text(temp, "PatientInforDB|OperatorID|Result"));
  temp->SetStringNodeValue("PatientMeasureDB|PatientID", Text(temp, "PatientInforDB|PatientID|Result"));
  return sampleType;
}

// One measured parameter staged for the record: its result and default-unit
// limits always; Lock "1" when the card does not measure it (false comes
// back), else the decided mark code. The limits come back in the shown unit.
struct StagedMeasured {
  std::string value, mark, refLow, refHigh;
  // The same number as the Lock "1" staged for a parameter that is not on the card.
  int code = 1;
};

// Index i must be the parameter's position in measure_para, since the lock-out and fail lists are
// read with it too.
bool StageMeasured(TempData* temp, SampleData* sample, int i, bool onCard, const MarkContext& ctx,
                   StagedMeasured& out) {
  const std::string& name = measure_para[i];
  const std::string key = "PatientMeasureDB|" + name;
  out.value = Text(sample, "MeasureResult|" + name + "|Result");
  out.refHigh = UnitTranslate::refer_high_default_unit(name);
  out.refLow = UnitTranslate::refer_low_default_unit(name);
  // The stored limits must stay in the default unit: the report converts them itself when
  // printing, so staging the converted ones would convert them twice.
  temp->SetStringNodeValue(key + "|Result", out.value);
  temp->SetStringNodeValue(key + "|ReferHigh", out.refHigh);
  temp->SetStringNodeValue(key + "|ReferLow", out.refLow);
  if (!onCard) {
    temp->SetStringNodeValue(key + "|Lock", "1");
    return false;
  }
  out.code = DecideMeasuredMark(name, SampleFunction::_m_arrQCLockList[i], SampleFunction::_m_arrCaliFailList[i],
                                ctx, out.value, out.mark);
  out.refLow = UnitTranslate::unit_tr(name, out.refLow);
  out.refHigh = UnitTranslate::unit_tr(name, out.refHigh);
  temp->SetStringNodeValue(key + "|Lock", std::to_string(out.code));
  return true;
}

}  // namespace

// ---- Calibration verdict ----------------------------------------------------

void SampleFunction::_Sample_CaliResult() {
  // One passing parameter is enough to continue. The failure path is also taken when
  // _m_bCalibrateFail was already set on entry, even if some parameters passed.
  bool anyPass = false;
  for (const std::string& name : measure_para)
    if (Verdict(name) == "1") anyPass = true;
  if (!anyPass) _m_bCalibrateFail = true;

  if (!_m_bCalibrateFail) {
    // Drops the flags of the previous run. The next loop only ever sets a fail flag to 1, so an
    // old one would otherwise stay.
    for (int i = 0; i < 13; ++i) {
      _m_arrCaliFailList[i] = 0;
      _m_arrQCLockList[i] = 0;
    }
    // TCO2 has no verdict or lock-out of its own: it follows pH and pO2.
    for (int i = 0; i < 12; ++i) {
      if (Verdict(measure_para[i]) == "2") _m_arrCaliFailList[i] = 1;
      Sample()->GetNumericalNodeValue<int>("QCLockout|" + measure_para[i] + "|Lock", _m_arrQCLockList[i]);
    }
    // Either lock is enough: with entry 0 at 0 and entry 1 at 1, entry 12 becomes 1. Its fail flag
    // stays 0.
    if (_m_arrQCLockList[0] != 0 || _m_arrQCLockList[1] != 0) _m_arrQCLockList[12] = 1;
    return;
  }

  int onCard[13];
  MeasuredOnCard(onCard);
  std::string failedNames;
  for (int i = 0; i < 13; ++i) {
    // Both start at 0, so a setting or verdict that cannot be read does not put the parameter
    // among the failed names.
    unsigned int selected = 0;
    unsigned int verdict = 0;
    Setup()->GetNumericalNodeValue<unsigned int>("CalibrateFailSetup|" + measure_para[i], selected);
    Sample()->GetNumericalNodeValue<unsigned int>("CalibrateResult|" + measure_para[i] + "|Result", verdict);
    // A name is reported only if it failed, is on this card and is selected in the setup. Each
    // brings its own leading blank, so two failures read " pH Na".
    if (verdict == 2 && onCard[i] != 0 && selected == 1) failedNames += " " + measure_para[i];
  }
  // The timers are stopped before the labels are cleared and the main screen is requested, so no
  // countdown fires halfway through the change.
  Fl::remove_timeout(_MearsureCntDownTimer, nullptr);
  Fl::remove_timeout(_CalibratCntDownTimer, nullptr);
  Fl::remove_timeout(SampleInputTimeOutTimer, nullptr);
  _SampleCalibra_Label = nullptr;
  _SampleMeasure_Label = nullptr;
  SampleTypeInit();
  // sizeof counts the closing zero byte, so the receiver gets a complete C string.
  YOZ::CYozMessageCenter::SendMessage(50, sizeof kMainUI, const_cast<char*>(kMainUI));
  YOZ::CYozMessageCenter::SendMessage(201, 0, nullptr);
  std::string text;
  if (!anyPass) {
    text = Tr("CaliParaAllFail") + "\n" + Tr("RemoveSample");
  } else {
    text = failedNames + " " + Tr("CaliParaFail") + "\n" + Tr("RemoveSample");
  }
  // The status bar says what the box says.
  YOZ::shortcuts::PostText(YOZ::MSG_STATUS_TEXT_160, Tr("RemoveSample"));
  {
    WarningWidget box(text, "", Tr("OK"), WarningWidget::kError, 192, WarningWidget::kNoMessage);
  }
  // Left set, the flag would send the next run down this failure path even if its calibration
  // passed.
  _m_bCalibrateFail = false;
}

// Stages a verdict for all 13 parameters but lists only those on the card.
void SampleFunction::_CalibrateResultDisplay() {
  int onCard[13];
  MeasuredOnCard(onCard);
  TempData* temp = Temp();
  temp->LockedSave(true);
  for (int i = 0; i < 13; ++i) {
    const std::string& name = measure_para[i];
    const std::string verdict = Verdict(name) == "2" ? "Fail" : "Pass";
    temp->SetStringNodeValue("PatientMeasureDB|" + name + "|Pf", verdict);
    if (onCard[i] != 0) Add(_m_pBrowserCalibrate, Row("@c%s\t@c%s\t", Tr(name).c_str(), Tr(verdict).c_str()));
  }
  temp->LockedSave(false);
  temp->SaveFile();
}

// ---- Grouped result list and staging ----------------------------------------

void SampleFunction::_MeasureResultNewDisplay() {
  // Works in two passes. The first stages every parameter and collects the ones to show; the
  // second walks the collected items once per group, so within a group measured values come before
  // calculated ones.
  TempData* temp = Temp();
  SampleData* sample = Sample();
  temp->LockedSave(true);
  const std::string sampleType = StageHead(temp);
  temp->SetStringNodeValue("PatientMeasureDB|LotID|Pf", Text(sample, "CartridgeInformation|Lot2"));

  // The list owns its items; they are deleted at the end, after the last row has been built from
  // them.
  std::vector<SampleDBItem*> items;
  MarkContext ctx = CurrentMarkContext(_m_cBloodType);
  int onCard[13];
  MeasuredOnCard(onCard);
  for (int i = 0; i < 13; ++i) {
    const std::string& name = measure_para[i];
    StagedMeasured m;
    // A parameter that is not on the card has been staged by this call but gets no row.
    if (!StageMeasured(temp, sample, i, onCard[i] != 0, ctx, m)) continue;
    SampleDBItem* item = new SampleDBItem;
    item->strUnit = UnitTranslate::DisplayCurUnit(name);
    item->strValue = m.value + " " + m.mark;
    item->strRange = "[" + m.refLow + "-" + m.refHigh + "]";
    item->strPf = Verdict(name) == "2" ? "Fail" : "Pass";
    temp->SetStringNodeValue("PatientMeasureDB|" + name + "|Pf", item->strPf);
    item->strName = name;
    item->iGroup = GroupOf(name);
    item->bMeasured = true;
    items.push_back(item);
  }

  ctx = CurrentMarkContext(_m_cBloodType);
  int calcOnCard[24];
  CalculatedOnCard(calcOnCard);
  const bool venous = sampleType == "Venous" || sampleType == "Mix";
  for (int j = 0; j < 24; ++j) {
    const std::string& name = calculate_para[j];
    const std::string key = "PatientCalculateDB|" + name;
    std::string mark;
    std::string value = Text(sample, "CalculateResult|" + name + "|Result");
    temp->SetStringNodeValue(key + "|Result", value);
    int code = kCalculatedNotOnCard;
    // The whole lock-out list is passed, because its 13 entries belong to measured parameters and
    // a calculated one has no entry of its own.
    if (calcOnCard[j] != 0) code = DecideCalculatedMark(name, _m_arrQCLockList, ctx, value, mark);
    temp->SetStringNodeValue(key + "|Lock", std::to_string(code));
    // Must stay below the Lock write. For a Venous sample pO2A_a keeps its decided code in the
    // record and is dropped from the list only; moved up, this line would stage it as not on the
    // card.
    if (venous && ArterialOnly(name)) code = kCalculatedNotOnCard;
    if (code == kCalculatedNotOnCard) continue;
    SampleDBItem* item = new SampleDBItem;
    item->strName = name;
    item->strValue = value + " " + mark;
    item->strUnit = UnitTranslate::DisplayCurUnit(name);
    item->strRange = " ";
    item->iGroup = GroupOf(name);
    item->bMeasured = false;
    items.push_back(item);
  }

  int counts[6] = {0, 0, 0, 0, 0, 0};
  for (const SampleDBItem* item : items) ++counts[item->iGroup];
  const std::string temperature = Text(temp, "PatientInforDB|Temperature|Result");
  for (int g = 0; g < 6; ++g) {
    // Without items a group gets no heading. Group 4 is also left out when no temperature was
    // entered, staged as "NUL"; its values are in the record all the same.
    if (counts[g] == 0 || (g == 4 && temperature == "NUL")) continue;
    Add(_m_pTest, Row("%s\t\t\t\t\t", Tr(kGroupHeadings[g]).c_str()));
    for (const SampleDBItem* item : items) {
      if (item->iGroup != g) continue;
      if (item->bMeasured) {
        Add(_m_pTest, Row("@c%s\t@c%s\t@c%s\t@c%s\t@c%s\t", Tr(item->strName).c_str(), item->strValue.c_str(),
                          item->strUnit.c_str(), item->strRange.c_str(), Tr(item->strPf).c_str()));
      } else {
        // Calculated rows end after the range cell, which holds a blank: they have no reference
        // range and no calibration verdict.
        Add(_m_pTest, Row("@c%s\t@c%s\t@c%s\t@c%s\t", Tr(item->strName).c_str(), item->strValue.c_str(),
                          item->strUnit.c_str(), item->strRange.c_str()));
      }
    }
  }
  temp->LockedSave(false);
  temp->SaveFile();
  for (SampleDBItem* item : items) delete item;
}

// ---- Two-list form ----------------------------------------------------------

void SampleFunction::_MeasureResultDisplay() {
  // Stages the head and the measured values as the grouped form does, but writes neither the lot
  // nor the Pf verdicts. The calculated values are left to _CalculateResultDisplay.
  TempData* temp = Temp();
  SampleData* sample = Sample();
  temp->LockedSave(true);
  StageHead(temp);
  const MarkContext ctx = CurrentMarkContext(_m_cBloodType);
  int onCard[13];
  MeasuredOnCard(onCard);
  for (int i = 0; i < 13; ++i) {
    const std::string& name = measure_para[i];
    StagedMeasured m;
    if (!StageMeasured(temp, sample, i, onCard[i] != 0, ctx, m)) continue;
    Add(_m_pBrowserMeasure, Row("@c%s\t@c%s\t@c%s\t@c[%s-%s]\t", Tr(name).c_str(), (m.value + m.mark).c_str(),
                                UnitTranslate::DisplayCurUnit(name).c_str(), m.refLow.c_str(), m.refHigh.c_str()));
  }
  temp->LockedSave(false);
  temp->SaveFile();
}

void SampleFunction::_CalculateResultDisplay() {
  TempData* temp = Temp();
  SampleData* sample = Sample();
  // Uses the lock-out flags of the current run, so the calibration verdict must have been settled
  // before.
  const MarkContext ctx = CurrentMarkContext(_m_cBloodType);
  int onCard[24];
  CalculatedOnCard(onCard);
  temp->LockedSave(true);
  for (int j = 0; j < 24; ++j) {
    const std::string& name = calculate_para[j];
    const std::string key = "PatientCalculateDB|" + name;
    std::string mark;
    std::string value = Text(sample, "CalculateResult|" + name + "|Result");
    temp->SetStringNodeValue(key + "|Result", value);
    int code = kCalculatedNotOnCard;
    if (onCard[j] != 0) code = DecideCalculatedMark(name, _m_arrQCLockList, ctx, value, mark);
    // Written for parameters off the card too, because the report reads a code for each calculated
    // parameter when it composes section 6.
    temp->SetStringNodeValue(key + "|Lock", std::to_string(code));
    if (code == kCalculatedNotOnCard) continue;
    Add(_m_pBrowserCalculate, Row("@c%s\t@c%s\t@c%s\t", Tr(name).c_str(), (value + mark).c_str(),
                                  UnitTranslate::DisplayCurUnit(name).c_str()));
  }
  temp->LockedSave(false);
  temp->SaveFile();
}

}  // namespace function
