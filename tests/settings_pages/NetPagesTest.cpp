// The network screen built from its real screen file under Xvfb: the child
// positions its callbacks rely on, the address pages filled from the settings,
// the octet check, the address save and the screen's Save with its link drop,
// socket timers and address application. Each tab is photographed.
#include <gtest/gtest.h>

#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Input.H>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "BoxHook.h"
#include "BusRecorder.h"
#include "ConfigFunction.h"
#include "HostCommand.h"
#include "HostFault.h"
#include "IPSet.h"
#include "MwLabel.h"
#include "MwInput.h"
#include "MwNumInput.h"
#include "MwSecretInput.h"
#include "NetConfig.h"
#include "NetFixture.h"
#include "NetThread.h"
#include "KeypadTaps.h"
#include "NumKeyBoard.h"
#include "QuvoClock.h"
#include "CQuvoImageTextButton.h"
#include "CSystemInit.h"
#include "CXmlConfig.h"
#include "CYozSingleton.h"
#include "CLanguageManager.h"
#include "WarningWidget.h"
#include "LogInUI.h"
#include "MwComboList.h"
#include "MwTabs.h"
#include "NavFixture.h"
#include "PageHelpers.h"
#include "QuvoMwBrowser.h"
#include "Screenshot.h"
#include "UIManager.h"
#include "WindowElements.h"
#include "XmlConfig.h"
#include "XmlDocuments.h"
#include "YozMessageId.h"

namespace {

using namespace page_test;

const std::string kDir = "/home/quvo/etc/GUIxml/Configuration/";
const std::string kNet = kDir + "Net.xml";
const std::string kConfig = kDir + "Config.xml";

using Strings = std::vector<std::string>;
using widget::IPSet;

void Octets(const std::string& head, const std::string& dotted) {
  size_t start = 0;
  for (int n = 1; n <= 4; ++n) {
    const size_t end = dotted.find('.', start);
    Settings()->SetStringNodeValue(head + std::to_string(n), dotted.substr(start, end - start));
    start = end == std::string::npos ? dotted.size() : end + 1;
  }
}

std::string Value(const Fl_Input* f) { return f != nullptr && f->value() != nullptr ? f->value() : "<null>"; }

// True when `want` appears in `journal` in this order (other lines may stand between).
bool InOrder(const Strings& journal, const Strings& want) {
  size_t at = 0;
  for (const std::string& line : journal)
    if (at < want.size() && line == want[at]) ++at;
  return at == want.size();
}

bool Has(const Strings& journal, const std::string& line) {
  return std::find(journal.begin(), journal.end(), line) != journal.end();
}

// The real keypad: keys tapped from time-outs inside its own loop, then OK.
using quvo_test::KeypadType;

int g_conflict = 0;
int Prober(const std::string&, const std::string&) { return g_conflict; }

bool SocketTimersRunning() {
  widget::QuvoClock* clock = widget::QuvoClock::Instance();
  return clock != nullptr && Fl::has_timeout(widget::QuvoClock::_timer_socket_status, clock) &&
         Fl::has_timeout(widget::QuvoClock::_timer_socket_revc, clock);
}

class NetPagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    nav_test::Environment::root().Write(
        "/home/quvo/data/SystemConfig.xml",
        "<?xml version=\"1.0\" ?>\n<SystemConfig><Net><MAC>02:00:00:00:00:07</MAC></Net></SystemConfig>\n");
    CSystemInit::CallBackRegister();
    // The status bar's clock owns the socket timers the Save stops and starts.
    clock_ = new widget::QuvoClock(0, 0, 10, 10, 0);
    NetConfig::SetConflictProber(Prober);
  }
  static void TearDownTestSuite() {
    NetConfig::SetConflictProber(nullptr);
    NetConfig::SetWifiModule(nullptr);
  }
  void SetUp() override {
    widget::LogInUI::loginlevel = 2;
    XmlConfig::config_page2 = 1;
    g_conflict = 0;
    wifi_.disconnect = 0;
    NetConfig::SetWifiModule(&wifi_);
    NetConfig::Wifi_Join_OK = 0;
    NetConfig::Net_LAN_QUERY = 1;
    NetConfig::Net_DM_OK = 1;
    NetConfig::Net_SocketCreateSW = 1;
    NetThread::NetTranCount = 3;
    // A fixed wired address, the data manager on loopback; results not sent on their own.
    SysSetup* s = Settings();
    s->SetStringAttribute("Net|IP", "CurrentOption", "1");
    Octets("Net|IP", "198.51.100.7");
    Octets("Net|Mask", "255.255.0.0");
    Octets("Net|Gate", "198.51.100.1");
    Octets("Net|DMIP|IP", "127.0.0.1");
    s->SetCurOptIndex("Communications|format", 0);
    s->SetCurOptIndex("Communications|mode", 0);
    s->SetCurOptIndex("Communications|Export", 1);
    s->SetCurOptIndex("Communications|port", 0);
    ASSERT_TRUE(s->SaveFile());
    host::CommandSeam::ClearJournal();
  }
  void Open() {
    Post(kNet);
    ASSERT_TRUE(nav_test::PumpUntil([&] { return Showing(kNet); }));
  }
  void TearDown() override {
    Post("");
    nav_test::PumpUntil([] { return UIManager::app == nullptr; });
    NetConfig::SetWifiModule(nullptr);
  }
  widget::MwComboList* List(int i) { return dynamic_cast<widget::MwComboList*>(Child(Child(Tabs(), 0), i)); }
  Fl_Widget* SaveButton() { return Child(window::win, window::win->children() - 2); }
  // Presses Save for real and lets the bus settle.
  void PressSave() {
    Click(SaveButton());
    nav_test::Settle(20);
  }
  void ConfigFunctionSave() { function::ConfigFunction::net_save_cb(SaveButton(), window::win); }
  static inline widget::QuvoClock* clock_ = nullptr;
  net_test::ScriptedWifi wifi_;
  widget::MwTabs* Tabs() { return dynamic_cast<widget::MwTabs*>(Child(window::win, 1)); }
  void ShowTab(int i) {
    widget::MwTabs* tabs = Tabs();
    ASSERT_NE(tabs, nullptr);
    tabs->value(Child(tabs, i));
    tabs->do_callback();
    nav_test::Settle(5);
  }
  UIManager manager_;
};

