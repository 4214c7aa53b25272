/*
 * Opens a serial node and gives it raw settings built from nothing, closing it again on failure.
 */
#include "SerialSetup.h"

#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "HostFile.h"

namespace device {

int OpenRawSerial(const std::string& logical, speed_t speed) {
  const int fd = host::Open(logical, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct termios t;
  if (tcgetattr(fd, &t) != 0) {
    close(fd);
    return -1;
  }
  // The attributes just read are discarded, so no flag left by an earlier user survives.
  memset(&t, 0, sizeof t);
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 1;
  tcflush(fd, TCIFLUSH);
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    close(fd);
    return -1;
  }
  tcflush(fd, TCIFLUSH);
  return fd;
}

}  // namespace device
