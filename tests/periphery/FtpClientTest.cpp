// The FTP client against a small FTP server of the test's own on loopback
// (control connection plus a passive-mode data listener), with the bus and the
// device manager running as in the program.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BusRecorder.h"
#include "CFdDevice.h"
#include "CFtpClient.h"
#include "CYozMessageCenter.h"
#include "TempRoot.h"

using YOZ::CFtpClient;
using YOZ::CYozMessage;
using YOZ::CYozMessageCenter;

namespace {

int Listen(int* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return -1;
  }
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

int AcceptWithin(int listener, int ms) {
  pollfd p{listener, POLLIN, 0};
  if (::poll(&p, 1, ms) <= 0) return -1;
  return ::accept(listener, nullptr, nullptr);
}

void SendAll(int fd, const std::string& s) {
  size_t off = 0;
  while (off < s.size()) {
    ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return;
    off += static_cast<size_t>(n);
  }
}

// One control connection, answered line by line.
class FtpServer {
 public:
  std::string greeting = "220 quvo test server";
  std::string passReply = "230 logged in";
  std::string pasvHost = "127,0,0,1";  // the address the passive reply names
  std::string content;
  long reportedSize = -1;              // SIZE answer; -1: the content's size
  size_t sendBytes = std::string::npos;  // bytes actually sent on the data link
  bool together = false;               // 150 and 226 in one segment after the data
  bool shortOnlyOnce = false;          // sendBytes holds for the first RETR only
  std::map<std::string, std::string> refusals;  // verb -> the reply given instead
  std::atomic<bool> holdQuit{false};   // the QUIT reply waits for releaseQuit
  std::atomic<bool> releaseQuit{false};
  std::atomic<bool> holdSizeAgain{false};  // a SIZE after a RETR waits for releaseSizeAgain
  std::atomic<bool> releaseSizeAgain{false};

