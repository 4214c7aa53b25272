/*
 * Plays the far ends of the cloud link: a scripted modem on a pseudo-terminal, small TCP, HTTP and
 * MQTT servers, and a real broker and subscriber run as child processes. The in-process servers
 * share one pattern: TcpStandIn accepts on its own thread and hands the descriptor to a handler,
 * which records what it read under a mutex and then replies. Tests read those records as copies
 * from their own thread. Stopping wakes the handler first and then joins the thread; child
 * processes are signalled and reaped.
 */
#include "CloudPeers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "WaitUntil.h"

extern char** environ;

namespace cloud_test {

namespace {

// Opens a listening loopback socket. Port 0 lets the kernel choose, and the number in use is
// written back through port. On failure it returns -1 and leaves port as it was.
int Listen(int* port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  struct sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(*port));
  if (bind(fd, reinterpret_cast<struct sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0) {
    close(fd);
    return -1;
  }
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<struct sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return fd;
}

// Starts a program found through PATH, with the test's environment. With a non-empty out, standard
// output goes to that file and standard error to the same name plus ".err"; otherwise both are
// inherited. Returns the pid, which the caller has to reap, or -1.
pid_t SpawnArgv(const std::vector<std::string>& args, const std::string& out) {
  std::vector<char*> argv;
  // The pointers borrow from args, which outlives the spawn call; the list has to end in a null
  // pointer.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!out.empty()) {
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, (out + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

int RunArgv(const std::vector<std::string>& args) {
  const pid_t pid = SpawnArgv(args, "");
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal has no exit code and counts as -1, like one that could not be
  // started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Asks with SIGTERM and polls for up to 300 x 10 ms, about 3 s, before it uses SIGKILL. The child
// is reaped either way and the pid set to -1, so a second call does nothing.
void StopPid(pid_t* pid) {
  if (*pid <= 0) return;
  kill(*pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 300; ++i) {
    if (waitpid(*pid, &status, WNOHANG) == *pid) {
      *pid = -1;
      return;
    }
    usleep(10000);
  }
  kill(*pid, SIGKILL);
  waitpid(*pid, &status, 0);
  *pid = -1;
}

}  // namespace

// Gives 0 when nothing could be bound, because Listen writes the port only on success.
int FreePort() {
  int port = 0;
  const int fd = Listen(&port);
  if (fd >= 0) close(fd);
  return port;
}

// Collects for the whole of ms rather than returning at the first bytes; the peer's close, an
// error or a poll that runs out ends it sooner. The time left is worked out anew each round, so a
// slow trickle cannot extend the deadline.
std::string ReadFor(int fd, int ms) {
  std::string out;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
    if (left <= 0) break;
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) break;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // a false return instead of a SIGPIPE that would end the test program.
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// --- modem -----------------------------------------------------------------

std::string ModemSim::Standard(const std::string& command) {
  if (command == "AT^MONSC") return "\r\n^MONSC: LTE,460,00,1650,1A2B,123,5F,-90\r\n\r\nOK\r\n";
  return "\r\nOK\r\n";
}

ModemSim::ModemSim(Script script) : pty_("/dev/ttyUSB2"), script_(std::move(script)) {
  // The thread starts in the body, when all members it uses exist; without a terminal it is not
  // started and Commands() stays empty.
  if (pty_.ok()) thread_ = std::thread([this] { Loop(); });
}

ModemSim::~ModemSim() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

std::vector<std::string> ModemSim::Commands() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return commands_;
}

// Cuts the incoming bytes at each carriage return. "AT\rATI\rAB" yields the commands "AT" and
// "ATI", while "AB" waits in pending for its end.
void ModemSim::Loop() {
  std::string pending;
  while (!stop_) {
    const std::string got = pty_.Read(20);
    if (got.empty()) continue;
    pending += got;
    size_t cr;
    while ((cr = pending.find('\r')) != std::string::npos) {
      const std::string command = pending.substr(0, cr);
      pending.erase(0, cr + 1);
      {
        // Recorded before the script runs, so a test that sees the reply also finds the command.
        // The script itself runs on this thread without the lock.
        std::lock_guard<std::mutex> hold(mutex_);
        commands_.push_back(command);
      }
      const std::string reply = script_(command);
      if (!reply.empty()) pty_.Write(reply);
    }
  }
}

// --- TCP -------------------------------------------------------------------

TcpStandIn::TcpStandIn(Handler handler) : handler_(std::move(handler)) {
  listener_ = Listen(&port_);
  if (listener_ >= 0) thread_ = std::thread([this] { Loop(); });
}

TcpStandIn::~TcpStandIn() { Stop(); }

// The order matters: the flag ends the accept loop, the shutdown wakes a handler blocked on its
// connection, and the listener is closed only after the join because the loop polls it until then.
// Calling it again does no harm.
void TcpStandIn::Stop() {
  stop_ = true;
  const int c = current_.exchange(-1);
  if (c >= 0) shutdown(c, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
  listener_ = -1;
}

void TcpStandIn::Loop() {
  while (!stop_) {
    struct pollfd p = {listener_, POLLIN, 0};
    // The 20 ms limit lets the loop notice stop_ when nobody connects.
    if (poll(&p, 1, 20) <= 0) continue;
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++accepted_;
    // Published before the handler runs, so Stop() can reach the connection being served.
    current_ = fd;
    handler_(fd);
    // Cleared before the close, so a Stop() from here on finds -1 and not a descriptor number that
    // may have been given out again.
    current_.exchange(-1);
    close(fd);
  }
}

// --- HTTP ------------------------------------------------------------------

HttpStandIn::HttpStandIn(std::string locationReply, std::string registerReply)
    : location_(std::move(locationReply)), register_(std::move(registerReply)),
      server_([this](int fd) { Serve(fd); }) {}

std::vector<std::string> HttpStandIn::Requests() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return requests_;
}

// Runs on the server's thread, which can start while the object is still being built. The server
// is therefore the last member: the mutex and the replies exist before it and outlive it.
void HttpStandIn::Serve(int fd) {
  std::string request;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  auto complete = [&] {
    if (request.compare(0, 4, "GET ") == 0) {
      const size_t host = request.find("\nHost:");
      return host != std::string::npos && request.find('\n', host + 1) != std::string::npos;
    }
    const size_t head = request.find("\n\n");
    const size_t len = request.find("Content-Length: ");
    if (head == std::string::npos || len == std::string::npos) return false;
    // The body starts 2 bytes after the blank line is found, and the number 16 characters after
    // the start of the header name. With the blank line at 100 and a length of 20, the request is
    // whole at 122 bytes.
    return request.size() >= head + 2 + std::strtoul(request.c_str() + len + 16, nullptr, 10);
  };
  while (!complete() && std::chrono::steady_clock::now() < until) {
    const std::string more = ReadFor(fd, 50);
    request += more;
  }
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // After 5 s whatever has arrived is recorded and answered, complete or not.
    requests_.push_back(request);
  }
  WriteAll(fd, request.compare(0, 4, "GET ") == 0 ? location_ : register_);
  usleep(100000);  // let the client's event thread take the reply before the close
}

// --- MQTT stand-in ---------------------------------------------------------

std::vector<Packet> SplitPackets(std::string* bytes) {
  std::vector<Packet> out;
  size_t p = 0;
  for (;;) {
    if (bytes->size() - p < 2) break;
    uint32_t len = 0;
    int mult = 1;
    size_t i = p + 1;
    bool done = false;
    for (int k = 0; k < 4 && i < bytes->size(); ++k, ++i) {
      const unsigned char b = static_cast<unsigned char>((*bytes)[i]);
      // The remaining length comes in up to four bytes, 7 bits each, lowest first; the top bit
      // says another follows. 0xC1 0x02 gives 65 + 2 x 128 = 321.
      len += (b & 0x7F) * mult;
      mult *= 128;
      if (!(b & 0x80)) {
        done = true;
        ++i;
        break;
      }
    }
    // Either the length field or the body is still incomplete; p stays at the start of this
    // packet.
    if (!done || bytes->size() < i + len) break;
    Packet pk;
    pk.type = static_cast<unsigned char>((*bytes)[p]);
    pk.body = bytes->substr(i, len);
    pk.raw = bytes->substr(p, i + len - p);
    out.push_back(pk);
    p = i + len;
  }
  bytes->erase(0, p);
  return out;
}

MqttStandIn::MqttStandIn() : server_([this](int fd) { Serve(fd); }) {}

MqttStandIn::~MqttStandIn() { server_.Stop(); }

std::vector<Packet> MqttStandIn::Received() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return received_;
}

int MqttStandIn::Count(unsigned char typeNibble) const {
  int n = 0;
  for (const Packet& p : Received())
    if ((p.type >> 4) == typeNibble) ++n;
  return n;
}

// Called from the test's thread while Serve may be reading the same socket; fd_ is -1 when no
// connection is being served.
bool MqttStandIn::Push(const std::string& bytes) {
  const int fd = fd_.load();
  return fd >= 0 && WriteAll(fd, bytes);
}

void MqttStandIn::Drop() {
  const int fd = fd_.load();
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

// Serves one connection until the client closes, sends DISCONNECT or the socket is shut down by
// Drop() or Stop(). The poll timeout does not look at a stop flag, so that shutdown is what ends
// an idle connection.
void MqttStandIn::Serve(int fd) {
  fd_ = fd;
  std::string pending;
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    const int r = poll(&p, 1, 20);
    if (r < 0) break;
    if (r == 0) continue;
    char buf[65536];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    pending.append(buf, static_cast<size_t>(n));
    for (const Packet& pk : SplitPackets(&pending)) {
      {
        std::lock_guard<std::mutex> hold(mutex_);
        received_.push_back(pk);
      }
      const int type = pk.type >> 4;
      if (type == 1) {
        // CONNACK with no session present and the chosen code as its fourth byte. The explicit
        // length keeps the NUL in the string.
        WriteAll(fd, std::string("\x20\x02\x00", 3) + static_cast<char>(connack_code.load()));
      } else if (type == 12 && answer_ping) {
        WriteAll(fd, std::string("\xD0\x00", 2));
      } else if (type == 14) {
        fd_ = -1;
        return;
      }
    }
  }
  fd_ = -1;
}

// --- mosquitto -------------------------------------------------------------

Mosquitto::Mosquitto(const std::string& user, const std::string& password) {
  char templ[] = "/tmp/quvo-broker-XXXXXX";
  dir_ = mkdtemp(templ) ? templ : "";
  const std::string passwd = dir_ + "/passwd";
  // Waits for the tool to finish, so the password file exists before its mode is set.
  RunArgv({"mosquitto_passwd", "-b", "-c", passwd, user, password});
  chmod(passwd.c_str(), 0600);
}

Mosquitto::~Mosquitto() {
  Stop();
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

bool Mosquitto::Start() {
  if (pid_ > 0) return true;
  // The port is picked once and kept, so a broker stopped and started again is found at the same
  // address.
  if (port_ == 0) port_ = FreePort();
  const std::string conf = dir_ + "/broker.conf";
  std::ofstream c(conf);
  c << "listener " << port_ << " 127.0.0.1\n"
    << "allow_anonymous false\n"
    << "password_file " << dir_ << "/passwd\n"
    << "persistence false\n"
    << "log_dest file " << dir_ << "/broker.log\n"
    << "log_type all\n";
  // The broker leaves root for an account that could not read this folder.
  if (geteuid() == 0) c << "user root\n";
  // Closed now so that the settings are on disk before the broker reads them.
  c.close();
  pid_ = SpawnArgv({"mosquitto", "-c", conf}, dir_ + "/broker.out");
  if (pid_ <= 0) return false;
  // Up means that a TCP connect succeeds; each try needs a fresh socket. If this times out the pid
  // is kept, and Stop() still ends the process.
  const bool up = quvo_test::WaitUntil(
      [&] {
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_in a;
        std::memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port_));
        const bool ok = connect(s, reinterpret_cast<struct sockaddr*>(&a), sizeof a) == 0;
        close(s);
        return ok;
      },
      5000);
  return up;
}

void Mosquitto::Stop() { StopPid(&pid_); }

std::string Mosquitto::Log() const { return ReadWhole(dir_ + "/broker.log"); }

Subscriber::Subscriber(int port, const std::string& user, const std::string& password, const std::string& file)
    : file_(file) {
  pid_ = SpawnArgv({"mosquitto_sub", "-h", "127.0.0.1", "-p", std::to_string(port), "-u", user, "-P", password,
                    "-V", "mqttv311", "-t", "$dp", "-F", "%x"},
                   file);
}

Subscriber::~Subscriber() { Stop(); }

void Subscriber::Stop() { StopPid(&pid_); }

std::vector<std::string> Subscriber::Lines() const {
  std::vector<std::string> out;
  std::istringstream in(ReadWhole(file_));
  std::string line;
  // Reads the file anew at each call; empty lines, as an empty payload gives, are left out.
  while (std::getline(in, line))
    if (!line.empty()) out.push_back(line);
  return out;
}

std::string FromHex(const std::string& hex) {
  std::string out;
  // Takes two digits at a time: "4142" gives "AB", and an odd last digit is dropped.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
  return out;
}

}  // namespace cloud_test
