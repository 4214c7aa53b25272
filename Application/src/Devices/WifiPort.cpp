/*
 * Drives a Wi-Fi module over SPI and two GPIO nodes, reaching both through a WifiBus so that the
 * logic does not depend on real nodes. On the device bus, SpiInit9113 or SpiInit must succeed
 * before transfers work. Long sends are cut into pieces of a size fixed for each path. InitStruct
 * clears and fills record, and SetSocketParams adds the socket fields afterwards. The judging
 * methods only interpret response, which must already hold the frame in question.
 */
#include "WifiPort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "HostFile.h"
#include "SpiPort.h"

namespace device {

const char* const WifiPort::kSpiNode = "/dev/spidev0.3";
const char* const WifiPort::kGpioNode = "/dev/quvo-gpio";
const char* const WifiPort::kIntrNode = "/dev/quvo-gpio_9113_interrupt";

namespace {

// Assembling the value from bytes works with any host byte order and alignment: 10 27 00 00 gives
// 10000.
uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void PutLe16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

// inet_pton yields network order, so the bytes land in dotted order. Text that does not parse
// leaves the destination as it was, which is zero in InitStruct.
void PutDotted(unsigned char* p, const std::string& text) {
  in_addr a;
  if (::inet_pton(AF_INET, text.c_str(), &a) == 1) std::memcpy(p, &a, 4);
}

std::string Format(const char* format, int value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Negative request results travel as 16-bit values.
int As16(int r) { return static_cast<int16_t>(r); }

}  // namespace

// ---------------------------------------------------------------------------
// The board's nodes

WifiDeviceBus::WifiDeviceBus() : spi_(new SpiPort()) {}
WifiDeviceBus::~WifiDeviceBus() { delete spi_; }

bool WifiDeviceBus::OpenSpi(unsigned hz) {
  // A later start closes the descriptor of the earlier one first.
  spi_->Close();
  if (!spi_->Open(WifiPort::kSpiNode)) return false;
  // A port that opened but refused its settings is closed again, so a false result leaves no
  // half-configured bus behind.
  if (!spi_->Setup(0, 8, hz)) {
    spi_->Close();
    return false;
  }
  return true;
}

int WifiDeviceBus::Transfer(const unsigned char* tx, unsigned char* rx, unsigned length) {
  return spi_->FullDuplex(tx, rx, length);
}

bool WifiDeviceBus::Gpio(const char* node, unsigned long request, unsigned char* level) {
  int fd = host::Open(node, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  if (level != nullptr)
    ::ioctl(fd, request, level);
  else
    ::ioctl(fd, request);
  ::close(fd);
  return true;
}

// ---------------------------------------------------------------------------

WifiPort::WifiPort(WifiBus* bus, Print print) : bus_(bus), print_(std::move(print)) {
  std::memset(record, 0, sizeof record);
  std::memset(response, 0, sizeof response);
  std::memset(intStatus, 0, sizeof intStatus);
}

void WifiPort::_Say(const std::string& text) const {
  if (print_) {
    print_(text);
  } else {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  }
}

// The type is stored low byte first: 96 00 is 150.
int WifiPort::_ResponseType() const { return response[0] | response[1] << 8; }

int WifiPort::SpiInit9113() {
  return bus_->OpenSpi(25000000) ? 0 : -1;
}

int WifiPort::SpiTransfer(const unsigned char* tx, unsigned char* rx, uint16_t length) {
  const int r = bus_->Transfer(tx, rx, length);
  return r < 0 ? As16(r) : 0;
}

void WifiPort::SetGpio(int pin) {
  // Pins other than 1 are ignored without a text. ModuleReset works on the same node with the same
  // two requests.
  if (pin != 1) return;
  if (!bus_->Gpio(kGpioNode, 1, nullptr)) _Say("Can't open /dev/quvo-gpio\n");
}

void WifiPort::ClearGpio(int pin) {
  if (pin != 1) return;
  if (!bus_->Gpio(kGpioNode, 0, nullptr)) _Say("Can't open /dev/quvo-gpio\n");
}

int WifiPort::GetGpio(int pin) {
  if (pin != 2) return 2;
  unsigned char level = 0;
  if (!bus_->Gpio(kIntrNode, 3, &level)) {
    _Say("Can't open /dev/quvo-gpio_9113_interrupt \n");
    // No line to read: report it idle so the kit does not wait on it.
    return 1;
  }
  return level;
}

int WifiPort::Send9113(const KitSend& send, int socket, const unsigned char* data, int length, int flags) {
  // Up to 1460 bytes go out in one call. Beyond that, 3000 bytes become 1460, 1460 and 80, while
  // 2920 become 1460, 1460 and a last call of length 0. A negative result stops the loop;
  // otherwise the result is that of the last call, not a total.
  if (length < kSend9113Piece + 1) return send(socket, data, length, flags);
  const int pieces = length / kSend9113Piece;
  for (int i = 0; i < pieces; ++i) {
    const int r = send(socket, data + i * kSend9113Piece, kSend9113Piece, flags);
    if (r < 0) return r;
  }
  return send(socket, data + pieces * kSend9113Piece, length % kSend9113Piece, flags);
}

int WifiPort::SpiInit() { return bus_->OpenSpi(10000000) ? 0 : -1; }

int WifiPort::SpiSend(const unsigned char* buffer, int length, unsigned char* readback) {
  if (length < kSpiPiece + 1) {
    const int r = bus_->Transfer(buffer, nullptr, static_cast<unsigned>(length));
    return r < 0 ? As16(r) : 0;
  }
  const int pieces = length / kSpiPiece;
  // Running to pieces inclusive covers the remainder: 1200 bytes go as 500, 500 and 200, and 1000
  // end with an empty transfer.
  for (int i = 0; i <= pieces; ++i) {
    const unsigned n = static_cast<unsigned>(i < pieces ? kSpiPiece : length % kSpiPiece);
    unsigned char* in = readback != nullptr ? readback + i * kSpiPiece : nullptr;
    const int r = bus_->Transfer(buffer + i * kSpiPiece, in, n);
    if (r < 0) return As16(r);
  }
  return 0;
}

int WifiPort::SpiRecv(unsigned char* buffer, uint16_t length) {
  // The array is as long as the largest uint16_t length, so no request can read past its end.
  static const unsigned char zeros[65535] = {0};
  const int r = bus_->Transfer(zeros, buffer, length);
  return r < 0 ? As16(r) : 0;
}

void WifiPort::ModuleReset(int on) {
  // The request is the inverse of the argument: on == 1 issues request 0, as ClearGpio does, and
  // any other value issues request 1.
  if (!bus_->Gpio(kGpioNode, on == 1 ? 0 : 1, nullptr)) _Say("Can't open /dev/quvo-gpio");
}

int WifiPort::InitStruct(const WifiDefaults& d) {
  // Bytes not set below must read as zero. This also wipes what SetSocketParams stored, so that
  // call has to come later.
  std::memset(record, 0, sizeof record);
  record[44] = 1;
  record[47] = 2;
  // The field spans bytes 48 to 79. Copying at most 31 characters keeps byte 79 zero, so a long
  // phrase is cut but still terminated.
  std::strncpy(reinterpret_cast<char*>(record + 48), d.passPhrase.c_str(), 31);
  std::strncpy(reinterpret_cast<char*>(record + 80), "AP-1", 31);
  record[113] = 6;
  record[118] = 1;
  PutDotted(record + 119, d.ownAddress);
  PutDotted(record + 123, "255.255.255.0");
  PutDotted(record + 127, d.gateway);
  PutDotted(record + 131, d.dns);
  std::strncpy(reinterpret_cast<char*>(record + 138), d.hostName.c_str(), 10);
  record[192] = 200;
  return 0;
}

// The status byte sits at a different offset for different message types, so type must match the
// frame held in response. Type 15 passes unchecked, and an unlisted type fails without a text.
int WifiPort::ProcessRcvdMsg(int type) {
  int status = 0;
  bool accepted = false;
  switch (type) {
    case 15:
      return 0;
    case 1:
      status = static_cast<signed char>(response[20]);
      break;
    case 8:
    case 10:
      status = static_cast<signed char>(response[4]);
      break;
    case 9:
      status = static_cast<signed char>(response[52]);
      break;
    case 12:
    case 148:
    case 150:
    case 151:
    case 154:
    case 155:
      status = static_cast<signed char>(response[2]);
      break;
    case 149:
      status = static_cast<signed char>(response[533]);
      break;
    case 156:
      status = static_cast<signed char>(response[123]);
      break;
    default:
      return -1;
  }
  _Say(Format(" | receive type=%x", type));
  // Type 156 reports success as 1, the other types as 0.
  accepted = type == 156 ? status == 1 : status == 0;
  if (accepted) {
    _Say(" | OK!\r\n");
    return 0;
  }
  _Say(Format(" | ERROR! errCode=%d\r\n", status));
  return -1;
}

int WifiPort::SetSocketParams(const char* address, int port, int localPort) {
  _Say("\r\nset serverIp Start:\r");
  int a = 0, b = 0, c = 0, d = 0;
  char tail = 0;
  // The trailing %c catches leftover text: four dotted numbers alone convert four items and pass,
  // but one more character makes five and is refused. Nothing has been written to record by then.
  if (address == nullptr || std::sscanf(address, "%d.%d.%d.%d%c", &a, &b, &c, &d, &tail) != 4) return -1;
  record[188] = static_cast<unsigned char>(a);
  record[189] = static_cast<unsigned char>(b);
  record[190] = static_cast<unsigned char>(c);
  record[191] = static_cast<unsigned char>(d);
  // Ports are stored low byte first: 8080 is 1F90 hex and becomes 90 1F.
  PutLe16(record + 186, static_cast<unsigned>(port));
  PutLe16(record + 184, static_cast<unsigned>(localPort));
  record[182] = record[183] = 0;
  char text[96];
  std::snprintf(text, sizeof text, "server_ip=%d.%d.%d.%d\r\n", a, b, c, d);
  _Say(text);
  _Say(Format("server_port=%d\r\n", port));
  _Say(Format("client_port=%d\r\n", localPort));
  return 0;
}

int WifiPort::WaitResponse(const std::function<int()>& check, long budget) {
  // The budget counts polls, not time, and nothing sleeps here, so the length of the wait depends
  // on check. Any result other than 1, negative ones included, keeps the loop going.
  for (long polls = 0; check() != 1;) {
    if (++polls > budget) return -1;
  }
  return 0;
}

int WifiPort::JudgeCreate() {
  const int type = _ResponseType();
  _Say(Format("socket_rspCode=%d\r\n", type));
  if (type == 2) {
    const int error = static_cast<int>(Le32(response + 12));
    // The 16-bit value from bytes 4 and 5 cannot be negative, so it never collides with -1 for
    // failure or -2 for the need to rejoin.
    if (error == 0) return response[4] | response[5] << 8;
    _Say(Format("ErrCode=%d\r\n", error));
    return -1;
  }
  if (type == 5) {
    _Say("remote terminate!\r");
    return -1;
  }
  if (type == 150) {
    _Say("Need to rejoin!\r");
    return -2;
  }
  return -1;
}

int WifiPort::JudgeClose() {
  const int type = _ResponseType();
  _Say(Format("socket_rspCode=%d\r\n", type));
  const int error = static_cast<int>(Le32(response + 4));
  // Type and error must both be right; a frame of another type with error 0 still fails, but
  // without an error text.
  if (type == 6 && error == 0) return 0;
  if (error != 0) _Say(Format("ErrCode=%d\r\n", error));
  return -1;
}

int WifiPort::JudgeReceive(char* buffer, int length) {
  const int type = _ResponseType();
  _Say(Format("socket_rspCode=%d\r\n", type));
  if (type == 7) {
    const uint32_t count = Le32(response + 4);
    // The frame holds at most its own bytes after the data offset.
    uint32_t n = count < static_cast<uint32_t>(length) ? count : static_cast<uint32_t>(length);
    // 1456 - 54 leaves 1402 data bytes, so a count of 1460 with a 2000-byte buffer gives n = 1402.
    if (n > kResponseSize - 54) n = kResponseSize - 54;
    bool ended = false;
    for (uint32_t i = 0; i < n; ++i) {
      // Everything after the first zero byte is blanked, yet still counted in the result: 41 42 00
      // 43 is delivered as 41 42 00 00 and returns 4. Data without a zero gets no terminator, so
      // callers must use the returned length.
      if (response[54 + i] == 0) ended = true;
      buffer[i] = ended ? 0 : static_cast<char>(response[54 + i]);
    }
    return static_cast<int>(n);
  }
  if (type == 5) {
    _Say("Remote Terminate!\r");
    return -1;
  }
  if (type == 150) {
    _Say("Need to rejoin!\r");
    return -2;
  }
  return -1;
}

int WifiPort::Send9110(const KitSendData& send, int socket, const unsigned char* data, int length, int retryMs) {
  using Clock = std::chrono::steady_clock;
  auto piece = [&](const unsigned char* p, int n) {
    // Each piece has its own deadline, so long data may take several times retryMs. A piece is
    // tried at least once, even with retryMs 0.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(retryMs);
    while (send(socket, p, n) != 0) {
      if (Clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  };
  if (length < kSend9110Piece) return piece(data, length) ? 0 : -1;
  // 2500 bytes go as 1000, 1000 and 500; 2000 end with a piece of length 0, which send must also
  // answer with 0.
  const int pieces = length / kSend9110Piece;
  for (int i = 0; i < pieces; ++i)
    if (!piece(data + i * kSend9110Piece, kSend9110Piece)) return -1;
  return piece(data + pieces * kSend9110Piece, length % kSend9110Piece) ? 0 : -1;
}

}  // namespace device
