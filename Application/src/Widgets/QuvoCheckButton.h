// A toggle button drawn as the picture of its state (off / on).
#pragma once

#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Toggle_Button.H>

namespace widget {

class QuvoCheckButton : public Fl_Toggle_Button {
 public:
  // The label text is not copied: the caller keeps it alive.
  QuvoCheckButton(int x, int y, int w, int h, const char* label, const char* offPng,
                  const char* onPng);
  ~QuvoCheckButton() override;
  void draw() override;

 private:
  Fl_PNG_Image* _pOff = nullptr;
  Fl_PNG_Image* _pOn = nullptr;
};

}  // namespace widget
