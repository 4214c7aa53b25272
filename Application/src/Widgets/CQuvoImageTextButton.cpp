#include "CQuvoImageTextButton.h"

#include <FL/Fl_Image.H>
#include <FL/fl_draw.H>

#include <cstring>

namespace widget {

namespace {

// Width of a label as the toolkit draws it (symbols interpreted).
int Measure(const char* text) {
  int tw = 0;
  int th = 0;
  fl_measure(text, tw, th, 1);
  return tw;
}

// The right edge, in the button, of the icon in its picture (the picture is
// drawn centred on the button); 0 without a picture with transparency.
int IconRight(Fl_Widget* b) {
  auto* rgb = dynamic_cast<Fl_RGB_Image*>(b->image());
  if (rgb == nullptr || rgb->d() != 4 || rgb->count() < 1 || rgb->data()[0] == nullptr) return 0;
  const auto* px = reinterpret_cast<const unsigned char*>(rgb->data()[0]);
  const int ld = rgb->ld() ? rgb->ld() : rgb->w() * 4;
  int right = -1;
  for (int y = 0; y < rgb->h(); ++y)
    for (int x = rgb->w() - 1; x > right; --x)
      if (px[y * ld + x * 4 + 3] > 128) right = x;
  if (right < 0) return 0;
  return (b->w() - rgb->w()) / 2 + right + 1;
}

}  // namespace

CQuvoImageTextButton::CQuvoImageTextButton(int x, int y, int w, int h, const char* label)
    : Fl_Button(x, y, w, h, label) {
  // As the screens lay these buttons out: the picture behind, the word over it
  // on the right, beside the picture's icon.
  align(FL_ALIGN_IMAGE_BACKDROP | FL_ALIGN_TEXT_OVER_IMAGE | FL_ALIGN_INSIDE | FL_ALIGN_RIGHT);
}

void CQuvoImageTextButton::LayoutText(int a, int b) {
  if (label() == nullptr) return;
  char buffer[128];
  std::memset(buffer, 0, sizeof buffer);
  std::strncpy(buffer, label(), sizeof buffer - 1);
  const Fl_Font oldFont = fl_font();
  const Fl_Fontsize oldSize = fl_size();
  // The word stays right of the icon, which ends a few pixels before a, and
  // inside the button's 3-pixel margin: a long word (German, Russian, ...)
  // gets a smaller size instead of running over the icon.
  int left = a - 4;
  const int icon = IconRight(this);
  // A picture that is all face (no transparent part) has no icon to keep off.
  if (icon > 0 && icon < w() * 3 / 4 && icon + 4 > left) left = icon + 4;
  const int right = w() - 3;
  fl_font(labelfont(), labelsize());
  int tw = Measure(buffer);
  while (tw > right - left && labelsize() > 10) {
    labelsize(labelsize() - 1);
    fl_font(labelfont(), labelsize());
    tw = Measure(buffer);
  }
  const int o = (a + b - tw) / 2;
  size_t len = std::strlen(buffer);
  int padded = tw;
  while (w() - o > padded && len < 127) {
    buffer[len++] = ' ';
    const int wider = Measure(buffer);
    // A blank more would push the word's start over the icon.
    if (right - wider < left) {
      buffer[--len] = '\0';
      break;
    }
    padded = wider;
  }
  fl_font(oldFont, oldSize);
  copy_label(buffer);
}

}  // namespace widget
