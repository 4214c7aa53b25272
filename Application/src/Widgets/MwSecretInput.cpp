/*
 * Lifting the finger from the field opens the soft keyboard. Its outcome and text then go to
 * DeliverKeyboardEntry along with the field's _input and _changed_cb, and the local copy of the
 * text is overwritten at the end.
 */
#include "MwSecretInput.h"

#include <FL/Fl.H>

#include <string>

#include "MwInput.h"
#include "SoftKeyBoard.h"

namespace widget {

MwSecretInput::MwSecretInput(int x, int y, int w, int h, const char* label)
    : GuardedSecretInput(x, y, w, h, nullptr), _input(this), _changed_cb(nullptr) {
  callback(secret_kb_cb, this);
  if (label != nullptr) copy_label(label);
}

int MwSecretInput::handle(int event) {
  if (event == FL_RELEASE) {
    secret_kb_cb(_input, this);
    return 1;
  }
  return GuardedSecretInput::handle(event);
}

void MwSecretInput::secret_kb_cb(Fl_Widget*, void* data) {
  MwSecretInput* field = static_cast<MwSecretInput*>(data);
  if (field == nullptr) return;
  std::string result;
  int outcome = 0;
  // The field may be destroyed while the keyboard is open, so the tracker is asked before any
  // member is read again.
  Fl_Widget_Tracker alive(field);
  {
    SoftKeyBoard keyboard("Password", 1);
    outcome = keyboard.keyboard_text(result);
  }
  if (!alive.deleted()) {
    DeliverKeyboardEntry(field, field->_input, field->_changed_cb, outcome, result);
  }
  // The typed password is not left behind in freed memory.
  for (char& c : result) *static_cast<volatile char*>(&c) = 0;
}

}  // namespace widget
