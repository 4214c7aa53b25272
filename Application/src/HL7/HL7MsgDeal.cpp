#include "HL7MsgDeal.h"

#include <cstdlib>
#include <cstring>

#include "HL7ErrorCode.h"
#include "HL7Table.h"
#include "YozConvert.h"

#include <tinyxml.h>

// ------------------------------------------------------------ cursor utilities

unsigned long CHL7MsgDeal::HL7PoolToBuf(char*& cursor, const char* source, unsigned long n) {
  if (n != 0) std::memcpy(cursor, source, n);
  cursor += n;
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7MsgDeal::HL7FlowCursor(char*& cursor, unsigned long& left, unsigned long n) {
  cursor += n;
  left -= n;
  return CErrorCode::ms_RETURN_NO_ERROR;
}

CHL7MsgDeal::CharSet CHL7MsgDeal::CharSetOf(const std::string& msh18) {
  if (msh18 == "UNICODE UTF-8") return CharSet::Utf8;
  if (msh18.empty() || msh18 == "ASCII") return CharSet::Ascii;
  return CharSet::Other;
}

namespace {

// A byte as a hexadecimal escape sequence, "\XFF\".
void PutHexByte(std::string& out, unsigned char b) {
  static const char kHex[] = "0123456789ABCDEF";
  out += "\\X";
  out += kHex[b >> 4];
  out += kHex[b & 0x0F];
  out += '\\';
}

}  // namespace

namespace {

// The sequence a byte goes out as when a field cannot carry it raw, or null.
const char* EscapeOf(char c) {
  switch (c) {
    case '|': return "\\F\\";
    case '^': return "\\S\\";
    case '~': return "\\R\\";
    case '&': return "\\T\\";
    case '\\': return "\\E\\";
    case '\r': return "\\X0D\\";
    case '\n': return "\\X0A\\";
    // The frame's start and end bytes: a peer takes a raw 0x1C for the end.
    case '\x0b': return "\\X0B\\";
    case '\x1c': return "\\X1C\\";
    default: return nullptr;
  }
}

// What a byte is to the escaping: one that goes out as it stands (0), one of
// the sequences above (1), or from 0x80 up (2), for the character set to say.
struct ByteKinds {
  unsigned char kind[256];
  ByteKinds() {
    for (int b = 0; b < 256; ++b)
      kind[b] = EscapeOf(static_cast<char>(b)) != nullptr ? 1 : b >= 0x80 ? 2 : 0;
  }
};

// The length of the well-formed UTF-8 character at p, 0 for none, as
// YOZ::Utf8CharLength answers; the two- and three-byte forms that nearly
// every letter of a stored text takes are told here, without a call.
inline int Utf8Length(const char* p, const char* end) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  const ptrdiff_t left = end - p;
  if (u[0] >= 0xC2 && u[0] <= 0xDF && left >= 2 && (u[1] & 0xC0) == 0x80) return 2;
  if (u[0] >= 0xE0 && u[0] <= 0xEF && left >= 3 && (u[2] & 0xC0) == 0x80) {
    // No overlong form (E0 80..9F) and no surrogate (ED A0..BF).
    const unsigned char low = u[0] == 0xE0 ? 0xA0 : 0x80, top = u[0] == 0xED ? 0x9F : 0xBF;
    if (u[1] >= low && u[1] <= top) return 3;
  }
  return YOZ::Utf8CharLength(p, end);
}

}  // namespace

std::string CHL7MsgDeal::EscapeText(const std::string& text, CharSet set) {
  static const ByteKinds kinds;
  std::string out;
  out.reserve(text.size());
  const char* const end = text.data() + text.size();
  // Runs of bytes that go out as they stand are copied at once.
  const char* run = text.data();
  const char* p = run;
  while (p != end) {
    const unsigned char b = static_cast<unsigned char>(*p);
    const unsigned char kind = kinds.kind[b];
    if (kind == 0) {
      ++p;
      continue;
    }
    if (kind == 2) {
      const int n = set == CharSet::Other ? 1 : set == CharSet::Utf8 ? Utf8Length(p, end) : 0;
      if (n != 0) {
        p += n;
        continue;
      }
    }
    out.append(run, static_cast<size_t>(p - run));
    if (kind == 1) out += EscapeOf(*p);
    else PutHexByte(out, b);
    run = ++p;
  }
  out.append(run, static_cast<size_t>(p - run));
  return out;
}

