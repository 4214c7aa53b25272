/*
 * Sets up a listening UNIX socket at a path and runs a caller's serving loop on its own thread.
 * Start makes the socket and the wake pipe before the thread, so the loop finds both descriptors
 * ready. Stop ends the loop through the running flag and a byte in the pipe, and closes the
 * descriptors after the join.
 */
#include "SeqListener.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

SeqListener::~SeqListener() { Stop(); }

bool SeqListener::Start(const std::string& path, std::function<void()> loop) {
  path_ = path;
  unlink(path_.c_str());
  listenFd_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return false;
  // Bound under a side name and moved into place once listening: whoever
  // sees the node at `path` can connect (between bind and listen a connect
  // is refused).
  const std::string binding = path_ + "~";
  sockaddr_un addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // Keeps one byte for the terminating zero: with a 108-byte sun_path, a 107-character side name
  // fits and 108 is refused.
  if (binding.size() >= sizeof addr.sun_path) {
    close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  std::memcpy(addr.sun_path, binding.c_str(), binding.size());
  unlink(binding.c_str());
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 4) != 0 ||
      rename(binding.c_str(), path_.c_str()) != 0) {
    close(listenFd_);
    listenFd_ = -1;
    unlink(binding.c_str());
    return false;
  }
  if (pipe(wake_) != 0) return false;
  // Set before the thread starts, or the loop could see false and leave at once.
  running_ = true;
  thread_ = std::thread(std::move(loop));
  return true;
}

void SeqListener::Stop() {
  if (running_) {
    running_ = false;
    char c = 0;
    // The byte wakes a loop blocked in poll, which would not notice the flag by itself.
    if (write(wake_[1], &c, 1) < 0) {
    }
    thread_.join();
  }
  for (int& fd : wake_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  // Outside the running_ check, so a Start that failed at the pipe is tidied too; the -1 values
  // make a second Stop harmless.
  if (listenFd_ >= 0) {
    close(listenFd_);
    listenFd_ = -1;
    unlink(path_.c_str());
  }
}
