// The thermal printer has no fonts: report texts are drawn here into rows of
// 384 dots with a TrueType face and appended to the report bitmap file, which
// the thermal device prints row by row.
#pragma once

#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace device {

// The report bitmap file: rows of 48 bytes, most significant bit leftmost,
// 1 a black dot, no header.
extern const char* const g_strReportFileName;

class CPrinterReport {
 public:
  enum { kRowDots = 384, kRowBytes = 48 };

  CPrinterReport();
  ~CPrinterReport();
  CPrinterReport(const CPrinterReport&) = delete;
  CPrinterReport& operator=(const CPrinterReport&) = delete;

  bool _SetFont(const char* path, unsigned size);
  // Renders the whole text and appends it to the bitmap file; true when every
  // line was rendered and written.
  bool CreateReport(std::string text);

  // The line pitch in rows (pixel size + pixel size / 3).
  int LinePitch() const { return m_iLinePitch; }

  // Keeps one loaded face for the renderers that follow (the font is then read
  // once per process instead of once per render task); ReleaseCachedFace drops it.
  static void UseCachedFace(bool use);

 private:
  struct Column {
    std::string text;
    int x;
  };
  struct LineBitmap {
    unsigned char* data;
    int bytesPerRow;
    int rows;
  };

  std::string _GetLineString(std::string& rest);
  bool _GenerateLineBitmap(std::string line);
  int _ParserStringStream(std::string line);
  int _GetBmpHeight(const char* text, int x);
  void _PutStringToBmp(const char* text, int x);
  int _ToUnicodeStr(const char* text, unsigned short*& out);
  void _ConvertStrToBmp(const unsigned short* units, int x);
  void _Clear();
  // Renders one code unit's glyph; false when the face cannot give it.
  bool _RenderGlyph(unsigned short unit);

  FT_Library m_library;
  FT_Face m_face;
  int m_iPixelSize;
  int m_iLinePitch;
  int m_iColumnCount;
  Column* m_pColumns;
  LineBitmap* m_pLine;
  bool m_bSharedFace;
};

}  // namespace device
