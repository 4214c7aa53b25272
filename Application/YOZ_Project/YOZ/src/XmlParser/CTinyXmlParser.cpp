#include "CTinyXmlParser.h"

#include <sys/stat.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <stdio_ext.h>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "HostFile.h"

namespace YOZ {

CTinyXmlParser::CTinyXmlParser(char separator)
    : _m_pDocument(nullptr), _m_pCurrent(nullptr), _m_cSeparator(separator) {}

CTinyXmlParser::~CTinyXmlParser() { _Clear(); }

void CTinyXmlParser::_Clear() {
  delete _m_pDocument;
  _m_pDocument = nullptr;
  _m_pCurrent = nullptr;
  _m_bBom = false;
}

namespace {
// TinyXML writes the UTF-8 byte order mark again when the bytes it parsed
// began with one.
bool StartsWithBom(const char* p, size_t n) { return n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0; }
}  // namespace

void CTinyXmlParser::CreateEmptyFile(const std::string& path, const std::string& version,
                                     const std::string& encoding, const std::string& rootTag) {
  _Clear();
  _m_pDocument = new TiXmlDocument();
  _m_pDocument->LinkEndChild(new TiXmlDeclaration(version, encoding, ""));
  _m_pCurrent = _m_pDocument->LinkEndChild(new TiXmlElement(rootTag))->ToElement();
  SaveToFile(path);
}

namespace {

// TinyXML condenses the white space of every text it parses: leading and
// trailing blanks go and a run of them becomes one space, so a network name or
// a pass phrase saved with blanks came back changed. Its switch for that is one
// flag for the whole process, read by every parse on every thread, so it stays
// as it is. Instead a text that stands alone in its element on one line goes
// to the parse with its blanks written as character references, which TinyXML
// keeps as they are; a text of blanks only, which it drops whatever it is told,
// is put back after the parse. Texts beside elements or comments, and texts
// spread over lines (a hand-written file's indentation), load as before.

// Blanks as TinyXML's IsWhiteSpace knows them.
bool TextBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// An element's text as it must load, where the parse alone would change it.
struct KeptText {
  size_t element;   // the element's number in document order
  std::string tag;  // its tag, to check the parse found the same element
  bool blankOnly;   // the text is blanks only and is put back after the parse
  std::string text;
};

// A character reference at s[at] to a blank, its value; 0 for anything else.
char BlankReference(const std::string& s, size_t at, size_t end, size_t* length) {
  if (end - at < 4 || s[at] != '&' || s[at + 1] != '#') return 0;
  size_t i = at + 2;
  const bool hex = s[i] == 'x';
  if (hex) ++i;
  unsigned long v = 0;
  const size_t digits = i;
  for (; i < end && i - digits < 8 && std::isxdigit(static_cast<unsigned char>(s[i])); ++i) {
    const unsigned char d = static_cast<unsigned char>(s[i]);
    if (!hex && !std::isdigit(d)) break;
    v = v * (hex ? 16 : 10) + static_cast<unsigned long>(std::isdigit(d) ? d - '0' : (d | 0x20) - 'a' + 10);
  }
  if (i == digits || i == end || s[i] != ';' || v > 0x7F || !TextBlank(static_cast<unsigned char>(v))) return 0;
  *length = i + 1 - at;
  return static_cast<char>(v);
}

// End of a tag from `from` on: its '>' outside quoted values; npos when none.
size_t TagEnd(const std::string& s, size_t from) {
  for (size_t i = from; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      i = s.find(c, i + 1);
      if (i == std::string::npos) return i;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string::npos;
}

// Writes s with the blanks of the texts that would change written as
// references into out, and lists those texts; false when nothing needs it
// (or the bytes are not what the scan knows: they then load as they are).
bool KeepTextBlanks(const std::string& s, std::string& out, std::vector<KeptText>& kept) {
  size_t at = 0, copied = 0, elements = 0;
  // The last markup was a start tag still open: its text runs from textFrom.
  bool open = false;
  size_t textFrom = 0, openElement = 0, tagFrom = 0, tagSize = 0;
  auto text = [&](size_t from, size_t to) {
    bool raw = false, stable = true;
    char first = 0;  // the first byte that is no blank
    for (size_t i = from; i < to; ++i) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (!TextBlank(c)) {
        if (first == 0) first = static_cast<char>(c);
        continue;
      }
      if (c == '\n' || c == '\r') return;
      raw = true;
      if (c != ' ' || i == from || i + 1 == to || TextBlank(static_cast<unsigned char>(s[i + 1]))) stable = false;
    }
    if (from == to) return;
    if (first == 0 || first == '&') {
      // Blanks only, raw or as references (the saver writes a tab as one).
      std::string blanks;
      size_t i = from;
      for (size_t n = 0; i < to; i += n) {
        n = 1;
        if (TextBlank(static_cast<unsigned char>(s[i]))) {
          blanks += s[i];
        } else if (const char ref = BlankReference(s, i, to, &n)) {
          blanks += ref;
        } else {
          break;
        }
      }
      if (i >= to) {
        kept.push_back({openElement, s.substr(tagFrom, tagSize), true, blanks});
        return;
      }
    }
    if (!raw || stable) return;
    if (out.empty()) out.reserve(s.size() + 64);
    out.append(s, copied, from - copied);
    for (size_t i = from; i < to; ++i) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (TextBlank(c)) {
        char ref[8];
        std::snprintf(ref, sizeof ref, "&#x%02X;", c);
        out += ref;
      } else {
        out += static_cast<char>(c);
      }
    }
    copied = to;
    kept.push_back({openElement, s.substr(tagFrom, tagSize), false, std::string()});
  };
  for (;;) {
    const size_t lt = s.find('<', at);
    if (lt == std::string::npos) break;
    const bool closing = lt + 1 < s.size() && s[lt + 1] == '/';
    if (open && closing) text(textFrom, lt);
    open = false;
    size_t end;
    if (s.compare(lt, 4, "<!--") == 0) {
      end = s.find("-->", lt + 4);
      if (end != std::string::npos) end += 2;
    } else if (s.compare(lt, 9, "<![CDATA[") == 0) {
      end = s.find("]]>", lt + 9);
      if (end != std::string::npos) end += 2;
    } else if (lt + 5 <= s.size() && strncasecmp(s.c_str() + lt, "<?xml", 5) == 0) {
      end = TagEnd(s, lt + 5);
    } else {
      const unsigned char c = lt + 1 < s.size() ? static_cast<unsigned char>(s[lt + 1]) : 0;
      const bool element = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 127;
      if (!element) {
        // An end tag, a declaration of another kind or a document type: to
        // its first '>', as TinyXML reads them.
        end = s.find('>', lt + 1);
      } else {
        end = TagEnd(s, lt + 1);
        if (end == std::string::npos) return false;
        tagFrom = lt + 1;
        tagSize = s.find_first_of(" \t\n\r/>", tagFrom) - tagFrom;
        if (s[end - 1] != '/') {
          open = true;
          textFrom = end + 1;
          openElement = elements;
        }
        ++elements;
      }
    }
    if (end == std::string::npos) return false;
    at = end + 1;
  }
  if (kept.empty()) return false;
  if (!out.empty() || copied != 0) out.append(s, copied, std::string::npos);
  return true;
}

// Checks the parse found each listed element where the scan did, and puts the
// texts of blanks back; false when an element is not where it was looked for.
bool PutBackTexts(TiXmlDocument& doc, const std::vector<KeptText>& kept) {
  size_t number = 0, next = 0;
  TiXmlElement* e = doc.FirstChildElement();
  while (e != nullptr) {
    if (next < kept.size() && kept[next].element == number) {
      const KeptText& k = kept[next++];
      if (e->ValueStr() != k.tag) return false;
      const TiXmlNode* only = e->FirstChild();
      if (k.blankOnly) {
        if (only != nullptr) return false;
        e->LinkEndChild(new TiXmlText(k.text));
      } else if (only == nullptr || only != e->LastChild() || only->ToText() == nullptr) {
        return false;
      }
    }
    ++number;
    // The next element in document order.
    if (TiXmlElement* child = e->FirstChildElement()) {
      e = child;
      continue;
    }
    while (e != nullptr && e->NextSiblingElement() == nullptr) {
      TiXmlNode* up = e->Parent();
      e = up != nullptr ? up->ToElement() : nullptr;
    }
    if (e != nullptr) e = e->NextSiblingElement();
  }
  return next == kept.size();
}

// Parses text (which ends at its first NUL, as TinyXML's parse does) into doc,
// the blanks of its texts kept.
bool ParseKeepingBlanks(TiXmlDocument& doc, const std::string& text) {
  const size_t nul = text.find('\0');
  const std::string whole = nul == std::string::npos ? std::string() : text.substr(0, nul);
  const std::string& s = nul == std::string::npos ? text : whole;
  std::string marked;
  std::vector<KeptText> kept;
  if (KeepTextBlanks(s, marked, kept)) {
    doc.Parse((marked.empty() ? s : marked).c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (!doc.Error() && PutBackTexts(doc, kept)) return true;
    // Bytes the scan read otherwise than TinyXML: they load as they are.
    doc.Clear();
    doc.ClearError();
  }
  doc.Parse(s.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  return !doc.Error();
}

// TinyXML's own file load reads up to the first NUL and makes every CR-LF
// and lone CR one LF.
void FoldLineEnds(std::string& bytes) {
  const size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  size_t w = bytes.find('\r');
  if (w == std::string::npos) return;
  for (size_t r = w; r < bytes.size(); ++r) {
    if (bytes[r] == '\r') {
      bytes[w++] = '\n';
      if (r + 1 < bytes.size() && bytes[r + 1] == '\n') ++r;
    } else {
      bytes[w++] = bytes[r];
    }
  }
  bytes.resize(w);
}

}  // namespace

bool CTinyXmlParser::LoadFromFile(const std::string& path) {
  _Clear();
  FILE* fp = host::Fopen(path, "rb");
  if (fp == nullptr) return false;
  std::string bytes;
  struct stat st;
  bool ok = fstat(fileno(fp), &st) == 0 && st.st_size > 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    ok = fread(&bytes[0], 1, bytes.size(), fp) == bytes.size();
  }
  fclose(fp);
  if (!ok) return false;
  const bool bom = StartsWithBom(bytes.data(), bytes.size());
  FoldLineEnds(bytes);
  _m_pDocument = new TiXmlDocument(path);
  if (!ParseKeepingBlanks(*_m_pDocument, bytes)) {
    _Clear();
    return false;
  }
  _m_pCurrent = _m_pDocument->RootElement();
  _m_bBom = bom;
  return true;
}

bool CTinyXmlParser::LoadFromString(const std::string& text) {
  _Clear();
  if (text.empty()) return false;
  _m_pDocument = new TiXmlDocument();
  if (!ParseKeepingBlanks(*_m_pDocument, text)) {
    _Clear();
    return false;
  }
  _m_pCurrent = _m_pDocument->RootElement();
  _m_bBom = StartsWithBom(text.data(), text.size());
  return true;
}

namespace {

// Byte classes of the print-out and of the check, one table look-up per byte.
enum : unsigned char {
  kNameStart = 1,
  kNameChar = 2,
  kBlank = 4,
  // Needs no decoding in text: printable ASCII but '&' and '<', and tab, line
  // feed, carriage return (the bulk of a settings document).
  kPlain = 8,
  // TiXmlBase::EncodeString copies it as it is.
  kVerbatim = 16,
};

struct ByteClasses {
  unsigned char of[256] = {};
  constexpr ByteClasses() {
    for (int c = 0; c < 256; ++c) {
      const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
      unsigned char k = 0;
      if (start) k |= kNameStart;
      if (start || (c >= '0' && c <= '9') || c == '-' || c == '.') k |= kNameChar;
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') k |= kBlank | kPlain;
      if (c >= 0x20 && c < 0x80 && c != '&' && c != '<') k |= kPlain;
      if (c >= 32 && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'') k |= kVerbatim;
      of[c] = k;
    }
  }
};
constexpr ByteClasses kClasses;

// Appends to a string whose size runs ahead of what was written (cut back
// by Done), so a piece costs a copy, not a call.
class Sink {
 public:
  explicit Sink(std::string& out) : _out(out), _n(out.size()) { _out.resize(std::max(_out.capacity(), _n + 4096)); }
  void Put(const char* p, size_t k) {
    if (_out.size() - _n < k) _out.resize(std::max(_out.size() * 2, _n + k));
    std::memcpy(&_out[_n], p, k);
    _n += k;
  }
  void Put(const std::string& s) { Put(s.data(), s.size()); }
  void Put(char c) {
    if (_out.size() == _n) _out.resize(_out.size() * 2);
    _out[_n++] = c;
  }
  // An empty string for TinyXML to append a piece to, put with PutScratch.
  std::string& Scratch() {
    _scratch.clear();
    return _scratch;
  }
  void PutScratch() { Put(_scratch); }
  void Done() { _out.resize(_n); }

