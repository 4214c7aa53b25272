// One patient sample stored through patientdat_insert (three staged inserts,
// each with its table check and row count) into a store of 9,999 samples,
// beside three prepared INSERTs of the same rows in raw SQLite in the same run.
// The sample is removed again after each round, untimed, so the store stays
// below its warning count.
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "CSqlite3DB.h"
#include "CYozSingleton.h"
#include "HostFile.h"
#include "MeasureCommon.h"
#include "PatientDatDatabase.h"
#include "XmlDocuments.h"

namespace {

int64_t NowNs() {
  // The monotonic clock is not moved when the system time is set, so differences stay valid.
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// These three arrays run in parallel: one table index picks the name, the column count and the
// zero-based accession column, so their order must change together.
const char* const kTables[3] = {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"};
const int kWidths[3] = {75, 49, 61};
const int kAccessionColumn[3] = {3, 0, 1};

std::vector<std::string> Row(int table, const std::string& accession) {
  std::vector<std::string> row(kWidths[table], "1.234");
  row[kAccessionColumn[table]] = accession;
  // Table 1 keeps its accession in column 0, so writing the date there would overwrite it.
  if (table != 1) row[0] = "2025-06-10 08:00:00";
  return row;
}

// patientdat_insert() takes no arguments, so the sample is put into the shared TempData instance
// beforehand. Once is enough, as each round stores the same values.
void StageSample(const std::string& accession) {
  TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
  temp->SetStringNodeValue("PatientMeasureDB|Date", "2025-06-10 08:00:00");
  temp->SetStringNodeValue("PatientMeasureDB|Accession", accession);
  temp->SetStringNodeValue("PatientCalculateDB|Accession", accession);
  temp->SetStringNodeValue("PatientInforDB|Date", "2025-06-10 08:00:00");
  temp->SetStringNodeValue("PatientInforDB|Accession", accession);
  for (int i = 0; i < 13; ++i) temp->SetStringNodeValue("PatientMeasureDB|" + measure_para[i] + "|Result", "1.234");
  for (int i = 0; i < 24; ++i) temp->SetStringNodeValue("PatientCalculateDB|" + calculate_para[i] + "|Result", "1.234");
}

}  // namespace

int main() {
  char dir[] = "/tmp/quvo-bench-patient-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  // Must come before the first host:: call: the /home/quvo paths below, and the recursive removal
  // of /home at the end, are meant to resolve inside this temporary folder.
  setenv("QUVO_ROOT", dir, 1);
  std::string factory;
  {
    FILE* in = std::fopen(QUVO_FACTORY_TEMPDATA, "rb");
    if (in == nullptr) return 1;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) factory.append(buf, n);
    std::fclose(in);
  }
  host::MkdirP("/home/quvo/data");
  if (!host::WriteFileAtomic("/home/quvo/data/TempData.xml", factory)) return 1;
  if (objDB.Open("/home/quvo/data/information.db") != 0) return 1;

  database::PatientDatDatabase store;
  for (const char* t : kTables) store.creat_table(t);
  // One transaction around the 29,997 inserts; otherwise SQLite would commit each by itself and
  // the filling would take far longer.
  objDB.ExecSQL("BEGIN");
  for (int s = 1; s <= 9999; ++s) {
    for (int t = 0; t < 3; ++t) {
      std::string sql = std::string("INSERT INTO ") + kTables[t] + " VALUES (";
      for (int c = 0; c < kWidths[t]; ++c) sql += c ? ",?" : "?";
      objDB.ExecSQL((sql + ")").c_str(), Row(t, std::to_string(s)));
    }
  }
  objDB.ExecSQL("COMMIT");

  const int rounds = 200;
  // The first accession after the stored 1 to 9999, so the delete after each round does not touch
  // the filled samples.
  const std::string accession = "10000";
  StageSample(accession);

  int64_t staged = 0;
  for (int r = 0; r < rounds; ++r) {
    const int64_t t0 = NowNs();
    database::PatientDatDatabase::patientdat_insert();
    staged += NowNs() - t0;
    database::PatientDatDatabase::delete_patdat_item(accession);
  }

  // The baseline uses the store's own connection, so both sides write to the same database under
  // the same settings.
  sqlite3* db = objDB.GetHandle();
  sqlite3_stmt* stmts[3];
  for (int t = 0; t < 3; ++t) {
    std::string sql = std::string("INSERT INTO ") + kTables[t] + " VALUES (";
    for (int c = 0; c < kWidths[t]; ++c) sql += c ? ",?" : "?";
    sqlite3_prepare_v2(db, (sql + ")").c_str(), -1, &stmts[t], nullptr);
  }
  // Built ahead of the loop so that making the strings is not timed.
  std::vector<std::string> rows[3] = {Row(0, accession), Row(1, accession), Row(2, accession)};
  int64_t raw = 0;
  for (int r = 0; r < rounds; ++r) {
    const int64_t t0 = NowNs();
    for (int t = 0; t < 3; ++t) {
      // SQLite numbers its parameters from 1, the row vector from 0.
      for (int c = 0; c < kWidths[t]; ++c)
        sqlite3_bind_text(stmts[t], c + 1, rows[t][c].c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(stmts[t]);
      // A statement that has been stepped must be reset before new values can be bound to it in
      // the next round.
      sqlite3_reset(stmts[t]);
    }
    raw += NowNs() - t0;
    database::PatientDatDatabase::delete_patdat_item(accession);
  }
  // Finalized before objDB.Close(), as SQLite cannot fully close a connection that still has
  // prepared statements.
  for (sqlite3_stmt* s : stmts) sqlite3_finalize(s);

  // Nanoseconds over all rounds become microseconds per sample: 60,000,000 ns over 200 rounds
  // gives 300 us.
  const double stagedUs = staged / 1000.0 / rounds;
  const double rawUs = raw / 1000.0 / rounds;
  std::printf("store one sample (3 staged inserts with counts, 9,999 stored): %.1f us\n", stagedUs);
  std::printf("baseline, 3 prepared raw INSERTs of the same rows:            %.1f us\n", rawUs);
  std::printf("ratio: %.2f\n", rawUs > 0 ? stagedUs / rawUs : 0.0);
  objDB.Close();
  host::RemovePath("/home", true);
  rmdir(dir);
  return 0;
}
