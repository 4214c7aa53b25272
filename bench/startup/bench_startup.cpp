// Start-up time from exec to the log-in screen mapped, and resident memory on
// the log-in screen, beside a bare FLTK program that maps one 800 x 480 window,
// measured in the same run on the same display. The program runs on a freshly
// staged instrument root without peers attached (its devices stay closed).
//
// Without a display it runs itself on a private Xvfb (tests/support/gui-run.sh).
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "MappedWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
  double seconds = -1;
  long rssKiB = -1;
};

long RssKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      long v = -1;
      in >> v;
      return v;
    }
    in.ignore(4096, '\n');
  }
  return -1;
}

// Starts argv, waits for the first top-level window of width w and height h to
// be mapped, lets it settle and reads its resident set.
Sample Measure(Display* dpy, const std::vector<std::string>& argv, int w, int h) {
  Window root = DefaultRootWindow(dpy);
  Sample s;
  const bench::Started started = bench::StartMapped(dpy, argv, w, h);
  const pid_t pid = started.pid;
  s.seconds = started.seconds;
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  s.rssKiB = RssKiB(pid);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  XSelectInput(dpy, root, NoEventMask);
  return s;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  if (!std::getenv("DISPLAY") && !std::getenv("QUVO_BENCH_NESTED")) {
    setenv("QUVO_BENCH_NESTED", "1", 1);
    execl("/bin/bash", "bash", QUVO_GUI_RUN, argv[0], argc > 1 ? argv[1] : "5", static_cast<char*>(nullptr));
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "bench_startup: no X display (run it under tests/support/gui-run.sh)\n");
    return 2;
  }
  char tmpl[] = "/tmp/quvo-bench-root-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string root = tmpl;
  std::string stage = "cp -a '" QUVO_INSTRUMENT_DIR "/.' '" + root + "/' && mkdir -p '" + root + "/dev' '" + root + "/tmp'";
  std::vector<double> appT, bareT, appM, bareM;
  for (int i = 0; i < runs; ++i) {
    // A fresh root each run, so every start does the whole first-start bring-up.
    std::string clean = "rm -rf '" + root + "' && mkdir -p '" + root + "' && " + stage;
    if (std::system(clean.c_str()) != 0) return 1;
    setenv("QUVO_ROOT", root.c_str(), 1);
    setenv("FONTCONFIG_FILE", QUVO_INSTRUMENT_DIR "/fonts.conf", 1);
    Sample app = Measure(dpy, {QUVO_APP_PATH}, 800, 430);
    Sample bare = Measure(dpy, {QUVO_BARE_PATH}, 800, 480);
    if (app.seconds < 0 || bare.seconds < 0) {
      std::fprintf(stderr, "bench_startup: a window was never mapped\n");
      return 1;
    }
    appT.push_back(app.seconds);
    bareT.push_back(bare.seconds);
    appM.push_back(static_cast<double>(app.rssKiB));
    bareM.push_back(static_cast<double>(bare.rssKiB));
    std::printf("run %d: program %.3f s %ld KiB, bare %.3f s %ld KiB\n", i + 1, app.seconds, app.rssKiB, bare.seconds,
                bare.rssKiB);
  }
  std::string rm = "rm -rf '" + root + "'";
  if (std::system(rm.c_str()) != 0) return 1;
  double at = Median(appT), bt = Median(bareT), am = Median(appM), bm = Median(bareM);
  std::printf("start-up to log-in screen mapped: %.3f s (bare FLTK window %.3f s), ratio %.1f\n", at, bt, at / bt);
  std::printf("resident memory on the log-in screen: %.0f KiB (bare FLTK window %.0f KiB), ratio %.1f\n", am, bm,
              am / bm);
  XCloseDisplay(dpy);
  return 0;
}
