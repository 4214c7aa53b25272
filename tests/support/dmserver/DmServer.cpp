/*
 * Runs a TCP server on a loopback address inside the test process. An accept thread takes
 * connections and starts a thread for each, where Serve records incoming bytes and passes them to
 * the handler of the current role. Handlers answer through Answer, which applies the step scripted
 * for that reply number, and SendRaw, which sends and records. The transcripts, the script and the
 * received files are shared with the test thread under mu_. Both loops poll with a 20 ms timeout,
 * so they notice stop_ even when no traffic comes.
 */
#include "DmServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace quvo_test {

namespace {
void Pause(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
}  // namespace

// A failed Listen shows only in Listening(), since listenFd_ then stays -1.
DmServer::DmServer(Role role, int port) : role_(role) { Listen(port); }

DmServer::DmServer(Role role, int port, const std::string& address) : address_(address), role_(role) {
  in_addr parsed;
  // Loopback only: a test never listens on a real interface.
  if (::inet_pton(AF_INET, address.c_str(), &parsed) == 1 && (ntohl(parsed.s_addr) >> 24) == 127) Listen(port);
}

DmServer::~DmServer() { Stop(); }

bool DmServer::Listen(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  ::inet_pton(AF_INET, address_.c_str(), &a.sin_addr);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return false;
  }
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  listenFd_ = fd;
  // Cleared before the thread starts: after a Restart it is still true from Stop, and AcceptLoop
  // would end at once.
  stop_ = false;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void DmServer::SetRole(Role role) {
  std::lock_guard<std::mutex> lock(mu_);
  role_ = role;
}

void DmServer::Script(int n, const Step& step) {
  std::lock_guard<std::mutex> lock(mu_);
  script_[n] = step;
}

void DmServer::SetReplyDelay(int ms) {
  std::lock_guard<std::mutex> lock(mu_);
  replyDelayMs_ = ms;
}

void DmServer::SetChunk(int bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  chunk_ = bytes;
}

// The accept thread is joined first, so no connection is added while the others are being ended.
// The Conn records stay, so transcripts can be read afterwards and connections after a Restart
// take the next indices.
void DmServer::Stop() {
  stop_ = true;
  if (acceptThread_.joinable()) acceptThread_.join();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
  std::vector<std::unique_ptr<Conn>> conns;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto& c : conns_) {
      // Shut down but not closed: this wakes the connection's thread, while the descriptor number
      // stays taken until that thread is joined.
      if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
    }
  }
  // Joined without holding mu_, because Serve needs that lock to finish.
  for (auto& c : conns_) {
    if (c->thread.joinable()) c->thread.join();
  }
  std::lock_guard<std::mutex> lock(mu_);
  for (auto& c : conns_) {
    if (c->fd >= 0) ::close(c->fd);
    c->fd = -1;
  }
}

bool DmServer::Restart() {
  Stop();
  return Listen(port_);
}

void DmServer::AcceptLoop() {
  while (!stop_) {
    struct pollfd p = {listenFd_, POLLIN, 0};
    if (::poll(&p, 1, 20) != 1) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Replies go out at once, as a server answering token by token does.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard<std::mutex> lock(mu_);
    // Held by pointer, so the address given to the thread stays valid when the vector grows.
    conns_.emplace_back(new Conn());
    Conn* c = conns_.back().get();
    c->fd = fd;
    c->thread = std::thread([this, c] { Serve(c); });
    cv_.notify_all();
  }
}

// The bytes enter the transcript after the send, so a client can have a reply shortly before
// Sent() shows it. MSG_NOSIGNAL makes a vanished peer a false result instead of a SIGPIPE that
// ends the test process.
bool DmServer::SendRaw(Conn* c, const std::string& bytes) {
  if (::send(c->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) return false;
  std::lock_guard<std::mutex> lock(mu_);
  c->sent += bytes;
  cv_.notify_all();
  return true;
}

// Reply number n with its scripted step; false when the step closes.
bool DmServer::Answer(Conn* c, int n, const std::string& token) {
  Step step;
  int delay;
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = script_.find(n);
    if (it != script_.end()) step = it->second;
    delay = replyDelayMs_;
  }
  // The step was copied, so the wait happens without mu_ and other connections go on meanwhile.
  Pause(delay);
  switch (step.act) {
    case kReply: return SendRaw(c, token);
    case kWrong: return SendRaw(c, step.text);
    // The connection stays open, and the caller has already used up this reply number.
    case kSilence: return true;
    case kClose: return false;
    case kSplit: {
      // "START" goes out as "ST" and "ART"; a one-byte token gives an empty first piece and then
      // the whole byte.
      const size_t half = token.size() / 2;
      if (!SendRaw(c, token.substr(0, half))) return false;
      Pause(30);
      return SendRaw(c, token.substr(half));
    }
    case kDelay: Pause(step.delayMs); return SendRaw(c, token);
  }
  return true;
}

