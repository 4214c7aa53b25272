/*
 * Keeps two registers in the record database, calibrant packs with counters and used test cards,
 * and carries both across a data clearing. New rows are staged in TempData and stored by
 * data_insert; look-ups go straight to objDB. Backups must be taken before the database is
 * removed, and ReopenAfterClearing reads them back once the connection is open again. Look-ups
 * answer 1, 0 or -1, which keeps an unreadable register distinct from an unregistered barcode.
 */
#include "CaliDatabase.h"

#include <cstdio>
#include <string>
#include <vector>

#include "CSqlite3DB.h"
#include "CYozSingleton.h"
#include "HostFile.h"
#include "XmlDocuments.h"
#include "YozConvert.h"
#include "YozShortcuts.h"

namespace database {

namespace {
const char kTestCardBackup[] = "/home/quvo/data/TestCardBackup.txt";
const size_t kCardCodeMin = 282;  // the 228-character card code has no id
const char kBlankCardField[] = "00000";

using YOZ::shortcuts::Temp;

std::string CurrentCardBarcode() {
  std::string barcode;
  YOZ::CYozSingleton<SampleData>::Instance()->GetStringNodeValue("CartridgeInformation|Barcode", barcode);
  return barcode;
}

// compare throws std::out_of_range for a barcode shorter than 262 characters, so both callers
// first make sure that CardID is not empty.
bool BlankCard(const std::string& barcode) { return barcode.compare(262, 5, kBlankCardField) == 0; }

// The table name enters the SQL text unbound, so pass fixed names only. A result without rows
// counts as 0, and the callers then evict nothing.
int RowCount(const char* table) {
  YOZ::CSqlite3Table t = objDB.QuerySQL((std::string("SELECT COUNT(*) FROM ") + table).c_str());
  if (t.GetRowCount() < 1 || t.GetColCount() < 1) return 0;
  t.GoRow(0);
  return t.GetIntValue(0);
}

// The first column of every row, in stored order.
std::vector<std::string> FirstColumn(const char* sql) {
  std::vector<std::string> out;
  YOZ::CSqlite3Table t = objDB.QuerySQL(sql);
  for (int i = 0; i < t.GetRowCount(); ++i) {
    t.GoRow(i);
    const char* v = t.GetStringValue(0);
    out.push_back(v ? v : "");
  }
  return out;
}
}  // namespace

std::string CaliDatabase::CardID(const std::string& barcode) {
  if (barcode.size() < kCardCodeMin) return std::string();
  // The id has 17 characters, 12 from position 269 followed by 5 from 262. A 282-character barcode
  // gets one; a 281-character barcode stops at the check above.
  return barcode.substr(269, 12) + barcode.substr(262, 5);
}

void CaliDatabase::_CreateTables() {
  // Constructing a DataAbstract ends the search in force, here and at the other local instances.
  // creat_table's results go unused because an existing table also gives non-zero.
  DataAbstract base;
  base.creat_table("CaliDB");
  base.creat_table("TestCardDB");
}

int CaliDatabase::Cali_query(std::string barcode, int& times, int& days) {
  YOZ::CSqlite3Table t =
      objDB.QuerySQL("SELECT Barcode, Times, Days FROM CaliDB WHERE Barcode = ?1", {barcode});
  // After Cali_delDB the query fails too, but that only means no pack is registered, so a missing
  // table answers 0.
  if (t.Failed()) return TableMissing("CaliDB") ? 0 : -1;
  if (t.GetRowCount() < 1 || t.GetColCount() < 3) return 0;
  t.GoRow(0);
  times = t.GetIntValue(1);
  days = t.GetIntValue(2);
  return 1;
}

bool CaliDatabase::Cali_insert(std::string barcode, int times, int days) {
  int t = 0, d = 0;
  const int known = Cali_query(barcode, t, d);
  // A registered pack keeps its stored counters, and the times and days passed in are ignored;
  // Cali_update changes them.
  if (known == 1) return true;
  if (known < 0) {
    std::fprintf(stderr, "pack register: cannot be read; pack not recorded\n");
    return false;
  }
  TempData* temp = Temp();
  temp->LockedSave(true);
  temp->SetStringNodeValue("CaliDB|Barcode", barcode);
  temp->SetNumericalNodeValue<int>("CaliDB|Times", times);
  temp->SetNumericalNodeValue<int>("CaliDB|Days", days);
  temp->LockedSave(false);
  temp->SaveFile();
  DataAbstract base;
  if (base.data_insert("CaliDB") != 1) return false;
  // The check follows the insert: with 10 packs stored, the new one makes 11, 11 > 10 holds, and
  // the first pack is removed.
  if (RowCount("CaliDB") > kMaxPacks) base.outdata_delete("CaliDB");
  return true;
}

bool CaliDatabase::Cali_update(std::string barcode, int times, int days) {
  int t = 0, d = 0;
  const int known = Cali_query(barcode, t, d);
  if (known == 0) return Cali_insert(barcode, times, days);
  // ExecSQL gives 0 on success. When known is -1 the UPDATE is not tried and stored is false, so
  // an unreadable register is reported like a failed write.
  const bool stored = known == 1 && objDB.ExecSQL("UPDATE CaliDB SET Times = ?1, Days = ?2 WHERE Barcode = ?3",
                                                  {YOZ::ToString<int>(times), YOZ::ToString<int>(days), barcode}) == 0;
  if (!stored) std::fprintf(stderr, "pack register: counters of the pack not stored\n");
  return stored;
}

void CaliDatabase::Cali_delDB() { delete_db("CaliDB"); }

void CaliDatabase::CaliDBInfoBackups() {
  const std::vector<std::string> packs = FirstColumn("SELECT Barcode FROM CaliDB ORDER BY rowid");
  if (packs.empty()) return;
  TempData* temp = Temp();
  int n = static_cast<int>(packs.size());
  const int slots = static_cast<int>(temp->GetChildCount("CalibrationInfoBackups|BarCodeBak"));
  // With 10 packs but 8 child nodes, the first 8 by rowid are saved and CalibrationCount becomes
  // 8, the range the restore loops over.
  if (n > slots) n = slots;
  temp->LockedSave(true);
  temp->SetNumericalNodeValue<int>("CalibrationInfoBackups|CalibrationCount", n);
  for (int i = 0; i < n; ++i)
    temp->SetStringNodeValue("CalibrationInfoBackups|BarCodeBak|BarCode" + YOZ::ToString<int>(i), packs[i]);
  temp->LockedSave(false);
  // The document's save writes a flushed copy and renames it over the old.
  temp->SaveFile();
}

void CaliDatabase::TestCardDBBackups() {
  const std::vector<std::string> ids = FirstColumn("SELECT TestCardID FROM TestCardDB ORDER BY rowid");
  if (ids.empty()) return;
  std::string text;
  // The id A1 becomes "A1;" plus CR LF. TestCardData2TestCardDB cuts each line at the semicolon,
  // so change both together.
  for (const std::string& id : ids) text += id + ";\r\n";
  // Flushed and renamed into place: the clearing deletes the database next.
  if (!host::WriteFileAtomic(kTestCardBackup, text))
    std::fprintf(stderr, "card register: backup not written\n");
}

void CaliDatabase::TestCardData2TestCardDB() {
  DataAbstract base;
  base.creat_table("TestCardDB");
  std::string text;
  if (!host::ReadFile(kTestCardBackup, &text)) return;
  // One transaction around the loop spares SQLite a separate commit for each inserted id.
  objDB.ExecSQL("BEGIN");
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    std::string id = line.substr(0, line.find(';'));
    if (!id.empty() && id.back() == '\r') id.pop_back();
    if (id.empty()) continue;
    objDB.ExecSQL("INSERT INTO TestCardDB (TestCardID) VALUES (?1)", {id});
  }
  objDB.ExecSQL("COMMIT");
  // ReopenAfterClearing restores cards when this file exists, so removing it keeps a later call
  // from entering the same ids twice.
  host::Unlink(kTestCardBackup);
}

