/*
 * Plays a power board for a client on a socket. Loop takes requests, Answer picks the reply from
 * the queued raw bytes or the simulated state, and the result goes back at the length the client
 * asked for. The test thread sets that state and inspects the recorded frames under mu_.
 * RaiseInterrupt queues a code and signals it through a FIFO; the client then fetches it with
 * command 0x04. After an acknowledged power-off, Loop can kill the client's process to imitate the
 * loss of power.
 */
#include "PowerSim.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace powersim {

// Works from the lowest bit up, starting at 0, so no input gives 0 and the single byte 0x01 gives
// 0x5E.
unsigned char Crc8(const unsigned char* data, size_t n) {
  unsigned char crc = 0;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<unsigned char>((crc >> 1) ^ 0x8C) : crc >> 1;
  }
  return crc;
}

// Length and checksum both cover the body, which is 0x56, the code and the data. Two data bytes
// give a length of 4 and a reply of 8 bytes. The length is one byte, so data can have at most 253.
std::string Reply(int code, const std::string& data) {
  std::string body;
  body.push_back(static_cast<char>(0x56));
  body.push_back(static_cast<char>(code));
  body += data;
  std::string out("\x55\xA5", 2);
  out.push_back(static_cast<char>(body.size()));
  out += body;
  out.push_back(static_cast<char>(Crc8(reinterpret_cast<const unsigned char*>(body.data()), body.size())));
  return out;
}

std::string CommandFrame(int cmd) {
  unsigned char f[8] = {0x55, 0xA5, 0x04, 0x12, static_cast<unsigned char>(cmd), 0, 0, 0};
  // Covers 0x12, the command and two zero bytes, the same span Answer verifies.
  f[7] = Crc8(f + 3, 4);
  return std::string(reinterpret_cast<char*>(f), 8);
}

PowerSim::PowerSim() {}
PowerSim::~PowerSim() { Stop(); }

// Both paths are placed under QUVO_ROOT when it is set. Only the socket's directory is created, so
// the FIFO's must be the same one or exist already.
bool PowerSim::Start(const std::string& spi, const std::string& monitor) {
  const char* root = std::getenv("QUVO_ROOT");
  std::string prefix = root ? root : "";
  sockPath_ = prefix + spi;
  fifoPath_ = prefix + monitor;
  std::string dir = sockPath_.substr(0, sockPath_.rfind('/'));
  std::string mk = "mkdir -p '" + dir + "'";
  if (std::system(mk.c_str()) != 0) return false;
  struct stat st;
  if (stat(fifoPath_.c_str(), &st) != 0 && mkfifo(fifoPath_.c_str(), 0666) != 0) return false;
  return listener_.Start(sockPath_, [this] { Loop(); });
}

void PowerSim::Stop() { listener_.Stop(); }

void PowerSim::SetStatus(int power, int battery) {
  std::lock_guard<std::mutex> l(mu_);
  power_ = power;
  battery_ = battery;
}

