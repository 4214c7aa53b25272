// The demonstration report: the sample report of the fixed demonstration
// values, printed only from the result screen's button. The packs keep what
// an earlier print put in them; the three optional sections are hidden at the
// start of every print and shown again only by their fills. GUI thread only.
#include <string>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "MeasureCommon.h"
#include "PrintPack.h"
#include "PrinterManager.h"
#include "Reports.h"
#include "ResultMarks.h"
#include "SampleDemoValues.h"
#include "SampleFunction.h"
#include "UnitTranslate.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

// Fills the packs of one shared report object from the demonstration document and hands it to
// PrintSampleReport, together with a callback that fills the section a kind number stands for. A
// fill reads a lock code for each item. The code can leave the item out, mark it or put a text in
// place of its value; the remaining values are then converted to the current unit. The object
// outlives a print, so most left-out items are written as hidden rows instead of being skipped.
// The measured and the calculated fills both write to the BO, EV and AS packs, and the calculated
// one decides whether BO and AS are shown.
SampleReport cSampleDemo;

namespace {

// The patient fields of the report, in the order they are set.
const char* const kDemoFields[23] = {"SampleID", "Temperature", "FIO2",         "tHb",      "Sex",    "LiterFlow",
                                     "MCHC",     "RQ",          "PEEP",         "CPAP",     "Rate",   "TVol",
                                     "MVol",     "PIP",         "Pplat",        "PS",       "BiLevelPressure",
                                     "IERatio",  "HbType",      "PunctureSite", "VentMode", "O2Mode", "Bypass"};
const char kArterial[] = "Arterial";
// Added to the name of a calculated value; Head prints the same mark with its explanation, so the
// two must stay alike.
const char kCalculatedMark[] = ",r";

using YOZ::shortcuts::Tr;
using demo_values::DemoInt;
using demo_values::DemoText;
// Applies a calculated value's lock code. "1" returns false, so the value is left out. "2" keeps
// the number and adds a mark, while "3" to "6" overwrite the number itself. Other codes leave both
// texts alone. With "3", a result of "7.1" comes back as kBelow, and the caller sees the change by
// comparing with its copy.
bool CalculatedFlag(const std::string& code, std::string& value, std::string& mark) {
  if (code == "1") return false;
  if (code == "2") mark = result_mark::kLockOff;
  else if (code == "3") value = result_mark::kBelow;
  else if (code == "4") value = result_mark::kAbove;
  else if (code == "5") value = result_mark::kLockedOut;
  else if (code == "6") value = result_mark::kNoResult;
  return true;
}

void Head() {
  std::string patient = DemoText("PatientMeasureDB|PatientID");
  // "NUL" is the document's marker for no entry; a blank is printed in its place.
  if (patient == "NUL") patient = " ";
  const std::string measured = translate_cur_tmformat(DemoText("PatientMeasureDB|Date"));
  // The report time is the moment of printing, while the measuring time comes from the document
  // and does not move.
  const std::string now = translate_cur_tmformat(get_current_time());
  HeadPrintPack* head = cSampleDemo.GetHeadPack();
  head->Visible(true);
  head->SetSystemID(Tr("SystemID").c_str(), GetSystemID().c_str(), true);
  head->SetReportTime(Tr("CurTime").c_str(), now.c_str(), true);
  head->SetMeasureTime(Tr("TestTime").c_str(), measured.c_str(), true);
  head->SetReportType(Tr("ReportType").c_str(), Tr("SampleReport").c_str(), true);
  head->SetAccession(Tr("Accession").c_str(), DemoText("PatientMeasureDB|Accession").c_str(), true);
  head->SetPatientID(Tr("ReportPatientID").c_str(), patient.c_str(), true);
  // The demonstration is always the demonstration operator's.
  head->SetOperatorID(Tr("ReportOperatorID").c_str(), "demo", true);
  head->SetSampleType(Tr("SampleType").c_str(), Tr(DemoText("PatientMeasureDB|SampleType")).c_str(), true);
  head->SetQCLot("", "", false);

  CommentPrintPack* comment = cSampleDemo.GetCommentPack();
  comment->DispCommentEmpty("", "", true);
  comment->DispCommentHead("", Tr("CommentHead").c_str(), true);
  // Explains the ",r" that _SampleCalculateResultPrint adds to its names.
  comment->DispCalculateValue(kCalculatedMark, Tr("CalculateValueComment").c_str(), true);
}

// Offers each parameter to all the measuring packs under its key, without sorting the parameters
// by group here. The BO and AS packs get their rows but are not made visible;
// _SampleCalculateResultPrint does that when it has a calculated value to show.
void Measured() {
  SampleReport& r = cSampleDemo;
  r.GetMeasureBGPack()->Visible(true);
  r.GetMeasureBGPack()->SetHead(Tr("BloodGasValue").c_str(), true);
  r.GetMeasureEVPack()->Visible(true);
  r.GetMeasureEVPack()->SetHead(Tr("ElectronicValue").c_str(), true);
  r.GetMeasureMVPack()->Visible(true);
  r.GetMeasureMVPack()->SetHead(Tr("MetabliteValue").c_str(), true);
  for (const std::string& p : measure_para) {
    const std::string base = "PatientMeasureDB|" + p + "|";
    std::string value = DemoText(base + "Result");
    std::string mark;
    // Kept to tell afterwards whether measure_para_flag replaced the number with a text.
    const std::string copy = value;
    if (!measure_para_flag(DemoInt(base + "Lock"), value, mark)) {
      const char* k = p.c_str();
      // An earlier print may have left rows in these packs, so a left-out parameter is switched
      // off by a false flag.
      r.GetMeasureBGPack()->SetMeasureData(k, "", "", "", "", false);
      r.GetMeasureBOPack()->SetMeasureData(k, "", "", "", "", false);
      r.GetMeasureEVPack()->SetMeasureData(k, "", "", "", "", false);
      r.GetMeasureMVPack()->SetMeasureData(k, "", "", "", "", false);
      r.GetMeasureASPack()->SetMeasureData(k, "", "", "", "", kArterial, false);
      continue;
    }
    // Unit conversion is for the untouched number; a text put in its place must be printed as it
    // is.
    if (value == copy) value = UnitTranslate::unit_tr(p, value);
    const std::string unit = UnitTranslate::DisplayCurUnit(p);
    const std::string key = DemoText(base + "Name");
    const std::string name = Tr(key);
    const char* k = key.c_str();
    r.GetMeasurePack()->SetMeasureData(k, name.c_str(), value.c_str(), mark.c_str(), unit.c_str(), true);
    r.GetMeasureBGPack()->SetMeasureData(k, name.c_str(), value.c_str(), mark.c_str(), unit.c_str(), true);
    r.GetMeasureBOPack()->SetMeasureData(k, name.c_str(), value.c_str(), mark.c_str(), unit.c_str(), true);
    r.GetMeasureEVPack()->SetMeasureData(k, name.c_str(), value.c_str(), mark.c_str(), unit.c_str(), true);
    r.GetMeasureMVPack()->SetMeasureData(k, name.c_str(), value.c_str(), mark.c_str(), unit.c_str(), true);
    r.GetMeasureASPack()->SetMeasureData(k, name.c_str(), value.c_str(), mark.c_str(), unit.c_str(), kArterial, true);
  }
}

void Ranges() {
  RangePrintPack* pack = cSampleDemo.GetRangePack();
  pack->Visible(true);
  pack->SetHead(Tr("PatientRangeReport").c_str(), true);
  for (const std::string& p : measure_para) {
    const std::string base = "PatientMeasureDB|" + p + "|";
    const std::string key = DemoText(base + "Name");
    // Lock code 1 alone drops the range. A parameter whose value was replaced by a text still gets
    // its range printed.
    if (DemoInt(base + "Lock") == 1) {
      pack->SetRangeData(key.c_str(), "", "", "", false);
      continue;
    }
    // Both limits go through the same conversion as the value, so that they can be compared with
    // it. Limits that come out as 7.35 and 7.45 print as "[7.35-7.45]".
    const std::string range = "[" + UnitTranslate::unit_tr(p, DemoText(base + "ReferLow")) + "-" +
                              UnitTranslate::unit_tr(p, DemoText(base + "ReferHigh")) + "]";
    pack->SetRangeData(key.c_str(), Tr(key).c_str(), range.c_str(), UnitTranslate::DisplayCurUnit(p).c_str(), true);
  }
}

}  // namespace

