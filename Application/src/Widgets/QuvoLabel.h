// A label on the light pop-up face (the numeric keypad's title).
#pragma once

#include "MwLabel.h"

namespace widget {

class QuvoLabel : public MwLabel {
 public:
  QuvoLabel(int x, int y, int w, int h, const char* text = nullptr);
  void draw() override;
};

}  // namespace widget
