// The one clock of the program: wall-clock time and its local-time conversion.
// Tests freeze, set and advance it; on the instrument it is the system clock.
// Setting the system clock itself is a command through the seam (recorded under a
// root prefix); SetWall only moves what this process reads.
#pragma once

#include <ctime>
#include <sys/time.h>

namespace host {

class Clock {
 public:
  static time_t Now();
  static struct timeval NowTimeval();
  // Local broken-down time of t (false when it cannot be converted).
  static bool LocalTime(time_t t, struct tm* out);
  static bool LocalNow(struct tm* out);
  // Moves the process clock so that Now() reads t; the clock keeps running.
  static void SetWall(time_t t);
  // Stops the clock at t (tests); Advance moves a frozen or running clock.
  static void Freeze(time_t t);
  static void Advance(long seconds);
  static void Reset();
};

}  // namespace host
