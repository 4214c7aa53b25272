// CPU the program uses on the log-in screen with nothing happening: CPU seconds
// of the process (user + system, from /proc) over 10 s once the screen is up,
// beside a bare FLTK program that maps one 800 x 480 window, idle for the same
// time on the same display in the same run. The program runs on a freshly
// staged instrument root without peers attached.
//
// Without a display it runs itself on a private Xvfb (tests/support/gui-run.sh).
#include <X11/Xlib.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MappedWindow.h"

namespace {

using Clock = std::chrono::steady_clock;
const int kIdleSeconds = 10;

double TickSeconds(pid_t pid);

// Time on a CPU of every thread of the process, in seconds, from the
// scheduler's nanosecond counts; the tick counts of /proc/<pid>/stat (10 ms
// steps) where those are missing.
double CpuSeconds(pid_t pid) {
  const std::string base = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* d = opendir(base.c_str())) {
    double sum = 0;
    bool any = false;
    while (struct dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream in(base + "/" + e->d_name + "/schedstat");
      unsigned long long ns = 0;
      if (in >> ns) {
        sum += static_cast<double>(ns) / 1e9;
        any = true;
      }
    }
    closedir(d);
    if (any) return sum;
  }
  return TickSeconds(pid);
}

// utime + stime of the process, in seconds.
double TickSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  // Fields 3.. after the command name; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Starts argv, waits for its top-level window of w x h to be mapped, lets it
// settle, and returns the share of one core it used over the idle period
// (-1 when no window came up).
double IdleShare(Display* dpy, const std::vector<std::string>& argv, int w, int h) {
  Window root = DefaultRootWindow(dpy);
  const bench::Started started = bench::StartMapped(dpy, argv, w, h);
  const pid_t pid = started.pid;
  const bool mapped = started.mapped;
  double share = -1;
  if (mapped) {
    std::this_thread::sleep_for(std::chrono::seconds(3));  // start-up work settles
    double c0 = CpuSeconds(pid);
    auto w0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    double c1 = CpuSeconds(pid);
    double wall = std::chrono::duration<double>(Clock::now() - w0).count();
    share = (c1 - c0) / wall;
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  XSelectInput(dpy, root, NoEventMask);
  return share;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("QUVO_BENCH_NESTED")) {
    setenv("QUVO_BENCH_NESTED", "1", 1);
    execl("/bin/bash", "bash", QUVO_GUI_RUN, argv[0], static_cast<char*>(nullptr));
  }
  (void)argc;
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "bench_idle_cpu: no X display (run it under tests/support/gui-run.sh)\n");
    return 2;
  }
  char tmpl[] = "/tmp/quvo-bench-root-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string root = tmpl;
  std::string stage = "cp -a '" QUVO_INSTRUMENT_DIR "/.' '" + root + "/' && mkdir -p '" + root + "/dev' '" + root + "/tmp'";
  if (std::system(stage.c_str()) != 0) return 1;
  setenv("QUVO_ROOT", root.c_str(), 1);
  setenv("FONTCONFIG_FILE", QUVO_INSTRUMENT_DIR "/fonts.conf", 1);
  double app = IdleShare(dpy, {QUVO_APP_PATH}, 800, 430);
  double bare = IdleShare(dpy, {QUVO_BARE_PATH}, 800, 480);
  std::string rm = "rm -rf '" + root + "'";
  if (std::system(rm.c_str()) != 0) return 1;
  XCloseDisplay(dpy);
  if (app < 0 || bare < 0) {
    std::fprintf(stderr, "bench_idle_cpu: a window was never mapped\n");
    return 1;
  }
  std::printf("idle CPU on the log-in screen over %d s: %.1f ms, %.3f%% of one core "
              "(bare FLTK window %.1f ms, %.3f%%)",
              kIdleSeconds, 1000.0 * kIdleSeconds * app, 100.0 * app, 1000.0 * kIdleSeconds * bare, 100.0 * bare);
  // A bare window idle for 10 s may use no measurable time at all.
  if (bare > 0) std::printf(", ratio %.1f\n", app / bare);
  else std::printf(", ratio not defined (the bare window used none)\n");
  return 0;
}
