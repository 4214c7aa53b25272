// The HL7 socket transport against real peers on loopback: python3-hl7's
// mllp_send and an MLLP client as clients of the server, a python3-hl7 MLLP
// server as the laboratory system for the client, and raw sockets for the
// framing edge cases. Every peer is started here and stopped by its own id.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "HL7Item.h"
#include "HL7Msg.h"
#include "HL7Rules.h"
#include "HL7Socket.h"
#include "HL7Table.h"
#include "CYozSingleton.h"
#include "Spawn.h"
#include "TempRoot.h"
#include "WaitUntil.h"
#include "XmlDocuments.h"

// A frame handler installed for each test copies the frames that the sockets hand on into a list,
// tagged with the receiving side, and lets HL7MegResponseTest reply when answer_ is set. Tests
// feed the server through Peer, or through Connect and SendRaw, and check the reply, the return
// value, the error code or the Frames() copy. The sockets, parser and settings are process-wide
// instances, so the order of set-up and teardown matters: answer_ is set before a server opens,
// and sockets close before the handler goes.
extern char** environ;

namespace {

const char* kHead = "\x0B";
// With the one-byte head this adds three bytes to a payload, so "m" travels as four: 0B 6D 1C 0D.
const char* kTail = "\x1C\r";
// Segments are parted by a carriage return, with none after the last. The control id CTL1 stands
// in MSH-10 and is what an acknowledgement must echo in MSA-2.
const std::string kMsg1 = "MSH|^~\\&|LIS|HOSP|QUVO||20261201080000||ORU^R01|CTL1|P|2.4\rPID|||P1\rOBR|1";
const std::string kMsg2 = "MSH|^~\\&|LIS|HOSP|QUVO||20261201080001||ORU^R01|CTL2|P|2.4\rPID|||P2";

// Reads one reply of "name value" lines and consumes its END line, so a second call on the same
// stream starts at the next reply. End of input also ends a reply. A name that never came reads as
// an empty string through operator[], so the comparison fails instead of crashing.
std::map<std::string, std::string> ReadReply(std::istream& in) {
  std::map<std::string, std::string> fields;
  for (std::string line; std::getline(in, line) && line != "END";) {
    // Only the first space splits, so "MSA-3 a b" gives the value "a b". A line without a space
    // becomes a name with an empty value.
    size_t space = line.find(' ');
    fields[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return fields;
}

// The caller owns the returned descriptor; -1 means the connection was refused or failed.
int Connect(unsigned short port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void SendRaw(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of a long input, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed connection into an error; otherwise SIGPIPE would end the whole test process when the
    // server hangs up mid-send.
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

// True when the peer closed the connection (bounded by a receive time-out).
bool ClosedByPeer(int fd) {
  // Five seconds for each recv, not for the whole wait.
  struct timeval tv = {5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  char c;
  for (;;) {
    ssize_t n = ::recv(fd, &c, 1, 0);
    if (n == 0) return true;
    // A reset counts as closed too, because a peer that closes with received bytes still unread
    // may send a reset instead of an orderly end. A time-out gives another errno and so returns
    // false.
    if (n < 0) return errno == ECONNRESET;
  }
}

// A port where nothing listens: bound for a moment and released.
unsigned short FreePort() {
  // The zeroed sin_port asks the system to choose a port, and getsockname then tells which. Since
  // listen is never called, a connect to it is refused.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t size = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Googletest builds a new object per test, so frames, answer_ and peer_ start fresh, while root_
// and the singletons carry over from test to test.
class SocketTest : public ::testing::Test {
 protected:
  // One root for the suite: the settings document is loaded once per process.
  static void SetUpTestSuite() {
    root_ = new quvo_test::TempRoot(true);
    // The working copy the first start makes of the factory settings.
    root_->Write("/home/quvo/data/SysSetup.xml", root_->Read("/home/quvo/etc/SysSetup.xml"));
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }
  void SetUp() override {
    // The map outlives a test, so it is emptied before HL7Init and again in TearDown.
    CHL7ParseConfig::GetInstance()->ClearMap();
    ASSERT_EQ(HL7Init(), 1);
    CHL7SocketBase::SetFrameHandler([this](REC_DATA_SCT_MODE side, unsigned int length, char* text) {
      {
        // The lock covers only the append. It is released before the answer is made, since
        // std::mutex is not recursive and a reply that led back here on the same thread would
        // block.
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied by length, so the text need not end in a zero byte and the buffer need not
        // outlive the call.
        frames_.push_back({side, std::string(text, length)});
      }
      if (answer_) HL7MegResponseTest(side, length, text);
    });
  }
  void TearDown() override {
    // Closing comes first because the handler captures this fixture and must not be called once
    // the fixture is gone.
    CHL7Socket::Instance()->Close(HL7_SCT_SVR);
    CHL7Socket::Instance()->Close(HL7_SCT_CLT);
    CHL7SocketBase::SetFrameHandler(nullptr);
    // With 0, kill would signal the whole process group, the test program included.
    if (peer_ > 0) {
      ::kill(peer_, SIGTERM);
      ::waitpid(peer_, nullptr, 0);
    }
    CHL7ParseConfig::GetInstance()->ClearMap();
  }
  std::vector<std::pair<REC_DATA_SCT_MODE, std::string>> Frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
  }
  size_t FrameCount() { return Frames().size(); }
  // The server on a free loopback port with the minimal lower layer framing.
  unsigned short OpenServer(bool framed = true) {
    // Port "0" lets the system choose, and GetServerPort reports the choice. EXPECT is used
    // because the ASSERT macros cannot stand in a function that returns a value.
    EXPECT_TRUE(CHL7Socket::Instance()->Open("127.0.0.1", "0", HL7_SCT_SVR));
    // Framing is set before the port is returned, so no test client can connect ahead of it.
    if (framed) CHL7Socket::Instance()->SetHeadAndTail(kHead, kTail, HL7_SCT_SVR);
    return CHL7Socket::Instance()->GetServerPort();
  }
  // The laboratory system: a python3-hl7 server answering with kind.
  unsigned short StartLab(const char* kind) {
    // The file doubles as the ready signal, so one left by an earlier test must go before the new
    // peer starts.
    std::string portfile = root_->Path("/tmp/lab.port");
    ::unlink(portfile.c_str());
    std::vector<std::string> args = {"/usr/bin/python3", QUVO_HL7_PEER_SCRIPT, "serve", portfile, kind};
    // These pointers reach into the strings of args, so args must stay unchanged until posix_spawn
    // returns.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // peer_ holds one id, the one TearDown stops, so a test can start only one laboratory system.
    EXPECT_EQ(::posix_spawn(&peer_, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    EXPECT_TRUE(quvo_test::WaitUntil([&] { return std::ifstream(portfile).good(); }, 15000));
    int port = 0;
    std::ifstream(portfile) >> port;
    return static_cast<unsigned short>(port);
  }
  // Runs the script to its end and returns what it wrote. The handler records a frame before
  // answering it, so after an answered exchange Frames() can be checked without waiting.
  std::string Peer(const std::string& mode, unsigned short port, const std::string& input) {
    root_->Write("/tmp/peer.in", input);
    int status = quvo_test::Spawn({"/usr/bin/python3", QUVO_HL7_PEER_SCRIPT, mode, std::to_string(port),
                                   root_->Path("/tmp/peer.in"), root_->Path("/tmp/peer.out")});
    EXPECT_EQ(status, 0);
    return root_->Read("/tmp/peer.out");
  }

  static quvo_test::TempRoot* root_;
  std::mutex mutex_;
  std::vector<std::pair<REC_DATA_SCT_MODE, std::string>> frames_;
  bool answer_ = false;
  pid_t peer_ = 0;
};

quvo_test::TempRoot* SocketTest::root_ = nullptr;

TEST_F(SocketTest, ServerAnswersMllpSendWithAck) {
  answer_ = true;
  unsigned short port = OpenServer();
  std::string lines = kMsg1;
  // The peer's input file holds one segment per line.
  for (auto& c : lines)
    if (c == '\r') c = '\n';
  std::istringstream out(Peer("mllp", port, lines + "\n"));
  auto reply = ReadReply(out);
  EXPECT_EQ(reply["MSH-9"], "ACK");
  EXPECT_EQ(reply["MSA-1"], "AA");
  EXPECT_EQ(reply["MSA-2"], "CTL1");
  // The acknowledgement's own control id, distinct from the echoed CTL1 in MSA-2.
  EXPECT_EQ(reply["MSH-10"], "quvo001");
  auto frames = Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].first, REC_DATA_SVR);
  // Exactly the message, without head and tail.
  std::string got = frames[0].second;
  while (!got.empty() && got.back() == '\r') got.pop_back();
  EXPECT_EQ(got, kMsg1);
  EXPECT_EQ(frames[0].second.find_first_of("\x0B\x1C"), std::string::npos);
}

TEST_F(SocketTest, SecondFrameOnOneConnectionAnsweredToo) {
  answer_ = true;
  unsigned short port = OpenServer();
  std::string input = kMsg1 + "\n----\n" + kMsg2 + "\n";
  for (auto& c : input)
    if (c == '\r') c = '\n';
  std::istringstream out(Peer("send", port, input));
  // Declarators are evaluated left to right, so first takes the earlier reply.
  auto first = ReadReply(out), second = ReadReply(out);
  EXPECT_EQ(first["MSA-1"], "AA");
  EXPECT_EQ(first["MSA-2"], "CTL1");
  EXPECT_EQ(second["MSA-1"], "AA");
  EXPECT_EQ(second["MSA-2"], "CTL2");
  EXPECT_EQ(FrameCount(), 2u);
}

TEST_F(SocketTest, FramingEdgesEndTheConnection) {
  unsigned short port = OpenServer();
  struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"another first byte than the head", "X" + kMsg1 + kTail},
      {"50,177 bytes without the tail", kHead + std::string(50177, 'A')},
      {"an empty frame", std::string(kHead) + kTail},
      {"the head alone, then the peer goes", kHead},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    int fd = Connect(port);
    ASSERT_GE(fd, 0);
    SendRaw(fd, c.bytes);
    // Half-closing tells the server that nothing more will come but keeps the receiving side open,
    // which ClosedByPeer needs to see the server's own close.
    if (c.bytes == kHead) ::shutdown(fd, SHUT_WR);
    EXPECT_TRUE(ClosedByPeer(fd));
    ::close(fd);
  }
  EXPECT_EQ(FrameCount(), 0u) << "nothing is handed on";
}

TEST_F(SocketTest, FramesJoinedAcrossReadsAndSecondInOneReadDropped) {
  unsigned short port = OpenServer();
  int fd = Connect(port);
  ASSERT_GE(fd, 0);
  // Twenty characters end inside the first segment, after the "QU" of QUVO. The pause lets the
  // server read this part before the rest arrives.
  SendRaw(fd, kHead + kMsg1.substr(0, 20));
  usleep(100 * 1000);
  SendRaw(fd, kMsg1.substr(20) + kTail);
  ASSERT_TRUE(quvo_test::WaitUntil([&] { return FrameCount() == 1; }));
  EXPECT_EQ(Frames()[0].second, kMsg1);
  // A tail split over two reads is found too.
  SendRaw(fd, kHead + kMsg2 + "\x1C");
  usleep(100 * 1000);
  SendRaw(fd, "\r");
  ASSERT_TRUE(quvo_test::WaitUntil([&] { return FrameCount() == 2; }));
  EXPECT_EQ(Frames()[1].second, kMsg2);
  // Two frames in one read: only the first is handed on (kept as it stands).
  SendRaw(fd, kHead + std::string("one") + kTail + kHead + "two" + kTail);
  // Both frames went out in a single send of 12 bytes, 6 for each.
  ASSERT_TRUE(quvo_test::WaitUntil([&] { return FrameCount() == 3; }));
  EXPECT_EQ(Frames()[2].second, "one");
  ::close(fd);
}

TEST_F(SocketTest, UnframedReadsAndSends) {
  unsigned short port = OpenServer(false);
  EXPECT_EQ(CHL7Socket::Instance()->SendData("x", 1, HL7_SCT_SVR), 0) << "no connection yet";
  int fd = Connect(port);
  ASSERT_GE(fd, 0);
  SendRaw(fd, "abc");
  // This wait also proves that the server has taken the connection. connect can succeed before the
  // server accepts, and SendData would then still find no peer.
  ASSERT_TRUE(quvo_test::WaitUntil([&] { return FrameCount() == 1; }));
  EXPECT_EQ(Frames()[0].second, "abc");
  EXPECT_EQ(CHL7Socket::Instance()->SendData("xyz", 3, HL7_SCT_SVR), 3);
  char buf[8] = {};
  EXPECT_EQ(::recv(fd, buf, sizeof buf, 0), 3);
  EXPECT_STREQ(buf, "xyz");
  // Framed sends carry head and tail.
  CHL7Socket::Instance()->SetHeadAndTail(kHead, kTail, HL7_SCT_SVR);
  // The result counts the payload only: 1, although four bytes are sent.
  EXPECT_EQ(CHL7Socket::Instance()->SendData("m", 1, HL7_SCT_SVR), 1);
  std::string got;
  while (got.size() < 4) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, "\x0Bm\x1C\r");
  ::close(fd);
}

TEST_F(SocketTest, FacadeWithoutSocketsAndServerRestart) {
  CHL7Socket* s = CHL7Socket::Instance();
  EXPECT_EQ(s->GetErrorCode(HL7_SCT_SVR), 0);
  EXPECT_EQ(s->GetErrorCode(HL7_SCT_CLT), 0);
  EXPECT_EQ(s->SendData("x", 1, HL7_SCT_SVR), 0);
  EXPECT_EQ(s->SendData("x", 1, HL7_SCT_CLT), 0);
  s->SetMsgReadStatus(HL7_SCT_CLT, false);
  EXPECT_TRUE(s->Open(HL7_SCT_CLT));
  unsigned short port = OpenServer();
  int fd = Connect(port);
  ASSERT_GE(fd, 0);
  // Opening again on the same port: the first stops listening (and its
  // connections) before the second binds.
  std::string p = std::to_string(port);
  EXPECT_TRUE(s->Open("127.0.0.1", p.c_str(), HL7_SCT_SVR));
  EXPECT_TRUE(ClosedByPeer(fd));
  ::close(fd);
  EXPECT_GE(Connect(port), 0);
  // A port taken by another listener, and an address that is none.
  int other = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(other, 1), 0);
  socklen_t size = sizeof addr;
  ::getsockname(other, reinterpret_cast<sockaddr*>(&addr), &size);
  std::string taken = std::to_string(ntohs(addr.sin_port));
  EXPECT_FALSE(s->Open("127.0.0.1", taken.c_str(), HL7_SCT_SVR));
  EXPECT_EQ(s->GetErrorCode(HL7_SCT_SVR), 3);
  ::close(other);
  EXPECT_FALSE(s->Open("999.0.0.1", "0", HL7_SCT_SVR));
  EXPECT_EQ(s->GetErrorCode(HL7_SCT_SVR), 3);
  // 70000 exceeds 65535. Cut to 16 bits it would become 4464, a valid port, so the range must be
  // checked before conversion.
  EXPECT_FALSE(s->Open("127.0.0.1", "70000", HL7_SCT_SVR));
  EXPECT_EQ(s->GetErrorCode(HL7_SCT_SVR), 3);
}

TEST_F(SocketTest, ClientPerMessage) {
  CHL7Socket* s = CHL7Socket::Instance();
  std::string nothing = std::to_string(FreePort());
  ASSERT_TRUE(s->Open("127.0.0.1", nothing.c_str(), HL7_SCT_CLT));
  s->SetHeadAndTail(kHead, kTail, HL7_SCT_CLT);
  // Open succeeded with nobody listening, as the connection is made per message; the failure shows
  // only here, as code 2.
  EXPECT_EQ(s->SendData(kMsg1.c_str(), kMsg1.size(), HL7_SCT_CLT), -1);
  EXPECT_EQ(s->GetErrorCode(HL7_SCT_CLT), 2);

  unsigned short lab = StartLab("oru");
  std::string p = std::to_string(lab);
  ASSERT_TRUE(s->Open("127.0.0.1", p.c_str(), HL7_SCT_CLT));
  s->SetHeadAndTail(kHead, kTail, HL7_SCT_CLT);
  // The message is delivered, but the answer is an ORU and no acknowledgement, so the send still
  // counts as failed. The answer is handed to the frame handler all the same.
  EXPECT_EQ(s->SendData(kMsg1.c_str(), kMsg1.size(), HL7_SCT_CLT), -1);
  EXPECT_EQ(s->GetErrorCode(HL7_SCT_CLT), 7);
  ASSERT_FALSE(Frames().empty());
  EXPECT_EQ(Frames().back().first, REC_DATA_CLT);
}

TEST_F(SocketTest, ClientGetsAcknowledgement) {
  CHL7Socket* s = CHL7Socket::Instance();
  std::string p = std::to_string(StartLab("ack"));
  ASSERT_TRUE(s->Open("127.0.0.1", p.c_str(), HL7_SCT_CLT));
  s->SetHeadAndTail(kHead, kTail, HL7_SCT_CLT);
  EXPECT_EQ(s->SendData(kMsg1.c_str(), kMsg1.size(), HL7_SCT_CLT), static_cast<int>(kMsg1.size()));
  EXPECT_EQ(s->GetErrorCode(HL7_SCT_CLT), 0);
  // SendData returns after the reply is parsed, so the shared m_InMsg can be read at once.
  EXPECT_EQ(CHL7MsgParse::Instance()->m_InMsg.m_Info.MsgType, "ACK");
  EXPECT_EQ(CHL7MsgParse::Instance()->m_InMsg.m_Info.AckControlID, "CTL1");
  // Twice: the rules released by an encode are read again by the decoder.
  EXPECT_EQ(s->SendData(kMsg2.c_str(), kMsg2.size(), HL7_SCT_CLT), static_cast<int>(kMsg2.size()));
}

TEST_F(SocketTest, KeptConnection) {
  CHL7Socket* s = CHL7Socket::Instance();
  std::string p = std::to_string(StartLab("ack"));
  ASSERT_TRUE(s->Open("127.0.0.1", p.c_str(), HL7_SCT_CLT_KEEP));
  s->SetHeadAndTail(kHead, kTail, HL7_SCT_CLT);
  // The connection thread connects on its own; sends then use its connection.
  for (const std::string& m : {kMsg1, kMsg2, kMsg1}) {
    // The first send follows Open without a wait, so it must succeed even if the thread is still
    // connecting.
    EXPECT_EQ(s->SendData(m.c_str(), m.size(), HL7_SCT_CLT_KEEP), static_cast<int>(m.size()));
  }
  EXPECT_EQ(s->GetErrorCode(HL7_SCT_CLT_KEEP), 0);
  s->Close(HL7_SCT_CLT_KEEP);  // joins the connection thread
  // Nothing listening: the thread keeps trying and still stops at once.
  std::string nothing = std::to_string(FreePort());
  ASSERT_TRUE(s->Open("127.0.0.1", nothing.c_str(), HL7_SCT_CLT_KEEP));
  // Code 2 shows that at least one attempt has failed, so Close meets a thread that is already
  // retrying.
  EXPECT_TRUE(quvo_test::WaitUntil([&] { return s->GetErrorCode(HL7_SCT_CLT_KEEP) == 2; }));
  s->Close(HL7_SCT_CLT_KEEP);
}

TEST_F(SocketTest, ClientAgainstOwnServer) {
  // Both roles in one process, as the test start-up wires them.
  answer_ = true;
  unsigned short port = OpenServer();
  std::string p = std::to_string(port);
  CHL7Socket* s = CHL7Socket::Instance();
  ASSERT_TRUE(s->Open("127.0.0.1", p.c_str(), HL7_SCT_CLT));
  s->SetHeadAndTail(kHead, kTail, HL7_SCT_CLT);
  EXPECT_EQ(s->SendData(kMsg1.c_str(), kMsg1.size(), HL7_SCT_CLT), static_cast<int>(kMsg1.size()));
  EXPECT_EQ(CHL7MsgParse::Instance()->m_InMsg.m_Info.AckControlID, "CTL1");
  CHL7MsgParse::Instance()->m_OutMsg.m_Info.MSHControllerId = "OWN7";
  // A socket apart from the facade's own, so it needs its own framing.
  CHL7CltSocket client;
  ASSERT_TRUE(client.InitSocket("127.0.0.1", p.c_str(), nullptr, HL7_SCT_CLT));
  client.SetHeadAndTail(kHead, kTail);
  EXPECT_TRUE(CHL7MsgParse::Instance()->CltSendPathMsg(&client, ""));
  // Neither the OWN7 set above nor the CTL1 of the earlier send, so a stale id would fail here.
  EXPECT_EQ(CHL7MsgParse::Instance()->m_InMsg.m_Info.AckControlID, "quvo001");
}

TEST_F(SocketTest, StartUpFromSettings) {
  // The two addresses are settings; tests keep both on loopback.
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  // The settings must be in place before SocketTest opens the sockets from them.
  ASSERT_TRUE(setup->SetStringNodeValue("HL7Socket|LocalAddress", "127.0.0.1"));
  ASSERT_TRUE(setup->SetStringNodeValue("HL7Socket|ServerAddress", "127.0.0.1"));
  ASSERT_TRUE(setup->SetStringNodeValue("HL7Socket|PrintMessages", "0"));
  answer_ = true;
  CHL7Socket* s = CHL7Socket::Instance();
  s->SocketTest();
  // A fixed port, unlike the other tests, so it must be free on the machine.
  EXPECT_EQ(s->GetServerPort(), 12112);
  EXPECT_EQ(s->GetErrorCode(HL7_SCT_SVR), 0);
  EXPECT_FALSE(CHL7SocketBase::PrintMessages());
  std::string input = kMsg2 + "\n";
  for (auto& c : input)
    if (c == '\r') c = '\n';
  std::istringstream out(Peer("send", 12112, input));
  auto reply = ReadReply(out);
  EXPECT_EQ(reply["MSA-1"], "AA");
  EXPECT_EQ(reply["MSA-2"], "CTL2");
}

}  // namespace
