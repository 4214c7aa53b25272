/*
 * Gives the element classes one way to reach the language, font, picture and settings services.
 * The settings helpers treat an unreadable value as no instruction, so the widget or the caller's
 * variable keeps its state.
 */
#include "ScreenElementSupport.h"

#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Widget.H>

#include <cstdlib>
#include <cstring>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CYozSingleton.h"
#include "GUIwidget.h"
#include "QuvoPngLoad.h"
#include "XmlDocuments.h"

namespace widget {

// The element's fields end up pointing into this object's strings, so it must stay in place for as
// long as the element uses them.
void KeptTexts::Keep(GUIwidget* e) {
  if (e == nullptr) return;
  // Each field is paired with the texts_ entry of the same index; adding one means growing this
  // array, the loop bound and texts_ together.
  const char** fields[10] = {&e->box,        &e->image,    &e->up_image, &e->down_image,
                             &e->listmember, &e->callback, &e->date,     &e->declare,
                             &e->checktype,  &e->colortype};
  for (int i = 0; i < 10; ++i) {
    if (*fields[i] == nullptr) continue;
    // The copy is made before the pointer moves, so a field that already points
    // at a kept copy stays as it is.
    if (*fields[i] == texts_[i].c_str()) continue;
    texts_[i].assign(*fields[i]);
    *fields[i] = texts_[i].c_str();
  }
}

std::string Translate(const char* id) {
  if (id == nullptr) return std::string();
  return YOZ::CLanguageManager::GetStringByID(id);
}

int DefaultLabelFont() {
  return YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont();
}

bool ScreenPathAllowed(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  const char* p = path;
  while (*p != '\0') {
    const char* end = std::strchr(p, '/');
    const std::size_t n = end != nullptr ? std::size_t(end - p) : std::strlen(p);
    // Whole components are compared: "a/../b" is refused, while "a..b" and "..." pass.
    if (n == 2 && p[0] == '.' && p[1] == '.') return false;
    if (end == nullptr) break;
    p = end + 1;
  }
  return true;
}

Fl_PNG_Image* LoadScreenImage(const char* path) {
  if (!ScreenPathAllowed(path)) return nullptr;
  return LoadPng(path);
}

bool ReadSetting(const std::string& path, std::string& value) {
  if (path.empty()) return false;
  return YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue(path, value);
}

void ApplyActivity(Fl_Widget* w, const std::string& activecfg) {
  if (w == nullptr || activecfg.empty()) return;
  // Starts at a value that is neither 0 nor 1.
  int v = -1;
  if (!YOZ::CYozSingleton<SysSetup>::Instance()->GetNumericalNodeValue<int>(activecfg, v)) return;
  if (v == 0) {
    w->deactivate();
  } else if (v == 1) {
    w->activate();
  }
}

bool ReadOnOffSetting(const std::string& path, int& state) {
  std::string text;
  if (!ReadSetting(path, text)) return false;
  const long v = std::strtol(text.c_str(), nullptr, 10);
  if (v != 0 && v != 1) return false;
  // Written only after the range check, so a setting of "2" leaves the caller's state as it was.
  state = static_cast<int>(v);
  return true;
}

}  // namespace widget
