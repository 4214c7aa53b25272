// What the device-module tests share: the bus and the device manager started
// once per process, a recorder of posted messages, and a pump that runs the
// bus's dispatches on the test thread (the GUI thread of these tests).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "BusRecorder.h"
#include "CFdDevice.h"
#include "HexText.h"

namespace links_test {

inline void StartFramework() { quvo_test::StartBusAndDevices(); }

using quvo_test::Hex;
using quvo_test::TextHex;
using quvo_test::WaitFor;
// Records every message of its ids as "id" or "id{hex payload}".
using Recorder = quvo_test::MessageRecorder;

// Takes a device out of the manager and waits until nothing queued for it is
// left, so it can be destroyed.
inline void Unregister(YOZ::CFdDevice& device) {
  _fd_device->RemoveFd(device);
  WaitFor([] { return _fd_device->CheckTaskEmpty() && _fd_device->CheckMessageTaskEmpty(); }, 2000);
  usleep(2000);
}

}  // namespace links_test
