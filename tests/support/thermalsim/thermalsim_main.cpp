// thermalsim: plays the thermal printer on a pseudo-terminal linked at the
// root's serial port and saves each print-out as a PNG.
//   thermalsim [--device /dev/ttyS4] [--out DIR] [--script ready|silent|answer-once|paper-out:N|busy:N]
// The device is a logical path resolved under QUVO_ROOT; print-outs are written
// to DIR (a host folder, default the working folder) as printout-N.png, and a
// line naming each file is printed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "ThermalSim.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  std::string device = "/dev/ttyS4";
  std::string out = ".";
  std::string script = "ready";
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--device") && i + 1 < argc) {
      device = argv[++i];
    } else if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
      out = argv[++i];
    } else if (!std::strcmp(argv[i], "--script") && i + 1 < argc) {
      script = argv[++i];
    } else {
      std::fprintf(stderr, "usage: thermalsim [--device PATH] [--out DIR] [--script ready|silent|answer-once|paper-out:N|busy:N]\n");
      return 2;
    }
  }
  thermalsim::Script s;
  if (script == "silent") {
    s.mode = thermalsim::Script::kSilent;
  } else if (script == "answer-once") {
    s.mode = thermalsim::Script::kAnswerOnce;
  } else if (script.rfind("paper-out:", 0) == 0) {
    s.mode = thermalsim::Script::kPaperOutAfter;
    s.rows = std::atoi(script.c_str() + 10);
  } else if (script.rfind("busy:", 0) == 0) {
    s.mode = thermalsim::Script::kBusyRows;
    s.rows = std::atoi(script.c_str() + 5);
  }
  // Before the device link is there: a caller may stop us as soon as it sees it.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  thermalsim::ThermalSim sim;
  if (!sim.Open(device)) {
    std::fprintf(stderr, "thermalsim: cannot link a pseudo-terminal at %s\n", device.c_str());
    return 1;
  }
  sim.SetScript(s);
  sim.OnPrintout([&out](size_t index, const std::vector<std::string>& rows) {
    std::string path = out + "/printout-" + std::to_string(index + 1) + ".png";
    bool ok = thermalsim::ThermalSim::SavePng(path, rows);
    std::printf("%s %s (%zu rows)\n", ok ? "saved" : "not saved", path.c_str(), rows.size());
    std::fflush(stdout);
  });
  sim.Start();
  std::printf("thermalsim: on %s (%s)\n", device.c_str(), sim.slaveName().c_str());
  std::fflush(stdout);
  while (!g_stop) ::usleep(100000);
  sim.Stop();
  return 0;
}
