#include "CQuvoImageTextButton.h"

#include <FL/fl_draw.H>

#include <cstring>

namespace widget {

CQuvoImageTextButton::CQuvoImageTextButton(int x, int y, int w, int h, const char* label)
    : Fl_Button(x, y, w, h, label) {}

void CQuvoImageTextButton::LayoutText(int a, int b) {
  if (label() == nullptr) return;
  char buffer[128];
  std::memset(buffer, 0, sizeof buffer);
  std::strncpy(buffer, label(), sizeof buffer - 1);
  const Fl_Font oldFont = fl_font();
  const Fl_Fontsize oldSize = fl_size();
  fl_font(labelfont(), labelsize());
  int tw = 0;
  int th = 0;
  fl_measure(buffer, tw, th, 1);
  const int o = (a + b - tw) / 2;
  size_t len = std::strlen(buffer);
  while (w() - o > tw && len < 127) {
    buffer[len++] = ' ';
    tw = 0;
    th = 0;
    fl_measure(buffer, tw, th, 1);
  }
  fl_font(oldFont, oldSize);
  copy_label(buffer);
}

}  // namespace widget
