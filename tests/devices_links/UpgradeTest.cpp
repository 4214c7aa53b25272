// The board firmware upgrade through the measuring-board module: message 259,
// the loader command 6C 05, the YMODEM transfer to lrzsz's receiver playing the
// board's loader, progress and outcome on the bus, and the port taken back.
#include <gtest/gtest.h>

#include <string>

#include "AnalogBoardModule.h"
#include "CYozSingleton.h"
#include "LinkHarness.h"
#include "LinkMessageIds.h"
#include "PoctCrc8.h"
#include "PtyPeer.h"
#include "RbRelay.h"
#include "TempRoot.h"
#include "XmlDocuments.h"
#include "Ymodem.h"

using links_test::Frame;
using links_test::Hex;
using links_test::ReadPumping;
using links_test::Recorder;
using links_test::WaitFor;

namespace {

class UpgradeTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    links_test::StartFramework();
    root_.Write(xmlfile::kSampleData, "<?xml version=\"1.0\" ?>\n<SampleData><Version>1</Version></SampleData>\n");
    YOZ::CYozSingleton<SampleData>::Instance()->LoadFromOtherFile(xmlfile::kSampleData);
    ASSERT_TRUE(board_.ok());
    ASSERT_TRUE(analog_.FdOpen());
    EXPECT_EQ(Hex(board_.ReadExactly(8, 2000)), "00 01 02 03 04 05 06 07");
    _fd_device->AddFd(analog_, 0);
  }
  void TearDown() override {
    YmodemSetSilenceTimeout(10000);
    links_test::Unregister(analog_);
  }
  void PostUpgrade(const std::string& path) {
    YOZ::CYozMessageCenter::SendMessage(device::linkmsg::FIRMWARE_UPDATE, static_cast<unsigned>(path.size() + 1),
                                        path.c_str());
    EXPECT_EQ(Hex(ReadPumping(board_, 7)), Hex(Frame("\x12\x6C\x05")));
    ASSERT_TRUE(rec_.WaitCount(1));
    EXPECT_EQ(rec_.Log()[0], "266");
  }
  // The module answers commands on its port again.
  void ExpectPortBack() {
    YOZ::CYozMessageCenter::SendMessage(252);
    EXPECT_EQ(Hex(ReadPumping(board_, 6)), Hex(Frame("\x12\x6E")));
  }

  quvo_test::PtyPeer board_{"/dev/ttyS1"};
  device::analog::AnalogBoardModule analog_{16384};
  Recorder rec_{266, 270, 271, 273};
};

TEST_F(UpgradeTest, ImageReachesTheLoader) {
  std::string image(2500, '\0');
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 31 + 7) & 0xFF);
  root_.Write("/tmp/q73_Analog.bin", image);
  root_.MakeDir("/loader");
  PostUpgrade("/tmp/q73_Analog.bin");
  // rb's own time-out is short, so a first request lost to the sender's input
  // flush is asked again soon.
  const links_test::RbRun run = links_test::RelayRb(board_.master(), root_.Path("/loader"), {"-t", "10"},
                                                    [] { YOZ::CYozMessageCenter::DispatchPending(); });
  EXPECT_TRUE(run.exited && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
  ASSERT_TRUE(rec_.WaitCount(6));
  EXPECT_EQ(rec_.Joined(), "266, 273{00}, 273{28}, 273{51}, 273{64}, 270");
  EXPECT_TRUE(root_.Read("/loader/q73_Analog.bin") == image);
  ExpectPortBack();
}

TEST_F(UpgradeTest, SilentLoaderFailsAndGivesThePortBack) {
  YmodemSetSilenceTimeout(300);
  root_.Write("/tmp/q73_Analog.bin", std::string(3000, 'a'));
  PostUpgrade("/tmp/q73_Analog.bin");
  ASSERT_TRUE(rec_.WaitCount(2));
  EXPECT_EQ(rec_.Joined(), "266, 271");
  ExpectPortBack();
}

TEST_F(UpgradeTest, CancelledByTheLoader) {
  root_.Write("/tmp/q73_Analog.bin", std::string(3000, 'a'));
  PostUpgrade("/tmp/q73_Analog.bin");
  // Sent until it is heard: the sender drops what came before it started.
  ASSERT_TRUE(WaitFor([&] {
    board_.Write("\x18\x18");
    return rec_.Count() >= 2;
  }));
  EXPECT_EQ(rec_.Joined(), "266, 271");
  board_.Read(50);
  ExpectPortBack();
}

TEST_F(UpgradeTest, MissingOrUnfitImage) {
  PostUpgrade("/tmp/none.bin");
  ASSERT_TRUE(rec_.WaitCount(2));
  EXPECT_EQ(rec_.Joined(), "266, 271");
  ExpectPortBack();
  rec_.Clear();
  root_.MakeDir("/tmp/dir.bin");
  PostUpgrade("/tmp/dir.bin");
  ASSERT_TRUE(rec_.WaitCount(2));
  EXPECT_EQ(rec_.Joined(), "266, 271");
  ExpectPortBack();
}

}  // namespace
