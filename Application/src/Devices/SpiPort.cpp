/*
 * Carries SPI messages either through spidev ioctl requests or as packets on a UNIX socket, behind
 * the same calls. Open picks the route once and records it in socket_, which the configuring and
 * transfer calls test after checking fd_. Transfer writes and then reads within one message, while
 * FullDuplex does both at once. The socket route drops old answers, sends one packet and waits up
 * to s_waitMs for one answer.
 */
#include "SpiPort.h"

#include <fcntl.h>
#include <linux/spi/spidev.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "HostFile.h"
#include "HostPath.h"

namespace device {

int SpiPort::s_waitMs = 500;

bool SpiPort::Open(const std::string& logical) {
  Close();
  std::string path;
  if (!host::ResolveChecked(logical, &path) || path.empty()) return false;
  struct stat st;
  // The socket route needs both a root prefix and a resolved path that is a socket; anything else
  // goes on to the device node.
  if (host::HasRoot() && stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
    sockaddr_un addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // sun_path must keep a closing zero from the memset, so a path that exactly fills it is
    // refused.
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd);
      return false;
    }
    fd_ = fd;
    socket_ = true;
    return true;
  }
  fd_ = host::Open(logical, O_RDWR | O_CLOEXEC);
  socket_ = false;
  return fd_ >= 0;
}

bool SpiPort::Configure() {
  if (fd_ < 0) return false;
  if (socket_) return true;
  uint8_t mode = 0;
  if (ioctl(fd_, SPI_IOC_RD_MODE, &mode) < 0) {
    perror("SPI rd_mode");
    return false;
  }
  if (ioctl(fd_, SPI_IOC_WR_MODE, &mode) < 0) {
    perror("SPI wr_mode");
    return false;
  }
  uint8_t lsb = 0;
  if (ioctl(fd_, SPI_IOC_RD_LSB_FIRST, &lsb) < 0) {
    perror("SPI rd_lsb_fist");
    return false;
  }
  uint8_t bits = 8;
  if (ioctl(fd_, SPI_IOC_WR_BITS_PER_WORD, &bits) < 0 || ioctl(fd_, SPI_IOC_RD_BITS_PER_WORD, &bits) < 0) {
    perror("SPI bits_per_word");
    return false;
  }
  uint32_t speed = 0;
  if (ioctl(fd_, SPI_IOC_RD_MAX_SPEED_HZ, &speed) < 0) {
    perror("SPI max_speed_hz");
    return false;
  }
  return true;
}

bool SpiPort::Setup(unsigned char mode, unsigned char bits, unsigned hz) {
  if (fd_ < 0) return false;
  if (socket_) return true;
  unsigned char m = mode, b = bits;
  unsigned speed = hz;
  // The chain stops at the first refused request. Values read back are not compared with those
  // asked for, so a clock adjusted by the driver still counts as success.
  return ioctl(fd_, SPI_IOC_WR_MODE, &m) >= 0 && ioctl(fd_, SPI_IOC_RD_MODE, &m) >= 0 &&
         ioctl(fd_, SPI_IOC_WR_BITS_PER_WORD, &b) >= 0 && ioctl(fd_, SPI_IOC_RD_BITS_PER_WORD, &b) >= 0 &&
         ioctl(fd_, SPI_IOC_WR_MAX_SPEED_HZ, &speed) >= 0 && ioctl(fd_, SPI_IOC_RD_MAX_SPEED_HZ, &speed) >= 0;
}

int SpiPort::FullDuplex(const unsigned char* tx, unsigned char* rx, unsigned length) {
  if (fd_ < 0) return -1;
  // zeros and scratch are declared at function level because tx and rx may point into them until
  // the transfer is over.
  std::string zeros;
  if (tx == nullptr) {
    zeros.assign(length, '\0');
    tx = reinterpret_cast<const unsigned char*>(zeros.data());
  }
  std::string scratch;
  if (rx == nullptr) {
    scratch.assign(length, '\0');
    rx = reinterpret_cast<unsigned char*>(&scratch[0]);
  }
  if (socket_) return _DuplexSocket(tx, rx, length) ? 0 : -1;
  spi_ioc_transfer t;
  std::memset(&t, 0, sizeof t);
  t.tx_buf = reinterpret_cast<unsigned long>(tx);
  t.rx_buf = reinterpret_cast<unsigned long>(rx);
  t.len = length;
  const int r = ioctl(fd_, SPI_IOC_MESSAGE(1), &t);
  // A successful request returns a byte count, which callers see as 0; a negative result passes
  // unchanged.
  return r < 0 ? r : 0;
}

