// Saves a PNG of the whole X display (the test's private Xvfb) under
// QUVO_SCREENSHOT_DIR, so a person can look at what a GUI test showed.
#pragma once

#include <string>

namespace quvo_test {

// Returns the PNG's path, or "" when no display or no xwd/convert is there.
std::string SaveScreenshot(const std::string& name);

}  // namespace quvo_test
