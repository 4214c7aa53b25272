// A password line that never holds text that is not well-formed UTF-8: FLTK
// 1.3's secret input loops for ever on a stray continuation byte (0x80..0xBF)
// when it lays out its masked text. Whatever set the text (a keyboard cut in
// the middle of a character, a caller through the base class), the line drops
// the malformed bytes before it draws or handles an event, and after each
// event.
#pragma once

#include <FL/Fl_Secret_Input.H>

namespace widget {

class GuardedSecretInput : public Fl_Secret_Input {
 public:
  GuardedSecretInput(int x, int y, int w, int h, const char* label = nullptr);

  int handle(int event) override;
  void draw() override;

  // Drops the malformed bytes of the text, keeping the cursor in range.
  // Returns true when the text had to change.
  bool KeepWellFormed();
};

}  // namespace widget
