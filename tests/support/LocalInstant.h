// The instant a wall-clock reading stands for in the test's time zone, for
// setting or freezing the clock at a given local date and time.
#pragma once

#include <ctime>

namespace quvo_test {

time_t LocalInstant(int year, int month, int day, int hour, int minute, int second);

}  // namespace quvo_test
