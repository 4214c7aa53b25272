/*
 * Shows one child at a time as a page and draws a row of tabs for the children above or below it.
 * tab_height() derives the side and size of that row from where the children lie, and
 * tab_positions() lays the tabs out; drawing and hit testing both rely on these two, so they agree
 * on where a tab is. No index of the selected page is stored: the visible child is the selection,
 * and value() restores the rule that exactly one is visible. Mouse, arrow keys and shortcuts
 * change the page through value(child) and then run the callback.
 */
#include "MwTabs.h"

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_draw.H>

#include <vector>

namespace widget {

namespace {
// FLTK 1.3's tab layout constants; the tab look and touch areas depend on them.
const int kBorder = 2;
const int kExtraSpace = 10;
const int kSelectionBorder = 5;
}  // namespace

MwTabs::MwTabs(int x, int y, int w, int h, const char* label) : Fl_Group(x, y, w, h, label) {
  box(FL_THIN_UP_BOX);
  push_ = nullptr;
  _m_iMinTabWidth = -1;
}

int MwTabs::SetMinTabWidth(int width) {
  const int before = _m_iMinTabWidth;
  _m_iMinTabWidth = width;
  return before;
}

// Fills p with the left edge of each tab relative to x() and wp with the full tab widths;
// p[children()] is the right end of the row. With a box_dx of 1, no minimum and two labels 40
// wide, wp is 50, 50 and p is 1, 53, 105.
int MwTabs::tab_positions(int* p, int* wp) {
  const int nc = children();
  int selected = 0;
  Fl_Widget* const* a = array();
  const char previousShortcut = fl_draw_shortcut;
  // With this set, an & in a label is measured as a shortcut mark, just as draw_tab() draws it.
  // The old value is put back because the variable is global to FLTK.
  fl_draw_shortcut = 1;
  p[0] = Fl::box_dx(box());
  int i;
  for (i = 0; i < nc; ++i) {
    Fl_Widget* o = a[i];
    if (o->visible()) selected = i;
    int wt = 0;
    int ht = 0;
    o->measure_label(wt, ht);
    // A title wider than the minimum gets 4 more pixels of air each side, so
    // that it does not touch its tab's edges.
    if (_m_iMinTabWidth > 0 && _m_iMinTabWidth < wt + 8) wt += 8;
    // With a minimum of 80, a label 60 wide is raised to 80, while one 76 wide has already become
    // 84 and keeps that.
    if (_m_iMinTabWidth != -1 && _m_iMinTabWidth > wt) wt = _m_iMinTabWidth;
    wp[i] = wt + kExtraSpace;
    p[i + 1] = p[i] + wp[i] + kBorder;
  }
  fl_draw_shortcut = previousShortcut;
  int r = w();
  if (p[i] <= r) return selected;
  // Too wide: pack against the right edge, then against the left, cutting
  // tabs that still do not fit.
  p[i] = r;
  // Three tabs of width 50 in a group 100 wide start as p = 1, 53, 105. This loop moves the third
  // to 50 and the second to 40 and stops at the first, which already lies far enough left.
  for (i = nc; i--;) {
    int l = r - wp[i];
    if (p[i + 1] < l) l = p[i + 1];
    if (p[i] <= l) break;
    p[i] = l;
    r -= kExtraSpace;
  }
  for (i = 0; i < nc; ++i) {
    if (p[i] >= i * kExtraSpace) break;
    p[i] = i * kExtraSpace;
    const int W = w() - 1 - kExtraSpace * (nc - i) - p[i];
    if (wp[i] > W) wp[i] = W;
  }
  // From the selected tab on, the entries become right edges, since those tabs are covered from
  // the left. The loop runs downwards because each step needs the old p[i - 1]. In the example
  // with the first tab selected, p ends as 1, 51, 90, 100.
  for (i = nc; i > selected; --i) p[i] = p[i - 1] + wp[i - 1];
  return selected;
}

// Compares the smallest gap above the children with the largest extent below them. In a group at y
// 10 and 200 high, a child at y 40 and 170 high gives 30, and the same child at y 10 gives -30.
// Without children the result is the full height.
int MwTabs::tab_height() {
  int H = h();
  int H2 = y();
  Fl_Widget* const* a = array();
  for (int i = children(); i--;) {
    Fl_Widget* o = *a++;
    if (o->y() < y() + H) H = o->y() - y();
    if (o->y() + o->h() > H2) H2 = o->y() + o->h();
  }
  H2 = y() + h() - H2;
  if (H2 > H) return (H2 <= 0) ? 0 : -H2;
  return (H <= 0) ? 0 : H;
}

Fl_Widget* MwTabs::which(int event_x, int event_y) {
  const int nc = children();
  if (nc == 0) return nullptr;
  const int H = tab_height();
  if (H < 0) {
    // H is negative here, so adding it to the bottom edge gives the top of the tab row.
    if (event_y > y() + h() || event_y < y() + h() + H) return nullptr;
  } else {
    if (event_y > y() + H || event_y < y()) return nullptr;
  }
  if (event_x < x()) return nullptr;
  std::vector<int> p(nc + 1);
  std::vector<int> wp(nc + 1);
  tab_positions(p.data(), wp.data());
  for (int i = 0; i < nc; ++i) {
    // The first right boundary beyond the point decides, so the gaps between tabs belong to the
    // tab on their left. A point past the last tab finds none.
    if (event_x < x() + p[i + 1]) return child(i);
  }
  return nullptr;
}

void MwTabs::redraw_tabs() {
  int H = tab_height();
  if (H >= 0) {
    H += Fl::box_dy(box());
    // FL_DAMAGE_SCROLL is the mark by which draw() repaints the tabs without redrawing the whole
    // page.
    damage(FL_DAMAGE_SCROLL, x(), y(), w(), H);
  } else {
    H = Fl::box_dy(box()) - H;
    damage(FL_DAMAGE_SCROLL, x(), y() + h() - H, w(), H);
  }
}

int MwTabs::push(Fl_Widget* o) {
  if (push_ == o) return 0;
  // The pushed look is drawn on unselected tabs only, so a repaint is needed just when the old or
  // the new pushed tab belongs to a hidden page.
  if ((push_ && !push_->visible()) || (o && !o->visible())) redraw_tabs();
  push_ = o;
  return 1;
}

// Keeps the first visible child and hides any visible one after it. If none is visible, the last
// child is shown, as i is 0 in the final round. The result is null only without children.
Fl_Widget* MwTabs::value() {
  Fl_Widget* v = nullptr;
  Fl_Widget* const* a = array();
  for (int i = children(); i--;) {
    Fl_Widget* o = *a++;
    if (v) {
      o->hide();
    } else if (o->visible()) {
      v = o;
    } else if (!i) {
      o->show();
      v = o;
    }
  }
  return v;
}

// Returns 1 only if the page was hidden before, which lets the caller skip the callback when the
// current tab is tapped again. A widget that is not a child hides every page.
int MwTabs::value(Fl_Widget* newvalue) {
  Fl_Widget* const* a = array();
  int ret = 0;
  for (int i = children(); i--;) {
    Fl_Widget* o = *a++;
    if (o == newvalue) {
      if (!o->visible()) ret = 1;
      o->show();
    } else {
      o->hide();
    }
  }
  return ret;
}

int MwTabs::handle(int event) {
  Fl_Widget* o;
  int i;
  switch (event) {
    case FL_PUSH: {
      const int H = tab_height();
      if (H >= 0) {
        if (Fl::event_y() > y() + H) return Fl_Group::handle(event);
      } else {
        if (Fl::event_y() < y() + h() + H) return Fl_Group::handle(event);
      }
    }
      /* fall through */
    case FL_DRAG:
    case FL_RELEASE:
      o = which(Fl::event_x(), Fl::event_y());
      if (event == FL_RELEASE) {
        push(nullptr);
        if (o && Fl::visible_focus() && Fl::focus() != this) {
          Fl::focus(this);
          redraw_tabs();
        }
        if (o && value(o)) {
          // The callback may delete the page, and a deleted widget must not reach Fl_Tooltip
          // below.
          Fl_Widget_Tracker wp(o);
          set_changed();
          do_callback();
          if (wp.deleted()) return 1;
        }
        Fl_Tooltip::current(o);
      } else {
        push(o);
      }
      return 1;
    case FL_MOVE: {
      const int ret = Fl_Group::handle(event);
      Fl_Widget* old = Fl_Tooltip::current();
      Fl_Widget* n = old;
      const int H = tab_height();
      if ((H >= 0) && (Fl::event_y() > y() + H)) return ret;
      if ((H < 0) && (Fl::event_y() < y() + h() + H)) return ret;
      n = which(Fl::event_x(), Fl::event_y());
      if (!n) n = this;
      if (n != old) Fl_Tooltip::enter(n);
      return ret;
    }
    case FL_FOCUS:
    case FL_UNFOCUS:
      if (!Fl::visible_focus()) return Fl_Group::handle(event);
      if (Fl::event() == FL_RELEASE || Fl::event() == FL_SHORTCUT || Fl::event() == FL_KEYBOARD ||
          Fl::event() == FL_FOCUS || Fl::event() == FL_UNFOCUS) {
        redraw_tabs();
        if (event == FL_FOCUS) return Fl_Group::handle(event);
        if (event == FL_UNFOCUS) return 0;
        return 1;
      }
      return Fl_Group::handle(event);
    case FL_KEYBOARD:
      switch (Fl::event_key()) {
        case FL_Left:
          if (!children()) return 0;
          // On the first page the key is reported as unused, so the selection does not wrap round.
          if (child(0)->visible()) return 0;
          for (i = 1; i < children(); ++i)
            if (child(i)->visible()) break;
          value(child(i - 1));
          set_changed();
          do_callback();
          return 1;
        case FL_Right:
          if (!children()) return 0;
          if (child(children() - 1)->visible()) return 0;
          for (i = 0; i < children(); ++i)
            if (child(i)->visible()) break;
          value(child(i + 1));
          set_changed();
          do_callback();
          return 1;
        case FL_Down:
          redraw();
          // Passing FL_FOCUS to the group lets a widget inside the page take the focus.
          return Fl_Group::handle(FL_FOCUS);
        default:
          break;
      }
      return Fl_Group::handle(event);
    case FL_SHORTCUT:
      for (i = 0; i < children(); ++i) {
        Fl_Widget* c = child(i);
        if (c->test_shortcut(c->label())) {
          // Read before value(c), which makes the page visible. Unlike a tap, a shortcut runs the
          // callback even if its page is already shown.
          const bool changed = !c->visible();
          value(c);
          if (changed) set_changed();
          do_callback();
          return 1;
        }
      }
      return Fl_Group::handle(event);
    case FL_SHOW:
      // Settles on one visible page before the event is passed on to the children.
      value();
      return Fl_Group::handle(event);
    default:
      return Fl_Group::handle(event);
  }
}

void MwTabs::draw() {
  // Called first so that a single child is visible, which makes v and the index from
  // tab_positions() name the same page.
  Fl_Widget* v = value();
  const int H = tab_height();
  if (damage() & FL_DAMAGE_ALL) {
    const Fl_Color c = v ? v->color() : color();
    draw_box(box(), x(), y() + (H >= 0 ? H : 0), w(), h() - (H >= 0 ? H : -H), c);
    if (selection_color() != c) {
      // A band of the selection colour along the tabs marks the selected page.
      const int clipY = (H >= 0) ? y() + H : y() + h() + H - kSelectionBorder;
      fl_push_clip(x(), clipY, w(), kSelectionBorder);
      draw_box(box(), x(), clipY, w(), kSelectionBorder, selection_color());
      fl_pop_clip();
    }
    if (v) draw_child(*v);
  } else {
    if (v) update_child(*v);
  }
  if (damage() & (FL_DAMAGE_SCROLL | FL_DAMAGE_ALL)) draw_tabs(v, H);
}

// The selected tab is drawn last so that it overlaps its neighbours.
void MwTabs::draw_tabs(Fl_Widget* v, int H) {
  const int nc = children();
  std::vector<int> p(nc + 1);
  std::vector<int> wp(nc + 1);
  const int selected = tab_positions(p.data(), wp.data());
  Fl_Widget* const* a = array();
  int i;
  for (i = 0; i < selected; ++i)
    draw_tab(x() + p[i], x() + p[i + 1], wp[i], H, a[i], kLeftOfSelected);
  // Drawn from the outer end inwards, so each tab overlaps its right neighbour.
  for (i = nc - 1; i > selected; --i)
    draw_tab(x() + p[i], x() + p[i + 1], wp[i], H, a[i], kRightOfSelected);
  // Without children v is null and selected is 0, an index the array does not have.
  if (v) {
    i = selected;
    draw_tab(x() + p[i], x() + p[i + 1], wp[i], H, a[i], kSelected);
  }
}

// x1 to x2 is the slice left uncovered and W the full width of the tab; clipping to the slice cuts
// off the rest.
void MwTabs::draw_tab(int x1, int x2, int W, int H, Fl_Widget* o, int what) {
  const bool sel = (what == kSelected);
  const int dh = Fl::box_dh(box());
  const int dy = Fl::box_dy(box());
  const char previousShortcut = fl_draw_shortcut;
  fl_draw_shortcut = 1;
  const Fl_Boxtype bt = (o == push_ && !sel) ? fl_down(box()) : box();
  // The selected tab stands BORDER pixels taller than the others.
  const int yofs = sel ? 0 : kBorder;
  // Right of the selected tab the slice is the right-hand end of the tab. With x1 90, x2 100 and W
  // 50 the tab is drawn from 50.
  if ((x2 < x1 + W) && what == kRightOfSelected) x1 = x2 - W;
  const Fl_Color c = sel ? selection_color() : o->selection_color();
  const Fl_Color oc = o->labelcolor();
  if (H >= 0) {
    if (sel) {
      fl_push_clip(x1, y(), x2 - x1, H + dh - dy);
    } else {
      fl_push_clip(x1, y(), x2 - x1, H);
    }
    H += dh;
    // The extra 10 pixels push the lower edge of the box out of the clip area, so the tab stays
    // open towards the page.
    draw_box(bt, x1, y() + yofs, W, H + 10 - yofs, c);
    // draw_label() uses the child's own label colour, so the container's colour is lent to it for
    // the selected tab and taken back afterwards.
    o->labelcolor(sel ? labelcolor() : o->labelcolor());
    o->draw_label(x1, y() + yofs, W, H - yofs, FL_ALIGN_CENTER);
    o->labelcolor(oc);
    if (Fl::focus() == this && o->visible()) draw_focus(box(), x1, y(), W, H);
    fl_pop_clip();
  } else {
    H = -H;
    if (sel) {
      fl_push_clip(x1, y() + h() - H - dy, x2 - x1, H + dy);
    } else {
      fl_push_clip(x1, y() + h() - H, x2 - x1, H);
    }
    H += dh;
    draw_box(bt, x1, y() + h() - H - 10, W, H + 10 - yofs, c);
    o->labelcolor(sel ? labelcolor() : o->labelcolor());
    o->draw_label(x1, y() + h() - H, W, H - yofs, FL_ALIGN_CENTER);
    o->labelcolor(oc);
    if (Fl::focus() == this && o->visible()) draw_focus(box(), x1, y() + h() - H, W, H);
    fl_pop_clip();
  }
  fl_draw_shortcut = previousShortcut;
}

// An existing first child settles the area. Otherwise the sign of tabh picks the side: in a group
// 200 high, -30 gives a page 170 high starting at y(), with the tabs below. A tabh of 0 means tabs
// on top, sized by the label font.
void MwTabs::client_area(int& rx, int& ry, int& rw, int& rh, int tabh) {
  if (children()) {
    rx = child(0)->x();
    ry = child(0)->y();
    rw = child(0)->w();
    rh = child(0)->h();
    return;
  }
  const int y_offset = (tabh == 0) ? (fl_height(labelfont(), labelsize()) + kBorder * 2) : tabh;
  const int label_height = y_offset > 0 ? y_offset : -y_offset;
  rx = x();
  rw = w();
  rh = h() - label_height;
  ry = (y_offset > 0) ? y() + label_height : y();
}

}  // namespace widget
