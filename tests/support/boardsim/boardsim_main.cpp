// boardsim: plays the measuring board on a pseudo-terminal linked at the root's
// serial port, so the program can run whole samples on a PC.
//   boardsim [--device /dev/ttyS1] [--speed F] [--scenario interactive|patient|
//             qc|qc-failed-calibration|cancel|unexpected-card|human-card|
//             version-diagnose|external-simulator|instrument]
// The device is a logical path resolved under QUVO_ROOT. "interactive" (the
// default) is the instrument a person uses: it answers the start-up queries,
// versions and diagnose runs, and plays each patient run at F times the
// board's pace (default 4: a run takes about forty seconds; 1 is the board's
// own minutes). "instrument" answers at once with the scripted patient run's
// reports. Each frame received is printed as one line of hexadecimal bytes.
#include <csignal>
#include <cstdio>
#include <cstdlib>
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
  std::string name = "interactive";
  double speed = 4.0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--device") && i + 1 < argc) {
      device = argv[++i];
    } else if (!std::strcmp(argv[i], "--scenario") && i + 1 < argc) {
      name = argv[++i];
    } else if (!std::strcmp(argv[i], "--speed") && i + 1 < argc) {
      speed = std::strtod(argv[++i], nullptr);
      if (!(speed > 0.0) || speed > 1000.0) {
        std::fprintf(stderr, "boardsim: --speed wants a factor above 0 and at most 1000\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage: boardsim [--device PATH] [--speed F] [--scenario NAME]\n");
      return 2;
    }
  }
  boardsim::Scenario s;
  if (name == "interactive") {
    s = boardsim::scenario::Interactive(speed);
  } else if (name == "instrument") {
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
