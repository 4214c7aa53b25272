// The real number keypad typed on from a GUI test. The keypad runs its own
// modal loop, so the keys are tapped from time-outs inside that loop: start a
// KeypadKeys with add_timeout(..., KeypadKeys::Tick, &keys), then open the pad.
// Header only: the tests that use it link the widgets library already.
#pragma once

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <string>
#include <vector>

#include "MwNumInput.h"
#include "NumKeyBoard.h"
#include "Screenshot.h"

namespace quvo_test {

// Taps one key of the open keypad (press and release at the key's middle).
inline void TapKey(const std::string& label) {
  Fl_Window* pad = Fl::modal();
  ASSERT_NE(pad, nullptr) << "no keypad open for " << label;
  for (int i = 0; i < NumKeyBoard::kKeyCount; ++i) {
    if (label != NumKeyBoard::_pKeyLabel[i]) continue;
    const int x = 20 + 70 * (i % 4) + 35;
    const int y = 62 + 57 + 60 * (i / 4) + (i == 11 ? 60 : 30);
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_x_root = x + pad->x();
    Fl::e_y_root = y + pad->y();
    Fl::e_keysym = FL_Button + 1;
    Fl::e_state = FL_BUTTON1;
    Fl::handle(FL_PUSH, pad);
    Fl::e_state = 0;
    Fl::handle(FL_RELEASE, pad);
    return;
  }
  ADD_FAILURE() << "no key " << label;
}

// Keys typed one by one, each from a time-out once the keypad is up; `shot`
// (when given) photographs the pad before its last key.
struct KeypadKeys {
  std::vector<std::string> keys;
  std::string shot{};
  size_t next = 0;
  static void Tick(void* data) {
    KeypadKeys* self = static_cast<KeypadKeys*>(data);
    if (Fl::modal() == nullptr) {
      Fl::repeat_timeout(0.02, Tick, data);
      return;
    }
    if (self->next + 1 == self->keys.size() && !self->shot.empty()) {
      Fl::flush();
      SaveScreenshot(self->shot);
      self->shot.clear();
    }
    if (self->next < self->keys.size()) {
      TapKey(self->keys[self->next++]);
      if (self->next < self->keys.size()) Fl::repeat_timeout(0.02, Tick, data);
    }
  }
};

// Touches a number input: its keypad opens, the keys are typed, then OK.
inline void KeypadType(widget::MwNumInput* in, std::vector<std::string> keys, const std::string& shot = "") {
  ASSERT_NE(in, nullptr);
  keys.push_back("OK");
  KeypadKeys k{keys, shot};
  Fl::add_timeout(0.05, KeypadKeys::Tick, &k);
  in->handle(FL_PUSH);
  Fl::remove_timeout(KeypadKeys::Tick, &k);
  EXPECT_EQ(k.next, keys.size());
}

}  // namespace quvo_test
