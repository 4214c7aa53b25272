// Reads an ER7 text back with python3-hl7, so the tests compare the program's
// messages with an independent parser's view of them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "TempRoot.h"

namespace quvo_test {

// Segment names in order, each with its field texts as python3-hl7 reads them.
using Er7Segments = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Writes text into the root's /tmp and parses it; a failed parse is a test
// failure and gives what was read. With unescape, each field's text has its
// escape sequences read back, as a receiving system takes it.
Er7Segments ReadWithPythonHl7(const TempRoot& root, const std::string& text, bool unescape = false);

}  // namespace quvo_test