// The positions the Save button, the address pages and the Wi-Fi tab's
// callbacks find their widgets by.
TEST_F(NetPagesTest, ScreenKeepsTheChildPositionsItsCallbacksUse) {
  Open();
  Fl_Group* win = window::win;
  widget::MwTabs* tabs = Tabs();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->children(), 4);
  Fl_Widget* comm = Child(tabs, 0);
  for (int i = 0; i < 4; ++i) EXPECT_NE(dynamic_cast<widget::MwComboList*>(Child(comm, i)), nullptr) << i;
  Fl_Widget* wifi = Child(tabs, 2);
  EXPECT_NE(dynamic_cast<widget::QuvoMwBrowser*>(Child(wifi, 0)), nullptr);
  Fl_Button* connect = dynamic_cast<Fl_Button*>(Child(wifi, 5));
  ASSERT_NE(connect, nullptr);
  EXPECT_STREQ(connect->label(), "Connect");
  Fl_Button* scan = dynamic_cast<Fl_Button*>(Child(wifi, 4));
  ASSERT_NE(scan, nullptr);
  EXPECT_STREQ(scan->label(), "Scan");
  // The group holding the tabs ends with two image-text buttons: Save, Cancel.
  const int n = win->children();
  ASSERT_GE(n, 4);
  EXPECT_NE(dynamic_cast<widget::CQuvoImageTextButton*>(Child(win, n - 2)), nullptr);
  EXPECT_NE(dynamic_cast<widget::CQuvoImageTextButton*>(Child(win, n - 1)), nullptr);
  // The four lists show the stored options of their keys (factory settings).
  const char* keys[4] = {"Communications|format", "Communications|mode", "Communications|Export",
                         "Communications|port"};
  CXmlConfig doc("/home/quvo/data/SysSetup.xml");
  for (int i = 0; i < 4; ++i) {
    int stored = -1;
    ASSERT_TRUE(doc.GetCurOptIndex(keys[i], stored)) << keys[i];
    EXPECT_EQ(dynamic_cast<widget::MwComboList*>(Child(comm, i))->get_index(), stored) << keys[i];
  }
  Shot("settings_net_communication");
  ShowTab(2);
  Shot("settings_net_wifi");
}

