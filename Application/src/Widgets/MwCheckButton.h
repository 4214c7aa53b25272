// A check button that toggles on Enter and frames itself while focused.
#pragma once

#include <FL/Fl_Check_Button.H>

namespace widget {

class MwCheckButton : public Fl_Check_Button {
 public:
  MwCheckButton(int x, int y, int w, int h, const char* label = nullptr);
  void draw() override;
  int handle(int event) override;
};

}  // namespace widget
