// What the device-module tests share: the bus and the device manager started
// once per process, a recorder of posted messages, a pump that runs the bus's
// dispatches on the test thread (the GUI thread of these tests), and the board
// protocol's frames.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "BusRecorder.h"
#include "CFdDevice.h"
#include "HexText.h"
#include "PoctCrc8.h"
#include "PtyPeer.h"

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

// Registers a device for the scope: it is unregistered however the test ends,
// so a failed assertion does not leave the manager serving a destroyed device.
class ScopedRegistration {
 public:
  explicit ScopedRegistration(YOZ::CFdDevice& device) : device_(device) { _fd_device->AddFd(device, 0); }
  ~ScopedRegistration() { Unregister(device_); }
  ScopedRegistration(const ScopedRegistration&) = delete;
  ScopedRegistration& operator=(const ScopedRegistration&) = delete;

 private:
  YOZ::CFdDevice& device_;
};

// A frame of the board protocol: 55 A5, length, body, CRC-8 of the body.
inline std::string Frame(const std::string& body) {
  std::string f = "\x55\xA5";
  f.push_back(static_cast<char>(body.size()));
  f += body;
  f.push_back(static_cast<char>(DoCRC8(body.data(), static_cast<unsigned>(body.size()))));
  return f;
}

// Reads n bytes from a peer while the bus runs (replies that pass through a
// bus message need the dispatch of this thread).
inline std::string ReadPumping(quvo_test::PtyPeer& peer, size_t n) {
  std::string got;
  WaitFor([&] {
    got += peer.Read(1);
    return got.size() >= n;
  }, 3000);
  return got;
}

}  // namespace links_test
