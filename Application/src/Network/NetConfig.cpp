#include "NetConfig.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "HostFault.h"
#include "HostFile.h"
#include "HostPath.h"
#include "NetThread.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

std::atomic<int> socket_connect_attribute{-1};
std::atomic<int> socket_recv_status{0};
std::atomic<int> socket_transmit_status{0};
std::atomic<int> socket_connect_status{0};
std::atomic<int> socket_connect_icon_status{0};
unsigned char socket_tmp_buff[1001];
std::atomic<int> socket_dev_fd{-1};
std::atomic<int> g_tcp_recv_length{0};
std::atomic<int> g_tcp_recv_flag{1};
// Bytes of the last delivery already handed to a receive.
std::atomic<int> g_tcp_recv_taken{0};

std::atomic<int> NetConfig::_m_iMode{1};
std::atomic<int> NetConfig::_m_iType{1};
std::atomic<int> NetConfig::_m_iProtocol{1};
std::atomic<int> NetConfig::_m_lockMode{0};
std::string NetConfig::wifi_module = "unknow";
std::atomic<unsigned char> NetConfig::Wifi_Module_Status{0};
std::atomic<unsigned char> NetConfig::Wifi_Join_OK{0};
std::atomic<unsigned char> NetConfig::wifi_Connect_OK{0};
std::atomic<unsigned char> NetConfig::Net_DM_OK{0};
std::atomic<int> NetConfig::DMS_Status{1};
std::atomic<unsigned char> NetConfig::Net_SocketCreateSW{0};
std::atomic<unsigned char> NetConfig::Net_SocketStatus{0};
std::atomic<unsigned char> NetConfig::Net_DMS_Auto_Status{0};
std::atomic<unsigned char> NetConfig::Net_Auto_Transmit{0};
std::atomic<int> NetConfig::iAuto_WIFI{0};
std::atomic<unsigned char> NetConfig::Net_LAN_QUERY{0};
std::atomic<int> NetConfig::fd_lan{-1};
std::atomic<int> NetConfig::fd_wifi{-1};
std::mutex NetConfig::_m_addrMutex;
sockaddr_in NetConfig::saddr = {};

// Kept with the link flags: the Wi-Fi tab reads it and the network thread sets
// it, so neither side reaches the other for it.
std::atomic<bool> NetThread::NetSaveModeFlag{false};