TEST_F(NetPagesTest, OwnAddressPageStandsWhereItShouldAndShowsTheStoredAddress) {
  Settings()->SetStringNodeValue("Net|Gate4", "");
  ASSERT_TRUE(Settings()->SaveFile());
  Open();
  ShowTab(1);
  ASSERT_NE(IPSet::IP_Group, nullptr);
  ASSERT_NE(IPSet::SetIP_Group, nullptr);
  // Both pages were built inside their own tabs.
  EXPECT_EQ(IPSet::IP_Group->parent(), Child(Tabs(), 1));
  EXPECT_EQ(IPSet::dm_ip_lab->parent(), Child(Tabs(), 3));
  struct Field {
    widget::MwNumInput* f;
    int x, y, w;
    const char* text;
  } fields[] = {{IPSet::IP_address1, 200, 210, 100, "198"}, {IPSet::IP_address4, 560, 210, 100, "7"},
                {IPSet::mask_address2, 320, 255, 100, "255"}, {IPSet::mask_address3, 440, 255, 100, "0"},
                {IPSet::gate_address1, 200, 300, 100, "198"}, {IPSet::gate_address4, 560, 300, 100, ""},
                {IPSet::DM_IP1, 260, 300, 80, "127"},         {IPSet::DM_IP4, 560, 300, 80, "1"}};
  for (const Field& f : fields) {
    SCOPED_TRACE(f.x * 1000 + f.y);
    ASSERT_NE(f.f, nullptr);
    EXPECT_EQ(f.f->x(), f.x);
    EXPECT_EQ(f.f->y(), f.y);
    EXPECT_EQ(f.f->w(), f.w);
    EXPECT_EQ(f.f->h(), 30);
    EXPECT_EQ(Value(f.f), f.text);
    EXPECT_TRUE(f.f->precision_set());
    EXPECT_EQ(f.f->precision(), 0u);
    EXPECT_EQ(f.f->_changed_cb, IPSet::judgenumber);
  }
  EXPECT_EQ(IPSet::auto_IP->x(), 120);
  EXPECT_EQ(IPSet::set_IP->y(), 150);
  EXPECT_EQ(IPSet::net_gate_lab->y(), 300);
  EXPECT_EQ(IPSet::IP_address_lab->labelsize(), 16);
  EXPECT_STREQ(IPSet::get_auto_ip->label(), "Obtain an IP address automatically");
  // "Net|IP" 1: the fixed-address button is on and its rows take input.
  EXPECT_EQ(IPSet::set_IP->value(), 1);
  EXPECT_EQ(IPSet::auto_IP->value(), 0);
  EXPECT_TRUE(IPSet::SetIP_Group->active());
  EXPECT_EQ(IPSet::GetCurInputIP(), "198.51.100.7");
  Shot("settings_net_own_address");
  ShowTab(3);
  Shot("settings_net_server_address");
}

TEST_F(NetPagesTest, AutomaticButtonGreysTheFixedRowsAndTheFixedButtonFreesThem) {
  Settings()->SetCurOptIndex("Net|IP", 0);
  ASSERT_TRUE(Settings()->SaveFile());
  Open();
  ShowTab(1);
  ASSERT_NE(IPSet::auto_IP, nullptr);
  EXPECT_EQ(IPSet::auto_IP->value(), 1);
  EXPECT_FALSE(IPSet::SetIP_Group->active());
  EXPECT_EQ(IPSet::GetCurInputIP(), "");
  Shot("settings_net_own_address_automatic");
  Click(IPSet::set_IP);
  EXPECT_EQ(IPSet::set_IP->value(), 1);
  EXPECT_EQ(IPSet::auto_IP->value(), 0);
  EXPECT_TRUE(IPSet::SetIP_Group->active());
  EXPECT_EQ(IPSet::GetCurInputIP(), "198.51.100.7");
  Click(IPSet::auto_IP);
  EXPECT_EQ(IPSet::auto_IP->value(), 1);
  EXPECT_FALSE(IPSet::SetIP_Group->active());
  EXPECT_EQ(IPSet::GetCurInputIP(), "");
}

TEST_F(NetPagesTest, UnreadableModeLeavesBothButtonsOffAndSaveStoresFixed) {
  Settings()->SetStringAttribute("Net|IP", "CurrentOption", "");
  Settings()->SetStringNodeValue("Net|DMIP|IP1", "");
  ASSERT_TRUE(Settings()->SaveFile());
  Open();
  ASSERT_NE(IPSet::auto_IP, nullptr);
  EXPECT_EQ(IPSet::auto_IP->value(), 0);
  EXPECT_EQ(IPSet::set_IP->value(), 0);
  EXPECT_TRUE(IPSet::SetIP_Group->active());
  EXPECT_EQ(IPSet::GetCurInputIP(), "");
  EXPECT_EQ(Value(IPSet::DM_IP1), "");
  IPSet::ip_save();
  EXPECT_EQ(SavedOption("Net|IP"), 1);
  // An empty field is stored as the empty text.
  EXPECT_EQ(Saved("Net|DMIP|IP1"), "");
  EXPECT_EQ(Saved("Net|DMIP|IP2"), "0");
}

