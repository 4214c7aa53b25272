// A loopback command service for tests: accepts one connection at a time on
// 127.0.0.1 (an ephemeral port), reads the request until its NUL or the peer's
// close, records it, answers with the configured reply and closes -- or keeps
// the connection open until Release() when told to hold it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quvo_test {

class CmdService {
 public:
  CmdService();
  ~CmdService();

  bool Start();
  void Stop();
  int Port() const { return port_; }

  // The bytes answered to each request; empty: close without answering.
  void SetReply(const std::string& reply);
  // Hold each connection open after the reply until Release().
  void SetHold(bool hold);
  void Release();

  // Raw requests in arrival order (with their NUL when one was sent).
  std::vector<std::string> Requests();
  int Connections() const { return connections_.load(); }
  // True once n requests have arrived, false after timeoutMs.
  bool WaitRequests(size_t n, int timeoutMs);
  // True once a held connection has been answered and waits for Release().
  bool WaitHeld(int timeoutMs);

 private:
  void Serve();

  int listenFd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> requests_;
  std::string reply_ = "0";
  bool hold_ = false;
  bool released_ = false;
  bool held_ = false;
};

}  // namespace quvo_test
