// The password lines never hold text that is not well-formed UTF-8: FLTK 1.3's
// secret input loops for ever laying out a stray continuation byte, so each
// case runs in a child of its own with an alarm; a hang is a failure.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <unistd.h>

#include <string>

#include "GuardedSecretInput.h"
#include "InChild.h"
#include "MwSecretInput.h"

namespace {

struct Case {
  const char* what;
  std::string given;
  std::string kept;
};

const Case kCases[] = {
    {"cut three-byte character", "pw\xE4\xB8", "pw"},
    {"stray continuation bytes", "\x80\xBF" "ab", "ab"},
    {"continuation after ASCII", "a\xB8" "b", "ab"},
    {"overlong and surrogate", "x\xC0\xAF\xED\xA0\x80y", "xy"},
    {"well-formed text stays", "p\xC3\xA4\xE4\xB8\xAD!", "p\xC3\xA4\xE4\xB8\xAD!"},
    {"plain", "804719", "804719"},
};

// Sets the text through the base class, as any caller may, then draws and
// sends the line an event.
template <typename Line>
void ShowAndPoke(const Case& c) {
  alarm(20);
  Fl_Double_Window win(0, 0, 400, 100);
  Line* line = new Line(10, 10, 300, 40);
  win.end();
  win.show();
  Fl_Input* base = line;
  // With the focus the line lays out its text at the cursor: where an
  // unguarded line hangs.
  line->take_focus();
  base->value(c.given.data(), static_cast<int>(c.given.size()));
  line->redraw();
  for (int i = 0; i < 5; ++i) Fl::check();
  EXPECT_EQ(std::string(line->value(), static_cast<size_t>(line->size())), c.kept) << c.what << " (drawn)";
  base->value(c.given.data(), static_cast<int>(c.given.size()));
  line->handle(FL_FOCUS);
  line->position(line->size());
  line->redraw();
  for (int i = 0; i < 5; ++i) Fl::check();
  EXPECT_EQ(std::string(line->value(), static_cast<size_t>(line->size())), c.kept) << c.what << " (event)";
  win.hide();
  Fl::check();
  alarm(0);
}

TEST(SecretInput, GuardedLineKeepsOnlyWellFormedText) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    quvo_test::InChild([&] { ShowAndPoke<widget::GuardedSecretInput>(c); });
  }
}

TEST(SecretInput, PasswordFieldIsGuarded) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    quvo_test::InChild([&] { ShowAndPoke<widget::MwSecretInput>(c); });
  }
}

}  // namespace
