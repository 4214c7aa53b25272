/*
 * Draws column and row lines over the finished Fl_Browser list and lets a column's right edge be
 * dragged. A press near an edge, found by which_col_near_mouse, starts a drag; movement rewrites
 * that entry of the shared width array, and release ends it. The press and the movement of a drag
 * are kept from the list's own handling.
 */
#include "QuvoMwBrowser.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <cstdlib>

namespace widget {

namespace {
// How close (pixels) the pointer must be to a column's right edge to grab it.
constexpr int kEdgeSlack = 4;
}  // namespace

QuvoMwBrowser::QuvoMwBrowser(int x, int y, int w, int h, const char* label)
    : Fl_Browser(x, y, w, h, label), _col_widths(_no_widths) {}

QuvoMwBrowser::~QuvoMwBrowser() {
  // Fl_Browser keeps the array pointer; it is the caller's, never freed here.
  Fl_Browser::column_widths(_no_widths);
}

void QuvoMwBrowser::column_widths(int* widths) {
  // Falling back to the one-element zero array keeps the pointer non-null, so the loops over the
  // widths need no null test and simply find no columns.
  _col_widths = widths ? widths : _no_widths;
  Fl_Browser::column_widths(_col_widths);
}

int QuvoMwBrowser::item_height(int size) {
  _row_text_size = size;
  fl_font(textfont(), size);
  _row_height = fl_height(textfont(), size);
  return _row_height;
}

int QuvoMwBrowser::item_height(void*) const {
  return fl_height(textfont(), _row_text_size);
}

void QuvoMwBrowser::item_draw(void* item, int x, int y, int w, int h) const {
  Fl_Browser::item_draw(item, x, y, w, h);
}

void QuvoMwBrowser::draw() {
  Fl_Browser::draw();
  int X, Y, W, H;
  bbox(X, Y, W, H);
  if (_show_colsep) {
    fl_color(_colsep_color);
    int colx = x() - hposition();
    for (const int* p = _col_widths; *p; ++p) {
      colx += *p;
      if (colx > X && colx < X + W) fl_line(colx, Y, colx, Y + H - 1);
    }
  }
  if (_show_rowsep) {
    fl_color(_rowsep_color);
    int rowy = y() - position();
    for (int i = 0; i < size(); ++i) {
      rowy += _row_height;
      if (rowy > Y && rowy < Y + H) fl_rectf(X, rowy, W - 1, 2);
    }
  }
}

int QuvoMwBrowser::which_col_near_mouse() {
  int X, Y, W, H;
  bbox(X, Y, W, H);
  if (!Fl::event_inside(X, Y, W, H)) return -1;
  int mx = Fl::event_x() + hposition();
  int colx = x();
  for (int i = 0; _col_widths[i]; ++i) {
    colx += _col_widths[i];
    // With x() 10, no scroll and widths 100 and 50 the edges are at 110 and 160: a pointer at 113
    // gives 0, at 115 gives -1. Where two edges are in reach the left one wins.
    if (std::abs(mx - colx) <= kEdgeSlack) return i;
  }
  return -1;
}

void QuvoMwBrowser::change_cursor(Fl_Cursor c) {
  if (c == _cur_cursor) return;
  _cur_cursor = c;
  if (window()) window()->cursor(c, FL_BLACK, FL_WHITE);
}

void QuvoMwBrowser::column_up(int line) {
  if (line < 2) return;
  select_only(find_line(line - 1), when());
  // Steps by one instead of copying line, so the two agree afterwards only if they agreed before
  // the call.
  --_cur_line;
}

void QuvoMwBrowser::column_down(int line) {
  if (line + 1 > size()) return;
  select_only(find_line(line + 1), when());
  ++_cur_line;
}

int QuvoMwBrowser::handle(int event) {
  switch (event) {
    case FL_PUSH: {
      int col = which_col_near_mouse();
      if (col >= 0) {
        _drag_col = col;
        _dragging = 1;
        change_cursor(FL_CURSOR_DEFAULT);
      }
      hide();
      show();
      // A press on a column edge never selects a row.
      if (_dragging) return 1;
      return Fl_Browser::handle(event) ? 1 : 0;
    }
    case FL_DRAG:
      if (_drag_enabled) {
        if (!_dragging) return Fl_Browser::handle(event);
        int width = Fl::event_x() + hposition() - x();
        // Leaves the pointer's distance from the dragged column's own left edge: at offset 180,
        // with 100 before it, the column becomes 80 wide.
        for (int i = 0; i < _drag_col; ++i) width -= _col_widths[i];
        // A stored 0 would end the width array early, so such widths are dropped and the last good
        // one stays.
        if (width >= 1) {
          // 1 would be read back as a tiny but present column; keep it visible.
          _col_widths[_drag_col] = width == 1 ? 2 : width;
          redraw();
        }
        return 1;
      }
      // An edge press sets _dragging even with dragging disabled; the movement is swallowed so it
      // cannot change the selection.
      if (_dragging) return 1;
      return Fl_Browser::handle(event);
    case FL_RELEASE:
      _dragging = 0;
      change_cursor(FL_CURSOR_DEFAULT);
      _cur_line = value();
      Fl_Browser::handle(event);
      return 1;
    case FL_MOVE:
      change_cursor(which_col_near_mouse() >= 0 ? FL_CURSOR_WE : FL_CURSOR_DEFAULT);
      if (!_dragging) Fl_Browser::handle(event);
      return 1;
    case FL_ENTER:
      if (!_dragging) Fl_Browser::handle(event);
      return 1;
    default:
      if (_dragging) return 1;
      return Fl_Browser::handle(event) ? 1 : 0;
  }
}

}  // namespace widget