// The printing callback. Kinds 1, 5 and 7 share one function, which looks at the kind again; a
// kind without a case, such as 2, fills nothing.
void SampleDemo::_SampleResultPrint(int kind) {
  switch (kind) {
    case 1:
    case 5:
    case 7: _SampleMeasureResultPrint(kind); break;
    case 3: _SamplePatientResultPrint(); break;
    case 4: _SampleCalibrateResultPrint(); break;
    case 6: _SampleCalculateResultPrint(); break;
    default: break;
  }
}

void SampleDemo::_SampleMeasureResultPrint(int kind) {
  if (kind == 1) Head();
  else if (kind == 5) Measured();
  else if (kind == 7) Ranges();
}

void SampleDemo::_SamplePatientResultPrint() {
  PatientInfoPrintPack* pack = cSampleDemo.GetPatientInfoPack();
  pack->Visible(true);
  pack->SetHead(Tr("PatientInfoReport").c_str(), true);
  for (const char* field : kDemoFields) {
    const std::string f = field;
    const std::string base = "PatientInforDB|" + f + "|";
    const int lock = DemoInt(base + "Lock");
    std::string value = DemoText(base + "Result");
    const std::string unitText = DemoText(base + "Unit");
    // Tested before the other cases, so that the marker is neither translated nor put through unit
    // conversion.
    if (value == "NUL") {
      value.clear();
    } else if (IsListBoxPatientInfo(f)) {
      value = Tr(value);
    } else if (f == "SampleID") {
      // Today's first sample, whatever the document holds.
      std::string day = get_current_time();
      // Keeps the text before the first space, or the whole text when there is none. A time of the
      // form YYYY-MM-DD hh:mm:ss thus ends up as YYYYMMDD001.
      day = day.substr(0, day.find(' '));
      std::string digits;
      for (char ch : day)
        if (ch != '-') digits += ch;
      value = digits + "001";
    } else {
      value = UnitTranslate::unit_tr(f, value);
    }
    // A locked field gets no row at all here, whereas the other sections write a hidden one.
    if (lock == 1) continue;
    // A "NUL" unit marks a field without one, so no current unit is looked up.
    const std::string unit = unitText == "NUL" ? std::string() : UnitTranslate::DisplayCurUnit(f);
    pack->SetInfoData(field, Tr(f).c_str(), value.c_str(), unit.c_str(), true);
  }
}

