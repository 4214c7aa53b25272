/*
 * Drives the pointer by running xdotool as a separate program, and turns the FLTK loop in short
 * waits so the window under test can react. A click or press moves first and gives up if the move
 * fails.
 */
#include "PointerDriver.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include "Spawn.h"

namespace wintest {

bool Xdo(const std::vector<std::string>& words) {
  // Makes the X server finish what FLTK has buffered, such as showing a window, before another
  // client sends pointer input to it.
  if (fl_display) XSync(fl_display, False);
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), words.begin(), words.end());
  return quvo_test::Spawn(argv) == 0;
}

bool MoveTo(int x, int y) {
  return Xdo({"mousemove", std::to_string(x), std::to_string(y)});
}

bool Click(int x, int y) {
  return MoveTo(x, y) && Xdo({"click", "1"});
}

bool Press(int x, int y) { return MoveTo(x, y) && Xdo({"mousedown", "1"}); }

bool Release() { return Xdo({"mouseup", "1"}); }

bool PumpUntil(const std::function<bool()>& pred, int passes) {
  for (int i = 0; i < passes; ++i) {
    if (pred()) return true;
    Fl::wait(0.02);
  }
  // Catches a condition met during the last wait; with passes at 0 this is the one check made.
  return pred();
}

void Pump(int passes) {
  if (fl_display) XSync(fl_display, False);
  for (int i = 0; i < passes; ++i) Fl::wait(0.01);
}

}  // namespace wintest
