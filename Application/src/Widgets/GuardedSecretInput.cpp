/*
 * Runs KeepWellFormed ahead of both base-class entry points, so neither lays out malformed text,
 * and once more after an event, because the event itself may have inserted or cut bytes.
 */
#include "GuardedSecretInput.h"

#include <string>

#include "YozConvert.h"

namespace widget {

GuardedSecretInput::GuardedSecretInput(int x, int y, int w, int h, const char* label)
    : Fl_Secret_Input(x, y, w, h, label) {}

bool GuardedSecretInput::KeepWellFormed() {
  const char* v = value();
  if (v == nullptr) return false;
  // Built with the explicit size, so a NUL inside the text does not end the check early.
  std::string text(v, static_cast<size_t>(size()));
  if (YOZ::IsUtf8(text)) return false;
  std::string clean = YOZ::DropMalformedUtf8(text);
  value(clean.data(), static_cast<int>(clean.size()));
  // Neither copy of the password outlives the repair.
  for (std::string* s : {&clean, &text})
    for (char& c : *s) *static_cast<volatile char*>(&c) = 0;
  return true;
}

int GuardedSecretInput::handle(int event) {
  KeepWellFormed();
  const int r = Fl_Secret_Input::handle(event);
  KeepWellFormed();
  return r;
}

void GuardedSecretInput::draw() {
  KeepWellFormed();
  Fl_Secret_Input::draw();
}

}  // namespace widget
