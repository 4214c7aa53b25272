// The data-manager link over the Wi-Fi transport: the program's kit drives the
// simulated module, whose sockets are real TCP connections to a server
// stand-in on loopback; the module's deliveries reach the program only in its
// driver task. The stand-in drops the connection in the middle of a record
// transfer: the link reports the failure and the next transfer goes through.
// Each case runs in a child of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "BusRecorder.h"
#include "CYozSingleton.h"
#include "DataAbstract.h"
#include "DatabaseUI.h"
#include "DmServer.h"
#include "HostFile.h"
#include "InChild.h"
#include "NetConfig.h"
#include "NetFixture.h"
#include "NetworkHooks.h"
#include "NetThread.h"
#include "NetWifiKit.h"
#include "SimulatorDatabase.h"
#include "WifiPort.h"
#include "WifiSim.h"
#include "XmlDocuments.h"

using namespace net_test;
using quvo_test::DmServer;
using quvo_test::InChild;
using quvo_test::MessageRecorder;

namespace {

std::string T(const char* text) { return std::string(text, std::strlen(text) + 1); }

const char* const kAccessPoint =
    "ap Clinic WLAN\n"
    "  security 2\n"
    "  rssi 49\n"
    "  pass vet pass 99\n";
const std::string kScenario = std::string("generation RS9113\n") + kAccessPoint;

// A module generation: its scenario line and the code of the command that
// opens a socket (what the simulated module's record names).
struct Generation {
  const char* name;
  int openCode;
};

void PrintTo(const Generation& g, std::ostream* os) { *os << g.name; }

// The newer module always reaches the server on port 8000, so the stand-in
// takes 8000 on a loopback address of this test's own (127.0.x.y).
std::unique_ptr<DmServer> ServerOnPort8000(std::string* address) {
  for (int i = 0; i < 64; ++i) {
    const int n = static_cast<int>((static_cast<unsigned>(getpid()) + static_cast<unsigned>(i) * 7919u) % 60000u) + 2;
    *address = "127.0." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 2);
    std::unique_ptr<DmServer> server(new DmServer(DmServer::kFileReceiver, 8000, *address));
    if (server->Listening()) return server;
  }
  return nullptr;
}

std::string Doc(const std::string& server) {
  const std::vector<std::string> o = [&] {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t dot; (dot = server.find('.', from)) != std::string::npos; from = dot + 1)
      parts.push_back(server.substr(from, dot - from));
    parts.push_back(server.substr(from));
    return parts;
  }();
  const std::string net = Option("IP", 1, 2) + Octets("IP", "10", "0", "0", "7") +
                          Octets("Mask", "255", "255", "255", "0") + Octets("Gate", "10", "0", "0", "1") + "<DMIP>" + Octets("IP", o[0], o[1], o[2], o[3]) +
                          "<Port>8000</Port></DMIP>" +
                          "<ConnectWifi><ssid>Clinic WLAN</ssid><psk>vet pass 99</psk><security>2</security>"
                          "</ConnectWifi>";
  // Wi-Fi transport, a connection per transfer, the file protocol.
  return SetupDoc(Comms(1, 0, 0), net, "<wifimodule>UNKNOW</wifimodule>");
}

// The record store whose export packs a fixed archive and sends it with the
// real store transfer.
class Archive : public database::SimulatorDatabase {
 public:
  std::vector<std::string> keys;
  static std::string Path() { return "/home/quvo/database/Simulator/Simulator.tar.gz"; }
  static std::string Content() {
    std::string s(2500, '\0');
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
  }
  int data_export(std::string key, int mode) override {
    keys.push_back(key);
    if (mode != 0) return -1;
    host::MkdirP("/home/quvo/database/Simulator");
    host::WriteFileAtomic(Path(), Content());
    return database::DataAbstract::export_trans(Path(), database::IS_DATA_COMPRESSED);
  }
};

class LinkThread : public NetThread {};

// The store sends through the link the network layer gives it.
class WifiLinkTest : public quvo_test::RootTest {
 protected:
  WifiLinkTest() { RegisterNetworkHooks(); }
};
class WifiLinkGenerationTest : public quvo_test::RootTest, public ::testing::WithParamInterface<Generation> {
 protected:
  WifiLinkGenerationTest() { RegisterNetworkHooks(); }
};

