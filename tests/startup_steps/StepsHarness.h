// Each start-up case runs in a child process: the documents are process-wide
// singletons loaded on first use, so a fresh root needs a fresh process. The
// child's expectations report through gtest's output and its exit status.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "HostCommand.h"
#include "TempRoot.h"

namespace startup_test {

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

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

inline bool JournalHas(const std::string& line) {
  std::vector<std::string> j = host::CommandSeam::Journal();
  return std::find(j.begin(), j.end(), line) != j.end();
}

}  // namespace startup_test
