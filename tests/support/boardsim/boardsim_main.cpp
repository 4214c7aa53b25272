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
//   --events FIFO  each line written into the FIFO names an event the board
//                  plays (scripts/board.sh writes them); --list-events prints
//                  the interactive board's event names, one a line.
//   --calculate T FIO2 RQ tHb MCHC M1 .. M13  prints the 24 values the board
//                  calculates from the patient's inputs and 13 measured
//                  values, one a line (tests check stored records by it).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include "BoardSim.h"
#include "EventLines.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  std::string device = "/dev/ttyS1";
  std::string name = "interactive";
  std::string events;
  double speed = 4.0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--calculate")) {
      if (argc - i - 1 != 18) {
        std::fprintf(stderr, "boardsim: --calculate wants 5 inputs and 13 measured values\n");
        return 2;
      }
      std::vector<float> v;
      for (int k = i + 1; k < argc; ++k) v.push_back(std::strtof(argv[k], nullptr));
      boardsim::scenario::PatientInputs in;
      in.temperature = v[0];
      in.fio2 = v[1];
      in.rq = v[2];
      in.thb = v[3];
      in.mchc = v[4];
      const std::vector<float> measured(v.begin() + 5, v.end());
      for (float f : boardsim::scenario::PlausibleCalculated(measured, in)) std::printf("%.3f\n", f);
      return 0;
    }
    if (!std::strcmp(argv[i], "--list-events")) {
      for (const auto& e : boardsim::scenario::Interactive(1.0).events) std::printf("%s\n", e.first.c_str());
      return 0;
    } else if (!std::strcmp(argv[i], "--events") && i + 1 < argc) {
      events = argv[++i];
    } else if (!std::strcmp(argv[i], "--device") && i + 1 < argc) {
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
      std::fprintf(stderr,
                   "usage: boardsim [--device PATH] [--speed F] [--scenario NAME] [--events FIFO] | --list-events\n");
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
  // Before the device link is there: a caller may stop us as soon as it sees it.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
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
  sim.Start();
  std::printf("boardsim: %s on %s (%s)\n", s.name.c_str(), device.c_str(), sim.slaveName().c_str());
  std::fflush(stdout);
  EventLines lines;
  if (!events.empty() && !lines.Open(events)) {
    std::fprintf(stderr, "boardsim: cannot read events from %s\n", events.c_str());
    sim.Stop();
    return 1;
  }
  while (!g_stop) {
    lines.Poll(100, [&sim](const std::string& line) {
      const std::string refused = sim.Event(line);
      if (refused.empty())
        std::printf("event: %s\n", line.c_str());
      else
        std::printf("event refused: %s: %s\n", line.c_str(), refused.c_str());
      std::fflush(stdout);
    });
  }
  sim.Stop();
  return 0;
}
