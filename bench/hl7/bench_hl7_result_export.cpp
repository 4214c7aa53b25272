// One result export as the patient store runs it (the exporter reads the rule
// files and code tables, hands a 66-row patient record to the item interface
// and encodes twice: measure, then write) beside python3-hl7 parsing and
// serialising the same ER7 text, in the same run. Also prints the share of an
// export spent reading rules and tables, and the heap and resident size after
// 1,000 and after 10,000 exports (they must not grow), and the heap the built
// message takes beside the length of its text.
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "ExportReportHL7.h"
#include "HL7Item.h"
#include "HL7Rules.h"
#include "SMeasureData.h"

// Live and highest live heap bytes taken through operator new (one thread).
static size_t g_liveBytes = 0;
static size_t g_peakBytes = 0;

void* CountedNew(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  g_liveBytes += malloc_usable_size(p);
  if (g_liveBytes > g_peakBytes) g_peakBytes = g_liveBytes;
  return p;
}

void CountedDelete(void* p) {
  if (p == nullptr) return;
  g_liveBytes -= malloc_usable_size(p);
  std::free(p);
}

void* operator new(size_t n) { return CountedNew(n); }
void* operator new[](size_t n) { return CountedNew(n); }
void operator delete(void* p) noexcept { CountedDelete(p); }
void operator delete[](void* p) noexcept { CountedDelete(p); }
void operator delete(void* p, size_t) noexcept { CountedDelete(p); }
void operator delete[](void* p, size_t) noexcept { CountedDelete(p); }

namespace {

int64_t NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

const char* kFiles[] = {"rules/datatypes.v24", "rules/segDefs.v24", "rules/msgRules.v24", "CodeSystem/HL70103",
                        "CodeSystem/HL70008"};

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
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) std::fwrite(buf, 1, n, out);
  std::fclose(in);
  return std::fclose(out) == 0;
}

long ResidentKb() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  long pages = 0, resident = 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// 26 measured, 10 calculated and 30 information rows: the largest record the
// tables hold beside a full information list.
void Fill(SMeasureData& d) {
  const std::string header[8] = {"0", "QUVO^q73", "20230705140309", "op1", "PAT-0042", "F", "S-000123", "Arterial"};
  for (int i = 0; i < 8; ++i) d.header[i] = header[i];
  d.measure_count = 26;
  d.calculate_count = 10;
  for (int r = 0; r < 36; ++r) {
    const std::string t[11] = {"ST", r < 26 ? "0" : "1", "Param" + std::to_string(r), std::to_string(100 + r) + ".25",
                               "mmol/L", "135^148", r % 7 == 0 ? "H" : "", r < 26 ? "Pass" : "", r < 26 ? "Pf" : "",
                               "20230705140309", "op1"};
    for (int k = 0; k < 11; ++k) d.result[r].text[k] = t[k];
  }
  d.info_count = 30;
  for (int e = 0; e < 30; ++e) {
    const std::string t[7] = {"ST", "2", "Field" + std::to_string(e), "value " + std::to_string(e), "",
                              "20230705140309", "op1"};
    for (int k = 0; k < 7; ++k) d.info[e][k] = t[k];
  }
}

// The highest heap the measuring pass of one export takes above what the rules
// and tables already hold: the built message (its segment tree and the records
// the item interface fills it from).
size_t MessageHeapBytes(SMeasureData& d, std::string& message) {
  database::ExportReportHL7 exporter;
  exporter.SetMSHData(&d);
  exporter.SetOBXDataSample(&d);
  const size_t before = g_liveBytes;
  g_peakBytes = before;
  EncodeHL7Mes(nullptr, 0);
  const size_t peak = g_peakBytes;
  exporter.EncodeData(&d, message);
  return peak - before;
}

int ExportOnce(SMeasureData& d, std::string& message) {
  database::ExportReportHL7 exporter;
  exporter.SetMSHData(&d);
  exporter.SetOBXDataSample(&d);
  return exporter.EncodeData(&d, message);
}

