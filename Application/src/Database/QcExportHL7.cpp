// HL7 export of one liquid-QC or calibration-verification record: the record
// into the store's export record, then one ORU^R01 to the data manager.
#include <memory>
#include <string>

#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "CalverDatabase.h"
#include "ExportReportHL7.h"
#include "LiquidCtlDatabase.h"
#include "MeasureCommon.h"
#include "TableCell.h"
#include "UnitTranslate.h"

namespace database {

namespace {

using table_cell::Cell;

// "YYYY-MM-DD hh:mm:ss" as 14 digits: the two "-", the two ":" and the blank
// go, in that order; a missing one is skipped.
std::string ExamDigits(std::string date) {
  // Each search goes on from the last cut, so the second "-" and ":" are found in turn; the blank
  // lies before that point and is looked for from the start. "2024-03-05 14:07:09" is cut at 4, 6,
  // 11, 13 and then 8, giving "20240305140709".
  size_t from = 0;
  for (char c : {'-', '-', ':', ':', ' '}) {
    const size_t at = date.find(c, c == ' ' ? 0 : from);
    if (at == std::string::npos) continue;
    date.erase(at, 1);
    from = at;
  }
  return date;
}

// Reads row 0 only and selects it on the caller's table, so the table must hold a row; ExportQc
// makes sure of exactly one.
void FillQc(SMeasureData& d, const YOZ::CSqlite3Table& table, const char* qcName) {
  YOZ::CSqlite3Table& t = const_cast<YOZ::CSqlite3Table&>(table);
  t.GoRow(0);
  const std::string date = ExamDigits(Cell(t, 0));
  const std::string oper = Cell(t, 1);
  std::string type = Cell(t, 3);
  // Two stored types go out under other names; any other type is sent as stored.
  if (type == "CommonQC") type = "BGQc";
  else if (type == "HctQC") type = "HctQc";
  d.header[0] = "1";
  d.header[2] = date;
  d.header[3] = oper;
  d.header[8] = Cell(t, 2);
  d.header[9] = qcName;
  d.header[10] = type;
  d.header[11] = Cell(t, 4);
  d.info_count = 0;
  // The export record is shared by successive exports, so the count starts again at zero and old
  // rows are overwritten.
  d.measure_count = 0;
  for (int p = 0; p < 13; ++p) {
    // Six columns per parameter from column 6: result, high, low, pass mark, lock. For p = 2 the
    // result is column 18 and the lock 22.
    const int base = 6 + 6 * p;
    const std::string lock = Cell(t, base + 4);
    // A parameter locked with "1" takes no row, so rows are numbered by measure_count without
    // gaps, not by p.
    if (lock == "1") continue;
    const std::string& name = measure_para[p];
    std::string value;
    if (lock == "2") value = "---";
    else if (lock == "3") value = "......";
    else value = UnitTranslate::unit_tr(name, Cell(t, base));
    const std::string range =
        UnitTranslate::unit_tr_qc(name, Cell(t, base + 2)) + "^" + UnitTranslate::unit_tr_qc(name, Cell(t, base + 1));
    const std::string texts[11] = {"ST", "0", YOZ::CLanguageManager::GetStringByID(name), value,
                                   UnitTranslate::DisplayCurUnit(name), range, "", "", Cell(t, base + 3), date, oper};
    SMeasureRow& row = d.result[d.measure_count];
    row.index = d.measure_count;
    for (int k = 0; k < 11; ++k) row.text[k] = texts[k];
    ++d.measure_count;
  }
}

// Exactly one record is sent; a failed encoding sends nothing.
int ExportQc(SMeasureData& d, const char* table, const std::string& accession,
             const char* qcName) {
  std::unique_ptr<ExportReportHL7> exporter(new ExportReportHL7);
  YOZ::CSqlite3Table rows =
      objDB.QuerySQL((std::string("SELECT * FROM ") + table + " WHERE Accession = ?1").c_str(), {accession});
  // No row or several rows end here, before the shared record is touched.
  if (rows.GetRowCount() != 1) return -1;
  FillQc(d, rows, qcName);
  exporter->SetMSHDataQc(&d);
  exporter->SetOBXDataSample(&d);
  std::string message;
  const int length = exporter->EncodeData(&d, message);
  exporter.reset();
  // The reported length must match the text exactly, or nothing is sent.
  if (message.empty() || length < 1 || static_cast<size_t>(length) != message.size()) return -1;
  int sent = length;
  return DataAbstract::export_trans_HL7(message.c_str(), sent);
}

}  // namespace

// Only fills the shared export record; nothing is sent from here.
int LiquidCtlDatabase::fetch_result_data(YOZ::CSqlite3Table table) {
  FillQc(s_MeasData, table, "Control");
  return 0;
}

int LiquidCtlDatabase::data_export_HL7(std::string accession) {
  return ExportQc(s_MeasData, "LiquidCtlDB", accession, "Control");
}

int CalverDatabase::fetch_result_data(YOZ::CSqlite3Table table) {
  FillQc(s_MeasData, table, "CalVer");
  return 0;
}

int CalverDatabase::data_export_HL7(std::string accession) {
  return ExportQc(s_MeasData, "CalverDB", accession, "CalVer");
}

}  // namespace database
