/*
 * Feeds bytes from descriptors into m_objRecvQueue and hands them out again from there: FdCallback
 * drains the descriptor, and FdRead takes from the queue without touching it. Writes bypass the
 * queue and go straight to m_iFd. The FdOpen methods here leave m_iFd non-blocking, which lets the
 * drain loops run until a read yields nothing. A TCP client needs SetServerIP before FdOpen, which
 * connects to the stored address.
 */
#include "CFdModule.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include "HostFile.h"

namespace YOZ {

int CFdModule::FdRead(char* buffer, unsigned int length) { return m_objRecvQueue.Read(buffer, length); }

int CFdModule::FdWrite(char* data, unsigned int length) {
  if (m_iFd < 0 || !data) return -1;
  return static_cast<int>(write(m_iFd, data, length));
}

// Reads in blocks of up to 1024 bytes: with 2500 waiting and enough room, it takes 1024, 1024 and
// 452, then a failing read ends the loop. When _ReadRoom gives 0 it stops before reading, so the
// unread bytes stay in the kernel.
bool CFdModule::FdCallback(int, void*) {
  char buf[1024];
  long total = 0;
  for (;;) {
    const unsigned int room = _ReadRoom(sizeof buf);
    if (room == 0) break;
    std::memset(buf, 0, sizeof buf);
    ssize_t n = read(m_iFd, buf, room);
    if (n < 1) break;
    total += n;
    m_objRecvQueue.Write(buf, static_cast<unsigned int>(n));
  }
  return total > 0;
}

bool CFdSocket::FdClose() {
  if (close(m_iFd) != 0) return false;
  m_iFd = -1;
  return true;
}

int CFdSocket::FdRead(char* buffer, unsigned int length) { return m_objRecvQueue.Read(buffer, length); }

int CFdSocket::FdWrite(char* data, unsigned int length) {
  if (m_iFd < 0 || !data) return -1;
  // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; the default SIGPIPE
  // would end the process.
  return static_cast<int>(send(m_iFd, data, length, MSG_NOSIGNAL));
}

bool CFdSocket::FdCallback(int, void*) {
  char buf[1024];
  long total = 0;
  for (;;) {
    const unsigned int room = _ReadRoom(sizeof buf);
    if (room == 0) break;
    ssize_t n = recv(m_iFd, buf, room, 0);
    if (n < 1) break;
    total += n;
    m_objRecvQueue.Write(buf, static_cast<unsigned int>(n));
  }
  return total > 0;
}

CFdSocketClient::CFdSocketClient(unsigned int queueBytes) : CFdSocket(queueBytes), m_iPort(0) {
  std::memset(&m_objServerAddr, 0, sizeof m_objServerAddr);
}

bool CFdSocketClient::SetServerIP(const char* host, int port) {
  m_iPort = port;
  std::memset(&m_objServerAddr, 0, sizeof m_objServerAddr);
  if (!host) return false;
  struct in_addr addr;
  if (inet_pton(AF_INET, host, &addr) != 1) {
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* res = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) return false;
    // The hints allow AF_INET results, so the cast holds; the address is copied before the list is
    // freed.
    addr = reinterpret_cast<struct sockaddr_in*>(res->ai_addr)->sin_addr;
    freeaddrinfo(res);
  }
  m_objServerAddr.sin_family = AF_INET;
  m_objServerAddr.sin_port = htons(static_cast<uint16_t>(port));
  m_objServerAddr.sin_addr = addr;
  return true;
}

bool CFdSocketClient::FdOpen() {
  m_iFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_iFd < 0) return false;
  // Connecting comes before O_NONBLOCK is set, as a non-blocking connect would return EINPROGRESS
  // and count as a failure here.
  if (connect(m_iFd, reinterpret_cast<struct sockaddr*>(&m_objServerAddr), sizeof m_objServerAddr) != 0)
    return false;
  int flags = fcntl(m_iFd, F_GETFL, 0);
  fcntl(m_iFd, F_SETFL, flags | O_NONBLOCK);
  return true;
}

bool CFdFIFO::FdOpen() {
  // mkfifo fails on an existing path, so a leftover is removed first.
  host::Unlink(m_strPath);
  if (host::Mkfifo(m_strPath, 0666) != 0) return false;
  m_iFd = host::Open(m_strPath, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  return m_iFd >= 0;
}

bool CFdFIFO::FdClose() {
  if (close(m_iFd) != 0) return false;
  m_iFd = -1;
  return true;
}

CFdPipe::~CFdPipe() {
  if (m_iReadFd >= 0) close(m_iReadFd);
  if (m_iWriteFd >= 0) close(m_iWriteFd);
}

bool CFdPipe::FdOpen() {
  int ends[2];
  if (pipe(ends) != 0) return false;
  for (int e : ends) {
    fcntl(e, F_SETFL, fcntl(e, F_GETFL, 0) | O_NONBLOCK);
    fcntl(e, F_SETFD, FD_CLOEXEC);
  }
  m_iReadFd = ends[0];
  m_iWriteFd = ends[1];
  m_iFd = m_iReadFd;
  return true;
}

// Each end becomes -1 once closed, so a repeated call does not close it twice.
bool CFdPipe::FdClose() {
  if (m_iReadFd >= 0 && close(m_iReadFd) != 0) return false;
  m_iReadFd = -1;
  if (m_iWriteFd >= 0 && close(m_iWriteFd) != 0) return false;
  m_iWriteFd = -1;
  m_iFd = -1;
  return true;
}

}  // namespace YOZ
