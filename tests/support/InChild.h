// Runs a test body in a child process. The settings documents are process-wide
// singletons loaded on first use, so a case on a fresh root needs a fresh
// process; the child's expectations report through gtest's output and its exit
// status. In a sanitizer build the child looks for leaks before it ends (its
// _exit skips the check a normal exit runs), so what the body lost fails the
// case as an expectation would.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "SyscallRefusal.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUVO_CHILD_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUVO_CHILD_LEAK_CHECK 1
#endif
#endif
#ifdef QUVO_CHILD_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace quvo_test {

template <typename F>
void InChild(F body) {
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    body();
    std::fflush(stdout);
    int status = ::testing::Test::HasFailure() ? 1 : 0;
#ifdef QUVO_CHILD_LEAK_CHECK
    // Nothing when leak detection is off (ASAN_OPTIONS=detect_leaks=0).
    if (__lsan_do_recoverable_leak_check() != 0) status |= 2;
#endif
    std::fflush(stderr);
    ::_exit(status);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the child's expectations failed (see above)";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the child leaked (see the leak report above)";
}

// Runs body in a child once for each answer a seccomp filter gives a call it
// refuses (ENOSYS, EPERM), that call refused in the child.
template <typename F>
void InChildRefusing(long number, F body) {
  for (const int error : {ENOSYS, EPERM}) {
    SCOPED_TRACE(error == ENOSYS ? "ENOSYS" : "EPERM");
    InChild([&] {
      ASSERT_TRUE(RefuseSyscall(number, error));
      body();
    });
  }
}

}  // namespace quvo_test
