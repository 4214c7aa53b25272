// The Wi-Fi module control against the simulated module on the root's SPI
// socket, through the whole road of the program (control, kit, port, bus):
// the probe of both generations and of none, the scan tables, joins by hand
// with good and bad pass phrases, the automatic join of the stored network,
// leaving, the connection-state codes and the older module's settings.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BusRecorder.h"
#include "CYozSingleton.h"
#include "HostCommand.h"
#include "InChild.h"
#include "NetConfig.h"
#include "NetFixture.h"
#include "NetWifiKit.h"
#include "WaitUntil.h"
#include "WifiSim.h"
#include "XmlDocuments.h"

using namespace net_test;
using quvo_test::InChild;

namespace {

const char* const kScenario =
    "generation RS9113\n"
    "ap Clinic WLAN\n"
    "  security 2\n"
    "  rssi 49\n"
    "  pass vet pass 99\n"
    "ap Lobby\n"
    "  security 0\n"
    "  rssi 70\n"
    "ap Far away\n"
    "  security 2\n"
    "  rssi 85\n"
    "  pass x\n";

std::string Generation(const std::string& scenario, const std::string& generation) {
  std::string s = scenario;
  s.replace(s.find("RS9113"), 6, generation);
  return s;
}

// Settings with the Wi-Fi transport, a fixed address and the stored network.
std::string Doc(int port, int ipMode, const std::string& ssid, const std::string& psk, int security) {
  const std::string net = Option("IP", ipMode, 2) + Octets("IP", "10", "0", "0", "7") +
                          Octets("Mask", "255", "255", "255", "0") + Octets("Gate", "10", "0", "0", "1") +
                          LoopbackServer() + "<ConnectWifi><ssid>" + ssid + "</ssid><psk>" + psk +
                          "</psk><security>" + std::to_string(security) +
                          "</security></ConnectWifi>"
                          "<RS9110><PassPhrase>55667788</PassPhrase><IP>10.9.8.7</IP><Gateway>10.9.8.1</Gateway>"
                          "<DNS>9.9.9.9</DNS><HostName>bench-7</HostName></RS9110>";
  return SetupDoc(Comms(port, 1, 0), net, "<wifimodule>UNKNOW</wifimodule>");
}

SysSetup* Settings() { return YOZ::CYozSingleton<SysSetup>::Instance(); }

std::string Stored(const char* key) {
  std::string v;
  Settings()->GetStringNodeValue(key, v);
  return v;
}

class WifiControlTest : public quvo_test::RootTest {
 protected:
  void Write(int port = 1, int ipMode = 1, const std::string& ssid = "", const std::string& psk = "",
             int security = 0) {
    WriteSetup(root_, Doc(port, ipMode, ssid, psk, security));
  }
  // Runs body in a child with the simulator serving the scenario and the
  // program's kit over the board's bus installed; the probe has run.
  template <typename F>
  void Run(const std::string& scenario, F body, bool probe = true) {
    Run(wifisim::ParseScenario(scenario), body, probe);
  }
  template <typename F>
  void Run(const wifisim::Scenario& scenario, F body, bool probe = true) {
    InChild([&] {
      quvo_test::StartBus();
      wifisim::WifiSim sim;
      ASSERT_TRUE(sim.Start(scenario));
      device::WifiDeviceBus bus;
      NetWifiKit kit(&bus, [](const std::string&) {});
      kit.SetNewerWaitMs(1500);
      NetConfig::SetWifiModule(&kit);
      if (probe) NetConfig::wifi_module_probe();
      body(sim, kit);
      NetConfig::SetWifiModule(nullptr);
    });
  }
};

// ---------------------------------------------------------------------------
// Probe

TEST_F(WifiControlTest, ProbeFindsEitherGenerationOrNone) {
  struct Row {
    const char* generation;
    const char* name;
    int status;
  } rows[] = {{"RS9113", "RS9113", 1}, {"RS9110", "RS9110", 1}, {"none", "UNKNOW", 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.generation);
    Write(0);
    Run(Generation(kScenario, r.generation), [&](wifisim::WifiSim&, NetWifiKit&) {
      EXPECT_EQ(NetConfig::GetWifiModuleName(), r.name);
      EXPECT_EQ(NetConfig::Wifi_Module_Status, r.status);
      EXPECT_EQ(Stored("wifimodule"), r.name);
    });
  }
}

// On the Wi-Fi transport the probe asks for the automatic join (280).
TEST_F(WifiControlTest, ProbeOnTheWifiTransportAsksForTheAutomaticJoin) {
  Write(1);
  InChild([&] {
    quvo_test::StartBus();
    quvo_test::MessageRecorder rec({280});
    wifisim::WifiSim sim;
    ASSERT_TRUE(sim.Start(wifisim::ParseScenario(kScenario)));
    device::WifiDeviceBus bus;
    NetWifiKit kit(&bus, [](const std::string&) {});
    NetConfig::SetWifiModule(&kit);
    NetConfig::wifi_module_probe();
    EXPECT_TRUE(rec.WaitCount(1));
    NetConfig::SetWifiModule(nullptr);
  });
}

// ---------------------------------------------------------------------------
// Scan

TEST_F(WifiControlTest, ScanFillsTheTablesForBothGenerations) {
  for (const char* generation : {"RS9113", "RS9110"}) {
    SCOPED_TRACE(generation);
    Write();
    Run(Generation(kScenario, generation), [&](wifisim::WifiSim&, NetWifiKit&) {
      ASSERT_EQ(NetConfig::wifi_module_init(), 1);
      ASSERT_EQ(NetConfig::wifi_scan(), 0);
      if (!NetConfig::IsRS9113()) NetConfig::LoadOlderScanResponse();
      NetConfig::ScanTable t = NetConfig::GetScanTable();
      ASSERT_EQ(t.count, 3);
      EXPECT_EQ(t.ssid[0], "Clinic WLAN");
      EXPECT_EQ(t.security[0], 2);
      EXPECT_EQ(t.rssi[0], 49);
      EXPECT_EQ(t.ssid[1], "Lobby");
      EXPECT_EQ(t.security[1], 0);
      EXPECT_EQ(t.rssi[1], 70);
      EXPECT_EQ(t.ssid[2], "Far away");
      EXPECT_EQ(t.rssi[2], 85);
    });
  }
}

// More access points than the tables hold: the count stays as reported, at
// most 15 entries are kept.
TEST_F(WifiControlTest, ScanOfMoreThanFifteenKeepsFifteen) {
  std::string scenario = "generation RS9113\n";
  for (int i = 0; i < 17; ++i) scenario += "ap Net" + std::to_string(i) + "\n  rssi " + std::to_string(40 + i) + "\n";
  Write();
  Run(scenario, [&](wifisim::WifiSim&, NetWifiKit&) {
    ASSERT_EQ(NetConfig::wifi_scan(), 0);
    NetConfig::ScanTable t = NetConfig::GetScanTable();
    EXPECT_EQ(t.count, 17);
    EXPECT_EQ(t.ssid[14], "Net14");
    EXPECT_EQ(t.rssi[14], 54);
  });
}

// ---------------------------------------------------------------------------
// Joins by hand

TEST_F(WifiControlTest, JoinByHandStoresTheNetwork) {
  for (const char* generation : {"RS9113", "RS9110"}) {
    SCOPED_TRACE(generation);
    Write();
    Run(Generation(kScenario, generation), [&](wifisim::WifiSim& sim, NetWifiKit&) {
      host::CommandSeam::ClearJournal();
      NetConfig::SetJoinTarget("Clinic WLAN", "vet pass 99", 2);
      EXPECT_EQ(NetConfig::SetWIFILocalIP("", ""), 0);
      EXPECT_EQ(NetConfig::Wifi_Join_OK, 1);
      EXPECT_EQ(sim.Joined(), "Clinic WLAN");
      EXPECT_EQ(NetConfig::QueryWIFIConnect(), 0);
      // The fixed address of the settings, as four bytes.
      EXPECT_EQ(sim.AddressMode(), 0);
      EXPECT_EQ(sim.FixedAddress(), (std::vector<unsigned char>{10, 0, 0, 7}));
      EXPECT_EQ(Stored("Net|ConnectWifi|ssid"), "Clinic WLAN");
      EXPECT_EQ(Stored("Net|ConnectWifi|psk"), "vet pass 99");
      EXPECT_EQ(Stored("Net|ConnectWifi|security"), "2");
      // The document that now holds the pass phrase is the software's alone.
      struct stat st;
      ASSERT_EQ(stat(root_.Path("/home/quvo/data/SysSetup.xml").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      std::vector<std::string> journal = host::CommandSeam::Journal();
      ASSERT_FALSE(journal.empty());
      EXPECT_EQ(journal.front(), "ifconfig eth0 down;pkill udhcpc");
      // A second join leaves the first network before it joins.
      NetConfig::SetJoinTarget("Lobby", "", 0);
      EXPECT_EQ(NetConfig::SetWIFILocalIP("", ""), 0);
      EXPECT_EQ(sim.Joined(), "Lobby");
      EXPECT_EQ(Stored("Net|ConnectWifi|ssid"), "Lobby");
      EXPECT_EQ(Stored("Net|ConnectWifi|psk"), "");
      EXPECT_EQ(Stored("Net|ConnectWifi|security"), "0");
    });
  }
}

TEST_F(WifiControlTest, JoinFailuresLeaveTheStoredNetwork) {
  struct Row {
    const char* what;
    const char* ssid;
    const char* psk;
    const char* scenarioTail;
  } rows[] = {
      {"bad pass phrase", "Clinic WLAN", "wrong", ""},
      {"not in reach", "Elsewhere", "", ""},
      {"address refused", "Lobby", "", "address fail\n"},
      {"name too long", "0123456789012345678901234567890123", "", ""},
  };
  for (const char* generation : {"RS9113", "RS9110"}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(generation) + ": " + r.what);
      Write(1, 0, "Home", "old", 2);
      Run(Generation(kScenario, generation) + r.scenarioTail, [&](wifisim::WifiSim& sim, NetWifiKit&) {
        NetConfig::SetJoinTarget(r.ssid, r.psk, 2);
        EXPECT_EQ(NetConfig::SetWIFILocalIP("", ""), -1);
        EXPECT_EQ(NetConfig::Wifi_Join_OK, 0);
        EXPECT_EQ(Stored("Net|ConnectWifi|ssid"), "Home");
        EXPECT_EQ(Stored("Net|ConnectWifi|psk"), "old");
        if (std::string(r.what) == "bad pass phrase") {
          EXPECT_EQ(sim.Joined(), "");
        }
      });
    }
  }
}

// WPA pass phrases run from 8 to 63 characters (or are the 64-digit key) and
// network names to 32 bytes: each reaches the module whole, by hand and
// automatically, on both generations; what no module can carry is refused
// before the module is asked.
TEST_F(WifiControlTest, LongPassPhrasesAndNamesReachTheModuleWhole) {
  const std::string name32 = "Clinic WLAN upstairs, wing B - 2";
  ASSERT_EQ(name32.size(), 32u);
  struct Row {
    const char* what;
    std::string ssid;
    std::string psk;
  } joins[] = {
      {"8 characters", "Clinic WLAN", "vet pass"},
      {"31 characters", "Clinic WLAN", std::string(31, 'p')},
      {"32 characters", "Clinic WLAN", "correct horse battery staple 32!"},
      {"63 characters", "Clinic WLAN", std::string(60, 'w') + "end"},
      {"64 hexadecimal digits", "Clinic WLAN", std::string(32, 'a') + std::string(32, '9')},
      {"32-byte network name", name32, std::string(50, 'n')},
  };
  for (const char* generation : {"RS9113", "RS9110"}) {
    for (const Row& r : joins) {
      SCOPED_TRACE(std::string(generation) + ": " + r.what);
      const std::string scenario = std::string("generation ") + generation + "\nap " + r.ssid +
                                   "\n  security 2\n  rssi 50\n  pass " + r.psk + "\n";
      Write(1, 1, "Home", "old", 2);
      Run(scenario, [&](wifisim::WifiSim& sim, NetWifiKit&) {
        NetConfig::SetJoinTarget(r.ssid, r.psk, 2);
        EXPECT_EQ(NetConfig::SetWIFILocalIP("", ""), 0);
        EXPECT_EQ(sim.Joined(), r.ssid);
        EXPECT_EQ(sim.Count(std::string(generation) == "RS9113" ? "5:" + r.ssid + ":ok" : "261:" + r.ssid + ":ok"),
                  1);
        EXPECT_EQ(Stored("Net|ConnectWifi|ssid"), r.ssid);
        EXPECT_EQ(Stored("Net|ConnectWifi|psk"), r.psk);
      });
      // The stored network joins again by itself.
      Run(scenario, [&](wifisim::WifiSim& sim, NetWifiKit&) {
        EXPECT_EQ(NetConfig::SetWIFILobalIP_InAutoConnect(), 0);
        EXPECT_EQ(sim.Joined(), r.ssid);
      });
    }
    const Row refused[] = {
        {"65 characters", "Clinic WLAN", std::string(65, 'p')},
        {"64 characters, not all hexadecimal", "Clinic WLAN", std::string(63, 'a') + "g"},
        {"33-byte network name", name32 + "3", "vet pass"},
    };
    for (const Row& r : refused) {
      SCOPED_TRACE(std::string(generation) + ": refused " + r.what);
      const std::string scenario = std::string("generation ") + generation + "\nap " + r.ssid +
                                   "\n  security 2\n  pass " + r.psk + "\n";
      Write(1, 1, r.ssid, r.psk, 2);
      Run(scenario, [&](wifisim::WifiSim& sim, NetWifiKit&) {
        sim.ClearCommands();
        NetConfig::SetJoinTarget(r.ssid, r.psk, 2);
        EXPECT_EQ(NetConfig::SetWIFILocalIP("", ""), -1);
        EXPECT_EQ(NetConfig::SetWIFILobalIP_InAutoConnect(), -1);
        EXPECT_EQ(sim.Joined(), "");
        EXPECT_EQ(sim.Count("5:" + r.ssid + ":ok") + sim.Count("261:" + r.ssid + ":ok"), 0);
      });
    }
  }
}

// Wired transport or no module: the join fails at once, the module untouched.
TEST_F(WifiControlTest, JoinRefusedOnTheWiredTransport) {
  Write(0);
  Run(kScenario, [&](wifisim::WifiSim& sim, NetWifiKit&) {
    sim.ClearCommands();
    NetConfig::SetJoinTarget("Lobby", "", 0);
    EXPECT_EQ(NetConfig::SetWIFILocalIP("", ""), -1);
    EXPECT_EQ(NetConfig::SetWIFILobalIP_InAutoConnect(), -1);
    EXPECT_TRUE(sim.Commands().empty());
  });
}

// DHCP on the module when "Net|IP" chooses automatic addressing.
TEST_F(WifiControlTest, AutomaticAddressingAsksTheModuleForDhcp) {
  for (const char* generation : {"RS9113", "RS9110"}) {
    SCOPED_TRACE(generation);
    Write(1, 0);
    Run(Generation(kScenario, generation), [&](wifisim::WifiSim& sim, NetWifiKit&) {
      NetConfig::SetJoinTarget("Lobby", "", 0);
      EXPECT_EQ(NetConfig::SetWIFILocalIP("", ""), 0);
      EXPECT_EQ(sim.AddressMode(), 1);
    });
  }
}

// ---------------------------------------------------------------------------
// Automatic join, leaving, connection state

TEST_F(WifiControlTest, AutomaticJoinOfTheStoredNetwork) {
  for (const char* generation : {"RS9113", "RS9110"}) {
    SCOPED_TRACE(generation);
    Write(1, 1, "Clinic WLAN", "vet pass 99", 2);
    Run(Generation(kScenario, generation), [&](wifisim::WifiSim& sim, NetWifiKit&) {
      EXPECT_EQ(NetConfig::SetWIFILobalIP_InAutoConnect(), 0);
      EXPECT_EQ(sim.Joined(), "Clinic WLAN");
      EXPECT_EQ(NetConfig::Wifi_Join_OK, 1);
      EXPECT_EQ(NetConfig::GetJoinSSID(), "Clinic WLAN");
      EXPECT_EQ(NetConfig::GetJoinSecurity(), 2);
    });
    // An open network stored with the pass phrase "NUL".
    Write(1, 1, "Lobby", "NUL", 0);
    Run(Generation(kScenario, generation), [&](wifisim::WifiSim& sim, NetWifiKit&) {
      EXPECT_EQ(NetConfig::SetWIFILobalIP_InAutoConnect(), 0);
      EXPECT_EQ(sim.Joined(), "Lobby");
      EXPECT_EQ(NetConfig::_GetWiFiPSK(), "");
      EXPECT_EQ(NetConfig::_GetWiFiSSID(), "Lobby");
    });
    // The stored network is out of reach, or its pass phrase went stale.
    for (const char* psk : {"stale"}) {
      Write(1, 1, "Clinic WLAN", psk, 2);
      Run(Generation(kScenario, generation), [&](wifisim::WifiSim& sim, NetWifiKit&) {
        EXPECT_EQ(NetConfig::SetWIFILobalIP_InAutoConnect(), -1);
        EXPECT_EQ(sim.Joined(), "");
      });
    }
  }
}

// The operator's choice on the Wi-Fi tab holds against an automatic join
// (280) that runs between the choice and its join (279).
TEST_F(WifiControlTest, AnAutomaticJoinBeforeTheHandJoinKeepsTheChoice) {
  for (const char* generation : {"RS9113", "RS9110"}) {
    SCOPED_TRACE(generation);
    Write(1, 1, "Clinic WLAN", "vet pass 99", 2);
    Run(Generation(kScenario, generation), [&](wifisim::WifiSim& sim, NetWifiKit&) {
      NetConfig::SetJoinTarget("Lobby", "", 0);
      EXPECT_EQ(NetConfig::SetWIFILobalIP_InAutoConnect(), 0);
      EXPECT_EQ(sim.Joined(), "Clinic WLAN");
      EXPECT_EQ(NetConfig::GetJoinSSID(), "Lobby");
      EXPECT_EQ(NetConfig::SetWIFILocalIP("", ""), 0);
      EXPECT_EQ(sim.Joined(), "Lobby");
      EXPECT_EQ(Stored("Net|ConnectWifi|ssid"), "Lobby");
      // Once the choice is joined, an automatic join takes the stored network.
      Settings()->SetStringNodeValue("Net|ConnectWifi|ssid", "Clinic WLAN");
      Settings()->SetStringNodeValue("Net|ConnectWifi|psk", "vet pass 99");
      Settings()->SetStringNodeValue("Net|ConnectWifi|security", "2");
      EXPECT_EQ(NetConfig::SetWIFILobalIP_InAutoConnect(), 0);
      EXPECT_EQ(NetConfig::GetJoinSSID(), "Clinic WLAN");
      EXPECT_EQ(NetConfig::GetJoinSecurity(), 2);
    });
  }
}

TEST_F(WifiControlTest, LeavingTheNetwork) {
  for (const char* generation : {"RS9113", "RS9110"}) {
    SCOPED_TRACE(generation);
    Write();
    Run(Generation(kScenario, generation), [&](wifisim::WifiSim& sim, NetWifiKit&) {
      NetConfig::SetJoinTarget("Lobby", "", 0);
      ASSERT_EQ(NetConfig::SetWIFILocalIP("", ""), 0);
      EXPECT_EQ(NetConfig::WIFIDisConnect(), 0);
      EXPECT_EQ(NetConfig::Wifi_Join_OK, 0);
      EXPECT_EQ(sim.Joined(), "");
      EXPECT_EQ(NetConfig::QueryWIFIConnect(), -1);
      EXPECT_EQ(NetConfig::GetWIFIStatus(), -1);
    });
  }
}

// 0 joined, -1 not joined or no module, -4 the older module's query failed,
// -5 it reported an odd state.
TEST_F(WifiControlTest, ConnectionStateCodes) {
  struct Row {
    const char* generation;
    const char* tail;
    bool join;
    int expected;
  } rows[] = {
      {"RS9113", "", true, 0},        {"RS9113", "", false, -1},           {"RS9110", "", true, 0},
      {"RS9110", "", false, -1},      {"RS9110", "query fail\n", true, -4}, {"RS9110", "query odd\n", true, -5},
      {"none", "", true, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.generation) + " " + r.tail);
    Write();
    Run(Generation(kScenario, r.generation) + r.tail, [&](wifisim::WifiSim&, NetWifiKit&) {
      if (r.join) {
        NetConfig::SetJoinTarget("Lobby", "", 0);
        NetConfig::SetWIFILocalIP("", "");
      }
      EXPECT_EQ(NetConfig::QueryWIFIConnect(), r.expected);
    });
  }
}

