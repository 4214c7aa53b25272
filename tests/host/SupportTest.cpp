// The fixture library itself: pseudo-terminal peers appear at logical device paths.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "HostFile.h"
#include "PtyPeer.h"
#include "TempRoot.h"

namespace {

class PtyTest : public quvo_test::RootTest {};

TEST_F(PtyTest, BinaryBytesPassBothWays) {
  quvo_test::PtyPeer peer("/dev/ttyS1");
  ASSERT_TRUE(peer.ok());
  int fd = host::Open("/dev/ttyS1", O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  struct termios t;
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  // Raw mode stops the terminal layer from acting on the bytes; in its usual mode 0x03 is the
  // interrupt character and 0x0d is read as a newline.
  cfmakeraw(&t);
  cfsetspeed(&t, B115200);
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
  // The length is given because the fifth byte is zero: without it the string would end after four
  // bytes.
  const std::string frame("\x55\xA5\x03\x12\x00\x0d\xff", 7);
  ASSERT_EQ(write(fd, frame.data(), frame.size()), 7);
  EXPECT_EQ(peer.ReadExactly(7, 2000), frame);
  ASSERT_TRUE(peer.Write(frame));
  char buf[16];
  size_t got = 0;
  // A read may return part of the frame, so pieces are gathered at got; a failed read just uses up
  // a try.
  for (int i = 0; i < 50 && got < 7; ++i) {
    ssize_t n = read(fd, buf + got, sizeof buf - got);
    if (n > 0) got += static_cast<size_t>(n);
  }
  EXPECT_EQ(std::string(buf, got), frame);
  close(fd);
}

}  // namespace
