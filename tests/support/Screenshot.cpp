#include "Screenshot.h"

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quvo_test {
namespace {
int Spawn(std::vector<std::string> argv) {
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::vector<char*> a;
    for (auto& s : argv) a.push_back(&s[0]);
    a.push_back(nullptr);
    ::execvp(a[0], a.data());
    ::_exit(127);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}
}  // namespace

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
