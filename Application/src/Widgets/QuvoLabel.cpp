/*
 * Draws a box two pixels short of the widget at top and bottom, label over it.
 */
#include "QuvoLabel.h"

#include "QuvoDrawStyle.h"

namespace widget {

QuvoLabel::QuvoLabel(int x, int y, int w, int h, const char* text) : MwLabel(x, y, w, h, text, 0) {}

void QuvoLabel::draw() {
  pop_widget_style::style_draw_box(x(), y() + 2, w(), h() - 4, 0);
  draw_label();
}

}  // namespace widget
