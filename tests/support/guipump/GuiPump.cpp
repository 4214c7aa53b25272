/*
 * Repeats drawing, server sync and event handling, since handled events can cause new drawing.
 */
#include "GuiPump.h"

#include <FL/Fl.H>
#include <FL/x.H>

namespace quvo_test {

void Settle(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    Fl::flush();
    if (fl_display) XSync(fl_display, False);
    Fl::wait(0.02);
  }
}

}  // namespace quvo_test
