// The cloud link's runtime pieces against loopback peers: the byte ring, the
// socket device and the event thread, both HTTP requests byte for byte and
// their replies, the MQTT client against a raw stand-in broker, and the modem
// on a scripted pseudo-terminal.
#include <gtest/gtest.h>

#include <termios.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "CloudFixture.h"
#include "CloudPeers.h"
#include "CloudSocket.h"
#include "HostCommand.h"
#include "HttpClient.h"
#include "Modem4G.h"
#include "MqttClient.h"
#include "OneNetInterface.h"
#include "WaitUntil.h"

using cloud_test::CloudTest;
using quvo_test::InChild;

namespace {

// --- ring --------------------------------------------------------------------

TEST(CloudRing, HoldsCapacityLessOneAndWrapsInArrivalOrder) {
  CSharedBuffer<char> ring;
  char out[8192];
  EXPECT_EQ(ring.ReadTry(out, 10), -1);  // no array yet
  EXPECT_EQ(ring.Write("x", 1), -1);
  EXPECT_FALSE(ring.SetCapacity(0));
  ASSERT_TRUE(ring.SetCapacity(4096));
  EXPECT_EQ(ring.ReadTry(out, 10), 0);
  std::string chunk(1024, 'a');
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ring.Write(chunk.data(), 1024), 1024);
  // A capacity of 4096 holds 4095 bytes, and 4095 - 3072 = 1023, so the write is cut short rather
  // than refused. Callers must use the returned count, since a full ring answers 0, not -1.
  EXPECT_EQ(ring.Write(chunk.data(), 1024), 1023);  // 3072 held: one slot stays free
  EXPECT_EQ(ring.Write(chunk.data(), 1), 0);
  EXPECT_EQ(ring.Read(out, 4000), 4000);
  // Across the end of the array: read back in order, ReadTry leaves it.
  std::string text;
  for (int i = 0; i < 200; ++i) text += static_cast<char>('A' + i % 26);
  // 4095 bytes have passed through already, so these 200 must cross the end of the 4096-slot
  // array. With the 95 bytes left from the last read, 295 are waiting; taking the 95 first leaves
  // exactly the text.
  EXPECT_EQ(ring.Write(text.data(), 200), 200);
  EXPECT_EQ(ring.ReadTry(out, 8192), 295);
  EXPECT_EQ(ring.Read(out, 95), 95);
  EXPECT_EQ(ring.ReadTry(out, 8192), 200);
  EXPECT_EQ(std::string(out, 200), text);
  EXPECT_EQ(ring.Read(out, 8192), 200);
  EXPECT_EQ(ring.ReadTry(out, 10), 0);
}

// One producer and one consumer on two threads: every byte arrives once, in order.
TEST(CloudRing, ProducerAndConsumerThreadsLoseNothing) {
  CSharedBuffer<char> ring;
  // A small ring makes both threads run into full and empty states constantly: 200000 bytes pass
  // through 63 usable slots.
  ring.SetCapacity(64);
  const int total = 200000;
  std::thread producer([&] {
    int sent = 0;
    while (sent < total) {
      char c[7];
      int n = 0;
      // Each byte's value follows from its position in the stream, so the consumer can check order
      // without sharing data. The period of 251 is no multiple of the ring size, so a slip by a
      // whole ring length would show.
      for (; n < 7 && sent + n < total; ++n) c[n] = static_cast<char>((sent + n) % 251);
      const int w = ring.Write(c, static_cast<unsigned>(n));
      // Only accepted bytes count. If 3 of 7 are taken, the next chunk is built again from
      // position sent + 3, so nothing is skipped or sent twice.
      sent += w;
    }
  });
  int got = 0;
  bool inOrder = true;
  while (got < total) {
    char c[13];
    const int n = ring.Read(c, 13);
    for (int i = 0; i < n; ++i) inOrder = inOrder && c[i] == static_cast<char>((got + i) % 251);
    got += n;
  }
  producer.join();
  EXPECT_TRUE(inOrder);
}

// --- socket device -----------------------------------------------------------

