/*
 * Swaps the button's picture to match its value at each draw and owns both pictures from
 * construction to destruction. Bottom-aligned labels go through the stock Fl_Button drawing;
 * otherwise box, picture, label and focus frame are painted here in turn.
 */
#include "QuvoRadioButton.h"

#include "QuvoPngLoad.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace widget {

QuvoRadioButton::QuvoRadioButton(int x, int y, int w, int h, const char* label, const char* upImage,
                                 const char* downImage)
    : Fl_Radio_Button(x, y, w, h, label) {
  type(FL_RADIO_BUTTON);
  _image_up = LoadPng(upImage);
  _image_down = LoadPng(downImage);
  box(fl_define_FL_RFLAT_BOX());
}

QuvoRadioButton::~QuvoRadioButton() {
  // The widget must let go of the picture before it is deleted.
  image(nullptr);
  delete _image_up;
  delete _image_down;
}

void QuvoRadioButton::draw() {
  if (value() == 1) {
    image(_image_down);
  } else if (value() == 0) {
    image(_image_up);
  }
  if (align() == FL_ALIGN_BOTTOM) {
    Fl_Button::draw();
    return;
  }
  Fl_Color col = value() ? selection_color() : color();
  Fl_Boxtype bt = box();
  if (value()) {
    if (down_box()) {
      bt = down_box();
    } else if (box() > 1) {
      // Odd box types are the pressed forms: FL_UP_BOX, 2, becomes FL_DOWN_BOX, 3.
      bt = static_cast<Fl_Boxtype>(box() | 1);
    }
  }
  draw_box(bt, col);
  // The picture is the button's face whatever its label alignment says.
  const Fl_Align saved = align();
  align(saved | FL_ALIGN_IMAGE_BACKDROP);
  draw_backdrop();
  align(saved);
  draw_label(x(), y() + static_cast<int>(0.6 * h()), w(), static_cast<int>(0.4 * h()),
             FL_ALIGN_INSIDE | FL_ALIGN_IMAGE_BACKDROP);
  if (Fl::focus() == this) draw_focus();
}

}  // namespace widget
