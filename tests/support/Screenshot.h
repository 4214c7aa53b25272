// Saves a PNG of the whole X display (the test's private Xvfb) under
// QUVO_SCREENSHOT_DIR, so a person can look at what a GUI test showed.
#pragma once

#include <string>
#include <vector>

namespace quvo_test {

// Returns the PNG's path, or "" when no display or no xwd/convert is there.
std::string SaveScreenshot(const std::string& name);

// The pixels of a saved screenshot, for tests that check what was drawn.
class ScreenPixels {
 public:
  // Reads the PNG (through convert); false when it cannot be read.
  bool Load(const std::string& png);
  int width() const { return w_; }
  int height() const { return h_; }
  // 0xRRGGBB of the pixel; 0xFF000000 outside the picture.
  unsigned int At(int x, int y) const;

 private:
  int w_ = 0;
  int h_ = 0;
  std::vector<unsigned char> rgb_;
};

}  // namespace quvo_test
