// Where a button's word lies against the icon of its backdrop picture, for
// tests of buttons that carry both (OK, Cancel, Return, Save).
#pragma once

// Before FLTK: fl_draw.H brings X11, whose macros (None, Bool) break gtest.
#include <gtest/gtest.h>

#include <FL/Fl_Image.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#include <string>

namespace quvo_test {

// True when the word (without the blanks that place it) is drawn right of the
// picture's icon, with 2 pixels of air, and inside the button's margin.
inline bool WordBesideIcon(Fl_Widget* b, std::string* why = nullptr) {
  auto fail = [why](const std::string& w) {
    if (why) *why = w;
    return false;
  };
  if (b == nullptr || b->label() == nullptr) return fail("no label");
  const Fl_Align a = b->align();
  if (!(a & FL_ALIGN_IMAGE_BACKDROP) || !(a & FL_ALIGN_INSIDE) || !(a & FL_ALIGN_RIGHT))
    return fail("the word is not laid over the picture on the right");
  std::string word = b->label();
  while (!word.empty() && word.back() == ' ') word.pop_back();
  fl_font(b->labelfont(), b->labelsize());
  int full = 0, h = 0, ww = 0;
  fl_measure(b->label(), full, h, 0);
  fl_measure(word.c_str(), ww, h, 0);
  const int left = b->w() - 3 - full;
  if (left + ww > b->w() - 3) return fail("the word passes the button's edge");
  auto* rgb = dynamic_cast<Fl_RGB_Image*>(b->image());
  if (rgb == nullptr || rgb->d() != 4 || rgb->count() < 1) return true;
  const auto* px = reinterpret_cast<const unsigned char*>(rgb->data()[0]);
  const int ld = rgb->ld() ? rgb->ld() : rgb->w() * 4;
  int right = -1;
  for (int y = 0; y < rgb->h(); ++y)
    for (int x = rgb->w() - 1; x > right; --x)
      if (px[y * ld + x * 4 + 3] > 128) right = x;
  const int icon = (b->w() - rgb->w()) / 2 + right + 1;
  if (left < icon + 2)
    return fail("the word starts at " + std::to_string(left) + ", the icon ends at " + std::to_string(icon));
  return true;
}

}  // namespace quvo_test
