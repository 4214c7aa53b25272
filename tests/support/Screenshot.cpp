/*
 * Photographs the X display by running xwd and then convert, and reads a PNG back by having
 * convert turn it into a PPM that is parsed here. Both ways go through an intermediate file beside
 * the PNG. At gives pixels only after a Load that succeeded.
 */
#include "Screenshot.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <unistd.h>

#include "Spawn.h"

namespace quvo_test {

std::string SaveScreenshot(const std::string& name) {
  if (std::getenv("DISPLAY") == nullptr) return "";
  const char* dir = std::getenv("QUVO_SCREENSHOT_DIR");
  // An unset or empty variable means a folder below the working directory.
  std::string d = dir && *dir ? dir : "screenshots";
  std::error_code ec;
  std::filesystem::create_directories(d, ec);
  std::string xwd = d + "/" + name + ".xwd";
  std::string png = d + "/" + name + ".png";
  if (Spawn({"xwd", "-root", "-silent", "-out", xwd}) != 0) return "";
  int rc = Spawn({"convert", "xwd:" + xwd, "png:" + png});
  ::unlink(xwd.c_str());
  return rc == 0 ? png : "";
}

bool ScreenPixels::Load(const std::string& png) {
  // Emptied first, so after a failed load At gives its outside value for every position.
  w_ = h_ = 0;
  rgb_.clear();
  const std::string ppm = png + ".ppm";
  if (Spawn({"convert", png, "-depth", "8", "ppm:" + ppm}) != 0) return false;
  std::ifstream in(ppm, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ::unlink(ppm.c_str());
  // Binary PPM: "P6", width, height, maximum value (comment lines may come
  // between), one white-space byte, then the data.
  size_t at = 0;
  auto token = [&bytes, &at]() {
    for (;;) {
      while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
      if (at < bytes.size() && bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
        continue;
      }
      break;
    }
    size_t from = at;
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    return bytes.substr(from, at - from);
  };
  const std::string magic = token();
  const int w = std::atoi(token().c_str());
  const int h = std::atoi(token().c_str());
  const int maxval = std::atoi(token().c_str());
  if (magic != "P6" || maxval != 255 || w <= 0 || h <= 0) return false;
  // at stands on the single white-space byte after the maximum value. With the header "P6\n4
  // 2\n255\n" it is 10, so the data starts at 11 and needs 4 * 2 * 3 = 24 bytes.
  const size_t start = at + 1;
  const size_t need = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
  if (bytes.size() < start + need) return false;
  rgb_.assign(bytes.begin() + static_cast<long>(start), bytes.begin() + static_cast<long>(start + need));
  w_ = w;
  h_ = h;
  return true;
}

unsigned int ScreenPixels::At(int x, int y) const {
  // No pixel can equal this value, since a pixel's top byte is 0.
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0xFF000000u;
  // Rows follow each other without padding: in a picture 4 wide, pixel (1, 2) starts at (2 * 4 +
  // 1) * 3 = 27.
  const unsigned char* p = &rgb_[(static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 3];
  return (static_cast<unsigned int>(p[0]) << 16) | (static_cast<unsigned int>(p[1]) << 8) | p[2];
}

}  // namespace quvo_test
