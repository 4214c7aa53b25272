// Moves the program's frozen clock on by a second every few milliseconds while
// it lives, so code that waits on that clock (blocking the thread that runs the
// case) gets to the end of its wait.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "HostClock.h"

namespace quvo_test {

class ClockTicker {
 public:
  explicit ClockTicker(int everyMs = 20)
      : thread_([this, everyMs] {
          while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
            host::Clock::Advance(1);
          }
        }) {}
  ~ClockTicker() {
    stop_ = true;
    thread_.join();
  }
  ClockTicker(const ClockTicker&) = delete;
  ClockTicker& operator=(const ClockTicker&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace quvo_test
