// The live sample report: composed section by section from the staged record
// of the sample on the result screen into cSample, and queued to the printer
// as many times as the copy setting asks. GUI thread only.
#include <FL/Fl.H>

#include <string>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "MeasureCommon.h"
#include "NetConfig.h"
#include "PrintPack.h"
#include "PrinterManager.h"
#include "Reports.h"
#include "ResultMarks.h"
#include "SampleFunction.h"
#include "SampleReportFill.h"
#include "UnitTranslate.h"
#include "WaitingWidget.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

// Composes the printed report of one sample in a single shared report object and queues it. A
// print request checks the printer, reads the copy and section settings, hides the optional packs
// and calls a compose callback with section numbers. Section 1 has to come first, because it
// clears the values, footnotes and group counters left by the last print and sets the temperature
// flag read by section 6. The texts come from the staged Temp document, so staging must be
// complete before a print starts. The timer entry runs the same print when automatic printing is
// on, then requests the network export if that is selected.
SampleReport cSample;

namespace {

namespace sr = sample_report;

// Patient fields of the patient section, in the order it sets them.
const char* const kPatientFields[25] = {"SampleID", "Temperature", "FIO2", "tHb", "Sex", "AnimalType", "LiterFlow",
                                        "MCHC", "RQ", "PEEP", "CPAP", "Rate", "TVol", "MVol", "PIP", "Pplat", "PS",
                                        "BiLevelPressure", "IERatio", "HbType", "PunctureSite", "VentMode",
                                        "O2Mode", "Bypass", "DateOfBirth"};

using YOZ::shortcuts::Tr;

using YOZ::shortcuts::Temp;
using YOZ::shortcuts::Setup;

// A staged text; unreadable reads as "".
std::string Staged(const std::string& path) {
  std::string text;
  if (!Temp()->GetStringNodeValue(path, text)) text.clear();
  return text;
}

// The fallback is assigned again on failure, so the result does not depend on what the getter
// leaves in its output argument.
int SetupInt(const std::string& path, int fallback) {
  int value = fallback;
  if (!Setup()->GetNumericalNodeValue<int>(path, value)) value = fallback;
  return value;
}

// The staged measured values and record fields every measured section reads.
struct StagedRecord {
  // All arrays share the index of measure_para: entry i of each belongs to the same parameter.
  std::string result[13], high[13], low[13];
  int code[13];
  std::string date, operatorId, patientId, lot, accession, sampleType;
};

// Reads the staging afresh on each call. Sections 1, 5 and 7 each take their own copy, so nothing
// is carried from one to the next.
StagedRecord ReadRecord() {
  StagedRecord r;
  for (int i = 0; i < 13; ++i) {
    const std::string base = "PatientMeasureDB|" + measure_para[i];
    r.result[i] = Staged(base + "|Result");
    r.high[i] = Staged(base + "|ReferHigh");
    r.low[i] = Staged(base + "|ReferLow");
    // The staging always writes the code; one that cannot be read prints
    // nothing for the parameter rather than a value of unknown standing.
    r.code[i] = kMeasuredNotOnCard;
    Temp()->GetNumericalNodeValue<int>(base + "|Lock", r.code[i]);
  }
  r.date = Staged("PatientMeasureDB|Date");
  r.operatorId = Staged("PatientMeasureDB|OperatorID");
  r.patientId = Staged("PatientMeasureDB|PatientID");
  // The lot number sits in the Pf child of LotID, where _MeasureResultNewDisplay stages it.
  r.lot = Staged("PatientMeasureDB|LotID|Pf");
  r.accession = Staged("PatientMeasureDB|Accession");
  r.sampleType = Staged("PatientMeasureDB|SampleType");
  return r;
}

// cSample and para_assort_flag outlive a print, so the resets below keep values, footnotes and
// counters of the previous sample out of this one.
void HeadAndReset(const StagedRecord& r) {
  // "NUL" is the staged word for an empty field; a blank is printed in its place.
  const std::string patient = r.patientId == "NUL" ? " " : r.patientId;
  const std::string lot = r.lot == "NUL" ? " " : r.lot;
  const std::string measured = translate_cur_tmformat(r.date);
  const std::string now = translate_cur_tmformat(get_current_time());

  HeadPrintPack* head = cSample.GetHeadPack();
  head->Visible(true);
  head->SetSystemID(Tr("SystemID").c_str(), GetSystemID().c_str(), true);
  head->SetReportTime(Tr("CurTime").c_str(), now.c_str(), true);
  head->SetMeasureTime(Tr("TestTime").c_str(), measured.c_str(), true);
  head->SetReportType(Tr("ReportType").c_str(), Tr("SampleReport").c_str(), true);
  head->SetAccession(Tr("Accession").c_str(), r.accession.c_str(), true);
  head->SetPatientID(Tr("ReportPatientID").c_str(), patient.c_str(), true);
  head->SetCDLot(Tr("LotID").c_str(), lot.c_str(), true);
  head->SetOperatorID(Tr("ReportOperatorID").c_str(), r.operatorId.c_str(), true);
  head->SetSampleType(Tr("SampleType").c_str(), Tr(r.sampleType).c_str(), true);
  head->SetQCLot("", "", false);

  cSample.GetMeasureBGPack()->Visible(true);
  sr::HideFootnotes(cSample.GetCommentPack());
  for (int& n : para_assort_flag) n = 0;
  sr::HideEveryValue(cSample);
  sr::ShowFootnoteHeading(cSample.GetCommentPack());
  // The temperature-corrected group follows this sample's own temperature,
  // whether or not the patient section is composed.
  g_iTempFlags = sr::TemperatureFlag(Staged("PatientInforDB|Temperature|Result"));
}

// Relies on the cleared state that section 1 leaves. The groups are decided once, after the last
// of the 13 values has been placed.
void MeasuredValues(const StagedRecord& r) {
  for (int i = 0; i < 13; ++i)
    sr::PlaceMeasured(cSample, measure_para[i], r.result[i], r.code[i], r.sampleType, comment_name);
  sr::DecideMeasuredGroups(cSample);
}

void Ranges(const StagedRecord& r) {
  RangePrintPack* pack = cSample.GetRangePack();
  pack->Visible(true);
  pack->SetHead(Tr("PatientRangeReport").c_str(), true);
  for (int i = 0; i < 13; ++i) {
    const std::string& p = measure_para[i];
    if (r.code[i] == kMeasuredNotOnCard) {
      pack->SetRangeData(p.c_str(), "", "", "", false);
      continue;
    }
    // The limits are staged in the default unit and converted here, so they agree with the current
    // unit printed beside them.
    const std::string range =
        sr::RangeText(UnitTranslate::unit_tr(p, r.low[i]), UnitTranslate::unit_tr(p, r.high[i]));
    pack->SetRangeData(p.c_str(), Tr(p).c_str(), range.c_str(), UnitTranslate::DisplayCurUnit(p).c_str(), true);
  }
}

void Box(const char* id) { WarningWidget box(Tr(id), "", Tr("OK"), WarningWidget::kWarn); }

}  // namespace

