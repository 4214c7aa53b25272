#include "TextWrap.h"

#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

namespace widget {

namespace {

// Scripts written without blanks between words: a line may break beside any
// of their characters.
bool BreaksAnywhere(unsigned int c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0xAC00 && c <= 0xD7AF);
}

// Punctuation that must not open a line.
bool NoLineStart(unsigned int c) {
  switch (c) {
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF01: case 0xFF1F:
    case 0xFF09: case 0x300D: case 0x300F: case 0x3011:
      return true;
    default:
      return c == ',' || c == '.' || c == ':' || c == ';' || c == '!' || c == '?' || c == ')';
  }
}

}  // namespace

std::string WrapText(const std::string& text, Fl_Font font, int size, int width) {
  fl_font(font, size);
  std::string out;
  size_t lineStart = 0;  // in out
  size_t breakAt = std::string::npos;  // in out: a blank to turn into '\n', or a position to insert one
  bool breakIsBlank = false;
  unsigned int previous = 0;
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (p < end) {
    int len = 0;
    unsigned int c = fl_utf8decode(p, end, &len);
    if (len < 1) len = 1;
    if (c == '\n') {
      out.push_back('\n');
      lineStart = out.size();
      breakAt = std::string::npos;
      previous = 0;
      p += len;
      continue;
    }
    if (out.size() > lineStart && !NoLineStart(c) && (BreaksAnywhere(c) || BreaksAnywhere(previous)) &&
        previous != ' ') {
      breakAt = out.size();
      breakIsBlank = false;
    }
    out.append(p, len);
    if (c == ' ') {
      breakAt = out.size() - 1;
      breakIsBlank = true;
    }
    if (c != ' ' && fl_width(out.c_str() + lineStart, static_cast<int>(out.size() - lineStart)) > width) {
      if (breakAt != std::string::npos && breakAt > lineStart) {
        if (breakIsBlank) {
          out[breakAt] = '\n';
          lineStart = breakAt + 1;
        } else {
          out.insert(breakAt, 1, '\n');
          lineStart = breakAt + 1;
        }
      } else if (out.size() - len > lineStart) {
        // One word wider than the line: it is cut where it passes.
        out.insert(out.size() - len, 1, '\n');
        lineStart = out.size() - len;
      }
      breakAt = std::string::npos;
    }
    previous = c;
    p += len;
  }
  return out;
}

}  // namespace widget
