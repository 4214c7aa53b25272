// The keyboard window on the test's X display, driven by real pointer clicks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <FL/Fl.H>

#include "KeyboardWidget.h"
#include "Screenshot.h"

using widget::KeyboardWidget;

namespace {

// Drives the one shared keyboard window with pointer clicks sent through xdotool and checks what
// reaches its display. get_instance hands out the same object again, so the fixture's SetUp first
// brings its type, limit, caps state, text and visibility back to known values. Click finds a key
// by its label, works out its place on the screen, runs the tool and then pumps the FLTK event
// loop, so that the key has been handled before the test reads the text. Where many presses or an
// exact state are wanted, the tests use the key's callback or the window's setters directly.
void Pump(int rounds = 6) {
  for (int i = 0; i < rounds; ++i) Fl::wait(0.02);
}

// Searches the window's direct children by their current label, so after Caps a letter must be
// asked for in lower case. Children without a label are skipped because strcmp cannot take null.
// The cast is unchecked: pass only labels that belong to buttons.
Fl_Button* Key(KeyboardWidget* kb, const char* label) {
  for (int i = 0; i < kb->children(); ++i) {
    Fl_Widget* w = kb->child(i);
    if (w->label() != nullptr && std::strcmp(w->label(), label) == 0) return static_cast<Fl_Button*>(w);
  }
  return nullptr;
}

// Moves the pointer to the key's centre and clicks, as an operator would.
void Click(KeyboardWidget* kb, const char* label) {
  Fl_Button* key = Key(kb, label);
  ASSERT_NE(key, nullptr) << label;
  // A child's position is relative to its window, so the window's own origin is added to get
  // screen coordinates. "Caps" at 100,53 and 80x40 in a window at 100,60 gives x = 100 + 100 + 40
  // = 240 and y = 60 + 53 + 20 = 133.
  int x = kb->x() + key->x() + key->w() / 2;
  int y = kb->y() + key->y() + key->h() / 2;
  std::string cmd = "xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  Pump();
}

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    kb_ = KeyboardWidget::get_instance(100, 60, KeyboardWidget::kWidth, KeyboardWidget::kHeight);
    ASSERT_NE(kb_, nullptr);
    kb_->set_output_type(widget::CHARACTER_ALL);
    kb_->set_output_num(25);
    // Goes through the key's callback because set_caps would change the state but leave lower-case
    // labels, and Click(kb_, "A") would then find no key.
    if (kb_->caps() == widget::CAPS_LOWER) Key(kb_, "Caps")->do_callback();
    kb_->clear();
    // Shown reads the display and not text(), so the display is emptied too.
    kb_->display()->value("");
    kb_->show();
    // Gives the window at most 50 waits of up to 0.02 s, about one second, to become visible.
    for (int i = 0; i < 50 && !kb_->visible(); ++i) Fl::wait(0.02);
    Pump(10);
  }
  std::string Shown() const { return kb_->display()->value(); }
  KeyboardWidget* kb_ = nullptr;
};

TEST_F(Keyboard, LayoutAndInitialValues) {
  EXPECT_EQ(kb_->w(), 450);
  EXPECT_EQ(kb_->h(), 300);
  EXPECT_STREQ(kb_->label(), "Keyboard");
  // Positions are relative to the window. Keys in a row touch: ten digits 40 wide run from x = 30
  // to 30 + 9 * 40 = 390, and the space key at 325 follows "M" at 285.
  struct Place {
    const char* label;
    int x, y, w, h;
  } places[] = {{"Caps", 100, 53, 80, 40}, {"Bksp", 180, 53, 80, 40}, {"Enter", 260, 53, 80, 40},
                {"1", 30, 109, 40, 40},    {"0", 390, 109, 40, 40},   {"Q", 30, 149, 40, 40},
                {"P", 390, 149, 40, 40},   {"A", 45, 189, 40, 40},    {"L", 365, 189, 40, 40},
                {"Z", 45, 229, 40, 40},    {"M", 285, 229, 40, 40},   {" ", 325, 229, 80, 40}};
  for (const Place& p : places) {
    Fl_Button* key = Key(kb_, p.label);
    ASSERT_NE(key, nullptr) << p.label;
    EXPECT_EQ(key->x(), p.x) << p.label;
    EXPECT_EQ(key->y(), p.y) << p.label;
    EXPECT_EQ(key->w(), p.w) << p.label;
    EXPECT_EQ(key->h(), p.h) << p.label;
  }
  EXPECT_EQ(Key(kb_, "Enter")->labelcolor(), FL_RED);
  EXPECT_EQ(Key(kb_, "Bksp")->color(), FL_WHITE);
  EXPECT_EQ(static_cast<int>(Key(kb_, "0")->align()), 20);
  EXPECT_STREQ(kb_->display()->label(), "Password:");
  EXPECT_EQ(kb_->display()->x(), 100);
  EXPECT_EQ(kb_->display()->y(), 13);
  EXPECT_EQ(kb_->output_num(), 25);
  EXPECT_STREQ(kb_->text(), "");
  EXPECT_EQ(kb_->letter_key('q'), Key(kb_, "Q"));
}

