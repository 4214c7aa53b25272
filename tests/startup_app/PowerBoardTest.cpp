// The power board link against the power-board simulator on the root's SPI
// socket: frames, reply validation, retries, effects, the interrupt node and
// the orderly shutdown.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "CGpioDevice.h"
#include "CYozSingleton.h"
#include "HostClock.h"
#include "HostCommand.h"
#include "PoctCrc8.h"
#include "PowerBoardModule.h"
#include "PowerBoardMonitor.h"
#include "PowerSim.h"
#include "StartupHarness.h"
#include "StartupTables.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

using startup_test::Recorder;
using startup_test::WaitFor;

namespace {

// ShutDownTime starts at 0, so a shutdown test can tell a newly stored time from the one that was
// already there.
const char kSampleDataXml[] =
    "<?xml version=\"1.0\" ?>\n<SampleData><Version>1.4</Version><CalibrationInformation>"
    "<ShutDownTime>0</ShutDownTime><SysCleanFlag>0</SysCleanFlag></CalibrationInformation></SampleData>\n";

// Gives each test a fresh root, its own simulator and its own link to it. The simulator is
// declared before the module, so the module is destroyed first.
class PowerBoardTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    startup_test::StartFramework();
    root_.MakeDir("/dev");
    root_.Write("/home/quvo/data/SampleData.xml", kSampleDataXml);
    // The SampleData instance outlives a single test, so it is loaded again here; otherwise a
    // shutdown time stored by one test would carry over into the next.
    YOZ::CYozSingleton<SampleData>::Instance()->LoadFromOtherFile("/home/quvo/data/SampleData.xml");
    // The journal is shared by all tests, and the shutdown tests compare it whole, so commands
    // left from an earlier test would fail them.
    host::CommandSeam::ClearJournal();
    // The simulator has to be up before the module opens its end: FdOpen fails where there is no
    // SPI node.
    ASSERT_TRUE(sim_.Start());
    ASSERT_TRUE(module_.FdOpen());
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp, so the link is closed while its peer still runs.
    module_.FdClose();
    sim_.Stop();
  }
  int Frames(int cmd) { return sim_.Count(cmd); }

  powersim::PowerSim sim_;
  device::PowerBoardModule module_;
};

// Copies exactly 8 bytes by count, so zero bytes inside a frame do not cut it short; the pointer
// must have 8 readable bytes behind it.
std::string Raw(const unsigned char* f) { return std::string(reinterpret_cast<const char*>(f), 8); }

TEST(PowerBoardFrames, SixConstantFramesCarryTheirCrc) {
  struct {
    const unsigned char* frame;
    int cmd;
  } table[] = {{device::PowerBoardModule::kFramePowerOff, 0xD3},  {device::PowerBoardModule::kFramePrinterOn, 0x06},
               {device::PowerBoardModule::kFramePrinterOff, 0x05}, {device::PowerBoardModule::kFrameQueryStatus, 0x01},
               {device::PowerBoardModule::kFrameAckIrq, 0x04},     {device::PowerBoardModule::kFrameQueryInfo, 0x02}};
  for (const auto& row : table) {
    EXPECT_EQ(Raw(row.frame), powersim::CommandFrame(row.cmd)) << row.cmd;
    // The checksum covers the four bytes at offsets 3 to 6 and is stored in the last byte, offset
    // 7.
    EXPECT_EQ(DoCRC8(reinterpret_cast<const char*>(row.frame) + 3, 4), row.frame[7]) << row.cmd;
  }
}

TEST_F(PowerBoardTest, StatusReplyPostsPowerAndBatteryBytes) {
  Recorder rec({154});
  sim_.SetStatus(0x21, 0x63);
  EXPECT_TRUE(module_._QueryPowerStatus());
  ASSERT_TRUE(WaitFor([&] { return rec.Count() == 1; }));
  // The message carries the two status bytes and then the reply's own checksum, byte 7, so the
  // expected text is built from the same reply: 21, 63, then that byte.
  std::string crc = startup_test::Hex(powersim::Reply(3, "\x21\x63").substr(7, 1));
  EXPECT_EQ(rec.Joined(), "154{21 63 " + crc + "}");
  EXPECT_EQ(Frames(0x01), 1);
}

