// Printing of stored patient samples: the print button of the patient lists,
// and the sections of one record's sample report filled from its rows of the
// three patient tables. Every query binds the accession.
#include <unistd.h>

#include <string>
#include <vector>

#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "MeasureCommon.h"
#include "PatientDatDatabase.h"
#include "PrintPack.h"
#include "Reports.h"
#include "SampleReportFill.h"
#include "UnitTranslate.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace database {

namespace {

namespace sr = sample_report;

using YOZ::shortcuts::Tr;

// A cell of the row; past the row's end, or null, it reads as "".
std::string Cell(const YOZ::CSqlite3Table& t, int column) { return t.GetStringValue(column); }

YOZ::CSqlite3Table RowOf(const char* table, const std::string& accession) {
  const std::string sql = std::string("SELECT * FROM ") + table + " WHERE Accession = ?1";
  YOZ::CSqlite3Table t = objDB.QuerySQL(sql.c_str(), {accession});
  if (t.GetRowCount() > 0) t.GoRow(0);
  return t;
}

// A text setting is on only as "1"; unreadable is off.
bool TextOn(const char* key) {
  std::string text;
  return YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue(key, text) && text == "1";
}

// Columns of PatientMeasureDB: five head columns, then five per parameter
// (Result, ReferHigh, ReferLow, Pf, Lock); the card lot is LotID's Pf.
constexpr int kResult = 5, kHigh = 6, kLow = 7, kPf = 8, kLock = 9, kLot = 73;
int Column(int first, int parameter) { return first + 5 * parameter; }

// PatientInforDB: Date, Accession, SampleType, then Result and Lock of each
// of the 29 fields.
int InfoColumn(int field) { return 3 + 2 * field; }
int FieldIndex(const std::string& name) {
  for (int k = 0; k < 29; ++k)
    if (patient_infor_para[k] == name) return k;
  return -1;
}

// The temperature the record was measured with, for the temperature rule.
std::string StoredTemperature(const std::string& accession) {
  YOZ::CSqlite3Table t = RowOf("PatientInforDB", accession);
  if (t.GetRowCount() < 1) return "";
  return Cell(t, InfoColumn(FieldIndex("Temperature")));
}

// Head and reset of one record; false when it has no measured row, and then
// nothing is touched.
bool HeadAndReset(const std::string& accession) {
  SampleReport* report = PatientDatDatabase::cSample;
  if (report == nullptr) return false;
  YOZ::CSqlite3Table t = RowOf("PatientMeasureDB", accession);
  if (t.GetRowCount() < 1) return false;
  getsampletype = Cell(t, 4);
  std::string patient = Cell(t, 1);
  std::string lot = Cell(t, kLot);
  if (patient == "NUL") patient = " ";
  if (lot == "NUL") lot = " ";
  const std::string measured = translate_cur_tmformat(Cell(t, 0));
  const std::string now = translate_cur_tmformat(get_current_time());

  HeadPrintPack* head = report->GetHeadPack();
  head->Visible(true);
  head->SetSystemID(Tr("SystemID").c_str(), GetSystemID().c_str(), true);
  head->SetReportTime(Tr("CurTime").c_str(), now.c_str(), true);
  head->SetMeasureTime(Tr("TestTime").c_str(), measured.c_str(), true);
  head->SetReportType(Tr("ReportType").c_str(), Tr("SampleReport").c_str(), true);
  head->SetAccession(Tr("Accession").c_str(), Cell(t, 3).c_str(), true);
  head->SetPatientID(Tr("ReportPatientID").c_str(), patient.c_str(), true);
  head->SetCDLot(Tr("LotID").c_str(), lot.c_str(), true);
  head->SetOperatorID(Tr("ReportOperatorID").c_str(), Cell(t, 2).c_str(), true);
  head->SetSampleType(Tr("SampleType").c_str(), Tr(getsampletype).c_str(), true);
  head->SetQCLot("", "", false);

  report->GetCommentPack()->Visible(true);
  sr::HideFootnotes(report->GetCommentPack());
  for (int& n : para_assort_flag) n = 0;
  sr::HideEveryValue(*report);
  // The temperature-corrected group follows this record's own temperature,
  // whether or not its patient section is printed.
  g_iTempFlags = sr::TemperatureFlag(StoredTemperature(accession));
  return true;
}

}  // namespace