TEST_F(NetPagesTest, OctetCheckRefusesDotsAndNumbersOutsideAByte) {
  Open();
  ShowTab(1);
  widget::MwNumInput* field = IPSet::mask_address4;
  ASSERT_NE(field, nullptr);
  quvo_test::BoxHook boxes;
  boxes.ScreenshotEach("settings_net_octet_refused");
  struct Case {
    const char* typed;
    bool refused;
  } cases[] = {{"256", true}, {"-1", true}, {"1.5", true}, {"99999999999999999999", true}, {".", true},
               {"255", false}, {"0", false}, {"", false}, {"17", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    boxes.Clear();
    field->value(c.typed);
    // As the keypad delivers an accepted entry: the field's after-entry hook.
    field->_changed_cb(field, field);
    if (c.refused) {
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_EQ(boxes.boxes()[0].text, YOZ::CLanguageManager::GetStringByID("IPInvalid"));
      EXPECT_EQ(boxes.boxes()[0].okText, "OK");
      EXPECT_FALSE(boxes.boxes()[0].hasExit);
      EXPECT_EQ(boxes.boxes()[0].kind, WarningWidget::kWarn);
      // The refused text stays, in red, and keeps the pages from being saved.
      EXPECT_EQ(Value(field), c.typed);
      EXPECT_EQ(field->textcolor(), FL_RED);
      EXPECT_FALSE(IPSet::octets_valid());
    } else {
      EXPECT_TRUE(boxes.boxes().empty());
      EXPECT_EQ(Value(field), c.typed);
      EXPECT_EQ(field->textcolor(), FL_FOREGROUND_COLOR);
      EXPECT_TRUE(IPSet::octets_valid());
    }
  }
}

TEST_F(NetPagesTest, AddressSaveWritesEveryFieldAsShownAlsoWhenAutomatic) {
  Open();
  ASSERT_NE(IPSet::IP_address1, nullptr);
  IPSet::IP_address3->value("101");
  IPSet::mask_address4->value("128");
  IPSet::gate_address4->value("254");
  IPSet::DM_IP3->value("9");
  IPSet::auto_IP->setonly();
  EXPECT_EQ(IPSet::GetCurInputIP(), "");
  IPSet::ip_save();
  EXPECT_EQ(SavedOption("Net|IP"), 0);
  const Strings ip = {"198", "51", "101", "7"}, mask = {"255", "255", "0", "128"}, gate = {"198", "51", "100", "254"},
                dm = {"127", "0", "9", "1"};
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(Saved("Net|IP" + std::to_string(n)), ip[n - 1]);
    EXPECT_EQ(Saved("Net|Mask" + std::to_string(n)), mask[n - 1]);
    EXPECT_EQ(Saved("Net|Gate" + std::to_string(n)), gate[n - 1]);
    EXPECT_EQ(Saved("Net|DMIP|IP" + std::to_string(n)), dm[n - 1]);
  }
  IPSet::set_IP->setonly();
  EXPECT_EQ(IPSet::GetCurInputIP(), "198.51.101.7");
  IPSet::ip_save();
  EXPECT_EQ(SavedOption("Net|IP"), 1);
}

TEST_F(NetPagesTest, PagePointersAreForgottenWhenTheScreenGoes) {
  Open();
  ASSERT_NE(IPSet::set_IP, nullptr);
  Post(kConfig);
  ASSERT_TRUE(nav_test::PumpUntil([&] { return Showing(kConfig) && UIManager::_last_app == nullptr; }));
  EXPECT_EQ(IPSet::set_IP, nullptr);
  EXPECT_EQ(IPSet::IP_address1, nullptr);
  EXPECT_EQ(IPSet::DM_IP1, nullptr);
  EXPECT_EQ(IPSet::GetCurInputIP(), "");
  // A save with no page keeps what is stored.
  IPSet::ip_save();
  EXPECT_EQ(SavedOption("Net|IP"), 1);
  EXPECT_EQ(Saved("Net|IP1"), "198");
}

// Nothing changed: no link drop, the address is applied again, the menu
// comes back and the wired socket timers run again.
TEST_F(NetPagesTest, SaveWithNothingChangedKeepsTheLinkAndReturnsToTheMenu) {
  Open();
  quvo_test::MessageRecorder rec({159, 293, 305, 284});
  EXPECT_TRUE(SocketTimersRunning());
  PressSave();
  ASSERT_TRUE(nav_test::PumpUntil([&] { return Showing(kConfig); }));
  EXPECT_EQ(rec.Count(293), 0);
  EXPECT_EQ(rec.Count(305), 0);
  EXPECT_EQ(rec.Count(159), 0);
  EXPECT_EQ(rec.Count(284), 1);
  EXPECT_EQ(NetConfig::Net_DM_OK, 1);
  EXPECT_EQ(NetThread::NetTranCount, 3);
  const Strings journal = host::CommandSeam::Journal();
  EXPECT_TRUE(InOrder(journal, {"pkill udhcpc", "./home/quvo/data/netconf"})) << ::testing::PrintToString(journal);
  EXPECT_EQ(nav_test::Environment::root().Read("/home/quvo/data/netconf"),
            NetConfig::NetconfText("198.51.100.7", "255.255.0.0", "198.51.100.1"));
  EXPECT_EQ(socket_recv_status, 0);
  EXPECT_EQ(socket_connect_status, 0);
  EXPECT_TRUE(SocketTimersRunning());
}

