// YMODEM batch sender (one file) for replacing the measuring board's firmware.
// The protocol engine runs over an injected byte transport so it can be driven
// without a device; YmodemSend is the serial-port form used by the board link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Failure codes (0 is success). The board's loader tools know the first five.
enum {
  YMODEM_OK = 0,
  YMODEM_ERR_OPEN = -65529,       // file cannot be opened or is not a regular file
  YMODEM_ERR_FILE_READ = -65527,  // reading the file failed
  YMODEM_ERR_BAD_NAME = -65526,   // nothing after the last '/', or a name too long for a header
  YMODEM_ERR_NO_MEMORY = -65525,
  YMODEM_ERR_PORT_READ = -65522,
  YMODEM_ERR_PORT_WRITE = -65521,
  YMODEM_ERR_SILENT = -65520,     // the receiver sent nothing within the time-out
  YMODEM_ERR_RETRIES = -65519,    // one block refused too many times
  YMODEM_ERR_CANCELLED = -65516,  // two CAN bytes in a row
};

namespace ymodem {

constexpr unsigned char SOH = 0x01;
constexpr unsigned char STX = 0x02;
constexpr unsigned char EOT = 0x04;
constexpr unsigned char ACK = 0x06;
constexpr unsigned char NAK = 0x15;
constexpr unsigned char CAN = 0x18;
constexpr unsigned char CRC_REQ = 'C';
constexpr unsigned char STREAM_REQ = 'G';

// CRC-16/XMODEM: polynomial 0x1021, initial 0, not reflected, no final XOR.
uint16_t Crc16(const unsigned char* data, size_t n);

class Transport {
 public:
  static constexpr int kTimeout = -1;
  static constexpr int kError = -2;
  virtual ~Transport() = default;
  // One byte from the receiver (0..255), kTimeout when none arrived within
  // timeoutMs (0: only look), kError when the port failed.
  virtual int ReadByte(int timeoutMs) = 0;
  virtual bool Write(const unsigned char* data, size_t n) = 0;
  virtual void FlushInput() = 0;
};

// A serial descriptor. Bytes are written one at a time: the board's loader
// reads its UART byte by byte and cannot take bursts. Works whether the
// descriptor is blocking or not.
class FdTransport : public Transport {
 public:
  explicit FdTransport(int fd) : fd_(fd) {}
  int ReadByte(int timeoutMs) override;
  bool Write(const unsigned char* data, size_t n) override;
  void FlushInput() override;

 protected:
  int fd_;
};

struct Options {
  int silenceTimeoutMs = 10000;  // longest wait for the receiver's next byte
  int maxRetries = 10;           // refusals of one block before giving up
};

using Progress = std::function<void(int percent)>;

// Sends the file at a logical path (resolved under the root); 0 or a failure code.
int Send(Transport& port, const char* path, const Progress& progress, const Options& options);

// Counts the file's bytes; YMODEM_ERR_OPEN when it cannot be opened.
long get_filelen(const char* path);
// The part of the path after its last '/' ("" when there is none).
std::string get_file_name(const char* path);

}  // namespace ymodem

// The board link's entry: sends over the serial descriptor, posting message 273
// with the percentage sent before each data block and the closing block.
int YmodemSend(int fd, const char* path);
// Longest silence of the receiver that YmodemSend accepts (10 s by default).
void YmodemSetSilenceTimeout(int ms);
