#include "PrinterReport.h"

#include <FL/fl_utf8.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "HostFile.h"
#include "HostPath.h"

namespace device {

const char* const g_strReportFileName = "/tmp/report.bin";

namespace {

const char* const kReportFont = "/home/quvo/Template/simsun.ttf";
const unsigned kReportFontSize = 22;
const int kGlyphGap = 3;     // dots between two glyphs
const int kBlankWidth = 2;   // a glyph without bitmap (a space)
const int kWrapX = 8;        // where a wrapped piece goes on

// One face kept for later renderers when asked (the benchmark compares both).
struct SharedFace {
  std::mutex lock;
  bool use = false;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};
SharedFace& Shared() {
  static SharedFace s;
  return s;
}

// The decimal number of a mark as atoi reads it, kept in a range whose dots
// cannot overflow.
int MarkNumber(const std::string& s) {
  long v = std::strtol(s.c_str(), nullptr, 10);
  const long kLimit = 1L << 20;
  if (v > kLimit) v = kLimit;
  if (v < -kLimit) v = -kLimit;
  return static_cast<int>(v);
}

}  // namespace

void CPrinterReport::UseCachedFace(bool use) {
  SharedFace& s = Shared();
  std::lock_guard<std::mutex> g(s.lock);
  s.use = use;
  if (!use) {
    if (s.face) FT_Done_Face(s.face);
    if (s.library) FT_Done_FreeType(s.library);
    s.face = nullptr;
    s.library = nullptr;
  }
}

CPrinterReport::CPrinterReport()
    : m_library(nullptr),
      m_face(nullptr),
      m_iPixelSize(0),
      m_iLinePitch(0),
      m_iColumnCount(0),
      m_pColumns(nullptr),
      m_pLine(nullptr),
      m_bSharedFace(false) {
  SharedFace& s = Shared();
  {
    std::lock_guard<std::mutex> g(s.lock);
    if (s.use && s.face) {
      m_library = s.library;
      m_face = s.face;
      m_bSharedFace = true;
      m_iPixelSize = static_cast<int>(kReportFontSize);
      m_iLinePitch = m_iPixelSize + m_iPixelSize / 3;
      return;
    }
  }
  if (FT_Init_FreeType(&m_library) != 0) {
    m_library = nullptr;
    return;
  }
  if (!_SetFont(kReportFont, kReportFontSize)) return;
  std::lock_guard<std::mutex> g(s.lock);
  if (s.use && !s.face) {
    s.library = m_library;
    s.face = m_face;
    m_bSharedFace = true;
  }
}

CPrinterReport::~CPrinterReport() {
  _Clear();
  if (m_bSharedFace) return;
  if (m_face) FT_Done_Face(m_face);
  if (m_library) FT_Done_FreeType(m_library);
}

bool CPrinterReport::_SetFont(const char* path, unsigned size) {
  if (m_library == nullptr || path == nullptr) return false;
  // Only read: on a PC the face may be the root's link to a host font.
  std::string hostPath = host::Resolve(path, host::LastLink::kReadable);
  if (hostPath.empty()) return false;
  FT_Face face = nullptr;
  if (FT_New_Face(m_library, hostPath.c_str(), 0, &face) != 0) return false;
  if (FT_Set_Pixel_Sizes(face, size, size) != 0) {
    FT_Done_Face(face);
    return false;
  }
  if (m_face && !m_bSharedFace) FT_Done_Face(m_face);
  m_face = face;
  m_iPixelSize = static_cast<int>(size);
  m_iLinePitch = m_iPixelSize + m_iPixelSize / 3;
  return true;
}

bool CPrinterReport::CreateReport(std::string text) {
  if (text.empty()) return false;
  if (m_face == nullptr) return false;
  FILE* file = host::Fopen(g_strReportFileName, "ab");
  if (file == nullptr) return false;
  while (!text.empty()) {
    std::string line = _GetLineString(text);
    if (!_GenerateLineBitmap(line)) {
      _Clear();
      std::fclose(file);
      return false;
    }
    size_t bytes = static_cast<size_t>(m_pLine->rows) * static_cast<size_t>(m_pLine->bytesPerRow);
    if (bytes > 0 && std::fwrite(m_pLine->data, 1, bytes, file) != bytes) {
      _Clear();
      std::fclose(file);
      return false;
    }
    _Clear();
  }
  // A full disk shows at the close as well.
  return std::fclose(file) == 0;
}

std::string CPrinterReport::_GetLineString(std::string& rest) {
  size_t lf = rest.find('\n');
  std::string line;
  if (lf == std::string::npos) {
    line.swap(rest);
    rest.clear();
  } else {
    line = rest.substr(0, lf);
    rest.erase(0, lf + 1);
  }
  return line;
}

bool CPrinterReport::_GenerateLineBitmap(std::string line) {
  int rows = m_iLinePitch;
  if (!line.empty()) {
    if (_ParserStringStream(line) == 0) return false;
    const Column& last = m_pColumns[m_iColumnCount - 1];
    rows = _GetBmpHeight(last.text.c_str(), last.x);
  }
  m_pLine = new (std::nothrow) LineBitmap{nullptr, kRowBytes, rows};
  if (m_pLine == nullptr) return false;
  size_t bytes = static_cast<size_t>(rows) * kRowBytes;
  m_pLine->data = static_cast<unsigned char*>(std::calloc(bytes ? bytes : 1, 1));
  if (m_pLine->data == nullptr) return false;
  for (int i = 0; i < m_iColumnCount; ++i) _PutStringToBmp(m_pColumns[i].text.c_str(), m_pColumns[i].x);
  return true;
}

int CPrinterReport::_ParserStringStream(std::string line) {
  int count = 0;
  for (size_t at = line.find("(("); at != std::string::npos; at = line.find("((", at + 1)) ++count;
  if (count == 0) return 0;
  m_pColumns = new (std::nothrow) Column[static_cast<size_t>(count)];
  if (m_pColumns == nullptr) return 0;
  int filled = 0;
  size_t p = 0;
  while (filled < count) {
    size_t o = line.find("((", p);
    size_t c = line.find("))", p);
    if (o == std::string::npos || c == std::string::npos || o >= c) break;
    size_t start = c + 2;
    size_t end = line.find("((", start);
    if (end == std::string::npos || filled == count - 1) end = line.size();
    m_pColumns[filled].text = line.substr(start, end - start);
    m_pColumns[filled].x = MarkNumber(line.substr(o + 2, c - o - 2)) * 8;
    ++filled;
    p = c + 2;
  }
  m_iColumnCount = filled;
  return m_iColumnCount;
}

bool CPrinterReport::_RenderGlyph(unsigned short unit) {
  FT_UInt index = FT_Get_Char_Index(m_face, unit);
  if (FT_Load_Glyph(m_face, index, FT_LOAD_DEFAULT) != 0) return false;
  if (m_face->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
      FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) != 0)
    return false;
  return true;
}

