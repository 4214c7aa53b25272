#include "CaliDatabase.h"

#include <cstdio>
#include <cstdlib>

#include "CSqlite3DB.h"
#include "CYozSingleton.h"
#include "HostFile.h"
#include "MeasureCommon.h"
#include "XmlDocuments.h"
#include "YozConvert.h"

namespace database {

namespace {
const char kTestCardBackup[] = "/home/quvo/data/TestCardBackup.txt";
const int kSqliteRow = 100;
const int kSqliteDone = 101;

bool InsertBound(const char* sql, const std::string& a, const std::string* b = nullptr,
                 const std::string* c = nullptr) {
  YOZ::CSqlite3Statement st;
  if (st.Attach(objDB) != 0 || st.PreCompileSQL(sql) != 0) return false;
  st.Bind(1, a.c_str());
  if (b) st.Bind(2, b->c_str());
  if (c) st.Bind(3, c->c_str());
  bool ok = st.Step() == kSqliteDone;
  st.Finalize();
  return ok;
}
}  // namespace

void CaliDatabase::_CreateTables() {
  objDB.ExecSQL("CREATE TABLE IF NOT EXISTS CaliDB (Barcode TEXT, Times TEXT, Days TEXT)");
  objDB.ExecSQL("CREATE TABLE IF NOT EXISTS TestCardDB (TestCardID TEXT)");
}

int CaliDatabase::Cali_query(std::string barcode, int& times, int& days) {
  YOZ::CSqlite3Statement st;
  if (st.Attach(objDB) != 0) return 0;
  if (st.PreCompileSQL("SELECT Barcode, Times, Days FROM CaliDB WHERE Barcode = ?1") != 0) return 0;
  st.Bind(1, barcode.c_str());
  int found = 0;
  if (st.Step() == kSqliteRow) {
    const char* t = st.GetColumnText(1);
    const char* d = st.GetColumnText(2);
    times = t ? std::atoi(t) : 0;
    days = d ? std::atoi(d) : 0;
    found = 1;
  }
  st.Finalize();
  return found;
}

void CaliDatabase::TestCardData2TestCardDB() {
  _CreateTables();
  std::string text;
  if (!host::ReadFile(kTestCardBackup, &text)) return;
  objDB.ExecSQL("BEGIN");
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    std::string id = line.substr(0, line.find(';'));
    if (!id.empty() && id.back() == '\r') id.pop_back();
    if (id.empty()) continue;
    InsertBound("INSERT INTO TestCardDB (TestCardID) VALUES (?1)", id);
  }
  objDB.ExecSQL("COMMIT");
  host::Unlink(kTestCardBackup);
}

void CaliDatabase::XmlCaliInfo2CaliDB() {
  TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
  int n = 0;
  if (!temp->GetNumericalNodeValue<int>("CalibrationInfoBackups|CalibrationCount", n) || n <= 0) return;
  _CreateTables();
  // The backup keeps barcodes only; the pack check puts the pack's own
  // counters back the next time it sees the pack.
  const std::string times = YOZ::ToString<int>(n);
  const std::string days = "0";
  for (int i = 0; i < n; ++i) {
    std::string barcode;
    if (!temp->GetStringNodeValue("CalibrationInfoBackups|BarCodeBak|BarCode" + YOZ::ToString<int>(i), barcode))
      continue;
    int t = 0, d = 0;
    if (barcode.empty() || Cali_query(barcode, t, d) == 1) continue;
    InsertBound("INSERT INTO CaliDB (Barcode, Times, Days) VALUES (?1, ?2, ?3)", barcode, &times, &days);
  }
  temp->LockedSave(true);
  temp->SetNumericalNodeValue<int>("CalibrationInfoBackups|CalibrationCount", 0);
  temp->LockedSave(false);
  temp->SaveFile();
}

namespace {
std::string CurrentCardID() {
  std::string id;
  YOZ::CYozSingleton<SampleData>::Instance()->GetStringNodeValue("CartridgeInformation|Barcode", id);
  return id;
}
}  // namespace

void CaliDatabase::TestCardDB_insert() {
  const std::string id = CurrentCardID();
  if (id.empty()) return;
  _CreateTables();
  InsertBound("DELETE FROM TestCardDB WHERE TestCardID = ?1", id);
  InsertBound("INSERT INTO TestCardDB (TestCardID) VALUES (?1)", id);
}

int CaliDatabase::TestCardID_query() {
  if (g_iLogUserLevel == 4) return 0;
  const std::string id = CurrentCardID();
  if (id.empty()) return 0;
  YOZ::CSqlite3Statement st;
  if (st.Attach(objDB) != 0) return 0;
  if (st.PreCompileSQL("SELECT TestCardID FROM TestCardDB WHERE TestCardID = ?1") != 0) return 0;
  st.Bind(1, id.c_str());
  int found = st.Step() == kSqliteRow ? 1 : 0;
  st.Finalize();
  return found;
}

}  // namespace database
