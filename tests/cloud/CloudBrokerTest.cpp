// The cloud thread end to end: Debian's mosquitto on a loopback port (no
// anonymous clients, a password file), a raw stand-in broker for what a real
// one will not do, the HTTP stand-in and the modem simulator. The test is the
// thread's owner: it constructs it, starts it and posts 318.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BusRecorder.h"
#include "CloudFixture.h"
#include "CloudPeers.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "HostPath.h"
#include "MqttClient.h"
#include "OneNetInterface.h"
#include "OneNetThread.h"
#include "WaitUntil.h"

using cloud_test::CloudTest;
using quvo_test::InChild;

namespace {

const char kRetry[] = "/home/quvo/database/FailedToCloudFiles";
// These two repeat the ProductID and APIKey that PointAtLoopback stores, so that the broker's
// password file and the instrument agree. Change them in both places.
const char kUser[] = "qv73prod";
const char kKey[] = "s3cretKey0";

std::vector<std::string> RetryFiles() { return host::ListDir(kRetry); }

// Holds the peers of one test and points the stored settings at them; building it starts no
// thread. A test then either calls Start to run the whole thread, or calls StartUpOneNet itself to
// see the return code. The first HTTP reply answers the location query, the second the
// registration. The registered ID 5150 differs from the default 4711, so a replaced ID shows.
struct Link {
  cloud_test::ModemSim modem;
  cloud_test::HttpStandIn http{"HTTP/1.1 200 OK\r\n\r\n{\"b_lat\":30.5,\"b_lng\":120.25}",
                               "HTTP/1.1 200 OK\r\n\r\n{\"data\":{\"device_id\":\"5150\"}}"};
  OneNetThread* thread = nullptr;
  explicit Link(int brokerPort, const std::string& deviceId = "4711") {
    quvo_test::StartBus();
    cloud_test::PointAtLoopback(http.port(), brokerPort, deviceId);
  }
  void Start() {
    // Never deleted: the test body runs in a child process, and the thread may still be running
    // when the body ends.
    thread = new OneNetThread();  // an owner keeps it for the process
    thread->StartThread();
    YOZ::CYozMessageCenter::SendMessage(318);
  }
  static void Post(int id, const std::string& text = "") {
    // A report (316) carries its name as text; the ping tick (317) goes out without a payload.
    if (text.empty())
      YOZ::CYozMessageCenter::SendMessage(id);
    else
      YOZ::CYozMessageCenter::SendText(id, text);
  }
  static bool Up(int ms = 15000) {
    return quvo_test::WaitFor([] { return COneNetInterface::instance()->LinkUp(); }, ms);
  }
};

// The type-1 data point of a payload: 0x01, a 16-bit length, the JSON text.
std::string DataPointText(const std::string& payload) {
  if (payload.size() < 3 || payload[0] != 0x01) return "";
  // Goes through unsigned char because plain char may be signed. A text of 3500 bytes has the
  // length bytes 0x0D 0xAC, and 0xAC would otherwise turn negative and spoil the sum.
  const size_t len = (static_cast<unsigned char>(payload[1]) << 8) | static_cast<unsigned char>(payload[2]);
  // The length must match exactly, so a cut payload or one with extra bytes gives an empty text,
  // which the callers' checks then reject.
  if (payload.size() != len + 3) return "";
  return payload.substr(3);
}

// A report published before the subscription is in place would not reach the subscriber, so tests
// wait for this log line before they start the link.
bool Subscribed(const cloud_test::Mosquitto& broker) {
  return broker.Log().find("Received SUBSCRIBE") != std::string::npos;
}

void ExpectCleanLog(const std::string& log) {
  for (const char* bad : {"protocol error", "Protocol error", "multiple CONNECT", "malformed", "Bad socket"})
    EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
  EXPECT_EQ(log.find(kKey), std::string::npos);
}

TEST_F(CloudTest, TwentyReportsReachASubscriber) {
  InChild([&] {
    cloud_test::Mosquitto broker(kUser, kKey);
    ASSERT_TRUE(broker.Start());
    cloud_test::Subscriber sub(broker.port(), kUser, kKey, broker.dir() + "/sub.out");
    ASSERT_TRUE(quvo_test::WaitUntil([&] { return Subscribed(broker); }, 5000)) << broker.Log();
    Link link(broker.port());
    testing::internal::CaptureStdout();
    link.Start();
    ASSERT_TRUE(Link::Up()) << broker.Log();
    // Even rounds post Liquid (RecordType 2) and odd rounds Sample (RecordType 1), so the loop
    // over the received lines checks their order as well as their content.
    for (int i = 0; i < 20; ++i) Link::Post(316, i % 2 ? "Sample" : "Liquid");
    ASSERT_TRUE(quvo_test::WaitFor([&] { return sub.Lines().size() >= 20; }, 20000)) << sub.Lines().size();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find(kKey), std::string::npos);
    EXPECT_EQ(out.find(kUser), std::string::npos);
    const auto lines = sub.Lines();
    ASSERT_EQ(lines.size(), 20u);
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string json = DataPointText(cloud_test::FromHex(lines[i]));
      ASSERT_FALSE(json.empty()) << lines[i];
      EXPECT_EQ(json.find("\"RecordType\":" + std::string(i % 2 ? "1" : "2")) != std::string::npos, true) << json;
      EXPECT_NE(json.find("\"location\":{\"lat\":30.500000,\"lon\":120.250000},"), std::string::npos) << json;
    }
    EXPECT_TRUE(RetryFiles().empty());
    sub.Stop();
    broker.Stop();
    const std::string log = broker.Log();
    ExpectCleanLog(log);
    // One CONNECT from the instrument's client for the whole run.
    size_t connects = 0;
    // Mosquitto logs a new client with its protocol level (p2 is MQTT 3.1.1), clean-session flag
    // and keep-alive in seconds. A second such line for 4711 would mean that the link was rebuilt
    // between reports.
    for (size_t at = log.find(" as 4711 (p2, c1, k600"); at != std::string::npos;
         at = log.find(" as 4711 (p2, c1, k600", at + 1))
      ++connects;
    EXPECT_EQ(connects, 1u) << log;
  });
}

