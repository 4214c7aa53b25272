// A button painted as a diagonal gradient from white at the top-left corner,
// bluer while the pointer is over it.
#pragma once

#include <FL/Fl_Button.H>

namespace widget {

class QuvoGradualColorButton : public Fl_Button {
 public:
  // The two colours are accepted for call compatibility; the gradient is fixed.
  QuvoGradualColorButton(int x, int y, int w, int h, const char* label, unsigned int from,
                         unsigned int to);
  void draw() override;
  int handle(int event) override;
  bool hovered() const { return _hover; }

 private:
  bool _hover = false;
};

}  // namespace widget
