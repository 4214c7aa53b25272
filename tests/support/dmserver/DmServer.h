// A data-manager server stand-in for tests, on 127.0.0.1 with a port of its
// own, running in threads of the test process (Stop joins them). Several
// connections at once; each keeps a transcript of the bytes it received and
// of the bytes the server sent on it.
//
// Roles: kFileReceiver answers the file transfer protocol as the server does
// for record archives ("START", "CONTINUE" after every chunk, then
// "SUCCESS"); every reply is a step that the script can change (reply,
// wrong reply, silence, close, split token, delay). kHl7 acknowledges each
// framed message with one reply step. kPassive answers nothing: the test
// reads the transcript and pushes bytes itself (kept-open link, command
// documents).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quvo_test {

class DmServer {
 public:
  enum Role { kFileReceiver, kHl7, kPassive };
  enum Act { kReply, kWrong, kSilence, kClose, kSplit, kDelay };
  struct Step {
    Act act = kReply;
    std::string text;  // kWrong: the bytes sent instead
    int delayMs = 0;   // kDelay: wait before the normal reply
  };

  // Listens on the given port (0: a free one).
  explicit DmServer(Role role = kFileReceiver, int port = 0);
  // On another loopback address (127.x.y.z): a fixed port, 8000 among them,
  // without taking 127.0.0.1's.
  DmServer(Role role, int port, const std::string& address);
  ~DmServer();

  int Port() const { return port_; }
  bool Listening() const { return listenFd_ >= 0; }
  void SetRole(Role role);
  // Reply number n of every connection (file receiver: 0 "START", 1.. one
  // per chunk, then "SUCCESS"; HL7: one per message) takes this step.
  void Script(int n, const Step& step);
  // Every reply waits this long first.
  void SetReplyDelay(int ms);
  // Chunk size the file receiver counts replies by (the stores send 1000).
  void SetChunk(int bytes);

  // Closes every connection and the listener and joins the threads.
  void Stop();
  // Stop, then listen again on the same port.
  bool Restart();

  int Connections();
  // Bytes received / sent on connection i (in accept order).
  std::string Received(int i);
  std::string Sent(int i);
  // Files received whole (file receiver), in order.
  std::vector<std::string> Files();
  // Pushes bytes on connection i (a command document, a token).
  bool Push(int i, const std::string& bytes);
  // Waits until f() is true, at most ms.
  bool Wait(const std::function<bool()>& f, int ms = 5000);
  // Connection i was closed by the peer.
  bool PeerClosed(int i);

 private:
  struct Conn {
    int fd = -1;
    std::string received, sent;
    bool closed = false;
    std::thread thread;
    // File receiver state.
    int reply = 0;
    bool announced = false;
    long length = 0, sinceReply = 0;
    std::string file;
    // HL7 state.
    std::string message;
  };
  void AcceptLoop();
  void Serve(Conn* c);
  // false: the connection is to end.
  bool ServeFile(Conn* c, const std::string& bytes);
  bool ServeHl7(Conn* c, const std::string& bytes);
  bool Answer(Conn* c, int n, const std::string& token);
  bool SendRaw(Conn* c, const std::string& bytes);
  bool Listen(int port);

  int listenFd_ = -1;
  int port_ = 0;
  std::string address_ = "127.0.0.1";
  Role role_;
  std::atomic<bool> stop_{false};
  std::thread acceptThread_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::unique_ptr<Conn>> conns_;
  std::map<int, Step> script_;
  std::vector<std::string> files_;
  int replyDelayMs_ = 0;
  int chunk_ = 1000;
};

}  // namespace quvo_test
