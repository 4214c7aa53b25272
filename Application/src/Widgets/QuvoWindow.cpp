#include "QuvoWindow.h"

#include <FL/fl_draw.H>

namespace widget {

QuvoWindow::QuvoWindow(int x, int y, int w, int h, const char*) : SaveModeUI(x, y, w, h) {}

int QuvoWindow::handle(int event) { return SaveModeUI::handle(event); }

QuvoDemoWindow::QuvoDemoWindow(int x, int y, int w, int h, const char* label)
    : QuvoWindow(x, y, w, h, label) {}

void QuvoDemoWindow::draw() {
  Fl_Window::draw();
  // Over the children, in the label attributes the screen description set.
  fl_color(labelcolor());
  fl_font(labelfont(), labelsize());
  fl_draw("DEMO", 0, 0, w(), h(), FL_ALIGN_CENTER, nullptr, 0);
}

}  // namespace widget
