/*
 * Paints the button itself as a run of slanted lines, and turns pointer enter and leave events
 * into a redraw with stronger or weaker colour steps. Backdrop, label and focus frame go on top of
 * the gradient, in that order.
 */
#include "QuvoGradualColorButton.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace widget {

QuvoGradualColorButton::QuvoGradualColorButton(int x, int y, int w, int h, const char* label,
                                               unsigned int, unsigned int)
    : Fl_Button(x, y, w, h, nullptr) {
  if (label != nullptr) copy_label(label);
}

int QuvoGradualColorButton::handle(int event) {
  switch (event) {
    case FL_ENTER:
      _hover = true;
      redraw();
      return 1;
    case FL_LEAVE:
      _hover = false;
      redraw();
      return 1;
    // Refusing the focus keeps a click or Tab from moving it here.
    case FL_FOCUS:
      return 0;
    default:
      return Fl_Button::handle(event);
  }
}

void QuvoGradualColorButton::draw() {
  const int N = w() + h();
  const int kr = _hover ? 250 : 65;
  const int kg = _hover ? 156 : 58;
  const int kb = _hover ? 49 : 57;
  for (int i = 0; i < N && N > 0; ++i) {
    const int r = 255 - (kr * i) / N;
    const int g = 255 - (kg * i) / N;
    const int b = 255 - (kb * i) / N;
    if (r == 0 && g == 0 && b == 0) {
      fl_color(FL_BLACK);
    } else {
      fl_color(static_cast<uchar>(r), static_cast<uchar>(g), static_cast<uchar>(b));
    }
    // Runs from the left or bottom edge up to the top or right edge: with w 100 and h 40, step 60
    // goes from (20, 40) to (60, 0).
    fl_line(x() + std::max(0, i - h()), y() + std::min(i, h()), x() + std::min(i, w()),
            y() + std::max(0, i - w()));
  }
  draw_backdrop();
  const Fl_Color saved = labelcolor();
  if (labeltype() == FL_NORMAL_LABEL && value()) labelcolor(fl_contrast(saved, selection_color()));
  draw_label();
  labelcolor(saved);
  if (Fl::focus() == this) draw_focus();
}

}  // namespace widget
