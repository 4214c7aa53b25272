/*
 * Adds focus colouring, an Enter key and label trimming to Fl_Button. The label colour is changed
 * only around the base draw, so the caller's colour is back afterwards.
 */
#include "MwButton.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <string>

namespace widget {

MwButton::MwButton(int x, int y, int w, int h, const char* label) : Fl_Button(x, y, w, h, label) {}

void MwButton::draw() {
  if (Fl::focus() == this) {
    const Fl_Color saved = labelcolor();
    labelcolor(160);
    Fl_Button::draw();
    labelcolor(saved);
    return;
  }
  Fl_Button::draw();
}

int MwButton::handle(int event) {
  if (event == FL_KEYDOWN && Fl::event_key() == FL_Enter) {
    do_callback(this, user_data());
    return 1;
  }
  return Fl_Button::handle(event);
}

void MwButton::full_display_chars() {
  if (label() == nullptr) return;
  // fl_font is drawing state shared by all widgets, so measuring must put it back.
  const Fl_Font oldFont = fl_font();
  const Fl_Fontsize oldSize = fl_size();
  fl_font(labelfont(), labelsize());
  std::string text = label();
  const int avail = w() - 6;
  if (avail > 0 && fl_width(text.c_str()) > avail) {
    while (!text.empty() && fl_width(text.c_str()) > avail) text.pop_back();
    // copy_label, because text is a local string that ends with this call.
    copy_label(text.c_str());
  }
  fl_font(oldFont, oldSize);
}

}  // namespace widget