TEST(CloudSocket, RefusedConnectionIsNotWatched) {
  InChild([] {
    CSocketClient s;
    char b[] = "x";
    EXPECT_EQ(s.FdWrite(b, 1), -1);  // before FdOpen
    EXPECT_FALSE(s.SetServerIP(nullptr, 80));
    ASSERT_TRUE(s.SetServerIP("127.0.0.1", cloud_test::FreePort()));
    testing::internal::CaptureStdout();
    // The open fails after a valid address was set, so the device must not enter the watch list,
    // and writes must go on failing just as they did before any open.
    EXPECT_FALSE(CDeviceMonitorThread::instance()->OpenAndAddFd(&s));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Socket connect failed.");
    EXPECT_EQ(CDeviceMonitorThread::instance()->WatchedCount(), 0u);
    EXPECT_EQ(s.FdWrite(b, 1), -1);
  });
}

TEST(CloudSocket, EventThreadDrainsIntoTheRing) {
  InChild([] {
    std::string big(3000, 'r');
    cloud_test::TcpStandIn peer([&](int fd) {
      cloud_test::WriteAll(fd, big);
      // Holds the connection open briefly after the data, so that data and close do not arrive
      // together.
      usleep(50000);
    });
    CDeviceMonitorThread::instance()->StartThread();
    CSocketClient s;
    ASSERT_TRUE(s.SetServerIP("127.0.0.1", peer.port()));
    ASSERT_TRUE(CDeviceMonitorThread::instance()->OpenAndAddFd(&s));
    s.WaitReply(3000);
    // The wait lasted until the peer closed, not just until the first bytes came; that is why a
    // single Read can then expect all 3000.
    EXPECT_TRUE(s.PeerClosed());
    char out[4096];
    EXPECT_EQ(s.ring.Read(out, sizeof out), 3000);
    EXPECT_TRUE(CDeviceMonitorThread::instance()->RemoveFd(&s));
    EXPECT_EQ(CDeviceMonitorThread::instance()->WatchedCount(), 0u);
  });
}

// --- HTTP --------------------------------------------------------------------

TEST(CloudHttp, RequestsAreByteExact) {
  char cell[] = "12345", lac[] = "678", key[] = "K";
  EXPECT_EQ(CHttpClient::LocationRequest("loc.example", cell, lac, key),
            "GET http://loc.example/api/gsmlbs?mcc=460&mnc=0&cell=12345&lac=678&apikey=K\n"
            "HTTP/1.1 \n"
            "Host:loc.example\n");
  // The length of 23 is the 22 characters of the JSON object plus its closing newline, so the
  // newline belongs to the body.
  EXPECT_EQ(CHttpClient::RegistrationRequest("reg.example", "RK", "a", "b"),
            "POST http://reg.example/register_de?register_code=RK HTTP/1.1 \n"
            "Host: reg.example\n"
            "Content-Length: 23\n\n"
            "{\"sn\":\"a\",\"title\":\"b\"}\n");
  // Serial and title are JSON-escaped, and the length counts the escaped body.
  const std::string r = CHttpClient::RegistrationRequest("h", "k", " a\"b", "x\\y\n");
  const std::string body = "{\"sn\":\" a\\\"b\",\"title\":\"x\\\\y\\n\"}\n";
  EXPECT_NE(r.find("Content-Length: " + std::to_string(body.size()) + "\n\n" + body), std::string::npos) << r;
}

// One reply is read by both GetLocation and GetDeviceID, so a row holds a result pair for each.
// The text "keep" is what the test puts into the string beforehand: expecting it means that the
// call left its argument alone.
struct ReplyCase {
  const char* reply;
  int locationRc;
  const char* location;  // expected location text (rc 0)
  int idRc;
  const char* id;
};