void SpiPort::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  socket_ = false;
}

bool SpiPort::Transfer(const unsigned char* tx, unsigned txLength, unsigned char* rx, unsigned rxLength) {
  // Clearing comes before the checks, so a failed call leaves zeros in rx and not an earlier
  // reply.
  if (rx && rxLength) std::memset(rx, 0, rxLength);
  if (fd_ < 0 || !tx || !rx) return false;
  if (socket_) return _TransferSocket(tx, txLength, rx, rxLength);
  struct spi_ioc_transfer xfer[2];
  std::memset(xfer, 0, sizeof xfer);
  xfer[0].tx_buf = reinterpret_cast<unsigned long>(tx);
  xfer[0].len = txLength;
  xfer[0].delay_usecs = 200;
  xfer[0].cs_change = 0;
  xfer[1].rx_buf = reinterpret_cast<unsigned long>(rx);
  xfer[1].len = rxLength;
  return ioctl(fd_, SPI_IOC_MESSAGE(2), xfer) >= 0;
}

bool SpiPort::_TransferSocket(const unsigned char* tx, unsigned txLength, unsigned char* rx, unsigned rxLength) {
  // The read length travels in one byte, and the packet holds that byte plus 255 more, which sets
  // both limits.
  if (txLength > 255 || rxLength > 255) return false;
  unsigned char packet[256];
  packet[0] = static_cast<unsigned char>(rxLength);
  std::memcpy(packet + 1, tx, txLength);
  // An answer that came after an earlier message gave up would be taken for
  // this message's answer; drop it first.
  unsigned char stale[256];
  while (recv(fd_, stale, sizeof stale, MSG_DONTWAIT) > 0) {
  }
  if (send(fd_, packet, txLength + 1, MSG_NOSIGNAL) != static_cast<ssize_t>(txLength + 1)) return false;
  pollfd p{fd_, POLLIN, 0};
  // poll also returns 1 for a hang-up or an error alone, so POLLIN is tested as well.
  if (poll(&p, 1, s_waitMs) != 1 || !(p.revents & POLLIN)) return false;
  unsigned char answer[256];
  ssize_t n = recv(fd_, answer, sizeof answer, 0);
  if (n <= 0) return false;
  // A longer answer is cut to rxLength; after a shorter one the rest keeps the zeros set in
  // Transfer. With rxLength 64 and 10 bytes received, bytes 10 to 63 stay zero.
  std::memcpy(rx, answer, static_cast<size_t>(n) < rxLength ? static_cast<size_t>(n) : rxLength);
  return true;
}

bool SpiPort::_DuplexSocket(const unsigned char* tx, unsigned char* rx, unsigned length) {
  if (length > kDuplexMax) return false;
  unsigned char stale[kDuplexMax];
  while (recv(fd_, stale, sizeof stale, MSG_DONTWAIT) > 0) {
  }
  // An empty transfer sends nothing and counts as done. SpiSend in WifiPort.cpp gets here when its
  // length is a multiple of the piece size.
  if (length == 0) return true;
  if (send(fd_, tx, length, MSG_NOSIGNAL) != static_cast<ssize_t>(length)) return false;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, s_waitMs) != 1 || !(p.revents & POLLIN)) return false;
  ssize_t n = recv(fd_, rx, length, 0);
  if (n <= 0) return false;
  // FullDuplex does not clear rx beforehand as Transfer does, so the tail of a short answer is
  // zeroed here.
  if (static_cast<unsigned>(n) < length) std::memset(rx + n, 0, length - static_cast<unsigned>(n));
  return true;
}

}  // namespace device