  FtpServer() { listener_ = Listen(&port_); }
  ~FtpServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  int port() const { return port_; }
  void Start() { thread_ = std::thread([this] { Run(); }); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  std::vector<std::string> Commands() {
    std::lock_guard<std::mutex> g(m_);
    return commands_;
  }

 private:
  void Reply(int fd, const std::string& line) { SendAll(fd, line + "\r\n"); }

  void Run() {
    int c = AcceptWithin(listener_, 10000);
    if (c < 0) return;
    Reply(c, greeting);
    int dataListener = -1;
    std::string pending;
    char buf[512];
    for (;;) {
      pollfd p{c, POLLIN, 0};
      int ready = ::poll(&p, 1, 50);
      if (stop_) break;
      if (ready == 0) continue;
      if (ready < 0) break;
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      pending.append(buf, static_cast<size_t>(n));
      size_t eol;
      bool quit = false;
      while ((eol = pending.find("\r\n")) != std::string::npos) {
        std::string line = pending.substr(0, eol);
        pending.erase(0, eol + 2);
        {
          std::lock_guard<std::mutex> g(m_);
          commands_.push_back(line);
        }
        std::string verb = line.substr(0, line.find(' '));
        auto refusal = refusals.find(verb);
        if (refusal != refusals.end()) {
          Reply(c, refusal->second);
          if (verb == "QUIT") quit = true;
        } else if (verb == "USER") Reply(c, "331 password please");
        else if (verb == "PASS") Reply(c, passReply);
        else if (verb == "CWD") Reply(c, "250 ok");
        else if (line == "TYPE I") Reply(c, "200 binary");
        else if (verb == "SIZE") {
          if (retrs_ > 0)
            while (holdSizeAgain && !releaseSizeAgain && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          Reply(c, "213 " + std::to_string(reportedSize >= 0 ? reportedSize : static_cast<long>(content.size())));
        } else if (verb == "PASV") {
          int dport = 0;
          if (dataListener >= 0) ::close(dataListener);
          dataListener = Listen(&dport);
          Reply(c, "227 Entering Passive Mode (" + pasvHost + "," + std::to_string(dport / 256) + "," +
                       std::to_string(dport % 256) + ")");
        } else if (verb == "RETR") {
          int d = AcceptWithin(dataListener, 5000);
          if (d < 0) {
            Reply(c, "425 no data connection");
            continue;
          }
          std::string body = content.substr(0, retrs_++ == 0 || !shortOnlyOnce ? sendBytes : std::string::npos);
          if (together) {
            SendAll(d, body);
            ::close(d);
            SendAll(c, "150 opening\r\n226 complete\r\n");
          } else {
            Reply(c, "150 opening");
            SendAll(d, body);
            ::close(d);
            Reply(c, "226 complete");
          }
        } else if (verb == "QUIT") {
          while (holdQuit && !releaseQuit && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          Reply(c, "221 bye");
          quit = true;
        } else {
          Reply(c, "502 not here");
        }
      }
      if (quit) break;
    }
    if (dataListener >= 0) ::close(dataListener);
    ::close(c);
  }

  std::atomic<bool> stop_{false};
  int retrs_ = 0;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex m_;
  std::vector<std::string> commands_;
};

struct Event {
  int id;
  std::string payload;
};

// Takes the client's bus messages on the GUI thread (no owner).
class Sink : public YOZ::CYozThreadDev {
 public:
  Sink() {
    for (int id : {8, 9, 11}) CYozMessageCenter::SubscribeMessage(*this, id);
  }
  ~Sink() override {
    for (int id : {8, 9, 11}) CYozMessageCenter::UnsubscribeMessage(*this, id);
  }
  void ThreadMessageHandle(CYozMessage* m) override {
    std::lock_guard<std::mutex> g(m_);
    events_.push_back({m->GetId(), m->GetData() ? std::string(m->GetData(), m->GetLength()) : std::string()});
  }
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> g(m_);
    return events_;
  }
  bool Has(int id) {
    for (const Event& e : Events())
      if (e.id == id) return true;
    return false;
  }

 private:
  std::mutex m_;
  std::vector<Event> events_;
};

template <typename F>
bool WaitFor(F f, int ms = 10000) {
  return quvo_test::WaitFor(f, ms);
}

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

class FtpTest : public quvo_test::RootTest {
 protected:
  static void SetUpTestSuite() {
    YOZ::YozInit("");
    manager_ = new YOZ::CFdDeviceManager();
  }
  static void TearDownTestSuite() {
    delete manager_;
    manager_ = nullptr;
  }
  void SetUp() override { root_.MakeDir("/home/quvo/data"); }

  // Gives a client the test server's settings, opens it and hands it to the manager.
  static void Connect(CFtpClient& client, int port, const char* password = "secret") {
    ASSERT_TRUE(client.SetIP("127.0.0.1"));
    ASSERT_TRUE(client.SetServerIP("127.0.0.1", port));
    ASSERT_TRUE(client.SetUser("quvo"));
    ASSERT_TRUE(client.SetPassword(password));
    ASSERT_TRUE(client.SetFtpDir("/pub"));
    ASSERT_TRUE(client.SetFtpFile("data.bin"));
    ASSERT_TRUE(client.SetLocalFile("/home/quvo/data/fetched.bin"));
    ASSERT_TRUE(client.FdOpen());
    manager_->AddFd(client, 0);
  }

  // Runs one fetch until the client reports done or an error.
  void Fetch(FtpServer& server, const char* password = "secret") {
    server.Start();
    Connect(client_, server.port(), password);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(WaitFor([this] { return sink_.Has(8) || sink_.Has(11); }));
  }
  void TearDown() override {
    manager_->RemoveFd(client_);
    if (client_.GetFd() >= 0) client_.FdClose();
  }
  std::vector<int> Progress() {
    std::vector<int> out;
    for (const Event& e : sink_.Events())
      if (e.id == 9 && e.payload.size() == 1) out.push_back(static_cast<unsigned char>(e.payload[0]));
    return out;
  }

  static YOZ::CFdDeviceManager* manager_;
  Sink sink_;
  CFtpClient client_;
};
YOZ::CFdDeviceManager* FtpTest::manager_ = nullptr;

TEST_F(FtpTest, FetchesTheFileWithRisingProgressThenDone) {
  FtpServer server;
  server.holdQuit = true;  // the state is looked at before the reply comes
  server.content = Pattern(5000);
  Fetch(server);
  std::vector<Event> events = sink_.Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().id, 8);
  EXPECT_TRUE(events.back().payload.empty());
  std::vector<int> progress = Progress();
  ASSERT_GE(progress.size(), 5u);  // at most 1024 bytes per step
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(progress.front(), 1024 * 100 / 5000);
  EXPECT_FALSE(sink_.Has(11));
  EXPECT_EQ(root_.Read("/home/quvo/data/fetched.bin"), server.content);
  EXPECT_EQ(client_.GetState(), CFtpClient::FTP_CONNECT);
  EXPECT_EQ(client_.GetFileSize(), 5000);
  EXPECT_EQ(client_.GetDataSocket(), -1);

  std::vector<std::string> expected = {"USER quvo", "PASS secret", "CWD /pub", "TYPE I",
                                       "SIZE data.bin", "PASV", "RETR data.bin"};
  EXPECT_EQ(server.Commands(), expected);

  // QUIT ends the session with a second "done".
  client_.StopFtp();
  EXPECT_EQ(client_.GetState(), CFtpClient::FTP_QUIT);
  server.releaseQuit = true;
  ASSERT_TRUE(WaitFor([this] {
    int done = 0;
    for (const Event& e : sink_.Events()) done += e.id == 8;
    return done == 2;
  }));
  EXPECT_EQ(client_.GetState(), CFtpClient::FTP_CONNECT);
  server.Join();
  EXPECT_EQ(server.Commands().back(), "QUIT");
}

TEST_F(FtpTest, RefusedPasswordPostsPassError) {
  FtpServer server;
  server.passReply = "530 login incorrect";
  Fetch(server, "wrong");
  std::vector<Event> events = sink_.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].id, 11);
  EXPECT_EQ(events[0].payload, std::string("PASS ERROR", 11));  // text and its NUL
  EXPECT_EQ(client_.GetState(), CFtpClient::FTP_PASS);  // an unexpected code leaves the state
  EXPECT_FALSE(sink_.Has(8));
}

