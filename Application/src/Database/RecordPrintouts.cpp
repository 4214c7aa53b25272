// Print-outs of the QC and log records: one print job per stored record,
// its packs filled from the row read by column position.
#include <string>
#include <vector>

#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "CYozSingleton.h"
#include "CalverDatabase.h"
#include "ErrorDatabase.h"
#include "LiquidCtlDatabase.h"
#include "MeasureCommon.h"
#include "NoteDatabase.h"
#include "PrintPack.h"
#include "ProficiencyDatabase.h"
#include "Reports.h"
#include "SimulatorDatabase.h"
#include "TableCell.h"
#include "UnitTranslate.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace database {

namespace {

using YOZ::shortcuts::Tr;

using table_cell::Cell;

// "ALL" is every row, newest first; anything else one accession, bound.
YOZ::CSqlite3Table Rows(const std::string& table, const std::string& accession) {
  // A table name cannot be a bound parameter, so it is joined into the statement; it comes only
  // from the literals in the print methods below.
  if (accession == "ALL") return objDB.QuerySQL(("SELECT * FROM " + table + " ORDER BY Date DESC").c_str());
  return objDB.QuerySQL(("SELECT * FROM " + table + " WHERE Accession = ?1").c_str(), {accession});
}

// Only the text "1" switches a section on.
bool SettingOn(const char* key) {
  // A setting that cannot be read counts as off.
  std::string text;
  if (!YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue(key, text)) return false;
  return text == "1";
}

// The shown result of a QC parameter by its lock mark.
std::string LockedResult(const std::string& name, const std::string& lock, const std::string& result) {
  // Lock "1" does not get this far, because PrintQc hides such a parameter first; any other mark
  // shows the stored result converted to the current unit.
  if (lock == "2") return "---";
  if (lock == "3") return "......";
  return UnitTranslate::unit_tr(name, result);
}

// Describes where a QC table keeps its columns, so that one routine prints all three stores.
// Parameter i starts at column first + group * i: with first 6 and group 6, parameter 2 starts at
// 18; with first 4 and group 3, at 10.
struct QcLayout {
  const char* table;
  int group;  // columns per parameter: 6 (result, High, Low, Pf, Lock, CaliRt) or 3 (result, Lock, CaliRt)
  int accession, qclot, first;
  const char* report_type;
  const char* results_head;
  const char* range_head;  // null: no QC-state and range sections
};

// Fills the head from the current row, so GoRow must come first. A negative column number means
// that the table has no such field. Fields left out are set to blank and hidden rather than
// skipped, since the same report serves one record after another.
void Head(HeadPrintPack* head, const YOZ::CSqlite3Table& t, const char* time_label, const std::string& type,
          int accession, int operator_id, int qclot) {
  // Column 0 holds the record's date and time in each table printed here.
  const std::string measured = translate_cur_tmformat(Cell(t, 0));
  const std::string now = translate_cur_tmformat(get_current_time());
  head->Visible(true);
  head->SetSystemID(Tr("SystemID").c_str(), GetSystemID().c_str(), true);
  head->SetReportTime(Tr("CurTime").c_str(), now.c_str(), true);
  head->SetMeasureTime(Tr(time_label).c_str(), measured.c_str(), true);
  head->SetReportType(Tr("ReportType").c_str(), type.c_str(), true);
  if (accession >= 0) {
    head->SetAccession(Tr("Accession").c_str(), Cell(t, accession).c_str(), true);
  } else {
    head->SetAccession("", "", false);
  }
  head->SetPatientID("", "", false);
  if (operator_id >= 0) {
    head->SetOperatorID(Tr("ReportOperatorID").c_str(), Cell(t, operator_id).c_str(), true);
  } else {
    head->SetOperatorID("", "", false);
  }
  head->SetSampleType("", "", false);
  if (qclot >= 0) {
    head->SetQCLot(Tr("QCLot").c_str(), Cell(t, qclot).c_str(), true);
  } else {
    head->SetQCLot("", "", false);
  }
}

// Prints one job per row and stops at the first job that returns -1. A missing report or an empty
// result gives 0, the same as a complete print.
int PrintQc(QCReport* report, const QcLayout& l, const std::string& accession) {
  if (report == nullptr) return 0;
  const bool six = l.group == 6;
  // The report outlives this call, so optional sections are hidden first and shown again below
  // only if they apply; otherwise an earlier print's sections would remain.
  report->GetCalibratePack()->Visible(false);
  report->GetRangePack()->Visible(false);
  if (l.range_head == nullptr) report->GetQCStatePack()->Visible(false);
  YOZ::CSqlite3Table t = Rows(l.table, accession);
  if (t.GetRowCount() < 1) return 0;
  // Read once before the loop, so all records of an "ALL" print carry the same sections.
  const bool calibration = SettingOn("Printer|CalibrationReport");
  const bool range = l.range_head != nullptr && SettingOn("Printer|RangeReport");
  for (int r = 0; r < t.GetRowCount(); ++r) {
    t.GoRow(r);
    Head(report->GetHeadPack(), t, "TestTime", Tr(l.report_type), l.accession, 1, l.qclot);

    CalibratePrintPack* cali = report->GetCalibratePack();
    MeasurePrintPack* measure = report->GetMeasurePack();
    QCStatePrintPack* state = report->GetQCStatePack();
    RangePrintPack* ranges = report->GetRangePack();
    if (calibration) {
      cali->Visible(true);
      cali->SetHead(Tr("CalibrateResult").c_str(), true);
    }
    measure->Visible(true);
    measure->SetHead(Tr(l.results_head).c_str(), true);
    if (l.range_head != nullptr) {
      state->Visible(true);
      state->SetHead("", false);
    }
    if (range) {
      ranges->Visible(true);
      ranges->SetHead(Tr(l.range_head).c_str(), true);
    }
    for (int i = 0; i < 13; ++i) {
      const std::string& p = measure_para[i];
      const char* key = p.c_str();
      const int base = l.first + l.group * i;
      const std::string result = Cell(t, base);
      // The lock and calibration marks sit at different offsets in the two layouts. For parameter
      // 2 the six-column layout has result 18, lock 22 and calibration 23; the three-column one
      // has 10, 11 and 12.
      const std::string lock = Cell(t, base + (six ? 4 : 1));
      const std::string cali_rt = Cell(t, base + (six ? 5 : 2));
      const bool hidden = lock == "1";
      const std::string label = Tr(p);
      const std::string unit = UnitTranslate::DisplayCurUnit(p);
      if (calibration) {
        // A hidden parameter is still written, blank and switched off, because the line of the
        // record printed before would otherwise stay in the pack.
        if (hidden) {
          cali->SetCaliData(key, "", "", false);
        } else {
          cali->SetCaliData(key, label.c_str(), Tr(cali_rt).c_str(), true);
        }
      }
      if (hidden) {
        measure->SetMeasureData(key, "", "", "", "", false);
      } else {
        measure->SetMeasureData(key, label.c_str(), LockedResult(p, lock, result).c_str(), "", unit.c_str(), true);
      }
      // The three-column layout stores neither a pass mark nor limits, so the rest does not apply
      // to it.
      if (!six) continue;
      if (hidden) {
        state->SetCaliData(key, "", "", false);
      } else {
        state->SetCaliData(key, label.c_str(), Tr(Cell(t, base + 3)).c_str(), true);
      }
      if (range) {
        if (hidden) {
          ranges->SetRangeData(key, "", "", "", false);
        } else {
          // The high limit is stored before the low one; the text puts the low one first, as in
          // "[3.5-5.0]".
          const std::string low = UnitTranslate::unit_tr_qc(p, Cell(t, base + 2));
          const std::string high = UnitTranslate::unit_tr_qc(p, Cell(t, base + 1));
          const std::string text = "[" + low + "-" + high + "]";
          ranges->SetRangeData(key, label.c_str(), text.c_str(), unit.c_str(), true);
        }
      }
    }
    // The remaining records are not tried; jobs already handed over are not taken back.
    if (report->PrintTaskHandle() == -1) return -1;
  }
  return 0;
}

// The head and one result line of the simulator, error and event prints.
struct LineLayout {
  const char* table;
  const char* time_label;
  // Column numbers; -1 leaves the field out of the head.
  int accession, operator_id;
};

// Both callables get the table already set to the row being printed: type_of returns the
// translated report type, line_of fills the label and value of the single result line. Return
// values are as in PrintQc.
template <typename TypeOf, typename LineOf>
int PrintLines(SimulatorReport* report, const LineLayout& l, const std::string& accession, TypeOf type_of,
               LineOf line_of) {
  if (report == nullptr) return 0;
  report->GetSimulatorPack()->Visible(true);
  YOZ::CSqlite3Table t = Rows(l.table, accession);
  if (t.GetRowCount() < 1) return 0;
  for (int r = 0; r < t.GetRowCount(); ++r) {
    t.GoRow(r);
    // The closing -1 is the QC lot column, which none of these tables has.
    Head(report->GetHeadPack(), t, l.time_label, type_of(t), l.accession, l.operator_id, -1);
    std::string label, value;
    line_of(t, label, value);
    report->GetSimulatorPack()->SetResult(label.c_str(), value.c_str(), true);
    if (report->PrintTaskHandle() == -1) return -1;
  }
  return 0;
}

}  // namespace

