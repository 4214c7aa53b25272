// The Wi-Fi module's driver kit as this system carries it: one small command
// path over the module port (device::WifiPort on a device::WifiBus), for both
// module generations.
//
// Link framing (every SPI transfer is full duplex; its first byte says what
// the host wants):
//   0x51 write  [0x51][code lo][code hi][length lo][length hi][payload]
//   0x52 status [0x52 0 0 0] -> answer byte 1: bit 0 a response is pending,
//               bit 1 power-mode event, bit 2 buffer full, bit 3 general
//               status; bytes 2, 3 the pending response's length (low first)
//   0x53 read   [0x53][length zeros] -> answer bytes 1.. the pending response
// Responses of the newer module: [code 16][status, signed 16][payload length
// 16][2 spare][payload]; a response of code 0xFFFF means "not mine".
// Sockets (newer module): open [address 4][port 16][local port 16] -> [socket
// 16]; send [socket 16][data] -> status the bytes taken or negative; close
// [socket 16]. The module pushes, unasked, data [socket 16][bytes] and gone
// [socket 16] (the peer closed); the kit keeps those that come while it waits
// for a command's answer and hands them out in its driver task.
// Responses of the older module are its response frame (type at bytes 0, 1,
// statuses where the port's judgement reads them). Its sockets: the socket
// section of the parameter record opens one (the module connects at once);
// close [socket 16]; send data [socket 16][bytes] is not answered.
//
// The module's built-in parameters of the older generation are settings
// ("Net|RS9110|..."); the pass phrase among them is never printed.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "NetConfig.h"
#include "WifiPort.h"

class NetWifiKit : public NetWifiModule {
 public:
  // Command codes of the newer module.
  enum {
    kDeviceInit = 0x0001,
    kWirelessInit = 0x0002,
    kAntenna = 0x0003,
    kWlanGet = 0x0004,
    kConnect = 0x0005,
    kDisconnect = 0x0006,
    kConfigIp = 0x0007,
    kBandInit = 17,
    kRescan = 18,
    kScan = 19,
    kFirmwareUpdate = 89,
    kSocketOpen = 0x20,
    kSocketSend = 0x21,
    kSocketClose = 0x22,
    kSocketData = 0x23,
    kSocketGone = 0x24,
  };
  // Command codes of the older module and the response types they answer with.
  enum {
    kOldBootloader = 0x0101,  // 156
    kOldBand = 0x0102,        // 151
    kOldInit = 0x0103,        // 148
    kOldScan = 0x0104,        // 149: count (32 bits) at byte 4, 35-byte entries from byte 8
    kOldJoin = 0x0105,        // 150
    kOldIpParam = 0x0106,     // 1
    kOldConfigSave = 0x0107,  // 154
    kOldConfigEnable = 0x0108,  // 155
    kOldQueryConn = 0x0109,   // 15: byte 2 the connection state
    kOldQueryNet = 0x010A,    // 10
    kOldQueryRssi = 0x010B,   // 15: byte 2
    kOldQueryFw = 0x010C,     // 15
    kOldDisconnect = 0x010D,  // 8
    kOldPowerMode = 0x010E,   // 12
    kOldSocket = 0x010F,      // 2: socket at bytes 4, 5; 32-bit error at byte 12
    kOldSocketClose = 0x0110,  // 6: 32-bit error at byte 4
    kOldSendData = 0x0111,    // no response: the module takes it unless its buffer is full
  };
  // What the older module pushes unasked: data (type 7: socket at bytes 2, 3,
  // count 32 bits at byte 4, the bytes from byte 54) and the peer's close
  // (type 5: socket at bytes 2, 3).
  enum { kOldData = 7, kOldTerminate = 5 };
  enum { kOpWrite = 0x51, kOpStatus = 0x52, kOpRead = 0x53, kNotMine = 0xFFFF };
  // Join fields, each with room for its terminating zero: the newer module's
  // connect [security byte][SSID 33][pass phrase 65]; the older module's join
  // section [4 bytes][pass phrase 65][SSID 33][4 bytes].
  enum { kSsidField = NetConfig::kMaxSsid + 1, kPassField = NetConfig::kMaxPassPhrase + 1 };
  enum { kOldJoinSection = 4 + kPassField + kSsidField + 4 };

