/*
 * Runs message boxes and checks what they answer, draw and post. A box waits for its answer inside
 * its constructor, so each test installs a hook first and reads value() afterwards. The hook is
 * called with a record of the box while it is up: returning 1 answers OK, and returning -1 leaves
 * the box waiting for a real pointer click. BoxHook answers and records boxes itself, which suits
 * tests that need no click. Boxes can nest, since a hook may build another one before the first is
 * answered.
 */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/fl_draw.H>

#include <memory>

#include "BoxHook.h"
#include "CFontManager.h"
#include "CYozSingleton.h"
#include "PointerDriver.h"
#include "QuvoWindow.h"
#include "Screenshot.h"
#include "WarningWidget.h"
#include "WinTestSupport.h"

namespace {

// Screen point of a box button's middle (the box sits at 100, 100).
constexpr int kBoxX = 100, kBoxY = 100;
// Takes the left edge of a button inside the box: 450 gives 100 + 450 + 50 = 600, and 320 gives
// 470.
int ButtonX(int x) { return kBoxX + x + 50; }
int ButtonY() { return kBoxY + 190 + 17; }

// Clicks a point with the real pointer once the box is on screen.
struct ClickPlan {
  // The target is in screen points. The hook counts its calls in boxes and keeps a copy of the
  // record, so both can be checked after the box has closed.
  int x;
  int y;
  int boxes = 0;
  WarningWidget::BoxRecord last;
};

int ClickWhenShown(const WarningWidget::BoxRecord& box, void* data) {
  auto* plan = static_cast<ClickPlan*>(data);
  ++plan->boxes;
  plan->last = box;
  // Events are handled first so that the box is drawn and ready for the pointer when the click
  // comes.
  wintest::Pump(10);
  wintest::Click(plan->x, plan->y);
  return -1;  // the click answers it
}

class BoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { wintest::SetUpProcess(); }
  // The hook's data points to locals of the finished test, so a later box must not call it.
  void TearDown() override { WarningWidget::SetAnswerHook(nullptr, nullptr); }
};

// Without an exit text the box has a single button, which takes the right-hand place at 450.
TEST_F(BoxTest, OkAloneSitsAtTheRightAndAnswersOne) {
  ClickPlan plan{ButtonX(450), ButtonY(), 0, {}};
  WarningWidget::SetAnswerHook(ClickWhenShown, &plan);
  WarningWidget box("AccessReject", "", "OK", WarningWidget::kWarn);
  EXPECT_EQ(box.value(), 1);
  EXPECT_EQ(plan.boxes, 1);
  EXPECT_FALSE(plan.last.hasExit);
  EXPECT_EQ(plan.last.text, "AccessReject");
  EXPECT_EQ(plan.last.iconPath, "/home/quvo/pics/Common/MessageWarn.png");
}

// With two buttons OK moves to 320 and the exit button takes 450, so the click that answers 1 on a
// box with OK alone answers 0 here.
TEST_F(BoxTest, OkAndExitAnswerOneAndZeroByTheirPositions) {
  {
    ClickPlan plan{ButtonX(320), ButtonY(), 0, {}};
    WarningWidget::SetAnswerHook(ClickWhenShown, &plan);
    WarningWidget box("SureLogOut", "Cancel", "OK", WarningWidget::kQuestion);
    EXPECT_EQ(box.value(), 1);
    EXPECT_TRUE(plan.last.hasExit);
  }
  {
    ClickPlan plan{ButtonX(450), ButtonY(), 0, {}};
    WarningWidget::SetAnswerHook(ClickWhenShown, &plan);
    WarningWidget box("SureLogOut", "Cancel", "OK", WarningWidget::kQuestion);
    EXPECT_EQ(box.value(), 0);
  }
}

TEST_F(BoxTest, AClickBesideTheButtonsAnswersNothing) {
  // The first click lands on the text, the box stays; the hook then presses OK.
  struct Plan {
    int turns = 0;
  } plan;
  WarningWidget::SetAnswerHook(
      [](const WarningWidget::BoxRecord&, void* data) {
        auto* p = static_cast<Plan*>(data);
        ++p->turns;
        wintest::Pump(10);
        // The point is (400, 240), inside the box but well above the buttons' middle at y = 307.
        wintest::Click(kBoxX + 300, kBoxY + 140);
        wintest::Pump(10);
        return 1;
      },
      &plan);
  WarningWidget box("Text", "Cancel", "OK", WarningWidget::kSuccess);
  EXPECT_EQ(box.value(), 1);
  EXPECT_EQ(plan.turns, 1);
}

