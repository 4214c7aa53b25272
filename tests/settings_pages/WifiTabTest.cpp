// The Wi-Fi tab of the network screen under Xvfb, on the whole road: the real
// screen file, the network thread, the program's module kit and the
// simulated module on the root's SPI socket. The list's rows and strengths,
// the scan's count checks, the connect button's refusals, the pass-phrase
// window, joins of open and secured networks, leaving, and the buttons that
// change with the tab. Each state is photographed.
#include <gtest/gtest.h>

#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>

#include <cstdlib>
#include <string>
#include <vector>

#include "BoxHook.h"
#include "CFontManager.h"
#include "CQuvoImageTextButton.h"
#include "CSystemInit.h"
#include "CYozSingleton.h"
#include "MwSecretInput.h"
#include "MwTabs.h"
#include "NavFixture.h"
#include "PageHelpers.h"
#include "NetConfig.h"
#include "NetThread.h"
#include "NetWifiKit.h"
#include "QuvoClock.h"
#include "QuvoMwBrowser.h"
#include "QuvoWindow.h"
#include "Screenshot.h"
#include "UIManager.h"
#include "WaitingWidget.h"
#include "WifiSim.h"
#include "WindowElements.h"
#include "XmlDocuments.h"
#include "YozMessageId.h"

namespace {

using namespace page_test;

const std::string kNet = "/home/quvo/etc/GUIxml/Configuration/Net.xml";

std::string Tr(const char* id) { return YOZ::CLanguageManager::GetStringByID(id); }

// Signal magnitudes and what the list shows for them (absent: not listed).
struct Strength {
  const char* ssid;
  int security;
  int rssi;
  const char* shown;  // null: left out
};
const Strength kTable[] = {
    {"Far corridor", 2, 85, nullptr}, {"Clinic", 2, 49, "100%"}, {"Lobby", 0, 70, "42%"},
    {"Edge", 0, 50, "100%"},          {"Weak", 2, 84, "2%"},     {"Near", 2, 40, "100%"},
    {"Basement", 0, 90, nullptr},
};

std::string ScenarioText(const std::string& extra = std::string()) {
  std::string s = "generation RS9113\n" + extra;
  for (const Strength& r : kTable) {
    s += std::string("ap ") + r.ssid + "\n  security " + std::to_string(r.security) + "\n  rssi " +
         std::to_string(r.rssi) + "\n";
    if (r.security != 0) s += std::string("  pass ") + r.ssid + "-pass-1\n";
  }
  return s;
}

std::string Stored(const char* key) {
  std::string v = "<missing>";
  Settings()->GetStringNodeValue(key, v);
  return v;
}

// The pass-phrase window, when it is up.
widget::QuvoWindow* PassWindow() {
  for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w)) {
    if (w == window::win) continue;
    auto* q = dynamic_cast<widget::QuvoWindow*>(w);
    if (q != nullptr && q->children() == 4 && dynamic_cast<widget::MwSecretInput*>(q->child(1)) != nullptr)
      return q;
  }
  return nullptr;
}

bool WaitBoxUp() {
  for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
    if (dynamic_cast<WaitingWidget*>(w) != nullptr) return true;
  return false;
}

class WifiTabTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CSystemInit::CallBackRegister();
    clock_ = new widget::QuvoClock(0, 0, 10, 10, 0);
    sim_ = new wifisim::WifiSim();
    ASSERT_TRUE(sim_->Start(wifisim::ParseScenario(ScenarioText())));
    bus_ = new device::WifiDeviceBus();
    kit_ = new NetWifiKit(bus_, [](const std::string&) {});
    NetConfig::SetWifiModule(kit_);
    thread_ = new NetThread();
    thread_->StartThread();
    YOZ::CYozMessageCenter::SendMessage(282, 0, static_cast<const char*>(nullptr));
    ASSERT_TRUE(nav_test::PumpUntil([] { return NetConfig::GetWifiModuleName() == "RS9113"; }));
  }
  void SetUp() override {
    box_.Clear();
    sim_->SetScenario(wifisim::ParseScenario(ScenarioText()));
    // Leave any network a case joined.
    if (NetConfig::Wifi_Join_OK == 1) NetConfig::WIFIDisConnect();
    NetConfig::Wifi_Join_OK = 0;
    Transport(1);
  }
  void TearDown() override {
    if (PassWindow() != nullptr) Fl::delete_widget(PassWindow());
    YOZ::CYozMessageCenter::SendMessage(YOZ::MSG_LOAD_SCREEN, 1, "");
    nav_test::PumpUntil([] { return UIManager::app == nullptr; });
  }
  void Transport(int option) {
    Settings()->SetCurOptIndex("Communications|port", option);
    Settings()->SetStringAttribute("Net|IP", "CurrentOption", "0");
    ASSERT_TRUE(Settings()->SaveFile());
  }
  void Open() {
    YOZ::CYozMessageCenter::SendMessage(YOZ::MSG_LOAD_SCREEN, static_cast<unsigned>(kNet.size() + 1), kNet.c_str());
    ASSERT_TRUE(nav_test::PumpUntil([] {
      return UIManager::get_cur_ui_file() == kNet && window::win != nullptr && nav_test::Mapped(window::win);
    }));
  }
  widget::MwTabs* Tabs() { return dynamic_cast<widget::MwTabs*>(Child(window::win, 1)); }
  Fl_Group* WifiTab() { return dynamic_cast<Fl_Group*>(Child(Tabs(), 2)); }
  widget::QuvoMwBrowser* List() { return dynamic_cast<widget::QuvoMwBrowser*>(Child(WifiTab(), 0)); }
  Fl_Button* ScanButton() { return dynamic_cast<Fl_Button*>(Child(WifiTab(), 4)); }
  Fl_Button* ConnectButton() { return dynamic_cast<Fl_Button*>(Child(WifiTab(), 5)); }
  void ShowTab(int i) {
    widget::MwTabs* tabs = Tabs();
    ASSERT_NE(tabs, nullptr);
    tabs->value(Child(tabs, i));
    tabs->do_callback();
    nav_test::Settle(5);
  }
  // Presses Scan and waits until the wait box has closed again.
  void Scan() {
    ClickCentre(ScanButton());
    ASSERT_TRUE(nav_test::PumpUntil([] { return !WaitBoxUp(); }, 800));
    nav_test::Settle(10);
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    widget::QuvoMwBrowser* list = List();
    for (int i = 1; list != nullptr && i <= list->size(); ++i) rows.push_back(list->text(i));
    return rows;
  }
  int RowOf(const std::string& ssid) {
    std::vector<std::string> rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].compare(0, ssid.size() + 3, "@c" + ssid + "\t") == 0) return static_cast<int>(i) + 1;
    return 0;
  }
  // Presses Connect and, for a join or a leave, waits until its wait box closed.
  void Connect(bool waits = true) {
    ClickCentre(ConnectButton());
    if (waits) {
      ASSERT_TRUE(nav_test::PumpUntil([] { return !WaitBoxUp(); }, 800));
    }
    nav_test::Settle(10);
  }

  quvo_test::BoxHook box_;
  UIManager manager_;
  static inline widget::QuvoClock* clock_ = nullptr;
  static inline wifisim::WifiSim* sim_ = nullptr;
  static inline device::WifiDeviceBus* bus_ = nullptr;
  static inline NetWifiKit* kit_ = nullptr;
  static inline NetThread* thread_ = nullptr;
};

TEST(WifiStrength, MagnitudeToPercentage) {
  struct Row {
    int r, percent;
  } rows[] = {{50, 100}, {84, 2}, {40, 100}, {49, 100}, {70, 42}, {60, 71}, {85, -1}, {120, -1}, {0, 100}};
  for (const Row& r : rows) EXPECT_EQ(NetConfig::StrengthOf(r.r), r.percent) << r.r;
}

// The scan fills the list: one centred row per listed entry, three 130-pixel
// columns, the weak ones left out.
TEST_F(WifiTabTest, ScanListsTheNetworksWithTheirStrengths) {
  Open();
  ShowTab(2);
  Scan();
  std::vector<std::string> want;
  for (const Strength& r : kTable)
    if (r.shown != nullptr)
      want.push_back(std::string("@c") + r.ssid + "\t@c" + Tr(r.security == 0 ? "WifiOpen" : "WifiSecured") + "\t@c" +
                     r.shown + "\t");
  EXPECT_EQ(Rows(), want);
  int* widths = List()->column_widths();
  ASSERT_NE(widths, nullptr);
  EXPECT_EQ(widths[0], 130);
  EXPECT_EQ(widths[1], 130);
  EXPECT_EQ(widths[2], 130);
  EXPECT_EQ(widths[3], 0);
  EXPECT_TRUE(box_.boxes().empty());
  // Rows and scan entries differ once a weak entry is left out.
  EXPECT_EQ(NetConfig::EntryOfRow(1), 1);
  EXPECT_EQ(NetConfig::EntryOfRow(5), 5);
  EXPECT_EQ(NetConfig::EntryOfRow(6), -1);
  Shot("settings_net_wifi_scanned");
}

