/*
 * Draws a text label and, while _auto_size is on, searches for a large font size at which the text
 * still fits. New text comes in through set_label and new dimensions through resize, and both then
 * refit the font. Measuring at a chosen size changes the global drawing font, so the routines that
 * select one hold a FontKeeper, which restores it on every return.
 */
#include "MwLabel.h"

#include <FL/fl_draw.H>

#include <cstring>
#include <string>

namespace widget {

namespace {

// Remembers the drawing font and puts it back, for routines that measure.
class FontKeeper {
 public:
  FontKeeper() : font_(fl_font()), size_(fl_size()) {}
  ~FontKeeper() { fl_font(font_, size_); }
  FontKeeper(const FontKeeper&) = delete;
  FontKeeper& operator=(const FontKeeper&) = delete;

 private:
  Fl_Font font_;
  Fl_Fontsize size_;
};

}  // namespace

MwLabel::MwLabel(int x, int y, int w, int h, const char* text, int) : Fl_Box(x, y, w, h, nullptr) {
  // The label keeps its own copy, so the caller's text need not outlive the call.
  if (text != nullptr) copy_label(text);
  align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  labelcolor(0);
  labelsize(20);
}

void MwLabel::set_label(const char* text) {
  if (text == nullptr) return;
  // This compares pointers, not characters: equal text in another buffer is still copied. The
  // remembered colours start at 1000, so a first call with ordinary palette colours gets through.
  if (text == label() && labelcolor() == _last_fg && color() == _last_bg) return;
  _last_fg = labelcolor();
  _last_bg = color();
  // text may be the label's own buffer, which copy_label frees: copy first.
  const std::string copy(text);
  copy_label(copy.c_str());
  if (_auto_size) _set_auto_font_size();
}

void MwLabel::set_fg_color(unsigned int color) { labelcolor(static_cast<Fl_Color>(color)); }

void MwLabel::set_work_normal() { _work_normal = true; }

void MwLabel::set_auto_enabled(bool enabled, int maxSize) {
  _auto_size = enabled;
  _max_size = maxSize;
}

void MwLabel::draw() {
  if (_work_normal) {
    Fl_Box::draw();
  } else {
    draw_label();
  }
}

void MwLabel::resize(int x, int y, int w, int h) {
  Fl_Widget::resize(x, y, w, h);
  if (_auto_size) _set_auto_font_size();
}

float MwLabel::get_width() {
  if (label() == nullptr) return 0.0f;
  return static_cast<float>(fl_width(label()));
}

void MwLabel::full_display_chars() {
  if (label() == nullptr) return;
  FontKeeper keep;
  fl_font(labelfont(), labelsize());
  std::string text = label();
  const int avail = w() - 6;
  if (avail < 0 || fl_width(text.c_str()) <= avail) return;
  while (!text.empty() && fl_width(text.c_str()) > avail) text.pop_back();
  set_label(text.c_str());
}

// Halves the gap between lo, the width per byte of text, and hi, the height capped by a positive
// _max_size. For w 100, h 30 and five bytes it starts at 20 and 30 and measures size 25: if that
// fits, lo becomes 25, otherwise hi does. It ends when they are one apart and takes lo.
void MwLabel::_set_auto_font_size() {
  const char* text = label();
  if (text == nullptr || text[0] == '\0') return;
  const unsigned int length = static_cast<unsigned int>(std::strlen(text));
  int lo = static_cast<int>(static_cast<unsigned int>(w()) / length);
  int hi = h();
  if (_max_size > 0 && _max_size < hi) hi = _max_size;
  if (lo >= hi) {
    labelsize(hi);
    return;
  }
  FontKeeper keep;
  for (;;) {
    const int step = (hi - lo) / 2;
    if (step == 0) {
      labelsize(lo);
      return;
    }
    const int mid = lo + step;
    fl_font(labelfont(), mid);
    if (fl_width(text) < static_cast<double>(w())) {
      lo = mid;
    } else {
      hi -= step;
    }
    if (lo >= hi) {
      labelsize(hi);
      return;
    }
  }
}

// Sizes for a number of characters instead of the actual text, measuring one "A" against its share
// of the width. For w 100, h 20, five characters and _max_size -1, the share is 20 and the search
// runs from 20 to 24. While _auto_size is on, the next resize replaces the result with the
// text-based fit.
void MwLabel::_set_auto_font_size(int chars) {
  if (chars <= 0) return;
  const int c = w() / chars;
  int lo = c < h() ? c : h();
  int hi = (_max_size == -1) ? static_cast<int>(1.2 * h()) : _max_size;
  if (lo >= hi) {
    labelsize(hi);
    return;
  }
  FontKeeper keep;
  for (;;) {
    const int step = (hi - lo) / 2;
    if (step == 0) break;
    const int mid = lo + step;
    fl_font(labelfont(), mid);
    if (fl_width("A") <= static_cast<double>(c)) {
      lo = mid;
    } else {
      hi -= step;
    }
    if (lo >= hi) break;
  }
  labelsize(lo);
}

}  // namespace widget
