/*
 * Swaps the face colour when the pointer enters and restores the saved one when it leaves.
 */
#include "QuvoChangColorButton.h"

#include <FL/Fl.H>

namespace widget {

QuvoChangColorButton::QuvoChangColorButton(int x, int y, int w, int h, const char* label)
    : Fl_Button(x, y, w, h, label) {}

int QuvoChangColorButton::handle(int event) {
  // Taken at an event, not in the constructor, so a colour set after construction is kept.
  if (_saved_color == 0) _saved_color = color();
  switch (event) {
    case FL_ENTER:
      color(fl_rgb_color(0xC9, 0xE4, 0xEB));
      redraw();
      return 1;
    case FL_LEAVE:
      color(_saved_color);
      redraw();
      return 1;
    case FL_FOCUS:
      return 0;
    default:
      return Fl_Button::handle(event);
  }
}

}  // namespace widget