// Has the signature PrintSampleReport expects of its compose callback. Sections 1, 5 and 7 share
// the measured record; a number without a case composes nothing.
void SampleFunction::_SampleResultPrint(int section) {
  switch (section) {
    case 1:
    case 5:
    case 7:
      _SampleMeasureResultPrint(section);
      break;
    case 3:
      _SamplePatientResultPrint();
      break;
    case 4:
      _SampleCalibrateResultPrint();
      break;
    case 6:
      _SampleCalculateResultPrint();
      break;
    default:
      break;
  }
}

void SampleFunction::_SampleMeasureResultPrint(int section) {
  const StagedRecord r = ReadRecord();
  if (section == 1) {
    HeadAndReset(r);
  } else if (section == 5) {
    MeasuredValues(r);
  } else if (section == 7) {
    Ranges(r);
  }
}

void SampleFunction::_SamplePatientResultPrint() {
  PatientInfoPrintPack* pack = cSample.GetPatientInfoPack();
  pack->Visible(true);
  pack->SetHead(Tr("PatientInfoReport").c_str(), true);
  for (const char* field : kPatientFields) {
    const std::string f = field;
    const std::string text = Staged("PatientInforDB|" + f + "|Result");
    // Two fields hold a pair of values, the second staged under the name with a 2 added: IERatio
    // is read from IERatio and IERatio2.
    const bool pair = f == "BiLevelPressure" || f == "IERatio";
    const std::string second = pair ? Staged("PatientInforDB|" + f + "2|Result") : std::string();
    // Stands before the switch test, so the flag is set even when the temperature itself is left
    // out of the section.
    if (f == "Temperature") g_iTempFlags = sr::TemperatureFlag(text);
    // Here a field without a switch is left out, as on the patient tab.
    if (SetupInt("PatientInforSelect|" + f, 0) == 0) {
      pack->SetInfoData(field, "", "", "", false);
      continue;
    }
    const std::string value = sr::PatientFieldValue(f, text, second);
    pack->SetInfoData(field, Tr(f).c_str(), value.c_str(), UnitTranslate::DisplayCurUnit(f).c_str(), true);
  }
}

