// The program's tab pages: tabs drawn sunken over the container's pane, and
// never taking the keyboard focus (a touch screen has no focus ring to show).
#pragma once

#include "MwTabs.h"

namespace widget {

class QuvoTab : public MwTabs {
 public:
  QuvoTab(int x, int y, int w, int h, const char* label = nullptr);
  void draw() override;
  int handle(int event) override;
};

}  // namespace widget
