// The XML observation reports of the QC stores (OBS.R02) and of the error and
// event logs (OBS.R03): one file per record, written right after the record
// is stored, into the store's report folder.
#include <cstdlib>
#include <string>

#include "CLanguageManager.h"
#include "CalverDatabase.h"
#include "ErrorDatabase.h"
#include "ExportReports.h"
#include "HostFile.h"
#include "LiquidCtlDatabase.h"
#include "MeasureCommon.h"
#include "NoteDatabase.h"
#include "ProficiencyDatabase.h"
#include "QcLogStores.h"
#include "SimulatorDatabase.h"
#include "UnitTranslate.h"

namespace database {
namespace qc_log {

namespace {

const char kQcTemplate[] = "/home/quvo/Template/QCTemplate.xml";
const char kRThreeTemplate[] = "/home/quvo/Template/RThreeTemplate.xml";

const StoreInfo kStores[] = {
    {"CalverDB", "/home/quvo/database/CalverReport/", "CalverReport", "CalVer.tar.gz", "CalVer", 1000, false},
    {"LiquidCtlDB", "/home/quvo/database/LiquidReport/", "LiquidReport", "Control.tar.gz", "Control", 1000, false},
    {"SimulatorDB", "/home/quvo/database/SimulatorReport/", "SimulatorReport", "Simulator.tar.gz", "Simulator",
     2000, false},
    {"ProficiencyMeasureDB", "/home/quvo/database/ProficiencyReport/", "ProficiencyReport", "Proficiency.tar.gz",
     "Proficiency", 1000, false},
    {"NoteDB", "/home/quvo/database/NoteReport/", "NoteReport", "EventsLog.tar.gz", "EventsLog", 2000, true},
    {"ErrorDB", "/home/quvo/database/ErrorReport/", "ErrorReport", "Diagnosis.tar.gz", "Diagnosis", 2000, true},
};

// A NULL column reads as empty text, which the writers leave out.
std::string Cell(YOZ::CSqlite3Table& t, int column) {
  if (column >= t.GetColCount()) return std::string();
  const char* v = t.GetStringValue(column);
  return v != nullptr ? std::string(v) : std::string();
}

std::string WithT(std::string text) {
  const size_t blank = text.find(' ');
  if (blank != std::string::npos) text[blank] = 'T';
  return text;
}

// Report files are named by decimal accessions only, so no stored text can
// steer a file out of its folder.
bool Decimal(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string Interpretation(const std::string& lock) {
  if (lock == "2") return "---";
  if (lock == "3") return "......";
  return "NUL";
}

// The event's language id; empty for a number outside the table.
std::string EventName(const std::string& event) {
  if (event.empty() || event.size() > 2 || !Decimal(event)) return std::string();
  const int n = std::atoi(event.c_str());
  return n >= 0 && n < 6 ? NoteDatabase::NoteInfo[n] : std::string();
}

std::string FileOf(Kind kind, const std::string& accession) {
  const StoreInfo& s = kStores[kind];
  return std::string(s.folder) + s.prefix + "_" + accession + ".xml";
}

// A compressed copy of an earlier report of the record would stop the
// export's gzip from taking the new one, and the archive would carry the old.
void Save(YOZ::CTinyXmlParser* parser, const std::string& file) {
  if (parser->SaveToFile(file)) host::Unlink(file + ".gz");
}

// One QC record into a freshly loaded template; a template that did not load
// leaves no document, so nothing is filled or saved.
void WriteQc(Kind kind, YOZ::CSqlite3Table& row) {
  QCExportReport report;
  YOZ::CTinyXmlParser* parser = report.GetParser();
  const std::string now = WithT(get_current_time());
  const std::string date = WithT(Cell(row, 0));
  const std::string op = Cell(row, 1);
  std::string accession;

  if (kind == kSimulator) {
    accession = Cell(row, 2);
    if (!Decimal(accession)) return;
    parser->LoadFromFile(kQcTemplate);
    report.SetHDRData(GetSystemID(), "", now);
    report.SetSVCData(Cell(row, 3) == "Inter" ? "IQC" : "EQC", date, "", "", accession);
    report.SetCTCData("", "NUL", "", "");
    report.SetOBSData("", "", "", Cell(row, 4), "", "");
  } else if (kind == kProficiency) {
    accession = Cell(row, 2);
    if (!Decimal(accession)) return;
    parser->LoadFromFile(kQcTemplate);
    report.SetHDRData(GetSystemID(), "", now);
    report.SetSVCData("PRF", date, "", "", accession);
    report.SetCTCData("", Cell(row, 3), "", Cell(row, 43));
    for (int p = 0; p < 13; ++p) {
      const std::string lock = Cell(row, 5 + 3 * p);
      if (lock == "1") continue;
      const std::string name = measure_para[p];
      report.SetOBSData(YOZ::CLanguageManager::GetStringByID(name), Cell(row, 4 + 3 * p),
                        UnitTranslate::ExportDefaultUnit(name), Cell(row, 6 + 3 * p), Interpretation(lock), "");
    }
  } else {
    accession = Cell(row, 5);
    if (!Decimal(accession)) return;
    parser->LoadFromFile(kQcTemplate);
    report.SetHDRData(GetSystemID(), "", now);
    report.SetSVCData(kind == kLiquid ? "LQC" : "CVR", date, "", "", accession);
    report.SetCTCData(Cell(row, 3), Cell(row, 4), Cell(row, 2), Cell(row, 84));
    for (int p = 0; p < 13; ++p) {
      const std::string lock = Cell(row, 10 + 6 * p);
      if (lock == "1") continue;
      const std::string name = measure_para[p];
      const std::string range = "[" + Cell(row, 8 + 6 * p) + ";" + Cell(row, 7 + 6 * p) + "]";
      report.SetOBSData(YOZ::CLanguageManager::GetStringByID(name), Cell(row, 6 + 6 * p),
                        UnitTranslate::ExportDefaultUnit(name), Cell(row, 9 + 6 * p), Interpretation(lock), range);
    }
  }
  report.SetOPRData(op);
  Save(parser, FileOf(kind, accession));
}

// One log record; false when the template cannot be read.
bool WriteLog(Kind kind, YOZ::CSqlite3Table& row) {
  RThreeExportReport report;
  YOZ::CTinyXmlParser* parser = report.GetParser();
  const std::string now = WithT(get_current_time());
  const std::string date = WithT(Cell(row, 0));
  const std::string accession = Cell(row, 3);
  if (!parser->LoadFromFile(kRThreeTemplate)) return false;
  if (!Decimal(accession)) return true;
  report.SetHDRData(GetSystemID(), "", now);
  if (kind == kError) {
    report.SetSVCData("ERR", date, "", "", accession, Cell(row, 1));
  } else {
    report.SetSVCData("Note", date, "", "", accession, EventName(Cell(row, 2)));
    report.SetOPRData(Cell(row, 1));
  }
  Save(parser, FileOf(kind, accession));
  return true;
}

}  // namespace

const StoreInfo& Info(Kind kind) { return kStores[kind]; }

bool SelectRecord(Kind kind, const std::string& accession, YOZ::CSqlite3Table* rows) {
  const StoreInfo& s = kStores[kind];
  std::string folder = s.folder;
  folder.pop_back();
  host::MkdirP(folder, 0700);
  // The table name is one of the six constants above.
  *rows = objDB.QuerySQL((std::string("SELECT * FROM ") + s.table + " WHERE Accession = ?1").c_str(), {accession});
  return rows->GetRowCount() <= 1;
}

int WriteReports(Kind kind, YOZ::CSqlite3Table& rows, int count) {
  for (int r = 0; r < count && r < rows.GetRowCount(); ++r) {
    rows.GoRow(r);
    if (kind == kNote || kind == kError) {
      if (!WriteLog(kind, rows)) return -1;
    } else {
      WriteQc(kind, rows);
    }
  }
  return 0;
}

}  // namespace qc_log

}  // namespace database
