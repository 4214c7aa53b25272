/*
 * Opens the numeric keypad when the field is touched and hands the outcome to
 * DeliverKeyboardEntry, which writes accepted text and runs _changed_cb.
 */
#include "MwNumInput.h"

#include <FL/Fl.H>

#include "NumKeyBoard.h"

namespace widget {

MwNumInput::MwNumInput(int x, int y, int w, int h, const char* label)
    : MwInput(x, y, w, h, label) {
  // Replaces the callback set by the base constructor; kb_cb is static, so the base's own version
  // would stay installed and open the soft keyboard.
  callback(kb_cb, this);
}

void MwNumInput::SetPrecision(unsigned int precision) {
  _precision = precision;
  _precision_set = true;
}

int MwNumInput::handle(int event) {
  if (event == FL_PUSH) {
    kb_cb(_input, this);
    return 1;
  }
  return MwInput::handle(event);
}

void MwNumInput::kb_cb(Fl_Widget*, void* data) {
  MwNumInput* field = static_cast<MwNumInput*>(data);
  if (field == nullptr) return;
  std::string result;
  int outcome = 0;
  Fl_Widget_Tracker alive(field);
  // The separate flag tells a precision of 0 from one never set.
  if (field->_precision_set) {
    NumKeyBoard keypad(field->_precision, std::string(), field->_item_name);
    outcome = keypad.keyboard_text(result);
  } else {
    NumKeyBoard keypad(std::string(), field->_item_name);
    outcome = keypad.keyboard_text(result);
  }
  if (alive.deleted()) return;
  DeliverKeyboardEntry(field, field->_input, field->_changed_cb, outcome, result);
}

}  // namespace widget
