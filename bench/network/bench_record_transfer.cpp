// Record export over loopback: export_trans of 1 KB, 100 KB and 1 MB
// archives to the data-manager stand-in with reply delays of 0, 1 and 10 ms,
// beside a bare stop-and-wait client sending the same 1000-byte chunks to
// the same server in the same run. Prints bytes per second and the ratio
// (baseline rate / ours; 1.0 = as fast as the bare client).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "DataAbstract.h"
#include "DmServer.h"
#include "HostFile.h"
#include "NetConfig.h"
#include "NetworkHooks.h"

namespace {

int64_t NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool ReadToken(int fd, size_t n) {
  char buffer[16];
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::recv(fd, buffer + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

// The bare client: the same exchange with no settings, flags or files.
bool BareSend(int port, const std::string& data) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, 1 /* TCP_NODELAY */, &on, sizeof on);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  const std::string head = std::to_string(data.size());
  ok = ok && ::send(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) && ReadToken(fd, 5);
  for (size_t at = 0; ok && at < data.size(); at += 1000) {
    const size_t n = data.size() - at < 1000 ? data.size() - at : 1000;
    ok = ::send(fd, data.data() + at, n, 0) == static_cast<ssize_t>(n) && ReadToken(fd, 8);
  }
  ok = ok && ReadToken(fd, 7);
  ::close(fd);
  return ok;
}

}  // namespace

int main() {
  // The stores reach the data-manager link through the hook the network sets.
  RegisterNetworkHooks();
  char dir[] = "/tmp/quvo-bench-transfer-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  setenv("QUVO_ROOT", dir, 1);
  quvo_test::DmServer server(quvo_test::DmServer::kFileReceiver);
  const std::string port = std::to_string(server.Port());
  host::MkdirP("/home/quvo/data");
  host::WriteFileAtomic("/home/quvo/data/SysSetup.xml",
                        "<?xml version=\"1.0\" ?>\n<SysSetup><Version>1</Version><Communications>"
                        "<port CurrentOption=\"0\"><Opt0>a</Opt0><Opt1>b</Opt1></port>"
                        "<mode CurrentOption=\"0\"><Opt0>a</Opt0><Opt1>b</Opt1></mode>"
                        "<format CurrentOption=\"0\"><Opt0>a</Opt0><Opt1>b</Opt1></format></Communications>"
                        "<Net><DMIP><IP1>127</IP1><IP2>0</IP2><IP3>0</IP3><IP4>1</IP4><Port>" +
                            port + "</Port></DMIP></Net></SysSetup>\n");
  host::MkdirP("/home/quvo/database/Simulator");
  const std::string archive = "/home/quvo/database/Simulator/Simulator.tar.gz";

  std::printf("%-8s %-6s %14s %14s %7s\n", "size", "delay", "ours B/s", "bare B/s", "ratio");
  const size_t sizes[] = {1000, 100 * 1000, 1000 * 1000};
  const int delays[] = {0, 1, 10};
  int failures = 0;
  for (size_t size : sizes) {
    const std::string data(size, 'r');
    for (int delay : delays) {
      server.SetReplyDelay(delay);
      const int rounds = size <= 1000 ? 200 : (delay == 10 && size > 100000 ? 1 : (size > 100000 ? 3 : 10));
      int64_t ours = 0, bare = 0;
      for (int r = 0; r < rounds; ++r) {
        // Written as tar writes an archive: plainly, without a sync.
        FILE* out = host::Fopen(archive, "wb");
        if (out == nullptr) return 1;
        std::fwrite(data.data(), 1, data.size(), out);
        std::fclose(out);
        NetConfig::Net_DM_OK = 1;
        int64_t t0 = NowNs();
        if (database::DataAbstract::export_trans(archive, database::IS_DATA_COMPRESSED) != 0) ++failures;
        ours += NowNs() - t0;
        t0 = NowNs();
        if (!BareSend(server.Port(), data)) ++failures;
        bare += NowNs() - t0;
      }
      const double oursRate = static_cast<double>(size) * rounds / (static_cast<double>(ours) / 1e9);
      const double bareRate = static_cast<double>(size) * rounds / (static_cast<double>(bare) / 1e9);
      std::printf("%-8zu %4dms %14.0f %14.0f %7.2f\n", size, delay, oursRate, bareRate, bareRate / oursRate);
    }
  }
  server.Stop();
  if (failures != 0) std::printf("transfers failed: %d\n", failures);
  std::string cmd = std::string("rm -rf ") + dir;
  (void)std::system(cmd.c_str());
  return failures == 0 ? 0 : 1;
}