  // bus: the module's SPI and GPIO; print: where the port's texts go.
  explicit NetWifiKit(device::WifiBus* bus, device::WifiPort::Print print = device::WifiPort::Print());

  // The older module's built-in parameters from the settings, each with its
  // factory default when missing or malformed.
  static device::WifiDefaults ReadDefaults();
  // The board's own module: the kit over the spidev and GPIO nodes.
  static NetWifiKit* Board();

  int SpiInit9113() override;
  int DriverInit(unsigned char* memory, int size) override;
  int DeviceInit(int image) override;
  int WirelessInit(int mode, int coexistence) override;
  int WlanInit() override;
  int WlanGetConnectionState(unsigned char answer[2]) override;
  int WlanScan(const std::string& ssid, int channel) override;
  int RescanInit() override;
  int Scan9113(const std::string& ssid, int channel, ScanResponse response) override;
  int WlanConnect(const std::string& ssid, int security, const std::string& passPhrase) override;
  int WlanDisconnect() override;
  int ConfigIpAddress(int mode, const unsigned char* ip, const unsigned char* mask, const unsigned char* gateway,
                      unsigned char* answer, int answerLength) override;

  int WifiInit() override;
  int WifiScan() override;
  int WifiJoin(const std::string& ssid, const std::string& passPhrase) override;
  int WifiDisconnect() override;
  int SetLocalIp(int mode, const std::string& address, const std::string& mask, const std::string& gateway) override;
  int QueryConnectionStatus() override;
  const unsigned char* LastResponse() override;
  void EnterPowerSave() override;
  void QuitPowerSave() override;

  int SocketCreate(int domain, int type, int protocol) override;
  int SetServer(const char* address, int port, int localPort) override;
  int Connect(int handle) override;
  int Send(int handle, const void* data, int length, int flags) override;
  int Receive(int handle, void* buffer, int length, unsigned int flags, int polls) override;
  int Close(int handle) override;
  void DriverTask() override;

  // How long a newer-module command (a scan among them) is waited for.
  void SetNewerWaitMs(int ms) { newerWaitMs_ = ms; }
  device::WifiPort& Port() { return port_; }

 private:
  bool _Write(int code, const unsigned char* payload, int length);
  // The older module's interrupt handler: reads the status over SPI into the
  // port's interrupt status bytes; -1 when the transfer failed.
  int _IntHandler();
  int _CheckPktIrq();
  // Reads the pending response into the port's response frame: its length.
  int _ReadPacket();
  // Older module: one command, its poll budget, the judgement of its response.
  int _OldCommand(int code, const unsigned char* payload, int length, long budget, bool judge = true);
  // Newer module: one command and its response of the same code within the
  // wait time: the response's status, -1 when none came.
  int _NewCommand(int code, const unsigned char* payload, int length, std::string* answer = nullptr);
  int _SysInit();
  // A response the module pushed unasked: kept for the driver task.
  bool _KeepDelivery(int code, int n);
  void _Deliver(const std::string& frame);
  // Older module: waits within budget polls for a response, passing over the
  // pushed frames of sockets other than keep (-1 none): false when none came.
  bool _OldWait(long budget, int keep);
  int _OldSend(int socket, const unsigned char* data, int length);

  struct Socket {
    int module = -1;  // the module's socket number once connected
    bool gone = false;
  };
  std::map<int, Socket> sockets_;
  int nextHandle_ = 1;
  unsigned char server_[4] = {0, 0, 0, 0};
  int serverPort_ = 0, localPort_ = 0;
  bool serverSet_ = false;
  std::deque<std::string> deliveries_;

  device::WifiBus* bus_;
  device::WifiPort port_;
  bool driverReady_ = false;
  bool older_ = false;  // the older module answered the start
  std::string rest_;    // older module: what the last receive had no room for
  int restSocket_ = -1;
  int newerWaitMs_ = 5000;
};