// Automatic addressing: the typed address is empty, never the stored one, so
// the link is dropped and DHCP restarted.
TEST_F(NetPagesTest, SaveWithAutomaticAddressingDropsTheLinkAndRestartsDhcp) {
  Open();
  quvo_test::MessageRecorder rec({159, 293, 305, 284});
  IPSet::auto_IP->setonly();
  PressSave();
  ASSERT_TRUE(nav_test::PumpUntil([&] { return Showing(kConfig); }));
  EXPECT_EQ(SavedOption("Net|IP"), 0);
  EXPECT_EQ(rec.Count(293), 1);
  EXPECT_EQ(rec.Count(305), 1);
  // The module left its network: the Wi-Fi icon goes.
  EXPECT_EQ(rec.Count(159), 1);
  EXPECT_TRUE(Has(rec.Payloads(), std::string("remove", 7)));
  EXPECT_TRUE(Has(rec.Payloads(), std::string("NETWORK_NOT_CONNECT", 20)));
  EXPECT_EQ(NetConfig::Net_DM_OK, 0);
  EXPECT_EQ(NetConfig::Net_SocketCreateSW, 0);
  EXPECT_EQ(NetThread::NetTranCount, 0);
  const Strings journal = host::CommandSeam::Journal();
  EXPECT_TRUE(InOrder(journal, {"ifconfig eth0 down;pkill udhcpc", "ifconfig eth0 up", "udhcpc &"}))
      << ::testing::PrintToString(journal);
  EXPECT_FALSE(Has(journal, "./home/quvo/data/netconf"));
  EXPECT_TRUE(SocketTimersRunning());
}

TEST_F(NetPagesTest, SaveOfTheExportChoiceAloneDropsNothing) {
  Open();
  quvo_test::MessageRecorder rec({159, 293, 305});
  List(2)->set_index(0);
  PressSave();
  ASSERT_TRUE(nav_test::PumpUntil([&] { return Showing(kConfig); }));
  EXPECT_EQ(SavedOption("Communications|Export"), 0);
  EXPECT_EQ(SavedOption("Communications|format"), 0);
  EXPECT_EQ(rec.Count(), 0u);
  EXPECT_EQ(NetConfig::Net_DM_OK, 1);
}

TEST_F(NetPagesTest, SaveFromWiredToWifiPausesAndLeavesTheTimersStopped) {
  Open();
  quvo_test::MessageRecorder rec({159, 293, 305});
  List(3)->set_index(1);
  List(0)->set_index(1);
  List(1)->set_index(1);
  const auto before = std::chrono::steady_clock::now();
  ConfigFunctionSave();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  EXPECT_GE(took, 0.95);
  ASSERT_TRUE(nav_test::PumpUntil([&] { return Showing(kConfig); }));
  nav_test::Settle(5);
  EXPECT_EQ(SavedOption("Communications|port"), 1);
  EXPECT_EQ(SavedOption("Communications|format"), 1);
  EXPECT_EQ(SavedOption("Communications|mode"), 1);
  // Dropped by the screen and by the address step on Wi-Fi.
  EXPECT_EQ(rec.Count(293), 2);
  EXPECT_EQ(rec.Count(305), 1);
  EXPECT_EQ(rec.Count(159), 2);
  EXPECT_EQ(NetConfig::Net_LAN_QUERY, 0);
  EXPECT_EQ(NetConfig::Wifi_Join_OK, 0);
  EXPECT_EQ(socket_transmit_status, 1);
  EXPECT_EQ(socket_recv_status, 0);
  // On Wi-Fi the wired address is still written and run.
  EXPECT_TRUE(InOrder(host::CommandSeam::Journal(), {"pkill udhcpc", "./home/quvo/data/netconf"}));
  EXPECT_FALSE(SocketTimersRunning());
}

