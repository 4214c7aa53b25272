// The shown window of a kind, for tests that answer a window the program
// opened and waits on.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace quvo_test {

// The topmost shown window of type W, or null; null too while a modal box is
// up, since the box takes the taps until it is answered.
template <class W>
W* ShownWindow() {
  if (Fl::modal() != nullptr) return nullptr;
  for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
    if (auto* found = dynamic_cast<W*>(w)) return found;
  return nullptr;
}

}  // namespace quvo_test
