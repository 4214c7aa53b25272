// The window of every screen and pop-up, and the demonstration screens' window
// with its "DEMO" mark.
#pragma once

#include "SaveModeUI.h"

namespace widget {

class QuvoWindow : public SaveModeUI {
 public:
  QuvoWindow(int x, int y, int w, int h, const char* label = nullptr);
  int handle(int event) override;
};

class QuvoDemoWindow : public QuvoWindow {
 public:
  QuvoDemoWindow(int x, int y, int w, int h, const char* label = nullptr);

 protected:
  void draw() override;
};

}  // namespace widget