// Takes one received segment: an announcement when no file is under way, otherwise file data. A
// 2500-byte file arriving as 1000, 1000 and 500 bytes gets START as reply 0, CONTINUE as 1 to 3
// and SUCCESS as 4.
bool DmServer::ServeFile(Conn* c, const std::string& bytes) {
  int chunk;
  {
    std::lock_guard<std::mutex> lock(mu_);
    chunk = chunk_;
  }
  if (!c->announced) {
    // The announcement has no terminator: it is the first segment, its
    // digits the length.
    size_t i = bytes.find_first_of("0123456789");
    if (i == std::string::npos) return true;
    // Whatever follows the digits in this segment is dropped, so the client has to wait for START
    // before it sends data.
    c->length = std::strtol(bytes.c_str() + i, nullptr, 10);
    c->announced = true;
    c->file.clear();
    c->sinceReply = 0;
    if (!Answer(c, c->reply++, "START")) return false;
    if (c->length == 0) {
      c->announced = false;
      std::lock_guard<std::mutex> lock(mu_);
      files_.push_back(std::string());
      return Answer(c, c->reply++, "SUCCESS");
    }
    return true;
  }
  c->file += bytes;
  c->sinceReply += static_cast<long>(bytes.size());
  const long have = static_cast<long>(c->file.size());
  // FAIL bypasses the script and uses no reply number; the connection then waits for a new
  // announcement.
  if (have > c->length) {
    c->announced = false;
    return SendRaw(c, "FAIL");
  }
  // A reply is due once a chunk's worth has come since the last one, or when the file is complete,
  // however short its last piece.
  if (c->sinceReply < chunk && have < c->length) return true;
  c->sinceReply = 0;
  if (!Answer(c, c->reply++, "CONTINUE")) return false;
  if (have == c->length) {
    c->announced = false;
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Stored before SUCCESS is sent, so a client that has seen it finds the file in Files().
      files_.push_back(c->file);
    }
    return Answer(c, c->reply++, "SUCCESS");
  }
  return true;
}

// A segment can hold part of a message or several, so bytes collect until the 0x1C 0x0D end mark;
// each mark found earns one 0x06.
bool DmServer::ServeHl7(Conn* c, const std::string& bytes) {
  c->message += bytes;
  size_t end;
  while ((end = c->message.find("\x1c\x0d")) != std::string::npos) {
    c->message.erase(0, end + 2);
    if (!Answer(c, c->reply++, "\x06")) return false;
  }
  return true;
}

void DmServer::Serve(Conn* c) {
  char buffer[65536];
  while (!stop_) {
    struct pollfd p = {c->fd, POLLIN, 0};
    if (::poll(&p, 1, 20) != 1) continue;
    ssize_t n = ::recv(c->fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    const std::string bytes(buffer, static_cast<size_t>(n));
    Role role;
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Recorded before the handler runs, so the transcript already holds the request when its
      // reply arrives.
      c->received += bytes;
      role = role_;
      cv_.notify_all();
    }
    bool keep = true;
    if (role == kFileReceiver) keep = ServeFile(c, bytes);
    else if (role == kHl7) keep = ServeHl7(c, bytes);
    if (!keep) break;
  }
  std::lock_guard<std::mutex> lock(mu_);
  ::shutdown(c->fd, SHUT_RDWR);
  // Set however the loop ended: by the peer, by a closing step or by Stop.
  c->closed = true;
  cv_.notify_all();
}

int DmServer::Connections() {
  std::lock_guard<std::mutex> lock(mu_);
  return static_cast<int>(conns_.size());
}

std::string DmServer::Received(int i) {
  std::lock_guard<std::mutex> lock(mu_);
  return i >= 0 && i < static_cast<int>(conns_.size()) ? conns_[i]->received : std::string();
}

std::string DmServer::Sent(int i) {
  std::lock_guard<std::mutex> lock(mu_);
  return i >= 0 && i < static_cast<int>(conns_.size()) ? conns_[i]->sent : std::string();
}

std::vector<std::string> DmServer::Files() {
  std::lock_guard<std::mutex> lock(mu_);
  return files_;
}

bool DmServer::PeerClosed(int i) {
  std::lock_guard<std::mutex> lock(mu_);
  return i >= 0 && i < static_cast<int>(conns_.size()) && conns_[i]->closed;
}

// Sends outside the script and its numbering. The lock is released first because SendRaw takes it
// again.
bool DmServer::Push(int i, const std::string& bytes) {
  Conn* c = nullptr;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (i < 0 || i >= static_cast<int>(conns_.size()) || conns_[i]->closed) return false;
    c = conns_[i].get();
  }
  return SendRaw(c, bytes);
}

// Calls f without holding mu_, so f may use the accessors; it is tried at least once, even with ms
// at 0.
bool DmServer::Wait(const std::function<bool()>& f, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (f()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    Pause(2);
  }
}

}  // namespace quvo_test