 private:
  std::string& _out;
  size_t _n;
  std::string _scratch;
};

// TinyXML's own file print-out of a node (TiXmlNode::Print on a FILE*), made
// in memory: the same bytes without a formatted write per piece.
void PrintIndent(Sink& out, int depth) {
  static const char kSpaces[] = "                                                                ";
  size_t n = static_cast<size_t>(depth) * 4;
  for (; n > sizeof kSpaces - 1; n -= sizeof kSpaces - 1) out.Put(kSpaces, sizeof kSpaces - 1);
  out.Put(kSpaces, n);
}

// Whether TiXmlBase::EncodeString leaves s as it is.
bool EncodesAsItself(const std::string& s) {
  for (unsigned char c : s)
    if ((kClasses.of[c] & kVerbatim) == 0) return false;
  return true;
}

void PrintNode(Sink& out, const TiXmlNode* node, int depth) {
  switch (node->Type()) {
    case TiXmlNode::TINYXML_ELEMENT: {
      const TiXmlElement* e = static_cast<const TiXmlElement*>(node);
      PrintIndent(out, depth);
      out.Put('<');
      out.Put(e->ValueStr());
      for (const TiXmlAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next()) {
        out.Put(' ');
        if (EncodesAsItself(a->NameTStr()) && EncodesAsItself(a->ValueStr())) {
          out.Put(a->NameTStr());
          out.Put("=\"", 2);
          out.Put(a->ValueStr());
          out.Put('"');
        } else {
          a->Print(nullptr, 0, &out.Scratch());
          out.PutScratch();
        }
      }
      const TiXmlNode* first = e->FirstChild();
      if (first == nullptr) {
        out.Put(" />", 3);
      } else if (first == e->LastChild() && first->Type() == TiXmlNode::TINYXML_TEXT) {
        out.Put('>');
        PrintNode(out, first, depth + 1);
        out.Put("</", 2);
        out.Put(e->ValueStr());
        out.Put('>');
      } else {
        out.Put('>');
        for (const TiXmlNode* c = first; c != nullptr; c = c->NextSibling()) {
          if (c->Type() != TiXmlNode::TINYXML_TEXT) out.Put('\n');
          PrintNode(out, c, depth + 1);
        }
        out.Put('\n');
        PrintIndent(out, depth);
        out.Put("</", 2);
        out.Put(e->ValueStr());
        out.Put('>');
      }
      return;
    }
    case TiXmlNode::TINYXML_TEXT: {
      const TiXmlText* t = static_cast<const TiXmlText*>(node);
      if (t->CDATA()) {
        out.Put('\n');
        PrintIndent(out, depth);
        out.Put("<![CDATA[", 9);
        out.Put(t->ValueStr());
        out.Put("]]>\n", 4);
      } else if (EncodesAsItself(t->ValueStr())) {
        out.Put(t->ValueStr());
      } else {
        TiXmlBase::EncodeString(t->ValueStr(), &out.Scratch());
        out.PutScratch();
      }
      return;
    }
    case TiXmlNode::TINYXML_COMMENT:
      PrintIndent(out, depth);
      out.Put("<!--", 4);
      out.Put(node->ValueStr());
      out.Put("-->", 3);
      return;
    case TiXmlNode::TINYXML_UNKNOWN:
      PrintIndent(out, depth);
      out.Put('<');
      out.Put(node->ValueStr());
      out.Put('>');
      return;
    case TiXmlNode::TINYXML_DECLARATION:
      static_cast<const TiXmlDeclaration*>(node)->Print(nullptr, depth, &out.Scratch());
      out.PutScratch();
      return;
    default:
      // Nothing else hangs in a document; should it, stdio prints it.
      out.Put('\0');
      return;
  }
}

// TinyXML's SaveFile(FILE*) itself, for a document the in-memory print cannot
// match alone.
bool PrintThroughStdio(const TiXmlDocument& doc, std::string& out) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* mem = open_memstream(&buf, &len);
  if (mem == nullptr) return false;
  // The stream is this call's own: its thousands of small writes need not
  // take the stream lock each (the process has threads, so stdio would).
  __fsetlocking(mem, FSETLOCKING_BYCALLER);
  bool ok = doc.SaveFile(mem);
  ok = (fclose(mem) == 0) && ok;
  if (ok) out.assign(buf, len);
  free(buf);
  return ok;
}

}  // namespace

