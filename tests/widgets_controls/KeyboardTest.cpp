// The soft keyboard and the touch fields that open it, typed on by synthetic
// touches at the key centres while the keyboard's own loop runs.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>

#include <string>
#include <vector>

#include "CtlGui.h"
#include "MwInput.h"
#include "MwSecretInput.h"
#include "SoftKeyBoard.h"
#include "Spawn.h"
#include "TempRoot.h"

namespace {

using ctl_test::Script;

// Centre of character key i (rows of ten, 76 x 52 from (20, 103)).
void CharKey(int i, int* x, int* y) {
  *x = 20 + 76 * (i % 10) + 38;
  *y = 103 + 52 * (i / 10) + 26;
}

// Finds a key by its lower-case label, so TapChar('q') hits the same key with caps lock on and
// then types Q. Returns -1 for a character without a key; callers do not check this, so pass only
// characters that have one.
int IndexOf(char c) {
  for (int i = 0; i < SoftKeyBoard::kCharKeys; ++i) {
    if (SoftKeyBoard::_key_lowercase[i][0] == c) return i;
  }
  return -1;
}

// A point in the keyboard window. The constants below add half a key's size to its top-left
// corner: OK at (590, 311), 190 by 104, is touched at (685, 363).
struct Spot {
  int x, y;
};
const Spot kBackspace{470 + 75, 46 + 26};
const Spot kClr{630 + 75, 46 + 26};
const Spot kExit{400 + 95, 311 + 52};
const Spot kOk{590 + 95, 311 + 52};
const Spot kCaps{20 + 76, 363 + 26};
const Spot kSpace{172 + 114, 363 + 26};

// The modal window is looked up at the moment of the tap, so this may run only from a script step
// while the keyboard is open.
void Tap(const Spot& s) { ctl_test::Click(ctl_test::Modal(), s.x, s.y); }

void TapChar(char c) {
  int x = 0;
  int y = 0;
  CharKey(IndexOf(c), &x, &y);
  ctl_test::Click(ctl_test::Modal(), x, y);
}

// Gives null when nothing modal is open or when the modal window is not a soft keyboard.
SoftKeyBoard* Open() { return dynamic_cast<SoftKeyBoard*>(ctl_test::Modal()); }

class KeyboardTest : public ::testing::Test {
 protected:
  KeyboardTest() : root_(true) {}
  quvo_test::TempRoot root_;
};

// A keyboard opened with the given steps queued; returns outcome and text.
int RunKeyboard(const std::string& title, int secret, Script& script, std::string* text,
                std::string* titleShown = nullptr) {
  // The constructor on the next line runs the keyboard's loop and returns only once it has closed,
  // so the steps must be queued and started before it.
  script.Start();
  SoftKeyBoard kb(title, secret);
  if (titleShown) *titleShown = kb.title_text() ? kb.title_text() : "";
  // The result is 1 after OK and 0 after Exit. The text was kept by the object, so it can be
  // fetched although the window has closed.
  return kb.keyboard_text(*text);
}

TEST_F(KeyboardTest, RulesOfTheKeys) {
  struct Case {
    const char* what;
    std::vector<std::function<void()>> steps;
    int result;
    std::string text;
  };
  // Each row is a complete session that must close the keyboard itself, or the loop would never
  // end. In the caps lock row the digit and the dash are typed unchanged between the two caps
  // taps, which gives "qQ1-q".
  std::vector<Case> cases = {
      {"OK with nothing typed", {[] { Tap(kOk); }}, 1, ""},
      {"typed then OK", {[] { TapChar('a'); }, [] { TapChar('1'); }, [] { Tap(kOk); }}, 1, "a1"},
      {"Exit empties", {[] { TapChar('a'); }, [] { Tap(kExit); }}, 0, ""},
      {"space and backspace",
       {[] { TapChar('x'); }, [] { Tap(kSpace); }, [] { TapChar('y'); }, [] { Tap(kBackspace); },
        [] { Tap(kOk); }},
       1,
       "x "},
      {"backspace and CLR on an empty text",
       {[] { Tap(kBackspace); }, [] { Tap(kClr); }, [] { TapChar('k'); }, [] { Tap(kOk); }},
       1,
       "k"},
      {"CLR empties",
       {[] { TapChar('k'); }, [] { Tap(kClr); }, [] { TapChar('m'); }, [] { Tap(kOk); }},
       1,
       "m"},
      {"caps lock",
       {[] { TapChar('q'); }, [] { Tap(kCaps); }, [] { TapChar('q'); }, [] { TapChar('1'); },
        [] { TapChar('-'); }, [] { Tap(kCaps); }, [] { TapChar('q'); }, [] { Tap(kOk); }},
       1,
       "qQ1-q"},
      {"hidden from outside keeps the text",
       {[] { TapChar('z'); }, [] { ctl_test::Modal()->hide(); }},
       1,
       "z"},
  };
  for (Case& c : cases) {
    // A new script for each row, as steps are used up when they run.
    Script script(0.01);
    for (auto& s : c.steps) script.Then(s);
    std::string text;
    const int result = RunKeyboard("", 0, script, &text);
    EXPECT_EQ(c.result, result) << c.what;
    EXPECT_EQ(c.text, text) << c.what;
  }
}

TEST_F(KeyboardTest, SeventyNineCharactersAtMost) {
  Script script(0.002);
  // Six taps more than the 79 that fit; the extra ones must be dropped without disturbing the
  // text. The space after them is refused too, so the limit holds for that key as well.
  for (int i = 0; i < 85; ++i) script.Then([] { TapChar('a'); });
  script.Then([] { Tap(kSpace); });
  std::string line;
  // The visible line is read before OK, while the input widget still exists, and must match the
  // returned text.
  script.Then([&line] { line = Open()->input()->value(); });
  script.Then([] { Tap(kOk); });
  std::string text;
  EXPECT_EQ(1, RunKeyboard("", 0, script, &text));
  EXPECT_EQ(std::string(79, 'a'), text);
  EXPECT_EQ(text, line);
}

TEST_F(KeyboardTest, SecretModeMasksTheLine) {
  Script script(0.1);
  int inputType = -1;
  script.Then([] { TapChar('p'); }).Then([] { TapChar('w'); });
  script.Then([&inputType] {
    // Read from inside the loop, because the widget cannot be reached once RunKeyboard() has
    // returned.
    inputType = Open()->input()->type();
    ctl_test::Settle(5);
    quvo_test::SaveScreenshot("widgets_ctl_softkeyboard_secret");
  });
  script.Then([] { Tap(kOk); });
  std::string text;
  std::string title;
  EXPECT_EQ(1, RunKeyboard("Password", 1, script, &text, &title));
  EXPECT_EQ(FL_SECRET_INPUT, inputType);
  // Only the display is masked; the caller receives the typed characters.
  EXPECT_EQ("pw", text);
  EXPECT_EQ("Password", title);  // no language loaded: the id itself
}

TEST_F(KeyboardTest, TitleFallsBackToSoftKeyBoard) {
  Script script(0.01);
  script.Then([] { Tap(kExit); });
  std::string text;
  std::string title;
  RunKeyboard("", 0, script, &text, &title);
  // An empty title is replaced by the fixed name, while any other id is shown as given.
  EXPECT_EQ("SoftKeyBoard", title);
  Script again(0.01);
  again.Then([] { Tap(kExit); });
  RunKeyboard("PatientName", 0, again, &text, &title);
  EXPECT_EQ("PatientName", title);
}

class FieldTest : public KeyboardTest {
 protected:
  void SetUp() override {
    win_ = new Fl_Double_Window(0, 0, 800, 480);
    // Both fields span y 440 to 470, so a touch at (150, 455) hits this one and (500, 455) the
    // password field.
    field_ = new widget::MwInput(100, 440, 300, 30);
    secret_ = new widget::MwSecretInput(450, 440, 300, 30);
    win_->end();
    win_->show();
    ctl_test::Settle();
    // A lambda without captures is needed to convert to a plain function pointer, so it can reach
    // the fixture only through static members.
    field_->_changed_cb = [](Fl_Widget* w, void* d) {
      ++changed_;
      changedWidget_ = w;
      changedData_ = d;
    };
    // Static members outlive a single test, so the count is reset before each one.
    changed_ = 0;
  }
  void TearDown() override { delete win_; }
  Fl_Double_Window* win_ = nullptr;
  widget::MwInput* field_ = nullptr;
  widget::MwSecretInput* secret_ = nullptr;
  static int changed_;
  static Fl_Widget* changedWidget_;
  static void* changedData_;
};
int FieldTest::changed_ = 0;
Fl_Widget* FieldTest::changedWidget_ = nullptr;
void* FieldTest::changedData_ = nullptr;

TEST_F(FieldTest, TypingQwThenOkFillsTheField) {
  field_->value("abc");
  field_->item_name("Name");
  Script script(0.05);
  std::string lineAtStart = "?";
  script.Then([&lineAtStart] { lineAtStart = Open()->input()->value(); });
  // The points are written out here instead of being looked up. q starts the second row: x = 20 +
  // 38 = 58, y = 103 + 52 + 26 = 181; w is one key of 76 further right.
  script.Then([] { ctl_test::Click(ctl_test::Modal(), 58, 181); });   // q
  script.Then([] { ctl_test::Click(ctl_test::Modal(), 134, 181); });  // w
  script.Then([] {
    ctl_test::Settle(2);
    quvo_test::SaveScreenshot("widgets_ctl_softkeyboard");
  });
  script.Then([] { ctl_test::Click(ctl_test::Modal(), 685, 363); });  // OK
  script.Start();
  ctl_test::Push(win_, 150, 455);  // returns when the keyboard has closed
  ctl_test::Release(win_, 150, 455);
  // Fails if the keyboard never opened, since the steps would then still be queued.
  EXPECT_TRUE(script.Done());
  EXPECT_EQ("", lineAtStart);  // the keyboard never starts from the old text
  EXPECT_STREQ("qw", field_->value());
  // One call for the whole entry, not one per key, with the field passed both as widget and as
  // data.
  EXPECT_EQ(1, changed_);
  EXPECT_EQ(field_, changedWidget_);
  EXPECT_EQ(field_, changedData_);
  // The focus returns to the field after the keyboard has gone.
  EXPECT_EQ(field_, Fl::focus());
}

TEST_F(FieldTest, ExitLeavesTheOldText) {
  field_->value("abc");
  Script script(0.05);
  // x is typed first, so there is an entry that Exit has to throw away.
  script.Then([] { TapChar('x'); }).Then([] { Tap(kExit); });
  script.Start();
  ctl_test::Push(win_, 150, 455);
  ctl_test::Release(win_, 150, 455);
  EXPECT_STREQ("abc", field_->value());
  EXPECT_EQ(0, changed_);
  EXPECT_EQ(field_, Fl::focus());
}

TEST_F(FieldTest, OkWithNothingTypedEmptiesTheField) {
  field_->value("abc");
  Script script(0.05);
  script.Then([] { Tap(kOk); });
  script.Start();
  ctl_test::Push(win_, 150, 455);
  ctl_test::Release(win_, 150, 455);
  // OK accepts even an empty line, so the old text is replaced and the change reported, unlike
  // Exit.
  EXPECT_STREQ("", field_->value());
  EXPECT_EQ(1, changed_);
}

TEST_F(FieldTest, PasswordFieldOpensWhenTheFingerIsLifted) {
  Script script(0.05);
  // Starts as true, so the check below passes only if the push was really examined.
  bool openOnPush = true;
  std::string title;
  script.Then([&title] { title = Open()->title_text(); });
  script.Then([] { TapChar('s'); }).Then([] { TapChar('3'); }).Then([] { Tap(kOk); });
  ctl_test::Push(win_, 500, 455);
  openOnPush = ctl_test::Modal() != nullptr;
  // Started after the push because this field opens its keyboard on release. Steps started sooner
  // could run with no keyboard there and call through a null Open().
  script.Start();
  ctl_test::Release(win_, 500, 455);
  EXPECT_FALSE(openOnPush);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ("Password", title);
  EXPECT_STREQ("s3", secret_->value());
  EXPECT_EQ(FL_SECRET_INPUT, secret_->type());
}

TEST_F(FieldTest, AnEntryForAFieldThatIsNoLongerItsTargetIsDropped) {
  field_->value("abc");
  // The keyboard's result goes to the field named by _input. With none set, the text confirmed by
  // OK is discarded and no change is reported.
  field_->_input = nullptr;
  Script script(0.05);
  script.Then([] { TapChar('x'); }).Then([] { Tap(kOk); });
  script.Start();
  ctl_test::Push(win_, 150, 455);
  ctl_test::Release(win_, 150, 455);
  EXPECT_STREQ("abc", field_->value());
  EXPECT_EQ(0, changed_);
}

TEST_F(FieldTest, AFieldDeletedWhileItsKeyboardIsOpenIsLeftAlone) {
  Script script(0.05);
  // The step captures a local copy of the pointer, as the fixture's member is cleared further
  // down.
  widget::MwInput* field = field_;
  script.Then([field] { delete field; }).Then([] { TapChar('x'); }).Then([] { Tap(kOk); });
  script.Start();
  // Called directly, without a touch. The field is deleted while this call is still in the
  // keyboard's loop, so after the loop it must not use the field again.
  widget::MwInput::kb_cb(field_, field_);
  // The pointer is dangling by now. The window is unaffected, because a deleted child removes
  // itself from its parent.
  field_ = nullptr;
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(0, changed_);
}

// Real X input on the test's display (xdotool): pointer clicks on the
// on-screen keys and key strokes of a physical keyboard, mixed. Whatever way
// the text got into the line, the field receives exactly what the line showed.
bool Xdo(const std::vector<std::string>& words) {
  // Waits until the X server has handled all earlier requests, such as showing the keyboard,
  // before another process sends input to it. There is no display connection to sync before FLTK
  // has opened one.
  if (fl_display) XSync(fl_display, False);
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), words.begin(), words.end());
  return quvo_test::Spawn(argv) == 0;
}
// The keyboard sits at the screen's origin, so its points are screen points.
void RealTapChar(char c) {
  // Same key centres as TapChar(), but the click travels through the X server and reaches the
  // keyboard as an ordinary event.
  int x = 0;
  int y = 0;
  CharKey(IndexOf(c), &x, &y);
  Xdo({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}
void RealTap(const Spot& s) {
  Xdo({"mousemove", std::to_string(s.x), std::to_string(s.y), "click", "1"});
}
// The delay is in milliseconds between key strokes, so 85 characters take about 1.7 seconds.
void RealType(const std::string& text) { Xdo({"type", "--delay", "20", text}); }
void RealKey(const std::string& key) { Xdo({"key", key}); }

// expected is compared twice, with the line shown before OK and with the field afterwards.
struct TypedCase {
  const char* what;
  bool secret;
  std::vector<std::function<void()>> steps;
  std::string expected;
};

TEST_F(FieldTest, TextTypedOnAPhysicalKeyboardIsWhatOkReturns) {
  // Two rows traced: a, Bc and 3 give "aBc3", the physical backspace leaves "aBc", and x makes
  // "aBcx". In the password row CLR removes "zz", then "k9q" loses its q and m makes "k9m".
  const std::vector<TypedCase> cases = {
      {"typed keys only", false, {[] { RealType("Rex7"); }}, "Rex7"},
      {"typed keys only, password", true, {[] { RealType("pw42"); }}, "pw42"},
      {"on-screen keys only", false, {[] { RealTapChar('a'); }, [] { RealTapChar('1'); }}, "a1"},
      {"mixed, with the physical backspace",
       false,
       {[] { RealTapChar('a'); }, [] { RealType("Bc"); }, [] { RealTapChar('3'); },
        [] { RealKey("BackSpace"); }, [] { RealTapChar('x'); }},
       "aBcx"},
      {"mixed, password, on-screen backspace and CLR",
       true,
       {[] { RealType("zz"); }, [] { RealTap(kClr); }, [] { RealType("k9"); }, [] { RealTapChar('q'); },
        [] { RealTap(kBackspace); }, [] { RealType("m"); }},
       "k9m"},
      {"typed beyond the limit", false, {[] { RealType(std::string(85, 'b')); }}, std::string(79, 'b')},
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.what);
    Fl_Input* target = c.secret ? static_cast<Fl_Input*>(secret_) : static_cast<Fl_Input*>(field_);
    // A known old value, so a field that was never written to cannot pass.
    target->value("old");
    std::string line = "?";
    // The input sent by a step is handled by the keyboard's loop after that step returns, so the
    // gap is longer than with synthetic touches.
    Script script(0.3);
    // The pointer over the keyboard, so the key strokes reach its window.
    script.Then([] { Xdo({"mousemove", "400", "15"}); });
    for (const auto& step : c.steps) script.Then(step);
    script.Then([&line] { line = Open()->input()->value(); });
    script.Then([] { RealTap(kOk); });
    // Started before both events: the plain field opens its keyboard on the push and the password
    // field on the release, and the steps must be ready for either.
    script.Start();
    const int at = c.secret ? 500 : 150;
    ctl_test::Push(win_, at, 455);  // returns when the keyboard has closed
    ctl_test::Release(win_, at, 455);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(c.expected, line);
    // A null value is compared as an empty string, since building a std::string from null is
    // undefined.
    EXPECT_EQ(c.expected, target->value() ? std::string(target->value()) : std::string());
  }
}

}  // namespace