TEST_F(BoxTest, CloseMessagesArePostedOnceByTheDestructorAfterTheAnswer) {
  wintest::BusRecorder bus({192, 53});
  quvo_test::BoxHook hook;
  // Held by pointer so that the test can choose when the destructor runs and look at the bus
  // between the answer and the destruction.
  auto box = std::make_unique<WarningWidget>("CalibrationFail", "", "OK", WarningWidget::kError, 192, 53);
  EXPECT_EQ(box->value(), 1);
  wintest::Pump(10);
  EXPECT_EQ(bus.Count(192), 0) << "nothing is posted before the box is destroyed";
  box.reset();
  ASSERT_TRUE(wintest::PumpUntil([&] { return bus.Count(192) == 1; }));
  // Waiting for the first message would not show a second one; this gives it time to arrive.
  wintest::Pump(10);
  EXPECT_EQ(bus.Count(192), 1);
  // The bus listens for 53 too, and the box was given it, yet only 192 is posted. The box below,
  // given 53 twice, posts nothing at all.
  EXPECT_EQ(bus.Count(53), 0);

  bus.Clear();
  { WarningWidget none("Text", "", "OK", WarningWidget::kError, 53, 53); }
  wintest::Pump(10);
  EXPECT_TRUE(bus.Ids().empty());
}

TEST_F(BoxTest, IconFollowsTheKindAndUnknownKindsShowTheError) {
  quvo_test::BoxHook hook;
  struct Case {
    int kind;
    const char* icon;
  } cases[] = {{0, "MessageSuccess.png"}, {1, "MessageQuestion.png"}, {2, "MessageWarn.png"},
               {3, "MessageError.png"},   {7, "MessageError.png"},    {-1, "MessageError.png"}};
  for (const Case& c : cases) {
    WarningWidget box("Text", "", "OK", c.kind);
  }
  { WarningWidget box("Text", "", "OK"); }
  { WarningWidget box("SureShutDown", "Cancel", "OK", std::string("/home/quvo/pics/State/shutdown.png")); }
  // Six boxes from the table, one without a kind and one with a path of its own. The indices below
  // rely on the hook recording them in the order they were built.
  ASSERT_EQ(hook.boxes().size(), 8u);
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(hook.boxes()[i].iconPath, std::string("/home/quvo/pics/Common/") + cases[i].icon) << i;
  EXPECT_EQ(hook.boxes()[6].iconPath, "/home/quvo/pics/Common/MessageError.png");
  EXPECT_EQ(hook.boxes()[7].iconPath, "/home/quvo/pics/State/shutdown.png");
  // A box given a path records kind -1 but keeps that path, whereas -1 passed as a kind falls back
  // to the error icon.
  EXPECT_EQ(hook.boxes()[7].kind, -1);
}

TEST_F(BoxTest, HookAnswersExitAndOkInTurn) {
  quvo_test::BoxHook hook;
  // Answers are used up in order: the first box gets the exit answer, 0, and the second gets OK,
  // 1.
  hook.Queue({quvo_test::BoxHook::kExit, quvo_test::BoxHook::kOk});
  int first, second;
  {
    WarningWidget a("Q1", "Cancel", "OK", WarningWidget::kQuestion);
    first = a.value();
  }
  {
    WarningWidget b("Q2", "Cancel", "OK", WarningWidget::kQuestion);
    second = b.value();
  }
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  ASSERT_EQ(hook.boxes().size(), 2u);
  EXPECT_EQ(hook.boxes()[0].text, "Q1");
  EXPECT_EQ(hook.boxes()[1].exitText, "Cancel");
}

TEST_F(BoxTest, ABoxOpenedFromABoxHidesItAndShowsItAgain) {
  struct Plan {
    int depth = 0;
    bool outerHiddenDuringInner = false;
    int innerValue = -1;
    WarningWidget* outer = nullptr;
  } plan;
  WarningWidget::SetAnswerHook(
      [](const WarningWidget::BoxRecord& box, void* data) {
        auto* p = static_cast<Plan*>(data);
        // The depth check lets the outer box open only one inner box, even if the hook is called
        // for it again.
        if (box.text == "Outer" && p->depth == 0) {
          ++p->depth;
          // Taken before the inner box is built, because that one becomes the modal window itself.
          p->outer = dynamic_cast<WarningWidget*>(Fl::modal());
          // This constructor calls the same hook again with the text "Inner". That nested call
          // records whether the outer box is hidden, then answers 1, and only then does the
          // constructor return.
          WarningWidget inner("Inner", "", "OK", WarningWidget::kWarn);
          p->innerValue = inner.value();
          return 1;
        }
        if (box.text == "Inner" && p->outer) p->outerHiddenDuringInner = !p->outer->visible();
        return 1;
      },
      &plan);
  WarningWidget outer("Outer", "Cancel", "OK", WarningWidget::kQuestion);
  EXPECT_EQ(outer.value(), 1);
  EXPECT_EQ(plan.innerValue, 1);
  EXPECT_TRUE(plan.outerHiddenDuringInner);
}

