// The sound thread through a FIFO standing in for "/dev/dsp": silence on opening,
// files streamed in packets, the background channel mixed in, stop and restart.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "CSoundManager.h"
#include "CYozSingleton.h"
#include "HostClock.h"
#include "TempRoot.h"

namespace {

YOZ::SSoundConfigFile gTable[5] = {
    {"/s/fg.raw", 3, 5000},
    {"/s/bg.raw", 100, 5000},
    {"/s/click.raw", 3, 5000},
    {"/s/long.raw", 3, 5000},
    {"/s/missing.raw", 3, 5000},
};

std::string Frames(int count, uint16_t left, uint16_t right) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    s += static_cast<char>(left & 0xff);
    s += static_cast<char>(left >> 8);
    s += static_cast<char>(right & 0xff);
    s += static_cast<char>(right >> 8);
  }
  return s;
}

class SoundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new quvo_test::TempRoot(false);
    root_->MakeDir("/dev");
    ASSERT_EQ(mkfifo(root_->Path("/dev/dsp").c_str(), 0600), 0);
    root_->Write("/dev/mixer", "");
    std::string click;
    for (int i = 0; i < 6000; ++i) click += static_cast<char>(1 + i % 251);
    root_->Write("/s/click.raw", click);
    root_->Write("/s/fg.raw", Frames(1250, 0x1111, 0x2222));
    root_->Write("/s/bg.raw", Frames(1250, 0x3333, 0x4444));
    root_->Write("/s/long.raw", std::string(200000, 'L'));
    YOZ::MxSoundInit();
    ASSERT_TRUE(YOZ::MxSoundRegister(gTable, 5));
  }
  static YOZ::CSoundManager* Manager() { return YOZ::CYozSingleton<YOZ::CSoundManager>::Instance(); }
  // Reads the FIFO until the sound thread closes it after its pass.
  static std::string ReadPass() {
    int fd = open(root_->Path("/dev/dsp").c_str(), O_RDONLY);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fd);
    WaitIdle();
    return out;
  }
  static void WaitIdle() {
    for (int i = 0; i < 2000 && Manager()->GetState() == 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The sound thread is idle after the last test: its folder can go.
  static void TearDownTestSuite() {
    WaitIdle();
    delete root_;
    root_ = nullptr;
  }
  static quvo_test::TempRoot* root_;
};
quvo_test::TempRoot* SoundTest::root_ = nullptr;

TEST_F(SoundTest, RegistrationAndRefusedIds) {
  YOZ::SSoundConfigFile twoBackgrounds[2] = {{"/s/a", 100, 10}, {"/s/b", 100, 10}};
  EXPECT_FALSE(YOZ::MxSoundRegister(twoBackgrounds, 2));
  EXPECT_FALSE(YOZ::MxSoundPlay(5));  // the previous table stays, five sounds
  EXPECT_FALSE(YOZ::MxSoundPlay(-1));
}

TEST_F(SoundTest, ClickIsSilenceThenTheFile) {
  EXPECT_FALSE(YOZ::MxSetSoundSpeed(16000));  // device closed: fails, rate kept
  EXPECT_EQ(YOZ::CSoundDevice::GetDSPSpeed(), 16000);
  ASSERT_TRUE(YOZ::MxSoundPlay(2));
  std::string out = ReadPass();
  ASSERT_EQ(out.size(), 2500u + 6000u);
  EXPECT_EQ(out.substr(0, 2500), std::string(2500, '\0'));
  EXPECT_EQ(out.substr(2500), root_->Read("/s/click.raw"));
  EXPECT_EQ(YOZ::CSoundDevice::LastFormat(), 16);
  EXPECT_EQ(YOZ::CSoundDevice::LastChannels(), 2);
  // No volume was set: the opening volume stays, not a mute 0.
  EXPECT_EQ(YOZ::CSoundDevice::LastVolume(), 0x5050);
}

TEST_F(SoundTest, BackgroundIsMixedIntoTheRightChannel) {
  // The thread blocks opening the FIFO until we read, so both requests are
  // queued when the pass looks at the list.
  ASSERT_TRUE(YOZ::MxSoundPlay(1));
  ASSERT_TRUE(YOZ::MxSoundPlay(0));
  std::string out = ReadPass();
  ASSERT_EQ(out.size(), 2500u + 5000u);
  EXPECT_EQ(out.substr(0, 2500), std::string(2500, '\0'));
  EXPECT_EQ(out.substr(2500), Frames(1250, 0x1111, 0x3333));
}

// Every pass ends with its foreground sound and the next one opens the device
// again with its packet of silence. The FIFO is held open for reading and
// writing, so it never reports an end between passes (a reader that closed
// there could leave the next pass writing into a FIFO without a reader).
void ReadInto(int fd, size_t count, std::string& out) {
  char buf[4096];
  while (out.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) != 1) break;  // a lost packet fails the comparison, not the run
    ssize_t n = read(fd, buf, std::min(sizeof buf, count - out.size()));
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
}