bool CTinyXmlParser::PrintFileImage(const TiXmlDocument& doc, bool bom, std::string& out) {
  out.clear();
  Sink sink(out);
  if (bom) sink.Put("\xEF\xBB\xBF", 3);
  for (const TiXmlNode* n = doc.FirstChild(); n != nullptr; n = n->NextSibling()) {
    PrintNode(sink, n, 0);
    sink.Put('\n');
  }
  sink.Done();
  // The file print-out writes each piece with "%s", which ends at a NUL; a
  // document holding one is rare enough to take that road itself.
  return out.find('\0') == std::string::npos || PrintThroughStdio(doc, out);
}

bool CTinyXmlParser::PrintFileImage(std::string& out) const {
  return _m_pDocument != nullptr && PrintFileImage(*_m_pDocument, _m_bBom, out);
}

namespace {

bool NameStart(unsigned char c) { return (kClasses.of[c] & kNameStart) != 0; }
bool NameChar(unsigned char c) { return (kClasses.of[c] & kNameChar) != 0; }
bool Blank(unsigned char c) { return (kClasses.of[c] & kBlank) != 0; }

// The scans below take sixteen bytes a step where the processor can, and
// stop exactly where the byte-by-byte loop after them would.
#if defined(__SSE2__)
struct alignas(16) Lanes {
  unsigned char b[16];
};
constexpr Lanes Splat(unsigned char c) {
  Lanes l{};
  for (unsigned char& b : l.b) b = c;
  return l;
}
constexpr Lanes kLanes[] = {Splat(0x20), Splat('a' - 1), Splat('z' + 1), Splat('0' - 1), Splat('9' + 1),
                            Splat('_'),  Splat(':'),     Splat('-'),     Splat('.'),     Splat('\t'),
                            Splat('\n'), Splat('\r'),    Splat('&'),     Splat('<')};
enum Lane { kSpace, kBeforeA, kAfterZ, kBefore0, kAfter9, kUnderscore, kColon, kDash, kDot, kTab, kLf, kCr, kAmp, kLt };
inline __m128i L(Lane l) { return _mm_load_si128(reinterpret_cast<const __m128i*>(kLanes[l].b)); }
#endif
const unsigned char* SkipName(const unsigned char* p, const unsigned char* end) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Bytes from 0x80 up compare as negative and fall outside every range.
    const __m128i lower = _mm_or_si128(v, L(kSpace));
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, L(kBeforeA)), _mm_cmplt_epi8(lower, L(kAfterZ)));
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, L(kBefore0)), _mm_cmplt_epi8(v, L(kAfter9)));
    const __m128i mark = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, L(kUnderscore)), _mm_cmpeq_epi8(v, L(kColon))),
                                      _mm_or_si128(_mm_cmpeq_epi8(v, L(kDash)), _mm_cmpeq_epi8(v, L(kDot))));
    const int in = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), mark));
    if (in != 0xFFFF) return p + __builtin_ctz(~in & 0xFFFF);
    p += 16;
  }