// Each reply through a real socket and the event thread.
TEST_F(CloudTest, RepliesFromTheFirstBrace) {
  // The return code and the stored text are separate facts. An object without an ID gives 0 and
  // clears the string, while "{broken" gives 0 for the ID and leaves it untouched, yet -1 for the
  // location. Coordinates that are absent read as 0. The last two rows mark the length limit: 64
  // characters are kept, 65 give an empty ID.
  const ReplyCase cases[] = {
      {"HTTP/1.1 200 OK\r\n\r\nxy{\"b_lat\":30.5,\"b_lng\":120.25}", 0,
       "\"location\":{\"lat\":30.500000,\"lon\":120.250000},", 0, ""},
      {"HTTP/1.1 200 OK\r\n\r\n{}", 0, "\"location\":{\"lat\":0.000000,\"lon\":0.000000},", 0, ""},
      {"no object here", -1, "", -1, "keep"},
      {"", -1, "", -1, "keep"},
      {"{\"data\":{\"device_id\":\"1234\"}}", 0, "\"location\":{\"lat\":0.000000,\"lon\":0.000000},", 0, "1234"},
      {"{\"data\":{\"other\":1}}", 0, "\"location\":{\"lat\":0.000000,\"lon\":0.000000},", 0, ""},
      {"{broken", -1, "", 0, "keep"},
      // Only a plain token is an ID: bytes that are no UTF-8, control
      // characters, blanks and an overlong text give none.
      {"{\"data\":{\"device_id\":\"5\xd5\xcc" "201234\"}}", 0, "\"location\":{\"lat\":0.000000,\"lon\":0.000000},", 0, ""},
      {"{\"data\":{\"device_id\":\"12\\u000134\"}}", 0, "\"location\":{\"lat\":0.000000,\"lon\":0.000000},", 0, ""},
      {"{\"data\":{\"device_id\":\"12 34\"}}", 0, "\"location\":{\"lat\":0.000000,\"lon\":0.000000},", 0, ""},
      {"{\"data\":{\"device_id\":\"1234567890123456789012345678901234567890123456789012345678901234\"}}", 0,
       "\"location\":{\"lat\":0.000000,\"lon\":0.000000},", 0, "1234567890123456789012345678901234567890123456789012345678901234"},
      {"{\"data\":{\"device_id\":\"12345678901234567890123456789012345678901234567890123456789012345\"}}", 0,
       "\"location\":{\"lat\":0.000000,\"lon\":0.000000},", 0, ""},
  };
  for (const ReplyCase& c : cases) {
    InChild([&] {
      // Each pass needs its own peer, connection and client, because the two readers are tested on
      // the same reply from a fresh ring: pass 0 reads the location, pass 1 the ID.
      for (int pass = 0; pass < 2; ++pass) {
        cloud_test::TcpStandIn peer([&](int fd) { cloud_test::WriteAll(fd, c.reply); });
        CDeviceMonitorThread::instance()->StartThread();
        CHttpClient http;
        ASSERT_TRUE(http.device->SetServerIP("127.0.0.1", peer.port()));
        ASSERT_TRUE(CDeviceMonitorThread::instance()->OpenAndAddFd(http.device));
        http.device->WaitReply(3000);
        // Capturing starts after the connection and the wait, so the exact comparison below sees
        // only what the reader itself prints.
        testing::internal::CaptureStdout();
        if (pass == 0) {
          std::string location = "keep";
          EXPECT_EQ(http.GetLocation(location), c.locationRc) << c.reply;
          EXPECT_EQ(location, c.locationRc == 0 ? std::string(c.location) : "keep") << c.reply;
          testing::internal::GetCapturedStdout();
        } else {
          std::string id = "keep";
          EXPECT_EQ(http.GetDeviceID(id), c.idRc) << c.reply;
          EXPECT_EQ(id, c.id) << c.reply;
          const std::string out = testing::internal::GetCapturedStdout();
          if (std::strchr(c.reply, '{') == nullptr) {
            EXPECT_EQ(out, "Invalid response.\n");
          }
          EXPECT_EQ(out.find("1234"), std::string::npos) << "the device ID is never printed";
        }
      }
    });
  }
}

// --- MQTT client against the raw stand-in --------------------------------------