TEST_F(FtpTest, EachRefusedCommandPostsItsOwnErrorAndKeepsTheState) {
  struct Case {
    const char* verb;
    const char* reply;
    const char* text;
    int state;
  } cases[] = {
      {"USER", "530 not allowed", "USER ERROR", CFtpClient::FTP_USER},
      {"CWD", "550 no such folder", "CWD ERROR", CFtpClient::FTP_CWD},
      {"TYPE", "504 no binary", "TYPE ERROR", CFtpClient::FTP_TYPE},
      {"SIZE", "550 no such file", "SIZE ERROR", CFtpClient::FTP_SIZE},
      {"PASV", "425 no passive mode", "PASV ERROR", CFtpClient::FTP_PASV},
      {"RETR", "550 cannot read", "RETR ERROR", CFtpClient::FTP_RETR},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.verb);
    Sink sink;
    FtpServer server;
    server.content = Pattern(100);
    server.refusals[k.verb] = k.reply;
    server.Start();
    CFtpClient client;  // an unexpected reply leaves a client in its state: one per case
    Connect(client, server.port());
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(WaitFor([&sink] { return sink.Has(8) || sink.Has(11); }));
    std::vector<Event> events = sink.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 11);
    EXPECT_EQ(events[0].payload, std::string(k.text, std::strlen(k.text) + 1));
    EXPECT_EQ(client.GetState(), k.state);
    manager_->RemoveFd(client);
    client.FdClose();
    server.Join();
  }

}

