// The numeric spinner, its arrow pop-up and the date and time editor.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <ctime>
#include <string>

#include "CtlGui.h"
#include "DateTimeWidget.h"
#include "HostClock.h"
#include "MwNumberButton.h"
#include "MwSetWindow.h"
#include "TempRoot.h"

namespace {

using widget::DateTimeWidget;
using widget::MwNumberButton;

// The window is closed to new children at once, so spinners made on a test's stack do not join it.
// Those that need events or drawing are made with new and handed to Add.
class SpinnerTest : public ::testing::Test {
 protected:
  SpinnerTest() : root_(true) {}
  void SetUp() override {
    win_ = new Fl_Double_Window(0, 0, 800, 480);
    win_->end();
  }
  void TearDown() override {
    delete win_;
    // A frozen clock would otherwise carry over into the next test of the process.
    host::Clock::Reset();
  }
  // The window owns the widget from here on and deletes it in TearDown, so w must come from new
  // and must not be deleted by the test.
  template <class T>
  T* Add(T* w) {
    win_->add(w);
    return w;
  }
  void Show() {
    win_->show();
    ctl_test::Settle();
  }
  quvo_test::TempRoot root_;
  Fl_Double_Window* win_ = nullptr;
};

// The label is the rounded number, a blank and the unit; a null unit leaves two blanks. Halves
// round away from zero, 2.5 to 3 and -2.5 to -3, where printf alone would give 2 and -2. More than
// three digits are cut to three, so 7 digits still reads "2.500 s".
TEST_F(SpinnerTest, LabelFormats) {
  struct Case {
    float value;
    int digits;
    const char* unit;
    const char* label;
  } cases[] = {
      {2024, 0, nullptr, "2024  "}, {2.5f, 0, "mm", "3 mm"},    {-2.5f, 0, "mm", "-3 mm"},
      {2.4f, 0, "mm", "2 mm"},      {2.5f, 1, "s", "2.5 s"},    {2.5f, 2, "s", "2.50 s"},
      {2.5f, 3, "s", "2.500 s"},    {2.5f, 7, "s", "2.500 s"},  {0, 0, "", "0 "},
  };
  for (const Case& c : cases) {
    MwNumberButton b(0, 0, 100, 30, -10000, 10000, 1, c.value, c.unit);
    b.set_show_float_bits(c.digits);
    EXPECT_STREQ(c.label, b.label()) << c.value << " digits " << c.digits;
  }
  const std::string longUnit(40, 'u');
  // A unit longer than 32 characters is cut to 32, both in unit() and in the label.
  MwNumberButton b(0, 0, 100, 30, 0, 10, 1, 1, longUnit.c_str());
  EXPECT_EQ(std::string(32, 'u'), b.unit());
  EXPECT_EQ("1 " + std::string(32, 'u'), b.label());
  // An invalid spinner shows the given text in place of its number and unit.
  b.set_button_valid(false, "--");
  EXPECT_STREQ("--", b.label());
}

TEST_F(SpinnerTest, SettersKeepTheBounds) {
  MwNumberButton b(0, 0, 100, 30, 1, 12, 1, 5, "");
  // Values outside 1 to 12 are ignored, not clamped: after 0 and 13 the spinner still holds 5.
  b.value(0);
  b.value(13);
  EXPECT_FLOAT_EQ(5, b.value());
  EXPECT_STREQ("5 ", b.label());
  b.value(12);
  EXPECT_FLOAT_EQ(12, b.value());
  b.value(1);
  EXPECT_FLOAT_EQ(1, b.value());
  EXPECT_STREQ("1 ", b.label());
  // A minimum above the maximum is refused, and so is a maximum below the minimum, so the two
  // cannot cross.
  b.min(13);
  EXPECT_FLOAT_EQ(1, b.min());
  b.max(0);
  EXPECT_FLOAT_EQ(12, b.max());
  // A step must be above 0 and no larger than the span: 12 - 1 = 11 is taken, 12 is not.
  b.step(0);
  b.step(12);
  EXPECT_FLOAT_EQ(1, b.step());
  b.step(11);
  EXPECT_FLOAT_EQ(11, b.step());
  // A reversed range changes neither bound: min stays 1, and the 9 accepted next shows that max
  // still lies above 5.
  b.range(5, 1);
  EXPECT_FLOAT_EQ(1, b.min());
  b.value(9);
  // The value 9 falls outside the new range and moves to its middle, (1 + 5) / 2 = 3.
  b.range(1, 5);
  EXPECT_FLOAT_EQ(3, b.value());
  EXPECT_STREQ("9 ", b.label());  // the label is not rewritten
}

TEST_F(SpinnerTest, StepsWrapOrStopAtTheBounds) {
  struct Case {
    float min, max, step, value;
    bool up, rollBack;
    float expected;
  } cases[] = {
      {1, 12, 1, 12, true, true, 1},   {1, 12, 1, 1, false, true, 12},
      {1, 12, 1, 12, true, false, 12}, {1, 12, 1, 1, false, false, 1},
      {0, 10, 3, 9, true, true, 0},    {0, 10, 3, 8, true, true, 11},
      {0, 10, 3, 1, false, true, 10},  {0, 10, 3, 2, false, false, -1},
      {0, 10, 3, 0, false, true, 10},  {1, 12, 1, 5, true, true, 6},
  };
  for (const Case& c : cases) {
    MwNumberButton b(0, 0, 100, 30, c.min, c.max, c.step, c.value, "");
    // With roll-back on, a step past one bound lands on the other: 12 up goes to 1, and 9 up by 3
    // in 0 to 10 goes to 0, not to a remainder. With it off, 12 up stays at 12.
    b.set_roll_back(c.rollBack);
    int steps = 0;
    // The step callback runs once per press even when the value stays at a bound. FLTK callbacks
    // are plain function pointers, so the counter travels as user data.
    b.set_lr_cb([](Fl_Widget*, void* d) { ++*static_cast<int*>(d); }, &steps);
    if (c.up) {
      // The spinner is found through the user data alone; the sending widget may be null.
      MwNumberButton::_up_callback(nullptr, &b);
    } else {
      MwNumberButton::_down_callback(nullptr, &b);
    }
    EXPECT_FLOAT_EQ(c.expected, b.value()) << c.value << (c.up ? " up" : " down");
    // The status records the direction of the last step: 2 for up, 1 for down.
    EXPECT_EQ(c.up ? 2 : 1, b.get_operation_status());
    EXPECT_EQ(1, steps);
  }
  MwNumberButton::_up_callback(nullptr, nullptr);  // no spinner: nothing
}

// Enter moves the spinner from focused to editing and back. The arrow keys change the value only
// in between, and the widget's own callback waits for the second Enter, so three horizontal steps
// leave calls at 0.
TEST_F(SpinnerTest, KeyboardEditing) {
  auto* b = Add(new MwNumberButton(100, 100, 150, 40, 1, 12, 1, 5, ""));
  int calls = 0;
  b->callback([](Fl_Widget*, void* d) { ++*static_cast<int*>(d); }, &calls);
  Show();
  ASSERT_TRUE(b->take_focus());
  EXPECT_EQ(MwNumberButton::kFocused, b->state());
  ctl_test::Key(win_, FL_Enter);
  EXPECT_EQ(MwNumberButton::kEditing, b->state());
  ctl_test::Key(win_, FL_Right);
  EXPECT_FLOAT_EQ(6, b->value());
  ctl_test::Key(win_, FL_Left);
  ctl_test::Key(win_, FL_Left);
  EXPECT_FLOAT_EQ(4, b->value());
  // The pair ends at 4 whether the two keys cancel out or do nothing, so this check does not tell
  // the two apart.
  ctl_test::Key(win_, FL_Up);
  ctl_test::Key(win_, FL_Down);
  EXPECT_FLOAT_EQ(4, b->value());
  EXPECT_EQ(0, calls);
  win_->redraw();
  ctl_test::Settle();
  ctl_test::Key(win_, FL_Enter);  // editing ends: the callback runs
  EXPECT_EQ(MwNumberButton::kFocused, b->state());
  EXPECT_EQ(1, calls);
  b->set_button_valid(false, "");
  // handle() is called directly, past FLTK's event dispatch, so the key has to be set by hand. The
  // 0 means an invalid spinner leaves the key to others.
  Fl::e_keysym = FL_Enter;
  EXPECT_EQ(0, b->handle(FL_KEYDOWN));
}

TEST_F(SpinnerTest, ArrowPopUpBesideTheSpinner) {
  auto* b = Add(new MwNumberButton(100, 20, 150, 40, 1, 12, 1, 5, ""));
  auto* top = Add(new MwNumberButton(100, 200, 150, 40, 1, 12, 1, 5, ""));
  int calls = 0;
  b->callback([](Fl_Widget*, void* d) { ++*static_cast<int*>(d); }, &calls);
  Show();
  widget::MwSetWindow& pop = b->popup_window();
  ctl_test::Push(win_, 150, 40);
  ctl_test::Settle();
  EXPECT_TRUE(pop.get_visible_status());
  EXPECT_TRUE(pop.visible());
  // Right of the spinner, centred on it, but never above the screen.
  EXPECT_EQ(250, pop.x());
  // Centred on the spinner it would start at 20 - (120 - 40) / 2 = -20, so it is moved down to 0.
  EXPECT_EQ(0, pop.y());
  EXPECT_EQ(60, pop.w());
  EXPECT_EQ(120, pop.h());
  // The press's release goes to the pop-up, which holds the pointer.
  ctl_test::Release(win_, 150, 40);
  EXPECT_FLOAT_EQ(5, b->value());
  // Up button (1, 1) and down button (1, 61) of the pop-up.
  ctl_test::Click(win_, pop.x() + 30, pop.y() + 30);
  ctl_test::Click(win_, pop.x() + 30, pop.y() + 30);
  EXPECT_FLOAT_EQ(7, b->value());
  ctl_test::Click(win_, pop.x() + 30, pop.y() + 90);
  EXPECT_FLOAT_EQ(6, b->value());
  EXPECT_STREQ("6 ", b->label());
  ctl_test::Settle();
  quvo_test::SaveScreenshot("widgets_ctl_spinner_popup");
  // A press outside closes it and reaches nothing else.
  ctl_test::Click(win_, 600, 400);
  EXPECT_FALSE(pop.get_visible_status());
  EXPECT_FALSE(pop.visible());
  // The pointer must be given back on closing, or the other widgets would get no more presses.
  EXPECT_EQ(nullptr, Fl::grab());
  // The place found first is kept.
  b->position(300, 300);
  ctl_test::Push(win_, 350, 320);
  // Worked out anew, the place would be 300 + 150 = 450.
  EXPECT_EQ(250, pop.x());
  ctl_test::Key(win_, FL_F + 3);  // a function key closes it
  EXPECT_FALSE(pop.visible());
  ctl_test::Release(win_, 350, 320);
  // Vertical placement of a spinner away from the top edge.
  ctl_test::Push(win_, 150, 220);
  EXPECT_EQ(250, top->popup_window().x());
  // This one has room above: 200 - 40 = 160.
  EXPECT_EQ(200 - (120 - 40) / 2, top->popup_window().y());
  ctl_test::Click(win_, 700, 450);
  ctl_test::Release(win_, 150, 220);
  EXPECT_FALSE(top->popup_window().visible());
  (void)calls;
}

// The clock is frozen, so time passes only through Advance and the result does not hang on how
// fast the clicks are sent. An interval of 1000 is over after Advance(1).
TEST_F(SpinnerTest, PressIntervalIgnoresQuickPresses) {
  host::Clock::Freeze(1700000000);
  auto* b = Add(new MwNumberButton(100, 200, 150, 40, 1, 12, 1, 5, ""));
  Show();
  widget::MwSetWindow& pop = b->popup_window();
  pop.set_delay_time(1000);
  ctl_test::Push(win_, 150, 220);
  ctl_test::Release(win_, 150, 220);
  // Moves the clock clear of the press that opened the pop-up.
  host::Clock::Advance(2);
  ctl_test::Click(win_, pop.x() + 30, pop.y() + 30);
  EXPECT_FLOAT_EQ(6, b->value());
  ctl_test::Click(win_, pop.x() + 30, pop.y() + 30);  // same instant: ignored
  EXPECT_FLOAT_EQ(6, b->value());
  host::Clock::Advance(1);
  ctl_test::Click(win_, pop.x() + 30, pop.y() + 30);
  EXPECT_FLOAT_EQ(7, b->value());
  pop.set_delay_time(0);  // on, but an interval of 0 ignores nothing
  ctl_test::Click(win_, pop.x() + 30, pop.y() + 30);
  ctl_test::Click(win_, pop.x() + 30, pop.y() + 30);
  EXPECT_FLOAT_EQ(9, b->value());
  // The clock set back by a day loses one press, not a day of presses.
  pop.set_delay_time(1000);
  host::Clock::Advance(-86400);
  // The last press now lies in the future. This one is ignored but becomes the new reference, so a
  // press one second later counts again: 9, 9, 10.
  ctl_test::Click(win_, pop.x() + 30, pop.y() + 30);
  EXPECT_FLOAT_EQ(9, b->value());
  host::Clock::Advance(1);
  ctl_test::Click(win_, pop.x() + 30, pop.y() + 30);
  EXPECT_FLOAT_EQ(10, b->value());
  pop.hide();
  EXPECT_EQ(nullptr, Fl::grab());
}

// struct tm counts years from 1900 and months from 0. A tm_isdst of -1 lets mktime decide about
// summer time, so the hour reads back as 13 in any season. The date editor test relies on the
// fixed 13:45:12.
time_t LocalTime(int year, int month, int day) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 13;
  t.tm_min = 45;
  t.tm_sec = 12;
  t.tm_isdst = -1;
  return mktime(&t);
}