// A scan reporting no entry or more than 199 shows "WIFIScanErr".
TEST_F(WifiTabTest, ScanCountOutsideTheRangeWarns) {
  for (const char* count : {"0", "200"}) {
    SCOPED_TRACE(count);
    box_.Clear();
    sim_->SetScenario(wifisim::ParseScenario(ScenarioText(std::string("report-count ") + count + "\n")));
    Open();
    ShowTab(2);
    box_.ScreenshotEach(std::string("settings_net_wifi_scan_count_") + count);
    Scan();
    ASSERT_EQ(box_.boxes().size(), 1u);
    EXPECT_EQ(box_.boxes()[0].text, YOZ::CLanguageManager::GetStringByID("WIFIScanErr"));
    EXPECT_EQ(box_.boxes()[0].kind, WarningWidget::kWarn);
    EXPECT_EQ(box_.boxes()[0].okText, "OK");
    EXPECT_FALSE(box_.boxes()[0].hasExit);
    box_.ScreenshotEach("");
  }
}

TEST_F(WifiTabTest, ConnectRefusals) {
  Open();
  ShowTab(2);
  Scan();
  // No row chosen.
  Connect(false);
  ASSERT_EQ(box_.boxes().size(), 1u);
  EXPECT_EQ(box_.boxes()[0].text, YOZ::CLanguageManager::GetStringByID("UnselectAP"));
  // The wired transport, whatever the selection.
  box_.Clear();
  Transport(0);
  List()->value(1);
  Connect(false);
  ASSERT_EQ(box_.boxes().size(), 1u);
  EXPECT_EQ(box_.boxes()[0].text, YOZ::CLanguageManager::GetStringByID("NetSetLAN"));
  EXPECT_EQ(sim_->Joined(), "");
}

// An open network joins without the pass-phrase window and stores an empty
// pass phrase with security 0; the button then offers to leave, and leaving
// reloads the screen.
TEST_F(WifiTabTest, OpenNetworkJoinsAndLeaves) {
  Open();
  ShowTab(2);
  Scan();
  const int row = RowOf("Lobby");
  ASSERT_GT(row, 0);
  ClickCentre(List());  // any row; then the one wanted
  List()->value(row);
  Connect();
  EXPECT_EQ(PassWindow(), nullptr);
  EXPECT_EQ(sim_->Joined(), "Lobby");
  EXPECT_EQ(NetConfig::Wifi_Join_OK, 1);
  EXPECT_EQ(Stored("Net|ConnectWifi|ssid"), "Lobby");
  EXPECT_EQ(Stored("Net|ConnectWifi|psk"), "");
  EXPECT_EQ(Stored("Net|ConnectWifi|security"), "0");
  ASSERT_TRUE(nav_test::PumpUntil([&] { return std::string(ConnectButton()->label()) == "Disconnect"; }));
  Shot("settings_net_wifi_joined");
  // Back on the tab while joined: the stored network is the only row.
  ShowTab(0);
  ShowTab(2);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"@cLobby\t@c" + Tr("WifiOpen") + "\t@c42%\t"}));
  EXPECT_STREQ(ConnectButton()->label(), "Disconnect");
  Connect();
  ASSERT_TRUE(nav_test::PumpUntil([] { return NetConfig::Wifi_Join_OK == 0 && UIManager::get_cur_ui_file() == kNet; }));
  EXPECT_EQ(sim_->Joined(), "");
}

