/*
 * Maps the font types to family names and looks them up among the fonts that FLTK reports, which
 * are loaded once in the constructor.
 */
#include "CFontManager.h"

#include <FL/Fl.H>

#include <cstring>

namespace YOZ {

namespace {
// Indexed by EFontType, so the order must follow the enum; a new entry also means raising the
// limit of 8 checked below.
const char* const kFamilies[] = {"",       "Verdana", "Times New Roman", "Arial",          "SimSun",
                                 "SimHei", "FangSong_GB2312", "KaiTi_GB2312", "Microsoft YaHei"};
}

CFontManager::CFontManager() : _m_iFontCount(0), _m_eDefault(FONT_DEFAULT) { _LoadFont(); }

int CFontManager::_LoadFont() {
  // All fonts, so that their names can be read back; slow, done once.
  _m_iFontCount = Fl::set_fonts(nullptr);
  return _m_iFontCount > 0 ? 0 : _m_iFontCount;
}

// An out-of-range type is ignored and the former default stays.
void CFontManager::SetDefaultFont(EFontType type) {
  if (static_cast<int>(type) >= 0 && static_cast<int>(type) <= 8) _m_eDefault = type;
}

std::string CFontManager::GetFontName(EFontType type) const {
  int t = static_cast<int>(type);
  if (t < 0 || t > 8) return std::string();
  return kFamilies[t];
}

// The name must match exactly; a family that is not installed falls back to font 0.
int CFontManager::GetFont(EFontType type) const {
  std::string name = GetFontName(type);
  for (int i = 0; i < _m_iFontCount; ++i) {
    const char* f = Fl::get_font_name(static_cast<Fl_Font>(i), nullptr);
    if (f != nullptr && name == f) return i;
  }
  return 0;
}

int CFontManager::GetDefaultFont() const {
  if (_m_eDefault == FONT_DEFAULT) return 0;
  return GetFont(_m_eDefault);
}

}  // namespace YOZ