TEST_F(SpinnerTest, DateEditorStartsAtTheClockWithinItsYears) {
  struct Case {
    int clockYear, shown;
  } cases[] = {{1999, 2000}, {2040, 2037}, {2024, 2024}, {2037, 2037}};
  for (const Case& c : cases) {
    // Must come before the editor is built, since that is when it reads the clock. Years are held
    // within 2000 to 2037, so 1999 shows 2000 and 2040 shows 2037, with the other fields
    // untouched.
    host::Clock::Freeze(LocalTime(c.clockYear, 3, 7));
    DateTimeWidget editor(DateTimeWidget::kDateTime, 0, 0, 630, 90);
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    ASSERT_EQ(1, editor.GetDate(y, m, d));
    ASSERT_EQ(1, editor.GetTime(hh, mm, ss));
    EXPECT_EQ(c.shown, y) << c.clockYear;
    EXPECT_EQ(3, m);
    EXPECT_EQ(7, d);
    EXPECT_EQ(13, hh);
    EXPECT_EQ(45, mm);
    EXPECT_EQ(12, ss);
  }
}

TEST_F(SpinnerTest, MonthLengths) {
  DateTimeWidget editor(DateTimeWidget::kDateOnly, 0, 0, 500, 40);
  editor.year()->max(2100);  // so the century rule can be seen too
  struct Case {
    int year, month, days;
  } cases[] = {{2000, 2, 29}, {2024, 2, 29}, {2023, 2, 28}, {2100, 2, 28}, {2023, 1, 31},
               {2023, 4, 30}, {2023, 12, 31}, {2023, 11, 30}, {2023, 8, 31}};
  for (const Case& c : cases) {
    // The round before may have left the maximum at 28, 29 or 30, and SetDate would then ignore
    // the 31.
    editor.day()->max(31);
    ASSERT_EQ(1, editor.SetDate(c.year, c.month, 31));
    // Lowers both the maximum and the day: 31 in February 2023 becomes 28, the month's last day,
    // not the middle of the range as the spinner's own range() would give.
    editor.AdjustDate();
    EXPECT_FLOAT_EQ(static_cast<float>(c.days), editor.day()->max()) << c.year << "-" << c.month;
    EXPECT_FLOAT_EQ(static_cast<float>(c.days), editor.day()->value()) << c.year << "-" << c.month;
  }
}

