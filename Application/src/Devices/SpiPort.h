// One SPI device as the power board link uses it: open, configure and one
// message of a write transfer followed by a read transfer.
//
// On the instrument this is the kernel's spidev node. Under a root prefix the
// resolved device path is a UNIX sequenced-packet socket served by a stand-in
// board: each message is one packet [read length][written bytes] and the peer
// answers one packet of exactly the read length.
#pragma once

#include <string>

namespace device {

class SpiPort {
 public:
  SpiPort() {}
  ~SpiPort() { Close(); }
  SpiPort(const SpiPort&) = delete;
  SpiPort& operator=(const SpiPort&) = delete;

  // Opens the logical device path read/write; false when it cannot be opened.
  bool Open(const std::string& logical);
  // Reads the mode and writes it back, reads the bit order, sets and reads back
  // 8 bits per word and reads the highest speed; false (with perror) at the
  // first step that fails. Nothing to configure on the stand-in socket.
  bool Configure();
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  bool IsSocket() const { return socket_; }

  // One message: txLength bytes written, a 200 us pause, rxLength bytes read
  // into rx (cleared first). Chip select stays asserted between the two.
  bool Transfer(const unsigned char* tx, unsigned txLength, unsigned char* rx, unsigned rxLength);

  // Sets and reads back mode, word size and clock (the Wi-Fi module's bus):
  // false at the first request that fails. Nothing to set on the stand-in.
  bool Setup(unsigned char mode, unsigned char bits, unsigned hz);
  // One full-duplex transfer of length bytes: 0, or the request's negative
  // result. A null tx clocks out zeros, a null rx discards what comes in. On
  // the stand-in socket the written bytes are one packet and the answer one
  // packet of the same length (what the module clocked out).
  int FullDuplex(const unsigned char* tx, unsigned char* rx, unsigned length);

  // How long the stand-in's answer is waited for.
  static void SetSocketWaitMs(int ms) { s_waitMs = ms; }

 private:
  bool _TransferSocket(const unsigned char* tx, unsigned txLength, unsigned char* rx, unsigned rxLength);
  bool _DuplexSocket(const unsigned char* tx, unsigned char* rx, unsigned length);
  enum { kDuplexMax = 4096 };

  int fd_ = -1;
  bool socket_ = false;
  static int s_waitMs;
};

}  // namespace device
