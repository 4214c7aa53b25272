#include "BoardSim.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "HostPath.h"

namespace boardsim {

std::string Report(unsigned char code, const std::string& data) {
  std::string b;
  b.push_back('\x34');
  b.push_back(static_cast<char>(code));
  return b + data;
}

std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b & 0xFF));
  return s;
}

std::string FloatLE(float v) {
  unsigned char raw[4];
  std::memcpy(raw, &v, 4);  // the simulator runs on little-endian hosts only
  return std::string(reinterpret_cast<char*>(raw), 4);
}

std::string U16LE(unsigned v) { return Bytes({static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF)}); }

std::string I32LE(int v) {
  unsigned u = static_cast<unsigned>(v);
  return Bytes({static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF),
                static_cast<int>((u >> 24) & 0xFF)});
}

std::string Hex(const std::string& bytes) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", static_cast<unsigned char>(bytes[i]));
    s += buf;
  }
  return s;
}

BoardSim::BoardSim() = default;

BoardSim::~BoardSim() {
  Stop();
  if (!link_.empty()) ::unlink(link_.c_str());
  if (holder_ >= 0) ::close(holder_);
  if (master_ >= 0) ::close(master_);
}

bool BoardSim::OpenAt(const std::string& linkPath) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) return false;
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return false;
  slave_ = ::ptsname(master_);
  // Holding the slave open keeps the master from seeing a hang-up while the
  // program has not opened its port yet.
  holder_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY);
  struct termios t;
  if (holder_ >= 0 && ::tcgetattr(holder_, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(holder_, TCSANOW, &t);
  }
  if (::tcgetattr(master_, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(master_, TCSANOW, &t);
  }
  link_ = linkPath;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(link_).parent_path(), ec);
  ::unlink(link_.c_str());
  return ::symlink(slave_.c_str(), link_.c_str()) == 0;
}

bool BoardSim::Open(const std::string& logicalDevice) { return OpenAt(host::Resolve(logicalDevice)); }

void BoardSim::SetScenario(const Scenario& s) {
  std::lock_guard<std::mutex> l(mu_);
  scenario_ = s;
}

void BoardSim::OnCommand(std::function<void(const std::string&)> fn) {
  std::lock_guard<std::mutex> l(mu_);
  onCommand_ = std::move(fn);
}

void BoardSim::Start() {
  if (running_ || master_ < 0) return;
  int p[2];
  if (::pipe(p) != 0) return;
  wakeRead_ = p[0];
  wakeWrite_ = p[1];
  running_ = true;
  thread_ = std::thread([this] { Loop(); });
  sender_ = std::thread([this] { SendLoop(); });
}

void BoardSim::Stop() {
  if (!running_) return;
  running_ = false;
  char c = 0;
  if (::write(wakeWrite_, &c, 1) < 0) {
  }
  thread_.join();
  {
    std::lock_guard<std::mutex> l(mu_);
    queue_.clear();
    ++generation_;
  }
  sendCv_.notify_all();
  sender_.join();
  ::close(wakeRead_);
  ::close(wakeWrite_);
  wakeRead_ = wakeWrite_ = -1;
}

void BoardSim::WriteAll(const std::string& bytes) {
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = ::write(master_, bytes.data() + off, bytes.size() - off);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    off += static_cast<size_t>(n);
  }
}

void BoardSim::SendReport(const std::string& body) {
  std::lock_guard<std::mutex> w(wireMu_);
  SendLocked(body);
}

void BoardSim::SendLocked(const std::string& body) {
  if (body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0x34 &&
      static_cast<unsigned char>(body[1]) != 0xFF) {
    std::lock_guard<std::mutex> l(mu_);
    reportsSent_[static_cast<unsigned char>(body[1])]++;
  }
  WriteAll(Frame(body));
}

void BoardSim::SendRaw(const std::string& bytes) {
  std::lock_guard<std::mutex> w(wireMu_);
  WriteAll(bytes);
}

namespace {

// The code of a report body; -1 for none.
int ReportCode(const std::string& body) {
  return body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0x34 ? static_cast<unsigned char>(body[1]) : -1;
}

}  // namespace

void BoardSim::HoldReport(int code) {
  std::lock_guard<std::mutex> l(mu_);
  holdCode_ = code;
}

void BoardSim::Release() {
  {
    std::lock_guard<std::mutex> l(mu_);
    holdCode_ = -1;
  }
  sendCv_.notify_all();
}

