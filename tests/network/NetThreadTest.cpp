// The network thread on a live bus: its subscriptions, power save (every
// message but 289 dropped), the flag resets of 304 and 305, messages that do
// nothing, the wired-address check of 294 with an injected conflict prober,
// and the Wi-Fi requests with and without a module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "BusRecorder.h"
#include "CYozSingleton.h"
#include "HostCommand.h"
#include "InChild.h"
#include "NetConfig.h"
#include "NetFixture.h"
#include "NetThread.h"
#include "XmlDocuments.h"

using namespace net_test;
using quvo_test::InChild;
using quvo_test::MessageRecorder;

namespace {

std::string T(const char* text) { return std::string(text, std::strlen(text) + 1); }

// The thread and a recorder of everything it answers with, in a child of
// its own per case.
class Harness {
 public:
  Harness()
      : rec_({0, 50, 159, 290, 293, 304, 305, 307, 308, 309}) {
    thread_ = new NetThread();
    thread_->StartThread();
  }
  void Post(int id, const std::string& payload = std::string()) {
    YOZ::CYozMessageCenter::SendMessage(id, static_cast<unsigned>(payload.size()),
                                        payload.empty() ? nullptr : payload.data());
  }
  // Posts id and waits until n messages more than before were recorded.
  bool PostAndWait(int id, size_t more) {
    size_t before = rec_.Count();
    Post(id);
    return rec_.WaitCount(before + more);
  }
  // Everything posted before has been handled once a power-save round trip
  // (288 answered by 290, 289 by 304) comes back.
  void Settle() {
    size_t before = rec_.Count();
    Post(288);
    Post(289);
    ASSERT_TRUE(quvo_test::WaitFor([&] { return rec_.Count(290) > 0 && rec_.Count(304) > 0 && rec_.Count() >= before + 2; }));
  }
  MessageRecorder& rec() { return rec_; }
  SysSetup* setup() { return YOZ::CYozSingleton<SysSetup>::Instance(); }
  void Comms(int port, int mode) {
    setup()->SetCurOptIndex("Communications|port", port);
    setup()->SetCurOptIndex("Communications|mode", mode);
  }

 private:
  MessageRecorder rec_;
  NetThread* thread_;  // lives until the child ends, as on the instrument
};

class NetThreadTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    WriteSetup(root_, SetupDoc(net_test::Comms(0, 1, 0),
                               Option("IP", 1, 2) + Octets("IP", "192", "168", "7", "20") + LoopbackServer()));
    root_.Write("/home/quvo/data/SystemConfig.xml",
                "<?xml version=\"1.0\" ?>\n<SystemConfig><Net><MAC>02:00:00:00:00:01</MAC></Net></SystemConfig>\n");
  }
};

template <typename F>
void Case(F body) {
  InChild([&] {
    quvo_test::StartBus();
    Harness h;
    body(h);
  });
}

TEST_F(NetThreadTest, SubscribesExactlyItsTwentyFiveIds) {
  Case([](Harness&) {
    const std::vector<int> ids(NetThread::kSubscribed, NetThread::kSubscribed + 25);
    EXPECT_EQ(ids, (std::vector<int>{278, 279, 280, 281, 284, 285, 287, 286, 288, 289, 291, 294, 295, 296, 299,
                                     298, 300, 301, 302, 303, 304, 305, 306, 282, 283}));
    for (int id = 270; id < 320; ++id) {
      bool mine = std::find(ids.begin(), ids.end(), id) != ids.end();
      EXPECT_EQ(YOZ::CYozMessageCenter::_m_ThreadMsgMap.GetObjectNum(id), mine ? 1 : 0) << id;
    }
  });
}

// 288 answers 290 and drops what follows; 289 leaves power save and, over the
// wire, posts only 304.
TEST_F(NetThreadTest, PowerSaveDropsEveryMessageButTheWake) {
  Case([](Harness& h) {
    testing::internal::CaptureStderr();
    ASSERT_TRUE(h.PostAndWait(288, 1));
    EXPECT_EQ(h.rec().Ids(), std::vector<int>{290});
    EXPECT_TRUE(NetThread::NetSaveModeFlag);
    NetConfig::Net_LAN_QUERY = 1;
    host::CommandSeam::ClearJournal();
    h.Post(285, T("0,ALL"));
    h.Post(294);  // would apply the fixed address
    h.Post(281);  // would post 305 at once
    ASSERT_TRUE(h.PostAndWait(289, 1));
    EXPECT_EQ(h.rec().Ids(), (std::vector<int>{290, 304}));
    EXPECT_FALSE(NetThread::NetSaveModeFlag);
    EXPECT_TRUE(host::CommandSeam::Journal().empty());
    std::string err = testing::internal::GetCapturedStderr();
    for (const char* line : {"message 285 dropped", "message 294 dropped", "message 281 dropped"})
      EXPECT_NE(err.find(line), std::string::npos) << err;
    // Awake again: the same 294 runs.
    h.rec().Clear();
    h.Post(294);
    h.Settle();
    EXPECT_EQ(host::CommandSeam::Journal(),
              (std::vector<std::string>{"ifconfig eth0 192.168.7.254", "ifconfig eth0 192.168.7.20",
                                        "ifconfig eth0 192.168.7.20"}));
  });
}

