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

// Takes the tiled background off a framed pop-up again: the plastic scheme
// puts it on every window it shows, over the pop-up's border and face.
inline void DropSchemeBackground(Fl_Window* popup) {
  popup->image(nullptr);
  popup->labeltype(FL_NO_LABEL);
  popup->redraw();
}

// Shows a borderless pop-up framed as the message boxes are: a one-pixel
// border around its own face.
inline void ShowFramed(Fl_Window* popup) {
  popup->box(FL_BORDER_BOX);
  popup->show();
  DropSchemeBackground(popup);
}

// A borderless pop-up framed so each time it is shown, not only the first:
// the toolkit shows a window again when a field of it takes the focus back
// (the soft keyboard closed over it), and that show brought the tiled
// background back over the frame and face.
class FramedWindow : public QuvoWindow {
 public:
  FramedWindow(int x, int y, int w, int h) : QuvoWindow(x, y, w, h) { box(FL_BORDER_BOX); }
  void show() override {
    QuvoWindow::show();
    DropSchemeBackground(this);
  }
};

}  // namespace widget
