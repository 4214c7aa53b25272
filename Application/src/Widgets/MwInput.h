// The touch text field: a touch opens the soft keyboard titled by the field's
// item name; OK puts the typed text into the field and runs _changed_cb.
#pragma once

#include <FL/Fl_Input.H>

#include <string>

namespace widget {

class MwInput : public Fl_Input {
 public:
  MwInput(int x, int y, int w, int h, const char* label = nullptr);

  void item_name(std::string name);
  const std::string& item_name() const { return _item_name; }
  int handle(int event) override;

  static void kb_cb(Fl_Widget* w, void* field);

  // The widget that receives the typed text; the field itself.
  Fl_Input* _input;
  // Run after an accepted entry with the field as widget and as data.
  Fl_Callback* _changed_cb;

 protected:
  std::string _item_name;
};

// Puts an accepted keyboard entry into a field; shared by the three fields.
// False when the field went away while its keyboard was open.
bool DeliverKeyboardEntry(Fl_Input* field, Fl_Input* target, Fl_Callback* changed, int outcome,
                          const std::string& text);

}  // namespace widget
