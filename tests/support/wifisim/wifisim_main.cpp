// The Wi-Fi module stand-in as a program, for the run command: plays the
// scenario file given with --scenario on the root's SPI socket until killed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "WifiSim.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnStop(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  const char* file = nullptr;
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "--scenario")) file = argv[++i];
  if (!std::getenv("QUVO_ROOT")) {
    std::fprintf(stderr, "wifisim: QUVO_ROOT must name the instrument root\n");
    return 2;
  }
  std::string text;
  if (file != nullptr) {
    std::ifstream in(file);
    if (!in) {
      std::fprintf(stderr, "wifisim: cannot read %s\n", file);
      return 2;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  std::string error;
  wifisim::Scenario scenario = wifisim::ParseScenario(text, &error);
  if (!error.empty()) std::fputs(error.c_str(), stderr);
  // Before the socket is there: a caller may stop us as soon as it sees it.
  std::signal(SIGTERM, OnStop);
  std::signal(SIGINT, OnStop);
  wifisim::WifiSim sim;
  if (!sim.Start(scenario)) {
    std::perror("wifisim: cannot serve the SPI socket");
    return 1;
  }
  while (!g_stop) usleep(100000);
  sim.Stop();
  return 0;
}