TEST_F(PowerBoardTest, KeyReplyToAStatusQueryPostsKeyAndTriesAgain) {
  Recorder rec({154, 222});
  // The queued reply answers the first query only; the second gets the simulator's normal status,
  // hence two frames, with 222 ahead of 154.
  sim_.QueueRaw(0x01, powersim::Reply(1, std::string(2, '\0')));
  EXPECT_TRUE(module_._QueryPowerStatus());
  ASSERT_TRUE(WaitFor([&] { return rec.Count() == 2; }));
  EXPECT_EQ(rec.Log()[0], "222");
  EXPECT_EQ(rec.Log()[1].substr(0, 3), "154");
  EXPECT_EQ(Frames(0x01), 2);
}

TEST_F(PowerBoardTest, DamagedRepliesPostNothingAndCountAsFailedTries) {
  Recorder rec({154, 222, 225, 226, 267});
  std::string badCrc = powersim::Reply(3, "\x20\x24");
  badCrc[7] ^= 0x01;
  std::string badTag = powersim::Reply(3, "\x20\x24");
  badTag[3] = 0x57;
  std::string longLen = powersim::Reply(3, "\x20\x24");
  longLen[2] = 0x09;  // LEN + 4 beyond the 8 bytes read
  for (const std::string& bad : {badCrc, badTag, longLen}) {
    sim_.ClearFrames();
    // Queued twice because one status query makes two tries; with a single bad reply the second
    // try would get a good answer and succeed.
    sim_.QueueRaw(0x01, bad);
    sim_.QueueRaw(0x01, bad);
    EXPECT_FALSE(module_._QueryPowerStatus());
    EXPECT_EQ(Frames(0x01), 2);
  }
  // There is no event to wait for when nothing should arrive, so the loop runs for a fixed time to
  // let a wrongly posted message show up.
  startup_test::Pump(50);
  EXPECT_EQ(rec.Count(), 0u);
}

TEST_F(PowerBoardTest, PrinterSupplyRetriesFourTimesThenGivesUp) {
  Recorder rec({225, 226});
  sim_.SetPrinterAnswers(false);
  EXPECT_FALSE(module_._PrinterPowerOn());
  EXPECT_EQ(Frames(0x06), 4);
  sim_.SetPrinterAnswers(true);
  EXPECT_TRUE(module_._PrinterPowerOff());
  EXPECT_EQ(Frames(0x05), 1);
  ASSERT_TRUE(WaitFor([&] { return rec.Count() == 1; }));
  // Only the successful switch-off has posted: the four unanswered switch-on tries left neither
  // 225 nor 226 in the log.
  EXPECT_EQ(rec.Joined(), "225");
}

TEST_F(PowerBoardTest, PowerInformationGoesOutAsMessage267) {
  Recorder rec({267});
  YOZ::CYozMessageCenter::SendMessage(device::PWR_MSG_QUERY_INFO);
  ASSERT_TRUE(WaitFor([&] { return rec.Count() == 1; }));
  // 59 bytes from offset 5 of the 64-byte read.
  std::string info = rec.Log()[0];
  // The board's record comes first, byte for byte.
  const std::string record = powersim::InfoRecord(0x24);
  std::string head = "267{";
  char hex[4];
  for (size_t i = 0; i < 8; ++i) {
    std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned char>(record[i]));
    head += hex;
  }
  // The prefix is 28 characters: 4 for the id and brace, plus 8 bytes at 3 characters each.
  EXPECT_EQ(info.substr(0, 28), head);
  // Bytes are parted by single spaces, so 58 spaces mean 59 bytes, which is 64 less the 5 skipped.
  EXPECT_EQ(std::count(info.begin(), info.end(), ' ') + 1, 59);
}

