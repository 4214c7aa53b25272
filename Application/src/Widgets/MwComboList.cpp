/*
 * Keeps the combo box's items in a hold browser: the browser holds the selected row, the entry
 * holds the chosen text. A click in the list arrives through _cb at cb, which passes the row's
 * text to selected, while _value, _next, _previous and _hilight work on the selection for the base
 * class. Callers count rows from 0, but the browser counts from 1 and uses 0 for no selection, so
 * indexes shift by one between them.
 */
#include "MwComboList.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "CFontManager.h"
#include "CYozSingleton.h"

namespace widget {

MwComboList::MwComboList(int x, int y, int w, int h, const char* label)
    : MwComboBox(x, y, w, h, nullptr) {
  const int font = YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont();
  // The list is made outside any group; set_combo_widget adopts it.
  Fl_Group* saved = Fl_Group::current();
  Fl_Group::current(nullptr);
  _list = new QuvoMwBrowser(0, 0, 0, 0, "");
  Fl_Group::current(saved);
  _list->type(FL_HOLD_BROWSER);
  _list->box(FL_FLAT_BOX);
  _list->callback(_cb, this);
  _list->textfont(font);
  _list->textsize(16);
  _list->textcolor(153);
  _list->scrollbar.labelcolor(153);
  _list->has_scrollbar(Fl_Browser_::VERTICAL);
  _row_h = fl_height(font, 30);
  set_combo_widget(_list);
  // Toolkit-wide: every scrolling widget drawn afterwards takes this width.
  Fl::scrollbar_size(h);
  // This toolkit resets the global width whenever a scheme is set, which every
  // pop-up does; the drop-down keeps its finger-sized scrollbar by its own.
  _list->scrollbar_size(h);
  if (label != nullptr) copy_label(label);
}

MwComboList::~MwComboList() {
  // The list is deleted here and _list_widget cleared, so the base destructor, which runs next,
  // finds no dangling pointer.
  delete _list;
  _list = nullptr;
  _list_widget = nullptr;
}

int MwComboList::size() const { return _list->size(); }

void MwComboList::add(const std::string& text, void* data) {
  _list->add(text.c_str(), data);
  const int n = _list->size();
  if (n <= kVisibleRows) {
    // With _row_h at 36, two items make the drop-down 78 high; from three items on it is 117.
    _drop_h = (_row_h + 3) * n;
  } else {
    _drop_h = (_row_h + 3) * kVisibleRows;
    // Room for the scrollbar, so it does not cover the text.
    _extra_w = _list->scrollbar_size() > 0 ? _list->scrollbar_size() : Fl::scrollbar_size();
  }
}

void MwComboList::clear() { _list->clear(); }

void MwComboList::set_index(int i) {
  const int n = _list->size();
  // An index outside the list falls back to the first row. On an empty list _index becomes 0 and
  // the entry keeps its text.
  if (i < 0 || i >= n) i = 0;
  _index = i;
  if (n == 0) return;
  _list->select(i + 1);
  const char* text = _list->text(i + 1);
  if (text != nullptr) _entry->value(text);
}

// No selection also gives 0, so the result alone does not tell it from the first row.
int MwComboList::get_index() {
  const int v = _list->value();
  return v > 0 ? v - 1 : 0;
}

int MwComboList::get_index(const std::string& text) {
  for (int i = 1; i <= _list->size(); ++i) {
    const char* t = _list->text(i);
    if (t != nullptr && text == t) return i - 1;
  }
  return -1;
}

std::string MwComboList::get_string() { return _entry->value() ? _entry->value() : ""; }

std::string MwComboList::get_string(int i) {
  // An index outside the list gives an empty text.
  if (i < 0 || i >= _list->size()) return std::string();
  const char* t = _list->text(i + 1);
  return t ? t : "";
}

void* MwComboList::get_data() {
  const int v = _list->value();
  return v > 0 ? _list->data(v) : nullptr;
}

void* MwComboList::get_data(int i) {
  if (i < 0 || i >= _list->size()) return nullptr;
  return _list->data(i + 1);
}

void MwComboList::set_text_font(int font) {
  _list->textfont(font);
  _entry->textfont(font);
}

void MwComboList::_cb(Fl_Widget*, void* data) {
  MwComboList* self = static_cast<MwComboList*>(data);
  if (self != nullptr) self->cb();
}

void MwComboList::cb() {
  const int v = _list->value();
  // With no row held, the row matching the entry's text is selected again and selected is not
  // called.
  if (v == 0) {
    _value(_entry->value());
    return;
  }
  selected(_list->text(v));
}

int MwComboList::_value(const char* text) {
  if (text == nullptr) return 0;
  for (int i = 1; i <= _list->size(); ++i) {
    const char* t = _list->text(i);
    if (t != nullptr && std::string(text) == t) {
      _list->select(i);
      return 1;
    }
  }
  return 0;
}

// Stops at the last row instead of wrapping: in a list of three, row 3 stays row 3. With nothing
// selected it starts at row 1.
const char* MwComboList::_next() {
  const int n = _list->size();
  if (n == 0) return nullptr;
  int v = _list->value();
  if (v == 0) {
    v = 1;
  } else if (v < n) {
    ++v;
  }
  _list->select(v);
  _list->middleline(v);
  return _list->text(v);
}

// Row 1 stays row 1, but with nothing selected the result is null, where _next would pick a row.
const char* MwComboList::_previous() {
  int v = _list->value();
  if (v == 0) return nullptr;
  if (v > 1) --v;
  _list->select(v);
  _list->middleline(v);
  return _list->text(v);
}

// The coordinates only decide whether the list gets the drag; they are not passed on. The
// scrollbar's strip is left out, so moving over it does not reach the rows.
void MwComboList::_hilight(int x, int y) {
  int right = _list->x() + _list->w();
  if (_list->scrollbar.visible()) {
    right -= _list->scrollbar_size() > 0 ? _list->scrollbar_size() : Fl::scrollbar_size();
  }
  if (x > _list->x() && x < right && y > _list->y() && y < _list->y() + _list->h()) {
    _list->handle(FL_DRAG);
  }
}

}  // namespace widget
