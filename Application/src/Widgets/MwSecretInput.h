// The touch password field: masks its text and opens the soft keyboard in
// secret mode, titled "Password", when the finger is lifted.
#pragma once

#include "GuardedSecretInput.h"

namespace widget {

class MwSecretInput : public GuardedSecretInput {
 public:
  MwSecretInput(int x, int y, int w, int h, const char* label = nullptr);

  int handle(int event) override;

  static void secret_kb_cb(Fl_Widget* w, void* field);

  Fl_Input* _input;
  Fl_Callback* _changed_cb;
};

}  // namespace widget
