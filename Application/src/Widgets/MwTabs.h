// The program's tab container: the tab behaviour of FLTK 1.3's Fl_Tabs (tab
// positions computed into caller arrays, tab height from the children's
// placement, selection on release, pushed-tab look) with a minimum width for a
// tab's label area. Debian's FLTK ships a later Fl_Tabs whose layout is private,
// so the container is a class of its own on Fl_Group rather than a patched copy
// of the library's.
#pragma once

#include <FL/Fl_Group.H>

namespace widget {

class MwTabs : public Fl_Group {
 public:
  enum TabKind { kLeftOfSelected = 0, kRightOfSelected = 1, kSelected = 2 };

  MwTabs(int x, int y, int w, int h, const char* label = nullptr);

  void draw() override;
  int handle(int event) override;

  Fl_Widget* value();
  int value(Fl_Widget* child);
  Fl_Widget* push() const { return push_; }
  int push(Fl_Widget* child);
  // The child whose tab lies under the point, null when none.
  Fl_Widget* which(int event_x, int event_y);
  void client_area(int& rx, int& ry, int& rw, int& rh, int tabh = 0);

  // Stores the minimum label-area width (-1: none) and returns the one before.
  int SetMinTabWidth(int width);
  int GetMinTabWidth() const { return _m_iMinTabWidth; }

  // Both arrays hold children() + 1 entries. Returns the selected child's index.
  int tab_positions(int* positions, int* widths);
  // Space taken by the tabs; negative when they sit at the bottom.
  int tab_height();
  void draw_tab(int x1, int x2, int width, int height, Fl_Widget* child, int what);

 protected:
  void redraw_tabs();
  // Draws every tab (v: the selected child, H: tab_height()).
  void draw_tabs(Fl_Widget* v, int H);

 private:
  Fl_Widget* push_ = nullptr;
  int _m_iMinTabWidth = -1;
};

}  // namespace widget