#endif
  while (p != end && NameChar(*p)) ++p;
  return p;
}

// Text that needs no decoding (kPlain) from p on.
const unsigned char* SkipPlain(const unsigned char* p, const unsigned char* end) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Below space as signed bytes: the control characters and every byte
    // from 0x80 up.
    const __m128i low = _mm_cmplt_epi8(v, L(kSpace));
    const __m128i blank =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, L(kTab)), _mm_cmpeq_epi8(v, L(kLf))), _mm_cmpeq_epi8(v, L(kCr)));
    const __m128i stop =
        _mm_or_si128(_mm_andnot_si128(blank, low), _mm_or_si128(_mm_cmpeq_epi8(v, L(kAmp)), _mm_cmpeq_epi8(v, L(kLt))));
    const int at = _mm_movemask_epi8(stop);
    if (at != 0) return p + __builtin_ctz(at);
    p += 16;
  }
#endif
  while (p != end && (kClasses.of[*p] & kPlain) != 0) ++p;
  return p;
}
const unsigned char* SkipBlanks(const unsigned char* p, const unsigned char* end) {
  while (p != end && Blank(*p)) ++p;
  return p;
}

// One character of text at p: well-formed UTF-8 of a character XML allows.
// Returns its length, 0 for anything else.
size_t TextChar(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = p[0];
  if (c < 0x80) return (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') ? 1 : 0;
  size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (n == 0 || c > 0xF4 || static_cast<size_t>(end - p) < n) return 0;
  uint32_t cp = c & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (p[i] & 0x3F);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return 0;
  return n;
}

// An entity reference at p ("&amp;" and the other four, or a short decimal or
// hexadecimal reference); returns its length, 0 for anything else.
size_t Entity(const unsigned char* p, const unsigned char* end) {
  for (const char* e : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
    const size_t n = std::strlen(e);
    if (static_cast<size_t>(end - p) >= n && std::memcmp(p, e, n) == 0) return n;
  }
  const unsigned char* q = p + 1;
  if (q == end || *q != '#') return 0;
  ++q;
  const bool hex = q != end && *q == 'x';
  if (hex) ++q;
  const unsigned char* digits = q;
  while (q != end && (std::isdigit(*q) || (hex && std::isxdigit(*q)))) ++q;
  if (q == digits || q - digits > 6 || q == end || *q != ';') return 0;
  return static_cast<size_t>(q + 1 - p);
}

// Character data up to the next '<' (or the closing quote of an attribute).
bool Chars(const unsigned char*& p, const unsigned char* end, unsigned char stop) {
  for (;;) {
    const unsigned char* plain = SkipPlain(p, end);
    if (stop != '<') {
      const void* quote = std::memchr(p, stop, static_cast<size_t>(plain - p));
      if (quote != nullptr) plain = static_cast<const unsigned char*>(quote);
    }
    p = plain;
    if (p == end) return false;
    if (*p == stop) return true;
    if (*p == '<') return false;
    const size_t n = *p == '&' ? Entity(p, end) : TextChar(p, end);
    if (n == 0) return false;
    p += n;
  }
}

bool Skip(const unsigned char*& p, const unsigned char* end, const char* close) {
  const size_t n = std::strlen(close);
  while (static_cast<size_t>(end - p) >= n) {
    if (std::memcmp(p, close, n) == 0) {
      p += n;
      return true;
    }
    const size_t c = TextChar(p, end);
    if (c == 0) return false;
    p += c;
  }
  return false;
}

// A stretch of the checked bytes: a name or a raw value.
struct Span {
  const unsigned char* at;
  size_t size;
  bool operator==(const Span& o) const { return size == o.size && std::memcmp(at, o.at, size) == 0; }
  bool Is(const char* s) const { return size == std::strlen(s) && std::memcmp(at, s, size) == 0; }
};
struct Attribute {
  Span name, value;
};

// Blank-separated name="value" pairs up to the first character that cannot
// start one; names unique. Values are kept raw (entities unexpanded).
bool Attributes(const unsigned char*& p, const unsigned char* end, std::vector<Attribute>& out) {
  out.clear();
  for (;;) {
    const unsigned char* before = p;
    p = SkipBlanks(p, end);
    if (p == end) return false;
    if (!NameStart(*p)) return true;
    if (p == before) return false;
    const unsigned char* a = p;
    p = SkipName(p, end);
    const Span attribute{a, static_cast<size_t>(p - a)};
    for (const auto& seen : out)
      if (seen.name == attribute) return false;
    p = SkipBlanks(p, end);
    if (p == end || *p != '=') return false;
    ++p;
    p = SkipBlanks(p, end);
    if (p == end || (*p != '"' && *p != '\'')) return false;
    const unsigned char quote = *p++;
    const unsigned char* value = p;
    if (!Chars(p, end, quote)) return false;
    out.push_back({attribute, {value, static_cast<size_t>(p - value)}});
    ++p;
  }
}

bool DeclarationValue(const Span& v) {
  if (v.size == 0) return false;
  for (size_t i = 0; i < v.size; ++i) {
    const unsigned char c = v.at[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
          c == '-'))
      return false;
  }
  return true;
}

}  // namespace

