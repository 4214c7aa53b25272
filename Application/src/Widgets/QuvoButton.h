// The plain grey-faced button (the numeric keypad's Exit button).
#pragma once

#include "MwButton.h"

namespace widget {

class QuvoButton : public MwButton {
 public:
  QuvoButton(int x, int y, int w, int h, const char* label = nullptr);
  void draw() override;
};

}  // namespace widget
