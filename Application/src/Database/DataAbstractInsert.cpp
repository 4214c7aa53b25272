// The staged insert: a row staged in TempData goes into its table, after the
// table's capacity rule has had its say (export everything to the USB disk and
// start again empty, or give up the oldest record).
#include <FL/Fl.H>
#include <sqlite3.h>

#include <cstdio>
#include <set>

#include "ArchiveMembers.h"
#include "CDiskDevice.h"
#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "CYozSingleton.h"
#include "DataAbstract.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "TarSocket.h"
#include "WaitingWidget.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace database {

namespace {

using YOZ::shortcuts::Tr;

int KindOf(const std::string& table) {
  for (int k = 0; k < DataAbstract::kKinds; ++k) {
    if (DataAbstract::All_DBname[k] == table) return k;
  }
  return -1;
}

bool Decimal(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool RunCommand(const std::string& line) {
  if (tf != nullptr) return tf->Cmd_Exec(line);
  return host::CommandSeam::Run(line);
}

void Notice(const std::string& id, int kind) { WarningWidget box(Tr(id), "", Tr("OK"), kind); }

// The values of T's staged row, in column order; a missing key stores an
// empty text.
std::vector<std::string> StagedRow(const std::string& table) {
  TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
  std::vector<std::string> keys;
  {
    const int h = static_cast<int>(temp->GetChildCount(table + "|tablehead"));
    const int last = DataAbstract::IsQcTable(table) ? h - 1 : h;
    for (int i = 0; i < last; ++i) {
      std::string head;
      temp->GetStringNodeValue(table + "|tablehead|Opt" + std::to_string(i), head);
      keys.push_back(table + "|" + head);
    }
    const int n = static_cast<int>(temp->GetChildCount(table + "|tablename"));
    const int p = static_cast<int>(temp->GetChildCount(table + "|tableparas"));
    for (int i = 0; i < n; ++i) {
      std::string name;
      temp->GetStringNodeValue(table + "|tablename|Opt" + std::to_string(i), name);
      if (p == 0) {
        keys.push_back(table + "|" + name);
        continue;
      }
      for (int j = 0; j < p; ++j) {
        std::string suffix;
        temp->GetStringNodeValue(table + "|tableparas|Opt" + std::to_string(j), suffix);
        keys.push_back(table + "|" + name + "|" + suffix);
      }
    }
    if (DataAbstract::IsQcTable(table)) keys.push_back(table + "|QCID");
  }
  std::vector<std::string> values;
  values.reserve(keys.size());
  for (const std::string& key : keys) {
    std::string value;
    temp->GetStringNodeValue(key, value);
    values.push_back(value);
  }
  return values;
}

const std::initializer_list<const char*> kTables = {
    "PatientMeasureDB", "PatientCalculateDB", "PatientInforDB", "CalverDB",   "LiquidCtlDB", "ProficiencyMeasureDB",
    "SimulatorDB",      "NoteDB",             "ErrorDB",        "SecurityDB", "CaliDB",      "TestCardDB"};

}  // namespace

int DataAbstract::Query_DB_Range(std::string table) {
  if (table == "PatientCalculateDB" || table == "PatientInforDB" || table == "CaliDB") return 0;
  if (!KnownTable(table)) return 0;
  YOZ::CSqlite3Table t = objDB.QuerySQL(("SELECT COUNT(*) FROM " + table).c_str());
  if (t.Failed()) return TableMissing(table) ? 0 : -1;
  int count = 0;
  if (t.GetRowCount() > 0 && t.GetColCount() > 0) {
    t.GoRow(0);
    count = t.GetIntValue(0);
  }
  if (count == 0) return 0;
  int capacity;
  if (table == "PatientMeasureDB" || table == "NoteDB" || table == "ErrorDB") {
    capacity = 10000;
  } else if (table == "SecurityDB") {
    capacity = 100;
  } else if (table == "SimulatorDB") {
    capacity = 2000;
  } else if (table == "TestCardDB") {
    return 0;
  } else {
    capacity = 1000;
  }
  // The warning comes only while the count is exactly the warning count.
  if (static_cast<double>(count) == 0.8 * static_cast<double>(capacity)) return 1;
  return count >= capacity ? 2 : 0;
}

namespace {

// One INSERT of the values into T, by position.
int InsertValues(const std::string& table, const std::string& quoted, const std::vector<std::string>& values) {
  std::string sql = "INSERT INTO " + quoted + " VALUES (";
  for (size_t i = 0; i < values.size(); ++i) sql += (i > 0 ? ",?" : "?") + std::to_string(i + 1);
  sql += ")";
  const int rc = objDB.ExecSQL(sql.c_str(), values);
  if (rc != SQLITE_OK) {
    // The row is lost; its values are not logged (they may hold passwords).
    std::fprintf(stderr, "record store: row of %s not stored (%d values, SQLite %d)\n", table.c_str(),
                 static_cast<int>(values.size()), rc);
  }
  return rc;
}

}  // namespace

int DataAbstract::insert_staged(std::string table) {
  const std::string quoted = YOZ::CSqlite3DB::QuoteIdentifier(table, kTables);
  if (quoted.empty()) return SQLITE_MISUSE;
  return InsertValues(table, quoted, StagedRow(table));
}

int DataAbstract::insert_staged_together(const std::vector<std::string>& tables, const std::string& replacing) {
  // The staged values are read first: nothing else is locked while the
  // connection is.
  std::vector<std::string> quoted;
  std::vector<std::vector<std::string>> rows;
  for (const std::string& t : tables) {
    quoted.push_back(YOZ::CSqlite3DB::QuoteIdentifier(t, kTables));
    if (quoted.back().empty()) return SQLITE_MISUSE;
    rows.push_back(StagedRow(t));
  }
  ConnectionLock lock;
  if (!objDB.BeginTransaction()) {
    std::fprintf(stderr, "record store: no transaction for a record of %zu rows\n", tables.size());
    return SQLITE_ERROR;
  }
  int rc = SQLITE_OK;
  if (!replacing.empty()) {
    for (size_t i = 0; i < tables.size() && rc == SQLITE_OK; ++i)
      rc = objDB.ExecSQL(("DELETE FROM " + quoted[i] + " WHERE Accession = ?1").c_str(), {replacing});
  }
  for (size_t i = 0; i < tables.size() && rc == SQLITE_OK; ++i) rc = InsertValues(tables[i], quoted[i], rows[i]);
  if (rc == SQLITE_OK && objDB.CommitTransaction()) return SQLITE_OK;
  objDB.RollbackTransaction();
  return rc != SQLITE_OK ? rc : SQLITE_ERROR;
}

// The handle is held with its lock: replaced meanwhile (a clearing's reopen),
// it stays open until the lock is let go.
DataAbstract::ConnectionLock::ConnectionLock() : _m(objDB.HoldHandle()) {
  if (_m != nullptr) sqlite3_mutex_enter(sqlite3_db_mutex(static_cast<sqlite3*>(_m)));
}

DataAbstract::ConnectionLock::~ConnectionLock() {
  if (_m == nullptr) return;
  sqlite3_mutex_leave(sqlite3_db_mutex(static_cast<sqlite3*>(_m)));
  YOZ::CSqlite3DB::ReleaseHandle(static_cast<sqlite3*>(_m));
}

void DataAbstract::make_room(std::string table) {
  // A table made just now is empty: no capacity to check.
  if (creat_table(table) == 0) return;
  const int state = Query_DB_Range(table);
  // Operator accounts also arrive on the network thread: SecurityDB never
  // asks (the account screen enforces its capacity).
  if (table != "SecurityDB" && state == 1) {
    int answer;
    {
      WarningWidget box(Tr(table) + Tr("SureUSBOutData"), Tr("Cancel"), Tr("OK"), WarningWidget::kQuestion);
      answer = box.value();
    }
    if (answer == 1) outdb_delete(table);
  } else if (table != "SecurityDB" && state == 2) {
    int answer;
    {
      WarningWidget box(Tr(table) + Tr("MustUSBOutData"), Tr("Cancel"), Tr("OK"), WarningWidget::kQuestion, 1);
      answer = box.value();
    }
    if (answer == 1) {
      if (outdb_delete(table) == -1) outdb_cancel(table);
    } else {
      outdb_cancel(table);
    }
  }
}

int DataAbstract::data_insert(std::string table) {
  make_room(table);
  if (YOZ::CSqlite3DB::QuoteIdentifier(table, kTables).empty()) {
    std::fprintf(stderr, "record store: no row stored in an unknown table\n");
    return 0;
  }
  return insert_staged(table) == SQLITE_OK ? 1 : 0;
}

namespace {
// The capacity export in force on this thread, innermost first.
thread_local DataAbstract::WholeTableExport* t_whole = nullptr;
}  // namespace

DataAbstract::WholeTableExport::WholeTableExport() : _outer(t_whole) { t_whole = this; }
DataAbstract::WholeTableExport::~WholeTableExport() { t_whole = _outer; }
bool DataAbstract::WholeTableExport::Active() { return t_whole != nullptr; }
void DataAbstract::WholeTableExport::Placed(const std::string& path) {
  if (t_whole != nullptr) t_whole->_archives.push_back(path);
}

bool DataAbstract::ArchivesHoldTable(const std::string& table, const std::vector<std::string>& archives) {
  const int k = KindOf(table);
  if (k < 0) return false;
  const std::string prefix = All_DBfile[k] + "_";
  const std::string suffix = ".xml.gz";
  std::set<std::string> held;
  for (const std::string& path : archives) {
    std::string bytes;
    std::vector<std::string> names;
    if (!host::ReadFile(path, &bytes) || !ArchiveMembers(bytes, &names)) {
      std::fprintf(stderr, "record store: archive %s on the USB disk cannot be read back whole\n", path.c_str());
      return false;
    }
    for (std::string name : names) {
      const size_t slash = name.find_last_of('/');
      if (slash != std::string::npos) name.erase(0, slash + 1);
      if (name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        held.insert(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
    }
  }
  YOZ::CSqlite3Table t;
  {
    // A failed query must not read as an empty table: its result code is
    // read before another thread's statement can replace it.
    ConnectionLock lock;
    t = objDB.QuerySQL(("SELECT DISTINCT Accession FROM " + table).c_str());
    if (objDB.GetLastResult() != SQLITE_OK) return false;
  }
  int missing = 0;
  for (int r = 0; r < t.GetRowCount(); ++r) {
    t.GoRow(r);
    const char* key = t.GetStringValue(0);
    if (held.count(key != nullptr ? key : "") == 0) ++missing;
  }
  if (missing > 0)
    std::fprintf(stderr, "record store: %d of %d records of %s are not in the archives on the USB disk\n", missing,
                 t.GetRowCount(), table.c_str());
  return missing == 0;
}

int DataAbstract::outdb_delete(std::string table) {
  if (!YOZ::CDiskDevice::IsMount("/dev/usb")) {
    Notice("UmountUSB", WarningWidget::kWarn);
    return -1;
  }
  WaitingWidget* wait = new WaitingWidget(Tr("TransWait"));
  wait->flush();
  Fl::wait(0.01);

  int result;
  {
    // Every row, whatever search a list screen left in force; the table is
    // emptied only when the archives read back from the disk hold them all.
    WholeTableExport whole;
    result = data_export("ALL", 1);
    if (result == 0 && !ArchivesHoldTable(table, whole.archives())) result = -1;
  }
  if (result == 0) {
    bool dropped = delete_db(table);
    creat_table(table);
    if (table == "PatientMeasureDB") {
      dropped = delete_db("PatientCalculateDB") && dropped;
      creat_table("PatientCalculateDB");
      dropped = delete_db("PatientInforDB") && dropped;
      creat_table("PatientInforDB");
    }
    // The reports of rows that are still there stay with them.
    const int k = KindOf(table);
    if (dropped && k >= 0) RunCommand("rm -rf /home/quvo/database/" + All_DBfile[k] + "/*");
    Notice("ExportFileOK", WarningWidget::kSuccess);
    if (!dropped) {
      // Exported but still full: the caller makes room as after a failed export.
      Notice("RecordsNotDeleted", WarningWidget::kWarn);
      result = -1;
    }
  } else if (result == -1) {
    Notice("ErrorExportFile", WarningWidget::kWarn);
  }
  delete wait;
  return result;
}

void DataAbstract::outdb_cancel(std::string table) { outdata_delete(table); }

void DataAbstract::outdata_delete(std::string table) {
  if (table == "CaliDB") {
    YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT * FROM CaliDB");
    if (t.GetRowCount() < 1) return;
    t.GoRow(0);
    objDB.ExecSQL("DELETE FROM CaliDB WHERE Barcode = ?1", {t.GetStringValue(0)});
    return;
  }
  const int k = KindOf(table);
  if (k < 0) return;
  const std::string sql = "SELECT * FROM " + table + " where Date = (SELECT min(Date) FROM " + table + ")";
  YOZ::CSqlite3Table t = objDB.QuerySQL(sql.c_str());
  if (t.GetRowCount() < 1) return;
  t.GoRow(0);
  const std::string accession = t.GetStringValue(Access_Pos[k]);

  // Report files are named by the accession: only a decimal one makes a
  // path (a missing file is no error).
  if (Decimal(accession)) {
    const std::string folder = "/home/quvo/database/" + All_DBfile[k] + "/";
    host::Unlink(folder + All_DBfile[k] + "_" + accession + ".xml.gz");
    if (k == 0) host::Unlink("/home/quvo/database/SampleReport/PatientInforReport_" + accession + ".xml.gz");
  }
  objDB.ExecSQL(("DELETE FROM " + table + " WHERE Accession = ?1").c_str(), {accession});
  if (table == "PatientMeasureDB") {
    objDB.ExecSQL("DELETE FROM PatientInforDB WHERE Accession = ?1", {accession});
    objDB.ExecSQL("DELETE FROM PatientCalculateDB WHERE Accession = ?1", {accession});
  }
}

}  // namespace database
