#include "CloudSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "MqttClient.h"

CSocketClient::CSocketClient() { std::memset(&server, 0, sizeof server); }

CSocketClient::~CSocketClient() {
  if (fd >= 0) FdClose();
}

bool CSocketClient::SetServerIP(const char* host, int port) {
  std::memset(&server, 0, sizeof server);
  if (host == nullptr) return false;
  struct addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  server = *reinterpret_cast<const struct sockaddr_in*>(found->ai_addr);
  freeaddrinfo(found);
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<uint16_t>(port));
  return true;
}

bool CSocketClient::FdOpen() {
  ring.SetCapacity(4096);
  if (fd >= 0) FdClose();
  fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) {
    std::printf("Socket create failed.");
    std::fflush(stdout);
    return false;
  }
  if (connect(fd, reinterpret_cast<const struct sockaddr*>(&server), sizeof server) != 0) {
    std::printf("Socket connect failed.");
    std::fflush(stdout);
    connected = 0;
    close(fd);
    fd = -1;
    return false;
  }
  connected = 1;
  peer_closed_.store(false);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return true;
}

void CSocketClient::WaitReply(int ms) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!peer_closed_.load() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool CSocketClient::FdClose() {
  if (fd >= 0) close(fd);
  fd = -1;
  connected = 0;
  return true;
}

int CSocketClient::FdWrite(char* data, unsigned int size) {
  if (!connected || fd < 0) return -1;
  return static_cast<int>(send(fd, data, size, MSG_NOSIGNAL));
}

bool CSocketClient::FdCallback() {
  char chunk[1024];
  bool any = false;
  for (;;) {
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got == 0) peer_closed_.store(true);
    if (got <= 0) break;
    any = true;
    ring.Write(chunk, static_cast<unsigned int>(got));
  }
  return any;
}

CDeviceMonitorThread::CDeviceMonitorThread() { epoll_fd = epoll_create1(EPOLL_CLOEXEC); }

CDeviceMonitorThread* CDeviceMonitorThread::instance() {
  // Lives for the process: the event thread may still be in a wait at exit.
  static CDeviceMonitorThread* const monitor = new CDeviceMonitorThread();
  return monitor;
}

int CDeviceMonitorThread::StartThread() {
  bool expected = false;
  if (!started_.compare_exchange_strong(expected, true)) return 0;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  const int rc = pthread_create(&thread, &attr, &CDeviceMonitorThread::_ThreadLoop, this);
  pthread_attr_destroy(&attr);
  if (rc != 0) started_.store(false);
  return rc;
}

void* CDeviceMonitorThread::_ThreadLoop(void* self) {
  auto* monitor = static_cast<CDeviceMonitorThread*>(self);
  monitor->SetupThread();
  for (;;) monitor->ThreadProcess();
  return nullptr;
}

void CDeviceMonitorThread::ThreadProcess() {
  struct epoll_event events[1024];
  const int n = epoll_wait(epoll_fd, events, 1024, wait_ms);
  if (n <= 0) return;
  std::lock_guard<std::mutex> hold(mutex_);
  for (int i = 0; i < n; ++i) {
    if (!(events[i].events & EPOLLIN)) continue;
    auto* device = static_cast<CAbstractDevice*>(events[i].data.ptr);
    // Removed after the wait returned: its event is stale.
    if (watched_.count(device) == 0) continue;
    CMqttManager* manager = g_smpctx.load();
    if (manager != nullptr && manager->SocketFd() >= 0 && device->fd == manager->SocketFd())
      manager->OnReadable();
    else
      device->FdCallback();
  }
}

bool CDeviceMonitorThread::OpenAndAddFd(CAbstractDevice* device) {
  if (device == nullptr || !device->FdOpen()) return false;
  std::lock_guard<std::mutex> hold(mutex_);
  struct epoll_event ev;
  std::memset(&ev, 0, sizeof ev);
  ev.events = EPOLLIN | EPOLLET;
  ev.data.ptr = device;
  if (epoll_ctl(epoll_fd, EPOLL_CTL_ADD, device->fd, &ev) != 0) return false;
  watched_.insert(device);
  return true;
}

bool CDeviceMonitorThread::RemoveFd(CAbstractDevice* device) {
  if (device == nullptr) return false;
  std::lock_guard<std::mutex> hold(mutex_);
  const bool known = watched_.erase(device) > 0;
  if (!known || device->fd < 0) return false;
  return epoll_ctl(epoll_fd, EPOLL_CTL_DEL, device->fd, nullptr) == 0;
}

size_t CDeviceMonitorThread::WatchedCount() {
  std::lock_guard<std::mutex> hold(mutex_);
  return watched_.size();
}
