// The toolkit's base button: Enter fires the callback, and the label turns
// colour 160 while the button holds the keyboard focus.
#pragma once

#include <FL/Fl_Button.H>

namespace widget {

class MwButton : public Fl_Button {
 public:
  MwButton(int x, int y, int w, int h, const char* label = nullptr);
  void draw() override;
  int handle(int event) override;
  // Cuts the label's last bytes until it fits in w - 6 pixels (no ellipsis).
  void full_display_chars();
};

}  // namespace widget