TEST_P(WifiLinkGenerationTest, DroppedMidTransferFailsAndTheNextTransferGoesThrough) {
  const Generation g = GetParam();
  const std::string opened = std::to_string(g.openCode) + ":";
  InChild([&] {
    quvo_test::StartBus();
    std::string address;
    std::unique_ptr<DmServer> server = ServerOnPort8000(&address);
    ASSERT_TRUE(server) << "no loopback address with port 8000 free";
    WriteSetup(root_, Doc(address));
    socket_connect_attribute = -1;
    database::DataAbstract::SetTransferWaits(1, 1);

    wifisim::WifiSim sim;
    ASSERT_TRUE(sim.Start(wifisim::ParseScenario(std::string("generation ") + g.name + "\n" + kAccessPoint)));
    device::WifiDeviceBus bus;
    NetWifiKit kit(&bus, [](const std::string&) {});
    kit.SetNewerWaitMs(1500);
    NetConfig::SetWifiModule(&kit);
    NetConfig::wifi_module_probe();
    ASSERT_EQ(NetConfig::GetWifiModuleName(), g.name);
    NetConfig::SetJoinTarget("Clinic WLAN", "vet pass 99", 2);
    ASSERT_EQ(NetConfig::SetWIFILocalIP("", ""), 0);
    ASSERT_EQ(sim.Joined(), "Clinic WLAN");

    Archive archive;
    ui::DatabaseUI::SDB = &archive;
    MessageRecorder rec{173, 307, 308};
    LinkThread thread;
    NetConfig::Net_DM_OK = 1;

    // The stand-in takes the announcement and two of the three chunks, then
    // closes the connection instead of asking for the third.
    server->Script(2, {DmServer::kClose, "", 0});
    thread.DataSendToDM("3,17", 1);
    ASSERT_TRUE(rec.WaitCount(2, 60000));
    EXPECT_EQ(rec.Ids(), (std::vector<int>{308, 173}));
    EXPECT_EQ(rec.Payloads()[0], T("ErrorSendFile"));
    EXPECT_TRUE(server->Files().empty());
    ASSERT_EQ(server->Connections(), 1);
    // The bytes went over the module's socket: the announcement, two chunks.
    EXPECT_EQ(server->Received(0).substr(0, 4), "2500");
    EXPECT_EQ(server->Received(0).size(), 4u + 2000u);
    EXPECT_EQ(server->Received(0).substr(4), Archive::Content().substr(0, 2000));
    EXPECT_EQ(server->Sent(0), "STARTCONTINUE");
    EXPECT_FALSE(host::Exists(Archive::Path()));
    EXPECT_EQ(NetConfig::Net_DM_OK, 1);
    EXPECT_EQ(socket_recv_status, 0);
    EXPECT_EQ(socket_transmit_status, 0);
    // The module connected to the address the program asked for, saw the
    // peer go, and the program closed its socket.
    EXPECT_EQ(sim.Count(opened + address + ":8000"), 1);
    EXPECT_EQ(sim.Count("gone:1"), 1);

    // The next try: a new connection, the whole record, success.
    server->Script(2, DmServer::Step());
    rec.Clear();
    thread.DataSendToDM("3,17", 1);
    ASSERT_TRUE(rec.WaitCount(2, 60000));
    EXPECT_EQ(rec.Ids(), (std::vector<int>{307, 173}));
    EXPECT_EQ(rec.Payloads()[0], T("SendFileOK"));
    ASSERT_EQ(server->Files().size(), 1u);
    EXPECT_EQ(server->Files()[0], Archive::Content());
    EXPECT_EQ(server->Connections(), 2);
    EXPECT_EQ(sim.Count(opened + address + ":8000"), 2);
    EXPECT_EQ(archive.keys, (std::vector<std::string>{"17", "17"}));
    EXPECT_EQ(NetConfig::Net_DM_OK, 1);

    server->Stop();
    NetConfig::SetWifiModule(nullptr);
    sim.Stop();
  });
}

INSTANTIATE_TEST_SUITE_P(BothModules, WifiLinkGenerationTest,
                         ::testing::Values(Generation{"RS9113", NetWifiKit::kSocketOpen},
                                           Generation{"RS9110", NetWifiKit::kOldSocket}),
                         [](const ::testing::TestParamInfo<Generation>& info) { return std::string(info.param.name); });

