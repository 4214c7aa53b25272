// Rendering a 60-line sample report into the report bitmap file, against the
// time the printer line needs for the resulting dot lines (each row is a
// 3-byte header and 48 data bytes; 10 bits a byte at 115200 baud), measured in
// the same run. Once with the face loaded for every render (as the printer
// thread does by default) and once with the face kept between renders.
// Target: ratio below 0.1.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "PrinterReport.h"

namespace {

double NowS() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::string SampleReport() {
  const char* names[] = {"pH", "pCO2", "pO2", "Na+", "K+", "Cl-", "iCa", "Glu", "Lac", "Hct", "cHCO3", "BE(ecf)"};
  std::string text = "((0))Patient ID((18))20260101-0042\n((0))Species((18))Canine\n((0))------------------------\n";
  for (int i = 0; text.size() < 4096 && i < 57; ++i) {
    const char* n = names[i % 12];
    text += "((0))" + std::string(n) + "((17))" + std::to_string(100 + i) + "." + std::to_string(i % 10) +
            ((i % 5) ? "" : "((27))H") + "((34))mmol/L\n";
  }
  return text;
}

double RenderSeconds(const std::string& text, int runs, long* rows) {
  double total = 0;
  for (int i = 0; i < runs; ++i) {
    ::unlink((std::string(std::getenv("QUVO_ROOT")) + "/tmp/report.bin").c_str());
    double t0 = NowS();
    device::CPrinterReport r;
    bool ok = r.CreateReport(text);
    total += NowS() - t0;
    if (!ok) {
      std::fprintf(stderr, "render failed\n");
      std::exit(1);
    }
  }
  struct stat st;
  std::string file = std::string(std::getenv("QUVO_ROOT")) + "/tmp/report.bin";
  *rows = ::stat(file.c_str(), &st) == 0 ? static_cast<long>(st.st_size / 48) : 0;
  return total / runs;
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/quvo-bench-print-XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) return 1;
  std::string root = tmpl;
  ::setenv("QUVO_ROOT", root.c_str(), 1);
  ::mkdir((root + "/tmp").c_str(), 0755);
  ::mkdir((root + "/home").c_str(), 0755);
  ::mkdir((root + "/home/quvo").c_str(), 0755);
  ::mkdir((root + "/home/quvo/Template").c_str(), 0755);
  if (::symlink(QUVO_REPORT_FONT_SOURCE, (root + "/home/quvo/Template/simsun.ttf").c_str()) != 0) return 1;

  const std::string text = SampleReport();
  const int runs = 20;
  long rows = 0;
  RenderSeconds(text, 2, &rows);  // warm the page cache
  double uncached = RenderSeconds(text, runs, &rows);
  device::CPrinterReport::UseCachedFace(true);
  RenderSeconds(text, 1, &rows);
  double cached = RenderSeconds(text, runs, &rows);
  device::CPrinterReport::UseCachedFace(false);
  double line = static_cast<double>(rows) * (3 + 48) * 10 / 115200.0;

  std::printf("report of 60 lines: %ld dot rows, line time %.3f s\n", rows, line);
  std::printf("render, face loaded per render: %.4f s  ratio %.4f (target < 0.1)\n", uncached, uncached / line);
  std::printf("render, face kept:              %.4f s  ratio %.4f (target < 0.1)\n", cached, cached / line);
  std::string cleanup = root + "/tmp/report.bin";
  ::unlink(cleanup.c_str());
  ::unlink((root + "/home/quvo/Template/simsun.ttf").c_str());
  ::rmdir((root + "/home/quvo/Template").c_str());
  ::rmdir((root + "/home/quvo").c_str());
  ::rmdir((root + "/home").c_str());
  ::rmdir((root + "/tmp").c_str());
  ::rmdir(root.c_str());
  return 0;
}
