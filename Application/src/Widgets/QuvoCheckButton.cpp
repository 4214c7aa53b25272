/*
 * Chooses the picture from value() at each draw, so it follows the toggle state without an event
 * handler.
 */
#include "QuvoCheckButton.h"

#include "QuvoPngLoad.h"

namespace widget {

QuvoCheckButton::QuvoCheckButton(int x, int y, int w, int h, const char* label, const char* offPng,
                                 const char* onPng)
    : Fl_Toggle_Button(x, y, w, h, label) {
  type(FL_TOGGLE_BUTTON);
  _pOff = LoadPng(offPng);
  _pOn = LoadPng(onPng);
  image(_pOff);
}

QuvoCheckButton::~QuvoCheckButton() {
  // The base class must not keep a pointer to a picture deleted below.
  image(nullptr);
  delete _pOff;
  delete _pOn;
}

void QuvoCheckButton::draw() {
  align(FL_ALIGN_IMAGE_BACKDROP);
  if (value() == 1) {
    image(_pOn);
  } else if (value() == 0) {
    image(_pOff);
  }
  Fl_Button::draw();
}

}  // namespace widget
