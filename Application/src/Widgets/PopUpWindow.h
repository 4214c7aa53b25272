// Base of the modal pop-ups that make their caller wait: the pop-up runs its
// own local event loop until one of its controls sets _done.
#pragma once

#include "QuvoWindow.h"

class PopUpWindow : public widget::QuvoWindow {
 public:
  PopUpWindow(int x, int y, int w, int h);
  ~PopUpWindow() override;

 protected:
  // Shows the pop-up and processes events until _done is set; hides a parent
  // pop-up meanwhile and shows it again afterwards.
  void _popup();

  bool _done;
};
