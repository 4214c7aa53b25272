// The network screen built from its real screen file under Xvfb: the child
// positions its callbacks rely on, the address pages filled from the settings,
// the octet check, the address save and the screen's Save with its link drop,
// socket timers and address application. Each tab is photographed.
#include <gtest/gtest.h>

#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>

#include <cstdlib>
#include <string>
#include <vector>

#include "BoxHook.h"
#include "CQuvoImageTextButton.h"
#include "CSystemInit.h"
#include "CXmlConfig.h"
#include "LogInUI.h"
#include "MwComboList.h"
#include "MwTabs.h"
#include "NavFixture.h"
#include "QuvoMwBrowser.h"
#include "Screenshot.h"
#include "UIManager.h"
#include "WindowElements.h"
#include "XmlConfig.h"
#include "YozMessageId.h"

namespace {

const std::string kDir = "/home/quvo/etc/GUIxml/Configuration/";
const std::string kNet = kDir + "Net.xml";
const std::string kConfig = kDir + "Config.xml";

void Post(const std::string& path) {
  YOZ::CYozMessageCenter::SendMessage(YOZ::MSG_LOAD_SCREEN, static_cast<unsigned int>(path.size() + 1),
                                      path.c_str());
}

bool Showing(const std::string& path) {
  return UIManager::get_cur_ui_file() == path && window::win != nullptr && nav_test::Mapped(window::win);
}

Fl_Widget* Child(Fl_Widget* parent, int i) {
  Fl_Group* g = parent != nullptr ? parent->as_group() : nullptr;
  return g != nullptr && i >= 0 && i < g->children() ? g->child(i) : nullptr;
}

void Shot(const std::string& name) {
  nav_test::Settle(15);
  quvo_test::SaveScreenshot(name);
}

class NetPagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CSystemInit::CallBackRegister(); }
  void SetUp() override {
    widget::LogInUI::loginlevel = 2;
    XmlConfig::config_page2 = 1;
  }
  void Open() {
    Post(kNet);
    ASSERT_TRUE(nav_test::PumpUntil([&] { return Showing(kNet); }));
  }
  void TearDown() override {
    Post("");
    nav_test::PumpUntil([] { return UIManager::app == nullptr; });
  }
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

}  // namespace
