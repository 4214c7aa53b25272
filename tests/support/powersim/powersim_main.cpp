// The power board stand-in as a program, for the run command: serves the
// root's SPI socket until killed. SIGUSR1 presses the power key. Like the
// board, it cuts the power (the program is killed) once it has acknowledged
// the power-off frame: after --cut-after milliseconds (1000; -1 never).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "PowerSim.h"

namespace {
volatile std::sig_atomic_t g_key = 0;
volatile std::sig_atomic_t g_stop = 0;
void OnKey(int) { g_key = 1; }
void OnStop(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  int power = 0x20, battery = 0x64, cutAfter = 1000;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--power")) power = static_cast<int>(std::strtol(argv[++i], nullptr, 0));
    else if (!std::strcmp(argv[i], "--battery")) battery = static_cast<int>(std::strtol(argv[++i], nullptr, 0));
    else if (!std::strcmp(argv[i], "--cut-after")) cutAfter = static_cast<int>(std::strtol(argv[++i], nullptr, 0));
  }
  if (!std::getenv("QUVO_ROOT")) {
    std::fprintf(stderr, "powersim: QUVO_ROOT must name the instrument root\n");
    return 2;
  }
  powersim::PowerSim sim;
  sim.SetStatus(power, battery);
  sim.SetPowerCut(cutAfter);
  if (!sim.Start()) {
    std::perror("powersim: cannot serve the SPI socket");
    return 1;
  }
  std::signal(SIGUSR1, OnKey);
  std::signal(SIGTERM, OnStop);
  std::signal(SIGINT, OnStop);
  while (!g_stop) {
    usleep(100000);
    if (g_key) {
      g_key = 0;
      sim.RaiseInterrupt(1);
    }
  }
  sim.Stop();
  return 0;
}
