// The toolkit's multi-column text list: Fl_Browser with column lines, row
// bands, one fixed row height and column edges that can be dragged.
#pragma once

#include <FL/Enumerations.H>
#include <FL/Fl_Browser.H>

#include <string>

namespace widget {

class QuvoMwBrowser : public Fl_Browser {
 public:
  QuvoMwBrowser(int x, int y, int w, int h, const char* label = nullptr);
  ~QuvoMwBrowser() override;

  // A zero-terminated array of widths, not owned; shared with Fl_Browser's own
  // column layout so text, lines and the drag hit test agree. A drag writes the
  // new width into it in place.
  void column_widths(int* widths);
  int* column_widths() const { return _col_widths; }

  void showcolsep(bool on) { _show_colsep = on; }
  void showrowsepornot(bool on) { _show_rowsep = on; }
  void colsepcolor(Fl_Color c) { _colsep_color = c; }
  Fl_Color colsepcolor() const { return _colsep_color; }
  void rowsepcolor(Fl_Color c) { _rowsep_color = c; }
  Fl_Color rowsepcolor() const { return _rowsep_color; }
  void enable_drag() { _drag_enabled = 1; }
  void disable_drag() { _drag_enabled = 0; }
  bool drag_enabled() const { return _drag_enabled != 0; }

  // Row text size; returns the row height it gives. The text itself is drawn at
  // textsize(), which callers set as well.
  int item_height(int size);
  int row_text_size() const { return _row_text_size; }
  int row_height() const { return _row_height; }

  int which_col_near_mouse();
  void change_cursor(Fl_Cursor c);
  void column_up(int line);
  void column_down(int line);

  int current_line() const { return _cur_line; }
  void current_line(int line) { _cur_line = line; }
  const std::string& table_name() const { return _table_name; }
  void table_name(const std::string& name) { _table_name = name; }
  bool dragging() const { return _dragging != 0; }
  Fl_Cursor current_cursor() const { return _cur_cursor; }

  void draw() override;
  int handle(int event) override;

 protected:
  int item_height(void* item) const override;
  void item_draw(void* item, int x, int y, int w, int h) const override;

 private:
  bool _show_rowsep = false;
  bool _show_colsep = false;
  int _dragging = 0;
  int _drag_col = 0;
  int* _col_widths;
  int _no_widths[1] = {0};
  int _cur_line = 0;
  Fl_Color _colsep_color = 49;
  Fl_Color _rowsep_color = 49;
  Fl_Cursor _cur_cursor = FL_CURSOR_DEFAULT;
  std::string _table_name;
  int _drag_enabled = 0;
  int _row_text_size = 30;
  int _row_height = 40;
};

}  // namespace widget
