// Runs a helper program (xwd, convert, xdotool, ...) with argv, no shell in
// between, and waits for it.
#pragma once

#include <string>
#include <vector>

namespace quvo_test {

// The program's exit status; -1 when it could not be started or did not exit.
int Spawn(std::vector<std::string> argv);

}  // namespace quvo_test
