// A loopback TFTP server (tftpd-hpa) on a free port, serving one folder; the
// command seam's tftp fetches reach it through QUVO_TFTP_PORT. Stopped by its
// process id.
#pragma once

#include <sys/types.h>

#include <string>

namespace quvo_test {

class TftpServer {
 public:
  TftpServer() = default;
  ~TftpServer();
  TftpServer(const TftpServer&) = delete;
  TftpServer& operator=(const TftpServer&) = delete;

  // Serves dir on 127.0.0.1 and sets QUVO_TFTP_PORT; true once it listens.
  bool Start(const std::string& dir);
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace quvo_test
