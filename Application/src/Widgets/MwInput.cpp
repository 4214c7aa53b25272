#include "MwInput.h"

#include <FL/Fl.H>

#include "SoftKeyBoard.h"

namespace widget {

MwInput::MwInput(int x, int y, int w, int h, const char* label)
    : Fl_Input(x, y, w, h, nullptr), _input(this), _changed_cb(nullptr) {
  callback(kb_cb, this);
  if (label != nullptr) copy_label(label);
}

void MwInput::item_name(std::string name) { _item_name = std::move(name); }

int MwInput::handle(int event) {
  if (event == FL_PUSH) {
    kb_cb(_input, this);
    return 1;
  }
  return Fl_Input::handle(event);
}

bool DeliverKeyboardEntry(Fl_Input* field, Fl_Input* target, Fl_Callback* changed, int outcome,
                          const std::string& text) {
  if (target == nullptr || target != field) return false;
  field->take_focus();
  if (outcome == 1) {
    field->value(text.c_str());
    if (changed != nullptr) changed(target, field);
  }
  return true;
}

void MwInput::kb_cb(Fl_Widget*, void* data) {
  MwInput* field = static_cast<MwInput*>(data);
  if (field == nullptr) return;
  std::string result;
  int outcome = 0;
  // The keyboard runs a local event loop; a bus message may switch screens and
  // delete this field meanwhile, so its survival is checked before use.
  Fl_Widget_Tracker alive(field);
  {
    SoftKeyBoard keyboard(field->_item_name);
    outcome = keyboard.keyboard_text(result);
  }
  if (alive.deleted()) return;
  DeliverKeyboardEntry(field, field->_input, field->_changed_cb, outcome, result);
}

}  // namespace widget
