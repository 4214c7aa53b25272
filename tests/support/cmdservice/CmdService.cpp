/*
 * Serves one client after another on a thread of its own: it reads a request, records it, sends
 * the reply set by the test and closes, or first waits for a release. One mutex guards the
 * requests, the reply and the hold flags, and one condition variable carries news both ways: to
 * tests waiting for a request or a held connection, and to the thread waiting for Release().
 */
#include "CmdService.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quvo_test {

CmdService::CmdService() {}
CmdService::~CmdService() { Stop(); }

bool CmdService::Start() {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return false;
  int one = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  struct sockaddr_in addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 8) != 0) {
    close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  socklen_t len = sizeof addr;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread(&CmdService::Serve, this);
  return true;
}

// stop_ is set before Release() so that a held connection wakes and the loop then ends. The
// listener is closed after the join, as the thread polls it.
void CmdService::Stop() {
  if (listenFd_ < 0) return;
  stop_.store(true);
  Release();
  if (thread_.joinable()) thread_.join();
  close(listenFd_);
  listenFd_ = -1;
}

void CmdService::SetReply(const std::string& reply) {
  std::lock_guard<std::mutex> g(mu_);
  reply_ = reply;
}

// Clears an earlier release. Release() stays in force until this is called again, so connections
// held after it pass straight through.
void CmdService::SetHold(bool hold) {
  std::lock_guard<std::mutex> g(mu_);
  hold_ = hold;
  released_ = false;
}

void CmdService::Release() {
  std::lock_guard<std::mutex> g(mu_);
  released_ = true;
  cv_.notify_all();
}

std::vector<std::string> CmdService::Requests() {
  std::lock_guard<std::mutex> g(mu_);
  return requests_;
}

bool CmdService::WaitRequests(size_t n, int timeoutMs) {
  std::unique_lock<std::mutex> lk(mu_);
  return cv_.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= n; });
}

bool CmdService::WaitHeld(int timeoutMs) {
  std::unique_lock<std::mutex> lk(mu_);
  return cv_.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] { return held_; });
}

void CmdService::Serve() {
  while (!stop_.load()) {
    struct pollfd pfd = {listenFd_, POLLIN, 0};
    if (poll(&pfd, 1, 20) <= 0) continue;
    int c = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    connections_.fetch_add(1);
    std::string req;
    char buf[4096];
    // Read until the NUL that ends a request, or the client's close; bounded.
    for (int idle = 0; idle < 250 && !stop_.load();) {
      // Only polls that time out count: 250 of 20 ms allow about 5 s of silence in total, and
      // arriving data does not reset the count.
      struct pollfd cp = {c, POLLIN, 0};
      if (poll(&cp, 1, 20) <= 0) {
        ++idle;
        continue;
      }
      ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      req.append(buf, static_cast<size_t>(n));
      if (!req.empty() && req.back() == '\0') break;
    }
    std::string reply;
    bool hold;
    {
      std::lock_guard<std::mutex> g(mu_);
      requests_.push_back(req);
      // Copied under the lock so that sending does not block the test's calls; a later SetReply()
      // affects the next request.
      reply = reply_;
      hold = hold_;
      cv_.notify_all();
    }
    if (!reply.empty()) send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
    if (hold) {
      std::unique_lock<std::mutex> lk(mu_);
      held_ = true;
      cv_.notify_all();
      // Waiting gives up the mutex; 30 s is the limit if no release comes.
      cv_.wait_for(lk, std::chrono::seconds(30), [&] { return released_ || stop_.load(); });
      held_ = false;
    }
    close(c);
  }
}

}  // namespace quvo_test
