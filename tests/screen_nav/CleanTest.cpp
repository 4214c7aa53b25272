// The screen-cleaning lock on a real display: the full-screen cover shows the
// time left, counts down once a second, takes the touches meant for the screen
// beneath and is gone after the counted seconds.
#include <gtest/gtest.h>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include <cstdlib>
#include <string>

#include "NavFixture.h"
#include "QuvoWindow.h"
#include "ScreenCleanUI.h"
#include "Screenshot.h"

namespace {

// One tick, as the toolkit would run it, without waiting a second for it.
void Tick(ScreenCleanUI* ui) {
  ASSERT_TRUE(Fl::has_timeout(ScreenCleanUI::_screen_timer, ui));
  Fl::remove_timeout(ScreenCleanUI::_screen_timer, ui);
  ScreenCleanUI::_screen_timer(ui);
}

int g_beneath = 0;
void Beneath(Fl_Widget*, void*) { ++g_beneath; }

void Click(int x, int y) {
  nav_test::Settle(3);
  const std::string line = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
  ASSERT_EQ(0, std::system(line.c_str()));
  nav_test::Settle(5);
}

TEST(ScreenClean, ThirtySecondsCountDownAndTheCoverGoes) {
  ScreenCleanUI* ui = new ScreenCleanUI(30);
  Fl_Widget_Tracker cover(ui->window());
  ASSERT_TRUE(nav_test::PumpUntil([&] { return nav_test::Mapped(ui->window()); }));
  EXPECT_EQ(0, ui->window()->x());
  EXPECT_EQ(0, ui->window()->y());
  EXPECT_EQ(800, ui->window()->w());
  EXPECT_EQ(480, ui->window()->h());
  EXPECT_FALSE(ui->window()->border());
  EXPECT_STREQ("00:30", ui->time_text());
  nav_test::Settle();
  quvo_test::SaveScreenshot("screen_nav_clean_screen");

  // The first second passes on the toolkit's own timer.
  ASSERT_TRUE(nav_test::PumpUntil([&] { return std::string(ui->time_text()) == "00:29"; }, 1000));
  for (int left = 28; left >= 1; --left) {
    Tick(ui);
    char want[8];
    std::snprintf(want, sizeof(want), "00:%02d", left);
    ASSERT_STREQ(want, ui->time_text());
  }
  ASSERT_FALSE(cover.deleted());
  Tick(ui);  // the thirtieth second
  EXPECT_TRUE(cover.deleted());
  EXPECT_FALSE(Fl::has_timeout(ScreenCleanUI::_screen_timer));
}

TEST(ScreenClean, MinutesAndSecondsWithHoursDropped) {
  ScreenCleanUI* ui = new ScreenCleanUI(300);
  EXPECT_STREQ("05:00", ui->time_text());
  Fl_Widget_Tracker cover(ui->window());
  Tick(ui);
  EXPECT_STREQ("04:59", ui->time_text());
  for (int i = 0; i < 299; ++i) {
    ASSERT_FALSE(cover.deleted());
    Tick(ui);
  }
  EXPECT_TRUE(cover.deleted());
}

TEST(ScreenClean, ZeroClosesAtOnce) {
  ScreenCleanUI* ui = new ScreenCleanUI(0);
  Fl_Widget_Tracker cover(ui->window());
  EXPECT_STREQ("00:00", ui->time_text());
  EXPECT_TRUE(nav_test::PumpUntil([&] { return cover.deleted(); }));
  EXPECT_FALSE(Fl::has_timeout(ScreenCleanUI::_screen_timer));
}

TEST(ScreenClean, TouchesDoNotReachTheScreenBeneath) {
  Fl_Window screen(0, 0, 800, 480);
  Fl_Button button(300, 380, 200, 80, "beneath");
  button.callback(Beneath);
  screen.end();
  screen.clear_border();
  screen.show();
  ASSERT_TRUE(nav_test::PumpUntil([&] { return nav_test::Mapped(&screen); }));
  g_beneath = 0;
  Click(400, 420);
  ASSERT_EQ(1, g_beneath);  // without the cover the click lands

  ScreenCleanUI* ui = new ScreenCleanUI(5);
  Fl_Widget_Tracker cover(ui->window());
  ASSERT_TRUE(nav_test::PumpUntil([&] { return nav_test::Mapped(ui->window()); }));
  Click(400, 420);
  EXPECT_EQ(1, g_beneath);
  while (!cover.deleted()) Tick(ui);
  Click(400, 420);
  EXPECT_EQ(2, g_beneath);
}

}  // namespace