TEST_F(CloudTest, WrongPasswordIsRefusedAndTheLinkStaysDown) {
  InChild([&] {
    cloud_test::Mosquitto broker(kUser, kKey);
    ASSERT_TRUE(broker.Start());
    Link link(broker.port());
    COneNetInterface* cloud = COneNetInterface::instance();
    testing::internal::CaptureStdout();
    ASSERT_EQ(cloud->Init(), 0);
    // Called directly rather than through the thread, so that the refusal itself can be seen: -1
    // here, and CONNACK code 5 (not authorized) from the manager below.
    EXPECT_EQ(cloud->OneNetConfigure(kUser, "wrongKey", "4711"), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(cloud->manager()->ConnAckCode(), 5);
    EXPECT_FALSE(cloud->LinkUp());
    // The thread's start tries a re-registration and gives -3.
    cloud_test::SetCloud("APIKey", "wrongKey");
    testing::internal::CaptureStdout();
    // The start uses the stored settings, hence the wrong key written just above. The registration
    // succeeds and its ID is kept, but a new ID does not cure a wrong key, so the start still
    // fails.
    EXPECT_EQ(OneNetThread::StartUpOneNet(), -3);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(GetOneNetDeviceID(), "5150");  // the re-registration's ID was stored
    broker.Stop();
    EXPECT_EQ(broker.Log().find("wrongKey"), std::string::npos);
  });
}

TEST_F(CloudTest, BrokerKilledMidRunKeepsTheReport) {
  InChild([&] {
    cloud_test::Mosquitto broker(kUser, kKey);
    ASSERT_TRUE(broker.Start());
    Link link(broker.port());
    testing::internal::CaptureStdout();
    link.Start();
    ASSERT_TRUE(Link::Up());
    Link::Post(316, "Sample");
    // The first report must have reached the broker before it stops. Otherwise that report could
    // end up in the retry folder too, and the single file expected below would not be proof of
    // anything.
    ASSERT_TRUE(quvo_test::WaitFor(
        [&] { return broker.Log().find("Received PUBLISH from 4711") != std::string::npos; }, 5000));
    broker.Stop();
    // The second report is posted only once the link is seen to be down; before that it could
    // still be written to the dying connection.
    ASSERT_TRUE(quvo_test::WaitFor([] { return !COneNetInterface::instance()->LinkUp(); }, 5000));
    Link::Post(316, "Calver");
    ASSERT_TRUE(quvo_test::WaitFor([] { return RetryFiles().size() == 1; }, 10000));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(RetryFiles()[0].compare(0, 7, "Calver_"), 0);
  });
}

// Stored reports go out after the start and are deleted; a long one whole.
TEST_F(CloudTest, StoredReportsAreResentWholeAfterTheStart) {
  InChild([&] {
    cloud_test::Mosquitto broker(kUser, kKey);
    ASSERT_TRUE(broker.Start());
    cloud_test::Subscriber sub(broker.port(), kUser, kKey, broker.dir() + "/sub.out");
    ASSERT_TRUE(quvo_test::WaitUntil([&] { return Subscribed(broker); }, 5000));
    host::MkdirP(kRetry);
    // The JSON around the padding takes 10 characters, so 3489 x's make 3499, and the space
    // inserted below brings the text to 3500.
    std::string big = "{\"pad\":\"" + std::string(3500 - 11, 'x') + "\"}";
    ASSERT_EQ(big.size(), 3499u);
    big.insert(1, " ");  // 3500 bytes, still one JSON object
    // The path goes through Resolve because std::ofstream knows nothing of the test's root. The
    // folder has to exist already, as a stream does not create it.
    std::ofstream(host::Resolve(std::string(kRetry) + "/Sample_2026-03-05 14:07:09.json")) << big;
    std::ofstream(host::Resolve(std::string(kRetry) + "/Liquid_2026-03-05 14:08:00.json")) << "{\"n\":2}";
    // An entry that cannot be read as a file stays, and nothing goes out for it.
    host::MkdirP(std::string(kRetry) + "/Error_unreadable.json");
    Link link(broker.port());
    testing::internal::CaptureStdout();
    link.Start();
    // Deletion is seen in the folder and arrival at the subscriber, at different moments, so both
    // are awaited. The one entry left is the directory made above.
    ASSERT_TRUE(quvo_test::WaitFor([&] { return RetryFiles().size() == 1 && sub.Lines().size() >= 2; }, 20000))
        << RetryFiles().size();
    EXPECT_EQ(RetryFiles(), std::vector<std::string>{"Error_unreadable.json"});
    // The condition never holds, so this only waits 300 ms, giving an unwanted third message time
    // to arrive before the count.
    quvo_test::WaitFor([] { return false; }, 300);
    testing::internal::GetCapturedStdout();
    std::vector<std::string> texts;
    for (const auto& l : sub.Lines()) texts.push_back(DataPointText(cloud_test::FromHex(l)));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE((texts[0] == big && texts[1] == "{\"n\":2}") || (texts[1] == big && texts[0] == "{\"n\":2}"));
  });
}

TEST_F(CloudTest, PlaceholderSystemIdIsNeverRegistered) {
  InChild([&] {
    cloud_test::MqttStandIn broker;
    // The empty device ID makes the start want a registration. The placeholder system ID must end
    // it there with -1, before a POST or a connection to the broker.
    Link link(broker.port(), "");
    cloud_test::SetSystemID("A0001");
    testing::internal::CaptureStdout();
    EXPECT_EQ(OneNetThread::StartUpOneNet(), -1);
    testing::internal::GetCapturedStdout();
    const auto requests = link.http.Requests();
    ASSERT_EQ(requests.size(), 1u);  // the location query only
    EXPECT_EQ(requests[0].compare(0, 4, "GET "), 0);
    EXPECT_EQ(broker.Connections(), 0);
  });
}

TEST_F(CloudTest, DeviceWithoutIdRegistersOnce) {
  InChild([&] {
    cloud_test::MqttStandIn broker;
    Link link(broker.port(), "");
    // The quotation mark checks that the title is escaped in the request's JSON.
    cloud_test::SetSystemID("Q7-\"42");
    testing::internal::CaptureStdout();
    EXPECT_EQ(OneNetThread::StartUpOneNet(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("5150"), std::string::npos) << "the device ID is never printed";
    const auto requests = link.http.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // No usb0 here: an empty serial; the title escaped.
    EXPECT_EQ(requests[1],
              "POST http://127.0.0.1/register_de?register_code=regKey9 HTTP/1.1 \nHost: 127.0.0.1\n"
              "Content-Length: 28\n\n{\"sn\":\"\",\"title\":\"Q7-\\\"42\"}\n");
    EXPECT_EQ(GetOneNetDeviceID(), "5150");
    // Packet type 1 is CONNECT. The ID just registered must already be used in it, not only be
    // stored.
    ASSERT_EQ(broker.Count(1), 1);
    EXPECT_NE(broker.Received()[0].raw.find("5150"), std::string::npos);
    std::string location;
    COneNetInterface::instance()->CellLocation(location);
    // The trailing comma is part of the text, because it is spliced into a report in front of
    // another member.
    EXPECT_EQ(location, "\"location\":{\"lat\":30.500000,\"lon\":120.250000},");
  });
}

// Tick 1 pings; without a response tick 2 restarts the link, and a report in
// between is kept, then resent by the restart.
TEST_F(CloudTest, UnansweredPingRestartsTheLink) {
  InChild([&] {
    cloud_test::MqttStandIn broker;
    broker.answer_ping = false;
    Link link(broker.port());
    testing::internal::CaptureStdout();
    link.Start();
    ASSERT_TRUE(Link::Up());
    // Cleared once the link is up, so the journal holds no command of the first start and its
    // first entry belongs to the restart.
    host::CommandSeam::ClearJournal();
    EXPECT_TRUE(IsReceiveOneNetPing.load());
    Link::Post(317);
    ASSERT_TRUE(quvo_test::WaitFor([&] { return broker.Count(12) == 1; }));
    EXPECT_FALSE(IsReceiveOneNetPing.load());
    // With a ping outstanding, the report goes to the retry folder and not to the socket: no
    // PUBLISH (type 3) may have been seen.
    Link::Post(316, "Sample");
    ASSERT_TRUE(quvo_test::WaitFor([] { return RetryFiles().size() == 1; }));
    EXPECT_EQ(broker.Count(3), 0);
    Link::Post(317);
    // Connections counts from the first start, so 2 means one restart. The emptied folder shows
    // that the kept report was taken up again.
    ASSERT_TRUE(quvo_test::WaitFor([&] { return broker.Connections() == 2 && RetryFiles().empty(); }, 15000));
    ASSERT_TRUE(quvo_test::WaitFor([&] { return broker.Count(3) == 1; }));
    testing::internal::GetCapturedStdout();
    const auto journal = host::CommandSeam::Journal();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal[0], "pkill udhcpc");
    EXPECT_NE(std::find(journal.begin(), journal.end(), "udhcpc  -b -i usb0 -R"), journal.end());
    EXPECT_TRUE(IsReceiveOneNetPing.load());
  });
}

// The 30 s timer is armed on the GUI loop after a successful start.
TEST_F(CloudTest, PingTimerIsArmedOnTheGuiLoop) {
  InChild([&] {
    // The first Fl::lock call turns on FLTK's thread support, which has to happen before another
    // thread hands work to this loop.
    Fl::lock();
    cloud_test::MqttStandIn broker;
    Link link(broker.port());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Fl::has_timeout(&OneNetThread::PingOneNetTimer));
    link.Start();
    ASSERT_TRUE(Link::Up());
    // Fl::wait is called inside the condition because FLTK handles work from other threads only
    // while its loop runs.
    EXPECT_TRUE(quvo_test::WaitFor([] {
      Fl::wait(0.01);
      return Fl::has_timeout(&OneNetThread::PingOneNetTimer) != 0;
    }));
    testing::internal::GetCapturedStdout();
  });
}