TEST_F(FtpTest, QuitRepliesOtherThanDone) {
  struct Case {
    const char* reply;
    const char* text;
    int state;
  } cases[] = {
      {"426 connection closed", "Failure writing network stream", CFtpClient::FTP_CONNECT},
      {"500 what", "QUIT ERROR", CFtpClient::FTP_QUIT},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.reply);
    Sink sink;
    FtpServer server;
    server.content = Pattern(100);
    server.refusals["QUIT"] = k.reply;
    server.Start();
    CFtpClient client;  // an unexpected reply leaves a client in its state: one per case
    Connect(client, server.port());
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(WaitFor([&sink] { return sink.Has(8); }));
    client.StopFtp();
    // The server hangs up after its reply, so more errors may follow this one.
    const std::string expected(k.text, std::strlen(k.text) + 1);
    EXPECT_TRUE(WaitFor([&sink, &expected] {
      for (const Event& e : sink.Events())
        if (e.id == 11 && e.payload == expected) return true;
      return false;
    }));
    EXPECT_EQ(client.GetState(), k.state);
    manager_->RemoveFd(client);
    client.FdClose();
    server.Join();
  }
}

TEST_F(FtpTest, AnUnreadyServerPostsConnectError) {
  FtpServer server;
  server.greeting = "421 too many users";
  Fetch(server);
  ASSERT_EQ(sink_.Events().size(), 1u);
  EXPECT_EQ(sink_.Events()[0].payload, std::string("CONNECT ERROR", 14));
  EXPECT_EQ(client_.GetState(), CFtpClient::FTP_CONNECT);
}

TEST_F(FtpTest, TheDataConnectionGoesToTheKeptHost) {
  // The passive reply names a LAN address; the client still connects to the
  // server it was given (loopback), where the data listener is.
  FtpServer server;
  server.pasvHost = "192,168,1,2";
  server.content = Pattern(3000);
  Fetch(server);
  EXPECT_FALSE(sink_.Has(11));
  EXPECT_TRUE(sink_.Has(8));
  EXPECT_EQ(root_.Read("/home/quvo/data/fetched.bin"), server.content);
}

TEST(FtpPassivePort, ReplyNumbersGiveThePort) {
  struct Case {
    const char* reply;
    int port;
  } cases[] = {
      {"227 Entering Passive Mode (192,168,1,2,19,137)", 5001},
      {"227 Entering Passive Mode (127,0,0,1,0,21).", 21},
      {"227 Entering Passive Mode (192,168,1,2,19)", -1},   // five numbers
      {"227 Entering Passive Mode (1,2,3,4,300,1)", -1},    // not a byte
      {"227 ok", -1},                                      // too short
  };
  for (const Case& c : cases) EXPECT_EQ(CFtpClient::_CalcPort(c.reply), c.port) << c.reply;
}

TEST_F(FtpTest, AnEmptyFileIsDoneWithoutProgress) {
  FtpServer server;
  Fetch(server);
  EXPECT_TRUE(sink_.Has(8));
  EXPECT_TRUE(Progress().empty());
  EXPECT_TRUE(root_.Exists("/home/quvo/data/fetched.bin"));
  EXPECT_EQ(root_.Read("/home/quvo/data/fetched.bin"), "");
}

TEST_F(FtpTest, RepliesArrivingTogetherAreEachHandled) {
  FtpServer server;
  server.content = Pattern(700);
  server.together = true;
  Fetch(server);
  EXPECT_TRUE(sink_.Has(8));
  EXPECT_FALSE(sink_.Has(11));
  EXPECT_EQ(root_.Read("/home/quvo/data/fetched.bin"), server.content);
}

