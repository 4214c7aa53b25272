// Runs a test body in a child process. The settings documents are process-wide
// singletons loaded on first use, so a case on a fresh root needs a fresh
// process; the child's expectations report through gtest's output and its exit
// status.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "SyscallRefusal.h"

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
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's expectations failed (see above)";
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
