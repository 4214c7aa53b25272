#include "LocalInstant.h"

namespace quvo_test {

time_t LocalInstant(int year, int month, int day, int hour, int minute, int second) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;  // let the zone's rules say whether summer time applies
  return mktime(&t);
}

}  // namespace quvo_test
