// The settings the network layer reads (transport, connection kind, protocol,
// the four addresses), the wired socket layer against loopback peers, the
// heartbeat on a dead connection, and the link-state checks with their flags.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

#include "BusRecorder.h"
#include "CYozSingleton.h"
#include "HostFault.h"
#include "InChild.h"
#include "NetConfig.h"
#include "NetFixture.h"
#include "XmlDocuments.h"

using namespace net_test;
using quvo_test::InChild;

namespace {

class NetConfigTest : public quvo_test::RootTest {};

const std::string kNotConnect("NETWORK_NOT_CONNECT", 20);

// ---------------------------------------------------------------------------
// Transport, connection kind, protocol

struct OptionCase {
  int option;  // -1: the three keys are missing
  int mode, type, protocol, lockedFrom1, lockedFrom2;
};

TEST_F(NetConfigTest, OptionGettersAndTheFrozenTransport) {
  const OptionCase cases[] = {
      {-1, 1, 1, 1, 1, 2},  // unreadable: defaults, the frozen transport kept
      {0, 1, 2, 1, 1, 1},
      {1, 2, 1, 2, 2, 2},
      {2, 1, 1, 1, 1, 1},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE("option " + std::to_string(c.option));
    WriteSetup(root_, SetupDoc(c.option < 0 ? std::string() : Comms(c.option, c.option, c.option), ""));
    InChild([&] {
      EXPECT_EQ(NetConfig::GetSocketMode(), c.mode);
      EXPECT_EQ(NetConfig::_m_iMode, c.mode);
      EXPECT_EQ(NetConfig::GetSocketConnectType(), c.type);
      EXPECT_EQ(NetConfig::_m_iType, c.type);
      EXPECT_EQ(NetConfig::GetSocketProtocol(), c.protocol);
      EXPECT_EQ(NetConfig::_m_iProtocol, c.protocol);
      NetConfig::_m_lockMode = 1;
      NetConfig::EnterLockSocketMode();
      EXPECT_EQ(NetConfig::GetLockSocketMode(), c.lockedFrom1);
      NetConfig::_m_lockMode = 2;
      NetConfig::EnterLockSocketMode();
      EXPECT_EQ(NetConfig::GetLockSocketMode(), c.lockedFrom2);
    });
  }
}

// The settings are read on every call: a change takes effect at the next one.
TEST_F(NetConfigTest, TransportFollowsTheSettingFromCallToCall) {
  WriteSetup(root_, SetupDoc(Comms(0, 1, 0), ""));
  InChild([] {
    EXPECT_EQ(NetConfig::GetSocketMode(), 1);
    YOZ::CYozSingleton<SysSetup>::Instance()->SetCurOptIndex("Communications|port", 1);
    EXPECT_EQ(NetConfig::GetSocketMode(), 2);
  });
}

// ---------------------------------------------------------------------------
// Addresses

TEST_F(NetConfigTest, AddressGettersFillMissingOctetsFromTheDefault) {
  WriteSetup(root_, SetupDoc("", Octets("Mask", "255", "255", "252", "0") + Octets("Gate", "10", "", "0", "1") +
                                     "<IP1>172</IP1><IP2>16</IP2>" +
                                     "<DMIP><IP1>10</IP1><IP2>1</IP2><IP4>9</IP4></DMIP>" +
                                     "<DefaultIP>192.168.77.100</DefaultIP>"));
  InChild([] {
    std::string a, b, c, d;
    EXPECT_EQ(NetConfig::GetDMIPSet(a, b, c, d), "10.1.77.9");
    EXPECT_EQ(c, "77");
    EXPECT_EQ(NetConfig::GetMaskSet(a, b, c, d), "255.255.252.0");
    EXPECT_EQ(d, "0");
    // An empty octet stays empty: two dots in a row.
    EXPECT_EQ(NetConfig::GetGatewaySet(a, b, c, d), "10..0.1");
    EXPECT_EQ(b, "");
    EXPECT_EQ(NetConfig::GetLocalIPSet(a, b, c, d), "172.16.77.100");
    EXPECT_FALSE(NetConfig::IsDottedIPv4(NetConfig::GetGatewaySet(a, b, c, d)));
  });
}

TEST_F(NetConfigTest, DefaultAddressAndPortWhenTheirSettingsAreUnreadable) {
  WriteSetup(root_, SetupDoc("", "<DefaultIP>not an address</DefaultIP>"));
  InChild([] {
    std::string a, b, c, d;
    std::string text = NetConfig::GetDMIPSet(a, b, c, d);
    EXPECT_TRUE(NetConfig::IsDottedIPv4(text)) << text;
    EXPECT_EQ(a, "192");
    EXPECT_EQ(b, "168");
    EXPECT_EQ(NetConfig::GetDMPort(), 8000);
  });
}

TEST_F(NetConfigTest, DottedAddressCheck) {
  struct Row {
    const char* text;
    bool ok;
  } rows[] = {{"127.0.0.1", true},   {"0.0.0.0", true},       {"255.255.255.255", true}, {"192.168.1.256", false},
              {"1.2.3", false},      {"1.2.3.4.5", false},    {"1..3.4", false},         {"1.2.3.4 ", false},
              {"1;reboot.2.3.4", false}, {"1.2.3.1;reboot", false}, {"0001.2.3.4", false},  {"", false},
              {"a.b.c.d", false},    {"-1.2.3.4", false}};
  for (const Row& r : rows) EXPECT_EQ(NetConfig::IsDottedIPv4(r.text), r.ok) << r.text;
}

// ---------------------------------------------------------------------------
// Wired sockets

TEST_F(NetConfigTest, ServerOutsideLoopbackIsRefusedUnderARoot) {
  WriteSetup(root_, SetupDoc(Comms(0, 0, 0), LoopbackServer()));
  InChild([] {
    EXPECT_EQ(NetConfig::SetServerIP("192.168.1.10", 8000), -1);
    EXPECT_EQ(NetConfig::SetServerIP("127.0.0.1", 8000), 0);
  });
}

// The refusal is said once per address change, not at every transfer or
// probe that asks again with the same address.
TEST_F(NetConfigTest, RefusedServerAddressIsSaidOncePerChange) {
  WriteSetup(root_, SetupDoc(Comms(0, 0, 0), LoopbackServer()));
  InChild([] {
    auto said = [&](const char* address, int times) {
      // What the refusal means to a person running the program on a PC.
      const std::string line = std::string("network: data manager ") + address +
                               " not contacted: on a PC only servers on this machine are reached (set its address to "
                               "127.0.0.1 on the network page to use one here)\n";
      testing::internal::CaptureStderr();
      for (int i = 0; i < times; ++i) EXPECT_EQ(NetConfig::SetServerIP(address, 8000), -1);
      const std::string text = testing::internal::GetCapturedStderr();
      size_t n = 0;
      for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(said("192.168.1.10", 5), 1u);
    EXPECT_EQ(said("192.168.1.10", 3), 0u);
    EXPECT_EQ(said("192.168.1.11", 3), 1u);
    // A usable address between: the refused one is news again.
    EXPECT_EQ(NetConfig::SetServerIP("127.0.0.1", 8000), 0);
    EXPECT_EQ(said("192.168.1.11", 2), 1u);
  });
}

// In a network namespace of the test's own any address may be used.
TEST_F(NetConfigTest, ServerOutsideLoopbackIsAllowedInANamespaceOfItsOwn) {
  WriteSetup(root_, SetupDoc(Comms(0, 0, 0), LoopbackServer()));
  InChild([] {
    if (unshare(CLONE_NEWNET) != 0) {
      std::printf("no network namespace can be made here; case skipped\n");
      return;
    }
    EXPECT_EQ(NetConfig::SetServerIP("10.1.2.3", 8000), 0);
  });
}

// The older module takes the port as given and a local port of 9000 to 9999.
TEST_F(NetConfigTest, OlderModuleServerAddress) {
  WriteSetup(root_, SetupDoc(Comms(1, 1, 0), LoopbackServer()));
  InChild([] {
    struct Module : ScriptedWifi {
      int local = 0;
      int SetServer(const char* address, int port, int localPort) override {
        local = localPort;
        return ScriptedWifi::SetServer(address, port, localPort);
      }
    } wifi;
    NetConfig::SetWifiModule(&wifi);
    NetConfig::wifi_module_probe();
    EXPECT_EQ(NetConfig::SetServerIP("127.0.0.1", 8123), 0);
    EXPECT_EQ(wifi.calls.back(), "server 127.0.0.1:8123");
    EXPECT_GE(wifi.local, 9000);
    EXPECT_LE(wifi.local, 9999);
    EXPECT_EQ(NetConfig::SetServerIP("192.168.1.10", 8000), -1);  // not loopback under a root
    EXPECT_EQ(NetConfig::SocketCreate(2, 1, 0), 7);
    EXPECT_EQ(NetConfig::fd_wifi, 7);
    EXPECT_EQ(NetConfig::SocketConnect(7), 0);
    NetConfig::SetWifiModule(nullptr);
  });
}

TEST_F(NetConfigTest, SocketLayerCallingOrderAgainstALoopbackServer) {
  Listener server;
  WriteSetup(root_, SetupDoc(Comms(0, 0, 0), LoopbackServer(server.port())));
  InChild([&] {
    std::string address = NetConfig::GetDMIPSet();
    ASSERT_EQ(NetConfig::SetServerIP(address.c_str(), NetConfig::GetDMPort()), 0);
    int h = NetConfig::SocketCreate(2, 1, 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(NetConfig::fd_lan, h);
    EXPECT_EQ(NetConfig::SocketSetOpt(h, 20, 2), 0);
    struct timeval tv = {};
    socklen_t len = sizeof tv;
    ASSERT_EQ(getsockopt(h, SOL_SOCKET, SO_RCVTIMEO, &tv, &len), 0);
    EXPECT_EQ(tv.tv_sec, 2);
    ASSERT_EQ(NetConfig::SocketConnect(h), 0);
    EXPECT_EQ(NetConfig::SocketSend(h, "abc", 3, 0), 3);
    EXPECT_EQ(NetConfig::SocketClose(h), 0);
  });
}

// The peer accepted and went away: a send fails with -1, the link is marked
// down on the status bar and the process lives on (no SIGPIPE handler here).
TEST_F(NetConfigTest, HeartbeatOnAClosedConnectionMarksTheLinkDown) {
  Listener server;
  WriteSetup(root_, SetupDoc(Comms(0, 1, 0), LoopbackServer(server.port())));
  InChild([&] {
    quvo_test::StartBus();
    quvo_test::MessageRecorder rec({293});
    ASSERT_EQ(NetConfig::SetServerIP("127.0.0.1", server.port()), 0);
    int h = NetConfig::SocketCreate(2, 1, 0);
    NetConfig::SocketSetOpt(h, 20, 2);
    ASSERT_EQ(NetConfig::SocketConnect(h), 0);
    server.AcceptAndClose();
    char byte;
    EXPECT_EQ(NetConfig::SocketRecv(h, &byte, 1, 0, 2), 0);  // the peer's close
    NetConfig::Net_DM_OK = 1;
    g_tcp_recv_flag = 0;
    int first = NetConfig::SendHeartPack(h);
    int second = first == 3 ? NetConfig::SendHeartPack(h) : first;
    EXPECT_EQ(second, -1);
    EXPECT_EQ(NetConfig::Net_DM_OK, 0);
    EXPECT_EQ(NetConfig::DMS_Status, 0);
    EXPECT_EQ(g_tcp_recv_flag, 1);
    ASSERT_TRUE(rec.WaitCount(1));
    EXPECT_EQ(rec.Payloads().back(), kNotConnect);
    NetConfig::SocketClose(h);
  });
}

TEST_F(NetConfigTest, LinkMessagesCarryTheirTexts) {
  WriteSetup(root_, SetupDoc("", ""));
  InChild([] {
    quvo_test::StartBus();
    quvo_test::MessageRecorder rec({159, 293});
    NetConfig::SetNetStatusToUp();
    EXPECT_EQ(NetConfig::Net_DM_OK, 1);
    NetConfig::SetNetStatusToDown();
    EXPECT_EQ(NetConfig::Net_DM_OK, 0);
    NetConfig::SetWifiStatusToRemove();
    ASSERT_TRUE(rec.WaitCount(3));
    EXPECT_EQ(rec.Payloads(), (std::vector<std::string>{std::string("NETWORK_CONNECT", 16), kNotConnect,
                                                        std::string("remove", 7)}));
  });
}

TEST_F(NetConfigTest, ServerReachabilityOnLoopback) {
  WriteSetup(root_, SetupDoc(Comms(0, 0, 0), LoopbackServer()));
  InChild([&] {
    Listener server;
    YOZ::CYozSingleton<SysSetup>::Instance()->SetNumericalNodeValue<int>("Net|DMIP|Port", server.port());
    char lo[] = "lo", none[] = "nosuch0";
    EXPECT_EQ(NetConfig::QueryConnectDM(lo), 1);
    EXPECT_EQ(NetConfig::QueryConnectDM(none), -1);
    server.Close();
    EXPECT_EQ(NetConfig::QueryConnectDM(lo), 0);  // refused
  });
}

// ---------------------------------------------------------------------------
// Link state

TEST_F(NetConfigTest, CableLinkCountsAsUpWhenTheNodeIsMissing) {
  WriteSetup(root_, SetupDoc("", ""));
  InChild([] {
    NetConfig::_m_lockMode = 1;
    NetConfig::Wifi_Join_OK = 1;
    EXPECT_EQ(NetConfig::GetNetworkLinkStatus(), 0);
    EXPECT_EQ(NetConfig::GetNetworkStatus(), 0);
    EXPECT_EQ(NetConfig::Wifi_Join_OK, 0);
    host::fault::Arm("cable-link", 1, 2);
    EXPECT_NE(NetConfig::GetNetworkLinkStatus(), 0);
    EXPECT_EQ(NetConfig::GetNetworkStatus(), -1);
    host::fault::Clear();
  });
}

// The module's join state and the thread's join flag are two flags: a failed
// Wi-Fi check clears the first and leaves the second.
TEST_F(NetConfigTest, WifiJoinStateAndConnectFlagMoveIndependently) {
  WriteSetup(root_, SetupDoc(Comms(1, 1, 0), ""));
  InChild([] {
    ScriptedWifi wifi;
    NetConfig::SetWifiModule(&wifi);
    NetConfig::wifi_module_probe();
    NetConfig::_m_lockMode = 2;
    NetConfig::wifi_Connect_OK = 1;
    NetConfig::Wifi_Join_OK = 1;
    wifi.query = -1;
    EXPECT_EQ(NetConfig::GetNetworkStatus(), -1);
    EXPECT_EQ(NetConfig::Wifi_Join_OK, 0);
    EXPECT_EQ(NetConfig::wifi_Connect_OK, 1);
    EXPECT_EQ(NetConfig::DMS_Status, 0);
    // The older module's failed status query counts as joined.
    wifi.query = -4;
    EXPECT_EQ(NetConfig::GetNetworkStatus(), 0);
    EXPECT_EQ(NetConfig::Wifi_Join_OK, 1);
    NetConfig::wifi_Connect_OK = 0;
    EXPECT_EQ(NetConfig::Wifi_Join_OK, 1);
    NetConfig::SetWifiModule(nullptr);
  });
}

TEST_F(NetConfigTest, WifiFormsFailWithoutAModule) {
  WriteSetup(root_, SetupDoc(Comms(1, 1, 0), LoopbackServer()));
  InChild([] {
    NetConfig::wifi_module_probe();
    EXPECT_EQ(NetConfig::GetWifiModuleName(), "UNKNOW");
    EXPECT_EQ(NetConfig::Wifi_Module_Status, 0);
    EXPECT_EQ(NetConfig::wifi_module_init(), 0);
    EXPECT_EQ(NetConfig::QueryWIFIConnect(), -1);
    EXPECT_EQ(NetConfig::WIFIDisConnect(), -1);
    EXPECT_EQ(NetConfig::SetWIFILobalIP_InAutoConnect(), -1);
    EXPECT_LT(NetConfig::SocketCreate(2, 1, 0), 0);
    EXPECT_EQ(NetConfig::SocketSend(7, "x", 1, 0), -1);
    EXPECT_EQ(NetConfig::SocketSetOpt(7, 20, 2), 0);  // nothing to set on Wi-Fi
  });
}

TEST_F(NetConfigTest, StartValues) {
  WriteSetup(root_, SetupDoc("", ""));
  InChild([] {
    EXPECT_EQ(NetConfig::wifi_module, "unknow");
    EXPECT_EQ(NetConfig::DMS_Status, 1);
    EXPECT_EQ(g_tcp_recv_flag, 1);
    EXPECT_EQ(socket_dev_fd, -1);
    EXPECT_EQ(sizeof socket_tmp_buff, 1001u);
    EXPECT_EQ(NetConfig::GetLockSocketMode(), 0);
  });
}

// The newer module: a delivery after a send is returned and copied exactly; a
// second receive without a send waits for the next delivery (two answers in a
// row are both read); a delivery longer than the buffer is read on by the
// next receive; no delivery gives -1; a flag standing with nothing delivered
// (a failed heartbeat) returns 0 at once.
TEST_F(NetConfigTest, Rs9113ReceivePumpsTheDriverUntilItDelivers) {
  WriteSetup(root_, SetupDoc(Comms(1, 1, 0), LoopbackServer()));
  InChild([] {
    ScriptedWifi wifi;
    wifi.name = "RS9113";
    NetConfig::SetWifiModule(&wifi);
    NetConfig::wifi_module_probe();
    ASSERT_TRUE(NetConfig::IsRS9113());
    EXPECT_EQ(NetConfig::SetServerIP("127.0.0.1", 9999), 0);
    EXPECT_EQ(wifi.calls.back(), "server 127.0.0.1:8000");
    EXPECT_EQ(NetConfig::SocketSend(7, "hi", 2, 0), 2);
    EXPECT_EQ(g_tcp_recv_flag, 0);
    wifi.delivery = "seventeen bytes!!";
    char buffer[1000];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(NetConfig::SocketRecv(7, buffer, 1000, 0, 2), 17);
    EXPECT_EQ(std::string(buffer, 18), std::string("seventeen bytes!!x"));
    EXPECT_EQ(NetConfig::SocketRecv(7, buffer, 1000, 0, 2), -1);
    wifi.delivery = "SUCCESS";
    EXPECT_EQ(NetConfig::SocketRecv(7, buffer, 1000, 0, 2), 7);
    EXPECT_EQ(std::string(buffer, 7), "SUCCESS");
    wifi.delivery = "CONTINUESUCCESS";
    EXPECT_EQ(NetConfig::SocketRecv(7, buffer, 8, 0, 2), 8);
    EXPECT_EQ(std::string(buffer, 8), "CONTINUE");
    EXPECT_EQ(NetConfig::SocketRecv(7, buffer, 1000, 0, 2), 7);
    EXPECT_EQ(std::string(buffer, 7), "SUCCESS");
    g_tcp_recv_flag = 1;
    EXPECT_EQ(NetConfig::SocketRecv(7, buffer, 1000, 0, 2), 0);
    NetConfig::SocketSend(7, "hi", 2, 0);
    EXPECT_EQ(NetConfig::SocketRecv(7, buffer, 1000, 0, 2), -1);
    NetConfig::SetWifiModule(nullptr);
  });
}

}  // namespace
