/*
 * Numbers and stores error log entries, grades error codes, and reads back recent entries.
 * Error_insert takes the next number from SampleData, corrects it against the table, puts it in
 * TempData for data_insert, and then exports the report. The static functions reach the store
 * through self, so one must have been constructed before an entry can be stored. The search, print
 * and USB callbacks pass kScreens to the shared record_store code.
 */
#include "ErrorDatabase.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "CSqlite3DB.h"
#include "CYozSingleton.h"
#include "HostPath.h"
#include "MeasureCommon.h"
#include "RecordStoreScreens.h"
#include "Reports.h"
#include "XmlDocuments.h"

namespace database {

namespace {

const record_store::Screens kScreens = {"ErrorDB", 6, "ErrorDBUI.xml", "ErrorSearch.xml",
                                           "ErrorSearchResult.xml", "Code", nullptr};

}  // namespace

SimulatorReport* ErrorDatabase::cError = nullptr;

ErrorDatabase::ErrorDatabase() {
  self = this;
  cError = new SimulatorReport();
}

bool ErrorDatabase::Error_insert() {
  static const char kReport[] = "/home/quvo/database/ErrorReport/ErrorReport_";
  auto* temp = YOZ::CYozSingleton<TempData>::Instance();
  auto* sample = YOZ::CYozSingleton<SampleData>::Instance();
  int a = 1;
  if (!sample->GetNumericalNodeValue<int>("Accession|Error", a)) a = 1;
  // An entry whose report is missing gets it when the next one arrives.
  if (a - 1 >= 0 && self) {
    const std::string p = std::to_string(a - 1);
    const std::string xml = host::Resolve(std::string(kReport) + p + ".xml");
    struct stat st;
    // The report may be plain or compressed; it is exported again only when both forms are
    // missing.
    if (stat(xml.c_str(), &st) != 0 && stat((xml + ".gz").c_str(), &st) != 0) self->export_insert_data(p);
  }
  // A counter that lags behind the table never repeats a number.
  int highest = 0;
  {
    YOZ::CSqlite3Table t =
        objDB.QuerySQL("SELECT Accession FROM ErrorDB ORDER BY CAST(Accession AS INTEGER) DESC LIMIT 1");
    if (t.GetRowCount() > 0 && t.GetColCount() > 0) {
      t.GoRow(0);
      highest = t.GetIntValue(0);
    }
  }
  // With the counter at 5 and 9 the highest stored number, this entry gets 10 and 11 is saved for
  // the next.
  if (a <= highest) a = highest + 1;
  temp->LockedSave(true);
  temp->SetNumericalNodeValue<int>("ErrorDB|Accession", a);
  temp->LockedSave(false);
  temp->SaveFile();
  sample->LockedSave(true);
  // The counter moves on before the insert, so a failed insert leaves a gap rather than a reused
  // number.
  sample->SetNumericalNodeValue<int>("Accession|Error", a + 1);
  sample->LockedSave(false);
  sample->SaveFile();
  if (!self) return false;
  const bool stored = self->data_insert("ErrorDB") == 1;
  std::string accession;
  temp->GetStringNodeValue("ErrorDB|Accession", accession);
  self->export_insert_data(accession);
  if (!stored) std::fprintf(stderr, "error log: entry %s not stored\n", accession.c_str());
  return stored;
}

unsigned int ErrorLevel(unsigned int code) {
  // Codes above 2000 are graded by their remainder: 2450 becomes 450, level 1, and 2500 becomes
  // 500, level 2. Exactly 2000 is not reduced and gives level 3.
  const unsigned int c = code > 2000 ? code - 2000 : code;
  if (c < 500) return 1;
  if (c < 1000) return 2;
  return 3;
}

void ErrorDatabase::GetErrorInfos(int mode, std::vector<Errordata>& list) {
  std::string t;
  YOZ::CYozSingleton<TempData>::Instance()->GetStringNodeValue("ErrorDB|Date", t);
  std::string from = GetSubtractionTime(t, 3);
  std::string now = get_current_time();
  const std::string limit = GetSubtractionTime(now, 4);
  // Dates are compared as text, here and in the SQL, so their format must sort in time order. An
  // entry dated before limit adds nothing to the list.
  if (from.empty() || limit.empty() || limit > t) return;
  const char* sql = mode == 1
                        ? "SELECT Date, Code FROM ErrorDB WHERE Date > ?1 AND Date <= ?2 AND Level = '1' "
                          "ORDER BY Date DESC LIMIT 1"
                        : "SELECT Date, Code FROM ErrorDB WHERE Date > ?1 AND Date <= ?2 ORDER BY rowid";
  // The start is exclusive and the end inclusive. Mode 1 yields at most the newest level 1 row;
  // other modes yield every row in the range.
  YOZ::CSqlite3Table rows = objDB.QuerySQL(sql, {from, t});
  for (int r = 0; r < rows.GetRowCount(); ++r) {
    rows.GoRow(r);
    list.push_back({rows.GetStringValue(0), rows.GetStringValue(1)});
  }
}

ErrorDatabase::~ErrorDatabase() {
  delete cError;
  cError = nullptr;
  // Deleting an older store leaves self alone if a newer one has taken it over.
  if (self == this) self = nullptr;
}

void ErrorDatabase::Error_search_cb(Fl_Widget* w, void* d) { record_store::OpenSearch(w, d, kScreens); }
void ErrorDatabase::Error_search_up_cb(Fl_Widget* w, void* d) { record_store::LeaveSearch(w, d, kScreens); }
void ErrorDatabase::Error_search(Fl_Widget* w, void* d) { record_store::RunSearch(w, d, kScreens); }
void ErrorDatabase::Error_print_cb(Fl_Widget* w, void* d) { record_store::Print(w, d, kScreens, Error_basic_print); }
void ErrorDatabase::Error_usb_cb(Fl_Widget* w, void* d) { record_store::Usb(w, d, kScreens); }

int ErrorDatabase::Error_searchline_all(int mode) {
  if (mode != 0) return 0;
  return record_store::PrintFound(kScreens, Error_basic_print);
}

}  // namespace database
