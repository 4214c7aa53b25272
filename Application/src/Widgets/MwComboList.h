// The combo box of text items, each with a data pointer, shown in a list of at
// most three visible rows.
#pragma once

#include <string>

#include "MwComboBox.h"
#include "QuvoMwBrowser.h"

namespace widget {

class MwComboList : public MwComboBox {
 public:
  static const int kVisibleRows = 3;

  MwComboList(int x, int y, int w, int h, const char* label = nullptr);
  ~MwComboList() override;

  void add(const std::string& text, void* data = nullptr);
  void clear();
  void set_index(int i);
  int get_index();
  int get_index(const std::string& text);
  std::string get_string();
  std::string get_string(int i);
  void* get_data();
  void* get_data(int i);
  int size() const;

  void set_text_font(int font) override;
  void cb();
  static void _cb(Fl_Widget* w, void* data);

  int _value(const char* text) override;
  const char* _next() override;
  const char* _previous() override;
  void _hilight(int x, int y) override;

  QuvoMwBrowser* list() const { return _list; }
  int row_height() const { return _row_h; }

 private:
  QuvoMwBrowser* _list = nullptr;
  int _index = 0;
  int _row_h = 0;
};

}  // namespace widget
