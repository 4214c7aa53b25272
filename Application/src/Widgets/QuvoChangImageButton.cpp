/*
 * Shows one of two pictures, swapped by the enter and leave events in handle(). LeaveImage() and
 * EnterImage() hide whether a picture is owned or borrowed, so only the destructor depends on the
 * difference. Drawing is left to Fl_Button except for one alignment, for which draw() puts the
 * label in the lower part of the picture.
 */
#include "QuvoChangImageButton.h"

#include "QuvoPngLoad.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace widget {

QuvoChangImageButton::QuvoChangImageButton(int x, int y, int w, int h, const char* label,
                                           const char* leavePath, const char* enterPath)
    : Fl_Button(x, y, w, h, nullptr) {
  _pLeave = LoadPng(leavePath);
  _pEnter = LoadPng(enterPath);
  image(LeaveImage());
  if (label != nullptr) copy_label(label);
}

QuvoChangImageButton::QuvoChangImageButton(int x, int y, int w, int h, const char* label,
                                           const Fl_PNG_Image* leave, const Fl_PNG_Image* enter)
    : Fl_Button(x, y, w, h, nullptr), _pLeaveShared(leave), _pEnterShared(enter) {
  image(LeaveImage());
  if (label != nullptr) copy_label(label);
}

QuvoChangImageButton::~QuvoChangImageButton() {
  // Detached first, so the base class is not left pointing at a deleted picture.
  image(nullptr);
  delete _pLeave;
  delete _pEnter;
}

Fl_Image* QuvoChangImageButton::LeaveImage() const {
  // An owned picture wins over a shared one; the cast is needed because image() takes a non-const
  // pointer.
  if (_pLeave != nullptr) return _pLeave;
  return const_cast<Fl_PNG_Image*>(_pLeaveShared);
}

Fl_Image* QuvoChangImageButton::EnterImage() const {
  if (_pEnter != nullptr) return _pEnter;
  return const_cast<Fl_PNG_Image*>(_pEnterShared);
}

int QuvoChangImageButton::handle(int event) {
  switch (event) {
    case FL_ENTER:
      image(EnterImage());
      redraw();
      return 1;
    case FL_LEAVE:
      image(LeaveImage());
      redraw();
      return 1;
    case FL_FOCUS:
      return 0;
    default:
      return Fl_Button::handle(event);
  }
}

void QuvoChangImageButton::draw() {
  const Fl_Align bandAlign = FL_ALIGN_IMAGE_BACKDROP | FL_ALIGN_INSIDE | FL_ALIGN_BOTTOM;
  if (align() != bandAlign) {
    Fl_Button::draw();
    return;
  }
  if (type() == FL_HIDDEN_BUTTON) return;
  Fl_Color col = value() ? selection_color() : color();
  Fl_Boxtype bt = box();
  if (value()) bt = down_box() ? down_box() : fl_down(box());
  draw_box(bt, col);
  draw_backdrop();
  // The label band is the lower 40 percent: for h = 64 it starts 38 pixels down and is 25 high,
  // both values being cut to whole pixels.
  const int bandY = y() + static_cast<int>(0.6 * h());
  const int bandH = static_cast<int>(0.4 * h());
  const Fl_Color saved = labelcolor();
  if (labeltype() == FL_NORMAL_LABEL && value()) labelcolor(fl_contrast(saved, col));
  draw_label(x(), bandY, w(), bandH, FL_ALIGN_IMAGE_BACKDROP | FL_ALIGN_INSIDE);
  labelcolor(saved);
  if (Fl::focus() == this) draw_focus();
}

}  // namespace widget
