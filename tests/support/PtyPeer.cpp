/*
 * Opens a pseudo-terminal pair, sets it raw and links the slave's name at the device path, so code
 * that opens that path talks to the test. Write and the reads work on the master. A failure to
 * make the pair or the link leaves master_ at -1, so check ok() first.
 */
#include "PtyPeer.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "HostPath.h"

namespace quvo_test {

PtyPeer::PtyPeer(const std::string& logicalDevice) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) return;
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    ::close(master_);
    // The destructor closes master_ only when it is not negative, so this prevents a second close.
    master_ = -1;
    return;
  }
  slave_ = ::ptsname(master_);
  holder_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY);
  if (holder_ >= 0) {
    // Raw mode passes bytes unchanged; the default settings would echo input and turn a carriage
    // return into a newline.
    struct termios t;
    if (::tcgetattr(holder_, &t) == 0) {
      ::cfmakeraw(&t);
      ::tcsetattr(holder_, TCSANOW, &t);
    }
  }
  struct termios mt;
  if (::tcgetattr(master_, &mt) == 0) {
    ::cfmakeraw(&mt);
    ::tcsetattr(master_, TCSANOW, &mt);
  }
  link_ = host::Resolve(logicalDevice);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(link_).parent_path(), ec);
  ::unlink(link_.c_str());
  // symlink fails on a name already in use, hence the unlink before it.
  if (::symlink(slave_.c_str(), link_.c_str()) != 0) {
    ::close(master_);
    master_ = -1;
  }
}

PtyPeer::~PtyPeer() {
  if (!link_.empty()) ::unlink(link_.c_str());
  if (holder_ >= 0) ::close(holder_);
  if (master_ >= 0) ::close(master_);
}

bool PtyPeer::Write(const std::string& bytes) {
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = ::write(master_, bytes.data() + off, bytes.size() - off);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    off += static_cast<size_t>(n);
  }
  return true;
}

std::string PtyPeer::Read(int timeoutMs) {
  std::string out;
  struct pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return out;
  char buf[4096];
  ssize_t n = ::read(master_, buf, sizeof buf);
  if (n > 0) out.assign(buf, static_cast<size_t>(n));
  return out;
}

std::string PtyPeer::ReadExactly(size_t n, int timeoutMs) {
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out.size() < n) {
    // Each Read gets only the time left: with 500 ms in all, a first piece after 200 ms leaves 300
    // for the rest.
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) break;
    out += Read(left);
  }
  return out;
}

}  // namespace quvo_test
