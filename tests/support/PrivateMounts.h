// Real mounts for a test, seen by no one else: a process enters a mount
// namespace of its own (unshare, propagation private, so nothing it mounts
// reaches the host's), and mounts a tmpfs or binds a folder on a folder of
// its temporary root. The namespace and its mounts end with the process: call
// these in a child (InChild). Where the machine allows no mounting (no
// CAP_SYS_ADMIN, a container's filter), MountsPossible says why, and the test
// skips with that message.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quvo_test {

// This process in a mount namespace of its own; false with why.
inline bool EnterPrivateMounts(std::string* why) {
  if (::unshare(CLONE_NEWNS) != 0) {
    *why = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    return false;
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    *why = std::string("making / private: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// A tmpfs of `size` (as mount takes it: "64k") on hostFolder; a small one is a
// really full disk for a test.
inline bool MountTmpfs(const std::string& hostFolder, const std::string& size = "1m") {
  return ::mount("quvo-test", hostFolder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

// This process in its own namespace with a tmpfs of `size` at hostFolder.
inline bool MountSmallDisk(const std::string& hostFolder, const std::string& size) {
  std::string why;
  return EnterPrivateMounts(&why) && MountTmpfs(hostFolder, size);
}

inline bool BindMount(const std::string& from, const std::string& onto) {
  return ::mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

// Whether a child can enter its own namespace and mount a tmpfs; why not.
inline bool MountsPossible(std::string* why) {
  char folder[] = "/tmp/quvo-mount-probe-XXXXXX";
  if (::mkdtemp(folder) == nullptr) {
    *why = "no temporary folder";
    return false;
  }
  int pipefd[2];
  if (::pipe(pipefd) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipefd[0]);
    std::string reason;
    if (EnterPrivateMounts(&reason) && !MountTmpfs(folder))
      reason = std::string("mount -t tmpfs: ") + std::strerror(errno);
    if (::write(pipefd[1], reason.data(), reason.size()) < 0) ::_exit(2);
    ::_exit(reason.empty() ? 0 : 1);
  }
  ::close(pipefd[1]);
  char buf[256];
  std::string reason;
  for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) reason.append(buf, static_cast<size_t>(n));
  ::close(pipefd[0]);
  int status = 0;
  const bool ok = pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  ::rmdir(folder);
  *why = ok ? "" : (reason.empty() ? "the probe child failed" : reason);
  return ok;
}

}  // namespace quvo_test
