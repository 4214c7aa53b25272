// An image button that shows its leave picture normally and its enter picture
// while the pointer (finger) is over it. Its pictures are either its own
// (loaded from paths, freed with it) or borrowed (the soft keyboard's shared
// key pictures, which outlive every key).
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_PNG_Image.H>

namespace widget {

class QuvoChangImageButton : public Fl_Button {
 public:
  QuvoChangImageButton(int x, int y, int w, int h, const char* label, const char* leavePath,
                       const char* enterPath);
  QuvoChangImageButton(int x, int y, int w, int h, const char* label, const Fl_PNG_Image* leave,
                       const Fl_PNG_Image* enter);
  ~QuvoChangImageButton() override;

  void draw() override;
  int handle(int event) override;

 private:
  Fl_Image* LeaveImage() const;
  Fl_Image* EnterImage() const;

  Fl_PNG_Image* _pLeave = nullptr;
  Fl_PNG_Image* _pEnter = nullptr;
  const Fl_PNG_Image* _pLeaveShared = nullptr;
  const Fl_PNG_Image* _pEnterShared = nullptr;
};

}  // namespace widget