// A secured network asks for its pass phrase in a window of its own; a wrong
// one fails the join, the right one joins and is stored.
TEST_F(WifiTabTest, SecuredNetworkAsksForThePassPhrase) {
  Open();
  ShowTab(2);
  Scan();
  const int row = RowOf("Clinic");
  ASSERT_GT(row, 0);
  List()->value(row);
  const std::string scheme = Fl::scheme() != nullptr ? Fl::scheme() : "";
  Connect(false);
  widget::QuvoWindow* pass = PassWindow();
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(pass->x(), 100);
  // Below the tab bar: no tab title is hidden while it is up.
  EXPECT_EQ(pass->y(), 110);
  for (Fl_Group* g = List()->parent(); g != nullptr; g = g->parent()) {
    if (auto* tabs = dynamic_cast<widget::MwTabs*>(g)) {
      EXPECT_GE(pass->y(), tabs->y() + tabs->tab_height());
    }
  }
  // Framed as the message boxes are: its border, no tiled background over it.
  EXPECT_EQ(pass->box(), FL_BORDER_BOX);
  EXPECT_EQ(pass->image(), nullptr);
  EXPECT_EQ(pass->child(0)->labelfont(), YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont());
  EXPECT_EQ(pass->w(), 600);
  EXPECT_EQ(pass->h(), 270);
  EXPECT_EQ(pass->color(), fl_rgb_color(240, 240, 240));
  EXPECT_FALSE(pass->border());
  EXPECT_TRUE(pass->modal());
  struct Geometry {
    int i, x, y, w, h;
  } parts[] = {{0, 50, 50, 500, 30}, {1, 150, 100, 300, 50}, {2, 320, 200, 130, 65}, {3, 460, 200, 130, 65}};
  for (const Geometry& g : parts) {
    SCOPED_TRACE(g.i);
    Fl_Widget* c = pass->child(g.i);
    EXPECT_EQ(c->x(), g.x);
    EXPECT_EQ(c->y(), g.y);
    EXPECT_EQ(c->w(), g.w);
    EXPECT_EQ(c->h(), g.h);
  }
  EXPECT_STREQ(pass->child(0)->label(), YOZ::CLanguageManager::GetStringByID("InputPassword").c_str());
  EXPECT_EQ(pass->child(0)->labelsize(), 20);
  EXPECT_NE(dynamic_cast<widget::CQuvoImageTextButton*>(pass->child(2)), nullptr);
  EXPECT_EQ(pass->child(2)->labelsize(), 18);
  EXPECT_NE(std::string(pass->child(2)->label()).find("OK"), std::string::npos);
  EXPECT_NE(std::string(pass->child(3)->label()).find("Cancel"), std::string::npos);
  Shot("settings_net_wifi_pass_phrase");
  EXPECT_STREQ(Fl::scheme(), "plastic");
  // Cancel closes the window, joins nothing and gives the screen its look back.
  ClickCentre(pass->child(3));
  nav_test::Settle(10);
  EXPECT_EQ(PassWindow(), nullptr);
  EXPECT_EQ(std::string(Fl::scheme() != nullptr ? Fl::scheme() : ""), scheme.empty() ? "none" : scheme);
  EXPECT_EQ(sim_->Joined(), "");
  // A wrong pass phrase: the join fails and the wait box reports it.
  List()->value(row);
  Connect(false);
  pass = PassWindow();
  ASSERT_NE(pass, nullptr);
  dynamic_cast<widget::MwSecretInput*>(pass->child(1))->value("not-it");
  ClickCentre(pass->child(2));
  ASSERT_TRUE(nav_test::PumpUntil([] { return !WaitBoxUp(); }, 800));
  nav_test::Settle(10);
  EXPECT_EQ(sim_->Joined(), "");
  EXPECT_EQ(NetConfig::Wifi_Join_OK, 0);
  EXPECT_STREQ(ConnectButton()->label(), "Connect");
  // The right one.
  List()->value(row);
  Connect(false);
  pass = PassWindow();
  ASSERT_NE(pass, nullptr);
  dynamic_cast<widget::MwSecretInput*>(pass->child(1))->value("Clinic-pass-1");
  ClickCentre(pass->child(2));
  ASSERT_TRUE(nav_test::PumpUntil([] { return !WaitBoxUp(); }, 800));
  nav_test::Settle(10);
  EXPECT_EQ(PassWindow(), nullptr);
  EXPECT_EQ(sim_->Joined(), "Clinic");
  EXPECT_EQ(Stored("Net|ConnectWifi|ssid"), "Clinic");
  EXPECT_EQ(Stored("Net|ConnectWifi|psk"), "Clinic-pass-1");
  EXPECT_EQ(Stored("Net|ConnectWifi|security"), "2");
  ASSERT_TRUE(nav_test::PumpUntil([&] { return std::string(ConnectButton()->label()) == "Disconnect"; }));
}

// The buttons ending the screen follow the tab: on the Wi-Fi tab the last one
// returns and Save is hidden; elsewhere Cancel and Save.
TEST_F(WifiTabTest, TabChangeSwapsTheClosingButtons) {
  Open();
  const int n = window::win->children();
  Fl_Widget* save = Child(window::win, n - 2);
  Fl_Widget* last = Child(window::win, n - 1);
  ShowTab(2);
  EXPECT_FALSE(save->visible());
  EXPECT_NE(std::string(last->label()).find(YOZ::CLanguageManager::GetStringByID("Return")), std::string::npos);
  Shot("settings_net_wifi_tab_buttons");
  ShowTab(1);
  EXPECT_TRUE(save->visible());
  EXPECT_NE(std::string(last->label()).find(YOZ::CLanguageManager::GetStringByID("ButtonCancel")),
            std::string::npos);
}

}  // namespace
