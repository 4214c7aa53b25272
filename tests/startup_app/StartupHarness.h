// What the start-up, log-in and status-bar tests share: the bus and device
// manager started once per process, a pump of the bus on the test thread (the
// GUI thread of these tests) and a recorder of posted messages.
#pragma once

#include <FL/Fl.H>
#include <gtest/gtest.h>
#include <unistd.h>

#include "BusRecorder.h"
#include "CYozMessageCenter.h"
#include "HexText.h"

namespace startup_test {

inline void StartFramework() { quvo_test::StartBusAndDevices(); }

using quvo_test::WaitFor;

// Runs the bus (and FLTK timers when fltk is set) for about ms milliseconds.
inline void Pump(int ms, bool fltk = false) {
  for (int i = 0; i < ms / 5; ++i) {
    YOZ::CYozMessageCenter::DispatchPending();
    if (fltk) Fl::wait(0.005);
    else usleep(5000);
  }
}

using quvo_test::Hex;
// Records each message of its ids as "id" or "id{hex payload}".
using Recorder = quvo_test::MessageRecorder;

}  // namespace startup_test