bool BoardSim::WaitHeld(int timeoutMs) {
  std::unique_lock<std::mutex> l(mu_);
  return cv_.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return atHold_; });
}

bool BoardSim::WaitIdle(int timeoutMs) {
  std::unique_lock<std::mutex> l(mu_);
  return cv_.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return queue_.empty() && !sending_; });
}

std::string BoardSim::Event(const std::string& line) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return "no event named";
  const size_t end = line.find_first_of(" \t", start);
  const std::string name = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  std::string args;
  if (end != std::string::npos) {
    const size_t a = line.find_first_not_of(" \t", end);
    if (a != std::string::npos) args = line.substr(a);
    while (!args.empty() && (args.back() == ' ' || args.back() == '\t')) args.pop_back();
  }
  EventPlay play;
  {
    std::lock_guard<std::mutex> l(mu_);
    auto it = scenario_.events.find(name);
    if (it == scenario_.events.end()) return "no event \"" + name + "\"";
    play = it->second;
  }
  EventAnswer answer;
  {
    std::lock_guard<std::mutex> pl(playMu_);
    answer = play(args);
  }
  if (!answer.refused.empty()) return answer.refused;
  {
    std::lock_guard<std::mutex> l(mu_);
    if (answer.now) {
      queue_.insert(queue_.begin(), answer.reports.begin(), answer.reports.end());
      // The pause in progress starts again behind them.
      ++generation_;
    } else {
      queue_.insert(queue_.end(), answer.reports.begin(), answer.reports.end());
    }
  }
  sendCv_.notify_all();
  return std::string();
}

