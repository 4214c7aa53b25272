// The toolkit's combo box: an entry showing the chosen text and a drawn arrow
// button. A press opens a drop-down window under the box holding the box's list
// widget; the drop-down runs its own modal loop until a choice is made or it is
// dismissed. The list's content is reached only through the four virtual
// operations a subclass fills (MwComboList).
#pragma once

#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>

#include "PopUpWindow.h"

namespace widget {

class MwComboBox : public Fl_Group {
 public:
  // The entry part: never shows a text cursor for the pointer.
  class MwInput : public Fl_Input {
   public:
    MwInput(int x, int y, int w, int h, const char* label = nullptr);
    int handle(int event) override;
  };

  // The drop-down window; its destructor leaves the list alive.
  class Popup : public PopUpWindow {
   public:
    Popup(MwComboBox* combo, Fl_Widget* list, int h);
    ~Popup() override;
    int handle(int event) override;
    bool done() const { return _done; }
    void finish() { _done = true; }

    MwComboBox* _combo;
    bool _release_outside = false;
    const char* _key_text = nullptr;

   private:
    void _Place();
    Fl_Widget* _list;
  };

  MwComboBox(int x, int y, int w, int h, const char* label = nullptr);
  ~MwComboBox() override;

  void draw() override;
  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;

  virtual void set_text_font(int font);
  virtual int _value(const char* text) = 0;
  virtual const char* _next() = 0;
  virtual const char* _previous() = 0;
  virtual void _hilight(int x, int y) = 0;

  void set_combo_widget(Fl_Widget* w);
  void input_value(const char* text);
  void selected(const char* text);
  static void input_cb(Fl_Widget* w, void* box);

  void change_callback(Fl_Callback* cb, void* data) {
    _change_cb = cb;
    _change_data = data;
  }
  void frame_box(Fl_Boxtype b) { _frame_box = b; }
  void entry_color(Fl_Color c);
  MwInput* entry() const { return _entry; }
  bool list_open() const { return _list_open; }
  int drop_height() const { return _drop_h; }
  int extra_width() const { return _extra_w; }
  Popup* open_popup() const { return _popup; }
  int arrow_width() const { return _arrow_w; }

 protected:
  Fl_Callback* _change_cb = nullptr;
  void* _change_data = nullptr;
  Fl_Boxtype _arrow_box = FL_UP_BOX;
  bool _list_open = false;
  Fl_Widget* _list_widget = nullptr;
  int _drop_h = 80;
  int _extra_w = 0;
  Popup* _popup = nullptr;
  MwInput* _entry = nullptr;
  Fl_Color _entry_bg = 255;
  int _arrow_w = 0;
  Fl_Boxtype _frame_box = static_cast<Fl_Boxtype>(0);

 private:
  void _PlaceEntry();
  int _Open();
};

// Screen position of a widget: FLTK's screen origin plus its own position and
// that of every window it stands in.
int global_x(Fl_Widget* w);
int global_y(Fl_Widget* w);

}  // namespace widget