TEST_F(NetThreadTest, WakeOnAKeptOpenWifiLinkMarksTheLinkDownFirst) {
  Case([](Harness& h) {
    h.Comms(1, 1);
    NetThread::NetTranCount = 3;
    ASSERT_TRUE(h.PostAndWait(288, 1));
    EXPECT_EQ(NetThread::NetTranCount, 0);
    NetThread::NetTranCount = 2;
    ASSERT_TRUE(h.PostAndWait(289, 2));
    EXPECT_EQ(h.rec().Log().size(), 3u);
    EXPECT_EQ(h.rec().Ids(), (std::vector<int>{290, 293, 304}));
    EXPECT_EQ(h.rec().Payloads()[1], T("NETWORK_NOT_CONNECT"));
    EXPECT_EQ(NetThread::NetTranCount, 0);
  });
}

struct Flags {
  int transmit, recv, connect, icon;
  unsigned char createSW;
  bool operator==(const Flags& o) const {
    return transmit == o.transmit && recv == o.recv && connect == o.connect && icon == o.icon &&
           createSW == o.createSW;
  }
};

Flags ReadFlags() {
  return {socket_transmit_status, socket_recv_status, socket_connect_status, socket_connect_icon_status,
          NetConfig::Net_SocketCreateSW};
}

void SetFlags(const Flags& f) {
  socket_transmit_status = f.transmit;
  socket_recv_status = f.recv;
  socket_connect_status = f.connect;
  socket_connect_icon_status = f.icon;
  NetConfig::Net_SocketCreateSW = f.createSW;
}

// 304 and 305 by transport and connection kind; 298, 301, 302, 306 and a
// zero-length 285, 286, 287, 291 change nothing.
TEST_F(NetThreadTest, FlagResetsByTransportAndKind) {
  Case([](Harness& h) {
    const Flags all = {1, 1, 1, 1, 1};
    struct Row {
      int id, port, mode;
      Flags after;
    } rows[] = {
        {304, 0, 1, {0, 0, 1, 1, 1}},  // wired: transmit and receive only
        {304, 1, 0, {0, 0, 1, 1, 1}},  // connection per transfer
        {304, 1, 1, {1, 0, 1, 0, 0}},  // kept-open Wi-Fi: a new socket next
        {305, 0, 1, {1, 1, 0, 1, 1}},
        {305, 1, 0, {1, 1, 1, 1, 1}},
        {298, 0, 1, all}, {301, 0, 1, all}, {302, 0, 1, all}, {306, 0, 1, all},
        {285, 0, 1, all}, {286, 0, 1, all}, {287, 0, 1, all}, {291, 0, 1, all},
    };
    for (const Row& r : rows) {
      SCOPED_TRACE("message " + std::to_string(r.id) + " port " + std::to_string(r.port) + " mode " +
                   std::to_string(r.mode));
      h.Comms(r.port, r.mode);
      SetFlags(all);
      h.rec().Clear();
      h.Post(r.id);
      // With no module 279 posts only 293 and touches none of these flags:
      // once it is answered, r.id has been handled.
      h.Post(279);
      ASSERT_TRUE(quvo_test::WaitFor([&] { return h.rec().Count(293) == 1; }));
      Flags got = ReadFlags();
      EXPECT_TRUE(got == r.after) << got.transmit << got.recv << got.connect << got.icon << int(got.createSW);
      EXPECT_EQ(h.rec().Count() - h.rec().Count(r.id), 1u);
    }
  });
}

// 294: only on the wire, with a fixed address, after a free probe.
int g_probeAnswer = 0;
std::vector<std::string> g_probed;
int Prober(const std::string& source, const std::string& target) {
  g_probed.push_back(source + ">" + target);
  return g_probeAnswer;
}

TEST_F(NetThreadTest, WiredAddressCheckAfterANetworkLineEvent) {
  Case([](Harness& h) {
    NetConfig::SetConflictProber(&Prober);
    struct Row {
      const char* name;
      int ipOption;
      unsigned char lanQuery;
      int answer;
      const char* octet4;
      std::vector<std::string> journal;
      bool warn;
    } rows[] = {
        {"automatic address", 0, 1, 0, "20", {}, false},
        {"probe not yet free", 1, 0, 0, "20", {}, false},
        {"conflict", 1, 1, 1, "20", {"ifconfig eth0 192.168.7.254", "ifconfig eth0 192.168.7.20"}, true},
        {"free",
         1,
         1,
         0,
         "20",
         {"ifconfig eth0 192.168.7.254", "ifconfig eth0 192.168.7.20", "ifconfig eth0 192.168.7.20"},
         false},
        {"octet with a command", 1, 1, 0, "1;reboot", {}, false},
    };
    for (const Row& r : rows) {
      SCOPED_TRACE(r.name);
      h.setup()->SetCurOptIndex("Net|IP", r.ipOption);
      h.setup()->SetStringNodeValue("Net|IP4", r.octet4);
      NetConfig::Net_LAN_QUERY = r.lanQuery;
      g_probeAnswer = r.answer;
      g_probed.clear();
      host::CommandSeam::ClearJournal();
      h.rec().Clear();
      h.Post(294);
      h.Settle();
      EXPECT_EQ(host::CommandSeam::Journal(), r.journal);
      EXPECT_EQ(h.rec().Count(0), r.warn ? 1 : 0);
      if (r.warn) {
        EXPECT_EQ(h.rec().Payloads()[0], T("warn"));
      }
      const bool probed = r.ipOption == 1 && r.lanQuery == 1 && std::string(r.octet4) == "20";
      EXPECT_EQ(g_probed, probed ? std::vector<std::string>{"192.168.7.254>192.168.7.20"} : std::vector<std::string>{});
    }
    // Over Wi-Fi nothing is checked.
    h.Comms(1, 1);
    h.setup()->SetStringNodeValue("Net|IP4", "20");
    host::CommandSeam::ClearJournal();
    g_probed.clear();
    h.Post(294);
    h.Settle();
    EXPECT_TRUE(host::CommandSeam::Journal().empty());
    EXPECT_TRUE(g_probed.empty());
    NetConfig::SetConflictProber(nullptr);
  });
}