void SampleDemo::_SampleCalibrateResultPrint() {
  CalibratePrintPack* pack = cSampleDemo.GetCalibratePack();
  pack->Visible(true);
  pack->SetHead(Tr("CalibrateResult").c_str(), true);
  for (const std::string& p : measure_para) {
    const std::string base = "PatientCalibrationDB|" + p + "|";
    const std::string key = DemoText(base + "Name");
    if (DemoText(base + "Lock") == "1") {
      pack->SetCaliData(key.c_str(), "", "", false);
    } else {
      // The document's Pf text is a text id too, so it is translated like the name.
      pack->SetCaliData(key.c_str(), Tr(key).c_str(), Tr(DemoText(base + "Pf")).c_str(), true);
    }
  }
}

// Spreads the calculated values over the BO, EV and AS packs. The calculate pack itself is hidden
// and gets hidden rows at most. Counting the values that were kept decides whether the optional
// sections appear.
void SampleDemo::_SampleCalculateResultPrint() {
  SampleReport& r = cSampleDemo;
  r.GetCalculatePack()->Visible(false);
  int count = 0;
  for (const std::string& c : calculate_para) {
    const std::string base = "PatientCalculateDB|" + c + "|";
    std::string value = DemoText(base + "Result");
    std::string mark;
    const std::string copy = value;
    if (!CalculatedFlag(DemoText(base + "Lock"), value, mark)) {
      const char* k = c.c_str();
      r.GetCalculatePack()->SetCalculateData(k, "", "", "", "", false);
      r.GetMeasureBOPack()->SetMeasureData(k, "", "", "", "", false);
      r.GetMeasureEVPack()->SetMeasureData(k, "", "", "", "", false);
      r.GetMeasureASPack()->SetMeasureData(k, "", "", "", "", kArterial, false);
      continue;
    }
    ++count;
    const std::string unit = UnitTranslate::DisplayCurUnit(c);
    // Converts the number unless CalculatedFlag has put a text in its place.
    if (value == copy) value = UnitTranslate::unit_tr(c, value);
    const std::string key = DemoText(base + "Name");
    const std::string name = Tr(key) + kCalculatedMark;
    const char* k = key.c_str();
    r.GetMeasureBOPack()->SetMeasureData(k, name.c_str(), value.c_str(), mark.c_str(), unit.c_str(), true);
    r.GetMeasureEVPack()->SetMeasureData(k, name.c_str(), value.c_str(), mark.c_str(), unit.c_str(), true);
    r.GetMeasureASPack()->SetMeasureData(k, name.c_str(), value.c_str(), mark.c_str(), unit.c_str(), kArterial, true);
  }
  // With nothing counted the sections stay as the start of the print left them, so no heading
  // appears above an empty section.
  if (count > 0) {
    r.GetMeasureBOPack()->Visible(true);
    r.GetMeasureBOPack()->SetHead(Tr("OxygenValue").c_str(), true);
    r.GetMeasureTFPack()->Visible(false);
    r.GetMeasureASPack()->Visible(true);
    r.GetMeasureASPack()->SetHead(Tr("AcidStatus").c_str(), true);
  }
}

void SampleDemo::SampleDemoResultPrintCB(Fl_Widget*, void*) { PrintSampleReport(cSampleDemo, _SampleResultPrint); }

}  // namespace function
