// Input latency of a serial-style device: a byte written on a pty master until
// the device's handler runs on the device-manager thread, with the descriptor
// watcher as it polled before (select with a zero time-out, then a
// 100-microsecond sleep) and as it waits now (select with no time limit, woken
// through its own pipe), beside a bare blocking read of the same pty in the
// same run. Each byte is written after a quiet gap, as typed or scanned input.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "CFdDevice.h"
#include "CFdEventHandle.h"
#include "CFdModule.h"
#include "CYozSingleton.h"

namespace {

const int kSamples = 1000;
const int kGapUs = 2000;

int64_t NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct Pty {
  int master = -1, slave = -1;
};

Pty OpenPty(bool nonBlocking) {
  Pty p;
  p.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (p.master < 0 || grantpt(p.master) != 0 || unlockpt(p.master) != 0) std::exit(1);
  p.slave = open(ptsname(p.master), O_RDWR | O_NOCTTY | (nonBlocking ? O_NONBLOCK : 0));
  if (p.slave < 0) std::exit(1);
  struct termios t;
  tcgetattr(p.slave, &t);
  cfmakeraw(&t);
  tcsetattr(p.slave, TCSANOW, &t);
  return p;
}

struct Figures {
  double medianUs, p99Us;
};

Figures Summarise(std::vector<int64_t> lat) {
  std::sort(lat.begin(), lat.end());
  return Figures{static_cast<double>(lat[lat.size() / 2]) / 1000.0,
                 static_cast<double>(lat[lat.size() * 99 / 100]) / 1000.0};
}

std::atomic<int64_t> g_sent{0};

Figures Bare() {
  Pty p = OpenPty(false);
  std::vector<int64_t> lat;
  std::atomic<int> seen{0};
  std::thread reader([&] {
    char c;
    for (int i = 0; i < kSamples; ++i) {
      if (read(p.slave, &c, 1) != 1) break;
      lat.push_back(NowNs() - g_sent.load());
      seen.fetch_add(1);
    }
  });
  for (int i = 0; i < kSamples; ++i) {
    usleep(kGapUs);
    g_sent.store(NowNs());
    if (write(p.master, "x", 1) != 1) std::exit(1);
    while (seen.load() <= i) std::this_thread::yield();
  }
  reader.join();
  close(p.slave);
  close(p.master);
  return Summarise(lat);
}

class PtyDevice : public YOZ::CFdModule {
 public:
  PtyDevice() : CFdModule(4096) {}
  bool FdOpen() override { return true; }
  bool FdClose() override { return true; }
  void FdHandleEvent(int, void*) override {
    char buf[64];
    while (FdRead(buf, sizeof buf) > 0) {
    }
    lat.push_back(NowNs() - g_sent.load());
    seen.fetch_add(1);
  }
  std::vector<int64_t> lat;
  std::atomic<int> seen{0};
};

Figures ThroughTheDevice(YOZ::CFdDeviceManager* manager) {
  Pty p = OpenPty(true);
  PtyDevice dev;
  dev.SetFd(p.slave);
  manager->AddFd(dev, 0);
  for (int i = 0; i < kSamples; ++i) {
    usleep(kGapUs);
    g_sent.store(NowNs());
    if (write(p.master, "x", 1) != 1) std::exit(1);
    while (dev.seen.load() <= i) std::this_thread::yield();
  }
  manager->RemoveFd(dev);
  close(p.slave);
  close(p.master);
  return Summarise(dev.lat);
}

}  // namespace

int main() {
  Figures bare = Bare();
  YOZ::CFdDeviceManager* manager = new YOZ::CFdDeviceManager();

  // Before: the polling loop of the former watcher, on a thread of its own.
  std::atomic<bool> stop{false};
  std::thread polling([&] {
    while (!stop.load()) {
      YOZ::CFdEventHandle::_FdSelect(0.0);
      usleep(100);
    }
  });
  Figures before = ThroughTheDevice(manager);
  stop.store(true);
  polling.join();

  // After: the watcher itself.
  YOZ::CFdEventHandle* watcher = YOZ::CYozSingleton<YOZ::CFdEventHandle>::Instance();
  watcher->StartThread();
  Figures after = ThroughTheDevice(manager);
  watcher->StopThread();

  std::printf("pty byte to handler, median: polling watcher %.1f us, waiting watcher %.1f us (bare read %.1f us), "
              "ratios %.1f and %.1f\n",
              before.medianUs, after.medianUs, bare.medianUs, before.medianUs / bare.medianUs,
              after.medianUs / bare.medianUs);
  std::printf("pty byte to handler, 99th percentile: polling watcher %.1f us, waiting watcher %.1f us (bare read "
              "%.1f us), ratios %.1f and %.1f\n",
              before.p99Us, after.p99Us, bare.p99Us, before.p99Us / bare.p99Us, after.p99Us / bare.p99Us);
  return 0;
}