bool CTinyXmlParser::IsPlainWellFormed(const std::string& bytes) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* end = p + bytes.size();
  std::vector<Span> open;
  open.reserve(kMaxSegments + 4);
  std::vector<Attribute> attributes;
  attributes.reserve(8);
  bool rootSeen = false;
  for (;;) {
    if (open.empty()) {
      p = SkipBlanks(p, end);
      if (p == end) return rootSeen;
      if (*p != '<') return false;
    } else if (!Chars(p, end, '<')) {
      return false;
    }
    if (end - p < 2) return false;
    if (p[1] == '?') {
      // Only the XML declaration, its attributes as an element's, in UTF-8.
      if (!open.empty() || end - p < 6 || std::memcmp(p, "<?xml", 5) != 0 || !Blank(p[5])) return false;
      p += 5;
      if (!Attributes(p, end, attributes) || end - p < 2 || p[0] != '?' || p[1] != '>') return false;
      p += 2;
      for (const auto& a : attributes) {
        if (!a.name.Is("version") && !a.name.Is("encoding") && !a.name.Is("standalone")) return false;
        if (!DeclarationValue(a.value)) return false;
        if (a.name.Is("encoding") && !a.value.Is("UTF-8") && !a.value.Is("utf-8")) return false;
      }
      continue;
    }
    if (p[1] == '!') {
      if (end - p < 4 || p[2] != '-' || p[3] != '-') return false;
      p += 4;
      if (!Skip(p, end, "-->")) return false;
      continue;
    }
    if (p[1] == '/') {
      p += 2;
      // The name of the open element and no name character after it.
      if (open.empty()) return false;
      const Span& top = open.back();
      if (static_cast<size_t>(end - p) < top.size || std::memcmp(p, top.at, top.size) != 0) return false;
      p += top.size;
      if (p != end && NameChar(*p)) return false;
      p = SkipBlanks(p, end);
      if (p == end || *p != '>') return false;
      ++p;
      open.pop_back();
      continue;
    }
    ++p;
    if (open.empty() && rootSeen) return false;
    if (p == end || !NameStart(*p)) return false;
    const unsigned char* name = p;
    p = SkipName(p, end);
    const Span element{name, static_cast<size_t>(p - name)};
    // Most elements have no attributes: right after the name, '>' or '/'
    // leaves Attributes nothing to take.
    if (p != end && *p != '>' && *p != '/' && !Attributes(p, end, attributes)) return false;
    if (p == end || (*p != '>' && *p != '/')) return false;
    rootSeen = true;
    if (*p == '/') {
      if (end - p < 2 || p[1] != '>') return false;
      p += 2;
    } else {
      ++p;
      open.push_back(element);
    }
  }
}