TEST_F(PowerBoardTest, InterruptRecordLeadsToOneAcknowledgementAndItsEffect) {
  Recorder rec({221, 222});
  device::PowerBoardMonitor monitor;
  ASSERT_TRUE(monitor.FdOpen());
  _fd_device->AddFd(monitor, 0);
  sim_.RaiseInterrupt(1);
  ASSERT_TRUE(WaitFor([&] { return rec.Count() == 2; }));
  EXPECT_EQ(rec.Joined(), "221, 222");
  EXPECT_EQ(Frames(0x04), 1);

  // A record that is not the interrupt record is dropped.
  int fd = open((root_.host() + "/dev/pib-monitor").c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  const unsigned char junk[3] = {0xF0, 0xA5, 0x00};
  ASSERT_EQ(write(fd, junk, 3), 3);
  close(fd);
  startup_test::Pump(200);
  EXPECT_EQ(rec.Count(), 2u);
  EXPECT_EQ(Frames(0x04), 1);
  // The monitor is a local object, so it is unregistered and the pending tasks are given time to
  // drain before it is closed and goes out of scope.
  _fd_device->RemoveFd(monitor);
  WaitFor([] { return _fd_device->CheckTaskEmpty() && _fd_device->CheckMessageTaskEmpty(); }, 2000);
  monitor.FdClose();
}

TEST_F(PowerBoardTest, ShutdownStoresTimeFirstThenPowersOffSyncsAndUnmounts) {
  root_.MakeDir("/sys/class/leds/SND_CTRL");
  for (int i = 0; i < 8; ++i) {
    // Only the folder part of each path, up to its last slash, is created, so that the outputs
    // have somewhere to be written under the root.
    std::string p = AppGPIO[i].path;
    root_.MakeDir(p.substr(0, p.rfind('/')));
  }
  YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOInit(AppGPIO, 8);
  // Set to 1 beforehand, so that the 0 read from brightness at the end shows a change made by the
  // shutdown.
  YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOSet(6, 1);
  host::Clock::Freeze(1709622489);
  // Holds -1 until a frame arrives, then 1 if the time was already in the file at that moment, or
  // 0 if not. Later frames leave it alone, so it records the order of the first frame and the
  // store.
  std::atomic<int> firstFrameSawTime{-1};
  sim_.OnFrame([&](const std::string&) {
    if (firstFrameSawTime.load() < 0) {
      firstFrameSawTime = root_.Read("/home/quvo/data/SampleData.xml").find("<ShutDownTime>1709622489<") !=
                          std::string::npos;
    }
  });
  // Two refusals and then an acceptance make the three power-off frames counted below.
  sim_.SetPowerOffRefusals(2);
  EXPECT_TRUE(module_._Shutdown());
  host::Clock::Reset();
  EXPECT_EQ(firstFrameSawTime.load(), 1);
  EXPECT_EQ(Frames(0xD3), 3);  // two answered with code 4, no second shutdown
  EXPECT_EQ(root_.Read("/sys/class/leds/SND_CTRL/brightness"), "0");
  std::vector<std::string> expected = {"sync", "pkill cupsd", "umount -a"};
  EXPECT_EQ(host::CommandSeam::Journal(), expected);
}

TEST_F(PowerBoardTest, UnacknowledgedPowerOffIsBoundedAndShutdownGoesOn) {
  // The limit is static and outlasts this test, so it is put back to 100 right after the call.
  // With -1 the simulator refuses every try, and the six frames show that the limit ended the
  // loop.
  device::PowerBoardModule::SetPowerOffTries(6);
  sim_.SetPowerOffRefusals(-1);
  EXPECT_FALSE(module_._Shutdown());
  device::PowerBoardModule::SetPowerOffTries(100);
  EXPECT_EQ(Frames(0xD3), 6);
  std::vector<std::string> expected = {"sync", "pkill cupsd", "umount -a"};
  EXPECT_EQ(host::CommandSeam::Journal(), expected);
}

// A root has no display driver to hand the frame buffer to: the shutdown
// neither asks for it nor reports its failure, and goes on to the sync.
TEST_F(PowerBoardTest, ShutdownUnderARootReportsNoFrameBufferFailure) {
  testing::internal::CaptureStderr();
  EXPECT_TRUE(module_._Shutdown());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("frame-buffer"), std::string::npos) << err;
  std::vector<std::string> expected = {"sync", "pkill cupsd", "umount -a"};
  EXPECT_EQ(host::CommandSeam::Journal(), expected);
}

TEST_F(PowerBoardTest, BoardShutdownRequestInAReplyShutsDown) {
  // A reply of kind 4 takes the place of the status answer; handling it runs the whole shutdown,
  // seen as one accepted power-off frame and the three commands.
  sim_.QueueRaw(0x01, powersim::Reply(4, std::string(2, '\0')));
  module_._QueryPowerStatus();
  EXPECT_EQ(Frames(0xD3), 1);
  EXPECT_EQ(host::CommandSeam::Journal().size(), 3u);
}

// No simulator is started here, so the root has no SPI node; a query on the unopened link must
// return false.
TEST(PowerBoardLink, NoSpiNodeMeansNoLinkAndNoMessages) {
  quvo_test::TempRoot root;
  startup_test::StartFramework();
  device::PowerBoardModule module;
  EXPECT_FALSE(module.FdOpen());
  EXPECT_FALSE(module._QueryPowerStatus());
}

}  // namespace
