// The tab container's minimum tab width: layout, drawing and touches.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/fl_draw.H>

#include <cstdlib>
#include <vector>

#include "CtlGui.h"
#include "MwTabs.h"
#include "QuvoTab.h"

namespace {

// Labels of this type measure as wide as the number they spell, so the tab
// widths do not depend on the fonts installed.
const Fl_Labeltype kSizedLabel = FL_FREE_LABELTYPE;

void DrawSized(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align) {
  fl_font(label->font, label->size);
  fl_color(label->color);
  fl_draw(label->value, x, y, w, h, align);
}

void MeasureSized(const Fl_Label* label, int& w, int& h) {
  w = label->value ? std::atoi(label->value) : 0;
  h = 16;
}

template <class Tabs>
struct TabRig {
  Fl_Double_Window* win;
  Tabs* tabs;
  std::vector<Fl_Group*> pages;
  int callbacks = 0;

  explicit TabRig(const std::vector<const char*>& labels, int width = 600) {
    Fl::set_labeltype(kSizedLabel, DrawSized, MeasureSized);
    win = new Fl_Double_Window(0, 0, 700, 300);
    tabs = new Tabs(10, 10, width, 200);
    for (const char* l : labels) {
      Fl_Group* g = new Fl_Group(10, 40, width, 170, l);
      g->labeltype(kSizedLabel);
      g->end();
      pages.push_back(g);
    }
    tabs->end();
    tabs->callback(
        [](Fl_Widget*, void* d) { ++static_cast<TabRig*>(d)->callbacks; }, this);
    win->end();
  }
  ~TabRig() { delete win; }
  std::vector<int> Widths() {
    std::vector<int> p(pages.size() + 1), w(pages.size() + 1);
    tabs->tab_positions(p.data(), w.data());
    w.pop_back();
    return w;
  }
  std::vector<int> Positions() {
    std::vector<int> p(pages.size() + 1), w(pages.size() + 1);
    tabs->tab_positions(p.data(), w.data());
    return p;
  }
};

TEST(TabsTest, SetMinTabWidthReturnsThePreviousMinimum) {
  TabRig<widget::MwTabs> rig({"40"});
  EXPECT_EQ(-1, rig.tabs->SetMinTabWidth(120));
  EXPECT_EQ(120, rig.tabs->SetMinTabWidth(80));
  EXPECT_EQ(80, rig.tabs->SetMinTabWidth(-1));
}

TEST(TabsTest, WidthsFollowTheMinimum) {
  struct Case {
    int minimum;
    std::vector<int> widths;
  } cases[] = {
      {-1, {50, 160}},   // a fresh container: label + 10
      {0, {50, 160}},    // not above any label: no effect
      {120, {130, 168}},  // short label widened, long one given 4 px of air each side
      {150, {160, 168}},  // equal to a label: that label too
  };
  for (const Case& c : cases) {
    TabRig<widget::MwTabs> rig({"40", "150"});
    rig.tabs->SetMinTabWidth(c.minimum);
    EXPECT_EQ(c.widths, rig.Widths()) << "minimum " << c.minimum;
  }
  TabRig<widget::MwTabs> rig({"40", "150"});
  rig.tabs->SetMinTabWidth(120);
  // Frame width 1 of the thin up box, then 130 + 2 and 168 + 2.
  EXPECT_EQ((std::vector<int>{1, 133, 303}), rig.Positions());
}

TEST(TabsTest, OverflowNarrowsTabsAsTheUsualRulesDo) {
  TabRig<widget::MwTabs> rig({"40", "40", "40", "40", "40", "40"});
  rig.tabs->SetMinTabWidth(120);
  rig.tabs->value(rig.pages[5]);
  std::vector<int> p = rig.Positions();
  EXPECT_EQ(600, p[6]);
  EXPECT_LT(p[4] - p[3], 130);  // the middle tabs overlap
  EXPECT_EQ(470, p[5]);
}

TEST(TabsTest, TouchInTheWidenedPartSelectsTheTab) {
  TabRig<widget::QuvoTab> rig({"40", "150"});
  rig.tabs->SetMinTabWidth(120);
  rig.win->show();
  ctl_test::Settle();
  // The second tab starts 133 pixels into the container.
  ctl_test::Click(rig.win, 10 + 133 + 50, 20);
  EXPECT_EQ(rig.pages[1], rig.tabs->value());
  EXPECT_EQ(1, rig.callbacks);
  // 60 pixels right of where the first label ends (1 + 40), still short of
  // the unwidened tab's width but well inside the widened one.
  const int x = 10 + 1 + 40 + 60;
  EXPECT_EQ(rig.pages[0], rig.tabs->which(x, 20));
  ctl_test::Click(rig.win, x, 20);
  EXPECT_EQ(rig.pages[0], rig.tabs->value());
  EXPECT_EQ(2, rig.callbacks);
  // A touch right of the last tab selects nothing.
  EXPECT_EQ(nullptr, rig.tabs->which(10 + 310, 20));
  ctl_test::Click(rig.win, 10 + 310, 20);
  EXPECT_EQ(rig.pages[0], rig.tabs->value());
  EXPECT_EQ(2, rig.callbacks);
  ctl_test::Settle();
  quvo_test::SaveScreenshot("widgets_ctl_tabs");
}

TEST(TabsTest, QuvoTabNeverTakesTheFocus) {
  TabRig<widget::QuvoTab> rig({"40", "150"});
  rig.win->show();
  ctl_test::Settle();
  EXPECT_EQ(0, rig.tabs->take_focus());
  EXPECT_NE(static_cast<Fl_Widget*>(rig.tabs), Fl::focus());
}

}  // namespace
