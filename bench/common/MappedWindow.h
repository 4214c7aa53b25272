// Starts a program and waits for its top-level window, for the benchmarks that
// measure a whole program on the display (start-up time, idle cost).
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace bench {

struct Started {
  pid_t pid = -1;
  bool mapped = false;
  double seconds = -1;  // from the fork to the window mapped
};

// Forks and execs argv, then waits up to 60 s for a top-level window of w x h to
// be mapped. The caller kills and reaps the pid, and then calls
// XSelectInput(dpy, DefaultRootWindow(dpy), NoEventMask).
inline Started StartMapped(Display* dpy, const std::vector<std::string>& argv, int w, int h) {
  using Clock = std::chrono::steady_clock;
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
  XSync(dpy, True);
  Started s;
  auto t0 = Clock::now();
  s.pid = fork();
  if (s.pid == 0) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  while (!s.mapped && Clock::now() - t0 < std::chrono::seconds(60)) {
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type != MapNotify) continue;
      XWindowAttributes a;
      if (XGetWindowAttributes(dpy, ev.xmap.window, &a) && a.width == w && a.height == h) s.mapped = true;
    }
    if (!s.mapped) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  if (s.mapped) s.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return s;
}

}  // namespace bench
