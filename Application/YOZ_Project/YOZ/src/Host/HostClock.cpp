#include "HostClock.h"

#include <atomic>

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
    g_offsetUs = target - SystemUs();
  }
}

void Clock::Freeze(time_t t) {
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

}  // namespace host
