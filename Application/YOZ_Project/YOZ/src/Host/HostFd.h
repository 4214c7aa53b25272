// A descriptor the host layer owns, closed at the end of its scope (errno
// kept, so a failure's reason outlives the clean-up); and what the host layer
// reads off a descriptor's file.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace host {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Close(); }
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.Release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    if (this != &o) {
      Close();
      fd_ = o.Release();
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  void Close() {
    if (fd_ >= 0) {
      const int saved = errno;
      ::close(fd_);
      errno = saved;
    }
    fd_ = -1;
  }
  int fd_ = -1;
};

// A regular file with a second name (a hard link): under a root that name may
// lie outside it, and so nothing writes the file or carries its bytes away.
inline bool SecondName(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink > 1; }

}  // namespace host
