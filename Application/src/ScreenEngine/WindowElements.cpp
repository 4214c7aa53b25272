/*
 * Creates the one window that a screen's elements share through window::win. Both create methods
 * make it only while that pointer is null, so it must be null again before another screen can get
 * its own.
 */
#include "WindowElements.h"

#include "QuvoWindow.h"
#include "ScreenVocabulary.h"

widget::QuvoWindow* window::win = nullptr;

namespace {

void Recolour(widget::QuvoWindow* w, const char* colortype) {
  Fl_Color shade;
  // When ColorTypeShade returns false, shade is not read and the window keeps its colour.
  if (w != nullptr && widget::ColorTypeShade(colortype, shade)) w->color(shade);
}

}  // namespace

bool window::create(const char*) {
  kept_.Keep(this);
  if (win == nullptr) win = new widget::QuvoWindow(x, y, w, h, nullptr);
  Recolour(win, colortype);
  return true;
}

bool DemoWindow::create(const char*) {
  kept_.Keep(this);
  if (window::win != nullptr) return true;
  widget::QuvoDemoWindow* demo = new widget::QuvoDemoWindow(x, y, w, h, nullptr);
  demo->labelsize(labelsize > 0 ? labelsize : 50);
  demo->labelcolor(static_cast<int>(labelcolor) > 0 ? labelcolor : 49);
  demo->labelfont(0);
  Recolour(demo, colortype);
  window::win = demo;
  return true;
}
