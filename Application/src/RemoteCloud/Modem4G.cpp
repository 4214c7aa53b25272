#include "Modem4G.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "CloudPause.h"
#include "HostCommand.h"
#include "HostPath.h"
#include "SerialSetup.h"

extern char** environ;

const char* const CModem4GDevice::kPort = "/dev/ttyUSB2";

namespace {

std::mutex g_dhcpMutex;
pid_t g_dhcpPid = -1;

// Copies the field that starts at text up to the next comma (or the end),
// cut at 63 characters.
void CopyField(const char* text, char* out) {
  size_t n = 0;
  while (text[n] != '\0' && text[n] != ',' && text[n] != '\r' && text[n] != '\n' && n < 63) {
    out[n] = text[n];
    ++n;
  }
  out[n] = '\0';
}

void HexToDecimal(char* field) {
  unsigned int value = 0;
  if (std::sscanf(field, "%x", &value) != 1) value = 0;
  std::snprintf(field, 64, "%d", static_cast<int>(value));
}

}  // namespace

int CModem4GDevice::Open() {
  for (int attempt = 0; attempt < 10; ++attempt) {
    fd = device::OpenRawSerial(kPort, B9600);
    if (fd >= 0) break;
    std::fprintf(stderr, "Can't Open Serial Port %s\n", std::strerror(errno));
    cloud::Pause(1000);
  }
  if (fd < 0) return -1;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  cloud::Pause(1000);
  return 0;
}

int CModem4GDevice::Close() {
  if (fd > 0) close(fd);
  fd = -1;
  return 0;
}

bool CModem4GDevice::Exchange(const char* command, std::string* reply) {
  reply->clear();
  if (fd < 0) return false;
  const size_t len = std::strlen(command);
  if (write(fd, command, len) != static_cast<ssize_t>(len)) return false;
  // A modem that stays silent must not hold the cloud thread for ever.
  struct pollfd p = {fd, POLLIN, 0};
  int ready;
  do {
    ready = poll(&p, 1, kReplyTimeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return true;  // nothing within the time-out: an empty reply
  char buf[129];
  std::memset(buf, 0, sizeof buf);
  const ssize_t got = read(fd, buf, 128);
  if (got < 0) return false;
  reply->assign(buf, static_cast<size_t>(got));
  return true;
}

int CModem4GDevice::Dial() {
  static const struct {
    const char* command;
    int failure;  // 0: the reply is not looked at
  } kList[] = {
      {"AT\r", -1},        {"ATE0\r", 0},       {"ATS0=0\r", 0},
      {"AT+CMEE=2\r", 0},  {"AT+CPIN?\r", -2},  {"AT+CLIP=1\r", 0},
      {"AT+CREG=1\r", 0},  {"AT+CEREG=1\r", 0}, {"at^ndisdup=1,1,\"3gnet\"\r", -3},
  };
  for (const auto& step : kList) {
    std::string reply;
    if (!Exchange(step.command, &reply)) return -1;
    if (step.failure != 0 && reply.find("OK") == std::string::npos) return step.failure;
  }
  return 0;
}

int CModem4GDevice::ParseServingCell(const char* reply, char* cell, char* lac) {
  const char* p = reply;
  for (int commas = 0; commas < 4; ++commas) {
    p = std::strchr(p, ',');
    if (p == nullptr) return -1;
    ++p;
  }
  CopyField(p, cell);
  for (int commas = 0; commas < 2; ++commas) {
    p = std::strchr(p, ',');
    if (p == nullptr) return -1;
    ++p;
  }
  CopyField(p, lac);
  HexToDecimal(cell);
  HexToDecimal(lac);
  return 0;
}

int CModem4GDevice::QueryNetworkInfo(char* cell, char* lac) {
  static const char kQuery[] = "AT^MONSC\r";
  for (int round = 0; round <= kMaxUnsolicited; ++round) {
    std::string reply;
    if (!Exchange(kQuery, &reply)) return -1;
    std::printf("write_msg: %s\n", kQuery);
    std::fflush(stdout);
    const size_t caret = reply.find('^');
    if (caret == std::string::npos) return -1;
    if (reply.compare(caret, 6, "^MONSC") != 0) continue;  // another unsolicited report
    return ParseServingCell(reply.c_str() + caret, cell, lac);
  }
  return -1;
}

int CModem4GDevice::ConfigureNetwork() {
  host::CommandSeam::Run("ifconfig usb0 up");
  static const char kDhcpLine[] = "udhcpc  -b -i usb0 -R";
  if (host::HasRoot()) {
    host::CommandSeam::Run(kDhcpLine);  // recorded only
    return 0;
  }
  // On the instrument the client runs as this process's child, in the
  // foreground of that child, so its pid stays the one to stop it by.
  StopDhcpClient();
  char a0[] = "udhcpc", a1[] = "-f", a2[] = "-i", a3[] = "usb0", a4[] = "-R";
  char* argv[] = {a0, a1, a2, a3, a4, nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "udhcpc", nullptr, nullptr, argv, environ) == 0) {
    std::lock_guard<std::mutex> hold(g_dhcpMutex);
    g_dhcpPid = pid;
  }
  return 0;
}

void CModem4GDevice::StopDhcpClient() {
  std::lock_guard<std::mutex> hold(g_dhcpMutex);
  if (g_dhcpPid <= 0) return;
  kill(g_dhcpPid, SIGTERM);
  waitpid(g_dhcpPid, nullptr, 0);
  g_dhcpPid = -1;
}