struct Client {
  // Must stay ahead of command, which is initialised with this member's address; members are built
  // in the order of declaration.
  CMqttManager manager;
  CMqttCommand command{&manager};
  // The address must be set before the open, and g_smpctx is stored before the socket is watched,
  // so the pointer is in place when the first broker bytes can arrive. Init runs once the socket
  // is open.
  explicit Client(int port) {
    CDeviceMonitorThread::instance()->StartThread();
    EXPECT_TRUE(manager.socket->SetServerIP("127.0.0.1", port));
    g_smpctx.store(&manager);
    EXPECT_TRUE(CDeviceMonitorThread::instance()->OpenAndAddFd(manager.socket));
    EXPECT_EQ(manager.Init(), 0);
  }
  // Runs before the members are destroyed: the global pointer is cleared and the event thread
  // stops watching the socket while the manager still exists.
  ~Client() {
    g_smpctx.store(nullptr);
    CDeviceMonitorThread::instance()->RemoveFd(manager.socket);
  }
};

TEST(CloudMqtt, PublishPacketsAndIdentifiers) {
  InChild([] {
    cloud_test::MqttStandIn broker;
    Client c(broker.port());
    ASSERT_EQ(c.command.Connect("prod", "pw", "77"), 0);
    EXPECT_EQ(c.manager.WaitConnAck(3000), 0);
    EXPECT_TRUE(c.manager.LinkUp());
    ASSERT_EQ(c.command.Publish("{}"), 0);
    ASSERT_EQ(c.command.Publish("{\"a\":1}"), 0);
    // Count takes the MQTT packet type, the high half of the first byte: 1 is CONNECT, 3 PUBLISH,
    // 4 PUBACK and 12 PINGREQ. Waiting here matters because Publish returning 0 does not mean the
    // broker has read the packet yet.
    ASSERT_TRUE(quvo_test::WaitUntil([&] { return broker.Count(3) == 2; }));
    const auto got = broker.Received();
    ASSERT_EQ(got.size(), 3u);
    // CONNECT: keep-alive 600, clean session, user and password, client id.
    EXPECT_EQ(got[0].raw, std::string("\x10\x18\x00\x04MQTT\x04\xC2\x02\x58\x00\x02" "77\x00\x04prod\x00\x02pw", 26));
    // The remaining length 0x0A is 10: the topic with its length takes 5, the type byte 1, the
    // payload length 2 and the payload 2. This is QoS 0, so no packet identifier is sent, although
    // the counter checked below still advances.
    EXPECT_EQ(got[1].raw, std::string("\x30\x0A\x00\x03$dp\x01\x00\x02{}", 12));
    EXPECT_EQ(got[2].raw.substr(0, 7), std::string("\x30\x0F\x00\x03$dp\x01", 7));
    EXPECT_EQ(c.command.next_packet_id, 3u);
  });
}

TEST(CloudMqtt, PacketIdentifierZeroIsSkipped) {
  InChild([] {
    cloud_test::MqttStandIn broker;
    Client c(broker.port());
    c.command.next_packet_id = 0x10000;  // low 16 bits 0
    EXPECT_EQ(c.command.Publish("{}"), 0);
    // MQTT does not allow identifier 0, so the counter steps past 0x10000, uses 0x10001 (1 in 16
    // bits) and is left at 0x10002.
    EXPECT_EQ(c.command.next_packet_id, 0x10002u);
  });
}

TEST(CloudMqtt, CommandIsAnsweredThenAcknowledged) {
  InChild([] {
    cloud_test::MqttStandIn broker;
    Client c(broker.port());
    ASSERT_EQ(c.command.Connect("prod", "pw", "77"), 0);
    ASSERT_EQ(c.manager.WaitConnAck(3000), 0);
    // "$creq/77" at QoS 1, packet id 7, payload "go".
    ASSERT_TRUE(broker.Push(std::string("\x32\x0E\x00\x08$creq/77\x00\x07go", 16)));
    // The PUBACK is the last packet the client sends here, so once it has arrived the list of
    // three is complete and its order can be checked.
    ASSERT_TRUE(quvo_test::WaitUntil([&] { return broker.Count(4) == 1; }));
    const auto got = broker.Received();
    ASSERT_EQ(got.size(), 3u);
    // The answer goes out at QoS 1 with the client's own identifier 1, not the command's 7. Its
    // length 0x17 is 23: 10 for the topic, 2 for the identifier and 11 for the text, whose
    // terminating NUL is sent as well.
    EXPECT_EQ(got[1].raw, std::string("\x32\x17\x00\x08$crsp/77\x00\x01hello MQTT\x00", 25));
    EXPECT_EQ(got[2].raw, std::string("\x40\x02\x00\x07", 4));
    EXPECT_STREQ(c.manager.command_id, "77");
    EXPECT_EQ(c.manager.last_packet_id, 7);
  });
}

