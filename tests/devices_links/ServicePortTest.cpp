// The service port between a PC (one pty) and the measuring board (another):
// measuring-tool frames relayed both ways, ID/MAC tool requests and answers,
// and the rule that the PC is only listened to while the instrument is serviced.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "AnalogBoardModule.h"
#include "CYozSingleton.h"
#include "DebugModule.h"
#include "LinkHarness.h"
#include "LinkMessageIds.h"
#include "MeasureCommon.h"
#include "PoctCrc8.h"
#include "PtyPeer.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

using links_test::Frame;
using links_test::Hex;
using links_test::ReadPumping;
using links_test::Recorder;
using links_test::WaitFor;

namespace {

// The ID/MAC tool's frame: 16, one byte, the CRC of the data, the data.
std::string ToolFrame(const std::string& data) {
  std::string f = "\x55\xA5";
  f.push_back(static_cast<char>(data.size() + 3));
  f += "\x16";
  f.push_back('\0');
  f.push_back(static_cast<char>(DoCRC8(data.data(), static_cast<unsigned>(data.size()))));
  f += data;
  return f;
}

// Counts handled events so a test knows a refused frame was looked at.
class ServicePort : public device::DebugModule {
 public:
  void FdHandleEvent(int fd, void* data) override {
    device::DebugModule::FdHandleEvent(fd, data);
    ++events;
  }
  std::atomic<int> events{0};
};

class ServicePortTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    links_test::StartFramework();
    root_.Write(xmlfile::kSampleData, "<?xml version=\"1.0\" ?>\n<SampleData><Version>1</Version></SampleData>\n");
    YOZ::CYozSingleton<SampleData>::Instance()->LoadFromOtherFile(xmlfile::kSampleData);
    g_iLogUserLevel = 0;
    device::DebugModule::SetServiceMode(false);
  }
  void TearDown() override {
    g_iLogUserLevel = 0;
    device::DebugModule::SetServiceMode(false);
  }
  // Writes PC bytes and waits until the port module has taken them all.
  void FromPc(quvo_test::PtyPeer& pc, ServicePort& port, const std::string& bytes) {
    const int before = port.events;
    ASSERT_TRUE(pc.Write(bytes));
    ASSERT_TRUE(WaitFor([&] { return port.events > before && port.GetRecvQueue().Size() == 0; }));
  }
};

