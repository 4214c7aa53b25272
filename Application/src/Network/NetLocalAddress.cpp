// The wired address of eth0: DHCP or the generated network script, and the ARP
// probe that tells whether another host already holds a fixed address.
#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "HostPath.h"
#include "NetConfig.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

extern char** environ;

namespace {

enum { kMsgNetLine = 0, kMsgProbeLink = 284 };

const char* const kNetconf = "/home/quvo/data/netconf";
// The leading dot makes this path relative, so it names the same file as kNetconf only when the
// command runs from the top of that tree.
const char* const kNetconfRun = "./home/quvo/data/netconf";
const char* const kNetconfTail =
    "ifconfig eth0 $MONITOR_IP netmask  $MONITOR_NETMASK \nroute add default gw $MONITOR_GATE_IP\n";
const char* const kStopDhcp = "ifconfig eth0 down;pkill udhcpc";
const int kArpFrame = 60;
const int kArpWaitMs = 3000;

std::atomic<NetConfig::ConflictProber> g_prober{nullptr};

using YOZ::shortcuts::Setup;

// An unreadable setting gives -1, which matches no option: SetLANLocalIP then takes the
// fixed-address branch, not DHCP.
int OptionOf(const char* key) {
  int index = -1;
  if (!Setup()->GetCurOptIndex(key, index)) return -1;
  return index;
}

using YOZ::shortcuts::PostText;

using YOZ::shortcuts::Post;

// Every octet of the three addresses must be plain decimal 0..255.
bool AllDotted(const std::string& a, const std::string& b, const std::string& c) {
  return NetConfig::IsDottedIPv4(a) && NetConfig::IsDottedIPv4(b) && NetConfig::IsDottedIPv4(c);
}

// True only when the whole text is written, synced and made executable; SetLANLocalIP runs the
// script only then. The mode passed to open is reduced by the umask and ignored for an existing
// file, hence the later fchmod.
bool WriteNetconf(const std::string& text) {
  int fd = host::Open(kNetconf, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    // A write may take only part of the text, so the loop resumes at done; an interrupted call is
    // simply repeated.
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  // Executable, writable by the owner only.
  if (ok && ::fchmod(fd, 0755) != 0) ok = false;
  ::close(fd);
  return ok;
}

// The trailing %c catches extra text: six pairs alone convert 6 items, while one more character
// makes it 7 and the text is refused. mac is untouched on failure.
bool ParseMac(const std::string& text, unsigned char mac[6]) {
  unsigned int b[6];
  char tail = 0;
  if (std::sscanf(text.c_str(), "%02x:%02x:%02x:%02x:%02x:%02x%c", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5],
                  &tail) != 6)
    return false;
  for (int i = 0; i < 6; ++i) mac[i] = static_cast<unsigned char>(b[i]);
  return true;
}

// Stores v high byte first, the network order: 0x0806 becomes 08 then 06.
void Put16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
}

}  // namespace

// The values go into the script unquoted, so callers must check them as dotted addresses first.
std::string NetConfig::NetconfText(const std::string& ip, const std::string& mask, const std::string& gate) {
  return "MONITOR_IP=" + ip + "\nMONITOR_NETMASK=" + mask + "\nMONITOR_GATE_IP=" + gate + "\n" + kNetconfTail;
}

std::string NetConfig::GetCurrentIP() {
  // The ioctl only needs some socket as a handle; nothing is sent through it.
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::string();
  ifreq req;
  std::memset(&req, 0, sizeof req);
  std::strncpy(req.ifr_name, "eth0", IFNAMSIZ - 1);
  req.ifr_addr.sa_family = AF_INET;
  std::string text;
  if (::ioctl(fd, SIOCGIFADDR, &req) == 0) {
    char out[INET_ADDRSTRLEN] = {0};
    const sockaddr_in* a = reinterpret_cast<const sockaddr_in*>(&req.ifr_addr);
    if (::inet_ntop(AF_INET, &a->sin_addr, out, sizeof out) != nullptr) text = out;
  }
  ::close(fd);
  return text;
}

void NetConfig::RestartLANDhcp() {
  // The order matters: the old client is stopped before the new one starts, and the interface is
  // up again by the time the new client needs it.
  NetRunStopLine(kStopDhcp);
  host::CommandSeam::Run("ifconfig eth0 up");
  NetStartDhcpClient();
}

void NetConfig::SetLANLocalIP() {
  const int ip = OptionOf("Net|IP");
  const int port = OptionOf("Communications|port");
  if (ip == 0 && port == 0) {
    RestartLANDhcp();
    Post(kMsgProbeLink);
    return;
  }
  std::string a1, a2, a3, a4, m1, m2, m3, m4, g1, g2, g3, g4;
  const std::string address = GetLocalIPSet(a1, a2, a3, a4);
  const std::string mask = GetMaskSet(m1, m2, m3, m4);
  const std::string gate = GetGatewaySet(g1, g2, g3, g4);
  // The octets reach a shell script: anything but decimal 0..255 stops here.
  if (!AllDotted(address, mask, gate)) {
    std::fprintf(stderr, "network: the stored address, mask or gateway is no dotted IPv4 address; not applied\n");
    return;
  }
  // A client left running could later replace the fixed address with a leased one.
  NetRunStopLine("pkill udhcpc");
  if (!WriteNetconf(NetconfText(address, mask, gate))) {
    std::fprintf(stderr, "network: %s could not be written; the address is not applied\n", kNetconf);
    return;
  }
  host::CommandSeam::Run(kNetconfRun);
  Post(kMsgProbeLink);
}