void SampleFunction::_SampleCalibrateResultPrint() {
  CalibratePrintPack* pack = cSample.GetCalibratePack();
  pack->Visible(true);
  pack->SetHead(Tr("CalibrateResult").c_str(), true);
  for (const std::string& p : measure_para) {
    const std::string verdict = Staged("PatientMeasureDB|" + p + "|Pf");
    // StageMeasured writes Lock "1" for a parameter the card does not measure. Its row is hidden
    // here, although a verdict is staged for all 13.
    if (Staged("PatientMeasureDB|" + p + "|Lock") == "1") {
      pack->SetCaliData(p.c_str(), "", "", false);
    } else {
      // The staged verdict is the word Pass or Fail, which serves as the key of the translated
      // text.
      pack->SetCaliData(p.c_str(), Tr(p).c_str(), Tr(verdict).c_str(), true);
    }
  }
}

// Needs g_iTempFlags from section 1 or 3. The pack starts hidden, and the derived groups are
// decided after the last value has been placed.
void SampleFunction::_SampleCalculateResultPrint() {
  const std::string sampleType = Staged("PatientInforDB|SampleType");
  cSample.GetCalculatePack()->Visible(false);
  for (const std::string& c : calculate_para) {
    const int printSwitch = SetupInt("Printer|CalculatePrint|" + c, 0);
    const std::string value = Staged("PatientCalculateDB|" + c + "|Result");
    const int code = sr::MarkCode(Staged("PatientCalculateDB|" + c + "|Lock"));
    sr::PlaceCalculated(cSample, c, printSwitch, value, code, sampleType, comment_name);
  }
  sr::DecideDerivedGroups(cSample, g_iTempFlags);
}

// The caller must pass a compose function that fills this same report. Both printer checks return
// before anything is composed, so a refused print leaves the report as it was.
void PrintSampleReport(SampleReport& report, void (*compose)(int section)) {
  if (MxPrinterGetStatus() & device::PRINTER_NOT_CONNECTED) {
    Box("PrtUnconnect");
    return;
  }
  if (MxPrinterGetStatus() & device::PRINTER_PAPER_SHORT) {
    Box("PrtShortPaper");
    return;
  }
  int copies = 0;
  // The setting is an option index, not a count: index 0 prints once and index 2 three times. An
  // unreadable or negative index falls back to 0, so one copy is still printed.
  if (!Setup()->GetCurOptIndex("Printer|NumberCopies", copies) || copies < 0) copies = 0;
  const bool patient = SetupInt("Printer|PatientReport", 0) != 0;
  const bool range = SetupInt("Printer|RangeReport", 0) != 0;
  const bool calibration = SetupInt("Printer|CalibrationReport", 0) != 0;

  // A composed section makes its own pack visible. Without hiding them first, a section switched
  // off since the last print would still appear.
  report.GetPatientInfoPack()->Visible(false);
  report.GetCalibratePack()->Visible(false);
  report.GetRangePack()->Visible(false);
  compose(1);
  if (patient) compose(3);
  if (calibration) compose(4);
  compose(5);
  compose(6);
  if (range) compose(7);

  YOZ::CYozMessageCenter::SendMessage(275);
  // The copies are identical: nothing is composed between them.
  for (int c = 0; c <= copies; ++c) report.PrintTaskHandle();
}

void SampleFunction::SampleResultPrintCB(Fl_Widget*, void*) { PrintSampleReport(cSample, _SampleResultPrint); }

void SampleFunction::_AutoPrintExportTimer(void*) {
  const int autoPrint = SetupInt("Printer|AutoPrint", 0);
  int exportOption = -1;
  // With -1 an unreadable setting cannot be taken for index 0, the choice that exports.
  if (!Setup()->GetCurOptIndex("Communications|Export", exportOption)) exportOption = -1;
  if (autoPrint == 1) SampleResultPrintCB(nullptr, nullptr);
  if (exportOption != 0) return;
  if (!NetConfig::Net_DM_OK) {
    Box("NetSetErr");
    return;
  }
  // The network side closes the box when the transfer ends.
  WaitingWidget* wait = new WaitingWidget(Tr("TransWait"));
  // Draws the box and gives the event loop a short turn before the request goes out.
  wait->flush();
  Fl::wait(0.01);
  // For accession 57 the request is "0,57"; it is sent with length 5, which counts the closing
  // zero byte.
  const std::string request = "0," + Staged("PatientMeasureDB|Accession");
  YOZ::CYozMessageCenter::SendMessage(285, static_cast<int>(request.size() + 1), request.c_str());
}

}  // namespace function
