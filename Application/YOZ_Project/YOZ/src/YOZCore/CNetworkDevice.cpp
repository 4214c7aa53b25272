/*
 * Reads and changes the up flag of a network interface through ioctls on an IPv4 socket. Raising
 * and lowering share _ChangeFlags, which reads the present flags through _ReadFlags first, so a
 * bad name or an interface the kernel does not know stops the call before anything is changed.
 * Under a root prefix the change is run as a command and noted in a map guarded by a mutex, and
 * GetNetlinkStatus prefers that note to the real flag. An object only keeps a socket open between
 * calls; the static methods work without one.
 */
#include "CNetworkDevice.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "HostCommand.h"
#include "HostPath.h"

namespace YOZ {

// One descriptor for the process. While it is -1, each call opens a socket of its own and closes
// it again.
int CNetworkDevice::_m_iSockFd = -1;

namespace {

std::mutex g_recordedLock;
std::map<std::string, bool>& Recorded() {
  static std::map<std::string, bool> states;
  return states;
}

// Interface names go into a 16-byte field with its NUL; a longer name would be
// cut by the kernel and name another interface. They also reach a command line
// under a root prefix, so only the characters of real interface names pass.
bool ValidName(char const* name) {
  if (name == nullptr) return false;
  size_t n = std::strlen(name);
  if (n == 0 || n >= IFNAMSIZ) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = name[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.' || c == ':';
    if (!ok) return false;
  }
  return true;
}

// The kept socket, or a socket of the call's own when no object made one.
class IoctlSocket {
 public:
  explicit IoctlSocket(int kept) : fd_(kept), own_(false) {
    if (fd_ < 0) {
      // The socket is only a way into the kernel's interface ioctls; nothing is connected or sent
      // on it.
      fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
      own_ = true;
    }
  }
  ~IoctlSocket() {
    if (own_ && fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
  bool own_;
};

}  // namespace

CNetworkDevice::CNetworkDevice() {
  if (_m_iSockFd < 0) _m_iSockFd = ::socket(AF_INET, SOCK_STREAM, 0);
}

CNetworkDevice::~CNetworkDevice() {
  if (_m_iSockFd >= 0) ::close(_m_iSockFd);
  _m_iSockFd = -1;
}

int CNetworkDevice::_ReadFlags(char const* name, short* flags) {
  if (!ValidName(name)) return -1;
  IoctlSocket sock(_m_iSockFd);
  if (sock.fd() < 0) return -1;
  struct ifreq ifr;
  std::memset(&ifr, 0, sizeof ifr);
  std::strncpy(ifr.ifr_name, name, IFNAMSIZ - 1);
  if (::ioctl(sock.fd(), SIOCGIFFLAGS, &ifr) < 0) return -1;
  *flags = ifr.ifr_flags;
  return 0;
}

int CNetworkDevice::_ChangeFlags(char const* name, bool up) {
  short flags = 0;
  // SIOCSIFFLAGS writes the whole flag word, so the present flags are read first and only the up
  // and running bits are touched.
  if (_ReadFlags(name, &flags) < 0) return -1;
  if (up) {
    flags = static_cast<short>(flags | IFF_UP | IFF_RUNNING);
  } else {
    flags = static_cast<short>(flags & ~IFF_UP);
  }
  if (host::HasRoot()) {
    std::string line = std::string("ifconfig ") + name + (up ? " up" : " down");
    if (!host::CommandSeam::Run(line)) return -1;
    std::lock_guard<std::mutex> lock(g_recordedLock);
    // Noted only after the command ran. The root is part of the key: root /tmp/r and eth0 give
    // "/tmp/r|eth0".
    Recorded()[host::RootPrefix() + "|" + name] = up;
    return 0;
  }
  IoctlSocket sock(_m_iSockFd);
  if (sock.fd() < 0) return -1;
  struct ifreq ifr;
  std::memset(&ifr, 0, sizeof ifr);
  std::strncpy(ifr.ifr_name, name, IFNAMSIZ - 1);
  ifr.ifr_flags = flags;
  return ::ioctl(sock.fd(), SIOCSIFFLAGS, &ifr);
}

int CNetworkDevice::IfUp(char const* name) { return _ChangeFlags(name, true); }

int CNetworkDevice::IfDown(char const* name) { return _ChangeFlags(name, false); }

int CNetworkDevice::GetNetlinkStatus(char const* name) {
  short flags = 0;
  // Read even under a root prefix, so an interface missing on this machine gives -1 whatever was
  // noted for it.
  if (_ReadFlags(name, &flags) < 0) return -1;
  if (host::HasRoot()) {
    std::lock_guard<std::mutex> lock(g_recordedLock);
    auto it = Recorded().find(host::RootPrefix() + "|" + name);
    if (it != Recorded().end()) return it->second ? 1 : 0;
  }
  return (flags & IFF_UP) ? 1 : 0;
}

void CNetworkDevice::ResetRecordedStates() {
  std::lock_guard<std::mutex> lock(g_recordedLock);
  Recorded().clear();
}

}  // namespace YOZ
