/*
 * Starts the message bus once per process and keeps a copy of the subscribed messages as they are
 * dispatched, so a test can ask afterwards what came and in which order. A recorder subscribes
 * while it is built and unsubscribes while it is destroyed. The handler appends under a mutex, and
 * the queries read under the same one, mostly through the snapshot that Messages() returns.
 */
#include "BusRecorder.h"

#include <algorithm>

#include "CFdDevice.h"
#include "HexText.h"

namespace quvo_test {

void StartBus() {
  static bool started = false;
  if (started) return;
  started = true;
  YOZ::YozInit("");
}

// Keeps a flag of its own, so it also works after a test has already called StartBus().
void StartBusAndDevices() {
  static bool started = false;
  if (started) return;
  started = true;
  StartBus();
  _fd_device = new YOZ::CFdDeviceManager();
}

MessageRecorder::MessageRecorder(std::vector<int> ids) : subscribed_(std::move(ids)) {
  // Runs over the member, since the parameter has been moved from by now.
  for (int id : subscribed_) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

MessageRecorder::~MessageRecorder() {
  for (int id : subscribed_) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

// Copies the bytes by length, so a payload may contain NULs; the lock is held just for the append.
void MessageRecorder::ThreadMessageHandle(YOZ::CYozMessage* m) {
  Posted p;
  p.id = m->GetId();
  p.hasData = m->GetData() != nullptr;
  if (p.hasData) p.payload.assign(m->GetData(), m->GetLength());
  std::lock_guard<std::mutex> l(mutex_);
  posted_.push_back(std::move(p));
}

std::vector<Posted> MessageRecorder::Messages() const {
  std::lock_guard<std::mutex> l(mutex_);
  return posted_;
}

std::vector<std::string> MessageRecorder::Log() const {
  std::vector<std::string> out;
  // Messages() takes the non-recursive mutex itself, so its callers must not hold it. A message 7
  // without a data pointer is written "7"; with one it gets braces, even when the payload is
  // empty.
  for (const Posted& p : Messages()) out.push_back(std::to_string(p.id) + (p.hasData ? "{" + Hex(p.payload) + "}" : ""));
  return out;
}

std::string MessageRecorder::Joined() const {
  std::string s;
  for (const auto& e : Log()) s += (s.empty() ? "" : ", ") + e;
  return s;
}

std::vector<int> MessageRecorder::Ids() const {
  std::vector<int> out;
  for (const Posted& p : Messages()) out.push_back(p.id);
  return out;
}

std::vector<std::string> MessageRecorder::Payloads() const {
  std::vector<std::string> out;
  for (const Posted& p : Messages()) out.push_back(p.payload);
  return out;
}

size_t MessageRecorder::Count() const {
  std::lock_guard<std::mutex> l(mutex_);
  return posted_.size();
}

int MessageRecorder::Count(int id) const {
  std::lock_guard<std::mutex> l(mutex_);
  int n = 0;
  for (const Posted& p : posted_) n += p.id == id;
  return n;
}

void MessageRecorder::Clear() {
  std::lock_guard<std::mutex> l(mutex_);
  posted_.clear();
}

std::vector<std::string> ScreensUnder(const MessageRecorder& rec, const std::string& dir) {
  std::vector<std::string> out;
  for (const Posted& m : rec.Messages()) {
    if (m.id != 50) continue;
    // Without a NUL, find gives npos and the whole payload is the path. With dir "/a/", "/a/b"
    // becomes "b"; with dir "/a" it becomes "/b".
    std::string path = m.payload.substr(0, m.payload.find('\0'));
    out.push_back(path.compare(0, dir.size(), dir) == 0 ? path.substr(dir.size()) : path);
  }
  return out;
}

std::string FirstPayload(const MessageRecorder& rec, int id) {
  for (const Posted& m : rec.Messages())
    if (m.id == id) return m.payload;
  return "<none>";
}

std::vector<int> IdsWithout(const MessageRecorder& rec, int skip) {
  std::vector<int> out;
  for (int id : rec.Ids())
    if (id != skip) out.push_back(id);
  return out;
}

std::vector<int> IdsWithout(const MessageRecorder& rec, std::initializer_list<int> skip) {
  std::vector<int> out;
  for (int id : rec.Ids())
    if (std::find(skip.begin(), skip.end(), id) == skip.end()) out.push_back(id);
  return out;
}

std::vector<int> IdsAmong(const MessageRecorder& rec, std::initializer_list<int> keep) {
  std::vector<int> out;
  for (int id : rec.Ids())
    if (std::find(keep.begin(), keep.end(), id) != keep.end()) out.push_back(id);
  return out;
}

}  // namespace quvo_test
