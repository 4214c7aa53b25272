// The Wi-Fi module's hardware layer for both module generations: SPI on
// "/dev/spidev0.3", the reset line and the interrupt line on the board's GPIO
// nodes, chunked sends, and the older module's command-and-wait glue (poll
// budgets, response judgement, the parameter record).
//
// The bus is an interface so that the port runs against the spidev node, its
// stand-in socket under a root, or a recording fake in tests. Only the network
// thread calls in; the caller serialises.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace device {

class SpiPort;

class WifiBus {
 public:
  virtual ~WifiBus() {}
  // Opens the SPI node and sets mode 0, 8 bits and hz: false on any failure.
  virtual bool OpenSpi(unsigned hz) = 0;
  // One full-duplex transfer: 0 or the negative request result.
  virtual int Transfer(const unsigned char* tx, unsigned char* rx, unsigned length) = 0;
  // One request on a GPIO node (opened read-only for it, then closed); level
  // receives the byte of a read request. False when the node cannot be opened.
  virtual bool Gpio(const char* node, unsigned long request, unsigned char* level) = 0;
};

// The board's nodes through device::SpiPort and plain ioctl requests.
class WifiDeviceBus : public WifiBus {
 public:
  WifiDeviceBus();
  ~WifiDeviceBus() override;
  bool OpenSpi(unsigned hz) override;
  int Transfer(const unsigned char* tx, unsigned char* rx, unsigned length) override;
  bool Gpio(const char* node, unsigned long request, unsigned char* level) override;

 private:
  SpiPort* spi_;
};

// The older module's built-in parameters; each is a setting. Its default pass
// phrase is only in the factory settings: no secret is built into the program.
struct WifiDefaults {
  std::string passPhrase;
  std::string ownAddress = "192.168.100.2";
  std::string gateway = "192.168.100.1";
  std::string dns = "8.8.8.8";
  std::string hostName = "quvo";
};

class WifiPort {
 public:
  using Print = std::function<void(const std::string&)>;
  // print: where the debug and error texts go (standard output by default).
  explicit WifiPort(WifiBus* bus, Print print = Print());

  static const char* const kSpiNode;
  static const char* const kGpioNode;
  static const char* const kIntrNode;
  enum { kRecordSize = 196, kResponseSize = 1456, kSend9113Piece = 1460, kSpiPiece = 500, kSend9110Piece = 1000 };

  // ---- services for the newer module's driver kit
  int SpiInit9113();
  int SpiTransfer(const unsigned char* tx, unsigned char* rx, uint16_t length);
  void SetGpio(int pin);
  void ClearGpio(int pin);
  int GetGpio(int pin);
  // The kit's asynchronous send: at most 1460 bytes per call.
  using KitSend = std::function<int(int socket, const unsigned char* data, int length, int flags)>;
  static int Send9113(const KitSend& send, int socket, const unsigned char* data, int length, int flags);

  // ---- the older module
  int SpiInit();
  int SpiSend(const unsigned char* buffer, int length, unsigned char* readback);
  int SpiRecv(unsigned char* buffer, uint16_t length);
  void ModuleReset(int on);
  int InitStruct(const WifiDefaults& defaults = WifiDefaults());
  int ProcessRcvdMsg(int type);
  int SetSocketParams(const char* address, int port, int localPort);
  // Polls check until it reports a pending response, at most budget polls:
  // 0, or -1 when the budget passes.
  static int WaitResponse(const std::function<int()>& check, long budget);
  // Judges the response frame of a socket create, close or receive.
  int JudgeCreate();
  int JudgeClose();
  int JudgeReceive(char* buffer, int length);
  // The older module's send: each piece repeated until taken, for at most
  // retryMs; 0, or -1 when a piece was never taken.
  using KitSendData = std::function<int(int socket, const unsigned char* data, int length)>;
  static int Send9110(const KitSendData& send, int socket, const unsigned char* data, int length,
                      int retryMs = 5000);

  // A debug or error text, where this port's texts go.
  void Say(const std::string& text) const { _Say(text); }

  unsigned char record[kRecordSize];
  unsigned char response[kResponseSize];
  unsigned char intStatus[8];
  long spiTimer3 = 0;

 private:
  void _Say(const std::string& text) const;
  int _ResponseType() const;

  WifiBus* bus_;
  Print print_;
};

}  // namespace device