TEST_F(FtpTest, ADataLinkClosedEarlyIsAnErrorNotDone) {
  FtpServer server;
  server.content = Pattern(4000);
  server.sendBytes = 1500;
  Fetch(server);
  EXPECT_FALSE(sink_.Has(8));
  std::vector<Event> events = sink_.Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().id, 11);
  EXPECT_EQ(events.back().payload, std::string("RETR ERROR", 11));
  EXPECT_EQ(client_.GetReceived(), 1500);
  // What came is on disk: the local file was flushed and closed.
  EXPECT_EQ(root_.Read("/home/quvo/data/fetched.bin"), server.content.substr(0, 1500));
  EXPECT_EQ(client_.GetState(), CFtpClient::FTP_RETR);
}

TEST_F(FtpTest, AFailedTransferIsFetchedAgainOnTheSameConnection) {
  FtpServer server;
  server.content = Pattern(2500);
  server.sendBytes = 100;
  server.shortOnlyOnce = true;
  server.holdSizeAgain = true;  // the state is looked at before the reply comes
  Fetch(server);
  ASSERT_FALSE(sink_.Has(8));
  ASSERT_EQ(client_.GetState(), CFtpClient::FTP_RETR);
  ASSERT_TRUE(client_.SetLocalFile("/home/quvo/data/fetched.bin"));
  client_.GetFile();
  EXPECT_EQ(client_.GetState(), CFtpClient::FTP_SIZE);
  server.releaseSizeAgain = true;
  ASSERT_TRUE(WaitFor([this] { return sink_.Has(8); }));
  EXPECT_EQ(root_.Read("/home/quvo/data/fetched.bin"), server.content);
  std::vector<std::string> commands = server.Commands();
  ASSERT_EQ(commands.size(), 10u);
  EXPECT_EQ(commands[7], "SIZE data.bin");
  EXPECT_EQ(commands[9], "RETR data.bin");
  client_.GetFile();  // only while a transfer is open
  EXPECT_EQ(client_.GetState(), CFtpClient::FTP_CONNECT);
}

TEST_F(FtpTest, LineBreaksInArgumentsAreRefused) {
  EXPECT_FALSE(client_.SetUser("quvo\r\nDELE data.bin"));
  EXPECT_FALSE(client_.SetPassword("x\nSITE EXEC"));
  EXPECT_FALSE(client_.SetFtpDir("/pub\r"));
  EXPECT_FALSE(client_.SetFtpFile("a\nDELE b"));
  EXPECT_FALSE(client_.SetIP("127.0.0.1\r\n"));
  EXPECT_EQ(client_._FtpCmdWrite("CWD", "x\r\nDELE y"), -1);
  EXPECT_EQ(client_._FtpCmdWrite("CWD", std::string(3000, 'a').c_str()), -1);  // would not fit

  // The refused name never reaches the server; the kept one is used.
  FtpServer server;
  server.content = "abc";
  server.Start();
  ASSERT_TRUE(client_.SetFtpFile("data.bin"));
  EXPECT_FALSE(client_.SetFtpFile("data.bin\r\nDELE data.bin"));
  ASSERT_TRUE(client_.SetIP("127.0.0.1"));
  ASSERT_TRUE(client_.SetServerIP("127.0.0.1", server.port()));
  ASSERT_TRUE(client_.SetUser("quvo"));
  ASSERT_TRUE(client_.SetPassword("secret"));
  ASSERT_TRUE(client_.SetFtpDir("/pub"));
  ASSERT_TRUE(client_.SetLocalFile("/home/quvo/data/fetched.bin"));
  ASSERT_TRUE(client_.FdOpen());
  manager_->AddFd(client_, 0);
  ASSERT_TRUE(WaitFor([this] { return sink_.Has(8) || sink_.Has(11); }));
  EXPECT_TRUE(sink_.Has(8));
  for (const std::string& c : server.Commands()) EXPECT_EQ(c.find("DELE"), std::string::npos) << c;
}

TEST_F(FtpTest, ALocalFileOutsideTheRootCannotBeOpened) {
  EXPECT_FALSE(client_.SetLocalFile("/../../etc/passwd-quvo"));
  EXPECT_FALSE(client_.SetLocalFile("/no/such/folder/file.bin"));
}

}  // namespace
