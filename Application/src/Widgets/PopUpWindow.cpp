/*
 * Runs a pop-up as a nested event loop, so the caller of _popup() goes on only after _done is set.
 */
#include "PopUpWindow.h"

#include <FL/Fl.H>

PopUpWindow::PopUpWindow(int x, int y, int w, int h) : widget::QuvoWindow(x, y, w, h), _done(false) {
  widget::UsePopUpScheme();
}

PopUpWindow::~PopUpWindow() = default;

void PopUpWindow::_popup() {
  PopUpWindow* parent = nullptr;
  if (Fl_Window* modal = Fl::modal()) {
    parent = dynamic_cast<PopUpWindow*>(modal);
    if (parent == this) parent = nullptr;
    if (parent) parent->hide();
  }
  show();
  if (visible_r()) Fl::belowmouse(this);
  for (;;) {
    // The 0.1 s limit gets _done looked at again even when no event arrives.
    Fl::wait(0.1);
    if (_done) break;
    // Brings the pop-up back if something else hid it.
    show();
  }
  hide();
  if (parent) parent->show();
  Fl::wait(0.1);
}
