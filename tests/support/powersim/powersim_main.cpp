// The power board stand-in as a program, for the run command: serves the
// root's SPI socket until killed. SIGUSR1 presses the power key. Like the
// board, it cuts the power (the program is killed) once it has acknowledged
// the power-off frame: after --cut-after milliseconds (1000; -1 never).
//   --events FIFO  each line written into the FIFO is an event the board plays
//                  at its next status reply (scripts/board.sh writes them):
//                    power-key         the power key is pressed
//                    battery-low       mains gone, the battery nearly empty
//                    mains             mains back, the battery as at the start
//                    power-fault BITS  the power state's fault bits (0x01 ..
//                                      0x10, 0x40; 0 clears them)
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "EventLines.h"
#include "PowerSim.h"

namespace {
volatile std::sig_atomic_t g_key = 0;
volatile std::sig_atomic_t g_stop = 0;
void OnKey(int) { g_key = 1; }
void OnStop(int) { g_stop = 1; }

// The status the board reports, with the start's as the mains state.
struct Status {
  int power = 0x20, battery = 0x64;
  int mainsPower = 0x20, mainsBattery = 0x64;
};

// Power state bits: 0x20 external power; the fault bits are 0x5F. Battery
// state: 0x20 present, 0x80 low, level in the low three bits.
std::string Play(const std::string& line, Status& st, powersim::PowerSim& sim) {
  const std::string name = line.substr(0, line.find(' '));
  const std::string arg = line.size() > name.size() ? line.substr(name.size() + 1) : std::string();
  if (name == "power-key" && arg.empty()) {
    sim.RaiseInterrupt(1);
    return std::string();
  }
  if (name == "battery-low" && arg.empty()) {
    st.power &= ~0x20;
    st.battery = 0x20 | 0x80;
  } else if (name == "mains" && arg.empty()) {
    st.power = (st.power & 0x5F) | (st.mainsPower & 0x20);
    st.battery = st.mainsBattery;
  } else if (name == "power-fault" && !arg.empty()) {
    char* end = nullptr;
    const long bits = std::strtol(arg.c_str(), &end, 0);
    if (*end != '\0' || bits < 0 || (bits & ~0x5FL) != 0) return "fault bits are 0x01 to 0x10 and 0x40";
    st.power = (st.power & 0x20) | static_cast<int>(bits);
  } else {
    return "no power-board event \"" + line + "\"";
  }
  sim.SetStatus(st.power, st.battery);
  return std::string();
}
}  // namespace

int main(int argc, char** argv) {
  Status st;
  int cutAfter = 1000;
  std::string events;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--power")) st.power = static_cast<int>(std::strtol(argv[++i], nullptr, 0));
    else if (!std::strcmp(argv[i], "--battery")) st.battery = static_cast<int>(std::strtol(argv[++i], nullptr, 0));
    else if (!std::strcmp(argv[i], "--cut-after")) cutAfter = static_cast<int>(std::strtol(argv[++i], nullptr, 0));
    else if (!std::strcmp(argv[i], "--events")) events = argv[++i];
  }
  st.mainsPower = st.power;
  st.mainsBattery = st.battery;
  if (!std::getenv("QUVO_ROOT")) {
    std::fprintf(stderr, "powersim: QUVO_ROOT must name the instrument root\n");
    return 2;
  }
  // Before the socket is there: a caller may signal us as soon as it sees it.
  std::signal(SIGUSR1, OnKey);
  std::signal(SIGTERM, OnStop);
  std::signal(SIGINT, OnStop);
  powersim::PowerSim sim;
  sim.SetStatus(st.power, st.battery);
  sim.SetPowerCut(cutAfter);
  if (!sim.Start()) {
    std::perror("powersim: cannot serve the SPI socket");
    return 1;
  }
  EventLines lines;
  if (!events.empty() && !lines.Open(events)) {
    std::fprintf(stderr, "powersim: cannot read events from %s\n", events.c_str());
    sim.Stop();
    return 1;
  }
  while (!g_stop) {
    lines.Poll(100, [&](const std::string& line) {
      const std::string refused = Play(line, st, sim);
      // The run command's log echoes each event, so scripts/board.sh can tell.
      if (refused.empty())
        std::printf("event: %s\n", line.c_str());
      else
        std::printf("event refused: %s: %s\n", line.c_str(), refused.c_str());
      std::fflush(stdout);
    });
    if (g_key) {
      g_key = 0;
      sim.RaiseInterrupt(1);
    }
  }
  sim.Stop();
  return 0;
}
