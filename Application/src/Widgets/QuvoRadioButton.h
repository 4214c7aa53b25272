// A radio button drawn as a picture that follows its state, its label in the
// lower 40 % of the button.
#pragma once

#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Radio_Button.H>

namespace widget {

class QuvoRadioButton : public Fl_Radio_Button {
 public:
  QuvoRadioButton(int x, int y, int w, int h, const char* label, const char* upImage,
                  const char* downImage);
  ~QuvoRadioButton() override;
  void draw() override;

 private:
  Fl_PNG_Image* _image_up = nullptr;
  Fl_PNG_Image* _image_down = nullptr;
};

}  // namespace widget
