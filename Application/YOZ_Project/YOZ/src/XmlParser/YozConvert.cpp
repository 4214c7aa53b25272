/*
 * Converts and checks text without throwing on bad input: the number parsers fall back to zero,
 * and the UTF-8 functions report or replace what they can't accept. The character checks and
 * filters all rest on DecodeUtf8, which judges one character at a time, and differ only in which
 * code points they accept and what they do with a rejected byte. Case changes and trimming work on
 * ASCII bytes alone and do not depend on the locale.
 */
#include "YozConvert.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace YOZ {

// A null pointer gives an empty string, because constructing std::string from null is undefined.
std::string ToString(const char* text) {
  if (!text || text[0] == '\0') return std::string();
  return std::string(text);
}

std::string ToString(char* text) { return ToString(static_cast<const char*>(text)); }

// Parsing stops at the first character that is no digit, so "12abc" gives 12 and "abc" gives 0.
// Values outside int are clamped: "3000000000" gives INT_MAX, where long is 32 bits because strtol
// itself stops there.
int ToInt(const std::string& text) {
  if (text.empty()) return 0;
  errno = 0;
  long v = std::strtol(text.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

double ToDouble(const std::string& text) {
  if (text.empty()) return 0.0;
  return std::strtod(text.c_str(), nullptr);
}

// An empty prefix matches nothing here, unlike the usual convention that it matches every text.
bool StartWith(const std::string& text, const std::string& prefix) {
  if (prefix.empty() || text.empty() || text.size() < prefix.size()) return false;
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndWith(const std::string& text, const std::string& suffix) {
  if (suffix.empty() || text.empty() || text.size() < suffix.size()) return false;
  return text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Cuts the text at its first NUL, so the case functions see what a C string would hold.
static std::string UntilNul(const std::string& text) {
  std::string::size_type nul = text.find('\0');
  return nul == std::string::npos ? text : text.substr(0, nul);
}

// Bytes above 0x7F are left alone, so multi-byte UTF-8 characters come through intact.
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

// Only spaces are removed; tabs and line breaks at the ends stay.
std::string Trim(const std::string& text) {
  std::string::size_type b = text.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  std::string::size_type e = text.find_last_not_of(' ');
  return text.substr(b, e - b + 1);
}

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
      // The search resumes behind the inserted text, so a replacement that contains the pattern is
      // not replaced again: "a" to "aa" turns "aba" into "aabaa" and ends.
      pos = text.find(from, pos + to.size());
    } else if (count == n) {
      text.replace(pos, from.size(), to);
      return;
    } else {
      // Matches are counted without overlap: in "aaaa" the second "aa" starts at index 2, not 1.
      pos = text.find(from, pos + from.size());
    }
  }
}

namespace {
// Length of the well-formed UTF-8 character at p (1 to 4) and its code point;
// 0 when the bytes there are no character (stray, cut, overlong, surrogate,
// beyond U+10FFFF).
int DecodeUtf8(const unsigned char* p, const unsigned char* end, unsigned int* cp) {
  unsigned int c = *p;
  int more;
  unsigned int least;
  if (c < 0x80) {
    *cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    // The lead byte keeps its payload bits, and least is the smallest code point that needs this
    // length. For C3 A9 the lead leaves 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    c &= 0x1F, more = 1, least = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    c &= 0x0F, more = 2, least = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    c &= 0x07, more = 3, least = 0x10000;
  } else {
    return 0;  // a continuation byte or 0xF8..0xFF where a character starts
  }
  // Checked before the loop reads p[i], so a sequence cut off by the end of the text is never read
  // past it.
  if (end - p <= more) return 0;
  for (int i = 1; i <= more; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3F);
  }
  // C0 80 decodes to 0, which is below 0x80, and is refused here as overlong.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *cp = c;
  return more + 1;
}

bool XmlChar(unsigned int c) {
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
  return c != 0xFFFE && c != 0xFFFF;
}

bool PrintableChar(unsigned int c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && XmlChar(c); }

// An empty text passes every check, since no character is there to refuse.
template <typename Accept>
bool AllChars(const std::string& text, Accept accept) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    unsigned int c = 0;
    int len = DecodeUtf8(p, end, &c);
    if (len == 0 || !accept(c)) return false;
    p += len;
  }
  return true;
}
}  // namespace

bool IsXmlText(const std::string& text) { return AllChars(text, XmlChar); }

bool IsPrintableText(const std::string& text) { return AllChars(text, PrintableChar); }

bool IsUtf8(const std::string& text) {
  return AllChars(text, [](unsigned int) { return true; });
}

int Utf8CharLength(const char* p, const char* end) {
  if (p == nullptr || end == nullptr || p >= end) return 0;
  unsigned int c = 0;
  return DecodeUtf8(reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(end), &c);
}

int XmlCharLength(const char* p, const char* end) {
  if (p == nullptr || end == nullptr || p >= end) return 0;
  unsigned int c = 0;
  const int n =
      DecodeUtf8(reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(end), &c);
  return n > 0 && XmlChar(c) ? n : 0;
}

std::string DropMalformedUtf8(const std::string& text) {
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    unsigned int c = 0;
    int len = DecodeUtf8(p, end, &c);
    if (len > 0) out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(len));
    // Skipping a single byte after a failure lets decoding pick up again at the next valid
    // character, so "A", FF, "B" gives "AB".
    p += len > 0 ? len : 1;
  }
  return out;
}

std::string ToPrintableText(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* end = p + bytes.size();
  while (p < end) {
    unsigned int c = 0;
    int len = DecodeUtf8(p, end, &c);
    // A well-formed character that isn't printable also goes to the hex branch, one byte at a
    // time: a tab becomes "09", and C2 85 becomes "C285" because 85 alone starts no character.
    if (len > 0 && PrintableChar(c)) {
      out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(len));
      p += len;
    } else {
      out.push_back(kHex[*p >> 4]);
      out.push_back(kHex[*p & 0x0F]);
      ++p;
    }
  }
  return out;
}

}  // namespace YOZ