void PatientDatDatabase::patientmeasure_print(std::string accession, char mode) {
  if (mode == 0) {
    HeadAndReset(accession);
    return;
  }
  if (mode != 1 && mode != 2) return;
  SampleReport* report = cSample;
  if (report == nullptr) return;
  YOZ::CSqlite3Table t = RowOf("PatientMeasureDB", accession);
  if (t.GetRowCount() < 1) return;
  const std::string sampleType = Cell(t, 4);
  if (mode == 1) {
    sr::ShowFootnoteHeading(report->GetCommentPack());
  } else {
    report->GetRangePack()->Visible(true);
    report->GetRangePack()->SetHead(Tr("PatientRangeReport").c_str(), true);
  }
  for (int i = 0; i < 13; ++i) {
    const std::string& p = measure_para[i];
    const int code = sr::MarkCode(Cell(t, Column(kLock, i)));
    if (mode == 1) {
      sr::PlaceMeasured(*report, p, Cell(t, Column(kResult, i)), code, sampleType, comment_name);
      continue;
    }
    if (code == 1) {
      sr::SetMeasured(*report, p, "", "", "", "", sampleType, false);
      continue;
    }
    const std::string range = sr::RangeText(UnitTranslate::unit_tr(p, Cell(t, Column(kLow, i))),
                                            UnitTranslate::unit_tr(p, Cell(t, Column(kHigh, i))));
    report->GetRangePack()->SetRangeData(p.c_str(), Tr(p).c_str(), range.c_str(),
                                         UnitTranslate::DisplayCurUnit(p).c_str(), true);
  }
  // After the range pass the counts also hold the calculated items, so a
  // printed Ca74 can show the electrolyte group here.
  sr::DecideMeasuredGroups(*report);
}

void PatientDatDatabase::patientcalculate_print(std::string accession) {
  SampleReport* report = cSample;
  if (report == nullptr) return;
  YOZ::CSqlite3Table t = RowOf("PatientCalculateDB", accession);
  if (t.GetRowCount() < 1) return;
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  for (int i = 0; i < 24; ++i) {
    const std::string& c = calculate_para[i];
    int printSwitch = 0;
    if (!setup->GetNumericalNodeValue<int>("Printer|CalculatePrint|" + c, printSwitch)) printSwitch = 0;
    sr::PlaceCalculated(*report, c, printSwitch, Cell(t, 1 + 2 * i), sr::MarkCode(Cell(t, 2 + 2 * i)),
                        getsampletype, comment_name);
  }
  sr::DecideDerivedGroups(*report, g_iTempFlags);
}

void PatientDatDatabase::patientinfor_basic_print(std::string accession, char) {
  SampleReport* report = cSample;
  if (report == nullptr) return;
  PatientInfoPrintPack* pack = report->GetPatientInfoPack();
  pack->Visible(true);
  pack->SetHead(Tr("PatientInfoReport").c_str(), true);
  YOZ::CSqlite3Table t = RowOf("PatientInforDB", accession);
  if (t.GetRowCount() < 1) return;
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  for (int k = 0; k < 29; ++k) {
    const std::string& f = patient_infor_para[k];
    // The head carries these two; the second halves print inside their first.
    if (f == "PatientID" || f == "OperatorID" || f == "BiLevelPressure2" || f == "IERatio2") continue;
    // Only a switch that reads 0 leaves a field out: a field without one prints.
    int select = 1;
    if (setup->GetNumericalNodeValue<int>("PatientInforSelect|" + f, select) && select == 0) {
      pack->SetInfoData(f.c_str(), "", "", "", false);
      continue;
    }
    const bool pair = f == "BiLevelPressure" || f == "IERatio";
    const std::string value =
        sr::PatientFieldValue(f, Cell(t, InfoColumn(k)), pair ? Cell(t, InfoColumn(k + 1)) : std::string());
    pack->SetInfoData(f.c_str(), Tr(f).c_str(), value.c_str(), UnitTranslate::DisplayCurUnit(f).c_str(), true);
  }
  // From the stored entry, whether or not its line is printed.
  g_iTempFlags = sr::TemperatureFlag(Cell(t, InfoColumn(FieldIndex("Temperature"))));
}