// A start that fails arms no timer and resends nothing.
TEST_F(CloudTest, FailedStartArmsNothingAndResendsNothing) {
  InChild([&] {
    Fl::lock();
    host::MkdirP(kRetry);
    std::ofstream(host::Resolve(std::string(kRetry) + "/Sample_2026-03-05 14:07:09.json")) << "{\"n\":1}";
    Link link(cloud_test::FreePort());  // no broker there
    testing::internal::CaptureStdout();
    link.Start();
    // Location query, then the re-registration after the failed configuration.
    ASSERT_TRUE(quvo_test::WaitFor([&] { return link.http.Requests().size() == 2; }, 15000));
    for (int i = 0; i < 50; ++i) {  // a second of the GUI loop and the bus
      Fl::wait(0.02);
      YOZ::CYozMessageCenter::DispatchPending();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    // Report names are printed as they are handled, so the absence of this one shows that no
    // resend was asked for.
    EXPECT_EQ(out.find("FailedFiles"), std::string::npos) << out;
    EXPECT_FALSE(Fl::has_timeout(&OneNetThread::PingOneNetTimer));
    EXPECT_EQ(RetryFiles().size(), 1u);
    EXPECT_EQ(GetOneNetDeviceID(), "5150");  // the re-registration's ID replaced the stored one
  });
}

// Counts the descriptor that opendir itself holds as well. It is in both counts, so they can still
// be compared.
int OpenDescriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (struct dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++n;
  closedir(d);
  return n;
}

// The figure is in kB; strtol skips the blanks before the number. Gives -1 if the line is not
// found.
long RssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, 6, "VmRSS:") == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// Restart after restart: descriptors and memory stay where they were.
TEST_F(CloudTest, RestartsLeaveNoDescriptorsOrMemoryBehind) {
  InChild([&] {
    cloud_test::MqttStandIn broker;
    Link link(broker.port());
    COneNetInterface* cloud = COneNetInterface::instance();
    testing::internal::CaptureStdout();
    int fds = 0;
    long rss = 0;
    for (int i = 0; i < 24; ++i) {
      ASSERT_EQ(OneNetThread::StartUpOneNet(), 0) << i;
      ASSERT_EQ(cloud->OneNetPublish("{\"i\":" + std::to_string(i) + "}"), 0);
      // The baseline is taken after four starts, when one-time allocations are done. The 20 starts
      // that follow may add no descriptor and must stay below 2048 kB in total, about 100 kB a
      // start.
      if (i == 3) {
        fds = OpenDescriptors();
        rss = RssKb();
      }
    }
    testing::internal::GetCapturedStdout();
    EXPECT_LE(OpenDescriptors(), fds);
#if !defined(__SANITIZE_ADDRESS__)
    // (AddressSanitizer keeps freed blocks in quarantine: no flat figure there.)
    EXPECT_LT(RssKb() - rss, 2048) << "kB grown";
#else
    (void)rss;
#endif
    EXPECT_EQ(CDeviceMonitorThread::instance()->WatchedCount(), 1u);  // the broker's socket only
  });
}

}  // namespace
