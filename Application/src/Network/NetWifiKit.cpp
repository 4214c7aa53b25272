#include "NetWifiKit.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "CYozSingleton.h"
#include "XmlDocuments.h"

namespace {

using Clock = std::chrono::steady_clock;

// Poll budgets of the older module's waits (status reads, not time).
const long kBudgetShort = 50000;
const long kBudgetQuery = 150000;
const long kBudgetAddress = 300000;
const long kBudgetLong = 600000;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string Setting(const char* key, const std::string& fallback, bool dotted) {
  std::string value;
  if (!YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue(key, value) || value.empty()) return fallback;
  if (dotted && !NetConfig::IsDottedIPv4(value)) return fallback;
  return value;
}

void CopyText(unsigned char* to, const std::string& text, size_t room) {
  std::memset(to, 0, room);
  std::memcpy(to, text.data(), text.size() < room - 1 ? text.size() : room - 1);
}

bool PutDotted(unsigned char* to, const std::string& text) {
  in_addr a;
  if (!NetConfig::IsDottedIPv4(text) || ::inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
  std::memcpy(to, &a, 4);
  return true;
}

}  // namespace

NetWifiKit::NetWifiKit(device::WifiBus* bus, device::WifiPort::Print print) : bus_(bus), port_(bus, std::move(print)) {}

device::WifiDefaults NetWifiKit::ReadDefaults() {
  device::WifiDefaults d;
  d.passPhrase = Setting("Net|RS9110|PassPhrase", d.passPhrase, false);
  if (d.passPhrase.size() > 31) d.passPhrase = device::WifiDefaults().passPhrase;  // the record's field
  d.ownAddress = Setting("Net|RS9110|IP", d.ownAddress, true);
  d.gateway = Setting("Net|RS9110|Gateway", d.gateway, true);
  d.dns = Setting("Net|RS9110|DNS", d.dns, true);
  d.hostName = Setting("Net|RS9110|HostName", d.hostName, false);
  if (d.hostName.size() > 10) d.hostName.resize(10);
  return d;
}

NetWifiKit* NetWifiKit::Board() {
  static device::WifiDeviceBus bus;
  static NetWifiKit kit(&bus);
  return &kit;
}

// ---------------------------------------------------------------------------
// The link

bool NetWifiKit::_Write(int code, const unsigned char* payload, int length) {
  if (length < 0 || length > 4096) return false;
  std::string frame(5 + static_cast<size_t>(length), '\0');
  frame[0] = static_cast<char>(kOpWrite);
  frame[1] = static_cast<char>(code & 0xFF);
  frame[2] = static_cast<char>(code >> 8);
  frame[3] = static_cast<char>(length & 0xFF);
  frame[4] = static_cast<char>(length >> 8);
  if (length > 0) std::memcpy(&frame[5], payload, static_cast<size_t>(length));
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(frame.data());
  return port_.SpiSend(bytes, static_cast<int>(frame.size()), nullptr) == 0;
}

int NetWifiKit::_IntHandler() {
  unsigned char tx[4] = {kOpStatus, 0, 0, 0};
  unsigned char rx[4] = {0, 0, 0, 0};
  if (bus_->Transfer(tx, rx, sizeof tx) < 0) return -1;
  port_.intStatus[1] = rx[1] & 1;
  port_.intStatus[2] = (rx[1] >> 1) & 1;
  port_.intStatus[3] = (rx[1] >> 2) & 1;
  port_.intStatus[5] = (rx[1] >> 3) & 1;
  return rx[2] | rx[3] << 8;
}

int NetWifiKit::_CheckPktIrq() {
  _IntHandler();
  return port_.intStatus[1];
}

int NetWifiKit::_ReadPacket() {
  const int length = _IntHandler();
  if (length <= 0) return 0;
  const int n = length < device::WifiPort::kResponseSize ? length : device::WifiPort::kResponseSize;
  std::string tx(1 + static_cast<size_t>(n), '\0'), rx(1 + static_cast<size_t>(n), '\0');
  tx[0] = static_cast<char>(kOpRead);
  if (bus_->Transfer(reinterpret_cast<const unsigned char*>(tx.data()), reinterpret_cast<unsigned char*>(&rx[0]),
                     static_cast<unsigned>(tx.size())) < 0)
    return 0;
  std::memset(port_.response, 0, sizeof port_.response);
  std::memcpy(port_.response, rx.data() + 1, static_cast<size_t>(n));
  return n;
}

int NetWifiKit::_OldCommand(int code, const unsigned char* payload, int length, long budget, bool judge) {
  if (!_Write(code, payload, length)) return -1;
  port_.spiTimer3 = 0;
  bool lost = false;
  if (device::WifiPort::WaitResponse(
          [&] {
            ++port_.spiTimer3;
            if (_IntHandler() < 0) {
              lost = true;  // the bus itself failed: no answer will come
              return 1;
            }
            return static_cast<int>(port_.intStatus[1]);
          },
          budget) != 0 ||
      lost)
    return -1;
  _ReadPacket();
  port_.intStatus[1] = 0;  // the pending flag, cleared once read
  if (!judge) return 0;
  const int type = port_.response[0] | port_.response[1] << 8;
  return port_.ProcessRcvdMsg(type) == 0 ? 0 : -1;
}

int NetWifiKit::_NewCommand(int code, const unsigned char* payload, int length, std::string* answer) {
  if (!_Write(code, payload, length)) return -1;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(newerWaitMs_);
  // The kit's scheduler: poll the module until the answer to this command
  // has come; answers to other commands are dropped.
  while (Clock::now() < end) {
    const int pending = _IntHandler();
    if (pending < 0) return -1;
    if (port_.intStatus[1] != 1) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    const int n = _ReadPacket();
    port_.intStatus[1] = 0;
    if (n < 8) continue;
    const int got = port_.response[0] | port_.response[1] << 8;
    if (got == kNotMine) return -1;
    if (_KeepDelivery(got, n)) continue;
    if (got != code) continue;
    const int status = static_cast<int16_t>(port_.response[2] | port_.response[3] << 8);
    int size = port_.response[4] | port_.response[5] << 8;
    if (size > n - 8) size = n - 8;
    if (answer) answer->assign(reinterpret_cast<const char*>(port_.response + 8), static_cast<size_t>(size));
    return status;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// The newer module

int NetWifiKit::SpiInit9113() { return port_.SpiInit9113(); }

int NetWifiKit::DriverInit(unsigned char* memory, int size) {
  driverReady_ = memory != nullptr && size >= 4096;
  return driverReady_ ? 0 : -1;
}

int NetWifiKit::DeviceInit(int image) {
  if (!driverReady_) return -1;
  // Power-on handshake: reset low, then high (the module starts its image).
  port_.ClearGpio(1);
  Sleep(1);
  port_.SetGpio(1);
  const unsigned char payload[1] = {static_cast<unsigned char>(image)};
  if (_NewCommand(kDeviceInit, payload, 1) != 0) return -1;
  older_ = false;
  return 0;
}

int NetWifiKit::WirelessInit(int mode, int coexistence) {
  const unsigned char payload[2] = {static_cast<unsigned char>(mode), static_cast<unsigned char>(coexistence)};
  return _NewCommand(kWirelessInit, payload, 2);
}

int NetWifiKit::WlanInit() {
  const unsigned char zeros[4] = {0, 0, 0, 0};
  int status = _NewCommand(kBandInit, zeros, 4);
  if (status != 0) return status;
  status = _NewCommand(kRescan, zeros, 4);
  if (status != 0) return status;
  const unsigned char antenna[4] = {1, 0, 0, 0};
  return _NewCommand(kAntenna, antenna, 4);
}

int NetWifiKit::WlanGetConnectionState(unsigned char answer[2]) {
  const unsigned char payload[1] = {5};
  std::string got;
  if (_NewCommand(kWlanGet, payload, 1, &got) != 0 || got.size() < 2) return -1;
  answer[0] = static_cast<unsigned char>(got[0]);
  answer[1] = static_cast<unsigned char>(got[1]);
  return 0;
}

int NetWifiKit::WlanScan(const std::string& ssid, int channel) {
  unsigned char payload[52] = {};
  payload[0] = static_cast<unsigned char>(channel & 0xFF);
  if (ssid.size() > NetConfig::kMaxSsid) return -1;
  std::memcpy(payload + 4, ssid.data(), ssid.size());
  return _NewCommand(kScan, payload, sizeof payload);
}

int NetWifiKit::RescanInit() {
  const unsigned char zeros[4] = {0, 0, 0, 0};
  return _NewCommand(kRescan, zeros, 4);
}

int NetWifiKit::Scan9113(const std::string& ssid, int channel, ScanResponse response) {
  unsigned char payload[52] = {};
  payload[0] = static_cast<unsigned char>(channel & 0xFF);
  if (ssid.size() > NetConfig::kMaxSsid) return -1;
  std::memcpy(payload + 4, ssid.data(), ssid.size());
  std::string results;
  const int status = _NewCommand(kScan, payload, sizeof payload, &results);
  if (status != 0) return status;
  if (response)
    response(static_cast<unsigned short>(status), reinterpret_cast<const unsigned char*>(results.data()),
             static_cast<unsigned short>(results.size()));
  return 0;
}

int NetWifiKit::WlanConnect(const std::string& ssid, int security, const std::string& passPhrase) {
  if (!NetConfig::FitsModule(ssid, passPhrase)) return -1;
  unsigned char payload[1 + kSsidField + kPassField] = {};
  payload[0] = static_cast<unsigned char>(security);
  CopyText(payload + 1, ssid, kSsidField);
  CopyText(payload + 1 + kSsidField, passPhrase, kPassField);
  const int status = _NewCommand(kConnect, payload, sizeof payload);
  std::memset(payload, 0, sizeof payload);
  return status;
}

int NetWifiKit::WlanDisconnect() { return _NewCommand(kDisconnect, nullptr, 0); }

int NetWifiKit::ConfigIpAddress(int mode, const unsigned char* ip, const unsigned char* mask,
                                const unsigned char* gateway, unsigned char* answer, int answerLength) {
  // IP version 4, the mode, three addresses and VLAN 0.
  unsigned char payload[15] = {4, static_cast<unsigned char>(mode)};
  if (mode == 0) {
    if (!ip || !mask || !gateway) return -1;
    std::memcpy(payload + 2, ip, 4);
    std::memcpy(payload + 6, mask, 4);
    std::memcpy(payload + 10, gateway, 4);
  }
  std::string got;
  const int status = _NewCommand(kConfigIp, payload, sizeof payload, &got);
  if (answer && answerLength > 0) {
    std::memset(answer, 0, static_cast<size_t>(answerLength));
    std::memcpy(answer, got.data(), got.size() < static_cast<size_t>(answerLength) ? got.size() : static_cast<size_t>(answerLength));
  }
  return status;
}

// ---------------------------------------------------------------------------
// The older module

int NetWifiKit::_SysInit() {
  // Power cycle: power is not switched here; the reset line is.
  port_.ModuleReset(1);
  Sleep(10);
  Sleep(20);
  port_.ModuleReset(0);
  port_.Say("\r\n\nSPI Interface Init ");
  // The interface: the bus at 10 MHz and one status read that answers.
  if (port_.SpiInit() != 0) return -1;
  if (_IntHandler() < 0) return -1;
  port_.intStatus[0] = port_.intStatus[1] = port_.intStatus[2] = port_.intStatus[3] = 0;
  port_.intStatus[4] = 1;
  return 0;
}

int NetWifiKit::WifiInit() {
  if (_SysInit() != 0) return -1;
  port_.InitStruct(ReadDefaults());
  if (_OldCommand(kOldBootloader, nullptr, 0, kBudgetShort) != 0) return -1;
  if (_OldCommand(kOldBand, port_.record, 1, kBudgetShort) != 0) return -1;
  older_ = true;  // the sockets speak the older module's commands from now on
  return 0;
}

int NetWifiKit::WifiScan() {
  if (_OldCommand(kOldInit, nullptr, 0, kBudgetShort) != 0) return -1;
  return _OldCommand(kOldScan, port_.record + 8, 36, kBudgetLong);
}

int NetWifiKit::WifiJoin(const std::string& ssid, const std::string& passPhrase) {
  if (!NetConfig::FitsModule(ssid, passPhrase)) return -1;
  // The record's join fields hold 31 characters each, too few for a WPA pass
  // phrase: the join goes out in a section of its own, the record's four
  // bytes before and after the fields kept around the longer ones.
  unsigned char section[kOldJoinSection] = {};
  std::memcpy(section, port_.record + 44, 4);
  CopyText(section + 4, passPhrase, kPassField);
  CopyText(section + 4 + kPassField, ssid, kSsidField);
  std::memcpy(section + 4 + kPassField + kSsidField, port_.record + 112, 4);
  const int r = _OldCommand(kOldJoin, section, sizeof section, kBudgetLong);
  std::memset(section, 0, sizeof section);
  return r;
}

int NetWifiKit::WifiDisconnect() { return _OldCommand(kOldDisconnect, nullptr, 0, kBudgetShort); }

int NetWifiKit::SetLocalIp(int mode, const std::string& address, const std::string& mask, const std::string& gateway) {
  port_.record[118] = static_cast<unsigned char>(mode == 1 ? 1 : 0);
  if (mode != 1 && (!PutDotted(port_.record + 119, address) || !PutDotted(port_.record + 123, mask) ||
                    !PutDotted(port_.record + 127, gateway)))
    return -1;
  if (_OldCommand(kOldIpParam, port_.record + 116, 64, kBudgetAddress) != 0) return -1;
  if (_OldCommand(kOldConfigSave, nullptr, 0, kBudgetShort) != 0) {
    port_.Say("save config err!\r");
    return -1;
  }
  const unsigned char on[1] = {1};
  if (_OldCommand(kOldConfigEnable, on, 1, kBudgetShort) != 0) {
    port_.Say("enable store config err!\r");
    return -1;
  }
  return 0;
}

int NetWifiKit::QueryConnectionStatus() {
  if (_OldCommand(kOldQueryConn, nullptr, 0, kBudgetQuery) != 0) return -1;
  return port_.response[2];
}

const unsigned char* NetWifiKit::LastResponse() { return port_.response; }

void NetWifiKit::EnterPowerSave() {
  const unsigned char mode[1] = {2};
  _OldCommand(kOldPowerMode, mode, 1, kBudgetShort);
}

void NetWifiKit::QuitPowerSave() {
  const unsigned char mode[1] = {0};
  _OldCommand(kOldPowerMode, mode, 1, kBudgetShort);
}

// ---------------------------------------------------------------------------
// Sockets of the newer module

bool NetWifiKit::_KeepDelivery(int code, int n) {
  if (code != kSocketData && code != kSocketGone) return false;
  deliveries_.emplace_back(reinterpret_cast<const char*>(port_.response), static_cast<size_t>(n));
  return true;
}

void NetWifiKit::_Deliver(const std::string& frame) {
  if (frame.size() < 10) return;
  const unsigned char* f = reinterpret_cast<const unsigned char*>(frame.data());
  const int code = f[0] | f[1] << 8;
  int size = f[4] | f[5] << 8;
  if (size > static_cast<int>(frame.size()) - 8) size = static_cast<int>(frame.size()) - 8;
  if (size < 2) return;
  const int module = f[8] | f[9] << 8;
  for (auto& entry : sockets_) {
    Socket& s = entry.second;
    if (s.module != module || s.gone) continue;
    if (code == kSocketGone) {
      s.gone = true;
    } else if (size > 2) {
      NetConfig::wifi_9113_socket_async_recive_callback(static_cast<unsigned>(entry.first),
                                                        const_cast<unsigned char*>(f + 10),
                                                        static_cast<unsigned>(size - 2), 0, 0);
    }
    return;
  }
}

void NetWifiKit::DriverTask() {
  if (older_) return;  // the older module's data is read by its receive
  // One delivery per pass, the kept ones first, so a receive sees them in order.
  if (deliveries_.empty()) {
    _IntHandler();
    if (port_.intStatus[1] != 1) return;
    const int n = _ReadPacket();
    port_.intStatus[1] = 0;
    if (n < 8) return;
    const int code = port_.response[0] | port_.response[1] << 8;
    if (!_KeepDelivery(code, n)) return;  // a late answer: nobody waits for it
  }
  const std::string frame = deliveries_.front();
  deliveries_.pop_front();
  _Deliver(frame);
}

int NetWifiKit::SocketCreate(int domain, int type, int protocol) {
  if (domain != 2 || type != 1) return -1;  // IPv4 stream sockets only
  (void)protocol;
  if (older_) {
    // The module connects to the server of the socket section at once.
    if (!_Write(kOldSocket, port_.record + 180, 16) || !_OldWait(kBudgetAddress, -1)) return -1;
    return port_.JudgeCreate();
  }
  if (sockets_.size() >= 8) return -1;
  const int handle = nextHandle_++;
  if (nextHandle_ > 30000) nextHandle_ = 1;
  sockets_[handle] = Socket();
  return handle;
}

int NetWifiKit::SetServer(const char* address, int port, int localPort) {
  if (older_) return port_.SetSocketParams(address, port, localPort);
  in_addr parsed;
  if (address == nullptr || ::inet_pton(AF_INET, address, &parsed) != 1 || port <= 0 || port > 65535) return -1;
  std::memcpy(server_, &parsed.s_addr, 4);
  serverPort_ = port;
  localPort_ = localPort > 0 && localPort <= 65535 ? localPort : 0;
  serverSet_ = true;
  return 0;
}

int NetWifiKit::Connect(int handle) {
  if (older_) return 0;  // connected when it was made
  auto it = sockets_.find(handle);
  if (it == sockets_.end() || !serverSet_ || it->second.module >= 0) return -1;
  unsigned char payload[8];
  std::memcpy(payload, server_, 4);
  payload[4] = static_cast<unsigned char>(serverPort_ & 0xFF);
  payload[5] = static_cast<unsigned char>(serverPort_ >> 8);
  payload[6] = static_cast<unsigned char>(localPort_ & 0xFF);
  payload[7] = static_cast<unsigned char>(localPort_ >> 8);
  std::string got;
  if (_NewCommand(kSocketOpen, payload, sizeof payload, &got) != 0 || got.size() < 2) return -1;
  it->second.module = static_cast<unsigned char>(got[0]) | static_cast<unsigned char>(got[1]) << 8;
  return 0;
}

int NetWifiKit::Send(int handle, const void* data, int length, int flags) {
  if (older_) {
    if (handle < 0 || length < 0 || (length > 0 && data == nullptr)) return -1;
    auto piece = [this](int socket, const unsigned char* bytes, int n) { return _OldSend(socket, bytes, n); };
    return device::WifiPort::Send9110(piece, handle, static_cast<const unsigned char*>(data), length) < 0 ? -1
                                                                                                        : length;
  }
  auto it = sockets_.find(handle);
  if (it == sockets_.end() || it->second.module < 0 || length < 0 || (length > 0 && data == nullptr)) return -1;
  const int module = it->second.module;
  auto piece = [&](int, const unsigned char* bytes, int n, int) {
    // A socket the peer has closed takes nothing more: the sender must see it.
    if (sockets_[handle].gone) return -1;
    std::string payload(2 + static_cast<size_t>(n), '\0');
    payload[0] = static_cast<char>(module & 0xFF);
    payload[1] = static_cast<char>(module >> 8);
    if (n > 0) std::memcpy(&payload[2], bytes, static_cast<size_t>(n));
    const int status = _NewCommand(kSocketSend, reinterpret_cast<const unsigned char*>(payload.data()), 2 + n);
    return status == n ? n : -1;
  };
  const int r = device::WifiPort::Send9113(piece, handle, static_cast<const unsigned char*>(data), length, flags);
  return r < 0 ? -1 : length;
}

int NetWifiKit::Close(int handle) {
  if (older_) {
    if (handle < 0) return -1;
    if (restSocket_ == handle) rest_.clear();
    const unsigned char payload[2] = {static_cast<unsigned char>(handle & 0xFF),
                                      static_cast<unsigned char>((handle >> 8) & 0xFF)};
    if (!_Write(kOldSocketClose, payload, 2) || !_OldWait(kBudgetAddress, -1)) return -1;
    return port_.JudgeClose();
  }
  auto it = sockets_.find(handle);
  if (it == sockets_.end()) return -1;
  const Socket s = it->second;
  sockets_.erase(it);
  if (s.module >= 0 && !s.gone) {
    const unsigned char payload[2] = {static_cast<unsigned char>(s.module & 0xFF),
                                      static_cast<unsigned char>(s.module >> 8)};
    _NewCommand(kSocketClose, payload, 2);
  }
  // What the module still held for the socket goes with it.
  for (auto d = deliveries_.begin(); d != deliveries_.end();) {
    const unsigned char* f = reinterpret_cast<const unsigned char*>(d->data());
    if (d->size() >= 10 && (f[8] | f[9] << 8) == s.module)
      d = deliveries_.erase(d);
    else
      ++d;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Sockets of the older module

bool NetWifiKit::_OldWait(long budget, int keep) {
  for (long polls = 0; polls <= budget; ++polls) {
    if (_IntHandler() < 0) return false;
    if (port_.intStatus[1] != 1) continue;
    _ReadPacket();
    port_.intStatus[1] = 0;
    const int type = port_.response[0] | port_.response[1] << 8;
    const int socket = port_.response[2] | port_.response[3] << 8;
    // Data or a close of a socket already let go: nobody reads it.
    if ((type == kOldData || type == kOldTerminate) && socket != keep) continue;
    return true;
  }
  return false;
}

int NetWifiKit::_OldSend(int socket, const unsigned char* data, int length) {
  if (_IntHandler() < 0) return -1;
  if (port_.intStatus[3]) return 1;  // the module's buffer is full: the caller tries again
  std::string payload(2 + static_cast<size_t>(length), '\0');
  payload[0] = static_cast<char>(socket & 0xFF);
  payload[1] = static_cast<char>((socket >> 8) & 0xFF);
  if (length > 0) std::memcpy(&payload[2], data, static_cast<size_t>(length));
  return _Write(kOldSendData, reinterpret_cast<const unsigned char*>(payload.data()), 2 + length) ? 0 : -1;
}

int NetWifiKit::Receive(int handle, void* buffer, int length, unsigned int flags, int polls) {
  (void)flags;
  if (!older_ || handle < 0 || buffer == nullptr || length <= 0) return -1;
  // The rest of a delivery longer than the last receive asked for comes
  // first: two answers the peer sent back to back arrive as one delivery.
  if (restSocket_ == handle && !rest_.empty()) {
    const size_t n = rest_.size() < static_cast<size_t>(length) ? rest_.size() : static_cast<size_t>(length);
    std::memcpy(buffer, rest_.data(), n);
    rest_.erase(0, n);
    return static_cast<int>(n);
  }
  rest_.clear();
  // Nothing is asked: the module's next frame for this socket is the answer.
  if (!_OldWait(polls, handle)) return -1;
  const int got = port_.JudgeReceive(static_cast<char*>(buffer), length);
  const int type = port_.response[0] | port_.response[1] << 8;
  if (type == kOldData && got == length) {
    uint32_t count = static_cast<uint32_t>(port_.response[4]) | static_cast<uint32_t>(port_.response[5]) << 8 |
                     static_cast<uint32_t>(port_.response[6]) << 16 | static_cast<uint32_t>(port_.response[7]) << 24;
    if (count > device::WifiPort::kResponseSize - 54u) count = device::WifiPort::kResponseSize - 54u;
    if (count > static_cast<uint32_t>(length)) {
      rest_.assign(reinterpret_cast<const char*>(port_.response) + 54 + length, count - static_cast<uint32_t>(length));
      restSocket_ = handle;
    }
  }
  return got;
}
