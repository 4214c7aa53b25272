// The font family that widgets following the system font use, found by name
// among the fonts the toolkit reports.
#pragma once

#include <string>

namespace YOZ {

enum EFontType {
  FONT_DEFAULT = 0,  // the toolkit's default font
  FONT_VERDANA = 1,
  FONT_TIMES_NEW_ROMAN = 2,
  FONT_ARIAL = 3,
  FONT_SIMSUN = 4,
  FONT_SIMHEI = 5,
  FONT_FANGSONG = 6,
  FONT_KAITI = 7,
  FONT_YAHEI = 8,
};

class CFontManager {
 public:
  CFontManager();
  ~CFontManager() {}

  int GetFontAmount() const { return _m_iFontCount; }
  void SetDefaultFont(EFontType type);
  std::string GetFontName(EFontType type) const;
  int GetFont(EFontType type) const;
  int GetDefaultFont() const;
  EFontType GetDefaultType() const { return _m_eDefault; }

 private:
  int _LoadFont();

  int _m_iFontCount;
  EFontType _m_eDefault;
};

}  // namespace YOZ