void BoardSim::Loop() {
  while (running_) {
    struct pollfd p[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    int r = ::poll(p, 2, 200);
    if (r <= 0) continue;
    if (p[1].revents) break;
    if (!(p[0].revents & POLLIN)) {
      // The slave side has no reader open right now; wait rather than spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    char buf[2048];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) continue;
    std::vector<std::string> bodies;
    {
      std::lock_guard<std::mutex> l(mu_);
      inbuf_.append(buf, static_cast<size_t>(n));
      // Frame search of our own: header, length, body, check; anything that
      // does not fit is noise, skipped one byte at a time.
      for (;;) {
        if (inbuf_.size() < 3) break;
        if (static_cast<unsigned char>(inbuf_[0]) != 0x55 || static_cast<unsigned char>(inbuf_[1]) != 0xA5) {
          noise_.push_back(inbuf_[0]);
          inbuf_.erase(0, 1);
          continue;
        }
        size_t len = static_cast<unsigned char>(inbuf_[2]);
        if (inbuf_.size() < len + 4) break;
        std::string body = inbuf_.substr(3, len);
        if (Crc8(body) != static_cast<unsigned char>(inbuf_[3 + len])) {
          noise_.push_back(inbuf_[0]);
          inbuf_.erase(0, 1);
          continue;
        }
        inbuf_.erase(0, len + 4);
        received_.push_back(body);
        bodies.push_back(body);
      }
    }
    cv_.notify_all();
    for (const std::string& b : bodies) HandleBody(b);
  }
}

void BoardSim::SendLoop() {
  std::unique_lock<std::mutex> l(mu_);
  while (running_) {
    if (queue_.empty()) {
      sendCv_.wait_for(l, std::chrono::milliseconds(200));
      continue;
    }
    Timed next = queue_.front();
    const unsigned long gen = generation_;
    // The pause ends early only when the queue is flushed or the sim stops.
    if (sendCv_.wait_for(l, std::chrono::milliseconds(next.delayMs < 0 ? 0 : next.delayMs),
                         [&] { return !running_ || generation_ != gen; }))
      continue;
    queue_.erase(queue_.begin());
    const unsigned long flushes = flushes_;
    sending_ = true;
    const int code = ReportCode(next.body);
    if (code >= 0 && code == holdCode_) {
      atHold_ = true;
      cv_.notify_all();
      sendCv_.wait(l, [&] { return !running_ || flushes_ != flushes || holdCode_ != code; });
      atHold_ = false;
    }
    l.unlock();
    {
      std::lock_guard<std::mutex> w(wireMu_);
      bool flushed;
      {
        std::lock_guard<std::mutex> g(mu_);
        flushed = !running_ || flushes_ != flushes;
      }
      // Taken before a cancel but not yet written, the report belongs to the
      // cancelled run: it is dropped, never sent after the cancel's
      // acknowledgement.
      if (!flushed) SendLocked(next.body);
    }
    l.lock();
    sending_ = false;
    cv_.notify_all();
  }
}

void BoardSim::HandleBody(const std::string& body) {
  if (body.size() < 2) return;
  int code = static_cast<unsigned char>(body[1]);
  if (static_cast<unsigned char>(body[0]) != 0x12) {
    // Not a command: nothing to answer.
    {
      std::lock_guard<std::mutex> l(mu_);
      answered_[code]++;
    }
    cv_.notify_all();
    return;
  }
  std::string payload = body.substr(2);
  std::vector<std::string> toSend;
  std::function<std::vector<Timed>(const std::string&)> play;
  std::function<std::vector<std::string>(const std::string&)> answer;
  bool ack = false;
  std::function<void(const std::string&)> cb;
  {
    std::lock_guard<std::mutex> l(mu_);
    cb = onCommand_;
    if (code == 0x7F) {
      if (!payload.empty()) acksReceived_[static_cast<unsigned char>(payload[0])]++;
      answered_[code]++;
    } else {
      bool matched = false;
      for (Rule& r : scenario_.rules) {
        if (r.code != code || (r.once && r.used)) continue;
        if (payload.compare(0, r.payloadPrefix.size(), r.payloadPrefix) != 0) continue;
        r.used = true;
        matched = true;
        ack = r.ack;
        toSend = r.reports;
        play = r.play;
        answer = r.answer;
        if (r.flush) {
          queue_.clear();
          ++generation_;
          ++flushes_;
          sendCv_.notify_all();
        }
        break;
      }
      if (!matched) ack = scenario_.ackUnmatched;
    }
  }
  cv_.notify_all();
  if (code == 0x7F) return;
  if (ack) SendReport(Report(0xFF, Bytes({code})));
  if (answer) {
    std::lock_guard<std::mutex> pl(playMu_);
    const std::vector<std::string> more = answer(payload);
    toSend.insert(toSend.end(), more.begin(), more.end());
  }
  for (const std::string& r : toSend) SendReport(r);
  if (play) {
    std::vector<Timed> timed;
    {
      std::lock_guard<std::mutex> pl(playMu_);
      timed = play(payload);
    }
    {
      std::lock_guard<std::mutex> l(mu_);
      queue_.insert(queue_.end(), timed.begin(), timed.end());
    }
    sendCv_.notify_all();
  }
  {
    std::lock_guard<std::mutex> l(mu_);
    answered_[code]++;
  }
  cv_.notify_all();
  if (cb) cb(body);
}

std::vector<std::string> BoardSim::Received() const {
  std::lock_guard<std::mutex> l(mu_);
  return received_;
}

std::vector<std::string> BoardSim::Commands() const {
  std::lock_guard<std::mutex> l(mu_);
  std::vector<std::string> out;
  for (const std::string& b : received_)
    if (b.size() >= 2 && static_cast<unsigned char>(b[1]) != 0x7F) out.push_back(b);
  return out;
}

std::string BoardSim::Noise() const {
  std::lock_guard<std::mutex> l(mu_);
  return noise_;
}

bool BoardSim::WaitForCommand(int code, int count, int timeoutMs) {
  std::unique_lock<std::mutex> l(mu_);
  return cv_.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] {
    auto it = answered_.find(code);
    return it != answered_.end() && it->second >= count;
  });
}

bool BoardSim::WaitAcknowledged(int timeoutMs) {
  std::unique_lock<std::mutex> l(mu_);
  return cv_.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] {
    for (const auto& kv : reportsSent_) {
      auto it = acksReceived_.find(kv.first);
      if ((it == acksReceived_.end() ? 0 : it->second) < kv.second) return false;
    }
    return true;
  });
}

std::string BoardSim::AckProblems() const {
  std::lock_guard<std::mutex> l(mu_);
  std::string out;
  char buf[96];
  for (const auto& kv : reportsSent_) {
    auto it = acksReceived_.find(kv.first);
    int got = it == acksReceived_.end() ? 0 : it->second;
    if (got != kv.second) {
      std::snprintf(buf, sizeof buf, "report %02X sent %d acknowledged %d; ", kv.first, kv.second, got);
      out += buf;
    }
  }
  for (const auto& kv : acksReceived_) {
    if (reportsSent_.count(kv.first) == 0) {
      std::snprintf(buf, sizeof buf, "acknowledgement of %02X never sent; ", kv.first);
      out += buf;
    }
  }
  return out;
}

}  // namespace boardsim
