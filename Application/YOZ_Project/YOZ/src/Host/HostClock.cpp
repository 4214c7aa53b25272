/*
 * Keeps the program's time as an adjustment over the system clock, in microseconds. Readings go
 * through NowUs, which returns the frozen value while the clock is frozen and otherwise system
 * time plus an offset. The state is process-wide atomics, so setting the time here leaves the
 * host's clock alone. SystemClock sets the real clocks, or records the request under a root
 * prefix, and SetSystem then moves the process clock to match.
 */
#include "HostClock.h"

#include <fcntl.h>
#include <linux/rtc.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "HostCommand.h"
#include "HostFile.h"
#include "HostPath.h"

namespace host {
namespace {
std::atomic<long long> g_offsetUs{0};
std::atomic<bool> g_frozen{false};
std::atomic<long long> g_frozenUs{0};

long long SystemUs() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<long long>(tv.tv_sec) * 1000000LL + tv.tv_usec;
}
long long NowUs() {
  if (g_frozen.load()) return g_frozenUs.load();
  return SystemUs() + g_offsetUs.load();
}
}  // namespace

time_t Clock::Now() { return static_cast<time_t>(NowUs() / 1000000LL); }

struct timeval Clock::NowTimeval() {
  long long us = NowUs();
  struct timeval tv;
  tv.tv_sec = static_cast<time_t>(us / 1000000LL);
  tv.tv_usec = static_cast<suseconds_t>(us % 1000000LL);
  return tv;
}

bool Clock::LocalTime(time_t t, struct tm* out) { return localtime_r(&t, out) != nullptr; }

bool Clock::LocalNow(struct tm* out) { return LocalTime(Now(), out); }

void Clock::SetWall(time_t t) {
  long long target = static_cast<long long>(t) * 1000000LL;
  if (g_frozen.load()) {
    g_frozenUs = target;
  } else {
    // With the system at 1000 s and t = 1600 the offset is 600000000, so five seconds later Now()
    // gives 1605.
    g_offsetUs = target - SystemUs();
  }
}

void Clock::Freeze(time_t t) {
  // Stored before the flag, so a reader that sees the clock frozen never gets an older frozen
  // time.
  g_frozenUs = static_cast<long long>(t) * 1000000LL;
  g_frozen = true;
}

void Clock::Advance(long seconds) {
  long long d = static_cast<long long>(seconds) * 1000000LL;
  if (g_frozen.load()) {
    g_frozenUs += d;
  } else {
    g_offsetUs += d;
  }
}

void Clock::Reset() {
  g_frozen = false;
  g_offsetUs = 0;
}

bool SystemClock::SetHardware(const struct tm& local) {
  int fd = Open("/dev/rtc", O_RDWR | O_CLOEXEC);
  if (fd < 0) fd = Open("/dev/rtc0", O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok;
  if (HasRoot()) {
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d\n", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    const size_t n = std::strlen(text);
    ok = ::ftruncate(fd, 0) == 0 && ::write(fd, text, n) == static_cast<ssize_t>(n);
  } else {
    struct rtc_time rtc;
    std::memset(&rtc, 0, sizeof rtc);
    rtc.tm_sec = local.tm_sec;
    rtc.tm_min = local.tm_min;
    rtc.tm_hour = local.tm_hour;
    rtc.tm_mday = local.tm_mday;
    rtc.tm_mon = local.tm_mon;
    rtc.tm_year = local.tm_year;
    rtc.tm_isdst = -1;
    ok = ::ioctl(fd, RTC_SET_TIME, &rtc) == 0;
  }
  ::close(fd);
  return ok;
}

time_t SystemClock::SetSystem(const struct tm& local) {
  struct tm t = local;
  // Lets mktime decide whether summer time applies; it also normalises t, so 31 April is printed
  // below as 1 May.
  t.tm_isdst = -1;
  const time_t when = std::mktime(&t);
  if (when == static_cast<time_t>(-1)) return 0;
  if (HasRoot()) {
    char line[96];
    std::snprintf(line, sizeof line, "date -s \"%04d-%02d-%02d %02d:%02d:%02d\"", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    CommandSeam::Run(line);
  } else {
    struct timespec ts = {when, 0};
    if (::clock_settime(CLOCK_REALTIME, &ts) != 0) return 0;
  }
  // Must follow clock_settime: the offset is measured against the clock already set and comes out
  // near zero. Measured earlier, the jump would count twice.
  Clock::SetWall(when);
  return when;
}

}  // namespace host
