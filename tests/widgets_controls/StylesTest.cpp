// The three widget faces drawn on a real display and read back pixel by pixel.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Widget.H>

#include <functional>

#include "CtlGui.h"
#include "QuvoDrawStyle.h"

namespace {

// Lets a test run FLTK drawing calls from a lambda. They need a window that is being drawn, so
// they are made from draw() and not from the test body.
class Painter : public Fl_Widget {
 public:
  Painter(int x, int y, int w, int h, std::function<void()> paint)
      : Fl_Widget(x, y, w, h), paint_(std::move(paint)) {}
  void draw() override { paint_(); }

 private:
  std::function<void()> paint_;
};

class StylesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win_ = new Fl_Double_Window(0, 0, 400, 200);
    // No face is expected in magenta, so a pixel that still reads FF00FF was not painted.
    win_->color(fl_rgb_color(255, 0, 255));
    win_->box(FL_FLAT_BOX);
    // Created before end(), so it belongs to win_ and is deleted with it. It covers the whole
    // window, which makes its coordinates those of the test's points.
    new Painter(0, 0, 400, 200, [] {
      widget::button_style::style_draw_box(10, 10, 60, 10, 0);        // 8 gradient lines
      widget::pop_widget_style::style_draw_box(10, 40, 60, 20, 0);    // light face
      widget::style_box::style_draw_client(100, 10, 12, 20, 0);       // blue face, W = 10
      widget::style_box::style_draw_frame(150, 100, 30, 30, 0);       // 4-pixel frame
      widget::style_box::style_draw_box(200, 100, 30, 30, 0);         // no frame
      widget::button_style::style_draw_client(250, 10, 40, 3, 0);     // one line, flat
      widget::button_style::style_draw_client(250, 30, 40, 2, 0);     // nothing to draw
      widget::style_box::style_draw_client(300, 10, 3, 10, 0);        // one column, flat
      widget::pop_widget_style::style_draw_client(300, 40, 40, 3, 0); // one line, flat
    });
    win_->end();
    win_->show();
    // The faces must be on the display before the test takes its shot.
    ctl_test::Settle();
  }
  void TearDown() override { delete win_; }
  Fl_Double_Window* win_ = nullptr;
};

// The points follow from the one-pixel inset of the client area. The button face at (10, 10), 60
// by 10, has frame rows 10 and 19, frame columns 10 and 69, and gradient rows 11 to 18. The blue
// face 12 wide has client columns 101 to 110. style_box keeps the inset although its box draws no
// frame: (200, 100) stays magenta and (201, 110) is blue.
TEST_F(StylesTest, GradientFirstAndLastLinesAndFrames) {
  ctl_test::Shot shot("widgets_ctl_styles");
  // Without a shot each pixel comparison would fail and hide the real cause.
  ASSERT_TRUE(shot.ok());
  struct Case {
    int x, y;
    unsigned int rgb;
    const char* what;
  } cases[] = {
      {30, 11, 0xFFFFFF, "button face first line"},
      {30, 18, 0xCFCFCF, "button face last line"},
      {30, 10, 0xCCCCCC, "button frame top"},
      {30, 19, 0x2A2A2B, "button frame bottom"},
      {10, 15, 0xC7C8C9, "button frame left"},
      {69, 15, 0x6D6D6F, "button frame right"},
      {30, 41, 0xE6E8E8, "pop face first line"},
      {30, 58, 0xBFBFBF, "pop face last line"},
      {30, 40, 0xC8C8C8, "pop frame"},
      {101, 15, 0x00B2E7, "blue highlight first column"},
      {102, 15, 0x00A8D7, "blue highlight second column"},
      {103, 15, 0x1F90B0, "blue body first column"},
      {110, 15, 0x8FC9DB, "blue body last column"},
      {150, 100, 0xEBECEE, "frame top-left corner"},
      {179, 129, 0x2F2F30, "frame bottom-right corner"},
      {150, 115, 0xC7C8C9, "frame left column"},
      {165, 129, 0x2A2A2B, "frame bottom row"},
      {179, 115, 0x6D6D6F, "frame right column"},
      {200, 100, 0xFF00FF, "style_box face has no frame"},
      {201, 110, 0x00B2E7, "style_box face client"},
      {260, 11, 0xFFFFFF, "3-pixel face drawn flat"},
      {260, 31, 0xFF00FF, "2-pixel face draws nothing"},
      {301, 15, 0x0080A4, "3-pixel-wide blue face drawn flat"},
      {320, 41, 0xE6E8E8, "3-pixel pop face drawn flat"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.rgb, shot.PixelIn(win_, c.x, c.y)) << c.what << " at " << c.x << "," << c.y;
  }
}

}  // namespace