namespace {

enum {
  kMsgNetLine = 0,
  kMsgWifiIcon = 159,
  kMsgLinkState = 293,
};

const char* const kSpiCableNode = "/dev/spidev1.0";
// Stands in when the default-address setting itself cannot be read.
const char* const kFallbackDefaultIP = "192.168.1.100";
const int kDefaultDMPort = 8000;
// Polls of the RS9113 driver pump in one receive (about half a second).
const int kRs9113ReceivePasses = 5001;

// The Wi-Fi driver kit is single-threaded: every call into it, from the GUI
// thread or the network thread, holds this lock.
std::recursive_mutex g_wifiMutex;
NetWifiModule* g_wifiModule = nullptr;
std::mutex g_nameMutex;

using YOZ::shortcuts::Setup;

// The option index of a communications setting; -1 when it cannot be read.
int OptionOf(const char* key) {
  int index = -1;
  if (!Setup()->GetCurOptIndex(key, index)) return -1;
  return index;
}

using YOZ::shortcuts::PostText;

// The n-th octet (1..4) of the default address setting.
std::string DefaultOctet(int n) {
  std::string text;
  if (!Setup()->GetStringNodeValue("Net|DefaultIP", text) || !NetConfig::IsDottedIPv4(text))
    text = kFallbackDefaultIP;
  size_t start = 0;
  for (int i = 1; i < n; ++i) start = text.find('.', start) + 1;
  size_t end = text.find('.', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string Address(const std::string& head, std::string* p[4]) {
  for (int n = 1; n <= 4; ++n) {
    std::string text;
    if (Setup()->GetStringNodeValue(head + std::to_string(n), text))
      *p[n - 1] = text;
    else
      *p[n - 1] = DefaultOctet(n);
  }
  return *p[0] + "." + *p[1] + "." + *p[2] + "." + *p[3];
}

int Transport(int transport) { return transport == 2 ? 2 : 1; }

std::string NetNamespace(const char* link) {
  char text[128] = {0};
  ssize_t n = ::readlink(link, text, sizeof text - 1);
  return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

// The network namespace the process started in.
const std::string g_startNetNs = NetNamespace("/proc/self/ns/net");

// True when this process runs in a network namespace of its own making: one
// other than the one it started in, or than the first process's.
bool InPrivateNetNamespace() {
  const std::string now = NetNamespace("/proc/self/ns/net");
  if (now.empty()) return false;
  if (!g_startNetNs.empty() && now != g_startNetNs) return true;
  const std::string first = NetNamespace("/proc/1/ns/net");
  return !first.empty() && now != first;
}

int LocalPort() {
  static std::mt19937 engine(std::random_device{}());
  static std::mutex m;
  std::lock_guard<std::mutex> lock(m);
  return 9000 + static_cast<int>(engine() % 1000);
}

}  // namespace

bool NetInPrivateNamespace() { return InPrivateNetNamespace(); }

// ---------------------------------------------------------------------------
// Settings

int NetConfig::GetSocketMode() {
  int mode = OptionOf("Communications|port") == 1 ? 2 : 1;
  _m_iMode = mode;
  return mode;
}

int NetConfig::GetSocketConnectType() {
  int type = OptionOf("Communications|mode") == 0 ? 2 : 1;
  _m_iType = type;
  return type;
}

int NetConfig::GetSocketProtocol() {
  int protocol = OptionOf("Communications|format") == 1 ? 2 : 1;
  _m_iProtocol = protocol;
  return protocol;
}

void NetConfig::EnterLockSocketMode() {
  int index = -1;
  if (!Setup()->GetCurOptIndex("Communications|port", index)) return;
  _m_lockMode = index == 1 ? 2 : 1;
}

int NetConfig::GetLockSocketMode() { return _m_lockMode; }

std::string NetConfig::GetLocalIPSet(std::string& p1, std::string& p2, std::string& p3, std::string& p4) {
  std::string* p[4] = {&p1, &p2, &p3, &p4};
  return Address("Net|IP", p);
}

std::string NetConfig::GetMaskSet(std::string& p1, std::string& p2, std::string& p3, std::string& p4) {
  std::string* p[4] = {&p1, &p2, &p3, &p4};
  return Address("Net|Mask", p);
}

std::string NetConfig::GetGatewaySet(std::string& p1, std::string& p2, std::string& p3, std::string& p4) {
  std::string* p[4] = {&p1, &p2, &p3, &p4};
  return Address("Net|Gate", p);
}

std::string NetConfig::GetDMIPSet(std::string& p1, std::string& p2, std::string& p3, std::string& p4) {
  std::string* p[4] = {&p1, &p2, &p3, &p4};
  return Address("Net|DMIP|IP", p);
}

std::string NetConfig::GetLocalIPSet() {
  std::string a, b, c, d;
  return GetLocalIPSet(a, b, c, d);
}

std::string NetConfig::GetDMIPSet() {
  std::string a, b, c, d;
  return GetDMIPSet(a, b, c, d);
}

int NetConfig::GetDMPort() {
  int port = kDefaultDMPort;
  if (!Setup()->GetNumericalNodeValue<int>("Net|DMIP|Port", port) || port <= 0 || port > 65535)
    port = kDefaultDMPort;
  return port;
}

bool NetConfig::IsDottedIPv4(const std::string& text) {
  int octets = 0;
  size_t i = 0;
  while (octets < 4) {
    size_t start = i;
    int value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3) value = value * 10 + (text[i++] - '0');
    if (i == start || value > 255) return false;
    if (i < text.size() && text[i] >= '0' && text[i] <= '9') return false;  // a fourth digit
    ++octets;
    if (octets < 4) {
      if (i >= text.size() || text[i] != '.') return false;
      ++i;
    }
  }
  return i == text.size();
}

// ---------------------------------------------------------------------------
// Sockets

int NetConfig::SocketCreate(int domain, int type, int protocol) {
  return SocketCreate(domain, type, protocol, GetSocketMode());
}

int NetConfig::SocketCreate(int domain, int type, int protocol, int transport) {
  if (Transport(transport) == 1) {
    int fd = ::socket(domain, type | SOCK_CLOEXEC, protocol);
    fd_lan = fd;
    return fd;
  }
  std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
  int handle = g_wifiModule ? g_wifiModule->SocketCreate(domain, type, protocol) : -1;
  fd_wifi = handle;
  return handle;
}

int NetConfig::SocketSetOpt(int handle, int option, int seconds) {
  return SocketSetOpt(handle, option, seconds, GetSocketMode());
}

int NetConfig::SocketSetOpt(int handle, int option, int seconds, int transport) {
  if (Transport(transport) == 2) return 0;
  struct timeval tv = {seconds, 0};
  int rc = ::setsockopt(handle, SOL_SOCKET, option, &tv, sizeof tv);
  // No-delay takes an int flag; any non-zero time switches it on.
  int on = seconds != 0 ? 1 : 0;
  ::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ::setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  return rc;
}

bool NetConfig::_AllowedServer(const in_addr& address) {
  // Under a root prefix (a PC, a test) nothing leaves loopback unless the
  // process runs in a network namespace of its own.
  if (!host::HasRoot()) return true;
  if ((ntohl(address.s_addr) >> 24) == 127) return true;
  return InPrivateNetNamespace();
}

int NetConfig::SetServerIP(const char* address, int port) { return SetServerIP(address, port, GetSocketMode()); }

int NetConfig::SetServerIP(const char* address, int port, int transport) {
  int localPort = LocalPort();
  if (address == nullptr) return -1;
  if (Transport(transport) == 1) {
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* found = nullptr;
    if (::getaddrinfo(address, nullptr, &hints, &found) != 0 || found == nullptr) return -1;
    sockaddr_in next;
    std::memset(&next, 0, sizeof next);
    next.sin_family = AF_INET;
    next.sin_port = htons(static_cast<uint16_t>(port));
    next.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    // The refusal is said once per address: every transfer and probe asks
    // again with the same one.
    static std::mutex saidMutex;
    static bool said = false;
    static in_addr_t saidFor = 0;
    if (!_AllowedServer(next.sin_addr)) {
      std::lock_guard<std::mutex> lock(saidMutex);
      if (!said || saidFor != next.sin_addr.s_addr) {
        char dotted[INET_ADDRSTRLEN] = "";
        ::inet_ntop(AF_INET, &next.sin_addr, dotted, sizeof dotted);
        // What the newcomer running it on a PC needs: the factory settings
        // name a data manager on the clinic's network.
        std::fprintf(stderr,
                     "network: data manager %s not contacted: on a PC only servers on this machine are reached "
                     "(set its address to 127.0.0.1 on the network page to use one here)\n",
                     dotted);
      }
      said = true;
      saidFor = next.sin_addr.s_addr;
      return -1;
    }
    {
      std::lock_guard<std::mutex> lock(saidMutex);
      said = false;
    }
    std::lock_guard<std::mutex> lock(_m_addrMutex);
    saddr = next;
    return 0;
  }
  if (host::HasRoot()) {
    in_addr parsed;
    if (::inet_pton(AF_INET, address, &parsed) != 1 || !_AllowedServer(parsed)) return -1;
  }
  std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
  if (!g_wifiModule) return -1;
  // The newer module always talks to the server's port 8000.
  return g_wifiModule->SetServer(address, IsRS9113() ? kDefaultDMPort : port, localPort);
}

int NetConfig::SetServerIP_wifi(const char* address, int port) { return SetServerIP(address, port, 2); }

int NetConfig::SocketConnect(int handle) { return SocketConnect(handle, GetSocketMode()); }

int NetConfig::SocketConnect(int handle, int transport) {
  if (Transport(transport) == 1) {
    sockaddr_in to;
    {
      std::lock_guard<std::mutex> lock(_m_addrMutex);
      to = saddr;
    }
    if (to.sin_family != AF_INET) return -1;
    return ::connect(handle, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 ? 0 : -1;
  }
  std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
  if (!g_wifiModule) return -1;
  // The older module connects when its socket is made.
  if (!IsRS9113()) return 0;
  return g_wifiModule->Connect(fd_wifi);
}

int NetConfig::SocketSend(int handle, const void* data, int length, int flags) {
  if (GetSocketMode() == 1) {
    // A peer that has gone must give an error here, never a signal.
    return static_cast<int>(::send(handle, data, static_cast<size_t>(length < 0 ? 0 : length), flags | MSG_NOSIGNAL));
  }
  if (QueryWIFIConnect() < 0) return -1;
  std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
  if (!g_wifiModule) return -1;
  int rc = g_wifiModule->Send(handle, data, length, flags);
  if (IsRS9113()) g_tcp_recv_flag = 0;
  return rc;
}

int NetConfig::SocketRecv(int handle, void* buffer, int length, unsigned int flags, int timeout) {
  if (GetSocketMode() == 1) {
    ssize_t n = ::recv(handle, buffer, static_cast<size_t>(length < 0 ? 0 : length), static_cast<int>(flags));
    return n < 0 ? -1 : static_cast<int>(n);
  }
  return _WifiRecv(handle, buffer, length, flags, timeout * 700);
}

int NetConfig::SocketWaitReadable(int handle, int ms) {
  if (GetSocketMode() != 1) return 1;
  struct pollfd p = {handle, POLLIN, 0};
  int r;
  do {
    r = ::poll(&p, 1, ms < 0 ? 0 : ms);
  } while (r < 0 && errno == EINTR);
  return r == 0 ? 0 : 1;
}

int NetConfig::SocketRecv_wifi(int handle, void* buffer, int length, unsigned int flags, int timeout) {
  return _WifiRecv(handle, buffer, length, flags, timeout);
}

int NetConfig::_WifiRecv(int handle, void* buffer, int length, unsigned int flags, int polls) {
  std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
  if (!g_wifiModule) return -1;
  if (IsRS9113()) {
    // The rest of a delivery longer than the last receive asked for comes
    // first: the module gives each byte once.
    bool seen = g_tcp_recv_flag == 1 && g_tcp_recv_length > g_tcp_recv_taken;
    // A flag standing with nothing delivered (at start, after a failed
    // heartbeat): nothing to wait for.
    if (!seen && g_tcp_recv_flag == 1) {
      g_tcp_recv_length = 0;
      g_tcp_recv_taken = 0;
      return 0;
    }
    // The driver has no thread of its own: pump it until the callback delivers.
    if (!seen) {
      g_tcp_recv_length = 0;
      g_tcp_recv_taken = 0;
      for (int pass = 0; pass < kRs9113ReceivePasses; ++pass) {
        g_wifiModule->DriverTask();
        ::usleep(100);
        if (g_tcp_recv_flag == 1) {
          seen = true;
          break;
        }
      }
    }
    if (!seen) return -1;
    const int taken = g_tcp_recv_taken;
    int count = g_tcp_recv_length - taken;
    // A delivery is never copied past the caller's buffer nor past the 1000
    // bytes the receive buffer holds.
    if (count > length) count = length;
    if (count > 1000 - taken) count = 1000 - taken;
    if (count < 0) count = 0;
    if (count >= 1) std::memmove(buffer, socket_tmp_buff + taken, static_cast<size_t>(count));
    g_tcp_recv_taken = taken + count;
    // Once read whole, the next receive waits for the next delivery (two
    // answers in a row, CONTINUE then SUCCESS, are both read).
    if (g_tcp_recv_taken >= g_tcp_recv_length) {
      g_tcp_recv_flag = 0;
      g_tcp_recv_length = 0;
      g_tcp_recv_taken = 0;
    }
    return count;
  }
  int rc = g_wifiModule->Receive(handle, buffer, length, flags, polls);
  if (rc > 0) DMS_Status = 1;
  return rc;
}

void NetConfig::wifi_9113_socket_async_recive_callback(unsigned int, unsigned char* data, unsigned int length,
                                                       unsigned int, unsigned short) {
  std::memset(socket_tmp_buff, 0, sizeof socket_tmp_buff);
  unsigned int count = length > 1000 ? 1000 : length;
  if (data && count) std::memcpy(socket_tmp_buff, data, count);
  g_tcp_recv_length = static_cast<int>(count);
  g_tcp_recv_taken = 0;
  g_tcp_recv_flag = 1;
}

int NetConfig::SocketClose(int handle) { return SocketClose(handle, GetSocketMode()); }

int NetConfig::SocketClose(int handle, int transport) {
  if (Transport(transport) == 1) return handle >= 0 ? ::close(handle) : -1;
  std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
  return g_wifiModule ? g_wifiModule->Close(handle) : -1;
}

// ---------------------------------------------------------------------------
// Link state

int NetConfig::SendHeartPack(int handle) {
  static const char kBeat[3] = {' ', ' ', ' '};
  if (SocketSend(handle, kBeat, 3, 0) < 0) {
    DMS_Status = 0;
    g_tcp_recv_flag = 1;
    SetNetStatusToDown();
    return -1;
  }
  g_tcp_recv_flag = 0;
  return 3;
}

int NetConfig::GetNetworkLinkStatus() {
  // Fault point "cable-link": the cable reads as unplugged.
  if (host::fault::Hit("cable-link")) return 1;
  int fd = socket_dev_fd;
  if (fd < 0) {
    fd = host::Open(kSpiCableNode, O_RDWR | O_CLOEXEC);
    if (fd < 0) return 0;
    int expected = -1;
    if (!socket_dev_fd.compare_exchange_strong(expected, fd)) {
      ::close(fd);
      fd = expected;
    }
  }
  uint32_t word = 0;
  ::ioctl(fd, static_cast<unsigned long>(NET_CABLE_LINK_REQUEST), &word);
  return static_cast<int>(word);
}

int NetConfig::GetNetworkStatus() {
  if (GetLockSocketMode() != 2) {
    Wifi_Join_OK = 0;
    return GetNetworkLinkStatus() == 0 ? 0 : -1;
  }
  int r = QueryWIFIConnect();
  if (r == -1) {
    Wifi_Join_OK = 0;
    DMS_Status = 0;
    return -1;
  }
  Wifi_Join_OK = 1;
  return 0;
}

int NetConfig::QueryConnectDM(char* interface) {
  int mode = GetSocketMode();
  if (mode == 1) {
    int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return -1;
    struct ifreq req;
    std::memset(&req, 0, sizeof req);
    if (interface) std::strncpy(req.ifr_name, interface, IFNAMSIZ - 1);
    int rc = ::ioctl(probe, SIOCGIFFLAGS, &req);
    ::close(probe);
    if (rc < 0) return -1;
    if (!(req.ifr_flags & IFF_RUNNING)) return 0;
  } else if (QueryWIFIConnect() == -1) {
    return 0;
  }
  std::string server = GetDMIPSet();
  if (SetServerIP(server.c_str(), GetDMPort(), mode) != 0) return -1;
  int fd = SocketCreate(AF_INET, SOCK_STREAM, 0, mode);
  if (fd < 0) return -1;
  int result = 0;
  if (mode == 1) {
    int fl = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, fl | O_NONBLOCK);
    if (SocketConnect(fd, mode) == 0) {
      result = 1;
    } else if (errno == EINPROGRESS) {
      struct pollfd p = {fd, POLLOUT | POLLIN, 0};
      if (::poll(&p, 1, 1000) == 1 && (p.revents & POLLOUT)) {
        // Writable also means refused: only a connect without error counts.
        int err = -1;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) result = 1;
      }
    }
  } else {
    result = SocketConnect(fd, mode) == 0 ? 1 : 0;
  }
  SocketClose(fd, mode);
  return result;
}

void NetConfig::SetNetStatusToUp() {
  Net_DM_OK = 1;
  PostText(kMsgLinkState, "NETWORK_CONNECT");
}

void NetConfig::SetNetStatusToDown() {
  Net_DM_OK = 0;
  PostText(kMsgLinkState, "NETWORK_NOT_CONNECT");
}

void NetConfig::SetWifiStatusToRemove() { PostText(kMsgWifiIcon, "remove"); }

// ---------------------------------------------------------------------------
// Wi-Fi module control

namespace {

const char* const kWifiModuleKey = "wifimodule";
const char* const kSsidKey = "Net|ConnectWifi|ssid";
const char* const kPskKey = "Net|ConnectWifi|psk";
const char* const kSecurityKey = "Net|ConnectWifi|security";
const int kMsgWifiAutoJoin = 280;

// Working memory handed to the newer module's kit at start.
unsigned char global_buf[10000];

// The scan tables of the last scan and the join state of the next join;
// written on the network thread, read on the GUI thread.
std::mutex g_scanMutex;
NetConfig::ScanTable g_scan;
std::mutex g_joinMutex;
std::string cur_wifi_sid;
std::string cur_wifi_pas;
int cur_securiy_mode = 0;
// The operator chose a network on the Wi-Fi tab and its join (279) has not
// run yet: an automatic join queued before it must not replace the choice.
bool g_handChoicePending = false;

void StoreModuleName(const std::string& name) {
  SysSetup* setup = Setup();
  setup->LockedSave(true);
  setup->SetStringNodeValue(kWifiModuleKey, name);
  setup->LockedSave(false);
  setup->SaveFile();
}

bool FourBytes(const std::string& dotted, unsigned char out[4]) {
  in_addr a;
  if (!NetConfig::IsDottedIPv4(dotted) || ::inet_pton(AF_INET, dotted.c_str(), &a) != 1) return false;
  std::memcpy(out, &a, 4);
  return true;
}

// The module's own address by "Net|IP": DHCP, or the fixed address, mask and
// gateway shared with the wired interface. 0 or -1.
int ConfigureModuleAddress(NetWifiModule* module, bool newer) {
  int index = -1;
  if (!Setup()->GetCurOptIndex("Net|IP", index)) return -1;
  if (index == 0) {
    if (newer) {
      unsigned char answer[18] = {};
      return module->ConfigIpAddress(1, nullptr, nullptr, nullptr, answer, sizeof answer) == 0 ? 0 : -1;
    }
    return module->SetLocalIp(1, "0", "0", "0") == 0 ? 0 : -1;
  }
  std::string a, b, c, d;
  const std::string ip = NetConfig::GetLocalIPSet(a, b, c, d);
  const std::string mask = NetConfig::GetMaskSet(a, b, c, d);
  const std::string gate = NetConfig::GetGatewaySet(a, b, c, d);
  unsigned char ip4[4], mask4[4], gate4[4];
  // Only plain dotted addresses reach the module.
  if (!FourBytes(ip, ip4) || !FourBytes(mask, mask4) || !FourBytes(gate, gate4)) {
    std::fprintf(stderr, "network: the stored fixed address is no dotted IPv4 address; Wi-Fi address not set\n");
    return -1;
  }
  if (newer) {
    unsigned char answer[18] = {};
    return module->ConfigIpAddress(0, ip4, mask4, gate4, answer, sizeof answer) == 0 ? 0 : -1;
  }
  return module->SetLocalIp(0, ip, mask, gate) == 0 ? 0 : -1;
}

}  // namespace

bool NetConfig::FitsModule(const std::string& ssid, const std::string& psk) {
  if (ssid.empty() || ssid.size() > kMaxSsid) return false;
  if (psk.size() < kMaxPassPhrase) return true;
  if (psk.size() > kMaxPassPhrase) return false;
  // 64 characters are the key itself, so only hexadecimal digits make sense.
  for (char c : psk)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

void NetConfig::SetWifiModule(NetWifiModule* module) {
  std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
  g_wifiModule = module;
}

NetWifiModule* NetConfig::GetWifiModule() {
  std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
  return g_wifiModule;
}

std::string NetConfig::GetWifiModuleName() {
  std::lock_guard<std::mutex> lock(g_nameMutex);
  return wifi_module;
}

void NetConfig::SetWifiModuleName(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_nameMutex);
  wifi_module = name;
}

bool NetConfig::IsRS9113() { return GetWifiModuleName() == "RS9113"; }

void NetConfig::WifiDriverTask() {
  std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
  if (g_wifiModule) g_wifiModule->DriverTask();
}

void NetConfig::wifi_module_probe() {
  std::string name = "UNKNOW";
  {
    std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
    NetWifiModule* m = g_wifiModule;
    Wifi_Module_Status = 0;
    if (m != nullptr) {
      m->SpiInit9113();
      m->DriverInit(global_buf, sizeof global_buf);
      if (m->DeviceInit(0x31) == 0) {
        // Client mode, no coexistence.
        m->WirelessInit(0, 0);
        m->WlanInit();
        Wifi_Module_Status = 1;
        name = "RS9113";
        StoreModuleName(name);
      } else if (m->WifiInit() == 0) {
        Wifi_Module_Status = 1;
        name = "RS9110";
      }
    }
    SetWifiModuleName(name);
  }
  if (GetSocketMode() == 2) YOZ::CYozMessageCenter::SendMessage(kMsgWifiAutoJoin, 0, static_cast<const char*>(nullptr));
  StoreModuleName(name);
}

int NetConfig::wifi_module_init() {
  std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
  if (IsRS9113()) return Wifi_Module_Status;
  Wifi_Module_Status = (g_wifiModule && g_wifiModule->WifiInit() != -1) ? 1 : 0;
  Wifi_Join_OK = 0;
  return Wifi_Module_Status;
}

int NetConfig::wifi_scan() {
  std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
  if (!g_wifiModule) return -1;
  if (IsRS9113()) {
    g_wifiModule->WlanDisconnect();
    g_wifiModule->RescanInit();
    return g_wifiModule->Scan9113(std::string(), 0, wifi_9113_scan_response);
  }
  return g_wifiModule->WifiScan();
}

int NetConfig::QueryWIFIConnect() {
  std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
  if (Wifi_Module_Status == 0 || !g_wifiModule) return -1;
  if (IsRS9113()) {
    unsigned char answer[2] = {0, 0};
    if (g_wifiModule->WlanGetConnectionState(answer) != 0) return -1;
    return (answer[0] | answer[1] << 8) == 1 ? 0 : -1;
  }
  const int status = g_wifiModule->QueryConnectionStatus();
  if (status == 1) return 0;
  if (status == 0) return -1;
  if (status == -1) return -4;
  return -5;
}

int NetConfig::WIFIDisConnect() {
  std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
  if (!g_wifiModule) return -1;
  int r;
  if (IsRS9113()) {
    r = g_wifiModule->WlanDisconnect();
    g_wifiModule->RescanInit();
  } else {
    g_wifiModule->WifiInit();
    r = g_wifiModule->WifiDisconnect();
  }
  if (r != 0) return -1;
  Wifi_Join_OK = 0;
  return 0;
}

int NetConfig::SetWIFILocalIP(std::string, std::string) {
  // The wired interface goes down while Wi-Fi carries the link.
  NetRunStopLine("ifconfig eth0 down;pkill udhcpc");
  if (OptionOf("Communications|port") == 0 || Wifi_Module_Status == 0) return -1;
  std::string ssid, psk;
  int security = 0;
  {
    std::lock_guard<std::mutex> lock(g_joinMutex);
    ssid = cur_wifi_sid;
    psk = cur_wifi_pas;
    security = cur_securiy_mode;
    g_handChoicePending = false;
  }
  std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
  NetWifiModule* m = g_wifiModule;
  if (!m) return -1;
  const bool newer = IsRS9113();
  if (Wifi_Join_OK == 1) {
    if (newer) {
      m->WlanDisconnect();
      m->RescanInit();
    } else if (QueryWIFIConnect() == 0) {
      m->WifiDisconnect();
    }
    Wifi_Join_OK = 0;
  }
  if (!FitsModule(ssid, psk)) {
    std::fprintf(stderr, "network: Wi-Fi network name or pass phrase too long or empty; not joined\n");
    Wifi_Join_OK = 0;
    return -1;
  }
  const int joined = newer ? m->WlanConnect(ssid, security, psk) : m->WifiJoin(ssid, psk);
  if (joined != 0) {
    Wifi_Join_OK = 0;
    return -1;
  }
  if (ConfigureModuleAddress(m, newer) != 0) {
    Wifi_Join_OK = 0;
    return -1;
  }
  Wifi_Join_OK = 1;
  _SaveWiFiConnectInfo(ssid, psk, security);
  return 0;
}

int NetConfig::SetWIFILobalIP_InAutoConnect() {
  const int port = OptionOf("Communications|port");
  std::string ssid, psk;
  int security = 0;
  Setup()->GetStringNodeValue(kSsidKey, ssid);
  Setup()->GetStringNodeValue(kPskKey, psk);
  if (psk == "NUL") psk.clear();
  Setup()->GetNumericalNodeValue<int>(kSecurityKey, security);
  {
    std::lock_guard<std::mutex> lock(g_joinMutex);
    if (!g_handChoicePending) {
      cur_wifi_sid = ssid;
      cur_wifi_pas = psk;
      cur_securiy_mode = security;
    }
  }
  if (port == 0 || Wifi_Module_Status == 0) return -1;
  std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
  NetWifiModule* m = g_wifiModule;
  if (!m || !FitsModule(ssid, psk)) return -1;
  const bool newer = IsRS9113();
  if (newer) {
    // The scan covers every channel (selector 0), whatever the stored security.
    if (m->WlanScan(ssid, 0) < 0 || m->WlanConnect(ssid, security, psk) < 0) return -1;
  } else {
    if (m->WifiScan() == -1 || m->WifiJoin(ssid, psk) == -1) return -1;
  }
  if (ConfigureModuleAddress(m, newer) < 0) {
    Wifi_Join_OK = 0;
    return -1;
  }
  Wifi_Join_OK = 1;
  return 0;
}

void NetConfig::_SaveWiFiConnectInfo(std::string ssid, std::string psk, int security) {
  if (psk == "NUL") psk.clear();
  SysSetup* setup = Setup();
  setup->LockedSave(true);
  setup->SetStringNodeValue(kSsidKey, ssid);
  setup->SetStringNodeValue(kPskKey, psk);
  setup->SetStringNodeValue(kSecurityKey, std::to_string(security));
  setup->LockedSave(false);
  setup->SaveFile();
}

void NetConfig::wifi_9113_scan_response(unsigned short, const unsigned char* buffer, unsigned short length) {
  std::lock_guard<std::mutex> lock(g_scanMutex);
  g_scan = ScanTable();
  if (buffer == nullptr || length < 1) {
    g_scan.count = 0;
    return;
  }
  g_scan.count = buffer[0];
  for (int i = 0; i < g_scan.count && i < kScanEntries; ++i) {
    const size_t at = 8 + static_cast<size_t>(i) * 46;
    if (at + 46 > length) break;
    const unsigned char* e = buffer + at;
    g_scan.security[i] = e[1];
    g_scan.rssi[i] = e[2];
    g_scan.ssid[i] = std::string(reinterpret_cast<const char*>(e + 4), strnlen(reinterpret_cast<const char*>(e + 4), 42));
  }
}

void NetConfig::LoadOlderScanResponse() {
  std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
  const unsigned char* r = g_wifiModule ? g_wifiModule->LastResponse() : nullptr;
  if (r == nullptr) return;
  std::lock_guard<std::mutex> scanLock(g_scanMutex);
  g_scan = ScanTable();
  const uint32_t count = static_cast<uint32_t>(r[4]) | static_cast<uint32_t>(r[5]) << 8 |
                         static_cast<uint32_t>(r[6]) << 16 | static_cast<uint32_t>(r[7]) << 24;
  g_scan.count = count > 100000u ? 100000 : static_cast<int>(count);
  for (int i = 0; i < g_scan.count && i < kScanEntries; ++i) {
    const unsigned char* e = r + 8 + i * 35;
    g_scan.security[i] = e[1];
    g_scan.rssi[i] = e[2];
    g_scan.ssid[i] = std::string(reinterpret_cast<const char*>(e + 3), strnlen(reinterpret_cast<const char*>(e + 3), 32));
  }
}

NetConfig::ScanTable NetConfig::GetScanTable() {
  std::lock_guard<std::mutex> lock(g_scanMutex);
  return g_scan;
}

void NetConfig::SetJoinTarget(const std::string& ssid, const std::string& passPhrase, int security) {
  std::lock_guard<std::mutex> lock(g_joinMutex);
  cur_wifi_sid = ssid;
  cur_wifi_pas = passPhrase;
  cur_securiy_mode = security;
  g_handChoicePending = true;
}

std::string NetConfig::GetJoinSSID() {
  std::lock_guard<std::mutex> lock(g_joinMutex);
  return cur_wifi_sid;
}

int NetConfig::GetJoinSecurity() {
  std::lock_guard<std::mutex> lock(g_joinMutex);
  return cur_securiy_mode;
}

std::string NetConfig::_GetWiFiSSID() {
  std::string ssid;
  Setup()->GetStringNodeValue(kSsidKey, ssid);
  return ssid;
}

std::string NetConfig::_GetWiFiPSK() {
  std::string psk;
  Setup()->GetStringNodeValue(kPskKey, psk);
  return psk == "NUL" ? std::string() : psk;
}

int NetConfig::wifi_rejoin() { return -1; }

void NetConfig::wifi_enter_pwrsave() {
  std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
  if (g_wifiModule) g_wifiModule->EnterPowerSave();
}

void NetConfig::wifi_quit_pwrsave() {
  std::lock_guard<std::recursive_mutex> lock(g_wifiMutex);
  if (g_wifiModule) g_wifiModule->QuitPowerSave();
}