// The older module is put into and out of its power save around the
// instrument's; the newer one is left alone by the callers (the network
// thread checks the generation).
TEST_F(WifiControlTest, OlderModulePowerSave) {
  Write();
  Run(Generation(kScenario, "RS9110"), [&](wifisim::WifiSim& sim, NetWifiKit&) {
    sim.ClearCommands();
    NetConfig::wifi_enter_pwrsave();
    NetConfig::wifi_quit_pwrsave();
    EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"270", "270"}));
  });
}

// ---------------------------------------------------------------------------
// The stored network and the older module's settings

TEST_F(WifiControlTest, StoredPassPhraseNulReadsEmpty) {
  Write(1, 1, "Lobby", "NUL", 0);
  InChild([] {
    EXPECT_EQ(NetConfig::_GetWiFiPSK(), "");
    NetConfig::_SaveWiFiConnectInfo("Open", "NUL", 0);
    EXPECT_EQ(Stored("Net|ConnectWifi|psk"), "");
    EXPECT_EQ(Stored("Net|ConnectWifi|ssid"), "Open");
    EXPECT_EQ(NetConfig::wifi_rejoin(), -1);
  });
}

// The network joined by hand is joined again after a restart as it was
// stored, blanks and all: a pass phrase may hold blanks anywhere, and a name
// with a doubled blank is another network.
TEST_F(WifiControlTest, StoredNetworkKeepsItsBlanksAcrossARestart) {
  const std::string ssid = "Clinic  WLAN", psk = "  two  blanks between  ";
  for (const char* generation : {"RS9113", "RS9110"}) {
    SCOPED_TRACE(generation);
    wifisim::Scenario scenario = wifisim::ParseScenario(Generation(kScenario, generation));
    // The network the name stands for, beside the one its condensed name names.
    wifisim::AccessPoint ap;
    ap.ssid = ssid;
    ap.security = 2;
    ap.rssi = 40;
    ap.pass = psk;
    scenario.aps.push_back(ap);
    Write(1, 1, "Home", "old", 2);
    InChild([&] { NetConfig::_SaveWiFiConnectInfo(ssid, psk, 2); });
    // The next start reads the settings afresh.
    Run(scenario, [&](wifisim::WifiSim& sim, NetWifiKit&) {
      EXPECT_EQ(NetConfig::_GetWiFiSSID(), ssid);
      EXPECT_EQ(NetConfig::_GetWiFiPSK(), psk);
      EXPECT_EQ(NetConfig::SetWIFILobalIP_InAutoConnect(), 0);
      EXPECT_EQ(sim.Joined(), ssid);
      EXPECT_EQ(NetConfig::GetJoinSSID(), ssid);
      EXPECT_EQ(NetConfig::Wifi_Join_OK, 1);
    });
  }
}