void CaliDatabase::XmlCaliInfo2CaliDB() {
  TempData* temp = Temp();
  int n = 0;
  if (!temp->GetNumericalNodeValue<int>("CalibrationInfoBackups|CalibrationCount", n) || n <= 0) return;
  // The backup keeps barcodes only; the pack check puts the pack's own
  // counters back the next time it sees the pack.
  for (int i = 0; i < n; ++i) {
    std::string barcode;
    if (!temp->GetStringNodeValue("CalibrationInfoBackups|BarCodeBak|BarCode" + YOZ::ToString<int>(i), barcode))
      continue;
    Cali_insert(barcode, n, 0);
  }
  // A count of 0 marks the restore as done: the next call returns at its first check, although the
  // barcode nodes are not cleared.
  temp->LockedSave(true);
  temp->SetNumericalNodeValue<int>("CalibrationInfoBackups|CalibrationCount", 0);
  temp->LockedSave(false);
  temp->SaveFile();
}

bool CaliDatabase::ReopenAfterClearing() {
  // Both restores write through objDB, so the reopening comes first. On failure the function
  // returns before touching either backup.
  if (objDB.Reopen(kDatabaseFile) != 0) return false;
  if (host::Exists(kTestCardBackup)) TestCardData2TestCardDB();
  XmlCaliInfo2CaliDB();
  return true;
}

bool CaliDatabase::TestCardDB_insert() {
  const std::string barcode = CurrentCardBarcode();
  const std::string id = CardID(barcode);
  if (id.empty()) return true;
  TempData* temp = Temp();
  temp->LockedSave(true);
  temp->SetStringNodeValue("TestCardDB|TestCardID", id);
  temp->LockedSave(false);
  temp->SaveFile();
  // A blank card's id is still staged in TempData; only the table row is skipped.
  if (BlankCard(barcode)) return true;
  // Room is made before the insert, unlike in Cali_insert: at 5000 rows the oldest goes, and the
  // new card brings 4999 back to 5000.
  if (RowCount("TestCardDB") >= kMaxCards) {
    const std::vector<std::string> first = FirstColumn("SELECT TestCardID FROM TestCardDB ORDER BY rowid LIMIT 1");
    if (!first.empty()) objDB.ExecSQL("DELETE FROM TestCardDB WHERE TestCardID = ?1", {first[0]});
  }
  DataAbstract base;
  if (base.data_insert("TestCardDB") == 1) return true;
  std::fprintf(stderr, "card register: card not registered\n");
  return false;
}

int CaliDatabase::TestCardID_query() {
  std::string op;
  YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue("Security|Login|OperatorID", op);
  if (op == "mfrs") return 0;
  const std::string barcode = CurrentCardBarcode();
  const std::string id = CardID(barcode);
  if (id.empty() || BlankCard(barcode)) return 0;
  YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT TestCardID FROM TestCardDB WHERE TestCardID = ?1", {id});
  // A register that cannot be read never passes a used card as unused.
  if (t.Failed()) return TableMissing("TestCardDB") ? 0 : -1;
  return t.GetRowCount() > 0 ? 1 : 0;
}

}  // namespace database
