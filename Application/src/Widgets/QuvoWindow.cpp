/*
 * Keeps a list of windows marked as private so one call can close them all, and draws the "DEMO"
 * text over a demonstration window. MarkPrivate adds to the list, ClosePrivate empties it; both
 * rely on trackers to notice windows destroyed in between.
 */
#include "QuvoWindow.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <memory>
#include <vector>

namespace widget {

namespace {

// The marked windows; a tracker knows when its window was closed otherwise.
std::vector<std::unique_ptr<Fl_Widget_Tracker>>& Marked() {
  static std::vector<std::unique_ptr<Fl_Widget_Tracker>> marked;
  return marked;
}

}  // namespace

QuvoWindow::QuvoWindow(int x, int y, int w, int h, const char*) : SaveModeUI(x, y, w, h) {}

int QuvoWindow::handle(int event) { return SaveModeUI::handle(event); }

// Drops trackers of dead windows on the way, and a window already marked is not added twice.
void QuvoWindow::MarkPrivate() {
  auto& marked = Marked();
  for (auto it = marked.begin(); it != marked.end();) {
    if ((*it)->deleted()) {
      it = marked.erase(it);
    } else {
      if ((*it)->widget() == this) return;
      ++it;
    }
  }
  marked.emplace_back(new Fl_Widget_Tracker(this));
}

int QuvoWindow::ClosePrivate() {
  std::vector<std::unique_ptr<Fl_Widget_Tracker>> marked;
  // Working on a swapped-out list keeps the loop valid if hiding a window marks another.
  marked.swap(Marked());
  int closed = 0;
  for (const auto& t : marked) {
    Fl_Widget* w = t->widget();
    if (w == nullptr) continue;
    w->hide();
    Fl::delete_widget(w);
    ++closed;
  }
  return closed;
}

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