// An empty octet makes the typed address malformed: the options are stored,
// the link is dropped, nothing is applied and the screen stays with a notice.
TEST_F(NetPagesTest, SaveWithAMalformedFixedAddressKeepsTheScreen) {
  Open();
  quvo_test::MessageRecorder rec({293, 305, 284});
  quvo_test::BoxHook boxes;
  List(2)->set_index(0);
  IPSet::IP_address3->value("");
  PressSave();
  nav_test::Settle(10);
  EXPECT_TRUE(Showing(kNet));
  EXPECT_EQ(SavedOption("Communications|Export"), 0);
  EXPECT_EQ(Saved("Net|IP3"), "");
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, YOZ::CLanguageManager::GetStringByID("IPInvalid"));
  EXPECT_EQ(rec.Count(293), 1);
  EXPECT_EQ(rec.Count(305), 1);
  EXPECT_EQ(rec.Count(284), 0);
  EXPECT_FALSE(Has(host::CommandSeam::Journal(), "./home/quvo/data/netconf"));
  // The wait box went; the wired polls run again.
  EXPECT_EQ(Fl::modal(), nullptr);
  EXPECT_TRUE(SocketTimersRunning());
  Shot("settings_net_malformed_address_kept");
}

// A Save the settings file does not take, by each way a save fails: one box
// says so and nothing is applied. Options not stored: the page is shown
// again with the stored ones and the link is not dropped. Addresses not
// stored: the screen stays, the stored address in force, nothing configured.
TEST_F(NetPagesTest, ASaveTheFileDoesNotTakeIsSaidAndAppliesNothing) {
  const std::string notSaved = YOZ::CLanguageManager::GetStringByID("SettingsNotSaved");
  for (const char* point : {"write", "fsync", "rename"}) {
    SCOPED_TRACE(point);
    NetConfig::Net_DM_OK = 1;
    Open();
    {
      quvo_test::MessageRecorder rec({159, 293, 305});
      quvo_test::BoxHook boxes;
      List(0)->set_index(1);  // another format: the link would be dropped
      host::fault::Arm(point, 1);
      ConfigFunctionSave();
      host::fault::Clear();
      nav_test::Settle(10);
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_EQ(boxes.boxes()[0].text, notSaved);
      EXPECT_TRUE(Showing(kNet));
      EXPECT_EQ(SavedOption("Communications|format"), 0);
      int format = -1;
      ASSERT_TRUE(Settings()->GetCurOptIndex("Communications|format", format));
      EXPECT_EQ(format, 0);
      EXPECT_EQ(List(0)->get_index(), 0);
      EXPECT_EQ(rec.Count(), 0u);
      EXPECT_EQ(NetConfig::Net_DM_OK, 1);
      EXPECT_TRUE(SocketTimersRunning());
    }
    {
      quvo_test::BoxHook boxes;
      List(2)->set_index(List(2)->get_index() == 0 ? 1 : 0);  // stored first: the addresses' save is the second
      IPSet::IP_address3->value("101");
      host::fault::Arm(point, 2);
      ConfigFunctionSave();
      host::fault::Clear();
      nav_test::Settle(10);
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_EQ(boxes.boxes()[0].text, notSaved);
      EXPECT_TRUE(Showing(kNet));
      EXPECT_EQ(Saved("Net|IP3"), "100");
      std::string octet;
      ASSERT_TRUE(Settings()->GetStringNodeValue("Net|IP3", octet));
      EXPECT_EQ(octet, "100");
      EXPECT_FALSE(Has(host::CommandSeam::Journal(), "./home/quvo/data/netconf"));
      EXPECT_EQ(Fl::modal(), nullptr);
      if (std::string(point) == "write") Shot("settings_net_not_saved");
    }
    Post(kConfig);
    ASSERT_TRUE(nav_test::PumpUntil([&] { return Showing(kConfig); }));
  }
}

// Another host holds the typed address: the warning, nothing applied, the
// screen stays. The probe starts from the address eth0 has now.
TEST_F(NetPagesTest, SaveWithAnAddressInUseWarnsAndKeepsTheScreen) {
  if (!NetConfig::IsDottedIPv4(NetConfig::GetCurrentIP())) GTEST_SKIP() << "no IPv4 address on eth0 here";
  Open();
  quvo_test::MessageRecorder rec({284});
  quvo_test::BoxHook boxes;
  g_conflict = 1;
  IPSet::IP_address4->value("8");
  PressSave();
  nav_test::Settle(10);
  EXPECT_TRUE(Showing(kNet));
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, YOZ::CLanguageManager::GetStringByID("IPConflict"));
  EXPECT_EQ(Saved("Net|IP4"), "8");
  EXPECT_EQ(rec.Count(284), 0);
  EXPECT_FALSE(Has(host::CommandSeam::Journal(), "./home/quvo/data/netconf"));
  EXPECT_EQ(Fl::modal(), nullptr);
}