// Wi-Fi requests with no module fitted fail as the module would.
TEST_F(NetThreadTest, WifiRequestsWithoutAModule) {
  Case([](Harness& h) {
    h.Comms(1, 1);
    NetConfig::Wifi_Join_OK = 1;
    NetConfig::Net_DM_OK = 1;
    h.Post(282);
    h.Post(278);  // the module does not start: nothing posted, flags cleared
    h.Post(280);  // the automatic join fails: nothing posted
    ASSERT_TRUE(h.PostAndWait(281, 2));
    EXPECT_EQ(h.rec().Ids(), (std::vector<int>{305, 308}));
    EXPECT_EQ(h.rec().Payloads()[1], T("unconnectwifiErr"));
    EXPECT_EQ(NetConfig::GetWifiModuleName(), "UNKNOW");
    EXPECT_EQ(NetConfig::Wifi_Join_OK, 0);
    EXPECT_EQ(NetConfig::Net_DM_OK, 0);
    EXPECT_EQ(NetConfig::wifi_Connect_OK, 0);
  });
}

// With a module: scan, join by hand, automatic join and leaving the network.
TEST_F(NetThreadTest, WifiRequestsWithAModule) {
  Case([](Harness& h) {
    ScriptedWifi wifi;
    NetConfig::SetWifiModule(&wifi);
    h.Comms(1, 1);
    h.Post(282);
    ASSERT_TRUE(h.PostAndWait(278, 3));
    EXPECT_EQ(h.rec().Ids(), (std::vector<int>{159, 293, 309}));
    EXPECT_EQ(h.rec().Payloads()[0], T("remove"));
    // The probe's automatic join (280) was queued behind the scan; let it run
    // before the tab's choice.
    h.Settle();
    h.rec().Clear();
    NetConfig::SetJoinTarget("Clinic", "", 0);  // the network the tab chose
    ASSERT_TRUE(h.PostAndWait(279, 4));
    EXPECT_EQ(h.rec().Ids(), (std::vector<int>{293, 159, 309, 304}));
    EXPECT_EQ(h.rec().Payloads()[1], T("add"));
    EXPECT_EQ(NetConfig::wifi_Connect_OK, 1);
    EXPECT_EQ(NetConfig::Wifi_Join_OK, 1);
    h.rec().Clear();
    NetConfig::wifi_Connect_OK = 0;
    ASSERT_TRUE(h.PostAndWait(280, 1));
    EXPECT_EQ(h.rec().Payloads(), std::vector<std::string>{T("add")});
    EXPECT_EQ(NetConfig::wifi_Connect_OK, 1);
    h.rec().Clear();
    ASSERT_TRUE(h.PostAndWait(281, 5));
    EXPECT_EQ(h.rec().Ids(), (std::vector<int>{305, 159, 293, 309, 50}));
    EXPECT_EQ(h.rec().Payloads()[4], T("/home/quvo/etc/GUIxml/Configuration/Net.xml"));
    EXPECT_EQ(NetConfig::wifi_Connect_OK, 0);
    EXPECT_EQ(NetConfig::Wifi_Join_OK, 0);
    // A failed join by hand: the icon goes, the wait box reports.
    wifi.join = -1;
    h.rec().Clear();
    ASSERT_TRUE(h.PostAndWait(279, 3));
    EXPECT_EQ(h.rec().Ids(), (std::vector<int>{293, 159, 308}));
    EXPECT_EQ(h.rec().Payloads()[2], T("WIFISetErr"));
    // The automatic join with the wired transport chosen does nothing.
    h.Comms(0, 1);
    h.rec().Clear();
    wifi.calls.clear();
    h.Post(280);
    h.Settle();
    EXPECT_EQ(h.rec().Ids(), (std::vector<int>{290, 304}));
    EXPECT_EQ(std::count(wifi.calls.begin(), wifi.calls.end(), "join"), 0);
    NetConfig::SetWifiModule(nullptr);
  });
}

}  // namespace