TEST_F(SpinnerTest, DayCorrectedWhenAMonthSpinnerPressEnds) {
  auto* editor = Add(new DateTimeWidget(DateTimeWidget::kDateOnly, 10, 100, 600, 40));
  Show();
  // The editor starts at today's date, whose month may be shorter than 31 days.
  editor->day()->max(31);
  editor->SetDate(2024, 1, 31);
  // A month stepped from 1 to 4 by the arrow pop-up; the day follows when the
  // press on the month spinner ends (its release or leave runs the callback).
  MwNumberButton* month = editor->month();
  const int mx = month->x() + 20;
  const int my = month->y() + 20;
  // No release is sent here; the pop-up takes the pointer and the clicks that follow.
  ctl_test::Push(win_, mx, my);
  widget::MwSetWindow& pop = month->popup_window();
  for (int i = 0; i < 3; ++i) ctl_test::Click(win_, pop.x() + 30, pop.y() + 30);
  EXPECT_FLOAT_EQ(4, month->value());
  EXPECT_FLOAT_EQ(31, editor->day()->value());  // not at each step
  ctl_test::Click(win_, 780, 470);              // outside: the pop-up closes
  // Runs the month's callback, which cuts the day from 31 to April's 30.
  month->handle(FL_LEAVE);
  EXPECT_FLOAT_EQ(30, editor->day()->value());
  ctl_test::Settle();
  quvo_test::SaveScreenshot("widgets_ctl_dateeditor_row");
}

