/*
 * Stateless text helpers that convert C strings and numbers, test prefixes and suffixes, change
 * ASCII case, trim, and replace in place. The conversions report no errors: empty text becomes
 * zero and a null pointer an empty string. Upper and lower case share a helper that cuts the text
 * at its first NUL, and the case-blind comparison builds on the lower-case form.
 */
#include "YozConvert.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace YOZ {

std::string ToString(const char* text) {
  if (!text || text[0] == '\0') return std::string();
  return std::string(text);
}

std::string ToString(char* text) { return ToString(static_cast<const char*>(text)); }

int ToInt(const std::string& text) {
  if (text.empty()) return 0;
  errno = 0;
  // Parsing stops at the first character that cannot belong to the number, so "12ab" gives 12 and
  // "ab" gives 0. strtol saturates at the limits of long, and the checks below clamp that to int.
  long v = std::strtol(text.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

double ToDouble(const std::string& text) {
  if (text.empty()) return 0.0;
  return std::strtod(text.c_str(), nullptr);
}

bool StartWith(const std::string& text, const std::string& prefix) {
  // An empty prefix counts as no match, not as a match of everything.
  if (prefix.empty() || text.empty() || text.size() < prefix.size()) return false;
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndWith(const std::string& text, const std::string& suffix) {
  if (suffix.empty() || text.empty() || text.size() < suffix.size()) return false;
  return text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

static std::string UntilNul(const std::string& text) {
  std::string::size_type nul = text.find('\0');
  return nul == std::string::npos ? text : text.substr(0, nul);
}

std::string ToUpper(const std::string& text) {
  std::string out = UntilNul(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string ToLower(const std::string& text) {
  std::string out = UntilNul(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool CompareIgnoreCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ToLower(a) == ToLower(b);
}

// Strips spaces only; tabs and line ends stay.
std::string Trim(const std::string& text) {
  std::string::size_type b = text.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  std::string::size_type e = text.find_last_not_of(' ');
  return text.substr(b, e - b + 1);
}

// With n 0 every match is replaced, otherwise only the n-th, counted from 1: '-' to '+' with n 2
// turns "a-b-c" into "a-b+c".
void ReplaceChar(std::string& text, const char& from, const char& to, unsigned int n) {
  std::string::size_type pos = text.find(from);
  if (pos == std::string::npos) return;
  unsigned int count = 0;
  for (; pos != std::string::npos; pos = text.find(from, pos + 1)) {
    ++count;
    if (n == 0) {
      text[pos] = to;
    } else if (count == n) {
      text[pos] = to;
      return;
    }
  }
}

void ReplaceStr(std::string& text, const std::string& from, const std::string& to, unsigned int n) {
  if (from.empty()) return;
  std::string::size_type pos = text.find(from);
  unsigned int count = 0;
  while (pos != std::string::npos) {
    ++count;
    if (n == 0) {
      text.replace(pos, from.size(), to);
      // The search resumes behind the inserted text, so replacing "a" by "aa" ends instead of
      // matching its own output.
      pos = text.find(from, pos + to.size());
    } else if (count == n) {
      text.replace(pos, from.size(), to);
      return;
    } else {
      pos = text.find(from, pos + from.size());
    }
  }
}

}  // namespace YOZ
