/*
 * Shows an entry with an arrow and opens the caller's list widget below it. A press goes through
 * handle to _Open, which creates a Popup whose constructor runs the drop-down to its end before
 * returning. A choice reaches selected, which fills the entry and fires the combo box's callback.
 * Box and drop-down point at each other through _popup and _combo, and the callback may delete the
 * box, so trackers and a nulled _combo guard what runs afterwards.
 */
#include "MwComboBox.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser_.H>
#include <FL/fl_draw.H>

#include <cassert>
#include <cstring>
#include <string>

#include "CFontManager.h"
#include "CYozSingleton.h"
#include "QuvoDrawStyle.h"

namespace widget {

// FLTK coordinates are relative to the enclosing window, so plain groups add nothing. A box at 30
// in a subwindow at 100, in a window at 50, gives 180 when Fl::x() is 0.
int global_x(Fl_Widget* w) {
  assert(w != nullptr);
  int x = Fl::x() + w->x();
  for (Fl_Widget* p = w->parent(); p != nullptr; p = p->parent()) {
    if (p->type() >= FL_WINDOW) x += p->x();
  }
  return x;
}

int global_y(Fl_Widget* w) {
  assert(w != nullptr);
  int y = Fl::y() + w->y();
  for (Fl_Widget* p = w->parent(); p != nullptr; p = p->parent()) {
    if (p->type() >= FL_WINDOW) y += p->y();
  }
  return y;
}

// ---- entry ----

MwComboBox::MwInput::MwInput(int x, int y, int w, int h, const char* label)
    : Fl_Input(x, y, w, h, label) {}

int MwComboBox::MwInput::handle(int event) {
  // Claimed without reaching Fl_Input, so the pointer does not turn into a text cursor over the
  // entry.
  if (event == FL_ENTER || event == FL_LEAVE || event == FL_MOVE) return 1;
  return Fl_Input::handle(event);
}

// ---- drop-down ----

MwComboBox::Popup::Popup(MwComboBox* combo, Fl_Widget* list, int h)
    : PopUpWindow(combo ? global_x(combo) - 2 : 0, combo ? global_y(combo) + combo->h() - 2 : 0,
                  combo ? combo->w() : 0, h),
      _combo(combo),
      _list(list) {
  assert(combo != nullptr && list != nullptr);
  box(FL_BORDER_FRAME);
  border(0);
  // An FLTK widget has one parent, so this takes the list out of the combo box.
  add(list);
  set_modal();
  // Widened before the list is sized, because the list takes its width from the window less one
  // pixel of frame on each side.
  if (_combo->_extra_w != 0) size(w() + _combo->_extra_w, this->h());
  list->resize(1, 1, w() - 2, this->h() - 2);
  list->show();
  end();
  // Set before the drop-down runs, so that selected and the combo box's destructor can reach it
  // meanwhile.
  _combo->_popup = this;
  // The grab brings presses outside the drop-down here too, which is how handle can close it.
  Fl::grab(this);
  _popup();
}

MwComboBox::Popup::~Popup() {
  // The list belongs to the combo box and outlives the drop-down.
  while (children() > 0) remove(child(0));
  if (Fl::grab() == this) Fl::grab(nullptr);
}

void MwComboBox::Popup::_Place() {
  position(global_x(_combo) - 2, global_y(_combo) + _combo->h() - 2);
}

int MwComboBox::Popup::handle(int event) {
  if (event == FL_HIDE) {
    _done = true;
    Fl::grab(nullptr);
  }
  // _combo is null once the combo box has been destroyed; everything below uses it.
  if (_combo == nullptr) return PopUpWindow::handle(event);
  switch (event) {
    case FL_MOVE:
      _Place();
      _combo->_hilight(Fl::event_x(), Fl::event_y());
      return PopUpWindow::handle(event);
    case FL_PUSH: {
      const int ex = Fl::event_x();
      const int ey = Fl::event_y();
      if (Fl::event_inside(_list)) return PopUpWindow::handle(event);
      // Event positions are relative to the drop-down, so the combo box lies at negative y: for a
      // box 30 high, -29 to -1. A press there only closes the list, while one elsewhere outside
      // also passes the entry's text to _value.
      if (0 < ex && ex < _combo->w() && -_combo->h() < ey && ey < 0) {
        _combo->_list_open = false;
        _done = true;
        return PopUpWindow::handle(event);
      }
      _combo->_list_open = false;
      _combo->_value(_combo->_entry->value());
      _done = true;
      return 1;
    }
    case FL_RELEASE:
      if (!Fl::event_inside(_list) && _release_outside) {
        _combo->_list_open = false;
        _done = true;
        return 0;
      }
      return PopUpWindow::handle(event);
    case FL_KEYDOWN:
      switch (Fl::event_key()) {
        case FL_Escape:
          _combo->_list_open = false;
          _done = true;
          return 0;
        case FL_Left:
          _key_text = _combo->_previous();
          if (_key_text == nullptr) _key_text = _combo->_next();
          return 1;
        case FL_Right: {
          // A null result keeps the earlier _key_text, so Enter still has it to choose.
          const char* t = _combo->_next();
          if (t != nullptr) _key_text = t;
          return 1;
        }
        case FL_Enter:
        case ' ':
          if (_key_text != nullptr) {
            // Both texts are copied: setting the entry can invalidate its old value, and the
            // callback in selected may change the list.
            const std::string chosen = _key_text;
            const std::string before = _combo->_entry->value();
            _combo->_entry->value(chosen.c_str());
            // Choosing the text already shown closes the list without firing the callback.
            if (before != chosen) {
              // The callback may delete the combo box, after which _combo must not be touched.
              Fl_Widget_Tracker alive(_combo);
              _combo->selected(chosen.c_str());
              if (alive.deleted()) {
                _done = true;
                return 1;
              }
            }
          }
          if (_combo != nullptr) _combo->_list_open = false;
          _done = true;
          return 1;
        default:
          return PopUpWindow::handle(event);
      }
    default:
      return PopUpWindow::handle(event);
  }
}

// ---- combo box ----

MwComboBox::MwComboBox(int x, int y, int w, int h, const char* label)
    : Fl_Group(x, y, w, h, label) {
  box(FL_DOWN_BOX);
  align(FL_ALIGN_LEFT);
  // The arrow is as wide as the box is high inside its frame: 30 high with 4 of frame gives 26.
  // _PlaceEntry leaves the rest to the entry, 170 of a width of 200.
  _arrow_w = h - Fl::box_dh(FL_DOWN_BOX);
  _entry = new MwInput(x, y, w, h, nullptr);
  _entry->box(FL_FLAT_BOX);
  _entry->when(FL_WHEN_ENTER_KEY | FL_WHEN_NOT_CHANGED);
  _entry->selection_color(selection_color());
  _entry->color(_entry_bg);
  _entry->textfont(YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont());
  _entry->textsize(16);
  _PlaceEntry();
  // While the entry is read-only, a press on it opens the list just as one on the arrow does.
  _entry->readonly(1);
  end();
}

MwComboBox::~MwComboBox() {
  if (_popup != nullptr) {
    // The drop-down must not stay open, holding the pointer, for a box that
    // is gone (a screen switch while it was open).
    _popup->_combo = nullptr;
    // _combo is already null here, so the FL_HIDE event raised by hide() does not lead back into
    // this half-destroyed box.
    _popup->finish();
    _popup->hide();
  }
}

void MwComboBox::_PlaceEntry() {
  const Fl_Boxtype frame = box();
  _entry->resize(x() + Fl::box_dx(frame), y() + Fl::box_dy(frame),
                 w() - _arrow_w - Fl::box_dw(frame), h() - Fl::box_dh(frame));
}

void MwComboBox::resize(int x, int y, int w, int h) {
  Fl_Group::resize(x, y, w, h);
  // Fl_Group::resize scales the entry with the group; placing it again keeps the arrow's width
  // fixed.
  _PlaceEntry();
}

void MwComboBox::entry_color(Fl_Color c) {
  _entry_bg = c;
  _entry->color(c);
}

void MwComboBox::set_combo_widget(Fl_Widget* w) {
  assert(w != nullptr);
  _list_widget = w;
  add(w);
}

void MwComboBox::input_value(const char* text) {
  if (text != nullptr) _entry->value(text);
}

void MwComboBox::selected(const char* text) {
  if (text == nullptr || _entry == nullptr) return;
  const std::string chosen = text;  // text may live in the list being changed
  _entry->value(chosen.c_str());
  _list_open = false;
  if (_popup != nullptr) _popup->hide();
  // Comes last because the callback may delete this box.
  do_callback(this, user_data());
}

void MwComboBox::set_text_font(int font) { _entry->textfont(font); }

void MwComboBox::input_cb(Fl_Widget* w, void* data) {
  MwComboBox* box = static_cast<MwComboBox*>(data);
  Fl_Input* entry = static_cast<Fl_Input*>(w);
  if (box == nullptr || entry == nullptr) return;
  if (!entry->changed() && !(entry->when() & FL_WHEN_NOT_CHANGED)) return;
  // With when() at 0 the change is only recorded. Otherwise _change_cb, if set, is called in place
  // of the box's own callback.
  if (box->when() == 0) {
    box->set_changed();
    return;
  }
  box->clear_changed();
  if (box->_change_cb != nullptr) {
    box->_change_cb(box, box->_change_data);
  } else {
    box->do_callback(box, box->user_data());
  }
}

void MwComboBox::draw() {
  const int X = x();
  const int Y = y();
  const int W = w();
  const int H = h();
  const int bw = _arrow_w;
  draw_box(_frame_box ? _frame_box : box(), X, Y, W, H, color());
  const int ax = X + W - bw - 2;
  const int ay = Y + 2;
  style_box::style_draw_box(ax, ay, bw, H - 4, 0xD4E6F2);
  // An arrow 27 wide gives d = 9: the triangle's top runs from 9 to 18 and its tip is at 13.
  const int d = bw / 3;
  fl_color(active_r() ? fl_rgb_color(255, 255, 255) : fl_inactive(FL_WHITE));
  fl_polygon(ax + d, ay + d, ax + bw - d, ay + d, ax + bw / 2, ay + H - 4 - d);
  _entry->textcolor(FL_BLACK);
  _entry->color(Fl::focus() == this ? static_cast<Fl_Color>(FL_WHITE) : _entry_bg);
  // Only the entry is drawn, so a list that is still a child does not appear inside the box.
  draw_child(*_entry);
}

int MwComboBox::handle(int event) {
  if (event == FL_KEYDOWN) {
    const int key = Fl::event_key();
    // Left to the group, which uses these keys to move the focus.
    if (key == FL_Tab || key == FL_Left || key == FL_Right) return Fl_Group::handle(event);
  }
  const bool opener =
      event == FL_PUSH || (event == FL_KEYDOWN && Fl::event_key() == FL_Enter);
  if (opener && (!Fl::event_inside(_entry) || _entry->readonly()) && active_r()) return _Open();
  return _entry->handle(event);
}

int MwComboBox::_Open() {
  if (_list_widget == nullptr) return 1;
  _arrow_box = FL_THIN_DOWN_BOX;
  redraw();
  Fl_Group* saved = Fl_Group::current();
  // With no current group, the new window is not added to one that happens to be under
  // construction.
  Fl_Group::current(nullptr);
  _list_open = true;
  if (Fl_Browser_* list = dynamic_cast<Fl_Browser_*>(_list_widget)) {
    list->position(0);
    list->deselect();
  }
  Fl_Widget_Tracker alive(this);
  // The drop-down's whole life is inside this constructor call, so it can be deleted at once.
  Popup* popup = new Popup(this, _list_widget, _drop_h);
  delete popup;
  Fl::grab(nullptr);
  Fl_Group::current(saved);
  // If the box was deleted meanwhile, no member may be touched, so the resets below come after
  // this test.
  if (alive.deleted()) return 1;
  _popup = nullptr;
  _arrow_box = FL_UP_BOX;
  redraw();
  return 1;
}

}  // namespace widget