TEST(CloudMqtt, PingResponseSetsTheFlagAndSubAckPrints) {
  InChild([] {
    cloud_test::MqttStandIn broker;
    Client c(broker.port());
    IsReceiveOneNetPing = false;
    ASSERT_EQ(c.command.Ping(), 0);
    EXPECT_TRUE(quvo_test::WaitUntil([] { return IsReceiveOneNetPing.load(); }));
    // A second response must set the flag again, not toggle it.
    ASSERT_TRUE(c.command.Ping() == 0);  // already true: stays true
    ASSERT_TRUE(quvo_test::WaitUntil([&] { return broker.Count(12) == 2; }));
    EXPECT_TRUE(IsReceiveOneNetPing.load());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(broker.Push(std::string("\x90\x04\x00\x05\x00\x80", 6)));
    // Printing leaves no state to poll, so the test gives the event thread a fixed time. The
    // packet carries identifier 5 and two return codes, 0x00 and 0x80, which are printed in hex.
    usleep(200000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "   code0=00\n   code1=80\n");
  });
}

// A refused CONNECT and a malformed packet leave the link down.
TEST(CloudMqtt, RefusedOrMalformedLinkIsDown) {
  InChild([] {
    cloud_test::MqttStandIn broker;
    broker.connack_code = 5;
    Client c(broker.port());
    // Connect returns 0 even here, as it reports only the sending; the refusal shows in
    // WaitConnAck, which hands back the broker's own code.
    ASSERT_EQ(c.command.Connect("prod", "bad", "77"), 0);
    EXPECT_EQ(c.manager.WaitConnAck(3000), 5);
    EXPECT_FALSE(c.manager.LinkUp());
  });
  InChild([] {
    cloud_test::MqttStandIn broker;
    Client c(broker.port());
    ASSERT_EQ(c.command.Connect("prod", "pw", "77"), 0);
    ASSERT_EQ(c.manager.WaitConnAck(3000), 0);
    ASSERT_TRUE(c.manager.LinkUp());
    ASSERT_TRUE(broker.Push(std::string("\xF0\x00", 2)));  // reserved type
    EXPECT_TRUE(quvo_test::WaitUntil([&] { return !c.manager.LinkUp(); }));
  });
}

