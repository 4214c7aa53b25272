/*
 * Moves a bar by a repeating timer and paints it as two-tone stripes. Each tick adds a tenth of
 * the velocity to the value and asks for a redraw; draw turns the value into pixels and, in the
 * filled mode, also ends the timer close to the maximum.
 */
#include "QuvoProgress.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

QuvoProgress::QuvoProgress(int x, int y, int w, int h, const char* label)
    : Fl_Progress(x, y, w, h, label) {}

// A tick still pending would otherwise run on a destroyed bar.
QuvoProgress::~QuvoProgress() { Fl::remove_timeout(Progress_Timer_Callback, this); }

void QuvoProgress::Set_drawmode(float v) {
  value(v);
  _drawmode = true;
  redraw();
}

void QuvoProgress::Set_Velocity(float velocity) { _velocity = velocity; }

float QuvoProgress::Get_Velocity() const { return _velocity; }

void QuvoProgress::Start_Roll() { Fl::add_timeout(0.5, Progress_Timer_Callback, this); }

void QuvoProgress::Stop_Roll() { Fl::remove_timeout(Progress_Timer_Callback, this); }

void QuvoProgress::Stop_Roll_All() { Fl::remove_timeout(Progress_Timer_Callback); }

void QuvoProgress::Progress_Timer_Callback(void* data) {
  QuvoProgress* bar = static_cast<QuvoProgress*>(data);
  if (bar == nullptr) return;
  float next = static_cast<float>(bar->value() + bar->_velocity * 0.1);
  if (next > bar->maximum()) next = bar->minimum();
  bar->value(next);
  bar->redraw();
  Fl::repeat_timeout(0.1, Progress_Timer_Callback, data);
}

void QuvoProgress::draw() {
  const int bx = Fl::box_dx(box());
  const int by = Fl::box_dy(box());
  const int bw = Fl::box_dw(box());
  const int bh = Fl::box_dh(box());
  const float lo = minimum();
  const float hi = maximum();
  int p = 0;
  if (hi > lo) p = static_cast<int>(w() * (value() - lo) / (hi - lo) + 0.5f);
  if (hi <= lo || p <= 0) {
    draw_box(box(), x(), y(), w(), h(), active_r() ? color() : fl_inactive(color()));
    draw_label(x() + bx, y() + by, w() - bw, h() - bh);
    return;
  }
  const Fl_Color savedLabel = labelcolor();
  labelcolor(fl_contrast(savedLabel, selection_color()));
  draw_box(box(), x(), y(), w(), h(), FL_WHITE);

  const int top = y() + 3;
  const int H = h() - 6;
  int first = 0;
  int width = 0;
  if (!_drawmode) {
    first = x() + 2 + p;
    // The block is a fifth of the bar until it nears the right end, then shrinks: 200 wide, p 50
    // gives 40 pixels, p 170 gives 26, and p 196 or more gives none.
    width = (4 * w() / 5 > p) ? w() / 5 : w() - p - 4;
  } else {
    first = x() + 2;
    width = p - 2;
    // With velocity 10 and maximum 100 the limit is 98.5, so 98 goes on and 99 stops, before a
    // tick can wrap the value to the minimum.
    if (value() > hi - _velocity / 10 - 0.5f) Stop_Roll();
  }
  const int half = H / 2;
  const int third = H / 3;
  // Bars 7 pixels high or less have no stripe period (half is 0 or below):
  // they stay plain white instead of dividing by zero.
  for (int i = 0; half > 0 && i < width; ++i) {
    const int X = first + i;
    // For h() 30, H is 24: 8 of every 12 columns are blue, 4 stay white.
    if (i % half < third) {
      fl_color(138, 204, 255);
      fl_line(X, top, X, top + half);
      if (half < H) {
        fl_color(0, 143, 255);
        fl_line(X, top + half, X, top + H);
      }
    } else {
      fl_color(FL_WHITE);
      fl_line(X, top, X, top + H);
    }
  }
  draw_label(x() + bx, y() + by, w() - bw, h() - bh);
  labelcolor(savedLabel);
}