TEST_F(NetPagesTest, SaveThatFindsNoListsStoresNothing) {
  Open();
  Fl_Group* comm = Child(Tabs(), 0)->as_group();
  widget::MwComboList* port = List(3);
  comm->remove(port);
  List(0)->set_index(1);
  quvo_test::MessageRecorder rec({293, 305});
  function::ConfigFunction::net_save_cb(SaveButton(), window::win);
  nav_test::Settle(5);
  comm->add(port);
  EXPECT_EQ(SavedOption("Communications|format"), 0);
  EXPECT_EQ(rec.Count(), 0u);
  EXPECT_TRUE(Showing(kNet));
  // The polls stay stopped, as the save left them.
  EXPECT_FALSE(SocketTimersRunning());
  EXPECT_EQ(socket_transmit_status, 1);
  function::ConfigFunction::net_save_cb(nullptr, window::win);
  function::ConfigFunction::net_save_cb(SaveButton(), nullptr);
  EXPECT_TRUE(Showing(kNet));
  widget::QuvoClock::SocketStatusTimerStart();
}

// On Wi-Fi a changed fixed address drops the link at the screen, in the
// address step and once more after it; the polls wait for a chosen network.
TEST_F(NetPagesTest, SaveOnWifiWithAChangedAddressDropsTheLinkEachStep) {
  Settings()->SetCurOptIndex("Communications|port", 1);
  ASSERT_TRUE(Settings()->SaveFile());
  NetConfig::Wifi_Join_OK = 1;
  Open();
  quvo_test::MessageRecorder rec({159, 293, 305});
  IPSet::IP_address4->value("9");
  const auto before = std::chrono::steady_clock::now();
  ConfigFunctionSave();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  // The port did not change: no pause.
  EXPECT_LT(took, 0.9);
  ASSERT_TRUE(nav_test::PumpUntil([&] { return Showing(kConfig); }));
  nav_test::Settle(5);
  EXPECT_EQ(Saved("Net|IP4"), "9");
  EXPECT_EQ(rec.Count(293), 3);
  EXPECT_EQ(rec.Count(305), 1);
  EXPECT_EQ(rec.Count(159), 3);
  EXPECT_EQ(NetConfig::Wifi_Join_OK, 0);
  EXPECT_EQ(NetConfig::Net_DM_OK, 0);
  EXPECT_EQ(NetConfig::Net_SocketCreateSW, 0);
  EXPECT_EQ(nav_test::Environment::root().Read("/home/quvo/data/netconf"),
            NetConfig::NetconfText("198.51.100.9", "255.255.0.0", "198.51.100.1"));
  EXPECT_FALSE(SocketTimersRunning());
  widget::QuvoClock::SocketStatusTimerStart();
}

// Back on the wired port while the module is still joined: the module leaves
// its network and the link is marked down before the address is applied.
TEST_F(NetPagesTest, WiredSaveLeavesAJoinedWifiNetwork) {
  NetConfig::Wifi_Join_OK = 1;
  Open();
  quvo_test::MessageRecorder rec({159, 293, 305});
  PressSave();
  ASSERT_TRUE(nav_test::PumpUntil([&] { return Showing(kConfig); }));
  nav_test::Settle(5);
  EXPECT_TRUE(Has(wifi_.calls, "disconnect"));
  EXPECT_EQ(rec.Count(305), 0);
  EXPECT_EQ(rec.Count(159), 1);
  EXPECT_EQ(rec.Count(293), 1);
  EXPECT_EQ(NetConfig::Net_DM_OK, 0);
  EXPECT_TRUE(InOrder(host::CommandSeam::Journal(), {"pkill udhcpc", "./home/quvo/data/netconf"}));
  EXPECT_TRUE(SocketTimersRunning());
}

