// boardsim: plays the measuring board on a pseudo-terminal linked at the root's
// serial port, so the program can run whole samples on a PC.
//   boardsim [--device /dev/ttyS1] [--scenario patient|qc-failed-calibration|
//             cancel|unexpected-card|human-card|version-diagnose|instrument]
// The device is a logical path resolved under QUVO_ROOT. "instrument" (the
// default) answers patient runs, versions and diagnose runs alike. Each frame
// received is printed as one line of hexadecimal bytes.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "BoardSim.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  std::string device = "/dev/ttyS1";
  std::string name = "instrument";
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--device") && i + 1 < argc) {
      device = argv[++i];
    } else if (!std::strcmp(argv[i], "--scenario") && i + 1 < argc) {
      name = argv[++i];
    } else {
      std::fprintf(stderr, "usage: boardsim [--device PATH] [--scenario NAME]\n");
      return 2;
    }
  }
  boardsim::Scenario s;
  if (name == "instrument") {
    s = boardsim::scenario::PatientRun();
    for (const boardsim::Rule& r : boardsim::scenario::VersionAndDiagnose().rules) s.rules.push_back(r);
    s.name = name;
  } else {
    s = boardsim::scenario::ByName(name);
  }
  boardsim::BoardSim sim;
  if (!sim.Open(device)) {
    std::fprintf(stderr, "boardsim: cannot link a pseudo-terminal at %s\n", device.c_str());
    return 1;
  }
  sim.SetScenario(s);
  sim.OnCommand([](const std::string& body) {
    std::printf("%s\n", boardsim::Hex(body).c_str());
    std::fflush(stdout);
  });
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  sim.Start();
  std::printf("boardsim: %s on %s (%s)\n", s.name.c_str(), device.c_str(), sim.slaveName().c_str());
  std::fflush(stdout);
  while (!g_stop) ::usleep(100000);
  sim.Stop();
  return 0;
}
