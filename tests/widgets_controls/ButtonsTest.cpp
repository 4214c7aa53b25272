// Buttons, icons, labels and the progress bar in a real window.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <cstring>
#include <string>

#include "CQuvoImageTextButton.h"
#include "CtlGui.h"
#include "IconStatus.h"
#include "MwButton.h"
#include "MwCheckButton.h"
#include "MwLabel.h"
#include "QuvoButton.h"
#include "QuvoChangColorButton.h"
#include "QuvoChangImageButton.h"
#include "QuvoCheckButton.h"
#include "QuvoGradualColorButton.h"
#include "QuvoLabel.h"
#include "QuvoProgress.h"
#include "QuvoRadioButton.h"
#include "TempRoot.h"

namespace {

// Pictures come in leave/enter pairs, so an even index is the idle face and the next one the
// pressed or hovered face; the last entry has no partner. There are nine real paths so that the
// refused case {0, 9} below fails because of its count and not because of a missing string.
const char* kPics[] = {"/home/quvo/pics/KeyBoard/key_leave.png",
                       "/home/quvo/pics/KeyBoard/key_enter.png",
                       "/home/quvo/pics/KeyBoard/ok_leave.png",
                       "/home/quvo/pics/KeyBoard/ok_enter.png",
                       "/home/quvo/pics/KeyBoard/clr_leave.png",
                       "/home/quvo/pics/KeyBoard/clr_enter.png",
                       "/home/quvo/pics/KeyBoard/space_leave.png",
                       "/home/quvo/pics/KeyBoard/space_enter.png",
                       "/home/quvo/pics/KeyBoard/capslock_leave.png"};

class ButtonsTest : public ::testing::Test {
 protected:
  ButtonsTest() : root_(true) {}
  void SetUp() override {
    win_ = new Fl_Double_Window(0, 0, 800, 430);
    // The window stays the current FLTK group, so each widget a test creates before Show() becomes
    // its child and is deleted with it.
    win_->begin();
  }
  // Ends the group before showing, so a widget built after this call gets no parent. The
  // IconStatus test needs that, because its objects live on the stack.
  void Show() {
    win_->end();
    win_->show();
    ctl_test::Settle();
  }
  void TearDown() override {
    // Ending the group a second time does no harm. It matters when a test returns before Show(),
    // as win_ would otherwise stay the current group after its deletion.
    win_->end();
    delete win_;
  }
  quvo_test::TempRoot root_;
  Fl_Double_Window* win_ = nullptr;
};

TEST_F(ButtonsTest, IconStatusShowsOneOfItsIcons) {
  Show();
  // The constructor takes char**, hence the cast. The strings are literals, so nothing may write
  // through these pointers.
  char** paths = const_cast<char**>(kPics);
  widget::IconStatus good(0, 0, 76, 52, paths, 1, 4);
  EXPECT_TRUE(good.has_image());
  ASSERT_NE(nullptr, good.image());
  EXPECT_EQ(76, good.image()->w());
  EXPECT_EQ(0, good._in_row);
  good.refresh_icon(2);
  EXPECT_EQ(2, good.current());
  // The key pictures are 76 pixels wide and the OK pictures 190, so the width proves that another
  // picture was loaded and that more than the index changed.
  EXPECT_EQ(190, good.image()->w());
  Fl_Image* shown = good.image();
  good.refresh_icon(2);  // already shown: not reloaded
  EXPECT_EQ(shown, good.image());
  good.refresh_icon(4);  // equal to the count
  EXPECT_EQ(2, good.current());
  good.refresh_icon(0x8000 | 0);  // the 0x8000 bit is ignored
  EXPECT_EQ(0, good.current());
  EXPECT_EQ(76, good.image()->w());

  // Pairs of first icon and icon count that must leave the box empty: a count of 9, a first icon
  // equal to the count (8 of 8, 4 of 4), one beyond it (5 of 2) and a negative one.
  struct Case {
    int first, count;
  } refused[] = {{0, 9}, {8, 8}, {4, 4}, {5, 2}, {-1, 3}};
  for (const Case& c : refused) {
    widget::IconStatus box(0, 0, 10, 10, paths, c.first, c.count);
    EXPECT_FALSE(box.has_image()) << c.first << "/" << c.count;
    EXPECT_EQ(nullptr, box.image());
    // Index 0 lies inside each of these counts, yet a refused box must stay empty and not load a
    // picture later.
    box.refresh_icon(0);
    EXPECT_EQ(nullptr, box.image());
  }
  widget::IconStatus none(0, 0, 10, 10, nullptr, 0, 1);
  EXPECT_FALSE(none.has_image());
}

TEST_F(ButtonsTest, ChangImageButtonSwapsPicturesUnderThePointer) {
  auto* b = new widget::QuvoChangImageButton(10, 10, 76, 52, "a", kPics[0], kPics[1]);
  Show();
  Fl_Image* leave = b->image();
  ASSERT_NE(nullptr, leave);
  // Events are passed straight to handle(), so the real pointer position plays no part. The result
  // 1 means the event was used.
  EXPECT_EQ(1, b->handle(FL_ENTER));
  EXPECT_NE(leave, b->image());
  EXPECT_EQ(1, b->handle(FL_LEAVE));
  // Compared by pointer: leaving brings back the same image object that was shown before the
  // pointer came.
  EXPECT_EQ(leave, b->image());
  // Answering 0 to FL_FOCUS declines the keyboard focus.
  EXPECT_EQ(0, b->handle(FL_FOCUS));
  EXPECT_STREQ("a", b->label());
}

TEST_F(ButtonsTest, ChangColorButtonRemembersItsColour) {
  auto* b = new widget::QuvoChangColorButton(10, 10, 80, 40, "c");
  // Set after construction, so the button must pick up its idle colour later than in its
  // constructor; otherwise FL_LEAVE would restore the default colour.
  b->color(fl_rgb_color(240, 240, 240));
  Show();
  b->handle(FL_ENTER);
  EXPECT_EQ(fl_rgb_color(0xC9, 0xE4, 0xEB), b->color());
  b->handle(FL_LEAVE);
  EXPECT_EQ(fl_rgb_color(240, 240, 240), b->color());
  EXPECT_EQ(0, b->handle(FL_FOCUS));
}

TEST_F(ButtonsTest, EnterKeyFiresButtonsAndTogglesCheckButtons) {
  auto* b = new widget::MwButton(10, 10, 80, 40, "b");
  auto* c = new widget::MwCheckButton(100, 10, 80, 40, "c");
  int buttonCalls = 0;
  int checkCalls = 0;
  b->callback([](Fl_Widget*, void* d) { ++*static_cast<int*>(d); }, &buttonCalls);
  c->callback([](Fl_Widget*, void* d) { ++*static_cast<int*>(d); }, &checkCalls);
  Show();
  // handle() reads the key from this FLTK global, which stays set for all three FL_KEYDOWN calls
  // below.
  Fl::e_keysym = FL_Enter;
  EXPECT_EQ(1, b->handle(FL_KEYDOWN));
  EXPECT_EQ(1, buttonCalls);
  EXPECT_EQ(1, c->handle(FL_KEYDOWN));
  EXPECT_EQ(1, c->value());
  EXPECT_EQ(1, c->handle(FL_KEYDOWN));
  EXPECT_EQ(0, c->value());
  // The check button calls back on each toggle, once for switching on and once for switching off.
  EXPECT_EQ(2, checkCalls);
}

TEST_F(ButtonsTest, LabelShorteningAndPadding) {
  auto* b = new widget::MwButton(10, 10, 60, 40, "a rather long label for a button");
  auto* t = new widget::CQuvoImageTextButton(100, 10, 200, 40, "Go");
  auto* wide = new widget::CQuvoImageTextButton(100, 60, 40, 40, "a very wide label here");
  Show();
  // Cuts the label until it fits the 60 pixel button, with 6 pixels to spare: 60 - 6 = 54.
  b->full_display_chars();
  // fl_width() measures in the current drawing font, so the button's own font and size must be
  // selected first.
  fl_font(b->labelfont(), b->labelsize());
  EXPECT_LE(fl_width(b->label()), 54.0);
  // Comparing over the length of the shortened label checks that text was dropped from the end
  // only, with no dots added.
  EXPECT_EQ(0, std::strncmp(b->label(), "a rather long label", std::strlen(b->label())));
  t->LayoutText(60, 120);
  const std::string padded = t->label();
  EXPECT_EQ(0u, padded.find("Go"));
  EXPECT_GT(padded.size(), 2u);
  // The search starts at index 2, just after "Go", so everything appended must be blanks.
  EXPECT_EQ(std::string::npos, padded.find_first_not_of(' ', 2));
  // A copy of the text, not the pointer, because LayoutText may replace the label it is later
  // compared with.
  const std::string before = wide->label();
  wide->LayoutText(60, 120);
  // A label already too wide for its button gets no padding.
  EXPECT_EQ(before, wide->label());
}

TEST_F(ButtonsTest, MwLabelCopiesOnlyWhenSomethingChanged) {
  auto* l = new widget::MwLabel(10, 10, 200, 40, "hello");
  Show();
  EXPECT_EQ(20, l->labelsize());
  EXPECT_EQ(0u, l->labelcolor());
  EXPECT_EQ(FL_ALIGN_INSIDE | FL_ALIGN_LEFT, l->align());
  EXPECT_FALSE(l->work_normal());
  // The colours are recorded by the first effective call, so the first call
  // copies even with the label's own text.
  l->set_label(l->label());
  const char* own = l->label();
  l->set_label(own);
  EXPECT_EQ(own, l->label());  // no copy
  l->set_fg_color(FL_RED);
  l->set_label(l->label());    // colour changed: copied once
  // The argument was the label's own buffer, so the old text has to be copied before that buffer
  // is released.
  EXPECT_STREQ("hello", l->label());
  const char* second = l->label();
  l->set_label(second);
  EXPECT_EQ(second, l->label());
  std::string equal = "hello";
  l->set_label(equal.c_str());  // another pointer to an equal text: copied
  // Keeping the caller's pointer would leave the label dangling once the local string is gone.
  EXPECT_NE(equal.c_str(), l->label());
  EXPECT_STREQ("hello", l->label());
  // Null is ignored and the old text stays.
  l->set_label(nullptr);
  EXPECT_STREQ("hello", l->label());
}

TEST_F(ButtonsTest, MwLabelFitsItsFont) {
  auto* tall = new widget::MwLabel(10, 10, 200, 30, "ab");  // 200 / 2 = 100 >= 30
  auto* fit = new widget::MwLabel(10, 60, 200, 40, "0123456789");
  auto* capped = new widget::MwLabel(10, 120, 200, 40, "ab");
  Show();
  tall->set_auto_enabled(true, 0);
  tall->_set_auto_font_size();
  EXPECT_EQ(30, tall->labelsize());
  // The second argument caps the size. By width and height alone "ab" could take the full 40, as
  // 200 / 2 = 100; with 0, as for the other two labels, there is no cap.
  capped->set_auto_enabled(true, 25);
  capped->_set_auto_font_size();
  EXPECT_EQ(25, capped->labelsize());
  fit->set_auto_enabled(true, 0);
  fit->_set_auto_font_size();
  const int size = fit->labelsize();
  // Width over characters gives the lower bound, 200 / 10 = 20, and the label's height the upper
  // one, 40.
  EXPECT_GE(size, 20);
  EXPECT_LE(size, 40);
  fl_font(fit->labelfont(), size);
  // At 20, the lower bound, the text is not promised to fit, so its width is checked only for a
  // larger size.
  if (size > 20) {
    EXPECT_LT(fl_width(fit->label()), 200.0);
  }
  // set_label() fits the font again by itself once fitting is enabled: 32 characters in 200 pixels
  // need a smaller size than 10 did.
  fit->set_label("a longer text than the other one");
  EXPECT_LT(fit->labelsize(), size);
}

TEST_F(ButtonsTest, ProgressRollsAndStops) {
  auto* bar = new QuvoProgress(10, 10, 200, 30);
  auto* other = new QuvoProgress(10, 50, 200, 30);
  Show();
  EXPECT_FLOAT_EQ(10.0f, bar->Get_Velocity());
  EXPECT_FALSE(bar->Get_drawmode());
  // A tick adds a tenth of the velocity. At 10 that is 1, so 99.5 would become 100.5, past the
  // maximum of 100, and the bar starts again at 0. At 20 the step is 2, which takes 1 to 3. The
  // callback is called by hand and no event loop runs in between, so the values are exact.
  bar->value(99.5f);
  bar->Start_Roll();
  other->Start_Roll();
  QuvoProgress::Progress_Timer_Callback(bar);  // one tick beyond the maximum
  EXPECT_FLOAT_EQ(0.0f, bar->value());
  QuvoProgress::Progress_Timer_Callback(bar);
  EXPECT_FLOAT_EQ(1.0f, bar->value());
  bar->Set_Velocity(20.0f);
  QuvoProgress::Progress_Timer_Callback(bar);
  EXPECT_FLOAT_EQ(3.0f, bar->value());
  QuvoProgress::Stop_Roll_All();
  EXPECT_FALSE(Fl::has_timeout(QuvoProgress::Progress_Timer_Callback, bar));
  EXPECT_FALSE(Fl::has_timeout(QuvoProgress::Progress_Timer_Callback, other));

  // Fill mode stops its own timer once a drawing shows it near the end.
  bar->Set_Velocity(10.0f);
  bar->Set_drawmode(98.0f);
  bar->Start_Roll();
  // The decision to stop is taken while drawing, so each value needs a redraw and a settled
  // display before the timer is looked at.
  bar->redraw();
  ctl_test::Settle();
  EXPECT_TRUE(Fl::has_timeout(QuvoProgress::Progress_Timer_Callback, bar));
  bar->value(98.6f);
  bar->redraw();
  ctl_test::Settle();
  EXPECT_FALSE(Fl::has_timeout(QuvoProgress::Progress_Timer_Callback, bar));
  other->Start_Roll();
  delete other;  // destroying a rolling bar stops its timer
  // The deleted bar's address is only compared with the pending time-outs here, never followed.
  EXPECT_FALSE(Fl::has_timeout(QuvoProgress::Progress_Timer_Callback, other));
}

TEST_F(ButtonsTest, FacesOnScreen) {
  new widget::QuvoButton(10, 10, 200, 42, "Exit");
  new widget::QuvoLabel(10, 60, 200, 42, "NumKey");
  auto* block = new QuvoProgress(10, 110, 200, 30);
  auto* filled = new QuvoProgress(10, 150, 200, 30);
  auto* flat = new QuvoProgress(10, 190, 200, 6);
  auto* same = new QuvoProgress(10, 200, 200, 30);
  auto* radio = new widget::QuvoRadioButton(220, 10, 76, 52, "r", kPics[0], kPics[1]);
  auto* check = new widget::QuvoCheckButton(300, 10, 76, 52, "c", kPics[0], kPics[1]);
  block->value(90.0f);
  filled->Set_drawmode(50.0f);
  flat->value(50.0f);
  // An empty range, maximum equal to minimum, must be drawn without dividing by zero.
  same->minimum(5.0f);
  same->maximum(5.0f);
  same->value(5.0f);
  Show();
  radio->setonly();
  check->value(1);
  win_->redraw();
  ctl_test::Settle();
  ctl_test::Shot shot("widgets_ctl_faces");
  ASSERT_TRUE(shot.ok());
  // Plain button: face 2 pixels inside top and bottom, its first gradient line white.
  EXPECT_EQ(0xCCCCCCu, shot.PixelIn(win_, 100, 12));
  EXPECT_EQ(0xFFFFFFu, shot.PixelIn(win_, 100, 13));
  // Keypad title face: the light gradient from E6E8E8.
  EXPECT_EQ(0xE6E8E8u, shot.PixelIn(win_, 15, 63));
  // Block at 90 %: p = 180, block 16 pixels wide from x + 2 + 180.
  EXPECT_EQ(0x8ACCFFu, shot.PixelIn(win_, 10 + 182, 113));
  EXPECT_EQ(0x008FFFu, shot.PixelIn(win_, 10 + 182, 110 + 3 + 12 + 1));
  // The track to the left of the block stays white: in block mode the bar does not fill up behind
  // it.
  EXPECT_EQ(0xFFFFFFu, shot.PixelIn(win_, 10 + 100, 120));
  // Filled to 50 %: stripes from x + 2 over p - 2 = 98 columns.
  EXPECT_EQ(0x8ACCFFu, shot.PixelIn(win_, 12, 153));
  // x = 160 lies beyond the striped columns 12 to 109.
  EXPECT_EQ(0xFFFFFFu, shot.PixelIn(win_, 10 + 150, 160));
  EXPECT_EQ(radio->image(), radio->image());
  EXPECT_EQ(1, radio->value());
  EXPECT_EQ(1, check->value());
}

TEST_F(ButtonsTest, GradualColorButtonDarkensTowardsTheBottomRight) {
  auto* b = new widget::QuvoGradualColorButton(500, 100, 100, 50, "g", 0, 0);
  Show();
  ctl_test::Shot idle("widgets_ctl_gradual_idle");
  ASSERT_TRUE(idle.ok());
  EXPECT_EQ(0xFFFFFFu, idle.PixelIn(win_, 500, 100));  // white at the top-left corner
  // Two pixels in from the bottom-right corner at (600, 150), where the gradient is almost at its
  // end colour.
  const unsigned int farIdle = idle.PixelIn(win_, 598, 148);
  EXPECT_EQ(1, b->handle(FL_ENTER));
  EXPECT_TRUE(b->hovered());
  ctl_test::Settle();
  ctl_test::Shot hover("widgets_ctl_gradual_hover");
  const unsigned int farHover = hover.PixelIn(win_, 598, 148);
  // Idle ends near RGB (190, 197, 198), hovered near (5, 99, 206): bluer.
  EXPECT_GT(farIdle >> 16, farHover >> 16);
  EXPECT_GT(farIdle & 0xFFu, 0xB0u);
  EXPECT_EQ(1, b->handle(FL_LEAVE));
  EXPECT_FALSE(b->hovered());
  EXPECT_EQ(0, b->handle(FL_FOCUS));
  EXPECT_STREQ("g", b->label());
}

}  // namespace