TEST_F(SpinnerTest, SetDateTakesOnlyValuesInRange) {
  DateTimeWidget editor(DateTimeWidget::kDateOnly, 0, 0, 500, 40);
  editor.SetDate(2024, 2, 10);
  // Brings the day's maximum down to 29, so the 30 below is out of range.
  editor.AdjustDate();
  // The result 1 only says that the editor has a date part; the refused day stays at 10.
  EXPECT_EQ(1, editor.SetDate(2024, 2, 30));
  int y = 0, m = 0, d = 0;
  editor.GetDate(y, m, d);
  EXPECT_EQ(10, d);
  EXPECT_EQ(1, editor.SetDate(1999, 13, 0));
  editor.GetDate(y, m, d);
  EXPECT_EQ(2024, y);
  EXPECT_EQ(2, m);
  int h = -1, mi = -1, s = -1;
  // An editor without a time part returns 0 and leaves the outputs as they were, hence the -1
  // start values.
  EXPECT_EQ(0, editor.GetTime(h, mi, s));
  EXPECT_EQ(-1, h);
  EXPECT_EQ(0, editor.SetTime(1, 2, 3));

  DateTimeWidget clock(DateTimeWidget::kTimeOnly, 0, 0, 500, 40);
  // A time-only editor has no year spinner (year() is null), so this call has to do nothing.
  clock.AdjustDate();
  EXPECT_EQ(0, clock.GetDate(y, m, d));
  // Each value is judged on its own: 23 and 59 are taken although 60 is not.
  EXPECT_EQ(1, clock.SetTime(23, 59, 60));
  clock.GetTime(h, mi, s);
  EXPECT_EQ(23, h);
  EXPECT_EQ(59, mi);
  // The second still holds what the clock gave at construction, so no fixed number can be
  // expected.
  EXPECT_NE(60, s);
  EXPECT_EQ(nullptr, clock.year());
}

