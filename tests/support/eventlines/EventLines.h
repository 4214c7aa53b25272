// Reads event lines from a FIFO for a simulator program's main loop; a writer
// of its own keeps the FIFO from reading as ended between two writers.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <string>

class EventLines {
 public:
  EventLines() = default;
  EventLines(const EventLines&) = delete;
  EventLines& operator=(const EventLines&) = delete;
  bool Open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return false;
    keep_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return keep_ >= 0;
  }
  ~EventLines() {
    if (keep_ >= 0) ::close(keep_);
    if (fd_ >= 0) ::close(fd_);
  }
  // Waits up to `ms` for input; hands each whole line to `fn`.
  template <typename Fn>
  void Poll(int ms, Fn fn) {
    if (fd_ < 0) {
      ::usleep(static_cast<useconds_t>(ms) * 1000);
      return;
    }
    struct pollfd p = {fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return;
    char buf[512];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) return;
    pending_.append(buf, static_cast<size_t>(n));
    for (size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
      std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      fn(line);
    }
    if (pending_.size() > 4096) pending_.clear();
  }

 private:
  int fd_ = -1;
  int keep_ = -1;
  std::string pending_;
};
