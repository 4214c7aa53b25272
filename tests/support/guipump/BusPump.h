// The GUI loop and the bus run together on the test thread: toolkit timers and
// bus dispatches for a while, or until a condition holds.
#pragma once

#include <FL/Fl.H>

#include <chrono>
#include <string>

#include "CYozMessageCenter.h"

namespace quvo_test {
namespace bus {

// Runs the GUI loop (timers and the bus) for about `seconds`.
inline void Pump(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    YOZ::CYozMessageCenter::DispatchPending();
    Fl::wait(0.02);
  }
}

// Handles every message waiting on the bus and every one their handlers post
// meanwhile; a box they raise is up and answered inside.
inline void PumpIdle() {
  while (YOZ::CYozMessageCenter::DispatchPending() > 0 || YOZ::CYozMessageCenter::OverflowCount() > 0) {
  }
}

// Runs the GUI loop until done() holds, for about `seconds` at the most.
template <typename F>
bool PumpUntil(F done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    YOZ::CYozMessageCenter::DispatchPending();
    if (done()) return true;
    Fl::wait(0.02);
  }
  return done();
}

// Runs the GUI loop until done() holds, for about `ms` milliseconds at the
// most, waiting up to `step` seconds for an event between looks.
template <typename F>
bool PumpWithin(F done, int ms, double step = 0.005) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    YOZ::CYozMessageCenter::DispatchPending();
    if (done()) return true;
    Fl::wait(step);
  }
  return done();
}

// Posts a message with its payload (none when empty).
inline void Send(int id, const std::string& payload = std::string()) {
  YOZ::CYozMessageCenter::SendMessage(id, static_cast<unsigned int>(payload.size()),
                                      payload.empty() ? nullptr : payload.data());
}

}  // namespace bus
}  // namespace quvo_test