int LiquidCtlDatabase::liquidCtl_basic_print(std::string accession) {
  // Lot in column 4, accession in 5, then 13 groups of six from column 6, so the last parameter
  // takes columns 78 to 83. A change to the table's column order must be repeated here.
  return PrintQc(cLiquid, {"LiquidCtlDB", 6, 5, 4, 6, "LiquidReport", "LiquidResultReport", "LiquidRangeReport"},
                 accession);
}

int CalverDatabase::calver_basic_print(std::string accession) {
  return PrintQc(cCalver, {"CalverDB", 6, 5, 4, 6, "CalverReport", "CalverResultReport", "CalverRangeReport"},
                 accession);
}

int ProficiencyDatabase::proficiency_basic_print(std::string accession) {
  // Accession in column 2, lot in 3, then 13 groups of three from column 4, ending at column 42.
  // The null range heading switches off the QC-state and range sections.
  return PrintQc(cProficiency,
                 {"ProficiencyMeasureDB", 3, 2, 3, 4, "ProficiencyReport", "ProficiencyResultReport", nullptr},
                 accession);
}

int SimulatorDatabase::Simulator_basic_print(std::string accession) {
  return PrintLines(
      cSimulator, {"SimulatorDB", "TestTime", 2, 1}, accession,
      [](const YOZ::CSqlite3Table& t) {
        // Any text other than "Exter" prints as the internal simulator report.
        return Tr(Cell(t, 3) == "Exter" ? "ExterSimulatorReport" : "InterSimulatorReport");
      },
      [](const YOZ::CSqlite3Table& t, std::string& label, std::string& value) {
        label = Tr("Simulator");
        value = Tr(Cell(t, 4));
      });
}

// The head of an error print shows neither accession nor operator; the result line is the
// translated code from column 1.
int ErrorDatabase::Error_basic_print(std::string accession) {
  return PrintLines(
      cError, {"ErrorDB", "ErrorTime", -1, -1}, accession,
      [](const YOZ::CSqlite3Table&) { return Tr("ErrorReport"); },
      [](const YOZ::CSqlite3Table& t, std::string& label, std::string& value) {
        label = Tr("Code");
        value = Tr(Cell(t, 1));
      });
}

int NoteDatabase::Note_basic_print(std::string accession) {
  return PrintLines(
      cNote, {"NoteDB", "NoteTime", -1, 1}, accession, [](const YOZ::CSqlite3Table&) { return Tr("NoteReport"); },
      [](const YOZ::CSqlite3Table& t, std::string& label, std::string& value) {
        label = Tr("Event");
        // The stored event number completes the language id: "3" is looked up as "Note3".
        value = Tr("Note" + Cell(t, 2));
      });
}

}  // namespace database
