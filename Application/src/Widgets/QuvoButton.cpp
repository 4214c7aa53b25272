#include "QuvoButton.h"

#include "QuvoDrawStyle.h"

namespace widget {

QuvoButton::QuvoButton(int x, int y, int w, int h, const char* label) : MwButton(x, y, w, h, label) {}

void QuvoButton::draw() {
  // Pressed or not, the face is the same.
  button_style::style_draw_box(x(), y() + 2, w(), h() - 4, (212u << 16) | (230u << 8) | 242u);
  draw_label();
}

}  // namespace widget