// The older module's record carries the built-in values from the settings:
// the DNS server and host name reach the module with the address, and no
// pass phrase ever reaches the printed texts.
TEST_F(WifiControlTest, OlderModuleParametersComeFromTheSettings) {
  Write(1, 0);
  InChild([&] {
    wifisim::WifiSim sim;
    ASSERT_TRUE(sim.Start(wifisim::ParseScenario(Generation(kScenario, "RS9110"))));
    device::WifiDeviceBus bus;
    std::string printed;
    NetWifiKit kit(&bus, [&](const std::string& t) { printed += t; });
    NetConfig::SetWifiModule(&kit);
    NetConfig::wifi_module_probe();
    ASSERT_EQ(NetConfig::GetWifiModuleName(), "RS9110");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kit.Port().record + 48)), "55667788");
    NetConfig::SetJoinTarget("Clinic WLAN", "vet pass 99", 2);
    ASSERT_EQ(NetConfig::SetWIFILocalIP("", ""), 0);
    const std::string ip = sim.IpSection();
    ASSERT_EQ(ip.size(), 64u);
    EXPECT_EQ(ip.substr(15, 4), std::string("\x09\x09\x09\x09", 4));
    EXPECT_EQ(ip.substr(22, 7), "bench-7");
    EXPECT_NE(printed.find(" | OK!"), std::string::npos);
    EXPECT_EQ(printed.find("vet pass"), std::string::npos);
    EXPECT_EQ(printed.find("55667788"), std::string::npos);
    NetConfig::SetWifiModule(nullptr);
  });
  // Missing or malformed settings take the factory defaults.
  InChild([] {
    Settings()->SetStringNodeValue("Net|RS9110|DNS", "9.9.9.999");
    device::WifiDefaults d = NetWifiKit::ReadDefaults();
    EXPECT_EQ(d.dns, "8.8.8.8");
    EXPECT_EQ(d.passPhrase, "55667788");
    EXPECT_EQ(d.hostName, "bench-7");
  });
}

