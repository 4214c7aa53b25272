/*
 * Plays a Wi-Fi module behind a packet socket: one thread runs the poll loop, decodes command
 * writes, and keeps the answers until they are read back. A command travels from Loop through
 * Handle to Command, which changes the simulated state and leaves one pending response. Data from
 * real loopback connections goes through Relay into a queue of pushed frames, read only when no
 * response is pending. One mutex guards the scenario, the log, the sockets and the frames: Handle
 * and Relay take it, and the helpers below them expect it to be held already.
 */
#include "WifiSim.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace wifisim {

namespace {

// Command codes of the newer module.
enum {
  // Codes here stay below 0x0100, which is how Command tells the generations apart. kSocketData
  // and kSocketGone are sent to the program by Relay and have no case in Command.
  kDeviceInit = 0x0001, kWirelessInit = 0x0002, kAntenna = 0x0003, kWlanGet = 0x0004, kConnect = 0x0005,
  kDisconnect = 0x0006, kConfigIp = 0x0007, kBandInit = 17, kRescan = 18, kScan = 19, kFirmware = 89,
  kSocketOpen = 0x20, kSocketSend = 0x21, kSocketClose = 0x22, kSocketData = 0x23, kSocketGone = 0x24,
};
// Command codes of the older module.
enum {
  // Values count up from 0x0101, so the order is part of the protocol: kOldSendData comes out as
  // 0x0111, and a name inserted in the middle would shift those after it.
  kOldBootloader = 0x0101, kOldBand, kOldInit, kOldScan, kOldJoin, kOldIpParam, kOldConfigSave,
  kOldConfigEnable, kOldQueryConn, kOldQueryNet, kOldQueryRssi, kOldQueryFw, kOldDisconnect, kOldPowerMode,
  kOldSocket, kOldSocketClose, kOldSendData,
};
// What the older module pushes unasked: data and the peer's close.
enum { kOldData = 7, kOldTerminate = 5 };
// Stands in the code or type field of an answer to a command the fitted module does not know.
const int kNotMine = 0xFFFF;

// Strips both ends and keeps inner spaces, which an SSID may hold. Taking the carriage return as
// well lets text with CRLF line ends parse.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Reads a fixed-size text field: at most room bytes, cut at the first zero. A payload that ends
// early gives what is there, or an empty string, where substr past the end would throw.
std::string CText(const std::string& bytes, size_t at, size_t room) {
  if (at >= bytes.size()) return std::string();
  std::string field = bytes.substr(at, room);
  size_t zero = field.find('\0');
  return zero == std::string::npos ? field : field.substr(0, zero);
}

// Low byte first, so 0x0123 is stored as 23 01. The string must already reach at + 1, since
// nothing here grows it.
void Put16(std::string& s, size_t at, int v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

}  // namespace

// A bad line does not stop the parse. Messages are appended to error, which is not cleared first.
Scenario ParseScenario(const std::string& text, std::string* error) {
  Scenario s;
  std::istringstream in(text);
  std::string line;
  AccessPoint* ap = nullptr;
  while (std::getline(in, line)) {
    // Looked at on the raw line, because Trim removes the indentation that ties a setting to its
    // access point.
    const bool indented = !line.empty() && (line[0] == ' ' || line[0] == '\t');
    std::string t = Trim(line);
    // Skipped before ap is reset, so a blank or comment line may stand between an access point and
    // its settings.
    if (t.empty() || t[0] == '#') continue;
    size_t space = t.find(' ');
    std::string key = t.substr(0, space);
    // Splits at the first space only: "ap My Net" gives the value "My Net".
    std::string value = space == std::string::npos ? std::string() : t.substr(space + 1);
    // With no access point open, an indented line falls through and is read as a top-level
    // setting.
    if (indented && ap != nullptr) {
      if (key == "security") ap->security = std::atoi(value.c_str());
      else if (key == "rssi") ap->rssi = std::atoi(value.c_str());
      else if (key == "pass") ap->pass = value;
      else if (error) *error += "unknown access point line: " + t + "\n";
      continue;
    }
    // An unindented line ends the access point. This also drops the pointer before push_back can
    // move the vector's elements.
    ap = nullptr;
    if (key == "generation") s.generation = value;
    else if (key == "address") s.addressOk = value != "fail";
    else if (key == "query") s.query = value;
    else if (key == "report-count") s.reportCount = std::atoi(value.c_str());
    else if (key == "ap") {
      s.aps.push_back(AccessPoint());
      s.aps.back().ssid = value;
      ap = &s.aps.back();
    } else if (error) {
      *error += "unknown line: " + t + "\n";
    }
  }
  return s;
}

WifiSim::WifiSim() {}
// Ends the serving thread while the members it uses still exist.
WifiSim::~WifiSim() { Stop(); }

// The scenario is stored before the listener starts, so Loop never serves a command with the old
// one.
bool WifiSim::Start(const Scenario& scenario) {
  SetScenario(scenario);
  const char* root = std::getenv("QUVO_ROOT");
  const std::string prefix = root ? root : "";
  const std::string dev = prefix + "/dev";
  // Makes one level only, so the root itself must exist. An existing folder is fine, as the result
  // is not looked at.
  mkdir(dev.c_str(), 0755);
  // The reset and interrupt lines: nodes the program can open.
  for (const char* node : {"/dev/quvo-gpio", "/dev/quvo-gpio_9113_interrupt"}) {
    int fd = open((prefix + node).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
  }
  // The GPIO nodes exist by now and the start counts as a success, but without a listener Loop
  // does not run.
  if (scenario.generation == "none") return true;  // nothing on the bus
  return listener_.Start(prefix + "/dev/spidev0.3", [this] { Loop(); });
}

void WifiSim::Stop() { listener_.Stop(); }

// Takes effect from the next command. The joined network and open sockets stay as they are, even
// if the new scenario no longer lists that access point.
void WifiSim::SetScenario(const Scenario& scenario) {
  std::lock_guard<std::mutex> l(mu_);
  scenario_ = scenario;
}

std::vector<std::string> WifiSim::Commands() const {
  std::lock_guard<std::mutex> l(mu_);
  return commands_;
}

void WifiSim::ClearCommands() {
  std::lock_guard<std::mutex> l(mu_);
  commands_.clear();
}

// Matches whole entries: "5:home:ok" is counted, while a plain "5" does not match it.
int WifiSim::Count(const std::string& command) const {
  std::lock_guard<std::mutex> l(mu_);
  return static_cast<int>(std::count(commands_.begin(), commands_.end(), command));
}

std::string WifiSim::Joined() const {
  std::lock_guard<std::mutex> l(mu_);
  return joined_;
}

int WifiSim::AddressMode() const {
  std::lock_guard<std::mutex> l(mu_);
  return addressMode_;
}

std::vector<unsigned char> WifiSim::FixedAddress() const {
  std::lock_guard<std::mutex> l(mu_);
  return fixed_;
}

std::string WifiSim::IpSection() const {
  std::lock_guard<std::mutex> l(mu_);
  return ipSection_;
}

std::string WifiSim::JoinSection() const {
  std::lock_guard<std::mutex> l(mu_);
  return joinSection_;
}

// Open sockets keep relaying. Only new connections, address set-up and the state queries see the
// loss.
void WifiSim::DropLink() {
  std::lock_guard<std::mutex> l(mu_);
  joined_.clear();
}

// The length field counts the two socket bytes as well: "abc" on socket 1 makes a 13-byte frame
// whose length field holds 5.
void WifiSim::Push(int code, int socket, const std::string& bytes) {
  std::string f(10, '\0');
  Put16(f, 0, code);
  Put16(f, 4, static_cast<int>(2 + bytes.size()));
  Put16(f, 8, socket);
  pushed_.push_back(f + bytes);
}

// Data follows a 54-byte header, while a close is a bare 8-byte header with a zero count. The
// socket sits at byte 2, where Forget looks for it.
void WifiSim::PushOld(int type, int socket, const std::string& bytes) {
  std::string f(bytes.empty() ? 8 : 54, '\0');
  Put16(f, 0, type);
  Put16(f, 2, socket);
  const uint32_t n = static_cast<uint32_t>(bytes.size());
  // 32 bits, low byte first: 1000 bytes are written as E8 03 00 00.
  for (int b = 0; b < 4; ++b) f[4 + static_cast<size_t>(b)] = static_cast<char>((n >> (8 * b)) & 0xFF);
  pushed_.push_back(f + bytes);
}

// The address must hold at least 4 bytes, which both callers check through the payload size. The
// detail is filled in on failure too, so the log names the refused target.
int WifiSim::OpenSocket(const std::string& address, int port, std::string* detail) {
  sockaddr_in to;
  std::memset(&to, 0, sizeof to);
  to.sin_family = AF_INET;
  std::memcpy(&to.sin_addr.s_addr, address.data(), 4);
  to.sin_port = htons(static_cast<uint16_t>(port));
  char text[INET_ADDRSTRLEN] = {0};
  inet_ntop(AF_INET, &to.sin_addr, text, sizeof text);
  *detail = std::string(text) + ":" + std::to_string(port);
  // A test's module never reaches past loopback.
  int fd = -1;
  // The order matters: unless joined and aimed at 127.x.x.x, no descriptor is made and fd stays
  // -1, so the clean-up closes only a real one.
  if (joined_.empty() || (ntohl(to.sin_addr.s_addr) >> 24) != 127 ||
      (fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) < 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    if (fd >= 0) close(fd);
    *detail += ":refused";
    return -1;
  }
  // Numbers start at 1 and are not reused. The older close command relies on this to tell a closed
  // socket from one never made.
  const int id = nextSocket_++;
  sockets_[id] = fd;
  return id;
}

void WifiSim::Forget(int socket) {
  auto it = sockets_.find(socket);
  if (it != sockets_.end()) {
    close(it->second);
    sockets_.erase(it);
  }
  // What the peer sent that the program never read goes with the socket.
  const bool older = scenario_.generation == "RS9110";
  // The queue is searched even when the socket is no longer in the map, because Relay drops a
  // closed one there but leaves its frames queued.
  for (auto f = pushed_.begin(); f != pushed_.end();) {
    const size_t at = older ? 2 : 8;
    const int id = f->size() >= at + 2
                       ? static_cast<unsigned char>((*f)[at]) | static_cast<unsigned char>((*f)[at + 1]) << 8
                       : -1;
    if (id == socket)
      f = pushed_.erase(f);
    else
      ++f;
  }
}

// Takes the lock itself, so it must be called without it, as Loop does.
void WifiSim::Relay(int socket) {
  std::lock_guard<std::mutex> l(mu_);
  auto it = sockets_.find(socket);
  if (it == sockets_.end()) return;
  // One call moves at most 1000 bytes and poll reports the rest again: 2500 waiting bytes become
  // frames of 1000, 1000 and 500.
  char buffer[1000];
  // Must not block, since the lock is held and the getters would wait with it.
  const ssize_t got = recv(it->second, buffer, sizeof buffer, MSG_DONTWAIT);
  const bool older = scenario_.generation == "RS9110";
  if (got > 0) {
    const std::string bytes(buffer, static_cast<size_t>(got));
    if (older)
      PushOld(kOldData, socket, bytes);
    else
      Push(kSocketData, socket, bytes);
    return;
  }
  // Nothing to read yet is not a close. A zero result or another error counts as the peer leaving.
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
  // The close notice is queued behind data already pushed, so the program reads that data first.
  commands_.push_back("gone:" + std::to_string(socket));
  if (older)
    PushOld(kOldTerminate, socket, std::string());
  else
    Push(kSocketGone, socket, std::string());
  // Left in the map, a closed peer would wake poll in each round.
  close(it->second);
  sockets_.erase(it);
}

void WifiSim::CloseSockets() {
  std::lock_guard<std::mutex> l(mu_);
  for (auto& s : sockets_) close(s.second);
  sockets_.clear();
  pushed_.clear();
}

void WifiSim::Loop() {
  int client = -1;
  std::string packet(8192, '\0');
  while (listener_.Running()) {
    // Fixed places: 0 wake, 1 listener, 2 client, module sockets from 3. With no client the
    // descriptor is -1, which poll ignores.
    std::vector<pollfd> p = {{listener_.WakeFd(), POLLIN, 0}, {listener_.ListenFd(), POLLIN, 0}, {client, POLLIN, 0}};
    // Runs parallel to the entries from p[3] on. Rebuilt each round, because a command may open or
    // close sockets.
    std::vector<int> ids;
    {
      // Held only while copying, so the getters are not shut out during the poll.
      std::lock_guard<std::mutex> l(mu_);
      for (auto& s : sockets_) {
        p.push_back({s.second, POLLIN, 0});
        ids.push_back(s.first);
      }
    }
    const int n = poll(p.data(), p.size(), 500);
    if (n <= 0) continue;
    if (p[0].revents) break;
    // Done before the client's packet, so a status request handled in the same round already sees
    // this data.
    for (size_t i = 0; i < ids.size(); ++i)
      if (p[3 + i].revents & (POLLIN | POLLHUP | POLLERR)) Relay(ids[i]);
    if (p[1].revents & POLLIN) {
      int c = accept4(listener_.ListenFd(), nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) {
        // The bus was opened again (a module restart): the new one serves.
        if (client >= 0) close(client);
        client = c;
        // p[2] still describes the old client; reading the new one on that result could block the
        // loop.
        continue;
      }
    }
    if (client >= 0 && (p[2].revents & (POLLIN | POLLHUP | POLLERR))) {
      // On a sequenced-packet socket one recv takes one packet, so a transfer has to fit the
      // 8192-byte buffer.
      ssize_t got = recv(client, &packet[0], packet.size(), 0);
      if (got <= 0) {
        close(client);
        client = -1;
        continue;
      }
      std::string answer = Handle(packet.substr(0, static_cast<size_t>(got)));
      // Without MSG_NOSIGNAL a client that has just gone would raise SIGPIPE and could end the
      // whole process.
      if (send(client, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) {
        close(client);
        client = -1;
      }
    }
  }
  if (client >= 0) close(client);
  CloseSockets();
}

// The answer has the packet's length and starts as zeros. Only status and read requests fill it
// in; a command's result waits for a later read.
std::string WifiSim::Handle(const std::string& packet) {
  std::string answer(packet.size(), '\0');
  std::lock_guard<std::mutex> l(mu_);
  // While a write is incomplete, the next packets are taken as its raw continuation, whatever
  // their first byte. A 5000-byte payload needs 5005 bytes: after a first packet of 4096, another
  // 909 complete it.
  if (partialNeed_ > 0) {
    partial_ += packet;
    if (partial_.size() >= partialNeed_) {
      const int code = static_cast<unsigned char>(partial_[1]) | static_cast<unsigned char>(partial_[2]) << 8;
      // Copied out before partial_ is cleared. Bytes beyond the announced length are dropped.
      const std::string payload = partial_.substr(5, partialNeed_ - 5);
      partialNeed_ = 0;
      partial_.clear();
      Command(code, payload);
    }
    return answer;
  }
  if (packet.empty()) return answer;
  const unsigned char op = static_cast<unsigned char>(packet[0]);
  if (op == 0x51 && packet.size() >= 5) {
    const int code = static_cast<unsigned char>(packet[1]) | static_cast<unsigned char>(packet[2]) << 8;
    const size_t length = static_cast<unsigned char>(packet[3]) | static_cast<unsigned char>(packet[4]) << 8;
    if (packet.size() < 5 + length) {
      partial_ = packet;
      partialNeed_ = 5 + length;
    } else {
      Command(code, packet.substr(5, length));
    }
  } else if (op == 0x52 && answer.size() >= 4) {
    // A command's response goes before pushed frames, here and in the read below, so the length
    // reported is that of the frame the next read delivers.
    const bool any = hasPending_ || !pushed_.empty();
    answer[1] = any ? 1 : 0;
    // Counts the frame without the opcode position, so a read needs one byte more than this.
    Put16(answer, 2, hasPending_ ? static_cast<int>(pending_.size()) : any ? static_cast<int>(pushed_.front().size()) : 0);
  } else if (op == 0x53 && hasPending_) {
    // The frame is used up by one read, and what does not fit the transfer is lost.
    std::memcpy(&answer[1], pending_.data(), std::min(pending_.size(), answer.size() - 1));
    hasPending_ = false;
  } else if (op == 0x53 && !pushed_.empty()) {
    std::memcpy(&answer[1], pushed_.front().data(), std::min(pushed_.front().size(), answer.size() - 1));
    pushed_.pop_front();
  }
  return answer;
}

void WifiSim::Respond(const std::string& frame) {
  pending_ = frame;
  hasPending_ = true;
}

// Status is 16-bit two's complement, so -2 goes out as FE FF.
void WifiSim::RespondNew(int code, int status, const std::string& payload) {
  std::string f(8, '\0');
  Put16(f, 0, code);
  Put16(f, 2, status & 0xFFFF);
  Put16(f, 4, static_cast<int>(payload.size()));
  Respond(f + payload);
}

// The type overwrites bytes 0 and 1 of the body, so callers put their fields from byte 2 on.
void WifiSim::RespondOld(int type, const std::string& body) {
  std::string f = body;
  if (f.size() < 2) f.resize(2, '\0');
  Put16(f, 0, type);
  Respond(f);
}

// The first exact match wins. The pointer leads into scenario_, so it holds only while the lock is
// kept.
const AccessPoint* WifiSim::Find(const std::string& ssid) const {
  for (const AccessPoint& ap : scenario_.aps)
    if (ap.ssid == ssid) return &ap;
  return nullptr;
}

// The reported count may differ from the records sent: three access points with report-count 40
// give 40 in byte 0 and 8 + 3 * 46 = 146 bytes.
std::string WifiSim::NewScan() const {
  const int n = std::min(static_cast<int>(scenario_.aps.size()), 31);
  const int reported = scenario_.reportCount >= 0 ? scenario_.reportCount : static_cast<int>(scenario_.aps.size());
  std::string out(8 + 46 * static_cast<size_t>(n), '\0');
  out[0] = static_cast<char>(reported & 0xFF);
  for (int i = 0; i < n; ++i) {
    const AccessPoint& ap = scenario_.aps[static_cast<size_t>(i)];
    const size_t at = 8 + 46 * static_cast<size_t>(i);
    out[at] = 6;  // channel
    out[at + 1] = static_cast<char>(ap.security);
    out[at + 2] = static_cast<char>(ap.rssi);
    // Cut at 32 bytes; the record has room beyond that, so a zero still ends the name.
    std::memcpy(&out[at + 4], ap.ssid.data(), std::min<size_t>(ap.ssid.size(), 32));
  }
  return out;
}

std::string WifiSim::OldScan() const {
  std::string out(534, '\0');
  // Fifteen records of 35 bytes after the 8-byte head end at 533, just short of the status byte. A
  // sixteenth would run over it.
  const int n = std::min(static_cast<int>(scenario_.aps.size()), 15);
  const uint32_t reported =
      static_cast<uint32_t>(scenario_.reportCount >= 0 ? scenario_.reportCount : static_cast<int>(scenario_.aps.size()));
  for (int b = 0; b < 4; ++b) out[4 + b] = static_cast<char>((reported >> (8 * b)) & 0xFF);
  for (int i = 0; i < n; ++i) {
    const AccessPoint& ap = scenario_.aps[static_cast<size_t>(i)];
    const size_t at = 8 + 35 * static_cast<size_t>(i);
    out[at + 1] = static_cast<char>(ap.security);
    out[at + 2] = static_cast<char>(ap.rssi);
    // A full 32-byte name ends where the next record starts, and that record's first byte stays
    // zero.
    std::memcpy(&out[at + 3], ap.ssid.data(), std::min<size_t>(ap.ssid.size(), 32));
  }
  return out;  // status byte 533: 0
}

// Each path leaves one log entry, and every one but the older send also leaves a response.
void WifiSim::Command(int code, const std::string& payload) {
  const bool newer = scenario_.generation == "RS9113";
  const bool older = scenario_.generation == "RS9110";
  const bool newCode = code < 0x0100;
  // Refused in the newer frame form whichever module is fitted: 0x0101 sent to an RS9113 is logged
  // as "257:not-mine".
  if ((newCode && !newer) || (!newCode && !older)) {
    commands_.push_back(std::to_string(code) + ":not-mine");
    RespondNew(kNotMine, -1);
    return;
  }
  std::string detail;
  if (newer) {
    switch (code) {
      case kDeviceInit: case kWirelessInit: case kAntenna: case kBandInit: case kRescan: case kFirmware:
        RespondNew(code, 0);
        break;
      case kWlanGet: {
        std::string state(2, '\0');
        state[0] = joined_.empty() ? 0 : 1;
        RespondNew(code, 0, state);
        break;
      }
      case kScan: {
        // A named scan answers with a status only, 0 when in reach and -2 when not. An empty name
        // asks for the full list.
        const std::string ssid = CText(payload, 4, 48);
        if (!ssid.empty()) {
          detail = ssid;
          RespondNew(code, Find(ssid) ? 0 : -2, std::string());
        } else {
          RespondNew(code, 0, NewScan());
        }
        break;
      }
      case kConnect: {
        // [security][SSID 33][pass phrase 65], each text ended by a zero.
        const std::string ssid = CText(payload, 1, 33);
        const std::string pass = CText(payload, 34, 65);
        const AccessPoint* ap = Find(ssid);
        // An open network takes any pass phrase.
        const bool ok = ap && (ap->security == 0 || ap->pass == pass);
        detail = ssid + (ap == nullptr ? ":absent" : ok ? ":ok" : ":bad-pass");
        // A failed join leaves the earlier network joined.
        if (ok) joined_ = ssid;
        RespondNew(code, ok ? 0 : -3);
        break;
      }
      case kDisconnect:
        joined_.clear();
        RespondNew(code, 0);
        break;
      case kConfigIp: {
        const int mode = payload.size() > 1 ? static_cast<unsigned char>(payload[1]) : -1;
        detail = mode == 1 ? "dhcp" : "static";
        // On failure the address mode and fixed address keep their last good values.
        if (joined_.empty() || !scenario_.addressOk) {
          RespondNew(code, -4);
          break;
        }
        addressMode_ = mode;
        fixed_.assign(payload.begin() + 2, payload.begin() + std::min<size_t>(payload.size(), 6));
        RespondNew(code, 0, std::string(18, '\0'));
        break;
      }
      case kSocketOpen: {
        // The address takes bytes 0 to 3 and the port 4 and 5; a shorter payload is refused before
        // they are read.
        if (payload.size() < 8) {
          RespondNew(code, -1);
          break;
        }
        const int id = OpenSocket(payload.substr(0, 4),
                                  static_cast<unsigned char>(payload[4]) | static_cast<unsigned char>(payload[5]) << 8,
                                  &detail);
        if (id < 0) {
          RespondNew(code, -1);
          break;
        }
        std::string answer(2, '\0');
        Put16(answer, 0, id);
        RespondNew(code, 0, answer);
        break;
      }
      case kSocketSend: {
        const int id = payload.size() >= 2
                           ? static_cast<unsigned char>(payload[0]) | static_cast<unsigned char>(payload[1]) << 8
                           : -1;
        // A payload too short for a socket number gives -1, which is not in the map, so the send
        // below has at least two bytes to skip.
        auto it = sockets_.find(id);
        if (it == sockets_.end()) {
          RespondNew(code, -1);
          break;
        }
        const ssize_t sent = send(it->second, payload.data() + 2, payload.size() - 2, MSG_NOSIGNAL);
        // The status doubles as the byte count: sending "hello" in full answers 5.
        RespondNew(code, sent < 0 ? -1 : static_cast<int>(sent));
        break;
      }
      case kSocketClose: {
        const int id = payload.size() >= 2
                           ? static_cast<unsigned char>(payload[0]) | static_cast<unsigned char>(payload[1]) << 8
                           : -1;
        // Answered with success even when the socket is unknown, unlike the older module's close.
        Forget(id);
        detail = std::to_string(id);
        RespondNew(code, 0);
        break;
      }
      default:
        RespondNew(kNotMine, -1);
    }
  } else {
    std::string body(536, '\0');
    switch (code) {
      case kOldBootloader:
        joined_.clear();  // a full restart leaves the network
        body[123] = 1;
        RespondOld(156, body);
        break;
      case kOldBand: RespondOld(151, body); break;
      case kOldInit: RespondOld(148, body); break;
      case kOldScan: RespondOld(149, OldScan()); break;
      case kOldJoin: {
        // Kept before any check, so a refused join can be inspected too.
        joinSection_ = payload;
        // [4 bytes][pass phrase 65][SSID 33][4 bytes].
        const std::string pass = CText(payload, 4, 65);
        // The name starts at 4 + 65 = 69, right after the pass phrase field.
        const std::string ssid = CText(payload, 69, 33);
        const AccessPoint* ap = Find(ssid);
        const bool ok = ap && (ap->security == 0 || ap->pass == pass);
        detail = ssid + (ap == nullptr ? ":absent" : ok ? ":ok" : ":bad-pass");
        if (ok) joined_ = ssid;
        body[2] = ok ? 0 : 3;
        RespondOld(150, body);
        break;
      }
      case kOldIpParam: {
        ipSection_ = payload;
        const int mode = payload.size() > 2 ? static_cast<unsigned char>(payload[2]) : -1;
        detail = mode == 1 ? "dhcp" : "static";
        const bool ok = !joined_.empty() && scenario_.addressOk;
        if (ok) {
          addressMode_ = mode;
          fixed_.assign(payload.begin() + 3, payload.begin() + std::min<size_t>(payload.size(), 7));
        }
        body[20] = ok ? 0 : 2;
        RespondOld(1, body);
        break;
      }
      case kOldConfigSave: RespondOld(154, body); break;
      case kOldConfigEnable: RespondOld(155, body); break;
      case kOldQueryConn:
        if (scenario_.query == "fail") {
          RespondOld(kNotMine, body);
        } else {
          // "odd" answers 7 whether joined or not, a state other than the usual 0 and 1.
          body[2] = scenario_.query == "odd" ? 7 : (joined_.empty() ? 0 : 1);
          RespondOld(15, body);
        }
        break;
      case kOldQueryNet: RespondOld(10, body); break;
      case kOldQueryRssi: {
        const AccessPoint* ap = Find(joined_);
        body[2] = static_cast<char>(ap ? ap->rssi : 0);
        RespondOld(15, body);
        break;
      }
      case kOldQueryFw: RespondOld(15, body); break;
      case kOldDisconnect:
        joined_.clear();
        RespondOld(8, body);
        break;
      case kOldPowerMode: RespondOld(12, body); break;
      case kOldSocket: {
        // The socket section: socket field, local port, server port, address.
        if (payload.size() < 12) {
          body[12] = 1;
          RespondOld(2, body);
          break;
        }
        // Bytes 8 to 11 hold the address and 6 and 7 the server port. The local port is not used
        // for the connection.
        const int id = OpenSocket(payload.substr(8, 4),
                                  static_cast<unsigned char>(payload[6]) | static_cast<unsigned char>(payload[7]) << 8,
                                  &detail);
        if (id < 0) {
          body[12] = 0x3E;  // the module's connection error
        } else {
          body[4] = static_cast<char>(id & 0xFF);
          body[5] = static_cast<char>(id >> 8);
        }
        RespondOld(2, body);
        break;
      }
      case kOldSocketClose: {
        const int id = payload.size() >= 2
                           ? static_cast<unsigned char>(payload[0]) | static_cast<unsigned char>(payload[1]) << 8
                           : -1;
        Forget(id);
        detail = std::to_string(id);
        // With sockets 1 and 2 handed out, nextSocket_ is 3: closing 2 twice succeeds both times,
        // while closing 3 sets the error byte.
        if (id <= 0 || id >= nextSocket_) body[4] = 1;  // never made
        RespondOld(6, body);
        break;
      }
      case kOldSendData: {
        // Not answered; a socket the peer has closed takes the bytes silently.
        const int id = payload.size() >= 2
                           ? static_cast<unsigned char>(payload[0]) | static_cast<unsigned char>(payload[1]) << 8
                           : -1;
        auto it = sockets_.find(id);
        if (it != sockets_.end() && payload.size() > 2)
          send(it->second, payload.data() + 2, payload.size() - 2, MSG_NOSIGNAL);
        // Logged here because the return skips the common entry below. An earlier response not yet
        // read stays pending.
        commands_.push_back(std::to_string(code));
        return;
      }
      default: RespondOld(kNotMine, body);
    }
  }
  // A join reads "5:home:ok", and a command without detail is its decimal code alone.
  commands_.push_back(detail.empty() ? std::to_string(code) : std::to_string(code) + ":" + detail);
}

}  // namespace wifisim
