// A really full disk for a test: a small file system of its own mounted at a
// folder of the test's root, inside a mount namespace of the calling process
// (a child of the test: InChild), so nothing outside it sees the mount.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace quvo_test {

// Whether this process may make a mount namespace of its own (root, or the
// capability): a child tries.
inline bool MayMountPrivately() {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) _exit(::unshare(CLONE_NEWNS) == 0 ? 0 : 1);
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A tmpfs of `size` (as mount takes it: "64k") at hostPath, seen only by this
// process and its children. False when it cannot be made.
inline bool MountSmallDisk(const std::string& hostPath, const std::string& size) {
  if (::unshare(CLONE_NEWNS) != 0) return false;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  return ::mount("tmpfs", hostPath.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

}  // namespace quvo_test