namespace {

// The check a saved document passes before it replaces the old file: its bytes
// load as LoadFromFile loads them. The saver's own plain output is known to
// load; anything else goes through the parser itself.
bool ReadsBack(const std::string& bytes) {
  if (bytes.empty()) return false;
  if (CTinyXmlParser::IsPlainWellFormed(bytes)) return true;
  FILE* fp = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  if (fp == nullptr) return false;
  TiXmlDocument doc;
  bool ok = doc.LoadFile(fp, TIXML_DEFAULT_ENCODING) && doc.RootElement() != nullptr;
  fclose(fp);
  return ok;
}
}  // namespace

bool CTinyXmlParser::SaveToFileMode(const std::string& path, mode_t mode, std::string* written) {
  std::string image;
  // Room for the last print-out and a little growth: one allocation, none
  // when the caller hands in an empty string that still has the room of the
  // bytes it kept from the last save.
  if (written != nullptr && written->empty()) image.swap(*written);
  image.reserve(_m_uImageSize + _m_uImageSize / 8 + 64);
  if (!PrintFileImage(image)) return false;
  _m_uImageSize = image.size();
  bool readBack = true;
  bool ok = host::WriteFileAtomic(path, image, mode, [&readBack](const std::string& bytes) {
    readBack = ReadsBack(bytes);
    return readBack;
  });
  if (!readBack) {
    std::fprintf(stderr, "xml: %s not saved: the new copy does not read back, the old file stays\n", path.c_str());
  }
  if (ok && written != nullptr) *written = std::move(image);
  return ok;
}

