// Each start-up case runs in a child process (InChild.h) on a root of its own.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "HostCommand.h"
#include "InChild.h"
#include "TempRoot.h"

namespace startup_test {

using quvo_test::InChild;

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

inline bool JournalHas(const std::string& line) {
  std::vector<std::string> j = host::CommandSeam::Journal();
  return std::find(j.begin(), j.end(), line) != j.end();
}

}  // namespace startup_test
