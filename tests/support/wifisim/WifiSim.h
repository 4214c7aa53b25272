// A stand-in for the instrument's Wi-Fi module, either generation. It serves
// the module's SPI bus as a UNIX sequenced-packet socket at the root's
// "/dev/spidev0.3" (each full-duplex transfer one packet, answered by one
// packet of the same length) and makes the GPIO nodes as plain files. It
// speaks the module link of the program's kit (written here apart from the
// program's code):
//   0x51 write [code 16][length 16][payload]   one command (may span packets)
//   0x52 status -> byte 1 bit 0 a response is pending; bytes 2, 3 its length
//   0x53 read   -> bytes 1.. the pending response
// Both generations' sockets are real TCP connections to loopback only, made
// only while joined; what the peer sends or its close is pushed to the
// program in the generation's own frames.
// and plays a scenario: which generation is fitted, the access points in
// reach with their signal and pass phrases, whether the address set-up and
// the connection query work.
//
// Scenario text, one setting a line ('#' starts a comment):
//   generation RS9113 | RS9110 | none      (none: nothing answers)
//   address ok | fail
//   query ok | fail | odd                  (the older module's state query)
//   report-count N                         (the scan reports N entries)
//   ap SSID                                (the rest of the line, spaces kept)
//     security N                           (0 open; indented lines belong
//     rssi N                                to the access point above)
//     pass TEXT
#pragma once

#include "SeqListener.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wifisim {

struct AccessPoint {
  std::string ssid;
  int security = 0;
  int rssi = 60;
  std::string pass;
};

struct Scenario {
  std::string generation = "RS9113";
  bool addressOk = true;
  std::string query = "ok";
  int reportCount = -1;  // -1: the number of access points
  std::vector<AccessPoint> aps;
};

// Parses scenario text; unknown lines are skipped (error names them).
Scenario ParseScenario(const std::string& text, std::string* error = nullptr);

class WifiSim {
 public:
  WifiSim();
  ~WifiSim();
  WifiSim(const WifiSim&) = delete;
  WifiSim& operator=(const WifiSim&) = delete;

  // Binds the socket and makes the GPIO nodes inside the current root
  // (QUVO_ROOT), then serves on a thread of its own.
  bool Start(const Scenario& scenario);
  void Stop();
  void SetScenario(const Scenario& scenario);

  // What the module took: each command as "code" or "code:detail" (joins
  // name the SSID and whether the pass phrase matched, never the phrase).
  std::vector<std::string> Commands() const;
  void ClearCommands();
  int Count(const std::string& command) const;
  // The network joined ("" none) and the address mode set (-1 none yet).
  std::string Joined() const;
  int AddressMode() const;
  std::vector<unsigned char> FixedAddress() const;
  // The older module's parameter sections as they last came.
  std::string IpSection() const;
  std::string JoinSection() const;
  // The link drops (the access point goes away).
  void DropLink();

 private:
  void Loop();
  std::string Handle(const std::string& packet);
  void Command(int code, const std::string& payload);
  void Respond(const std::string& frame);
  void Push(int code, int socket, const std::string& bytes);
  void PushOld(int type, int socket, const std::string& bytes);
  // A TCP connection to the 4-byte address: the module socket, or -1 when
  // not joined, off loopback or refused (detail names the address).
  int OpenSocket(const std::string& address, int port, std::string* detail);
  // Closes a module socket and drops what it still had pushed.
  void Forget(int socket);
  // Reads what a peer sent (or its close) into the pushed frames.
  void Relay(int socket);
  void CloseSockets();
  void RespondNew(int code, int status, const std::string& payload = std::string());
  void RespondOld(int type, const std::string& body);
  const AccessPoint* Find(const std::string& ssid) const;
  std::string NewScan() const;
  std::string OldScan() const;

  mutable std::mutex mu_;
  Scenario scenario_;
  std::vector<std::string> commands_;
  std::string pending_;  // a command's answer; a newer one replaces it
  bool hasPending_ = false;
  std::deque<std::string> pushed_;  // socket data and closes, in order
  std::map<int, int> sockets_;      // module socket -> TCP descriptor
  int nextSocket_ = 1;
  std::string partial_;  // a write still coming in
  size_t partialNeed_ = 0;
  std::string joined_;
  int addressMode_ = -1;
  std::vector<unsigned char> fixed_;
  std::string ipSection_, joinSection_;
  // Last, so the serving thread is joined before the state it uses goes.
  SeqListener listener_;
};

}  // namespace wifisim
