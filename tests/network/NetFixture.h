// Shared pieces of the network tests: a settings document written for one case,
// a scripted Wi-Fi module, and a loopback server that accepts and closes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "NetConfig.h"
#include "TempRoot.h"

namespace net_test {

// An option list element with `options` entries and its chosen index; a
// negative index leaves "CurrentOption" out.
inline std::string Option(const std::string& tag, int current, int options = 3) {
  std::string s = "<" + tag;
  if (current >= 0) s += " CurrentOption=\"" + std::to_string(current) + "\"";
  s += ">";
  for (int i = 0; i < options; ++i) s += "<Opt" + std::to_string(i) + ">o" + std::to_string(i) + "</Opt" + std::to_string(i) + ">";
  return s + "</" + tag + ">";
}

// Settings with the given communications and network bodies; the server is
// always on loopback.
inline std::string SetupDoc(const std::string& communications, const std::string& net,
                            const std::string& more = std::string()) {
  return "<?xml version=\"1.0\" ?>\n<SysSetup><Version>1</Version><Communications>" + communications +
         "</Communications><Net>" + net + "</Net>" + more + "</SysSetup>\n";
}

inline std::string Octets(const std::string& head, const std::string& a, const std::string& b,
                          const std::string& c, const std::string& d) {
  const std::string v[4] = {a, b, c, d};
  std::string s;
  for (int n = 1; n <= 4; ++n) s += "<" + head + std::to_string(n) + ">" + v[n - 1] + "</" + head + std::to_string(n) + ">";
  return s;
}

inline std::string LoopbackServer(int port = 8000) {
  return "<DMIP>" + Octets("IP", "127", "0", "0", "1") + "<Port>" + std::to_string(port) + "</Port></DMIP>";
}

inline std::string Comms(int port, int mode, int format) {
  return Option("port", port) + Option("mode", mode) + Option("format", format);
}

inline void WriteSetup(const quvo_test::TempRoot& root, const std::string& doc) {
  root.Write("/home/quvo/data/SysSetup.xml", doc);
}

// A listening TCP socket on 127.0.0.1 with a port of its own.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 4);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { Close(); }
  int port() const { return port_; }
  // Accepts one connection and closes it at once.
  void AcceptAndClose() {
    int c = ::accept(fd_, nullptr, nullptr);
    if (c >= 0) ::close(c);
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A Wi-Fi module kit whose answers the test sets; it records the calls it
// takes ("start", "scan", "join", "disconnect", ...). name picks
// the generation that answers the probe; query is the wanted result of
// NetConfig::QueryWIFIConnect (0 joined, -1 not, -4, -5).
class ScriptedWifi : public NetWifiModule {
 public:
  std::string name = "RS9110";
  int start = 0, scan = 0, query = 0, disconnect = 0, join = 0, address = 0;
  // Bytes the RS9113 driver pump delivers at its next pass (none when empty).
  std::string delivery;
  std::vector<std::string> calls;

  bool Newer() const { return name == "RS9113"; }
  int SpiInit9113() override { return 0; }
  int DriverInit(unsigned char*, int) override { return 0; }
  int DeviceInit(int) override { return Newer() ? 0 : -1; }
  int WirelessInit(int, int) override { return 0; }
  int WlanInit() override { calls.push_back("start"); return start; }
  int WlanGetConnectionState(unsigned char answer[2]) override {
    answer[0] = query == 0 ? 1 : 0;
    answer[1] = 0;
    return 0;
  }
  int WlanScan(const std::string&, int) override { calls.push_back("scan"); return scan; }
  int RescanInit() override { return 0; }
  int Scan9113(const std::string&, int, ScanResponse) override { calls.push_back("scan"); return scan; }
  int WlanConnect(const std::string&, int, const std::string&) override { calls.push_back("join"); return join; }
  int WlanDisconnect() override { calls.push_back("disconnect"); return disconnect; }
  int ConfigIpAddress(int, const unsigned char*, const unsigned char*, const unsigned char*, unsigned char*,
                      int) override {
    return address;
  }
  int WifiInit() override {
    if (Newer()) return -1;
    calls.push_back("start");
    return start;
  }
  int WifiScan() override { calls.push_back("scan"); return scan; }
  int WifiJoin(const std::string&, const std::string&) override { calls.push_back("join"); return join; }
  int WifiDisconnect() override { calls.push_back("disconnect"); return disconnect; }
  int SetLocalIp(int, const std::string&, const std::string&, const std::string&) override { return address; }
  int QueryConnectionStatus() override { return query == 0 ? 1 : query == -1 ? 0 : query == -4 ? -1 : 7; }

  int SocketCreate(int, int, int) override { return 7; }
  int SetServer(const char* address, int port, int) override {
    calls.push_back(std::string("server ") + address + ":" + std::to_string(port));
    return 0;
  }
  int Connect(int) override { return 0; }
  int Send(int, const void*, int length, int) override { return length; }
  int Receive(int, void*, int, unsigned int, int) override { return -1; }
  int Close(int) override { return 0; }
  void DriverTask() override {
    if (delivery.empty()) return;
    std::string d;
    d.swap(delivery);
    NetConfig::wifi_9113_socket_async_recive_callback(7, reinterpret_cast<unsigned char*>(&d[0]),
                                                      static_cast<unsigned>(d.size()), 0, 0);
  }
  void EnterPowerSave() override { calls.push_back("pwrsave"); }
  void QuitPowerSave() override { calls.push_back("pwrsave-quit"); }
};

}  // namespace net_test
