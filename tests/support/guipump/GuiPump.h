// Lets shown windows settle: each round flushes the toolkit's drawing, waits
// until the X server has handled every request, then runs FLTK's event loop
// briefly, so maps, exposes and timers are done before the test looks.
#pragma once

namespace quvo_test {

void Settle(int rounds = 8);

}  // namespace quvo_test
