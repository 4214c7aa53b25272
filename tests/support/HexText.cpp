/*
 * Prints each byte as two hex digits and a space, then drops the last space; empty input stays
 * empty.
 */
#include "HexText.h"

#include <cstdio>

namespace quvo_test {

std::string Hex(const std::string& bytes) {
  std::string s;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X ", c);
    s += b;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

std::string TextHex(const std::string& text) { return Hex(text + std::string(1, '\0')); }

}  // namespace quvo_test