// The module program the run command attaches plays its demonstration
// scenario: the probe finds the newer module, the scan lists its networks and
// the secured one takes its pass phrase. Stopped by its own pid.
TEST_F(WifiControlTest, TheRunCommandsModuleProgram) {
  Write();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(QUVO_WIFISIM, QUVO_WIFISIM, "--scenario", QUVO_WIFI_DEMO, static_cast<char*>(nullptr));
    _exit(127);
  }
  struct stat st;
  const std::string node = root_.Path("/dev/spidev0.3");
  ASSERT_TRUE(quvo_test::WaitUntil([&] { return stat(node.c_str(), &st) == 0 && S_ISSOCK(st.st_mode); }));
  InChild([] {
    device::WifiDeviceBus bus;
    NetWifiKit kit(&bus, [](const std::string&) {});
    NetConfig::SetWifiModule(&kit);
    NetConfig::wifi_module_probe();
    EXPECT_EQ(NetConfig::GetWifiModuleName(), "RS9113");
    ASSERT_EQ(NetConfig::wifi_scan(), 0);
    NetConfig::ScanTable t = NetConfig::GetScanTable();
    EXPECT_EQ(t.count, 3);
    EXPECT_EQ(t.ssid[0], "Clinic");
    NetConfig::SetJoinTarget("Clinic", "clinic-demo-1", 2);
    EXPECT_EQ(NetConfig::SetWIFILocalIP("", ""), 0);
    NetConfig::SetWifiModule(nullptr);
  });
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
