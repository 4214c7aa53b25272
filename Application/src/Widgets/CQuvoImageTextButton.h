// A button whose right-aligned label is padded with blanks so that it stands
// centred on a chosen position beside its backdrop picture.
#pragma once

#include <FL/Fl_Button.H>

namespace widget {

class CQuvoImageTextButton : public Fl_Button {
 public:
  CQuvoImageTextButton(int x, int y, int w, int h, const char* label = nullptr);
  // Pads until the text is centred on (a + b) / 2 pixels across the button.
  void LayoutText(int a, int b);
};

}  // namespace widget