bool CTinyXmlParser::SaveToFileKeepingMode(const std::string& path, std::string* written) {
  if (_m_pDocument == nullptr) return false;
  struct stat st;
  mode_t mode = 0644;
  if (host::Stat(path, &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
  return SaveToFileMode(path, mode, written);
}

bool CTinyXmlParser::SaveToFile(const std::string& path) { return SaveToFileKeepingMode(path, nullptr); }

bool CTinyXmlParser::SaveToString(std::string& text) {
  if (_m_pDocument == nullptr) return false;
  TiXmlPrinter printer;
  printer.SetIndent("\t");
  printer.SetLineBreak("\n");
  bool ok = _m_pDocument->Accept(&printer);
  if (ok) text = printer.CStr();
  return ok;
}

bool CTinyXmlParser::MoveToRoot() {
  if (_m_pDocument == nullptr) return false;
  _m_pCurrent = _m_pDocument->RootElement();
  return true;
}

bool CTinyXmlParser::MoveToPath(const std::string& path) {
  if (_m_pDocument == nullptr) return false;
  TiXmlElement* root = _m_pDocument->RootElement();
  if (root == nullptr) return false;

  std::vector<std::string> segments;
  size_t start = 0;
  for (;;) {
    size_t pos = path.find(_m_cSeparator, start);
    std::string seg = path.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
    if (seg.size() > kMaxSegmentLength) return false;
    segments.push_back(seg);
    if (static_cast<int>(segments.size()) > kMaxSegments) return false;
    if (pos == std::string::npos) break;
    start = pos + 1;
  }

  size_t i = 0;
  if (segments[0] == root->ValueStr()) i = 1;
  TiXmlElement* at = root;
  for (; i < segments.size(); ++i) {
    if (at->NoChildren() || segments[i].empty()) return false;
    at = at->FirstChildElement(segments[i]);
    if (at == nullptr) return false;
  }
  _m_pCurrent = at;
  return true;
}

bool CTinyXmlParser::MoveToParent() {
  if (_m_pCurrent == nullptr || _m_pDocument == nullptr) return false;
  if (_m_pCurrent == _m_pDocument->RootElement()) return false;
  TiXmlNode* parent = _m_pCurrent->Parent();
  if (parent == nullptr || parent->ToElement() == nullptr) return false;
  _m_pCurrent = parent->ToElement();
  return true;
}

bool CTinyXmlParser::MoveToChild(int index) {
  if (_m_pCurrent == nullptr || index < 0) return false;
  int i = 0;
  for (TiXmlElement* e = _m_pCurrent->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    if (i++ == index) {
      _m_pCurrent = e;
      return true;
    }
  }
  return false;
}

bool CTinyXmlParser::MoveToNextSibling() {
  if (_m_pCurrent == nullptr || _m_pDocument == nullptr || _m_pCurrent == _m_pDocument->RootElement()) return false;
  TiXmlElement* next = _m_pCurrent->NextSiblingElement();
  if (next == nullptr) return false;
  _m_pCurrent = next;
  return true;
}

bool CTinyXmlParser::MoveToChild(const std::string& name, int index) {
  if (_m_pCurrent == nullptr || index < 0) return false;
  int seen = 0;
  unsigned int n = GetChildCount();
  for (unsigned int i = 0; i < n; ++i) {
    if (!MoveToChild(static_cast<int>(i))) return false;
    if (GetNodeTag() == name && seen++ == index) return true;
    MoveToParent();
  }
  return false;
}

unsigned int CTinyXmlParser::GetChildCount() const {
  if (_m_pCurrent == nullptr || _m_pCurrent->NoChildren()) return 0;
  unsigned int n = 0;
  for (const TiXmlElement* e = _m_pCurrent->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) ++n;
  return n;
}

std::string CTinyXmlParser::GetNodeText() const {
  if (_m_pCurrent == nullptr) return std::string();
  const char* t = _m_pCurrent->GetText();
  return t ? std::string(t) : std::string();
}

void CTinyXmlParser::SetNodeText(const std::string& text) {
  if (_m_pCurrent == nullptr) return;
  TiXmlNode* first = _m_pCurrent->FirstChild();
  if (first != nullptr && first->ToText() != nullptr) {
    first->SetValue(text);
    return;
  }
  TiXmlText node(text);
  if (first != nullptr)
    _m_pCurrent->InsertBeforeChild(first, node);
  else
    _m_pCurrent->InsertEndChild(node);
}

bool CTinyXmlParser::NodeTextIs(const std::string& text) const {
  if (_m_pCurrent == nullptr) return true;
  const TiXmlNode* first = _m_pCurrent->FirstChild();
  return first != nullptr && first->ToText() != nullptr && first->ValueStr() == text;
}

std::string CTinyXmlParser::GetNodeTag() {
  if (_m_pCurrent == nullptr) return std::string();
  return _m_pCurrent->ValueStr();
}

std::string CTinyXmlParser::GetNodePath() {
  if (_m_pCurrent == nullptr) return std::string();
  std::vector<const TiXmlElement*> chain;
  for (const TiXmlNode* n = _m_pCurrent; n != nullptr && n->ToElement() != nullptr; n = n->Parent())
    chain.push_back(n->ToElement());
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty() || it != chain.rbegin()) path += _m_cSeparator;
    path += (*it)->ValueStr();
  }
  return path;
}

