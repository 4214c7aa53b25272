// The whole program started on a fixture root with the measuring board played
// on its pseudo-terminal, the power board on its SPI socket, a command-service
// stand-in on loopback and the FIFOs: start-up completes and shows the log-in
// screen with the status bar, the journal holds the start-up commands in
// order, the start timer's board query follows, the power board is asked once
// a second, and the power key shuts the instrument down until the board cuts
// the power.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "BoardSim.h"
#include "CmdService.h"
#include "HostCommand.h"
#include "PowerSim.h"
#include "Screenshot.h"
#include "TempRoot.h"

namespace {

const char* const kLedLines[] = {"BAR_TRIG", "PWR_RED", "PWR_GREEN", "BAT_RED", "BAT_GREEN",
                                 "LCD_BRIGHTNESS_CTRL", "SND_CTRL", "LCD_BACKLIGHT_CTRL"};

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

template <typename F>
bool Within(int ms, F f) {
  for (int i = 0; i < ms / 20; ++i) {
    if (f()) return true;
    Sleep(20);
  }
  return f();
}

// True when the lines appear in this order (others may stand between them).
bool InOrder(const std::vector<std::string>& journal, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const auto& line : journal) {
    if (at < lines.size() && line == lines[at]) ++at;
  }
  return at == lines.size();
}

int CountBody(const std::vector<std::string>& bodies, const std::string& body) {
  return static_cast<int>(std::count(bodies.begin(), bodies.end(), body));
}

class WholeProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.MakeDir("/dev");
    root_.MakeDir("/tmp");
    for (const char* line : kLedLines) root_.MakeDir(std::string("/sys/class/leds/") + line);
    ASSERT_TRUE(board_.Open("/dev/ttyS1"));
    board_.SetScenario(boardsim::scenario::VersionAndDiagnose());
    board_.Start();
    power_.SetStatus(0x20, 0x24);
    power_.SetPowerOffRefusals(1);
    // As the board does once it has acknowledged the power-off.
    power_.SetPowerCut(500);
    ASSERT_TRUE(power_.Start());
    ASSERT_TRUE(service_.Start());
    setenv("QUVO_CMD_PORT", std::to_string(service_.Port()).c_str(), 1);
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    power_.Stop();
    board_.Stop();
    service_.Stop();
  }
  void Launch() {
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      // The program's diagnostics, for the test to read.
      int err = open(root_.Path("/tmp/program.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (err >= 0) dup2(err, 2);
      execl(QUVO_APP_PATH, QUVO_APP_PATH, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  bool Alive() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    // Reaped: remembered, and never signalled again.
    status_ = status;
    pid_ = -1;
    return false;
  }

  quvo_test::TempRoot root_{true};
  boardsim::BoardSim board_;
  powersim::PowerSim power_;
  quvo_test::CmdService service_;
  pid_t pid_ = -1;
  int status_ = 0;
};

TEST_F(WholeProgram, StartsUpShowsTheLogInScreenAndShutsDownOnThePowerKey) {
  Launch();
  // The status bar's first power poll marks the end of start-up.
  ASSERT_TRUE(power_.WaitFor(0x01, 1, 30000)) << "start-up did not complete";
  int versionQueries = CountBody(board_.Received(), std::string("\x12\x6E", 2));
  Sleep(1500);
  ASSERT_TRUE(Alive());
  std::string shot = quvo_test::SaveScreenshot("startup_app_whole_program");
  std::printf("screenshot: %s\n", shot.c_str());

  // The data documents were brought up through the command seam, in order.
  std::vector<std::string> journal = host::CommandSeam::Journal();
  EXPECT_TRUE(InOrder(journal, {"cp -rf /home/quvo/etc/MacTable.xml /home/quvo/data/MacTable.xml",
                                "cp -rf /home/quvo/etc/SysSetup.xml /home/quvo/data/SysSetup.xml",
                                "cp -rf /home/quvo/etc/TempData.xml /home/quvo/data/TempData.xml",
                                "cp -rf /home/quvo/etc/SampleData.xml /home/quvo/data/SampleData.xml"}))
      << ::testing::PrintToString(journal);
  // The tree ships without built-in secrets: start-up names what that
  // disables, once.
  const std::string err = root_.Read("/tmp/program.err");
  const std::string disabled =
      "log-in: /home/quvo/etc/LoginSecrets is missing; disabled log-ins: demo, service, mfrs, first-use, clear-data\n";
  EXPECT_NE(err.find(disabled), std::string::npos) << err;
  EXPECT_EQ(err.find(disabled), err.rfind(disabled)) << err;
  std::string settings = root_.Read("/home/quvo/data/SysSetup.xml");
  EXPECT_NE(settings.find("<OperatorID>-1</OperatorID>"), std::string::npos);
  EXPECT_NE(settings.find("<LoginEnable>0</LoginEnable>"), std::string::npos);
  EXPECT_EQ(root_.Read("/sys/class/leds/SND_CTRL/brightness"), "1");

  // About 3 s after the loop starts the start timer asks the board for its
  // versions: 55 A5 02 12 6E 07.
  EXPECT_TRUE(Within(8000, [&] { return CountBody(board_.Received(), std::string("\x12\x6E", 2)) > versionQueries; }));
  EXPECT_EQ(boardsim::Frame(std::string("\x12\x6E", 2)), std::string("\x55\xA5\x02\x12\x6E\x07", 6));

  // The power board is asked for its status once a second.
  power_.ClearFrames();
  Sleep(3500);
  int polls = power_.Count(0x01);
  EXPECT_GE(polls, 2);
  EXPECT_LE(polls, 5);

  // The power key: an interrupt, its acknowledgement answered with the key
  // code, and the shutdown at once.
  std::string shutdownTimeAtFirstFrame;
  power_.OnFrame([&](const std::string& frame) {
    if (frame.size() > 4 && static_cast<unsigned char>(frame[4]) == 0xD3 && shutdownTimeAtFirstFrame.empty()) {
      std::string doc = root_.Read("/home/quvo/data/SampleData.xml");
      size_t a = doc.find("<ShutDownTime>");
      size_t b = doc.find("</ShutDownTime>");
      shutdownTimeAtFirstFrame = a == std::string::npos ? "?" : doc.substr(a + 14, b - a - 14);
    }
  });
  time_t before = time(nullptr);
  power_.RaiseInterrupt(1);
  ASSERT_TRUE(power_.WaitFor(0xD3, 2, 10000));
  EXPECT_GE(power_.Count(0x04), 1);
  EXPECT_GE(std::atol(shutdownTimeAtFirstFrame.c_str()), static_cast<long>(before));
  ASSERT_TRUE(Within(10000, [&] {
    auto j = host::CommandSeam::Journal();
    return !j.empty() && j.back() == "umount -a";
  }));
  journal = host::CommandSeam::Journal();
  ASSERT_GE(journal.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(journal.end() - 3, journal.end()),
            (std::vector<std::string>{"sync", "pkill cupsd", "umount -a"}));
  EXPECT_EQ(root_.Read("/sys/class/leds/SND_CTRL/brightness"), "0");
  EXPECT_EQ(power_.Count(0xD3), 2);
  // Recorded only, nothing was unmounted; then the board cuts the power and
  // the program is gone.
  const pid_t program = pid_;
  ASSERT_TRUE(Within(5000, [&] { return !Alive(); })) << "the power cut did not end the program";
  EXPECT_EQ(power_.PowerCutPid(), program);
  EXPECT_TRUE(WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL);
}

}  // namespace