void PatientDatDatabase::patientcalibrate_print(std::string accession) {
  SampleReport* report = cSample;
  if (report == nullptr) return;
  YOZ::CSqlite3Table t = RowOf("PatientMeasureDB", accession);
  if (t.GetRowCount() < 1) return;
  CalibratePrintPack* pack = report->GetCalibratePack();
  pack->Visible(true);
  pack->SetHead(Tr("CalibrateResult").c_str(), true);
  for (int i = 0; i < 13; ++i) {
    const std::string& p = measure_para[i];
    if (Cell(t, Column(kLock, i)) == "1") {
      pack->SetCaliData(p.c_str(), "", "", false);
    } else {
      pack->SetCaliData(p.c_str(), Tr(p).c_str(), Tr(Cell(t, Column(kPf, i))).c_str(), true);
    }
  }
}

int PatientDatDatabase::PatientDat_basic_print(std::string selection) {
  SampleReport* report = cSample;
  if (report == nullptr) return 0;
  report->GetPatientInfoPack()->Visible(false);
  report->GetCalibratePack()->Visible(false);
  report->GetRangePack()->Visible(false);

  std::vector<std::string> accessions;
  if (selection == "ALL") {
    int* list = nullptr;
    const int n = PatientGetAllPrintAccess(list);
    for (int i = 0; i < n; ++i) accessions.push_back(std::to_string(list[i]));
    delete[] list;
  } else {
    accessions.push_back(selection);
  }
  const bool patient = TextOn("Printer|PatientReport");
  const bool calibration = TextOn("Printer|CalibrationReport");
  const bool range = TextOn("Printer|RangeReport");
  for (const std::string& accession : accessions) {
    // Without its measured row a record would print the packs of the one
    // before it: it is left out.
    if (!HeadAndReset(accession)) continue;
    if (patient) patientinfor_basic_print(accession, 0);
    if (calibration) patientcalibrate_print(accession);
    patientmeasure_print(accession, 1);
    patientcalculate_print(accession);
    if (range) patientmeasure_print(accession, 2);
    if (report->PrintTaskHandle() == -1) return -1;
  }
  return 0;
}

int PatientDatDatabase::PatientDat_searchline_all(int) {
  int* keys = nullptr;
  const int n = SearchAll_Prt_Accession("PatientMeasureDB", keys);
  if (n < 0) return -1;
  int result = 0;
  for (int i = 0; i < n; ++i) {
    result = PatientDat_basic_print(std::to_string(keys[i]));
    usleep(1000);
    if (result == -1) break;
  }
  delete[] keys;
  return result;
}

void PatientDatDatabase::patient_date_print_cb(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return;
  const std::string selection = print_cb(widget, data);
  if (selection == "NUL") return;
  int copies = -1;
  if (YOZ::CYozSingleton<SysSetup>::Instance()->GetCurOptIndex("Printer|NumberCopies", copies) && copies >= 0) {
    for (int c = 0; c <= copies; ++c) {
      // A copy that ended on short paper does not stop the next one.
      if (selection == "ALL" && CurrentSearch().active) {
        PatientDat_searchline_all(0);
      } else {
        PatientDat_basic_print(selection);
      }
    }
  }
  YOZ::CYozMessageCenter::SendMessage(309);
}

}  // namespace database
