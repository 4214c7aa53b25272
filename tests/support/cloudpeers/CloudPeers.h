// Peers of the cloud link for tests. Every server listens on 127.0.0.1 only,
// is started by the test and stopped by its own thread or process id.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PtyPeer.h"

namespace cloud_test {

// A free loopback TCP port (bound and released again).
int FreePort();

// The modem: a pseudo-terminal at the root's "/dev/ttyUSB2" that answers each
// carriage-return-ended command with what the script gives ("" = silence).
class ModemSim {
 public:
  using Script = std::function<std::string(const std::string& command)>;
  // The standard answers: "OK" to each start-up command, one serving-cell
  // report with cell 0x1A2B and area 0x5F.
  static std::string Standard(const std::string& command);
  explicit ModemSim(Script script = &ModemSim::Standard);
  ~ModemSim();
  std::vector<std::string> Commands() const;
  bool ok() const { return pty_.ok(); }
  const std::string& slaveName() const { return pty_.slaveName(); }

 private:
  void Loop();
  quvo_test::PtyPeer pty_;
  Script script_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> commands_;
  std::thread thread_;
};

// A loopback TCP server: each accepted connection is served by the handler on
// the server's thread, one connection at a time.
class TcpStandIn {
 public:
  using Handler = std::function<void(int fd)>;
  explicit TcpStandIn(Handler handler);
  ~TcpStandIn();
  int port() const { return port_; }
  int Accepted() const { return accepted_.load(); }
  // Closes the listener and the connection being served.
  void Stop();

 private:
  void Loop();
  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::atomic<int> current_{-1};
  std::thread thread_;
};

// Reads what the peer sends within ms (stops early at the peer's close).
std::string ReadFor(int fd, int ms);
bool WriteAll(int fd, const std::string& bytes);

// The HTTP services: each request is read whole (the GET to its "Host:" line,
// the POST to the end of its body), recorded, answered and the connection closed.
class HttpStandIn {
 public:
  HttpStandIn(std::string locationReply, std::string registerReply);
  int port() const { return server_.port(); }
  std::vector<std::string> Requests() const;

 private:
  void Serve(int fd);
  std::string location_;
  std::string register_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  TcpStandIn server_;
};

// One MQTT packet as the stand-in read it.
struct Packet {
  unsigned char type = 0;  // first byte
  std::string body;        // after the remaining length
  std::string raw;
};
// Splits bytes into packets (a trailing incomplete packet stays in rest).
std::vector<Packet> SplitPackets(std::string* bytes);

// A raw MQTT broker for what a real one will not do: CONNACK with a chosen
// code, PINGRESP answered or withheld, bytes pushed to the client.
class MqttStandIn {
 public:
  MqttStandIn();
  ~MqttStandIn();
  int port() const { return server_.port(); }
  std::atomic<int> connack_code{0};
  std::atomic<bool> answer_ping{true};
  // Packets received, over every connection, in order.
  std::vector<Packet> Received() const;
  int Count(unsigned char typeNibble) const;
  // Sends bytes on the connection now open; false when none is.
  bool Push(const std::string& bytes);
  // Closes the connection now open.
  void Drop();
  int Connections() const { return server_.Accepted(); }

 private:
  void Serve(int fd);
  mutable std::mutex mutex_;
  std::vector<Packet> received_;
  std::atomic<int> fd_{-1};
  TcpStandIn server_;
};

// Debian's broker on a loopback port: no anonymous clients, one user from a
// password file, every log line written to a file.
class Mosquitto {
 public:
  Mosquitto(const std::string& user, const std::string& password);
  ~Mosquitto();
  bool Start();
  void Stop();
  bool running() const { return pid_ > 0; }
  int port() const { return port_; }
  std::string Log() const;
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// mosquitto_sub on "$dp" (MQTT 3.1.1), printing each payload as hex, one a
// line, into a file; stopped by its pid.
class Subscriber {
 public:
  Subscriber(int port, const std::string& user, const std::string& password, const std::string& file);
  ~Subscriber();
  std::vector<std::string> Lines() const;
  void Stop();

 private:
  std::string file_;
  pid_t pid_ = -1;
};

// A payload line of Subscriber back to bytes.
std::string FromHex(const std::string& hex);

}  // namespace cloud_test