// The interface reconnects a link that went down at the next publication,
// with one CONNECT on the new connection.
TEST_F(CloudTest, PublicationReconnectsADroppedLink) {
  InChild([] {
    cloud_test::MqttStandIn broker;
    cloud_test::HttpStandIn http("{\"b_lat\":1,\"b_lng\":2}", "");
    cloud_test::PointAtLoopback(http.port(), broker.port());
    cloud_test::ModemSim modem;
    COneNetInterface* cloud = COneNetInterface::instance();
    // The two early calls fail with different codes: -2 for publishing without a configuration, -1
    // for configuring before Init. A caller can tell them apart.
    EXPECT_EQ(cloud->OneNetPublish("{}"), -2);  // not configured: nothing sent
    EXPECT_EQ(cloud->OneNetConfigure("p", "k", "9"), -1);  // not started
    testing::internal::CaptureStdout();
    ASSERT_EQ(cloud->Init(), 0);
    ASSERT_EQ(cloud->OneNetConfigure("qv73prod", "s3cretKey0", "4711"), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("s3cretKey0"), std::string::npos);
    std::string location;
    cloud->CellLocation(location);
    EXPECT_EQ(location, "\"location\":{\"lat\":1.000000,\"lon\":2.000000},");
    EXPECT_EQ(cloud->OneNetPublish("{\"n\":1}"), 0);
    broker.Drop();
    // The client must have noticed the drop before the next publication; otherwise that one could
    // still be written to the dead connection and be lost.
    ASSERT_TRUE(quvo_test::WaitUntil([&] { return !cloud->LinkUp(); }));
    EXPECT_EQ(cloud->OneNetPublish("{\"n\":2}"), 0);
    ASSERT_TRUE(quvo_test::WaitUntil([&] { return broker.Count(3) == 2; }));
    EXPECT_EQ(broker.Count(1), 2);  // one CONNECT per connection, none per publication
    EXPECT_EQ(broker.Connections(), 2);
    // A malformed packet from the broker: the link goes down, the next
    // publication reconnects.
    ASSERT_TRUE(broker.Push(std::string("\x20\x03\x00\x00\x00", 5)));  // CONNACK with a wrong length
    ASSERT_TRUE(quvo_test::WaitUntil([&] { return !cloud->LinkUp(); }));
    EXPECT_EQ(cloud->OneNetPublish("{\"n\":3}"), 0);
    ASSERT_TRUE(quvo_test::WaitUntil([&] { return broker.Count(3) == 3; }));
    EXPECT_EQ(broker.Connections(), 3);
    // The location query as the service received it.
    const auto requests = http.Requests();
    // Only one query was made although the link was set up three times, so reconnecting does not
    // ask for the location again. Cell 6699 and area 95 in it are the values the simulated modem
    // reports.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0],
              "GET http://127.0.0.1/api/gsmlbs?mcc=460&mnc=0&cell=6699&lac=95&apikey="
              "C1E7A05D3B92F46E8A0D7C15E3B964F2\nHTTP/1.1 \nHost:127.0.0.1\n");
  });
}

// --- modem -------------------------------------------------------------------

TEST_F(CloudTest, ModemHappyPath) {
  InChild([] {
    cloud_test::ModemSim sim;
    ASSERT_TRUE(sim.ok());
    CModem4GDevice modem;
    ASSERT_EQ(modem.Open(), 0);
    // 9600 baud, 8 data bits, raw, modem lines ignored.
    struct termios t;
    ASSERT_EQ(tcgetattr(modem.fd, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_EQ(modem.Dial(), 0);
    char cell[64] = {}, lac[64] = {};
    testing::internal::CaptureStdout();
    EXPECT_EQ(modem.QueryNetworkInfo(cell, lac), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "write_msg: AT^MONSC\r\n");
    EXPECT_STREQ(cell, "6699");
    EXPECT_STREQ(lac, "95");
    // The order is part of the check: the last entry comes from QueryNetworkInfo, the ones before
    // it from Dial.
    EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT", "ATE0", "ATS0=0", "AT+CMEE=2", "AT+CPIN?",
                                                        "AT+CLIP=1", "AT+CREG=1", "AT+CEREG=1",
                                                        "at^ndisdup=1,1,\"3gnet\"", "AT^MONSC"}));
    // Empties the journal first, so that the comparison covers only the commands ConfigureNetwork
    // runs.
    host::CommandSeam::ClearJournal();
    modem.ConfigureNetwork();
    EXPECT_EQ(host::CommandSeam::Journal(), (std::vector<std::string>{"ifconfig usb0 up", "udhcpc  -b -i usb0 -R"}));
    EXPECT_EQ(modem.Close(), 0);
  });
}

TEST_F(CloudTest, ModemRefusalsGiveTheirCodes) {
  // Each row refuses a single command and accepts the others, which shows which steps Dial insists
  // on. A refused ATE0 still gives 0, so that step is optional, while the other three each stop
  // the dial with their own code.
  struct Row {
    const char* refuse;  // the command answered with ERROR
    int rc;
  } rows[] = {{"AT", -1}, {"AT+CPIN?", -2}, {"at^ndisdup=1,1,\"3gnet\"", -3}, {"ATE0", 0}};
  for (const Row& r : rows) {
    InChild([&] {
      cloud_test::ModemSim sim([&](const std::string& c) {
        return c == r.refuse ? std::string("\r\n+CME ERROR: SIM not inserted\r\n") : std::string("\r\nOK\r\n");
      });
      CModem4GDevice modem;
      ASSERT_EQ(modem.Open(), 0);
      EXPECT_EQ(modem.Dial(), r.rc) << r.refuse;
    });
  }
}