int CPrinterReport::_GetBmpHeight(const char* text, int x) {
  unsigned short* units = nullptr;
  _ToUnicodeStr(text, units);
  int rows = m_iLinePitch;
  if (units == nullptr) return rows;
  for (const unsigned short* u = units; *u; ++u) {
    int w = 0;
    if (_RenderGlyph(*u)) w = static_cast<int>(m_face->glyph->bitmap.width);
    if (w == 0) w = kBlankWidth;
    if (kRowDots - w <= x) {
      rows += m_iLinePitch;
      x = kWrapX;
    }
    x += w + kGlyphGap;
  }
  delete[] units;
  return rows;
}

void CPrinterReport::_PutStringToBmp(const char* text, int x) {
  unsigned short* units = nullptr;
  _ToUnicodeStr(text, units);
  if (units == nullptr) return;
  _ConvertStrToBmp(units, x);
  delete[] units;
}

int CPrinterReport::_ToUnicodeStr(const char* text, unsigned short*& out) {
  out = nullptr;
  if (text == nullptr) return 0;
  unsigned length = static_cast<unsigned>(std::strlen(text));
  unsigned needed = fl_utf8toUtf16(text, length, nullptr, 0);
  out = new (std::nothrow) unsigned short[needed + 1];
  if (out == nullptr) return 0;
  fl_utf8toUtf16(text, length, out, needed + 1);
  out[needed] = 0;
  return static_cast<int>(needed + 1);
}

void CPrinterReport::_ConvertStrToBmp(const unsigned short* units, int x) {
  int baseline = m_iPixelSize;
  for (const unsigned short* u = units; *u; ++u) {
    bool drawn = _RenderGlyph(*u);
    const FT_Bitmap* bmp = drawn ? &m_face->glyph->bitmap : nullptr;
    int w = bmp ? static_cast<int>(bmp->width) : 0;
    if (w == 0) w = kBlankWidth;
    if (kRowDots - w <= x) {
      baseline += m_iLinePitch;
      x = kWrapX;
    }
    if (bmp && bmp->buffer) {
      int top = baseline - m_face->glyph->bitmap_top;
      for (unsigned r = 0; r < bmp->rows; ++r) {
        int y = top + static_cast<int>(r);
        if (y < 0 || y >= m_pLine->rows) continue;
        const unsigned char* src = bmp->buffer + static_cast<long>(r) * bmp->pitch;
        unsigned char* row = m_pLine->data + static_cast<size_t>(y) * kRowBytes;
        for (unsigned k = 0; k < bmp->width; ++k) {
          int dot = x + static_cast<int>(k);
          if (dot < 0 || dot >= kRowDots) continue;
          unsigned char bit = static_cast<unsigned char>(0x80u >> (dot & 7));
          bool black = bmp->pixel_mode == FT_PIXEL_MODE_MONO ? ((src[k >> 3] >> (7 - (k & 7))) & 1) != 0 : src[k] != 0;
          if (black) row[dot >> 3] |= bit;
          else row[dot >> 3] &= static_cast<unsigned char>(~bit);
        }
      }
    }
    x += w + kGlyphGap;
  }
}

void CPrinterReport::_Clear() {
  delete[] m_pColumns;
  m_pColumns = nullptr;
  m_iColumnCount = 0;
  if (m_pLine) {
    std::free(m_pLine->data);
    delete m_pLine;
    m_pLine = nullptr;
  }
}

}  // namespace device
