/*
 * Draws the focus frame over the finished button and handles Enter before the base class sees it.
 */
#include "MwCheckButton.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace widget {

MwCheckButton::MwCheckButton(int x, int y, int w, int h, const char* label)
    : Fl_Check_Button(x, y, w, h, label) {}

void MwCheckButton::draw() {
  Fl_Light_Button::draw();
  if (Fl::focus() == this) {
    fl_color(15);
    fl_line_style(FL_SOLID, 2);
    fl_rect(x() + 1, y() + 1, w() - 2, h() - 2);
    // Back to the default line style, which other widgets' drawing shares.
    fl_line_style(0);
  }
}

int MwCheckButton::handle(int event) {
  if (event == FL_KEYDOWN && Fl::event_key() == FL_Enter) {
    // Flipped before the callback, which therefore reads the new state.
    value(value() == 0 ? 1 : 0);
    do_callback(this, user_data());
    return 1;
  }
  return Fl_Light_Button::handle(event);
}

}  // namespace widget
