// The short form of unit_tr (both units read from the settings on each call)
// over one record-list page, 37 parameters x 50 rows, beside the same number
// of bare snprintf calls in the same run. Some current units differ from the
// defaults so that real conversions run.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "CYozSingleton.h"
#include "MeasureCommon.h"
#include "UnitTranslate.h"
#include "XmlDocuments.h"

namespace {

// Monotonic time, so a change of the wall clock during a run cannot distort a difference of two
// readings.
int64_t NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool Copy(const std::string& from, const std::string& to) {
  FILE* in = std::fopen(from.c_str(), "rb");
  if (in == nullptr) return false;
  FILE* out = std::fopen(to.c_str(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    return false;
  }
  char buf[8192];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) ok = ok && std::fwrite(buf, 1, n, out) == n;
  std::fclose(in);
  // The close comes first in the condition so that it also runs after a short write; buffered
  // bytes reach the file only here, so its result counts as part of the copy.
  return std::fclose(out) == 0 && ok;
}

}  // namespace

int main() {
  // A writable array, since mkdtemp replaces the X's in place.
  char dir[] = "/tmp/quvo-bench-units-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  setenv("QUVO_ROOT", dir, 1);
  const std::string root(dir);
  // mkdir makes one level at a time, so parents stand before their children.
  for (const char* d : {"/home", "/home/quvo", "/home/quvo/data"}) mkdir((root + d).c_str(), 0700);
  const std::string setupFile = root + "/home/quvo/data/SysSetup.xml";
  if (!Copy(QUVO_FACTORY_SYSSETUP, setupFile)) {
    std::fprintf(stderr, "cannot stage the settings document\n");
    return 1;
  }
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  setup->SetCurOptIndex("Unit|pO2", 1);
  setup->SetCurOptIndex("Unit|pCO2", 1);
  setup->SetCurOptIndex("Unit|Glu", 1);
  setup->SetCurOptIndex("Unit|Hct", 1);
  setup->SetCurOptIndex("Unit|tHbest", 1);

  // 13 measured and 24 calculated names, 37 in all; both arrays must hold at least that many
  // entries.
  std::vector<std::string> names(measure_para, measure_para + 13);
  names.insert(names.end(), calculate_para, calculate_para + 24);
  const int kRows = 50;
  // Row by row, so values[i] belongs to names[i % 37]: i = 40 is row 1, parameter 3, 1.0 + 0.37 +
  // 0.33, the text "1.700000".
  std::vector<std::string> values;
  for (int r = 0; r < kRows; ++r)
    for (size_t p = 0; p < names.size(); ++p) values.push_back(std::to_string(1.0 + 0.37 * r + 0.11 * p));

  const int kPages = 200;
  // Sums the result lengths and is printed at the end, so the compiler cannot drop the measured
  // calls.
  size_t sink = 0;
  // The first page fills the settings caches; it is not timed.
  for (size_t i = 0; i < values.size(); ++i) sink += UnitTranslate::unit_tr(names[i % names.size()], values[i]).size();

  int64_t t0 = NowNs();
  for (int page = 0; page < kPages; ++page)
    for (size_t i = 0; i < values.size(); ++i)
      sink += UnitTranslate::unit_tr(names[i % names.size()], values[i]).size();
  int64_t unitNs = NowNs() - t0;

  char buf[64];
  t0 = NowNs();
  for (int page = 0; page < kPages; ++page)
    for (size_t i = 0; i < values.size(); ++i) {
      // The baseline parses the text too, so its figure is strtod plus snprintf. The largest value
      // is 23.09, far within buf.
      double v = std::strtod(values[i].c_str(), nullptr);
      sink += static_cast<size_t>(std::snprintf(buf, sizeof buf, "%.2f", v));
    }
  int64_t bareNs = NowNs() - t0;

  // 200 pages of 1850 values, 370,000 calls in each loop; 74,000,000 ns would print as 200
  // ns/value and 0.37 ms a page.
  const double calls = static_cast<double>(kPages) * static_cast<double>(values.size());
  std::printf("page: %zu parameters x %d rows, %d pages (checksum %zu)\n", names.size(), kRows, kPages, sink);
  std::printf("unit_tr short form %.0f ns/value, bare snprintf %.0f ns/value, ratio %.1f\n", unitNs / calls,
              bareNs / calls, static_cast<double>(unitNs) / static_cast<double>(bareNs));
  std::printf("one page: unit_tr %.2f ms, snprintf %.3f ms\n", unitNs / 1e6 / kPages, bareNs / 1e6 / kPages);
  std::remove(setupFile.c_str());
  // rmdir takes only empty folders, so the file goes first and then the deepest folder.
  for (const char* d : {"/home/quvo/data", "/home/quvo", "/home"}) rmdir((root + d).c_str());
  rmdir(dir);
  return 0;
}
