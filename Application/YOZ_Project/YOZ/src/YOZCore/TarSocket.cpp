#include "TarSocket.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "HostCommand.h"

TarSocket* tf = nullptr;

namespace {
std::atomic<int> g_port{0};
std::atomic<int> g_waitSeconds{601};

int DefaultPort() {
  const char* env = std::getenv("QUVO_CMD_PORT");
  if (env && *env) {
    int p = std::atoi(env);
    if (p > 0 && p < 65536) return p;
  }
  return 9000;
}
}  // namespace

void TarSocket::SetServicePort(int port) { g_port.store(port); }
int TarSocket::GetServicePort() {
  int p = g_port.load();
  return p > 0 ? p : DefaultPort();
}
void TarSocket::SetAnswerWaitSeconds(int seconds) { g_waitSeconds.store(seconds > 0 ? seconds : 601); }

TarSocket::TarSocket()
    : YOZ::CFdSocket(RECV_QUEUE), m_bDone(false), m_bOk(false), m_bPeerClosed(false), m_uAnswered(0) {
  host::CommandSeam::SetForwarder(
      [this](const std::string& line, std::string*) { return ServiceExec(line); });
}

TarSocket::~TarSocket() {
  host::CommandSeam::SetForwarder(nullptr);
  if (m_iFd >= 0) _Abort();
}

bool TarSocket::Cmd_Exec(std::string command) { return host::CommandSeam::Run(command); }

// Numeric loopback, no name look-up; the socket is made non-blocking once
// connected so that the watcher thread never waits inside this client.
bool TarSocket::FdOpen() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  struct sockaddr_in addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(GetServicePort()));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int rc;
  do {
    rc = connect(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    close(fd);
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
  m_iFd = fd;
  return true;
}

bool TarSocket::FdClose() {
  if (m_iFd < 0) return true;
  if (close(m_iFd) != 0) return false;
  m_iFd = -1;
  return true;
}

bool TarSocket::FdCallback(int, void*) {
  char buf[1024];
  unsigned int total = 0;
  bool closedNow = false;
  for (;;) {
    // A full queue: the rest, and the close after it, are read once the
    // handler has taken the answer so far.
    const unsigned int room = _ReadRoom(sizeof buf);
    if (room == 0) break;
    ssize_t n = recv(m_iFd, buf, room, MSG_DONTWAIT);
    if (n > 0) {
      total += static_cast<unsigned int>(n);
      m_objRecvQueue.Write(buf, static_cast<unsigned int>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // End of the connection (or a reset): the command has ended.
    std::lock_guard<std::mutex> g(m_stateMutex);
    if (!m_bPeerClosed) closedNow = true;
    m_bPeerClosed = true;
    break;
  }
  return total > 0 || closedNow;
}

void TarSocket::FdHandleEvent(int, void*) {
  // The close is looked at first: once it has been seen, every byte before it
  // is queued, and the command ends only after they were all taken.
  bool closed;
  {
    std::lock_guard<std::mutex> g(m_stateMutex);
    closed = m_bPeerClosed;
  }
  // The answer's bytes are only counted: all that is queued is taken, so a
  // long answer makes room for its rest at once.
  char buf[1024];
  unsigned int taken = 0;
  int n;
  while ((n = FdRead(buf, sizeof buf)) > 0) taken += static_cast<unsigned int>(n);
  bool finish;
  {
    std::lock_guard<std::mutex> g(m_stateMutex);
    m_uAnswered += taken;
    finish = closed && !m_bDone;
  }
  if (finish) _Finish(m_uAnswered > 0);
}

void TarSocket::_Finish(bool ok) {
  if (_fd_device) _fd_device->RemoveFd(*this);
  FdClose();
  std::lock_guard<std::mutex> g(m_stateMutex);
  m_bOk = ok;
  m_bDone = true;
  m_cond.notify_all();
}

void TarSocket::_Abort() {
  if (_fd_device) _fd_device->RemoveFd(*this);
  FdClose();
}

bool TarSocket::write_start_buf(std::string command) {
  // Refused before anything is sent.
  if (command.size() > MAX_COMMAND) return false;
  if (!_fd_device) return false;
  {
    std::lock_guard<std::mutex> g(m_stateMutex);
    m_bDone = m_bOk = m_bPeerClosed = false;
    m_uAnswered = 0;
  }
  m_objRecvQueue.Clear();  // bytes left over from an earlier answer
  if (!FdOpen()) return false;
  _fd_device->AddFd(*this, 0);
  if (!_SendLine(command)) {
    _Abort();
    return false;
  }
  return true;
}

// The text up to its first NUL, then one NUL, on the connection just opened.
bool TarSocket::_SendLine(const std::string& command) {
  size_t len = std::strlen(command.c_str());
  std::string wire(command.c_str(), len);
  wire.push_back('\0');
  size_t sent = 0;
  while (sent < wire.size()) {
    ssize_t n = send(m_iFd, wire.data() + sent, wire.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd pfd = {m_iFd, POLLOUT, 0};
      if (poll(&pfd, 1, 10000) > 0) continue;
    }
    return false;
  }
  return true;
}

// On the device-manager thread the manager cannot serve the answer while this
// thread waits for it, so the answer is read here, without registering.
bool TarSocket::_ExecOnManagerThread(const std::string& command) {
  if (command.size() > MAX_COMMAND) return false;
  if (!FdOpen()) return false;
  if (!_SendLine(command)) {
    FdClose();
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(g_waitSeconds.load());
  unsigned int answered = 0;
  char buf[1024];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    struct pollfd pfd = {m_iFd, POLLIN, 0};
    int rc = poll(&pfd, 1, static_cast<int>(left.count() > 1000 ? 1000 : left.count()));
    if (rc < 0 && errno != EINTR) break;
    if (rc <= 0) continue;
    ssize_t n = recv(m_iFd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      answered += static_cast<unsigned int>(n);
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    // The service closed the connection: the command has ended.
    FdClose();
    return answered > 0;
  }
  FdClose();
  return false;
}

bool TarSocket::ServiceExec(const std::string& command) {
  std::lock_guard<std::mutex> exec(m_execMutex);
  if (_fd_device && _fd_device->IsCurrentThread()) return _ExecOnManagerThread(command);
  if (!write_start_buf(command)) return false;
  std::unique_lock<std::mutex> lk(m_stateMutex);
  bool done = m_cond.wait_for(lk, std::chrono::seconds(g_waitSeconds.load()), [this] { return m_bDone; });
  bool ok = m_bOk;
  lk.unlock();
  if (!done) {
    _Abort();
    return false;
  }
  return ok;
}
