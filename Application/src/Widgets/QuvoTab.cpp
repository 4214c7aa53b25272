#include "QuvoTab.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace widget {

QuvoTab::QuvoTab(int x, int y, int w, int h, const char* label) : MwTabs(x, y, w, h, label) {}

void QuvoTab::draw() {
  Fl_Widget* v = value();
  const int H = tab_height();
  if (damage() & FL_DAMAGE_ALL) {
    const Fl_Color c = v ? v->color() : color();
    draw_box(box(), x(), y() + (H >= 0 ? H : 0), w(), h() - (H >= 0 ? H : -H), c);
    if (selection_color() != c) {
      const int clipY = (H >= 0) ? y() + H : y() + h() - H - 4;
      fl_push_clip(x(), clipY, w(), 5);
      draw_box(box(), x(), clipY, w(), 5, selection_color());
      fl_pop_clip();
    }
    if (v) draw_child(*v);
  } else {
    if (v) update_child(*v);
  }
  if (damage() & (FL_DAMAGE_SCROLL | FL_DAMAGE_ALL)) {
    // The tabs take the sunken box while the pane keeps the container's own.
    const Fl_Boxtype saved = box();
    box(FL_DOWN_BOX);
    draw_tabs(v, H);
    box(saved);
  }
}

int QuvoTab::handle(int event) {
  if (event == FL_FOCUS || event == FL_UNFOCUS) return Fl_Group::handle(event);
  // The container's release hands itself the focus; these tabs give it back.
  Fl_Widget* before = Fl::focus();
  const int result = MwTabs::handle(event);
  if (event == FL_RELEASE && Fl::focus() == this && before != this) Fl::focus(before);
  return result;
}

}  // namespace widget
