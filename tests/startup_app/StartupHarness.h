// What the start-up, log-in and status-bar tests share: the bus and device
// manager started once per process, a pump of the bus on the test thread (the
// GUI thread of these tests) and a recorder of posted messages.
#pragma once

#include <FL/Fl.H>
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

namespace startup_test {

inline void StartFramework() {
  static bool started = false;
  if (started) return;
  started = true;
  YOZ::YozInit("");
  _fd_device = new YOZ::CFdDeviceManager();
}

template <typename F>
bool WaitFor(F f, int ms = 5000) {
  for (int i = 0; i < ms / 2; ++i) {
    YOZ::CYozMessageCenter::DispatchPending();
    if (f()) return true;
    usleep(2000);
  }
  return f();
}

// Runs the bus (and FLTK timers when fltk is set) for about ms milliseconds.
inline void Pump(int ms, bool fltk = false) {
  for (int i = 0; i < ms / 5; ++i) {
    YOZ::CYozMessageCenter::DispatchPending();
    if (fltk) Fl::wait(0.005);
    else usleep(5000);
  }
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

// Records each message of its ids as "id" or "id{hex payload}".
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

 private:
  std::vector<int> ids_;
  std::mutex mutex_;
  std::vector<std::string> log_;
};

}  // namespace startup_test