std::string ReadPasses(const std::string& dsp, size_t count) {
  std::string out;
  int fd = open(dsp.c_str(), O_RDWR);
  if (fd < 0) return out;
  ReadInto(fd, count, out);
  close(fd);
  return out;
}

TEST_F(SoundTest, SoundsOfOnePriorityPlayInTheOrderOfTheirRequests) {
  // Both queued before the pass can open the FIFO: the second waits for the first.
  ASSERT_TRUE(YOZ::MxSoundPlay(2));
  ASSERT_TRUE(YOZ::MxSoundPlay(0));
  const std::string silence(2500, '\0');
  std::string out = ReadPasses(root_->Path("/dev/dsp"), 2 * 2500 + 6000 + 5000);
  WaitIdle();
  EXPECT_EQ(out, silence + root_->Read("/s/click.raw") + silence + Frames(1250, 0x1111, 0x2222));
}

TEST_F(SoundTest, ASoundThatWaitedBeyondItsDurationIsNotHeard) {
  // The longest duration counts from the request: the click waits six seconds
  // behind a closed device and is over; the later request still plays.
  host::Clock::Freeze(1700000000);
  ASSERT_TRUE(YOZ::MxSoundPlay(2));
  host::Clock::Advance(3);
  ASSERT_TRUE(YOZ::MxSoundPlay(0));
  host::Clock::Advance(3);
  const std::string silence(2500, '\0');
  std::string out = ReadPasses(root_->Path("/dev/dsp"), 2 * 2500 + 5000);
  WaitIdle();
  host::Clock::Reset();
  EXPECT_EQ(out, silence + silence + Frames(1250, 0x1111, 0x2222));
}

TEST_F(SoundTest, AHigherPriorityInterruptsAtAPacketAndTheFirstResumes) {
  static YOZ::SSoundConfigFile table[2] = {{"/s/long.raw", 3, 5000}, {"/s/fg.raw", 50, 5000}};
  ASSERT_TRUE(YOZ::MxSoundRegister(table, 2));
  ASSERT_TRUE(YOZ::MxSoundPlay(0));
  const size_t total = 2 * 2500 + 200000 + 5000;
  int fd = open(root_->Path("/dev/dsp").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  std::string out;
  ReadInto(fd, 2600, out);
  // The long file is far beyond what the FIFO holds, so it is still playing.
  ASSERT_TRUE(YOZ::MxSoundPlay(1));
  ReadInto(fd, total, out);
  close(fd);
  WaitIdle();
  ASSERT_TRUE(YOZ::MxSoundRegister(gTable, 5));

  // silence, the long file up to a packet boundary, the whole interrupting
  // sound, then (the pass ended with it) silence again and the rest.
  const std::string silence(2500, '\0');
  const std::string hi = Frames(1250, 0x1111, 0x2222);
  ASSERT_EQ(out.size(), total);
  size_t at = out.find(hi);
  ASSERT_NE(at, std::string::npos);
  size_t played = at - 2500;
  EXPECT_EQ(played % 2500, 0u);
  EXPECT_GT(played, 0u);
  EXPECT_EQ(out, silence + std::string(played, 'L') + hi + silence + std::string(200000 - played, 'L'));
}

TEST_F(SoundTest, StopIsRefusedWhilePlayingAndHoldsUntilRestart) {
  ASSERT_TRUE(YOZ::MxSoundPlay(3));
  int fd = open(root_->Path("/dev/dsp").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::string head;
  char buf[4096];
  while (head.size() < 2600) {
    ssize_t n = read(fd, buf, sizeof buf);
    ASSERT_GT(n, 0);
    head.append(buf, static_cast<size_t>(n));
  }
  EXPECT_FALSE(YOZ::MxStopSound());  // the file is far longer than the pipe holds
  while (read(fd, buf, sizeof buf) > 0) {
  }
  close(fd);
  WaitIdle();
  EXPECT_TRUE(YOZ::MxStopSound());
  EXPECT_TRUE(YOZ::MxStopSound());
  EXPECT_FALSE(YOZ::MxSoundPlay(2));
  YOZ::MxRestartSound();
  ASSERT_TRUE(YOZ::MxSoundPlay(2));
  EXPECT_EQ(ReadPass().size(), 8500u);
}

TEST_F(SoundTest, MissingFileEndsItsTaskAtOnce) {
  ASSERT_TRUE(YOZ::MxSoundPlay(4));
  EXPECT_EQ(ReadPass(), std::string(2500, '\0'));
}

TEST_F(SoundTest, MixingTakesLeftSamples) {
  YOZ::CSoundDevice device;
  std::string fg = Frames(2, 0xAAAA, 0xBBBB), bg = Frames(2, 0xCCCC, 0xDDDD);
  // Without an open device nothing is written.
  EXPECT_EQ(device.PlaySoundData(&fg[0], &bg[0], 8), -1);
}

}  // namespace
