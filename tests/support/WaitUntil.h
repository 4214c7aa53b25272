// A bounded wait for a condition another thread (or a pump inside the
// condition) makes true: a broken case fails instead of hanging.
#pragma once

#include <unistd.h>

namespace quvo_test {

// Checks f() about once a millisecond for ms milliseconds at the most.
template <typename F>
bool WaitUntil(F f, int ms = 5000) {
  for (int i = 0; i < ms; ++i) {
    if (f()) return true;
    usleep(1000);
  }
  return f();
}

}  // namespace quvo_test
