// The wired address: the network script and its commands, DHCP, the conflict
// check's steps, and the ARP probe between two network namespaces joined by a
// veth pair (the instrument's end named eth0).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "BusRecorder.h"
#include "HostCommand.h"
#include "InChild.h"
#include "NetConfig.h"
#include "NetFixture.h"

using namespace net_test;
using quvo_test::InChild;
using Strings = std::vector<std::string>;

namespace {

// The helpers write the settings under the test root first; the code under test then reads them
// inside InChild.
class LocalAddressTest : public quvo_test::RootTest {
 protected:
  // In spite of the name, ipOption 0 selects the automatic address and 1 the fixed one; port 0 is
  // the wire and 1 Wi-Fi. Octets are written as given, so malformed ones reach the code under
  // test.
  void Fixed(int ipOption, int port, const std::string& ip, const std::string& mask, const std::string& gate) {
    std::string a[4], m[4], g[4];
    Split(ip, a);
    Split(mask, m);
    Split(gate, g);
    WriteSetup(root_, SetupDoc(Comms(port, 0, 0), Option("IP", ipOption, 2) + Octets("IP", a[0], a[1], a[2], a[3]) +
                                                      Octets("Mask", m[0], m[1], m[2], m[3]) +
                                                      Octets("Gate", g[0], g[1], g[2], g[3]) + LoopbackServer()));
  }
  // An empty `mac` still writes the element, which is how the "no MAC" row is made.
  void Mac(const std::string& mac) {
    root_.Write("/home/quvo/data/SystemConfig.xml",
                "<?xml version=\"1.0\" ?>\n<SystemConfig><Net><MAC>" + mac + "</MAC></Net></SystemConfig>\n");
  }
  static void Split(const std::string& dotted, std::string out[4]) {
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
      size_t end = dotted.find('.', start);
      out[i] = dotted.substr(start, end == std::string::npos ? std::string::npos : end - start);
      start = end == std::string::npos ? dotted.size() : end + 1;
    }
  }
};

// A path inside the root. The journal shows the script run as "./home/quvo/data/netconf", the same
// path made relative.
const char* const kScript = "/home/quvo/data/netconf";

TEST_F(LocalAddressTest, FixedAddressWritesTheScriptAndRunsIt) {
  Fixed(1, 0, "198.51.100.7", "255.255.0.0", "198.51.100.1");
  // A longer earlier script is replaced whole.
  root_.Write(kScript, std::string(400, '#'));
  // stat() below knows nothing of the test root, so it needs the host path in front.
  const std::string root = root_.host();
  InChild([&] {
    quvo_test::StartBus();
    // The recorder has to be there before the call, or the message posted by it could be missed.
    quvo_test::MessageRecorder rec({284});
    host::CommandSeam::ClearJournal();
    NetConfig::SetLANLocalIP();
    // Compared byte for byte: the two spaces after "netmask" and the one before the line end
    // belong to the expected text.
    const std::string golden =
        "MONITOR_IP=198.51.100.7\nMONITOR_NETMASK=255.255.0.0\nMONITOR_GATE_IP=198.51.100.1\n"
        "ifconfig eth0 $MONITOR_IP netmask  $MONITOR_NETMASK \nroute add default gw $MONITOR_GATE_IP\n";
    // Guards the literal itself against a careless edit: the lines are 24 + 28 + 29 + 53 + 38 =
    // 172 bytes.
    EXPECT_EQ(golden.size(), 172u);
    EXPECT_EQ(root_.Read(kScript), golden);
    struct stat st;
    ASSERT_EQ(::stat((root + kScript).c_str(), &st), 0);
    // The script is started by its path, which needs the execute bits.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    // The DHCP client is stopped before the script runs, so a lease can't replace the fixed
    // address afterwards.
    EXPECT_EQ(host::CommandSeam::Journal(), (Strings{"pkill udhcpc", "./home/quvo/data/netconf"}));
    // Messages arrive on their own time: wait for the first, then check that there is no second.
    EXPECT_TRUE(rec.WaitCount(1));
    EXPECT_EQ(rec.Count(284), 1);
  });
}