TEST_F(SpinnerTest, LayoutOfTheRows) {
  DateTimeWidget row(DateTimeWidget::kDateOnly, 10, 20, 500, 40);
  EXPECT_EQ(10, row.year()->x());
  EXPECT_EQ(100, row.year()->w());
  EXPECT_EQ(10 + 150, row.month()->x());
  EXPECT_EQ(10 + 300, row.day()->x());
  // Two children for each of the three fields.
  EXPECT_EQ(6, row.children());
  DateTimeWidget both(DateTimeWidget::kDateTime, 0, 0, 630, 90);
  EXPECT_EQ(140, both.year()->w());
  EXPECT_EQ(32, both.year()->h());
  // The second row ends at the editor's lower edge: 58 + 32 = 90.
  EXPECT_EQ(58, both.hour()->y());
  EXPECT_EQ(230, both.month()->x());
  EXPECT_EQ(460, both.second()->x());
  EXPECT_EQ(both.year()->x(), both.hour()->x());
  both.labelsize(15);
  // The size has to reach the children beside the spinners as well as the spinners.
  EXPECT_EQ(15, both.child(1)->labelsize());
  EXPECT_EQ(15, both.year()->labelsize());
}

TEST_F(SpinnerTest, ScreenshotOfTheDateEditor) {
  // A leap day, so the 29 read at the end shows that building and drawing the editor does not
  // shorten February.
  host::Clock::Freeze(LocalTime(2024, 2, 29));
  auto* editor = Add(new DateTimeWidget(DateTimeWidget::kDateTime, 20, 20, 760, 135));
  editor->labelsize(22);
  Show();
  ctl_test::Settle();
  quvo_test::SaveScreenshot("widgets_ctl_dateeditor");
  int y = 0, m = 0, d = 0;
  editor->GetDate(y, m, d);
  EXPECT_EQ(29, d);
}

}  // namespace