void PowerSim::RaiseInterrupt(int code) {
  {
    std::lock_guard<std::mutex> l(mu_);
    // Queued before the FIFO is written, so a client that reacts at once finds the code.
    pending_.push_back(code);
  }
  int fd = open(fifoPath_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  // A non-blocking open for writing fails while nobody reads the FIFO; the code stays queued for a
  // later 0x04.
  if (fd < 0) return;
  const unsigned char rec[3] = {0xF0, 0xA5, 0x7B};
  if (write(fd, rec, 3) < 0) {
  }
  close(fd);
}

// With 2, two power-offs are refused with code 4 and the third is accepted with code 7; a negative
// number refuses them without end.
void PowerSim::SetPowerOffRefusals(int n) {
  std::lock_guard<std::mutex> l(mu_);
  powerOffRefusals_ = n;
}

// Delay from the acknowledged power-off to the kill; a negative value leaves the process running.
void PowerSim::SetPowerCut(int ms) {
  std::lock_guard<std::mutex> l(mu_);
  powerCutMs_ = ms;
}

int PowerSim::PowerCutPid() const {
  std::lock_guard<std::mutex> l(mu_);
  return cutPid_;
}

void PowerSim::SetPrinterAnswers(bool on) {
  std::lock_guard<std::mutex> l(mu_);
  printerAnswers_ = on;
}

// Queued replies go out in order, one per frame with this command byte, ahead of the validity
// check; the normal answers resume when the queue is empty.
void PowerSim::QueueRaw(int cmd, const std::string& bytes) {
  std::lock_guard<std::mutex> l(mu_);
  raw_[cmd].push_back(bytes);
}

std::vector<std::string> PowerSim::Frames() const {
  std::lock_guard<std::mutex> l(mu_);
  return frames_;
}

int PowerSim::Count(int cmd) const {
  std::lock_guard<std::mutex> l(mu_);
  int n = 0;
  for (const auto& f : frames_)
    if (f.size() > 4 && static_cast<unsigned char>(f[4]) == cmd) ++n;
  return n;
}

// Counts frames since the last ClearFrames, including those from before the call. The deadline is
// fixed at the start, so wakeups for other commands do not extend it.
bool PowerSim::WaitFor(int cmd, int count, int timeoutMs) const {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock<std::mutex> l(mu_);
  for (;;) {
    int n = 0;
    for (const auto& f : frames_)
      if (f.size() > 4 && static_cast<unsigned char>(f[4]) == cmd) ++n;
    if (n >= count) return true;
    if (cv_.wait_until(l, until) == std::cv_status::timeout) return false;
  }
}

void PowerSim::ClearFrames() {
  std::lock_guard<std::mutex> l(mu_);
  frames_.clear();
}

void PowerSim::OnFrame(std::function<void(const std::string&)> fn) {
  std::lock_guard<std::mutex> l(mu_);
  onFrame_ = std::move(fn);
}

std::string InfoRecord(int battery) {
  // Low byte first: 790 is 0x0316 and is stored as 0x16, 0x03.
  auto u16 = [](unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  // A two-cell pack: about 7.0 V empty to 8.2 V at level 4 (battery state
  // bits 0-2), 6.8 V when the board calls it low (bit 7), none without a
  // battery (bit 5 clear).
  unsigned cell = 700 + 30 * static_cast<unsigned>((battery & 7) > 4 ? 4 : (battery & 7));
  // Later tests win: 0x23 keeps 790 from level 3, 0xA3 gives 680, and 0x83 gives 0 because bit 5
  // is clear.
  if (battery & 0x80) cell = 680;
  if (!(battery & 0x20)) cell = 0;
  std::string r = u16(1200) + u16(2150) + u16(2025) + std::string{11, 4};
  r += u16(502) + u16(1204) + u16(1510) + u16(cell) + u16(86);
  r += std::string{34};
  r += u16(2400);
  return r;
}

std::string PowerSim::Answer(const std::string& frame, unsigned readLength) {
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard<std::mutex> l(mu_);
    hook = onFrame_;
  }
  // Runs without mu_, so the hook may call the setters, and what it changes already shapes this
  // answer.
  if (hook) hook(frame);
  std::lock_guard<std::mutex> l(mu_);
  frames_.push_back(frame);
  cv_.notify_all();
  std::string out;
  int cmd = frame.size() > 4 ? static_cast<unsigned char>(frame[4]) : -1;
  bool valid = frame.size() == 8 && static_cast<unsigned char>(frame[0]) == 0x55 &&
               static_cast<unsigned char>(frame[1]) == 0xA5 && frame[2] == 4 && frame[3] == 0x12 &&
               Crc8(reinterpret_cast<const unsigned char*>(frame.data()) + 3, 4) ==
                   static_cast<unsigned char>(frame[7]);
  auto it = raw_.find(cmd);
  std::string status{static_cast<char>(power_), static_cast<char>(battery_)};
  if (it != raw_.end() && !it->second.empty()) {
    out = it->second.front();
    it->second.pop_front();
  } else if (!valid) {
    out.assign(readLength, '\xFF');
  } else if (cmd == 0x01) {
    out = Reply(3, status);
  } else if (cmd == 0x02) {
    out = Reply(2, InfoRecord(battery_));
  } else if (cmd == 0x04) {
    // Code 3 stands for nothing pending and carries the status; another code goes out with two
    // zero bytes.
    int code = 3;
    if (!pending_.empty()) {
      code = pending_.front();
      pending_.pop_front();
    }
    out = code == 3 ? Reply(3, status) : Reply(code, std::string(2, '\0'));
  } else if (cmd == 0x05 || cmd == 0x06) {
    out = printerAnswers_ ? Reply(cmd, std::string(2, '\0')) : std::string(readLength, '\xFF');
  } else if (cmd == 0xD3) {
    if (powerOffRefusals_ < 0) {
      out = Reply(4, std::string(2, '\0'));
    } else if (powerOffRefusals_ > 0) {
      --powerOffRefusals_;
      out = Reply(4, std::string(2, '\0'));
    } else {
      out = Reply(7, std::string(2, '\0'));
      if (powerCutMs_ >= 0) cutArmed_ = true;
    }
  }
  // Pads or cuts to the requested length: 8 bytes asked for as 12 end in four zeros, and a valid
  // frame with an unhandled command gets zeros throughout.
  out.resize(readLength, '\0');
  return out;
}

void PowerSim::Loop() {
  std::vector<int> clients;
  // The process whose power-off was acknowledged, and when its power goes.
  int cutPid = 0;
  std::chrono::steady_clock::time_point cutAt;
  while (listener_.Running()) {
    if (cutPid > 0 && std::chrono::steady_clock::now() >= cutAt) {
      CutPower(cutPid);
      cutPid = 0;
    }
    std::vector<pollfd> fds;
    fds.push_back({listener_.WakeFd(), POLLIN, 0});
    fds.push_back({listener_.ListenFd(), POLLIN, 0});
    for (int c : clients) fds.push_back({c, POLLIN, 0});
    int timeout = 200;
    if (cutPid > 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(cutAt - std::chrono::steady_clock::now());
      // Sleeps no longer than the cut allows: 350 ms left gives 200, 50 gives 50, and an overdue
      // cut gives 0.
      timeout = left.count() < 0 ? 0 : static_cast<int>(left.count()) < timeout ? static_cast<int>(left.count()) : timeout;
    }
    if (poll(fds.data(), fds.size(), timeout) < 0) continue;
    if (fds[0].revents) break;
    if (fds[1].revents & POLLIN) {
      int c = accept4(listener_.ListenFd(), nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) clients.push_back(c);
    }
    // Walks the polled list, not clients, so erasing a client does not disturb the loop; one
    // accepted just now is served in the next round.
    for (size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      unsigned char buf[256];
      ssize_t n = recv(fds[i].fd, buf, sizeof buf, 0);
      if (n <= 0) {
        close(fds[i].fd);
        for (auto it = clients.begin(); it != clients.end(); ++it)
          if (*it == fds[i].fd) {
            clients.erase(it);
            break;
          }
        continue;
      }
      // The first byte is the answer length wanted and the rest is the frame. A lone length byte
      // gives an empty frame, which Answer treats as invalid.
      std::string frame(reinterpret_cast<char*>(buf) + 1, static_cast<size_t>(n - 1));
      std::string answer = Answer(frame, buf[0]);
      if (send(fds[i].fd, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) {
      }
      std::lock_guard<std::mutex> l(mu_);
      // Looked at after the send, so the acknowledgement goes out before the countdown starts. A
      // cut already pending keeps its process and time.
      if (cutArmed_ && cutPid <= 0) {
        cutPid = PeerPid(fds[i].fd);
        cutAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(powerCutMs_);
      }
      cutArmed_ = false;
    }
  }
  for (int c : clients) close(c);
}

int PowerSim::PeerPid(int fd) {
  // The process at the other end of the link, as the kernel knows it.
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return 0;
  return cred.pid;
}

void PowerSim::CutPower(int pid) {
  // PeerPid gives 0 on failure, and kill with 0 would hit the whole process group; a client inside
  // the simulator's own process is spared too.
  if (pid <= 1 || pid == getpid()) return;
  std::fprintf(stderr, "powersim: power cut after the acknowledged power-off (pid %d)\n", pid);
  // SIGKILL cannot be caught, so the process gets no chance to clean up, as with a real loss of
  // power.
  kill(pid, SIGKILL);
  std::lock_guard<std::mutex> l(mu_);
  cutPid_ = pid;
}

}  // namespace powersim