// One box for one warning: the same box made again while it waits for its
// answer (a report polled again, another scan) is taken in by it; any box
// that differs is shown over it; once answered, the same box shows again.
TEST_F(BoxTest, ARepeatOfAWaitingBoxIsNotShownAgainOnTopOfIt) {
  using Record = quvo_test::BoxHook::Record;
  struct Case {
    const char* what;
    std::string text, exitText, okText;
    int kind;
    bool shown;
  } cases[] = {
      {"the same box", "Battery low.", "", "OK", WarningWidget::kError, false},
      {"another text", "Power supply fault.", "", "OK", WarningWidget::kError, true},
      {"another kind", "Battery low.", "", "OK", WarningWidget::kWarn, true},
      {"another OK text", "Battery low.", "", "Yes", WarningWidget::kError, true},
      {"a question", "Battery low.", "Cancel", "OK", WarningWidget::kError, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    quvo_test::BoxHook hook;
    int repeatValue = -1;
    bool made = false;
    hook.WhileUp([&](const Record& box) {
      // Boxes built in here bring the callback up again. Without the flag, the variant that
      // differs only in its OK text would match once more and keep nesting.
      if (made || box.text != "Battery low." || box.kind != WarningWidget::kError) return;
      made = true;
      // Built while the first box waits. An equal one returns at once without reaching the hook;
      // one that differs in text, kind or buttons is shown and answered by it.
      WarningWidget again(c.text, c.exitText, c.okText, c.kind);
      repeatValue = again.value();
    });
    WarningWidget first("Battery low.", "", "OK", WarningWidget::kError);
    EXPECT_EQ(first.value(), 1);
    // If the callback had built no second box, the counts below would say nothing about repeats.
    ASSERT_TRUE(made);
    // A box taken in leaves no record, so only the first is counted.
    ASSERT_EQ(hook.boxes().size(), c.shown ? 2u : 1u);
    EXPECT_EQ(repeatValue, 1) << "OK for the box taken in and for the one answered";
    if (c.shown) {
      EXPECT_EQ(hook.boxes()[1].text, c.text);
      EXPECT_EQ(hook.boxes()[1].okText, c.okText);
    }
  }
}

// Nests three deep: the first box opens another warning, and that one raises the first again. The
// step counter lets each stage run once; the last box has the first one's text and would otherwise
// start the chain anew.
TEST_F(BoxTest, ARepeatUnderAnotherBoxIsTakenInAndAnAnsweredBoxComesBack) {
  wintest::BusRecorder bus({192});
  quvo_test::BoxHook hook;
  int step = 0;
  hook.WhileUp([&](const quvo_test::BoxHook::Record& box) {
    if (box.text == "Calibration failed." && step == 0) {
      step = 1;
      // A box of another warning over it, and the first warning raised again
      // while that one is up: the first still waits below, so it is not
      // shown a second time, nor are its close messages posted twice.
      WarningWidget other("Power supply fault.", "", "OK", WarningWidget::kError);
    } else if (box.text == "Power supply fault." && step == 1) {
      step = 2;
      // The match is looked for among all waiting boxes, not just the top one: the equal box lies
      // beneath the power supply warning.
      WarningWidget again("Calibration failed.", "", "OK", WarningWidget::kError, 192, 53);
      EXPECT_EQ(again.value(), 1);
      // Without its close message the box differs from the one waiting.
      WarningWidget plain("Calibration failed.", "", "OK", WarningWidget::kError);
    }
  });
  {
    // The braces end the box's life before the bus is checked, as its destructor posts the
    // message.
    WarningWidget first("Calibration failed.", "", "OK", WarningWidget::kError, 192, 53);
    EXPECT_EQ(first.value(), 1);
  }
  EXPECT_EQ(step, 2);
  ASSERT_TRUE(wintest::PumpUntil([&] { return bus.Count(192) >= 1; }));
  wintest::Pump(10);
  // Two boxes were given 192, but the one taken in posts nothing.
  EXPECT_EQ(bus.Count(192), 1);
  std::vector<std::string> texts;
  for (const auto& b : hook.boxes()) texts.push_back(b.text);
  // The third entry is the box without close messages; the repeat with them is missing because it
  // was never shown.
  EXPECT_EQ(texts, (std::vector<std::string>{"Calibration failed.", "Power supply fault.", "Calibration failed."}));

  // Answered, it shows again when its cause is raised anew.
  hook.Clear();
  { WarningWidget anew("Calibration failed.", "", "OK", WarningWidget::kError, 192, 53); }
  ASSERT_EQ(hook.boxes().size(), 1u);
  // The bus was not cleared, so the earlier message is the first of the two.
  ASSERT_TRUE(wintest::PumpUntil([&] { return bus.Count(192) >= 2; }));
}

TEST_F(BoxTest, WaitAfterPressHidesTheBoxBeforeTheConstructorReturns) {
  quvo_test::BoxHook hook;
  WarningWidget* seen = nullptr;
  {
    // The box is already hidden when the constructor returns, but the object lives on and still
    // gives its answer.
    WarningWidget box("PrintStart", "", "OK", WarningWidget::kSuccess, 1);
    seen = &box;
    EXPECT_FALSE(box.visible());
    EXPECT_EQ(box.value(), 1);
  }
  EXPECT_NE(seen, nullptr);
}

TEST_F(BoxTest, APopUpHiddenFromOutsideComesBack) {
  // Something else hides the box; its own loop shows it again, and a real
  // click on OK then answers it.
  struct Plan {
    Fl_Window* box = nullptr;
    bool back = false;
  } plan;
  WarningWidget::SetAnswerHook(
      [](const WarningWidget::BoxRecord&, void* d) {
        auto* p = static_cast<Plan*>(d);
        p->box = Fl::modal();
        p->box->hide();
        // The hook must return before the box's own loop can bring the window back, so the check
        // is put off to a timer that this loop runs. The plan outlives the timer, because only the
        // click made there ends the constructor.
        Fl::add_timeout(
            0.5,
            [](void* d2) {
              auto* q = static_cast<Plan*>(d2);
              // Noted before the click, which answers the box and closes it.
              q->back = q->box->visible() != 0;
              wintest::Pump(5);
              wintest::Click(ButtonX(450), ButtonY());
            },
            p);
        // Leaves the box unanswered; returning 1 here would close it before it could come back.
        return -1;
      },
      &plan);
  WarningWidget box("Text", "", "OK", WarningWidget::kWarn);
  EXPECT_TRUE(plan.back);
  EXPECT_EQ(box.value(), 1);
}

// Each box kind is drawn with its own border and fill over whatever screen is
// below: a screen window with the scheme's striped background and a dark
// button lying under the box's edges.
TEST_F(BoxTest, ScreenshotsOfEveryKind) {
  widget::QuvoWindow screen(0, 0, 800, 430);
  // Spans 60 to 740 across and 60 to 390 down, so it shows on all sides of the message box, which
  // covers 100 to 700 and 100 to 350.
  Fl_Box* under = new Fl_Box(60, 60, 680, 330);
  under->box(FL_FLAT_BOX);
  under->color(fl_rgb_color(0x20, 0x60, 0xA0));
  screen.end();
  screen.show();
  // The screen has to be drawn before a box covers it, or the shots could show an empty
  // background.
  screen.wait_for_expose();
  wintest::Pump();

  quvo_test::BoxHook hook;
  hook.ScreenshotEach("widgets_win_messagebox");
  { WarningWidget a("SendFileOK", "", "OK", WarningWidget::kSuccess); }
  { WarningWidget b("SureLogOut", "Cancel", "OK", WarningWidget::kQuestion); }
  { WarningWidget c("PrtShortPaper", "", "OK", WarningWidget::kWarn); }
  { WarningWidget d("TestCardOveruse", "Cancel", "OK", WarningWidget::kError); }
  { WarningWidget e("SureShutdown", "Cancel", "OK", std::string("/home/quvo/pics/State/shutdown.png")); }
  ASSERT_EQ(hook.shots().size(), 5u);
  // Screen points of the box (600 x 250 at 100, 100): its one-pixel border on
  // every side, and fill away from the icon, the text and the buttons.
  const struct {
    // With the box 600 by 250 at (100, 100), its last column is 699 and its last row 349, hence
    // the offsets 599 and 249.
    int x, y;
    unsigned int rgb;
  } points[] = {{kBoxX, kBoxY, 0x000000},       {kBoxX + 300, kBoxY, 0x000000},
                {kBoxX + 599, kBoxY + 125, 0x000000}, {kBoxX + 300, kBoxY + 249, 0x000000},
                {kBoxX, kBoxY + 125, 0x000000}, {kBoxX + 10, kBoxY + 10, 0xF0F0F0},
                {kBoxX + 589, kBoxY + 10, 0xF0F0F0}, {kBoxX + 50, kBoxY + 210, 0xF0F0F0},
                {kBoxX + 150, kBoxY + 31, 0xF0F0F0}, {kBoxX + 589, kBoxY + 239, 0xF0F0F0}};
  for (const auto& shot : hook.shots()) {
    SCOPED_TRACE(shot);
    quvo_test::ScreenPixels pixels;
    ASSERT_TRUE(pixels.Load(shot));
    for (const auto& p : points) {
      EXPECT_EQ(pixels.At(p.x, p.y), p.rgb) << "at " << p.x << ", " << p.y;
    }
    // Outside the box the screen is still there.
    EXPECT_EQ(pixels.At(kBoxX - 5, kBoxY + 125), 0x2060A0u);
  }
}

// A long Chinese message, which has no blanks to wrap at, is broken into
// lines that each stay inside the box; the hook still gets the message whole.
struct TextLines {
  // The lines come with the font and size the box used, so the test can measure them after the box
  // is gone.
  std::vector<std::string> lines;
  int width = 0;
  Fl_Font font = 0;
  int size = 0;
  std::string recorded;
};

int ReadLines(const WarningWidget::BoxRecord& box, void* data) {
  auto* out = static_cast<TextLines*>(data);
  out->recorded = box.text;
  // The hook gets only a record, so the box itself is looked for among FLTK's open windows.
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
    auto* popup = dynamic_cast<WarningWidget*>(w);
    if (popup == nullptr) continue;
    for (int i = 0; i < popup->children(); ++i) {
      auto* b = dynamic_cast<Fl_Box*>(popup->child(i));
      // Boxes without text are skipped, or they would add an empty line and overwrite the width
      // and font.
      if (b == nullptr || b->label() == nullptr || *b->label() == '\0') continue;
      // Six pixels less than the widget, so a line must fit with a little room to spare.
      out->width = b->w() - 6;
      out->font = b->labelfont();
      out->size = b->labelsize();
      std::string text = b->label(), line;
      // The added newline closes the last line: "ab\ncd" is stored as "ab" and "cd", not as "ab"
      // alone.
      for (char c : text + "\n") {
        if (c == '\n') {
          out->lines.push_back(line);
          line.clear();
        } else {
          line += c;
        }
      }
    }
  }
  wintest::Pump(10);
  quvo_test::SaveScreenshot("widgets_box_chinese_lines");
  return 1;
}

