// Runs the GUI loop and the message bus together, as the program's main loop
// does, for a while or until a condition holds; and posts a bus message with
// a byte payload. Header-only: its users already link the toolkit and the bus.
#pragma once

#include <FL/Fl.H>

#include <chrono>
#include <string>

#include "CYozMessageCenter.h"

namespace quvo_test {
namespace bus {

// Timers, windows and the bus for about `seconds`.
inline void Pump(double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    YOZ::CYozMessageCenter::DispatchPending();
    Fl::wait(0.02);
  }
}

// Pumps until done() holds or `seconds` pass; done() once more at the end.
template <typename F>
bool PumpUntil(F done, double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    YOZ::CYozMessageCenter::DispatchPending();
    if (done()) return true;
    Fl::wait(0.02);
  }
  return done();
}

inline void Send(int id, const std::string& payload = std::string()) {
  YOZ::CYozMessageCenter::SendMessage(id, static_cast<unsigned int>(payload.size()),
                                      payload.empty() ? nullptr : payload.data());
}

}  // namespace bus
}  // namespace quvo_test
