/*
 * Start lets the kernel pick a free loopback port, runs in.tftpd on it in a child process and
 * waits until the port is taken. The destructor stops that child and collects it.
 */
#include "TftpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "WaitUntil.h"

namespace quvo_test {

namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  return a;
}

// True while something holds the UDP port (the server once it listens).
bool PortTaken(int port) {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return false;
  const sockaddr_in a = Loopback(port);
  // Only EADDRINUSE counts as taken; a bind that fails for another reason does not.
  const bool taken = ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 && errno == EADDRINUSE;
  ::close(s);
  return taken;
}

}  // namespace

bool TftpServer::Start(const std::string& dir) {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return false;
  // Port 0 asks the kernel for a free port, which getsockname then reads back. The socket is
  // closed afterwards so the server can bind the same port.
  sockaddr_in a = Loopback(0);
  socklen_t len = sizeof a;
  const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                     ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0;
  ::close(s);
  if (!bound) return false;
  port_ = ntohs(a.sin_port);
  const std::string address = "127.0.0.1:" + std::to_string(port_);
  const char* user = std::getenv("USER");
  const std::string who = user && *user ? user : "root";
  pid_ = ::fork();
  if (pid_ < 0) return false;
  // The -L option keeps the server in the foreground, so pid_ stays the process to stop.
  if (pid_ == 0) {
    ::execl("/usr/sbin/in.tftpd", "in.tftpd", "-L", "-a", address.c_str(), "-u", who.c_str(), "-s", dir.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::setenv("QUVO_TFTP_PORT", std::to_string(port_).c_str(), 1);
  // If the server cannot run, the port stays free and this gives false after about 5 seconds.
  return WaitUntil([this] { return PortTaken(port_); });
}

TftpServer::~TftpServer() {
  // kill with -1 would signal every process it may, so a server never started must not get here.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

}  // namespace quvo_test
