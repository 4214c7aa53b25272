// The window of every screen and pop-up, and the demonstration screens' window
// with its "DEMO" mark.
#pragma once

#include <FL/Fl.H>

#include "SaveModeUI.h"

namespace widget {

class QuvoWindow : public SaveModeUI {
 public:
  QuvoWindow(int x, int y, int w, int h, const char* label = nullptr);
  int handle(int event) override;

  // Marks a window over the screen that shows what belongs to the operator
  // logged in (a sample's results and patient data, their modification,
  // record statistics, the operator accounts): at log-out every marked
  // window still open is closed, so nothing of it stays behind the log-in
  // screen and none of its buttons can act for nobody.
  void MarkPrivate();
  // Hides and deletes (once the loop is back) every marked window still
  // open; the number closed.
  static int ClosePrivate();
};

class QuvoDemoWindow : public QuvoWindow {
 public:
  QuvoDemoWindow(int x, int y, int w, int h, const char* label = nullptr);

 protected:
  void draw() override;
};

// The scheme of the pop-ups, set only when another one is in use: setting it
// reloads it, and the reload puts its tiled background on every window shown,
// over the frame and face of a framed pop-up still open under a new one.
inline void UsePopUpScheme() {
  if (!Fl::is_scheme("plastic")) Fl::scheme("plastic");
}

// Shows a borderless pop-up framed as the message boxes are: a one-pixel
// border around its own face. The plastic scheme puts its tiled background on
// every window it shows, which would cover both, so it is taken off again.
inline void ShowFramed(Fl_Window* popup) {
  popup->box(FL_BORDER_BOX);
  popup->show();
  popup->image(nullptr);
  popup->labeltype(FL_NO_LABEL);
  popup->redraw();
}

}  // namespace widget
