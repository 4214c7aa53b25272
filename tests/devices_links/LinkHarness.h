// What the device-module tests share: the bus and the device manager started
// once per process, a recorder of posted messages, and a pump that runs the
// bus's dispatches on the test thread (the GUI thread of these tests).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "CFdDevice.h"
#include "CYozMessageCenter.h"
#include "CYozThread.h"

namespace links_test {

inline void StartFramework() {
  static bool started = false;
  if (started) return;
  started = true;
  YOZ::YozInit("");
  _fd_device = new YOZ::CFdDeviceManager();  // lives for the process, as at start-up
}

template <typename F>
bool WaitFor(F f, int ms = 5000) {
  for (int i = 0; i < ms; ++i) {
    YOZ::CYozMessageCenter::DispatchPending();
    if (f()) return true;
    usleep(1000);
  }
  return f();
}

inline std::string Hex(const std::string& p) {
  std::string s;
  char b[4];
  for (unsigned char c : p) {
    snprintf(b, sizeof b, "%02X ", c);
    s += b;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

// Records every message of its ids as "id" or "id{hex payload}".
class Recorder : public YOZ::CYozThreadDev {
 public:
  explicit Recorder(std::initializer_list<int> ids) : ids_(ids) {
    for (int id : ids_) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
  }
  ~Recorder() override {
    for (int id : ids_) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
  }
  void ThreadMessageHandle(YOZ::CYozMessage* m) override {
    std::lock_guard<std::mutex> l(mutex_);
    std::string s = std::to_string(m->GetId());
    if (m->GetData()) s += "{" + Hex(std::string(m->GetData(), m->GetLength())) + "}";
    log_.push_back(s);
  }
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> l(mutex_);
    return log_;
  }
  std::string Joined() {
    std::string s;
    for (const auto& e : Log()) s += (s.empty() ? "" : ", ") + e;
    return s;
  }
  size_t Count() { return Log().size(); }
  void Clear() {
    std::lock_guard<std::mutex> l(mutex_);
    log_.clear();
  }
  // Waits until n messages have been recorded.
  bool WaitCount(size_t n, int ms = 5000) {
    return WaitFor([&] { return Count() >= n; }, ms);
  }

 private:
  std::vector<int> ids_;
  std::mutex mutex_;
  std::vector<std::string> log_;
};

// Takes a device out of the manager and waits until nothing queued for it is
// left, so it can be destroyed.
inline void Unregister(YOZ::CFdDevice& device) {
  _fd_device->RemoveFd(device);
  WaitFor([] { return _fd_device->CheckTaskEmpty() && _fd_device->CheckMessageTaskEmpty(); }, 2000);
  usleep(2000);
}

inline std::string TextHex(const std::string& t) { return Hex(t + std::string(1, '\0')); }

}  // namespace links_test