bool CTinyXmlParser::AddChildNode(const std::string& tag) {
  if (_m_pDocument == nullptr || _m_pCurrent == nullptr) return false;
  TiXmlNode* added = _m_pCurrent->LinkEndChild(new TiXmlElement(tag));
  if (added == nullptr) return false;
  _m_pCurrent = added->ToElement();
  return true;
}

bool CTinyXmlParser::AddNode(const std::string& tag) {
  if (_m_pDocument == nullptr || _m_pCurrent == nullptr) return false;
  if (_m_pCurrent == _m_pDocument->RootElement()) return false;
  TiXmlNode* parent = _m_pCurrent->Parent();
  if (parent == nullptr) return false;
  TiXmlNode* added = parent->LinkEndChild(new TiXmlElement(tag));
  if (added == nullptr) return false;
  _m_pCurrent = added->ToElement();
  return true;
}

bool CTinyXmlParser::_FindBelow(const std::string& tag, std::string& text) {
  TiXmlElement* direct = _m_pCurrent->FirstChildElement(tag);
  if (direct != nullptr) {
    _m_pCurrent = direct;
    text = GetNodeText();
    return true;
  }
  for (unsigned int i = 0; i < GetChildCount(); ++i) {
    if (!MoveToChild(static_cast<int>(i))) break;
    if (GetChildCount() > 0 && _FindBelow(tag, text)) return true;
    MoveToParent();
  }
  text.clear();
  return false;
}

bool CTinyXmlParser::FindNode(const std::string& tag, std::string& text) {
  if (_m_pCurrent == nullptr) {
    text.clear();
    return false;
  }
  return _FindBelow(tag, text);
}

bool CTinyXmlParser::HasAttribute(const std::string& name) {
  return _m_pCurrent != nullptr && _m_pCurrent->Attribute(name.c_str()) != nullptr;
}

std::string CTinyXmlParser::GetAttribute(const std::string& name) {
  if (_m_pCurrent == nullptr) return std::string();
  const char* v = _m_pCurrent->Attribute(name.c_str());
  return v ? std::string(v) : std::string();
}

void CTinyXmlParser::DeleteAttribute(const std::string& name) {
  if (_m_pCurrent != nullptr) _m_pCurrent->RemoveAttribute(name);
}

void CTinyXmlParser::SetAttribute(const std::string& name, const std::string& value) {
  if (_m_pCurrent != nullptr) _m_pCurrent->SetAttribute(name, value);
}

bool CTinyXmlParser::AttributeIs(const std::string& name, const std::string& value) const {
  if (_m_pCurrent == nullptr) return true;
  const std::string* have = _m_pCurrent->Attribute(name);
  return have != nullptr && *have == value;
}

unsigned int CTinyXmlParser::GetAttributeCount() const {
  if (_m_pCurrent == nullptr) return 0;
  unsigned int n = 0;
  for (const TiXmlAttribute* a = _m_pCurrent->FirstAttribute(); a != nullptr; a = a->Next()) ++n;
  return n;
}

bool CTinyXmlParser::GetAttribute(unsigned int index, std::string& name, std::string& value) {
  if (_m_pCurrent != nullptr) {
    unsigned int i = 0;
    for (const TiXmlAttribute* a = _m_pCurrent->FirstAttribute(); a != nullptr; a = a->Next(), ++i) {
      if (i == index) {
        name = a->NameTStr();
        value = a->ValueStr();
        return true;
      }
    }
  }
  name.clear();
  value.clear();
  return false;
}

}  // namespace YOZ
