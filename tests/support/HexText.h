// Bytes written as the tests compare them: upper-case pairs, one space apart
// ("55 A5 02"), so a failing frame or payload reads like a line analyser trace.
#pragma once

#include <string>

namespace quvo_test {

std::string Hex(const std::string& bytes);
// A C string as it travels on the bus: its bytes and the closing NUL.
std::string TextHex(const std::string& text);

}  // namespace quvo_test
