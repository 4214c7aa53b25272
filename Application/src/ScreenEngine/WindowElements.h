// The screen's window elements: "window" makes the screen window, "demo_window"
// the demonstration screens' window that draws "DEMO" over its content. The
// first of them in a file makes the window; a later "window" only recolours it.
#pragma once

#include "GUIwidget.h"
#include "ScreenElementSupport.h"

namespace widget {
class QuvoWindow;
}

class window : public GUIwidget {
 public:
  window(GUIwidget::type type, unsigned int id, int x, int y, int w, int h, GUIwidget* parent)
      : GUIwidget(type, id, x, y, w, h, parent) {}
  bool create(const char* name) override;

  // The current screen window; owned by the screen switcher, never by an element.
  static widget::QuvoWindow* win;

 private:
  widget::KeptTexts kept_;
};

class DemoWindow : public GUIwidget {
 public:
  DemoWindow(GUIwidget::type type, unsigned int id, int x, int y, int w, int h, GUIwidget* parent)
      : GUIwidget(type, id, x, y, w, h, parent) {}
  bool create(const char* name) override;

 private:
  widget::KeptTexts kept_;
};
