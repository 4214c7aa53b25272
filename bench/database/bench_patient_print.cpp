// Printing "ALL" stored patient samples: per record, the sections composed
// from the three tables and the report queued to the printer thread, on a
// store of 10,000 samples beside the same on a store of 10, in the same run.
// With the accession indexes each record's lookups cost the same however
// many records the store holds, so the ratio stays near 1.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "HostFile.h"
#include "PatientDatDatabase.h"
#include "PrinterManager.h"

namespace {

int64_t NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::string ReadAll(const std::string& path) {
  std::string out;
  FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return out;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) out.append(buf, n);
  std::fclose(in);
  return out;
}

bool Copy(const std::string& from, const std::string& logical) {
  return host::WriteFileAtomic(logical, ReadAll(std::string(QUVO_INSTRUMENT_DIR) + from));
}

// One sample a minute from a fixed start, so "newest first" has an order.
std::string Stamp(int s) {
  const time_t t = 1767225600 + 60L * s;
  struct tm utc {};
  gmtime_r(&t, &utc);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

// count samples: pH, Na and Glu on the card, two calculated values.
void Seed(int count) {
  objDB.ExecSQL("DELETE FROM PatientMeasureDB");
  objDB.ExecSQL("DELETE FROM PatientCalculateDB");
  objDB.ExecSQL("DELETE FROM PatientInforDB");
  objDB.ExecSQL("BEGIN");
  auto insert = [](const char* table, const std::vector<std::string>& row) {
    std::string sql = std::string("INSERT INTO ") + table + " VALUES (?1";
    for (size_t c = 2; c <= row.size(); ++c) sql += ",?" + std::to_string(c);
    objDB.ExecSQL((sql + ")").c_str(), row);
  };
  for (int s = 1; s <= count; ++s) {
    const std::string acc = std::to_string(s);
    std::vector<std::string> m = {Stamp(s), "P" + acc, "op", acc, "Arterial"};
    for (int i = 0; i < 13; ++i)
      for (const char* v : {"7.400", "7.450", "7.350", "Pass", i == 0 || i == 3 || i == 7 ? "0" : "1"}) m.push_back(v);
    for (const char* v : {"", "", "", "LOT-1", ""}) m.push_back(v);
    insert("PatientMeasureDB", m);
    std::vector<std::string> c = {acc};
    for (int i = 0; i < 24; ++i) {
      c.push_back("24.0");
      c.push_back(i < 2 ? "0" : "1");
    }
    insert("PatientCalculateDB", c);
    std::vector<std::string> info = {Stamp(s), acc, "Arterial"};
    for (int i = 0; i < 29; ++i) {
      info.push_back(i == 2 ? "37.0" : "NUL");
      info.push_back("0");
    }
    insert("PatientInforDB", info);
  }
  objDB.ExecSQL("COMMIT");
}

// Microseconds per record of one "ALL" print.
double PerRecord(int count, int rounds) {
  int64_t total = 0;
  for (int r = 0; r < rounds; ++r) {
    const int64_t t0 = NowNs();
    database::PatientDatDatabase::PatientDat_basic_print("ALL");
    total += NowNs() - t0;
    // Let the printer thread empty its queue outside the measured time.
    while (!MxCheckTaskEmpty()) usleep(1000);
  }
  return total / 1000.0 / rounds / count;
}

}  // namespace

int main() {
  char dir[] = "/tmp/quvo-bench-print-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  setenv("QUVO_ROOT", dir, 1);
  host::MkdirP("/home/quvo/data");
  host::MkdirP("/home/quvo/Template/Thermos");
  host::MkdirP("/home/quvo/etc");
  bool ok = Copy("/home/quvo/etc/TempData.xml", "/home/quvo/data/TempData.xml") &&
            Copy("/home/quvo/etc/SysSetup.xml", "/home/quvo/data/SysSetup.xml") &&
            Copy("/home/quvo/etc/En.xml", "/home/quvo/etc/En.xml");
  for (const char* t : {"Head.xml", "PatientInfo.xml", "Measure.xml", "Range.xml"})
    ok = ok && Copy(std::string("/home/quvo/Template/Thermos/") + t, std::string("/home/quvo/Template/Thermos/") + t);
  if (!ok || objDB.Open("/home/quvo/data/information.db") != 0) return 1;
  YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|');
  MxPrinterInit();

  database::PatientDatDatabase store;
  for (const char* t : {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"}) store.creat_table(t);
  Seed(10);
  const double small = PerRecord(10, 200);
  Seed(10000);
  const double large = PerRecord(10000, 1);
  std::printf("\"ALL\" print per record: 10,000-record store %8.1f us  10-record store %8.1f us  ratio %.2f\n", large,
              small, small > 0 ? large / small : 0.0);
  objDB.Close();
  host::RemovePath("/home", true);
  rmdir(dir);
  return 0;
}
