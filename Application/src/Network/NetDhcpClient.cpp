// The DHCP client of the wired interface: started as a child of this process
// and stopped by its process id. Both the wired address and the Wi-Fi join
// take the wired interface down through here.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "HostCommand.h"
#include "HostPath.h"
#include "NetConfig.h"

extern char** environ;

namespace {

// The DHCP client this process started (0 none): stopped by its id, never by name.
std::mutex g_dhcpMutex;
pid_t g_dhcpPid = 0;

void StopDhcpClient() {
  std::lock_guard<std::mutex> lock(g_dhcpMutex);
  if (g_dhcpPid <= 0) return;
  ::kill(g_dhcpPid, SIGTERM);
  ::waitpid(g_dhcpPid, nullptr, 0);
  g_dhcpPid = 0;
}

}  // namespace

// "ifconfig eth0 down;pkill udhcpc" and "pkill udhcpc": under a root the text
// is journalled whole; on the instrument the interface part goes to the
// command service and our own client is stopped by its process id.
void NetRunStopLine(const std::string& line) {
  if (host::HasRoot()) {
    host::CommandSeam::Run(line);
    return;
  }
  const size_t cut = line.find("pkill udhcpc");
  std::string head = line.substr(0, cut);
  while (!head.empty() && (head.back() == ';' || head.back() == ' ')) head.pop_back();
  if (!head.empty()) host::CommandSeam::Run(head);
  StopDhcpClient();
}

// "udhcpc &": an argument vector on the instrument, only journalled under a root.
void NetStartDhcpClient() {
  host::CommandSeam::Record("udhcpc &");
  if (host::HasRoot()) return;
  StopDhcpClient();
  std::lock_guard<std::mutex> lock(g_dhcpMutex);
  char arg0[] = "udhcpc";
  char* argv[] = {arg0, nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "udhcpc", nullptr, nullptr, argv, environ) == 0) g_dhcpPid = pid;
  else std::fprintf(stderr, "network: the DHCP client could not be started\n");
}
