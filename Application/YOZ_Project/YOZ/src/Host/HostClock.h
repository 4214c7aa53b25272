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

// Setting the clocks themselves. On the instrument: the real-time clock chip
// through "/dev/rtc" (else "/dev/rtc0") and the system clock. Under a root
// prefix the PC's clocks are never touched: the chip request is written into
// the root's node file, the system-clock request goes to the command journal,
// and only the program's own clock (Clock) moves.
class SystemClock {
 public:
  // The chip from a local broken-down time; false when no node opens or the
  // request fails.
  static bool SetHardware(const struct tm& local);
  // The system clock from a local broken-down time; the new time, or 0 when
  // the time cannot be converted or the clock could not be set.
  static time_t SetSystem(const struct tm& local);
};

}  // namespace host