TEST_F(WifiLinkTest, TheModuleReachesNoServerOffLoopbackAndNoneWithoutANetwork) {
  InChild([&] {
    quvo_test::StartBus();
    std::string address;
    std::unique_ptr<DmServer> server = ServerOnPort8000(&address);
    ASSERT_TRUE(server);
    WriteSetup(root_, Doc(address));
    wifisim::WifiSim sim;
    ASSERT_TRUE(sim.Start(wifisim::ParseScenario(kScenario)));
    device::WifiDeviceBus bus;
    NetWifiKit kit(&bus, [](const std::string&) {});
    kit.SetNewerWaitMs(1500);
    NetConfig::SetWifiModule(&kit);
    NetConfig::wifi_module_probe();
    // Not joined: the module opens nothing.
    int fd = NetConfig::SocketCreate(2, 1, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(NetConfig::SetServerIP(address.c_str(), 8000), 0);
    EXPECT_EQ(NetConfig::SocketConnect(fd), -1);
    EXPECT_EQ(NetConfig::SocketClose(fd), 0);
    EXPECT_EQ(server->Connections(), 0);
    // Joined: the kit itself refuses what is not an address.
    NetConfig::SetJoinTarget("Clinic WLAN", "vet pass 99", 2);
    ASSERT_EQ(NetConfig::SetWIFILocalIP("", ""), 0);
    EXPECT_EQ(kit.SetServer("dm.example", 8000, 0), -1);
    // The simulated module reaches nothing off loopback.
    ASSERT_EQ(kit.SetServer("192.0.2.1", 8000, 0), 0);
    fd = kit.SocketCreate(2, 1, 0);
    EXPECT_EQ(kit.Connect(fd), -1);
    EXPECT_EQ(sim.Count("32:192.0.2.1:8000:refused"), 1);
    kit.Close(fd);
    // On loopback, a send goes through and the server's answer arrives only
    // through the driver task.
    ASSERT_EQ(NetConfig::SetServerIP(address.c_str(), 8000), 0);
    fd = NetConfig::SocketCreate(2, 1, 0);
    ASSERT_EQ(NetConfig::SocketConnect(fd), 0);
    ASSERT_TRUE(server->Wait([&] { return server->Connections() == 1; }));
    EXPECT_EQ(NetConfig::SocketSend(fd, "UNCOMPRESSED3", 13, 0), 13);
    ASSERT_TRUE(server->Wait([&] { return server->Sent(0) == "START"; }));
    char reply[16] = {0};
    EXPECT_EQ(NetConfig::SocketRecv(fd, reply, sizeof reply - 1, 0, 40), 5);
    EXPECT_STREQ(reply, "START");
    EXPECT_EQ(NetConfig::SocketClose(fd), 0);
    EXPECT_TRUE(server->Wait([&] { return server->PeerClosed(0); }));
    server->Stop();
    NetConfig::SetWifiModule(nullptr);
    sim.Stop();
  });
}

TEST_F(WifiLinkTest, TheOlderModuleConnectsOnlyWhileJoinedAndKeepsWhatAReceiveHadNoRoomFor) {
  InChild([&] {
    quvo_test::StartBus();
    std::string address;
    std::unique_ptr<DmServer> server = ServerOnPort8000(&address);
    ASSERT_TRUE(server);
    WriteSetup(root_, Doc(address));
    wifisim::WifiSim sim;
    ASSERT_TRUE(sim.Start(wifisim::ParseScenario(std::string("generation RS9110\n") + kAccessPoint)));
    device::WifiDeviceBus bus;
    NetWifiKit kit(&bus, [](const std::string&) {});
    NetConfig::SetWifiModule(&kit);
    NetConfig::wifi_module_probe();
    ASSERT_EQ(NetConfig::GetWifiModuleName(), "RS9110");
    // Not joined: the module connects to nothing; the create fails.
    ASSERT_EQ(NetConfig::SetServerIP(address.c_str(), 8000), 0);
    EXPECT_EQ(NetConfig::SocketCreate(2, 1, 0), -1);
    EXPECT_EQ(sim.Count("271:" + address + ":8000:refused"), 1);
    NetConfig::SetJoinTarget("Clinic WLAN", "vet pass 99", 2);
    ASSERT_EQ(NetConfig::SetWIFILocalIP("", ""), 0);
    // Off loopback: refused even while joined, by the module too.
    EXPECT_EQ(NetConfig::SetServerIP("192.0.2.1", 8000, 2), -1);  // the program refuses it under a root
    ASSERT_EQ(kit.SetServer("192.0.2.1", 8000, 0), 0);
    EXPECT_EQ(kit.SocketCreate(2, 1, 0), -1);
    EXPECT_EQ(sim.Count("271:192.0.2.1:8000:refused"), 1);
    // Joined, on loopback: the create connects.
    ASSERT_EQ(NetConfig::SetServerIP(address.c_str(), 8000), 0);
    const int fd = NetConfig::SocketCreate(2, 1, 0);
    ASSERT_GE(fd, 1);
    EXPECT_EQ(NetConfig::SocketConnect(fd), 0);
    ASSERT_TRUE(server->Wait([&] { return server->Connections() == 1; }));
    EXPECT_EQ(NetConfig::SocketSend(fd, "UNCOMPRESSED3", 13, 0), 13);
    ASSERT_TRUE(server->Wait([&] { return server->Sent(0) == "START"; }));
    // A receive with room for two bytes: the other three come next, not lost.
    char reply[8] = {0};
    EXPECT_EQ(NetConfig::SocketRecv(fd, reply, 2, 0, 40), 2);
    EXPECT_EQ(NetConfig::SocketRecv(fd, reply + 2, 5, 0, 40), 3);
    EXPECT_STREQ(reply, "START");
    EXPECT_EQ(NetConfig::DMS_Status, 1);
    // Nothing more: the poll budget passes.
    EXPECT_EQ(NetConfig::SocketRecv(fd, reply, 5, 0, 1), -1);
    EXPECT_EQ(NetConfig::SocketClose(fd), 0);
    EXPECT_EQ(sim.Count("272:" + std::to_string(fd)), 1);
    EXPECT_TRUE(server->Wait([&] { return server->PeerClosed(0); }));
    server->Stop();
    NetConfig::SetWifiModule(nullptr);
    sim.Stop();
  });
}

}  // namespace