// A silent modem costs one bounded wait, not the cloud thread.
TEST_F(CloudTest, SilentModemTimesOut) {
  InChild([] {
    cloud_test::ModemSim sim([](const std::string&) { return std::string(); });
    CModem4GDevice modem;
    ASSERT_EQ(modem.Open(), 0);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(modem.Dial(), -1);
    char cell[64] = {}, lac[64] = {};
    EXPECT_EQ(modem.QueryNetworkInfo(cell, lac), -1);
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(took, std::chrono::seconds(12));
    // Dial gives up at its first unanswered command and the query waits once more, so two timeouts
    // must have passed, less 100 ms of tolerance. Waiting on each dial command in turn would
    // overrun the upper bound.
    EXPECT_GE(took, std::chrono::milliseconds(2 * CModem4GDevice::kReplyTimeoutMs - 100));
  });
}

TEST_F(CloudTest, UnsolicitedReportsAreSkippedThenBounded) {
  InChild([] {
    int asked = 0;
    cloud_test::ModemSim sim([&](const std::string& c) {
      if (c != "AT^MONSC") return std::string("\r\nOK\r\n");
      // The first five queries get an unrelated report and the sixth the real one, whose hex
      // fields FF and 10 become 255 and 16.
      return ++asked < 6 ? std::string("\r\n^RSSI: 17\r\n") : std::string("\r\n^MONSC: LTE,460,11,1650,FF,7,10,-80\r\n");
    });
    CModem4GDevice modem;
    ASSERT_EQ(modem.Open(), 0);
    char cell[64] = {}, lac[64] = {};
    testing::internal::CaptureStdout();
    EXPECT_EQ(modem.QueryNetworkInfo(cell, lac), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(cell, "255");
    EXPECT_STREQ(lac, "16");
    EXPECT_EQ(asked, 6);
  });
  InChild([] {
    cloud_test::ModemSim sim([](const std::string&) { return std::string("\r\n^RSSI: 17\r\n"); });
    CModem4GDevice modem;
    ASSERT_EQ(modem.Open(), 0);
    char cell[64] = {}, lac[64] = {};
    testing::internal::CaptureStdout();
    EXPECT_EQ(modem.QueryNetworkInfo(cell, lac), -1);
    testing::internal::GetCapturedStdout();
    // Each unrelated report costs one repeat of the query, so the first attempt plus
    // kMaxUnsolicited repeats are sent before the call fails.
    EXPECT_EQ(static_cast<int>(sim.Commands().size()), CModem4GDevice::kMaxUnsolicited + 1);
  });
}

TEST(CloudModem, ServingCellFields) {
  char cell[64], lac[64];
  // The cell is the fifth comma-separated field and the area the seventh, both hex and returned as
  // decimal text: 1A2B becomes 6699 and 5F becomes 95. A line that ends before those fields gives
  // -1.
  EXPECT_EQ(CModem4GDevice::ParseServingCell("^MONSC: LTE,460,00,1650,1A2B,123,5F,-90", cell, lac), 0);
  EXPECT_STREQ(cell, "6699");
  EXPECT_STREQ(lac, "95");
  EXPECT_EQ(CModem4GDevice::ParseServingCell("^MONSC: LTE,460,00", cell, lac), -1);
}

TEST_F(CloudTest, MissingPortIsTriedTenTimes) {
  InChild([] {
    // No simulated modem is created, so each attempt to open the port fails; scaling the pauses to
    // 0 keeps the ten tries from slowing the test.
    cloud::SetPauseScale(0);
    CModem4GDevice modem;
    testing::internal::CaptureStderr();
    EXPECT_EQ(modem.Open(), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    size_t n = 0;
    // Counts the attempts by their error message, searching on from one character past the last
    // match.
    for (size_t at = err.find("Can't Open Serial Port"); at != std::string::npos;
         at = err.find("Can't Open Serial Port", at + 1))
      ++n;
    EXPECT_EQ(n, 10u);
  });
}

}  // namespace