TEST_F(LocalAddressTest, OctetsThatAreNotDecimalBytesWriteAndRunNothing) {
  // Each row spoils one value: out of range, a shell command behind an octet, a negative number, a
  // command substitution. The values end up in a shell script, so such text would be executed if
  // it were let through.
  struct Row {
    const char* ip;
    const char* mask;
    const char* gate;
  } rows[] = {
      {"198.51.100.256", "255.255.0.0", "198.51.100.1"},
      {"198.51.100.1;reboot", "255.255.0.0", "198.51.100.1"},
      {"198.51.100.7", "255.255.0.-1", "198.51.100.1"},
      {"198.51.100.7", "255.255.0.0", "198.51.$(id).1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.ip) + " " + r.mask + " " + r.gate);
    Fixed(1, 0, r.ip, r.mask, r.gate);
    InChild([&] {
      quvo_test::StartBus();
      quvo_test::MessageRecorder rec({284});
      host::CommandSeam::ClearJournal();
      NetConfig::SetLANLocalIP();
      // No row may write the script, so one left by an earlier row would also show here.
      EXPECT_FALSE(root_.Exists(kScript));
      EXPECT_TRUE(host::CommandSeam::Journal().empty());
      // The condition is never true, so this waits its full time and gives a late message the
      // chance to be counted.
      quvo_test::WaitFor([] { return false; }, 100);
      EXPECT_EQ(rec.Count(284), 0);
    });
  }
}

TEST_F(LocalAddressTest, AutomaticAddressOnTheWireStartsTheDhcpClient) {
  // The fixed address stays in the settings, which shows that the option decides and not the
  // presence of an address.
  Fixed(0, 0, "198.51.100.7", "255.255.0.0", "198.51.100.1");
  InChild([&] {
    quvo_test::StartBus();
    quvo_test::MessageRecorder rec({284});
    host::CommandSeam::ClearJournal();
    NetConfig::SetLANLocalIP();
    // The order matters: the old client is gone and the interface up before a new client starts,
    // and "&" keeps that client from holding up the caller.
    EXPECT_EQ(host::CommandSeam::Journal(),
              (Strings{"ifconfig eth0 down;pkill udhcpc", "ifconfig eth0 up", "udhcpc &"}));
    EXPECT_FALSE(root_.Exists(kScript));
    EXPECT_TRUE(rec.WaitCount(1));
  });
  // Over Wi-Fi the wire keeps a fixed address even when automatic is chosen.
  Fixed(0, 1, "198.51.100.7", "255.255.0.0", "198.51.100.1");
  // The first half left no script behind, so the one found below comes from this call.
  InChild([&] {
    host::CommandSeam::ClearJournal();
    NetConfig::SetLANLocalIP();
    EXPECT_EQ(host::CommandSeam::Journal(), (Strings{"pkill udhcpc", "./home/quvo/data/netconf"}));
    EXPECT_TRUE(root_.Exists(kScript));
  });
}

// The prober's calls and answer.
Strings g_probed;
// The prober is handed over as a plain function pointer, which can't capture, so its answer and
// its record are globals.
int g_answer = 0;
int Prober(const std::string& source, const std::string& target) {
  g_probed.push_back(source + ">" + target);
  return g_answer;
}

TEST_F(LocalAddressTest, ConflictCheckSteps) {
  struct Row {
    const char* name;
    int ipOption, port;
    const char* mac;
    unsigned char lanQuery;
    const char* source;
    int answer;
    int result;
    Strings journal;
    Strings probed;
    unsigned char lanQueryAfter;
  } rows[] = {
      {"automatic address", 0, 0, "00:11:22:33:44:55", 0, "198.51.100.7", 1, 0, {}, {}, 0},
      {"wi-fi transport", 1, 1, "00:11:22:33:44:55", 0, "198.51.100.7", 1, 0, {}, {}, 0},
      {"own address, first probe",
       1,
       0,
       "00:11:22:33:44:55",
       0,
       "198.51.100.7",
       0,
       0,
       {"ifconfig eth0 down;ifconfig eth0 up", "ifconfig eth0 198.51.100.254", "ifconfig eth0 198.51.100.7"},
       {"198.51.100.254>198.51.100.7"},
       1},
      {"own address, taken",
       1,
       0,
       "00:11:22:33:44:55",
       1,
       "198.51.100.7",
       1,
       1,
       {"ifconfig eth0 198.51.100.254", "ifconfig eth0 198.51.100.7"},
       {"198.51.100.254>198.51.100.7"},
       0},
      {"another source", 1, 0, "00:11:22:33:44:55", 1, "198.51.100.9", 0, 0, {}, {"198.51.100.9>198.51.100.7"}, 1},
      {"no MAC: no probe, address restored",
       1,
       0,
       "",
       1,
       "198.51.100.7",
       1,
       0,
       {"ifconfig eth0 198.51.100.254", "ifconfig eth0 198.51.100.7"},
       {},
       1},
      {"a source with a command", 1, 0, "00:11:22:33:44:55", 1, "1.2.3.4;reboot", 1, 0, {}, {}, 1},
  };
  // Rows that expect no probe mostly set `answer` to 1, so a probe made by mistake would turn the
  // result into a conflict.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Fixed(r.ipOption, r.port, "198.51.100.7", "255.255.255.0", "198.51.100.1");
    Mac(r.mac);
    InChild([&] {
      // Set before the check so that Prober answers in place of a real ARP exchange.
      NetConfig::SetConflictProber(&Prober);
      g_answer = r.answer;
      NetConfig::Net_LAN_QUERY = r.lanQuery;
      host::CommandSeam::ClearJournal();
      EXPECT_EQ(NetConfig::QueryIPConflict(r.source, "198.51.100.7"), r.result);
      EXPECT_EQ(host::CommandSeam::Journal(), r.journal);
      // g_probed is not cleared between rows: the comparison relies on InChild giving each row its
      // own copy.
      EXPECT_EQ(g_probed, r.probed);
      EXPECT_EQ(NetConfig::Net_LAN_QUERY, r.lanQueryAfter);
    });
  }
}

