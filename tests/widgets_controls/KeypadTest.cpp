// The numeric keypad's shape rules, typed by synthetic touches on its keys.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <cstring>
#include <string>
#include <vector>

#include "CtlGui.h"
#include "MwNumInput.h"
#include "NumKeyBoard.h"
#include "TempRoot.h"

namespace {

using ctl_test::Script;

// Looks the label up in the keypad's own table and turns its index into a point: four columns 70
// pixels apart, rows 60 apart. Index 5 is column 1, row 1, so the click goes to x = 20 + 70 + 35 =
// 125 and y = 62 + 57 + 60 + 30 = 209. An unknown label records a failure and clicks nothing.
void TapKey(const std::string& label) {
  for (int i = 0; i < NumKeyBoard::kKeyCount; ++i) {
    if (label != NumKeyBoard::_pKeyLabel[i]) continue;
    const int x = 20 + 70 * (i % 4) + 35;
    // Index 11 is clicked at y = 62 + 57 + 120 + 60 = 299, on the line between rows 2 and 3, so
    // that key has to reach into both.
    const int y = 62 + 57 + 60 * (i / 4) + (i == 11 ? 60 : 30);
    ctl_test::Click(ctl_test::Modal(), x, y);
    return;
  }
  ADD_FAILURE() << "no key " << label;
}

void TapExit() { ctl_test::Click(ctl_test::Modal(), 160, 389); }

// Null when the modal window is not a keypad. The steps below use the result unchecked, so they
// must run while the keypad is up.
NumKeyBoard* Open() { return dynamic_cast<NumKeyBoard*>(ctl_test::Modal()); }

class KeypadTest : public ::testing::Test {
 protected:
  KeypadTest() : root_(true) {}
  quvo_test::TempRoot root_;
};

struct Case {
  int precision;  // -1: none set
  std::vector<std::string> keys;
  std::string display;  // shown before OK
  std::string text;     // read after OK
};

TEST_F(KeypadTest, ShapeRules) {
  const std::vector<Case> cases = {
      {-1, {}, "0", "0"},
      {-1, {"0"}, "0", "0"},
      {-1, {"5", "0"}, "50", "50"},
      {-1, {"."}, "0.", "0."},
      {-1, {".", "."}, "0.", "0."},
      {-1, {".", "0", "5"}, "0.05", "0.05"},
      {-1, {"1", "2", "."}, "12.", "12."},
      {-1, {"1", ".", "2", "3", "4", "5", "6"}, "1.23456", "1.23456"},
      {2, {"1", ".", "2", "3", "4"}, "1.23", "1.23"},
      {2, {"1", ".", "2", "5"}, "1.25", "1.25"},
      {0, {"1", ".", "5"}, "15", "15"},
      {0, {"."}, "0", "0"},
      {-1, {"5", "+/-"}, "-5", "-5"},
      {-1, {"5", "+/-", "+/-"}, "5", "5"},
      {-1, {"+/-"}, "0", "0"},
      {-1, {"5", "+/-", "@<-"}, "0", "0"},
      {-1, {".", "@<-", "."}, "0.", "0."},
      {-1, {"1", "2", "@<-"}, "1", "1"},
      {-1, {"1", "2", "CLR", "3"}, "3", "3"},
      {-1, {".", "+/-"}, "-0.", "00."},
      {-1, std::vector<std::string>(15, "1"), std::string(14, '1'), std::string(14, '1')},
      {-1, [] {
         // Fourteen characters fill the display, so the sign key finds no room for a minus.
         std::vector<std::string> k(14, "9");
         k.push_back("+/-");
         return k;
       }(),
       std::string(14, '9'), std::string(14, '9')},
      {-1, [] {
         // The minus takes the fourteenth place and the last 9 is dropped: the limit counts
         // characters, not digits.
         std::vector<std::string> k(13, "9");
         k.push_back("+/-");
         k.push_back("9");
         return k;
       }(),
       "-" + std::string(13, '9'), "-" + std::string(13, '9')},
  };
  for (const Case& c : cases) {
    // The script is filled and started before the keypad exists, because keyboard_text returns
    // only once the keypad is answered and the steps run inside that call.
    Script script(0.005);
    for (const std::string& k : c.keys) script.Then([k] { TapKey(k); });
    std::string display;
    // Has to come before OK, while the keypad is still the modal window.
    script.Then([&display] { display = Open()->input()->value(); });
    script.Then([] { TapKey("OK"); });
    script.Start();
    std::string text;
    int result = -1;
    // Zero is a real precision (1 . 5 gives 15), so "none" needs a negative value and the
    // constructor that takes no precision.
    if (c.precision >= 0) {
      NumKeyBoard pad(static_cast<unsigned>(c.precision), "", "");
      result = pad.keyboard_text(text);
    } else {
      NumKeyBoard pad("", "");
      result = pad.keyboard_text(text);
    }
    std::string what;
    for (const std::string& k : c.keys) what += k + " ";
    EXPECT_TRUE(script.Done()) << what;
    EXPECT_EQ(1, result) << what;
    EXPECT_EQ(c.display, display) << what << "(precision " << c.precision << ")";
    EXPECT_EQ(c.text, text) << what << "(precision " << c.precision << ")";
  }
}

// Two digits are typed first, so the final "0" shows that leaving drops the number.
TEST_F(KeypadTest, ExitGivesZeroAndTheTitleFallsBack) {
  Script script(0.1);
  std::string title;
  script.Then([] { TapKey("1"); }).Then([] { TapKey("2"); });
  script.Then([&title] {
    title = Open()->title_text();
    ctl_test::Settle(5);
    quvo_test::SaveScreenshot("widgets_ctl_keypad");
  });
  script.Then([] { TapExit(); });
  script.Start();
  NumKeyBoard pad("", "");
  std::string text;
  EXPECT_EQ(0, pad.keyboard_text(text));
  EXPECT_EQ("0", text);
  EXPECT_EQ("NumKey", title);
}

// Hiding the keypad counts as OK: the result is 1 and the typed 7 is kept, whereas the exit key
// gives 0.
TEST_F(KeypadTest, HiddenFromOutsideKeepsTheNumber) {
  Script script(0.01);
  script.Then([] { TapKey("7"); }).Then([] { ctl_test::Modal()->hide(); });
  script.Start();
  NumKeyBoard pad("", "Volume");
  std::string text;
  EXPECT_EQ(1, pad.keyboard_text(text));
  EXPECT_EQ("7", text);
  EXPECT_STREQ("Volume", pad.title_text());
}

class NumFieldTest : public KeypadTest {
 protected:
  void SetUp() override {
    win_ = new Fl_Double_Window(0, 0, 800, 480);
    // Made between the window's constructor and end(), so the field becomes a child of win_ and is
    // deleted with it.
    field_ = new widget::MwNumInput(400, 440, 200, 30);
    win_->end();
    win_->show();
    ctl_test::Settle();
  }
  void TearDown() override { delete win_; }
  // The push itself runs the keypad and comes back after OK, so the steps must be queued before
  // it.
  std::string Type(const std::vector<std::string>& keys) {
    Script script(0.02);
    for (const std::string& k : keys) script.Then([k] { TapKey(k); });
    script.Then([] { TapKey("OK"); });
    script.Start();
    ctl_test::Push(win_, 450, 455);  // opens on the push
    ctl_test::Release(win_, 450, 455);
    EXPECT_TRUE(script.Done());
    return field_->value();
  }
  Fl_Double_Window* win_ = nullptr;
  widget::MwNumInput* field_ = nullptr;
};

TEST_F(NumFieldTest, OkWithNothingTypedPutsZero) {
  field_->value("12");
  EXPECT_EQ("0", Type({}));
}

TEST_F(NumFieldTest, PrecisionIsPassedToTheKeypad) {
  EXPECT_EQ("1.2345", Type({"1", ".", "2", "3", "4", "5"}));
  // With precision 0 the point key is ignored, so 1 . 5 reads 15.
  field_->SetPrecision(0);
  EXPECT_EQ("15", Type({"1", ".", "5"}));
  field_->SetPrecision(2);
  EXPECT_EQ("1.23", Type({"1", ".", "2", "3", "4"}));
}

}  // namespace