std::string CHL7MsgDeal::EscapeForXml(const std::string& text) {
  if (YOZ::IsXmlText(text)) return text;
  std::string out;
  const char* const end = text.data() + text.size();
  for (const char* p = text.data(); p != end;) {
    const int n = YOZ::XmlCharLength(p, end);
    if (n == 0) {
      PutHexByte(out, static_cast<unsigned char>(*p++));
    } else {
      out.append(p, static_cast<size_t>(n));
      p += n;
    }
  }
  return out;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of a hexadecimal sequence's digits ("0D0A"); false unless they
// come in whole pairs.
bool HexBytes(const std::string& digits, std::string& out) {
  if (digits.empty() || digits.size() % 2 != 0) return false;
  std::string bytes;
  for (size_t i = 0; i < digits.size(); i += 2) {
    const int high = HexDigit(digits[i]), low = HexDigit(digits[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high << 4 | low);
  }
  out += bytes;
  return true;
}

}  // namespace

std::string CHL7MsgDeal::UnescapeText(const std::string& er7) {
  if (er7.find('\\') == std::string::npos) return er7;
  std::string out;
  out.reserve(er7.size());
  size_t at = 0;
  while (at < er7.size()) {
    const size_t open = er7.find('\\', at);
    const size_t close = open == std::string::npos ? open : er7.find('\\', open + 1);
    if (close == std::string::npos) break;
    out.append(er7, at, open - at);
    const std::string code = er7.substr(open + 1, close - open - 1);
    if (code == "F") out += '|';
    else if (code == "S") out += '^';
    else if (code == "R") out += '~';
    else if (code == "T") out += '&';
    else if (code == "E") out += '\\';
    else if (code.empty() || code[0] != 'X' || !HexBytes(code.substr(1), out))
      out.append(er7, open, close - open + 1);  // formatting and the like: as it stands
    at = close + 1;
  }
  if (at < er7.size()) out.append(er7, at, std::string::npos);
  return out;
}

namespace {
char* FirstOf(char* text, char* end, char c) {
  if (text == nullptr || end == nullptr) return nullptr;
  for (char* p = text; p <= end; ++p)
    if (*p == c) return p;
  return nullptr;
}
}  // namespace

char* CHL7MsgDeal::GetNextSegSep(char* text, char* end) { return FirstOf(text, end, '\r'); }

char* CHL7MsgDeal::GetNextFieldSep(char* text, char* segEnd) {
  if (char* p = FirstOf(text, segEnd, '|')) return p;
  return GetNextSegSep(text, segEnd);
}

char* CHL7MsgDeal::GetNextRepFieldSep(char* text, char* segEnd, char* fieldEnd) {
  if (char* p = FirstOf(text, fieldEnd, '~')) return p;
  return GetNextFieldSep(text, segEnd) == fieldEnd ? fieldEnd : nullptr;
}

char* CHL7MsgDeal::GetNextComSep(char* text, char* segEnd, char* fieldEnd, char* repEnd) {
  if (char* p = FirstOf(text, repEnd, '^')) return p;
  return GetNextRepFieldSep(text, segEnd, fieldEnd) == repEnd ? repEnd : nullptr;
}

char* CHL7MsgDeal::GetNextSubComSep(char* text, char* segEnd, char* fieldEnd, char* repEnd, char* comEnd) {
  if (char* p = FirstOf(text, comEnd, '&')) return p;
  return GetNextComSep(text, segEnd, fieldEnd, repEnd) == comEnd ? comEnd : nullptr;
}

int CHL7MsgDeal::Find(char* begin, char* end, char c) { return CHL7Facilitate::Find(begin, end, c); }

int CHL7MsgDeal::ParseSegName(const char* text, char* name) {
  std::memset(name, 0, 4);
  if (text) std::memcpy(name, text, ::strnlen(text, 3));
  return 0;
}

bool CHL7MsgDeal::IsCompleteSeg(char* text, char* end) { return FirstOf(text, end, '\r') != nullptr; }

// ------------------------------------------------------------ header and XML lookups

namespace {
const unsigned long kOK = CErrorCode::ms_RETURN_NO_ERROR;
const unsigned long kIncomplete = CErrorCode::ms_ERROR_HL7_PARSE_NO_COMPLETE;
}  // namespace

unsigned long CHL7MsgDeal::HL7GetMsgType(char* text, char* end, std::string& type) {
  if (text == nullptr || end == nullptr || end < text || GetNextSegSep(text, end) == nullptr) return kIncomplete;
  if (end - text < 3 || std::memcmp(text, "MSH", 3) != 0) return kIncomplete;
  return GetEventType(text, type);
}

unsigned long CHL7MsgDeal::GetEventType(char* text, std::string& type) {
  if (text == nullptr) return kIncomplete;
  // The header only: a short header must not borrow a piece of the next segment.
  const char* eighth = nullptr;
  int bars = 0;
  for (const char* p = text; *p != '\0' && *p != '\r'; ++p) {
    if (*p != '|') continue;
    if (++bars == 8) {
      eighth = p;
    } else if (bars == 9) {
      type.append(eighth + 1, p);
      return kOK;
    }
  }
  return kIncomplete;
}

TiXmlNode* CHL7MsgDeal::GetXMLElement(TiXmlNode* node, unsigned long& index) {
  if (node == nullptr) return nullptr;
  unsigned long i = 0;
  for (TiXmlElement* e = node->FirstChildElement(); e; e = e->NextSiblingElement(), ++i)
    if (i == index) return e;
  return nullptr;
}

unsigned long CHL7MsgDeal::GetXMLElementSequence(TiXmlNode* element) {
  const char* name = element ? element->Value() : nullptr;
  const char* dot = name ? std::strchr(name, '.') : nullptr;
  if (dot == nullptr || dot[1] < '0' || dot[1] > '9') return 0;
  return std::strtoul(dot + 1, nullptr, 10);
}

unsigned long CHL7MsgDeal::GetXMLSegElementSequence(TiXmlNode* element, char* segName) {
  const char* name = element ? element->Value() : nullptr;
  if (name == nullptr || segName == nullptr || std::strstr(name, segName) == nullptr) return 0;
  return GetXMLElementSequence(element);
}

unsigned long CHL7MsgDeal::GetMsgNameFromXML(TiXmlDocument* document, std::string& name) {
  TiXmlElement* first = document ? document->FirstChildElement() : nullptr;
  if (first == nullptr || first->Value() == nullptr || first->Value()[0] == '\0')
    return CErrorCode::ms_ERROR_HL7_PARSE_MSG_NAME_FROM_XML;
  name = first->Value();
  if (name.size() > 3 && name[3] == '_') name[3] = '^';
  return kOK;
}
