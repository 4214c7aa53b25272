// Real pointer events on the test's X display, through xdotool, and helpers to
// let the FLTK loop take them in.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace wintest {

// Runs xdotool with the given words; true when it exited 0.
bool Xdo(const std::vector<std::string>& words);
bool MoveTo(int x, int y);
bool Click(int x, int y);
bool Press(int x, int y);
bool Release();
// Lets FLTK process events until pred holds (or a generous pass count runs out).
bool PumpUntil(const std::function<bool()>& pred, int passes = 400);
// Processes whatever is queued, a few passes.
void Pump(int passes = 20);

}  // namespace wintest