TEST_F(BoxTest, AChineseMessageIsBrokenIntoLinesInsideTheBox) {
  // Must be set before the box is built, since the message is broken into lines while the box is
  // being made.
  YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->SetDefaultFont(YOZ::FONT_YAHEI);
  const std::string text =
      "\xE6\x95\xB0\xE6\x8D\xAE\xE5\xBA\x93\xE5\xB7\xB2\xE6\xBB\xA1\xEF\xBC\x8C\xE8\xAF\xB7\xE5\xB0\x86\xE8\xAE\xB0"
      "\xE5\xBD\x95\xE5\xAF\xBC\xE5\x87\xBA\xE5\x88\xB0\x55\xE7\x9B\x98\xE5\x90\x8E\xE5\x88\xA0\xE9\x99\xA4\xE6\x97"
      "\xA7\xE8\xAE\xB0\xE5\xBD\x95\xEF\xBC\x8C\xE5\x90\xA6\xE5\x88\x99\xE6\x96\xB0\xE7\x9A\x84\xE6\xA0\xB7\xE6\x9C"
      "\xAC\xE7\xBB\x93\xE6\x9E\x9C\xE5\xB0\x86\xE6\x97\xA0\xE6\xB3\x95\xE4\xBF\x9D\xE5\xAD\x98\xE3\x80\x82";
  TextLines seen;
  WarningWidget::SetAnswerHook(ReadLines, &seen);
  WarningWidget box(text, "", "OK", WarningWidget::kWarn);
  // The record has no line breaks added; only the label on screen is split.
  EXPECT_EQ(seen.recorded, text);
  // A single line would mean that nothing was broken.
  ASSERT_GE(seen.lines.size(), 2u);
  // fl_width measures in the current font, so the box's own font has to be selected first.
  fl_font(seen.font, seen.size);
  for (const std::string& line : seen.lines) EXPECT_LE(fl_width(line.c_str()), seen.width) << line;
  YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->SetDefaultFont(YOZ::FONT_DEFAULT);
}

}  // namespace