// ---------------------------------------------------------------------------
// ARP between two namespaces

int RunArgv(std::vector<std::string> args) {
  // Runs the program without a shell, so arguments need no quoting. Returns its exit status, 127
  // when it can't be started and -1 when a signal ended it.
  pid_t pid = ::fork();
  if (pid == 0) {
    // The pointers lead into the strings of `args`, which must stay alive until execvp; the list
    // has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the command prints ("" when it fails).
std::string OutputOf(std::vector<std::string> args) {
  int out[2];
  if (::pipe(out) != 0) return std::string();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // The loop sees the end of the output only when no write end is left open, hence the parent's
  // close just above.
  std::string text;
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  // Waiting comes after reading: a child with more output than the pipe holds would otherwise
  // block and never exit.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
}

// A veth end carries frames once the kernel has seen its carrier and given it
// its queue; until then a frame sent on it is dropped without an error.
bool Carries(const std::string& link) {
  // Empty text, as OutputOf gives for a failed command, has no "state UP" and so counts as not
  // ready.
  return link.find("state UP") != std::string::npos && link.find("qdisc noop") == std::string::npos;
}

// The far end: a process in a namespace of its own holding "peer0". With
// `fakeFrom` set it answers every request with a reply from that address
// instead of leaving the answer to its kernel.
class FarEnd {
 public:
  // Two pipes keep the processes in step. The child makes its namespace and reports 'y' or 'n' on
  // `ready`; the parent then builds the veth pair, moves peer0 over by the child's pid and sends
  // 'g' on `go` once both ends carry frames.
  FarEnd(const std::string& address, const std::string& fakeFrom) {
    int ready[2], go[2];
    ok_ = ::pipe(ready) == 0 && ::pipe(go) == 0;
    if (!ok_) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      // Only the child moves, so eth0 stays in the parent's namespace while peer0 goes to the new
      // one.
      char c = ::unshare(CLONE_NEWNET) == 0 ? 'y' : 'n';
      // The forger listens before the probe can go out.
      const int fd = fakeFrom.empty() ? -1 : ::socket(AF_PACKET, SOCK_RAW, htons(0x0806));
      if (!fakeFrom.empty() && fd < 0) c = 'n';
      if (::write(ready[1], &c, 1) != 1) ::_exit(1);
      // End of file here means the parent is gone, and the child leaves with it.
      if (::read(go[0], &c, 1) != 1) ::_exit(0);
      // Answer does not return; the loop below is for the far end whose kernel does the answering.
      if (fd >= 0) Answer(fd, fakeFrom);
      // Holds the namespace until killed.
      for (;;) ::pause();
    }
    ::close(ready[1]);
    ::close(go[0]);
    char c = 0;
    ok_ = ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
    // A namespace lives under the pid of a process in it, which lets nsenter run `ip` there from
    // the parent.
    const std::string ns = "--net=/proc/" + std::to_string(pid_) + "/ns/net";
    // The chain stops at the first failing step. peer0 must change namespace before it is given an
    // address and brought up, as those commands look for it on the far side.
    ok_ = ok_ && RunArgv({"ip", "link", "add", "eth0", "type", "veth", "peer", "name", "peer0"}) == 0 &&
          RunArgv({"ip", "link", "set", "peer0", "netns", std::to_string(pid_)}) == 0 &&
          RunArgv({"ip", "addr", "add", "198.51.100.2/24", "dev", "eth0"}) == 0 &&
          RunArgv({"ip", "link", "set", "eth0", "up"}) == 0 &&
          (address.empty() || RunArgv({"nsenter", ns, "ip", "addr", "add", address + "/24", "dev", "peer0"}) == 0) &&
          RunArgv({"nsenter", ns, "ip", "link", "set", "peer0", "up"}) == 0;
    // The kernel brings both ends' carrier up on its own time: the probe goes
    // out only once each end carries frames.
    ok_ = ok_ && quvo_test::WaitUntil(
                     [&] {
                       return Carries(OutputOf({"ip", "-o", "link", "show", "dev", "eth0"})) &&
                              Carries(OutputOf({"nsenter", ns, "ip", "-o", "link", "show", "dev", "peer0"}));
                     },
                     20000);
    // Sent even after a failed setup, so the child doesn't stay blocked in its read.
    c = 'g';
    if (::write(go[1], &c, 1) != 1) ok_ = false;
    ::close(go[1]);
  }
  ~FarEnd() {
    // The guard matters: pid_ is -1 when no child was made, and kill(-1) would signal every
    // process it is allowed to reach.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool ok() const { return ok_; }

 private:
  // Replies to each ARP request on peer0 as if from `from`.
  static void Answer(int fd, const std::string& from) {
    // Already in network byte order, so its bytes are copied into the reply unchanged.
    unsigned int fromAddr = ::inet_addr(from.c_str());
    // Looked up after the 'g', when peer0 has arrived in this namespace; before that there would
    // be no index to find.
    const int index = static_cast<int>(::if_nametoindex("peer0"));
    for (;;) {
      unsigned char in[60];
      sockaddr_ll src;
      socklen_t len = sizeof src;
      ssize_t n = ::recvfrom(fd, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&src), &len);
      // An ARP frame for IPv4 is 14 bytes of Ethernet header and 28 of ARP, 42 in all. Byte 21 is
      // the low byte of the operation, 1 for a request; a failed receive is skipped by the same
      // length test.
      if (n < 42 || src.sll_ifindex != index || in[21] != 1) continue;
      unsigned char out[60] = {0};
      std::memcpy(out, in + 6, 6);
      std::memcpy(out + 6, in + 6, 6);  // any source hardware address will do
      // Type 0x0806 (ARP), hardware 1 (Ethernet), protocol 0x0800 (IPv4), address lengths 6 and 4,
      // operation 2 (reply). The high bytes not set here stay zero from the initializer.
      out[12] = 0x08, out[13] = 0x06, out[15] = 1, out[16] = 0x08, out[18] = 6, out[19] = 4, out[21] = 2;
      std::memcpy(out + 22, in + 6, 6);
      // The forged part: the sender address is `from`, not the address that was asked for.
      std::memcpy(out + 28, &fromAddr, 4);
      // The requester's own hardware and IP addresses become the target fields of the reply.
      std::memcpy(out + 32, in + 22, 6);
      std::memcpy(out + 38, in + 28, 4);
      // The received address carries the interface index, so the reply leaves by the link the
      // request came in on.
      sockaddr_ll to = src;
      ::sendto(fd, out, sizeof out, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
  }

  bool ok_ = false;
  pid_t pid_ = -1;
};

// Each case sets just one of the two address fields, so either the far kernel or the forger can
// answer, not both.
struct ArpCase {
  const char* name;
  const char* peerHolds;  // address on the far end ("" none)
  const char* fakeFrom;   // the far end's forged replies ("" none)
  int conflict;
};

TEST_F(LocalAddressTest, ArpProbeBetweenTwoNamespaces) {
  const ArpCase cases[] = {
      {"the peer holds the address", "198.51.100.7", "", 1},
      {"nobody holds it", "198.51.100.3", "", 0},
      {"a reply from another address", "", "198.51.100.99", 0},
  };
  for (const ArpCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixed(1, 0, "198.51.100.2", "255.255.255.0", "198.51.100.1");
    Mac("02:00:00:00:00:01");
    InChild([&] {
      // Done inside InChild, so the namespace goes away with the child and the test process keeps
      // its own network. Where it is not permitted the case returns early and counts as passed.
      if (::unshare(CLONE_NEWNET) != 0) {
        std::printf("no network namespace can be made here; case skipped\n");
        return;
      }
      // Built after the unshare above, so its eth0 appears in the new namespace and not among the
      // host's interfaces.
      FarEnd far(c.peerHolds, c.fakeFrom);
      ASSERT_TRUE(far.ok()) << "the veth pair could not be set up";
      // Starts at 1 so that the drop to 0 on a conflict can be seen.
      NetConfig::Net_LAN_QUERY = 1;
      host::CommandSeam::ClearJournal();
      // A steady clock, so a change of the system time can't distort the measured wait.
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(NetConfig::QueryIPConflict("198.51.100.2", "198.51.100.7"), c.conflict);
      const double waited =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      EXPECT_EQ(NetConfig::Net_LAN_QUERY, c.conflict ? 0 : 1);
      // Only an answer ends the wait early; without one the probe waits its 3 s.
      if (!c.conflict) {
        EXPECT_GE(waited, 2.9);
      }
      EXPECT_TRUE(host::CommandSeam::Journal().empty());
    });
  }
}

// The probe refuses to leave the host's own namespace under a root.
TEST_F(LocalAddressTest, ArpStaysHomeOutsideATestNamespace) {
  // No InChild and no unshare here: the call runs in the namespace the test was started in. Its -1
  // stands apart from the 0 and 1 of a finished check.
  unsigned char mac[6] = {2, 0, 0, 0, 0, 1};
  EXPECT_EQ(NetConfig::Arpping(::inet_addr("198.51.100.7"), ::inet_addr("198.51.100.2"), mac, "eth0"), -1);
}

}  // namespace