TEST_F(ServicePortTest, RelaysOnlyWhileServiced) {
  quvo_test::PtyPeer pc("/dev/ttyS0");
  quvo_test::PtyPeer board("/dev/ttyS1");
  ASSERT_TRUE(pc.ok() && board.ok());
  device::analog::AnalogBoardModule analog(16384);
  ASSERT_TRUE(analog.FdOpen());
  EXPECT_EQ(Hex(board.ReadExactly(8, 2000)), "00 01 02 03 04 05 06 07");
  _fd_device->AddFd(analog, 0);
  ServicePort port;
  ASSERT_TRUE(port.FdOpen());
  _fd_device->AddFd(port, 0);
  _debug_module = &port;
  Recorder rec{device::linkmsg::LABVIEW_TO_ANALOG, device::linkmsg::MAC_TOOL_REQUEST};

  const std::string version = Frame("\x13\x6E");
  const std::string request = "SN-2024-000123;08:00:27:aB:cd:EF";

  // Nobody of service level logged in: PC frames are read and dropped.
  g_iLogUserLevel = 2;
  FromPc(pc, port, version);
  FromPc(pc, port, ToolFrame(request));
  for (int i = 0; i < 50; ++i) YOZ::CYozMessageCenter::DispatchPending();
  EXPECT_EQ(rec.Count(), 0u);
  EXPECT_EQ(board.Read(50), "");

  // A service operator: the tool's command reaches the board framed unchanged.
  g_iLogUserLevel = 3;
  FromPc(pc, port, version);
  EXPECT_EQ(Hex(ReadPumping(board, 6)), Hex(version));
  ASSERT_TRUE(rec.WaitCount(1));
  EXPECT_EQ(rec.Log()[0], "216{13 6E}");

  // The board's tool data comes back to the PC as a frame.
  const std::string data = Frame(std::string("\x35\x10\x01\x02\x03", 5));
  ASSERT_TRUE(board.Write(data));
  EXPECT_EQ(Hex(ReadPumping(pc, data.size())), Hex(data));

  // ID/MAC requests: every one goes to the service screen, which answers even
  // the malformed ones.
  const std::vector<std::string> requests = {"SN-1;08:00:27:aa:bb", "SN-1;08-00-27-aa-bb-cc",
                                             std::string("SN\x01" "1;08:00:27:aa:bb:cc", 21),
                                             std::string(31, 'S') + ";08:00:27:aa:bb:cc", "SN-1;08:00:27:aa:bb:zz",
                                             request};
  for (const std::string& r : requests) FromPc(pc, port, ToolFrame(r));
  ASSERT_TRUE(rec.WaitCount(7));
  for (int i = 0; i < 50; ++i) YOZ::CYozMessageCenter::DispatchPending();
  ASSERT_EQ(rec.Count(), 7u);
  for (size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(rec.Log()[1 + i], "314{" + Hex(requests[i]) + "}");

  // The service mode opens the port without a service log-in; a manufacturer log-in too.
  g_iLogUserLevel = 0;
  device::DebugModule::SetServiceMode(true);
  FromPc(pc, port, Frame("\x13\x6E"));
  EXPECT_EQ(Hex(ReadPumping(board, 6)), Hex(version));
  device::DebugModule::SetServiceMode(false);
  g_iLogUserLevel = 4;
  FromPc(pc, port, ToolFrame(request));
  ASSERT_TRUE(rec.WaitCount(9));

  // Frames with a bad CRC or an unknown tag are ignored, a good one after them is not.
  rec.Clear();
  std::string bad = Frame("\x13\x6E");
  bad.back() = static_cast<char>(bad.back() ^ 0x5A);
  FromPc(pc, port, bad + Frame("\x14\x01") + Frame("\x13\x6D"));
  ASSERT_TRUE(rec.WaitCount(1));
  for (int i = 0; i < 50; ++i) YOZ::CYozMessageCenter::DispatchPending();
  EXPECT_EQ(rec.Joined(), "216{13 6D}");

  // The service screen's answer is written unframed, exactly as given.
  const char answer[5] = {0x55, static_cast<char>(0xA5), 0x02, 'O', 'K'};
  YOZ::CYozMessageCenter::SendMessage(device::linkmsg::MAC_TOOL_ANSWER, 5, answer);
  EXPECT_EQ(Hex(ReadPumping(pc, 5)), "55 A5 02 4F 4B");

  // Board data of more than one length byte can frame is not sent.
  _debug_module->SendOriginalDataToLabview(const_cast<char*>(std::string(300, 'x').c_str()), 300);
  const std::string three = "\x35\x8D\x01";
  _debug_module->SendOriginalDataToLabview(const_cast<char*>(three.c_str()), 3);
  EXPECT_EQ(Hex(ReadPumping(pc, 7)), Hex(Frame(three)));

  links_test::Unregister(port);
  links_test::Unregister(analog);
  _debug_module = nullptr;
}

TEST(ServicePortRules, IdMacRequests) {
  // Every non-empty request goes on: the service functions answer the bad ones
  // ("Error01", "Error02", "Error11") instead of leaving the tool unanswered.
  struct Case { std::string text; bool ok; } cases[] = {
      {"SN-2024-000123;08:00:27:aa:bb:cc", true},
      {"A;FF:FF:FF:FF:FF:FF", true},
      {"A;FF:FF:FF:FF:FF:FF;extra", true},
      {"08:00:27:aa:bb:cc", true},
      {";08:00:27:aa:bb:cc", true},
      {"A;", true},
      {"A;08:00:27:aa:bb:c", true},
      {"A B;08:00:27:aa:bb:cc", true},
      {"SN-2024-000123;0011:2233:4455", true},
      {"SN-2024-000123;001122334455", true},
      {std::string("\0", 1), true},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(device::DebugModule::ValidIdMacRequest(c.text.data(), static_cast<int>(c.text.size())), c.ok) << c.text;
  EXPECT_FALSE(device::DebugModule::ValidIdMacRequest(nullptr, 5));
}

TEST(ServicePortRules, PortThatDoesNotOpen) {
  quvo_test::TempRoot root;
  device::DebugModule port;
  EXPECT_FALSE(port.FdOpen());
  EXPECT_EQ(port.GetFd(), -1);
  port.SendOriginalDataToLabview(const_cast<char*>("\x35\x01"), 2);  // fails quietly
}

}  // namespace
