// A button whose face turns light blue while the pointer is over it.
#pragma once

#include <FL/Fl_Button.H>

namespace widget {

class QuvoChangColorButton : public Fl_Button {
 public:
  QuvoChangColorButton(int x, int y, int w, int h, const char* label = nullptr);
  int handle(int event) override;

 private:
  Fl_Color _saved_color = 0;  // 0: nothing saved yet
};

}  // namespace widget