void NetConfig::SetLocalIPWithConflictQuery() {
  SetLANLocalIP();
  const std::string address = GetLocalIPSet();
  // Passing one address as both source and target makes the query step aside before it asks.
  if (QueryIPConflict(address, address) == 1) PostText(kMsgNetLine, "warn");
}

void NetConfig::SetConflictProber(ConflictProber prober) { g_prober = prober; }

int NetConfig::QueryIPConflict(std::string source, std::string target) {
  if (OptionOf("Net|IP") == 0 || OptionOf("Communications|port") == 1) return 0;
  // Both texts reach command lines and inet_addr: only plain dotted addresses.
  if (!IsDottedIPv4(source) || !IsDottedIPv4(target)) return 0;
  WIFIDisConnect();
  // A 0 here means the last probe got an answer, so the interface is restarted before asking
  // again.
  if (Net_LAN_QUERY == 0) host::CommandSeam::Run("ifconfig eth0 down;ifconfig eth0 up");
  bool moved = false;
  if (source == target) {
    // Step aside so that the instrument does not answer its own probe.
    source = source.substr(0, source.rfind('.')) + ".254";
    host::CommandSeam::Run("ifconfig eth0 " + source);
    moved = true;
  }
  // After stepping aside, target holds the real address: for a.b.c.20 the probe goes out from
  // a.b.c.254, and a.b.c.20 is restored.
  const std::string original = moved ? target : source;
  std::string macText;
  YOZ::CYozSingleton<SystemConfig>::Instance()->GetStringNodeValue("Net|MAC", macText);
  unsigned char mac[6];
  // Without a usable MAC no request can be built: the address is restored, no conflict is reported
  // and Net_LAN_QUERY keeps its value.
  if (macText.empty() || !ParseMac(macText, mac)) {
    if (moved) host::CommandSeam::Run("ifconfig eth0 " + original);
    return 0;
  }
  // r follows Arpping: 0 means answered. The prober's 1 is therefore turned into 0, and the
  // initial 1 stands when no probe runs.
  int r = 1;
  ConflictProber prober = g_prober;
  if (prober != nullptr) {
    r = prober(source, target) == 1 ? 0 : 1;
  } else if (!host::HasRoot() || NetInPrivateNamespace()) {
    r = Arpping(::inet_addr(target.c_str()), ::inet_addr(source.c_str()), mac, "eth0");
  }
  // Any r but 0 counts as free, including the -1 of a probe that could not open its socket.
  Net_LAN_QUERY = r != 0 ? 1 : 0;
  // The probe's stand-in address is never kept.
  if (moved) host::CommandSeam::Run("ifconfig eth0 " + original);
  return r == 0 ? 1 : 0;
}

int NetConfig::Arpping(unsigned int target, unsigned int source, unsigned char* mac, const char* ifname) {
  // Under a root a frame may leave only inside a namespace the test made.
  if (host::HasRoot() && !NetInPrivateNamespace()) return -1;
  if (mac == nullptr || ifname == nullptr) return -1;
  // A raw packet socket needs elevated rights; the protocol argument limits reception to ARP
  // frames.
  int fd = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(0x0806));
  if (fd < 0) return -1;
  int on = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
    ::close(fd);
    return 1;
  }
  // The Ethernet header (14 bytes) and ARP body (28) fill 42 bytes; zeros pad the frame to 60, the
  // Ethernet minimum without checksum.
  unsigned char frame[kArpFrame];
  std::memset(frame, 0, sizeof frame);
  std::memset(frame, 0xff, 6);
  std::memcpy(frame + 6, mac, 6);
  Put16(frame + 12, 0x0806);
  Put16(frame + 14, 1);
  Put16(frame + 16, 0x0800);
  frame[18] = 6;
  frame[19] = 4;
  Put16(frame + 20, 1);
  std::memcpy(frame + 22, mac, 6);
  // Both addresses are already in network byte order, so they are copied unswapped. Bytes 32 to
  // 37, the hardware address being asked for, stay zero.
  std::memcpy(frame + 28, &source, 4);
  std::memcpy(frame + 38, &target, 4);

  sockaddr_ll to;
  std::memset(&to, 0, sizeof to);
  to.sll_family = AF_PACKET;
  to.sll_protocol = htons(0x0806);
  to.sll_ifindex = static_cast<int>(::if_nametoindex(ifname));
  to.sll_halen = 6;
  std::memset(to.sll_addr, 0xff, 6);
  if (to.sll_ifindex == 0 ||
      ::sendto(fd, frame, sizeof frame, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) != kArpFrame) {
    ::close(fd);
    return 1;
  }

  using Clock = std::chrono::steady_clock;
  // A fixed deadline keeps unrelated ARP traffic from extending the wait: a foreign frame after
  // 1200 ms leaves 1800 ms for the next poll.
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kArpWaitMs);
  bool answered = false;
  while (!answered) {
    const long left = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    if (left <= 0) break;
    pollfd p = {fd, POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    unsigned char in[kArpFrame];
    const ssize_t got = ::recv(fd, in, sizeof in, 0);
    if (got < 0) break;
    if (got < 42) continue;
    const unsigned op = (static_cast<unsigned>(in[20]) << 8) | in[21];
    // Operation 2 is a reply and bytes 28 to 31 hold its sender's IP, so requests and replies from
    // other hosts are passed over.
    if (op == 2 && std::memcmp(in + 28, &target, 4) == 0) answered = true;
  }
  ::close(fd);
  return answered ? 0 : 1;
}