TEST_F(Keyboard, ClicksTypeIntoTheDisplay) {
  Click(kb_, "A");
  Click(kb_, "B");
  Click(kb_, "1");
  EXPECT_EQ(Shown(), "AB1");
  Click(kb_, " ");
  EXPECT_EQ(Shown(), "AB1 ");
  quvo_test::SaveScreenshot("periphery_keyboard_typed");
  Click(kb_, "Bksp");
  Click(kb_, "Bksp");
  EXPECT_EQ(Shown(), "AB");
}

TEST_F(Keyboard, OutputTypeFiltersKeys) {
  kb_->set_output_type(widget::CHARACTER_DIGIT);
  Click(kb_, "Q");
  Click(kb_, " ");
  Click(kb_, "7");
  EXPECT_EQ(Shown(), "7");
  kb_->set_output_type(widget::CHARACTER_LETTER);
  Click(kb_, "3");
  Click(kb_, " ");
  Click(kb_, "M");
  EXPECT_EQ(Shown(), "7M");
  // The type filters new presses only; the "7M" typed under the earlier types stays.
  kb_->set_output_type(static_cast<widget::CharacterType>(9));  // any other value: every key
  Click(kb_, " ");
  EXPECT_EQ(Shown(), "7M ");
}

TEST_F(Keyboard, TheLimitLetsOneMoreCharacterIn) {
  // The limit is compared with the length before the press: at 25 a character still goes in, at 26
  // it does not.
  Fl_Button* x = Key(kb_, "X");
  for (int i = 0; i < 25; ++i) x->do_callback();
  EXPECT_EQ(Shown().size(), 25u);
  Click(kb_, "Y");  // the 26th is still taken
  EXPECT_EQ(Shown().size(), 26u);
  Click(kb_, "Z");  // the 27th is not
  EXPECT_EQ(Shown(), std::string(25, 'X') + "Y");

  // A limit larger than the text's room is held to it.
  kb_->clear();
  kb_->set_output_num(100000);
  // Proves the bound only while kMaxText is not above 400.
  for (int i = 0; i < 400; ++i) x->do_callback();
  EXPECT_EQ(Shown().size(), static_cast<size_t>(KeyboardWidget::kMaxText));
  kb_->set_output_num(0);  // below the least limit of 1
  EXPECT_EQ(kb_->output_num(), 1);
}

TEST_F(Keyboard, BackspaceOnAnEmptyTextKeepsItEmpty) {
  Click(kb_, "Bksp");
  EXPECT_EQ(Shown(), "");
  EXPECT_STREQ(kb_->text(), "");
}

TEST_F(Keyboard, CapsSwapsTheLetterLabels) {
  Click(kb_, "Caps");
  EXPECT_EQ(kb_->caps(), widget::CAPS_LOWER);
  EXPECT_STREQ(kb_->letter_key('A')->label(), "a");
  EXPECT_STREQ(kb_->letter_key('Z')->label(), "z");
  quvo_test::SaveScreenshot("periphery_keyboard_lower");
  // The key is now labelled "q", so Click must ask for the lower-case label. The digit labels stay
  // as they were.
  Click(kb_, "q");
  Click(kb_, "2");
  EXPECT_EQ(Shown(), "q2");
  Click(kb_, "Caps");
  EXPECT_EQ(kb_->caps(), widget::CAPS_UPPER);
  EXPECT_STREQ(kb_->letter_key('q')->label(), "Q");
  Click(kb_, "Q");
  EXPECT_EQ(Shown(), "q2Q");
  // set_caps only records the state.
  kb_->set_caps(widget::CAPS_LOWER);
  // State and labels now disagree. A later SetUp in the same process sees CAPS_LOWER and runs the
  // Caps callback.
  EXPECT_STREQ(kb_->letter_key('A')->label(), "A");
}

TEST_F(Keyboard, EnterHidesAndEmptiesForTheNextUse) {
  Click(kb_, "K");
  Click(kb_, "Enter");
  EXPECT_FALSE(kb_->visible());
  EXPECT_STREQ(kb_->text(), "");
  EXPECT_EQ(Shown(), "");
  kb_->show();
  Pump(10);
  Click(kb_, "J");
  EXPECT_EQ(Shown(), "J");
}

TEST_F(Keyboard, DragAndDropIsSwallowed) {
  // The four drag-and-drop events have consecutive numbers in FLTK, and a result of 1 tells it
  // that the event was used.
  for (int e = FL_DND_ENTER; e <= FL_DND_RELEASE; ++e) EXPECT_EQ(kb_->handle(e), 1) << e;
  EXPECT_EQ(Shown(), "");
}

TEST_F(Keyboard, TheSharedWindowIsMovedAndResized) {
  KeyboardWidget* again = KeyboardWidget::get_instance(200, 100, 400, 280);
  EXPECT_EQ(again, kb_);
  Pump();
  EXPECT_EQ(kb_->x(), 200);
  EXPECT_EQ(kb_->y(), 100);
  EXPECT_EQ(kb_->w(), 400);
  EXPECT_EQ(kb_->h(), 280);
  // Puts the usual place and size back, since the window outlives this test.
  KeyboardWidget::get_instance(100, 60, KeyboardWidget::kWidth, KeyboardWidget::kHeight);
  Pump();
  EXPECT_EQ(kb_->w(), 450);
}

}  // namespace
