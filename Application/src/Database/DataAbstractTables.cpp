// Tables of the record database: made from their definitions in TempData,
// dropped, counted, and rows deleted by key.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "CSqlite3DB.h"
#include "CYozSingleton.h"
#include "DataAbstract.h"
#include "HostFile.h"
#include "XmlDocuments.h"

namespace database {

namespace {

// The definition of one table as TempData holds it.
struct Definition {
  std::vector<std::string> heads;
  std::vector<std::string> names;
  std::vector<std::string> suffixes;
};

std::vector<std::string> Options(TempData* temp, const std::string& key) {
  std::vector<std::string> out;
  const int count = static_cast<int>(temp->GetChildCount(key));
  for (int i = 0; i < count; ++i) {
    std::string text;  // a missing entry reads as an empty text
    temp->GetStringNodeValue(key + "|Opt" + std::to_string(i), text);
    out.push_back(text);
  }
  return out;
}

Definition ReadDefinition(const std::string& table) {
  TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
  Definition d;
  d.heads = Options(temp, table + "|tablehead");
  d.names = Options(temp, table + "|tablename");
  d.suffixes = Options(temp, table + "|tableparas");
  // The last head entry of a QC table is not one of its columns; QCID comes
  // last instead.
  if (DataAbstract::IsQcTable(table) && !d.heads.empty()) d.heads.pop_back();
  return d;
}

bool IdentifierText(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

void DataAbstract::EnsurePatientIndexes() {
  // Fails harmlessly for a table that does not exist yet.
  objDB.ExecSQL("CREATE INDEX IF NOT EXISTS PatientMeasureDB_Accession ON PatientMeasureDB(Accession)");
  objDB.ExecSQL("CREATE INDEX IF NOT EXISTS PatientMeasureDB_Date ON PatientMeasureDB(Date)");
  objDB.ExecSQL("CREATE INDEX IF NOT EXISTS PatientCalculateDB_Accession ON PatientCalculateDB(Accession)");
  objDB.ExecSQL("CREATE INDEX IF NOT EXISTS PatientInforDB_Accession ON PatientInforDB(Accession)");
}

bool DataAbstract::IsQcTable(const std::string& table) {
  return table == "ProficiencyMeasureDB" || table == "CalverDB" || table == "LiquidCtlDB";
}

std::vector<std::string> DataAbstract::TableColumns(const std::string& table) {
  const Definition d = ReadDefinition(table);
  std::vector<std::string> columns = d.heads;
  for (const std::string& name : d.names) {
    if (d.suffixes.empty()) {
      columns.push_back(name);
    } else {
      for (const std::string& suffix : d.suffixes) columns.push_back(name + suffix);
    }
  }
  if (IsQcTable(table)) columns.push_back("QCID");
  return columns;
}

int DataAbstract::creat_table(std::string table) {
  if (!KnownTable(table)) {
    std::fprintf(stderr, "record store: no table is made for an unknown name\n");
    return SQLITE_ERROR;
  }
  const Definition d = ReadDefinition(table);
  // Column names come from a data file and reach SQL text: letters, digits
  // and "_" only, or nothing is made.
  for (const std::string& column : TableColumns(table)) {
    if (!IdentifierText(column)) {
      std::fprintf(stderr, "record store: %s not made, its definition holds a column name that is not plain\n",
                   table.c_str());
      return SQLITE_ERROR;
    }
  }
  const size_t h = d.heads.size();
  const size_t n = d.names.size();
  const size_t p = d.suffixes.size();
  std::string sql = " CREATE TABLE " + table + "(";
  for (size_t i = 0; i < h; ++i) {
    sql += d.heads[i] + " TEXT ";
    sql += (n == 0 && i + 1 == h) ? ");" : ",";
  }
  for (size_t i = 0; i < n; ++i) {
    if (p == 0) {
      sql += d.names[i] + " TEXT ";
      sql += (i + 1 == n) ? ");" : ",";
      continue;
    }
    for (size_t j = 0; j < p; ++j) {
      sql += d.names[i] + d.suffixes[j] + " TEXT ";
      sql += (i + 1 == n && j + 1 == p) ? ");" : ",";
    }
  }
  int rc = objDB.ExecSQL(sql.c_str());
  if (rc == SQLITE_OK &&
      (table == "PatientMeasureDB" || table == "PatientCalculateDB" || table == "PatientInforDB")) {
    EnsurePatientIndexes();
  }
  if (IsQcTable(table)) {
    // Adds QCID to a table made before it existed; fails harmlessly when the
    // column is there.
    const std::string alter = "ALTER TABLE \"" + table + "\" ADD COLUMN QCID TEXT DEFAULT 'NULL' ";
    rc = objDB.ExecSQL(alter.c_str());
  }
  return rc;
}

int DataAbstract::data_del(std::string key, std::string table) {
  if (!KnownTable(table)) return 0;
  const std::string column = table == "SecurityDB" ? "OperatorID" : "Accession";
  const std::string sql = "DELETE FROM " + table + " WHERE " + column + " = ?1";
  return objDB.ExecSQL(sql.c_str(), {key}) == SQLITE_OK ? 1 : 0;
}

bool DataAbstract::TableMissing(const std::string& table) {
  YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT COUNT(1) FROM sqlite_master WHERE type = 'table' AND name = ?1", {table});
  if (t.Failed() || t.GetRowCount() < 1) return false;
  t.GoRow(0);
  return t.GetIntValue(0) == 0;
}

int DataAbstract::JudgeDBEmpty(std::string table) {
  if (!KnownTable(table)) return 1;
  YOZ::CSqlite3Table t = objDB.QuerySQL(("SELECT COUNT(1) FROM " + table).c_str());
  if (t.Failed()) return TableMissing(table) ? 1 : -1;
  if (t.GetRowCount() < 1 || t.GetColCount() < 1) return 1;
  t.GoRow(0);
  return t.GetIntValue(0) < 1 ? 1 : 0;
}

bool DataAbstract::delete_db(std::string table) {
  if (!KnownTable(table)) return false;
  // A table not made yet is as good as dropped.
  return objDB.ExecSQL(("DROP TABLE IF EXISTS " + table).c_str()) == SQLITE_OK;
}

int DataAbstract::read_file(std::string path, int, char*) {
  FILE* fp = host::Fopen(path, "r");
  if (fp == nullptr) return -1;
  char chunk[1000];
  int total = 0;
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, fp);
    if (got == 0) break;
    total += static_cast<int>(got);
  }
  std::fclose(fp);
  return total;
}

}  // namespace database
