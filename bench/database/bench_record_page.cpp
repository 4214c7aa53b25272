// One page of the patient record list (row count, page statement, the lines
// built cell by cell into the list) on a full PatientMeasureDB of 10,000
// samples, for the month window and for a date plus patient-ID search, first
// page and page 200 (of the search, the last it has), beside the same
// statements run in raw SQLite (prepared, bound, stepped, texts copied out)
// in the same run. Without a display it runs itself on a private Xvfb.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "CSqlite3DB.h"
#include "DataAbstract.h"
#include "HostFile.h"
#include "PatientDatDatabase.h"
#include "QuvoMwBrowser.h"

namespace {

int64_t NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::string Stamp(time_t t) {
  struct tm local {};
  localtime_r(&t, &local);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string ReadAll(const char* path) {
  std::string out;
  FILE* in = std::fopen(path, "rb");
  if (in == nullptr) return out;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) out.append(buf, n);
  std::fclose(in);
  return out;
}

// The same statements the list runs, in raw SQLite: the count, then the page.
int64_t RawPage(sqlite3* db, const std::string& count, const std::string& page, const std::vector<std::string>& values,
                std::vector<std::string>& cells) {
  const int64_t t0 = NowNs();
  for (const std::string* sql : {&count, &page}) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql->c_str(), -1, &st, nullptr);
    for (size_t i = 0; i < values.size(); ++i)
      sqlite3_bind_text(st, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const unsigned char* v = sqlite3_column_text(st, c);
        cells.emplace_back(v ? reinterpret_cast<const char*>(v) : "");
      }
    }
    sqlite3_finalize(st);
  }
  return NowNs() - t0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("QUVO_BENCH_NESTED")) {
    setenv("QUVO_BENCH_NESTED", "1", 1);
    execl("/bin/bash", "bash", QUVO_GUI_RUN, argv[0], static_cast<char*>(nullptr));
  }
  (void)argc;
  char dir[] = "/tmp/quvo-bench-page-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  setenv("QUVO_ROOT", dir, 1);
  host::MkdirP("/home/quvo/data");
  if (!host::WriteFileAtomic("/home/quvo/data/TempData.xml", ReadAll(QUVO_FACTORY_TEMPDATA))) return 1;
  if (objDB.Open("/home/quvo/data/information.db") != 0) return 1;
  fl_open_display();

  database::PatientDatDatabase store;
  for (const char* t : {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"}) store.creat_table(t);
  // 10,000 samples, one every 4 minutes back from now (about 28 days, all in
  // the month window); every tenth of patient "P7".
  const time_t now = time(nullptr);
  objDB.ExecSQL("BEGIN");
  std::string insert = "INSERT INTO PatientMeasureDB VALUES (?1";
  for (int c = 2; c <= 75; ++c) insert += ",?" + std::to_string(c);
  insert += ")";
  for (int s = 1; s <= 10000; ++s) {
    std::vector<std::string> row(75, "1.234");
    row[0] = Stamp(now - 240L * s);
    row[1] = s % 10 == 0 ? "P7" : "P" + std::to_string(s);
    row[2] = "op";
    row[3] = std::to_string(s);
    row[4] = "Arterial";
    objDB.ExecSQL(insert.c_str(), row);
  }
  objDB.ExecSQL("COMMIT");

  Fl_Window win(0, 0, 800, 430);
  new Fl_Box(0, 0, 800, 50);
  new Fl_Box(10, 54, 500, 34);
  widget::QuvoMwBrowser* list = new widget::QuvoMwBrowser(10, 115, 780, 245);
  win.end();
  list->table_name("PatientMeasureDB");
  database::DataAbstract::browser = list;

  const std::string monthAgo = Stamp(now - 27L * 86400 - 23 * 3600);
  struct Case {
    const char* name;
    bool search;
    int page;
  };
  const Case cases[] = {{"month window, page 1", false, 1},
                        {"month window, page 200", false, 200},
                        {"date + patient-ID search, page 1", true, 1},
                        {"date + patient-ID search, page 20 (its last)", true, 20}};
  const int rounds = 50;
  sqlite3* db = objDB.GetHandle();
  for (const Case& c : cases) {
    std::vector<std::string> values;
    std::string count, page;
    const std::string tail = " ORDER BY date DESC, rowid DESC LIMIT 50 OFFSET " + std::to_string(50 * (c.page - 1));
    if (c.search) {
      const std::string where = " FROM PatientMeasureDB WHERE PatientID = ?1 AND Date >= ?2 AND Date <= ?3";
      values = {"P7", Stamp(now - 40L * 86400).substr(0, 10) + " 00:00:00", Stamp(now).substr(0, 10) + " 23:59:59"};
      database::DataAbstract::SetSearch(true, "SELECT *" + where, values);
      count = "SELECT COUNT(1)" + where;
      page = "SELECT *" + where + tail;
    } else {
      database::DataAbstract::SetSearch(false);
      values = {monthAgo, Stamp(now)};
      count = "SELECT COUNT(1) FROM PatientMeasureDB WHERE Date >= ?1 AND Date <= ?2";
      page = "SELECT * FROM PatientMeasureDB WHERE Date >= ?1 AND Date <= ?2" + tail;
    }
    int64_t listed = 0, raw = 0;
    int lines = 0;
    for (int r = 0; r < rounds; ++r) {
      database::DataAbstract::cur_page = c.page;
      const int64_t t0 = NowNs();
      database::DataAbstract::view_query(list, "PatientMeasureDB");
      listed += NowNs() - t0;
      lines = list->size();
      std::vector<std::string> cells;
      raw += RawPage(db, count, page, values, cells);
    }
    const double listUs = listed / 1000.0 / rounds, rawUs = raw / 1000.0 / rounds;
    std::printf("%-46s list %8.1f us  raw SQLite %8.1f us  ratio %.2f  (%d lines)\n", c.name, listUs, rawUs,
                rawUs > 0 ? listUs / rawUs : 0.0, lines);
  }
  database::DataAbstract::SetSearch(false);
  objDB.Close();
  host::RemovePath("/home", true);
  rmdir(dir);
  return 0;
}
