#include "Screenshot.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "Spawn.h"

namespace quvo_test {

std::string SaveScreenshot(const std::string& name) {
  if (std::getenv("DISPLAY") == nullptr) return "";
  const char* dir = std::getenv("QUVO_SCREENSHOT_DIR");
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

}  // namespace quvo_test