// The typed-network save no screen binds: the name in the clear, the pass
// phrase only as a salted hash; an empty name is refused with a notice.
TEST_F(NetPagesTest, TypedNetworkSaveNeverStoresThePassPhrase) {
  quvo_test::BoxHook boxes;
  Fl_Group win(0, 0, 800, 430);
  new Fl_Group(0, 0, 10, 10);
  static_cast<Fl_Group*>(win.child(0))->end();
  widget::MwTabs* tabs = new widget::MwTabs(10, 65, 780, 300);
  for (int i = 0; i < 2; ++i) (new Fl_Group(10, 105, 780, 260))->end();
  Fl_Group* typed = new Fl_Group(10, 105, 780, 260);
  widget::MwInput* name = new widget::MwInput(100, 150, 300, 40);
  widget::MwSecretInput* phrase = new widget::MwSecretInput(100, 200, 300, 40);
  typed->end();
  tabs->end();
  win.end();
  name->value("");
  EXPECT_EQ(function::ConfigFunction::_wifi_save(nullptr, &win), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, YOZ::CLanguageManager::GetStringByID("Inputssid"));
  name->value("ward-3");
  phrase->value("");
  EXPECT_EQ(function::ConfigFunction::_wifi_save(nullptr, &win), 1);
  EXPECT_EQ(Saved("Net|WiFi|ssid"), "ward-3");
  EXPECT_EQ(Saved("Net|WiFi|psk"), "NUL");
  phrase->value("correct horse");
  EXPECT_EQ(function::ConfigFunction::_wifi_save(nullptr, &win), 1);
  const std::string first = Saved("Net|WiFi|psk");
  EXPECT_EQ(first.find("correct horse"), std::string::npos);
  EXPECT_EQ(first.rfind("pbkdf2-sha256 10000 ", 0), 0u) << first;
  // A fresh salt each time: the same phrase never stores the same text.
  EXPECT_EQ(function::ConfigFunction::_wifi_save(nullptr, &win), 1);
  EXPECT_NE(Saved("Net|WiFi|psk"), first);
  EXPECT_EQ(function::ConfigFunction::_wifi_save(nullptr, nullptr), 0);
}

// An octet typed on the real keypad is checked once OK put it in the field.
TEST_F(NetPagesTest, KeypadEntryIsCheckedAfterOk) {
  Open();
  ShowTab(3);
  quvo_test::BoxHook boxes;
  KeypadType(IPSet::DM_IP2, {"3", "0", "0"}, "settings_net_keypad");
  nav_test::Settle(5);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, YOZ::CLanguageManager::GetStringByID("IPInvalid"));
  EXPECT_EQ(Value(IPSet::DM_IP2), "300");
  EXPECT_FALSE(IPSet::octets_valid());
  boxes.Clear();
  KeypadType(IPSet::DM_IP2, {"2", "5", "5"});
  nav_test::Settle(5);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(Value(IPSet::DM_IP2), "255");
  IPSet::ip_save();
  EXPECT_EQ(Saved("Net|DMIP|IP2"), "255");
}

// An octet refused on the keypad keeps the field invalid: Save then says
// "IPInvalid" and applies nothing, neither the address nor the options, and
// the link is not dropped. Corrected, the same Save applies it.
TEST_F(NetPagesTest, SaveWithARefusedOctetAppliesNothing) {
  Open();
  ShowTab(1);
  quvo_test::MessageRecorder rec({293, 305, 284});
  quvo_test::BoxHook boxes;
  KeypadType(IPSet::IP_address1, {"3", "0", "0"});
  nav_test::Settle(5);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(Value(IPSet::IP_address1), "300");
  Shot("settings_net_refused_octet_kept");
  boxes.Clear();
  List(2)->set_index(0);
  PressSave();
  nav_test::Settle(10);
  EXPECT_TRUE(Showing(kNet));
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, YOZ::CLanguageManager::GetStringByID("IPInvalid"));
  EXPECT_EQ(boxes.boxes()[0].kind, WarningWidget::kWarn);
  EXPECT_EQ(Saved("Net|IP1"), "198");
  EXPECT_EQ(SavedOption("Communications|Export"), 1);
  EXPECT_EQ(rec.Count(), 0u);
  EXPECT_FALSE(Has(host::CommandSeam::Journal(), "./home/quvo/data/netconf"));
  EXPECT_EQ(Fl::modal(), nullptr);
  // The refused address never reaches the interface through the other path either.
  EXPECT_EQ(NetConfig::SetLocalIP(), -1);
  EXPECT_EQ(Saved("Net|IP1"), "198");
  EXPECT_FALSE(Has(host::CommandSeam::Journal(), "./home/quvo/data/netconf"));

  boxes.Clear();
  KeypadType(IPSet::IP_address1, {"1", "0"});
  nav_test::Settle(5);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(IPSet::IP_address1->textcolor(), FL_FOREGROUND_COLOR);
  PressSave();
  ASSERT_TRUE(nav_test::PumpUntil([&] { return Showing(kConfig); }));
  EXPECT_EQ(Saved("Net|IP1"), "10");
  EXPECT_EQ(SavedOption("Communications|Export"), 0);
  EXPECT_TRUE(Has(host::CommandSeam::Journal(), "./home/quvo/data/netconf"));
}

}  // namespace
