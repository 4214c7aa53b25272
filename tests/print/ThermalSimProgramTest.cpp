// The thermal printer simulator as a program (what the run command attaches):
// it links its pty at the root's port, answers the device, and saves each
// print-out as a PNG of 384 dots a row.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <cstdlib>
#include <string>

#include "BusRecorder.h"
#include "TempRoot.h"
#include "ThermosPrinterDevice.h"

namespace {

unsigned Be32(const std::string& s, size_t at) {
  return (static_cast<unsigned>(static_cast<unsigned char>(s[at])) << 24) |
         (static_cast<unsigned>(static_cast<unsigned char>(s[at + 1])) << 16) |
         (static_cast<unsigned>(static_cast<unsigned char>(s[at + 2])) << 8) |
         static_cast<unsigned>(static_cast<unsigned char>(s[at + 3]));
}

TEST(ThermalSimProgram, SavesEachPrintoutAsAPicture) {
  quvo_test::StartBus();
  quvo_test::TempRoot root;
  root.MakeDir("/tmp");
  root.MakeDir("/out");
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, 1);
    ::execl(QUVO_THERMALSIM, "thermalsim", "--out", root.Path("/out").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_TRUE(quvo_test::WaitFor([&] { return root.Exists("/dev/ttyS4"); }));
  {
    device::CThermosPrinterDevice printer;
    ASSERT_TRUE(quvo_test::WaitFor([&] { return printer.GetStatus() == 0; })) << printer.GetStatus();
    root.Write("/tmp/report.bin", std::string(48, '\xff') + std::string(48, '\0') + std::string(48, '\x0f'));
    EXPECT_EQ(printer.PrintReport(), 1);
    ASSERT_TRUE(quvo_test::WaitFor([&] { return root.Exists("/out/printout-1.png"); }));
  }
  ::kill(pid, SIGTERM);
  int st = 0;
  ::waitpid(pid, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  std::string png;
  ASSERT_TRUE(quvo_test::WaitFor([&] {
    png = root.Read("/out/printout-1.png");
    return png.size() > 24;
  }));
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(Be32(png, 16), 384u) << "width";
  EXPECT_EQ(Be32(png, 20), 3u) << "one picture row per dot line";
  EXPECT_FALSE(root.Exists("/dev/ttyS4")) << "the link goes with the simulator";
}

// Stopped as soon as its link is there, it still ends by its own hand and
// takes the link with it. A tracer, where there is one, holds it for a while
// right after it makes the link, so the stop lands in that stretch each time.
TEST(ThermalSimProgram, StoppedAsSoonAsItsLinkIsThereEndsCleanly) {
  quvo_test::TempRoot root;
  root.MakeDir("/tmp");
  root.MakeDir("/out");
  const bool traced = ::access("/usr/bin/strace", X_OK) == 0;
  // A traced sanitizer build cannot look for its leaks at its end (the leak
  // check stops the process's threads through ptrace, which the tracer holds),
  // and would fail for that alone.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string untraceable = std::string(asan != nullptr && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    if (traced) {
      ::setenv("ASAN_OPTIONS", untraceable.c_str(), 1);
      ::execl("/usr/bin/strace", "strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=symlink,symlinkat", "-e",
              "inject=symlink,symlinkat:delay_exit=500000", QUVO_THERMALSIM, "--out", root.Path("/out").c_str(),
              static_cast<char*>(nullptr));
    } else {
      ::execl(QUVO_THERMALSIM, "thermalsim", "--out", root.Path("/out").c_str(), static_cast<char*>(nullptr));
    }
    ::_exit(127);
  }
  ASSERT_TRUE(quvo_test::WaitFor([&] { return root.Exists("/dev/ttyS4"); }));
  pid_t sim = pid;
  if (traced) {
    // The simulator is the tracer's one child.
    const std::string children = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    std::ifstream(children) >> sim;
  }
  ASSERT_GT(sim, 0);
  ::kill(sim, SIGTERM);
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "status " << st;
  EXPECT_FALSE(root.Exists("/dev/ttyS4")) << "the link goes with the simulator";
}

}  // namespace
