// The bus seen from a test. The framework (and, where devices are polled, the
// fd-device manager) is started once per process; WaitFor runs the channel's
// dispatches on the test thread, which is the GUI thread of these programs.
#pragma once

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "CYozMessageCenter.h"
#include "CYozThread.h"
#include "WaitUntil.h"

namespace quvo_test {

// YozInit once per process.
void StartBus();
// The bus and the fd-device manager, which lives for the process as at start-up.
void StartBusAndDevices();

// Dispatches the bus until f() holds, for about ms milliseconds at the most.
template <typename F>
bool WaitFor(F f, int ms = 5000) {
  return WaitUntil(
      [&] {
        YOZ::CYozMessageCenter::DispatchPending();
        return f();
      },
      ms);
}
// One message as it was dispatched.
struct Posted {
  int id = 0;
  bool hasData = false;  // a payload pointer came with it (maybe of no bytes)
  std::string payload;
};

// Records each message of its ids in dispatch order. Log() writes them as "id"
// or "id{hex payload}".
class MessageRecorder : public YOZ::CYozThreadDev {
 public:
  explicit MessageRecorder(std::initializer_list<int> ids) : MessageRecorder(std::vector<int>(ids)) {}
  explicit MessageRecorder(std::vector<int> ids);
  ~MessageRecorder() override;
  void ThreadMessageHandle(YOZ::CYozMessage* m) override;

  std::vector<Posted> Messages() const;
  std::vector<std::string> Log() const;
  std::string Joined() const;  // Log() joined by ", "
  std::vector<int> Ids() const;
  std::vector<std::string> Payloads() const;  // "" where none came
  size_t Count() const;
  int Count(int id) const;
  void Clear();
  // Waits until n messages have been recorded.
  bool WaitCount(size_t n, int ms = 5000) {
    return WaitFor([&] { return Count() >= n; }, ms);
  }

 private:
  std::vector<int> subscribed_;
  mutable std::mutex mutex_;
  std::vector<Posted> posted_;
};

// The screen files the recorded screen loads (message 50) asked for, relative
// to `dir` (whole paths elsewhere), in order.
std::vector<std::string> ScreensUnder(const MessageRecorder& rec, const std::string& dir);
// The payload of the first recorded message of an id ("<none>" when none came).
std::string FirstPayload(const MessageRecorder& rec, int id);
// The recorded ids, those equal to `skip` left out.
std::vector<int> IdsWithout(const MessageRecorder& rec, int skip);
// The recorded ids, those in `skip` left out.
std::vector<int> IdsWithout(const MessageRecorder& rec, std::initializer_list<int> skip);
// Only the recorded ids in `keep`, in order. Messages two threads post meet in
// the channel in no set order: a message the GUI posts while handling one of
// the board's is checked against the messages it follows from, not against
// the rest of the board's burst.
std::vector<int> IdsAmong(const MessageRecorder& rec, std::initializer_list<int> keep);

}  // namespace quvo_test
