// Number-to-text and text helpers of the framework. ToString<T> gives the text
// of every number written into the XML documents and of numbered key paths.
#pragma once
#include <sstream>
#include <string>

namespace YOZ {

// The first white-space-free token of the value's default stream form: plain
// decimal for integers, %g-style (6 significant digits) for floating values.
template <typename T>
std::string ToString(T value) {
  std::stringstream ss;
  ss << value;
  std::string out;
  ss >> out;
  return out;
}

std::string ToString(char* text);
std::string ToString(const char* text);

int ToInt(const std::string& text);
double ToDouble(const std::string& text);
bool StartWith(const std::string& text, const std::string& prefix);
bool EndWith(const std::string& text, const std::string& suffix);
std::string ToUpper(const std::string& text);
std::string ToLower(const std::string& text);
bool CompareIgnoreCase(const std::string& a, const std::string& b);
std::string Trim(const std::string& text);
// n = 0 replaces every occurrence; n >= 1 only the n-th.
void ReplaceChar(std::string& text, const char& from, const char& to, unsigned int n);
void ReplaceStr(std::string& text, const std::string& from, const std::string& to, unsigned int n);

// True when text is well-formed UTF-8 (shortest forms, no surrogates, nothing
// above U+10FFFF) and holds only characters XML 1.0 allows (tab, line feed,
// carriage return, U+0020 and up, without U+FFFE and U+FFFF). A document holding
// anything else does not read back.
bool IsXmlText(const std::string& text);
// True when text is well-formed UTF-8 of printable characters only: no C0 or
// C1 controls (tab and line breaks included), no DEL, and XML text.
bool IsPrintableText(const std::string& text);
// Outside bytes as a printable text: printable ASCII and well-formed printable
// UTF-8 characters are kept, every other byte is written as its two upper-case
// hexadecimal digits. Printable input comes back unchanged.
std::string ToPrintableText(const std::string& bytes);
// True when text is well-formed UTF-8 (any characters).
bool IsUtf8(const std::string& text);
// The length (1 to 4) of the well-formed UTF-8 character that starts at p and
// ends before end; 0 when the bytes there start none (a stray continuation
// byte, a cut sequence, an overlong form, a surrogate, beyond U+10FFFF).
int Utf8CharLength(const char* p, const char* end);
// The same for a character XML 1.0 allows (see IsXmlText); 0 for anything else.
int XmlCharLength(const char* p, const char* end);
// The text with every byte that is not part of a well-formed UTF-8 character
// left out; well-formed text comes back unchanged.
std::string DropMalformedUtf8(const std::string& text);

}  // namespace YOZ