// python3-hl7 parsing and serialising the text `runs` times; ns per run, or a
// negative figure when python3-hl7 is not there or does not read 69 segments.
double PythonNsPerRun(const std::string& textPath, int runs) {
  const std::string outPath = textPath + ".ns";
  const std::string program =
      "import sys, time, hl7\n"
      "text = open(sys.argv[1], 'rb').read().decode('latin-1')\n"
      "runs = int(sys.argv[2])\n"
      "assert len(hl7.parse(text)) == 69  # MSH, PID, OBR and the 66 rows\n"
      "t0 = time.perf_counter_ns()\n"
      "for _ in range(runs):\n"
      "    str(hl7.parse(text))\n"
      "open(sys.argv[3], 'w').write(str((time.perf_counter_ns() - t0) / runs))\n";
  const std::string runsText = std::to_string(runs);
  pid_t pid = fork();
  if (pid == 0) {
    execl("/usr/bin/python3", "python3", "-c", program.c_str(), textPath.c_str(), runsText.c_str(), outPath.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  double ns = -1;
  if (FILE* f = std::fopen(outPath.c_str(), "r")) {
    if (std::fscanf(f, "%lf", &ns) != 1) ns = -1;
    std::fclose(f);
  }
  std::remove(outPath.c_str());
  return ns;
}

}  // namespace

int main() {
  char dir[] = "/tmp/quvo-bench-hl7-result-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  setenv("QUVO_ROOT", dir, 1);
  const std::string root = std::string(dir) + "/home/quvo/HL7v24";
  for (const char* sub : {"/home", "/home/quvo", "/home/quvo/HL7v24", "/home/quvo/HL7v24/rules",
                          "/home/quvo/HL7v24/CodeSystem", "/tmp"})
    ::mkdir((std::string(dir) + sub).c_str(), 0755);
  // Staged as installed files: last changed an hour ago, as on an instrument
  // (a file changed within the last seconds is read again at every export).
  const struct timespec installed[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
  for (const char* f : kFiles) {
    if (!Copy(std::string(QUVO_HL7_SOURCE_DIR) + "/" + f, root + "/" + f) ||
        ::utimensat(AT_FDCWD, (root + "/" + f).c_str(), installed, 0) != 0) {
      std::fprintf(stderr, "cannot stage %s\n", f);
      return 1;
    }
  }

  static SMeasureData d;
  Fill(d);
  std::string message;
  if (ExportOnce(d, message) <= 0 || message.empty()) {
    std::fprintf(stderr, "the export built no message\n");
    return 1;
  }

  const int kExports = 2000;
  int64_t t0 = NowNs();
  for (int i = 0; i < kExports; ++i)
    if (ExportOnce(d, message) <= 0) return 1;
  const double exportNs = static_cast<double>(NowNs() - t0) / kExports;

  // The reading share: the same rule and table reads the export starts with,
  // released as the writing encode releases them.
  t0 = NowNs();
  for (int i = 0; i < kExports; ++i) {
    if (!HL7Init()) return 1;
    CHL7ParseConfig::GetInstance()->ClearMap();
  }
  const double readNs = static_cast<double>(NowNs() - t0) / kExports;

  // The same reads with every file touched before each one (its change time
  // moves), so each is read from the file again: what every read cost before
  // unchanged files were kept.
  t0 = NowNs();
  for (int i = 0; i < kExports; ++i) {
    for (const char* f : kFiles) ::utimensat(AT_FDCWD, (root + "/" + f).c_str(), installed, 0);
    if (!HL7Init()) return 1;
    CHL7ParseConfig::GetInstance()->ClearMap();
  }
  const double rereadNs = static_cast<double>(NowNs() - t0) / kExports;

  const std::string textPath = std::string(dir) + "/tmp/message.er7";
  if (FILE* f = std::fopen(textPath.c_str(), "wb")) {
    std::fwrite(message.data(), 1, message.size(), f);
    std::fclose(f);
  }
  const double pythonNs = PythonNsPerRun(textPath, 2000);
  std::remove(textPath.c_str());

  const size_t messageHeap = MessageHeapBytes(d, message);

  // Memory: heap in use and resident size after 1,000 and after 10,000 exports.
  for (int i = 0; i < 1000; ++i) ExportOnce(d, message);
  const size_t heap1k = mallinfo2().uordblks;
  const long rss1k = ResidentKb();
  for (int i = 1000; i < 10000; ++i) ExportOnce(d, message);
  const size_t heap10k = mallinfo2().uordblks;
  const long rss10k = ResidentKb();

  std::printf("record: 66 rows (26 measured, 10 calculated, 30 information), ER7 text %zu bytes\n", message.size());
  if (pythonNs > 0)
    std::printf("export: %.1f us, python3-hl7 parse + serialise of the same text %.1f us, ratio %.2f\n",
                exportNs / 1000.0, pythonNs / 1000.0, exportNs / pythonNs);
  else
    std::printf("export: %.1f us, python3-hl7 missing or unable to read it: no baseline\n", exportNs / 1000.0);
  std::printf("rules and tables read: %.1f us of the export, share %.0f%%\n", readNs / 1000.0,
              100.0 * readNs / exportNs);
  std::printf("rules and tables read from the files (all touched first): %.1f us, ratio kept/read %.2f\n",
              rereadNs / 1000.0, readNs / rereadNs);
  std::printf("heap: built message %zu bytes for %zu bytes of text, ratio %.1f\n", messageHeap, message.size(),
              static_cast<double>(messageHeap) / static_cast<double>(message.size() ? message.size() : 1));
  std::printf("heap after 1,000 exports %zu bytes, after 10,000 %zu bytes, ratio %.3f\n", heap1k, heap10k,
              static_cast<double>(heap10k) / static_cast<double>(heap1k ? heap1k : 1));
  std::printf("resident after 1,000 exports %ld KB, after 10,000 %ld KB, ratio %.3f\n", rss1k, rss10k,
              static_cast<double>(rss10k) / static_cast<double>(rss1k > 0 ? rss1k : 1));

  for (const char* f : kFiles) std::remove((root + "/" + f).c_str());
  for (const char* sub : {"/home/quvo/HL7v24/rules", "/home/quvo/HL7v24/CodeSystem", "/home/quvo/HL7v24",
                          "/home/quvo", "/home", "/tmp"})
    ::rmdir((std::string(dir) + sub).c_str());
  ::rmdir(dir);
  // Growth between the two points is a leak: the export holds nothing between runs.
  return heap10k > heap1k + 4096 ? 2 : 0;
}
