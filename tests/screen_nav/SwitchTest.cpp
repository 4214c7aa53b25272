// The screen switcher on real screens: message 50 builds and maps the new
// screen while the old one still stands and then destroys the old one; a file
// that cannot be built leaves the old screen current and usable; an empty path
// clears; the configuration menu comes back on the tab the last page chose; a
// wait box stays above a switch.
#include <gtest/gtest.h>

#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "GroupElements.h"
#include "LogInUI.h"
#include "NavFixture.h"
#include "QuvoTab.h"
#include "QuvoWindow.h"
#include "ScreenApplication.h"
#include "Screenshot.h"
#include "UIManager.h"
#include "WaitingWidget.h"
#include "WidgetCallBack.h"
#include "WindowElements.h"
#include "XmlConfig.h"
#include "XmlUI.h"
#include "YozMessageId.h"

namespace {

const std::string kDir = "/home/quvo/etc/GUIxml/Configuration/";
const std::string kNet = kDir + "Net.xml";
const std::string kPower = kDir + "Power.xml";
const std::string kUnit = kDir + "Unit.xml";
const std::string kConfig = kDir + "Config.xml";
const std::string kProbe = "/home/quvo/etc/GUIxml/Test/Probe.xml";

// While the probe screen is built, the screen it replaces must still be alive
// and on display.
Fl_Widget_Tracker* g_old = nullptr;
Fl_Window* g_oldWindow = nullptr;
int g_probeRuns = 0;
bool g_oldAliveDuringBuild = false;
bool g_oldMappedDuringBuild = false;
void Probe(Fl_Widget*, void*) {
  ++g_probeRuns;
  g_oldAliveDuringBuild = g_old != nullptr && !g_old->deleted();
  g_oldMappedDuringBuild = g_oldAliveDuringBuild && nav_test::Mapped(g_oldWindow);
}

void Post(const std::string& path) {
  YOZ::CYozMessageCenter::SendMessage(YOZ::MSG_LOAD_SCREEN, static_cast<unsigned int>(path.size() + 1),
                                      path.c_str());
}

bool Showing(const std::string& path) {
  return UIManager::get_cur_ui_file() == path && window::win != nullptr && nav_test::Mapped(window::win) &&
         UIManager::_last_app == nullptr;
}

// A real click through the X server at a screen point.
void Click(int x, int y) {
  nav_test::Settle(3);
  const std::string line = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
  ASSERT_EQ(0, std::system(line.c_str()));
}

class SwitchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    nav_test::Environment::root().Write(
        kProbe,
        "<?xml version=\"1.0\"?>\n<application>\n"
        "<ProbeWin type=\"window\" x=\"0\" y=\"0\" width=\"800\" height=\"430\" colortype=\"WHITE\">\n"
        "<ProbeHook type=\"other\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>\n"
        "</ProbeWin>\n</application>\n");
    widget::WidgetCallBack::add_xml_widget_cb("ProbeHook", Probe);
    widget::WidgetCallBack::add_xml_widget_cb("config_up", XmlConfig::config_up);
    widget::WidgetCallBack::add_xml_widget_cb("home_up", XmlUI::home_up);
  }
  void SetUp() override {
    widget::LogInUI::loginlevel = 2;
    widget::LogInUI::cur_opr = "adm";
    Post(kNet);
    ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kNet); }));
  }
  void TearDown() override {
    Post("");
    nav_test::PumpUntil([] { return UIManager::app == nullptr; });
  }
  UIManager manager_;
};

TEST_F(SwitchTest, WorkerThreadSwitchBuildsTheNewScreenBeforeTheOldGoes) {
  Fl_Widget_Tracker old(window::win);
  g_old = &old;
  g_oldWindow = window::win;
  widget::Application* oldApp = UIManager::app;
  g_probeRuns = 0;
  std::thread worker([] { Post(kProbe); });
  worker.join();
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kProbe); }));
  EXPECT_EQ(1, g_probeRuns);
  EXPECT_TRUE(g_oldAliveDuringBuild);
  EXPECT_TRUE(g_oldMappedDuringBuild);
  EXPECT_TRUE(old.deleted());
  EXPECT_NE(oldApp, UIManager::app);
  EXPECT_EQ(nullptr, UIManager::_last_win);
  EXPECT_FALSE(window::win->border());
  g_old = nullptr;
}

TEST_F(SwitchTest, SameScreenAgainIsBuiltAfreshAndTheFirstCopyDestroyed) {
  Fl_Widget_Tracker old(window::win);
  widget::Application* oldApp = UIManager::app;
  Post(kNet);
  ASSERT_TRUE(nav_test::PumpUntil([&] { return old.deleted() && Showing(kNet); }));
  EXPECT_NE(oldApp, UIManager::app);
}

TEST_F(SwitchTest, MissingOrBrokenFileKeepsTheOldScreenCurrentAndUsable) {
  nav_test::Environment::root().Write("/home/quvo/etc/GUIxml/Test/Broken.xml",
                                      "<?xml version=\"1.0\"?>\n<screen><w type=\"window\" x=\"0\" y=\"0\" "
                                      "width=\"10\" height=\"10\"/></screen>\n");
  for (const char* bad : {"/home/quvo/etc/GUIxml/Test/Missing.xml", "/home/quvo/etc/GUIxml/Test/Broken.xml"}) {
    SCOPED_TRACE(bad);
    Fl_Widget_Tracker old(window::win);
    widget::Application* oldApp = UIManager::app;
    widget::QuvoWindow* oldWin = window::win;
    Post(bad);
    nav_test::Settle();
    ASSERT_FALSE(old.deleted());
    EXPECT_EQ(oldApp, UIManager::app);
    EXPECT_EQ(oldWin, window::win);
    EXPECT_EQ(kNet, UIManager::get_cur_ui_file());
    EXPECT_EQ(nullptr, UIManager::_last_app);
    EXPECT_TRUE(nav_test::Mapped(oldWin));
  }
  // Still usable: its back button leads to the menu.
  Click(700, 395);
  EXPECT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
}

TEST_F(SwitchTest, AScreenQueuedBeforeADirectLoadDoesNotCoverIt) {
  // Asked for, then overtaken by a screen built at once: the queued one is dropped.
  Post(kPower);
  ASSERT_TRUE(UIManager::load_new_ui(kUnit.c_str()));
  YOZ::CYozMessageCenter::DispatchPending();
  nav_test::Settle();
  EXPECT_TRUE(Showing(kUnit)) << UIManager::get_cur_ui_file();
  // Asked for after the direct load: shown.
  Post(kPower);
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kPower); }));
  // A direct load that fails moves nothing on: the queued screen still comes.
  Post(kNet);
  EXPECT_FALSE(UIManager::load_new_ui("/home/quvo/etc/GUIxml/Test/Missing.xml"));
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kNet); }));
}

TEST_F(SwitchTest, EmptyPathClearsTheScreenAndASecondClearDoesNothing) {
  Fl_Widget_Tracker old(window::win);
  YOZ::CYozMessageCenter::SendMessage(YOZ::MSG_LOAD_SCREEN, 1, "");
  ASSERT_TRUE(nav_test::PumpUntil([&] { return old.deleted(); }));
  EXPECT_EQ(nullptr, UIManager::app);
  EXPECT_EQ(nullptr, window::win);
  EXPECT_EQ("", UIManager::get_cur_ui_file());
  YOZ::CYozMessageCenter::SendMessage(YOZ::MSG_LOAD_SCREEN);
  nav_test::Settle();
  EXPECT_EQ(nullptr, UIManager::app);
  EXPECT_EQ("", UIManager::get_cur_ui_file());
}

TEST_F(SwitchTest, ConfigurationMenuComesBackOnTheTabTheLastPageChose) {
  int data = 1;
  Fl_Button w(0, 0, 1, 1);
  struct Case {
    void (*page)(Fl_Widget*, void*);
    std::string file;
    int tab;
    const char* shot;
  } cases[] = {{XmlConfig::load_unit, kUnit, 1, "screen_nav_config_measure"},
               {XmlConfig::load_net_set, kNet, 0, "screen_nav_config_general"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    c.page(&w, &data);
    ASSERT_TRUE(nav_test::PumpUntil([&] { return Showing(c.file); }));
    Click(700, 395);  // the page's back button
    ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
    ASSERT_NE(nullptr, widget::Tab::tab);
    ASSERT_EQ(2, widget::Tab::tab->children());
    EXPECT_EQ(widget::Tab::tab->child(c.tab), widget::Tab::tab->value());
    nav_test::Settle();
    quvo_test::SaveScreenshot(c.shot);
  }
  // The main menu's entry always opens the first tab.
  XmlConfig::config_page2 = 1;
  XmlUI::load_config_login(&w, &data);
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig) && UIManager::_last_app == nullptr; }));
  EXPECT_EQ(widget::Tab::tab->child(0), widget::Tab::tab->value());
}

TEST_F(SwitchTest, WaitTextBoxStaysAboveASwitch) {
  YOZ::CYozMessageCenter::SendText(YOZ::MSG_SHOW_WAIT_BOX, "PleaseWait");
  ASSERT_TRUE(nav_test::PumpUntil([] { return Fl::modal() != nullptr; }));
  WaitingWidget* box = dynamic_cast<WaitingWidget*>(Fl::modal());
  ASSERT_NE(nullptr, box);
  EXPECT_EQ("Please wait...", box->text());
  Fl_Widget_Tracker boxAlive(box);
  Post(kPower);
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kPower); }));
  ASSERT_FALSE(boxAlive.deleted());
  EXPECT_EQ(box, Fl::modal());
  EXPECT_TRUE(nav_test::Mapped(box));
  nav_test::Settle();
  quvo_test::SaveScreenshot("screen_nav_wait_over_switch");
  YOZ::CYozMessageCenter::SendMessage(YOZ::MSG_WAIT_CLOSE);
  EXPECT_TRUE(nav_test::PumpUntil([&] { return boxAlive.deleted(); }));
}

// Where on the display's stack a window stands, bottom first; -1 if it is not
// there. Asked of the X server, after everything sent so far.
int StackPlace(Fl_Window* w) {
  if (w == nullptr || !w->shown()) return -1;
  XSync(fl_display, False);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(fl_display, RootWindow(fl_display, fl_screen), &root, &parent, &children, &n)) return -1;
  int place = -1;
  for (unsigned int i = 0; i < n; ++i)
    if (children[i] == fl_xid(w)) place = static_cast<int>(i);
  if (children != nullptr) XFree(children);
  return place;
}

// A box that is up holds every tap: the screen that comes under it, by a
// workflow's message or its direct load, is mapped beneath it at once, before
// the toolkit runs again, so no tap meant for its OK lands on the new screen.
TEST_F(SwitchTest, ABoxThatIsUpStaysAboveTheScreenThatComesUnderIt) {
  const struct {
    const char* how;
    bool direct;
  } cases[] = {{"a switch by message", false}, {"a direct load", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    YOZ::CYozMessageCenter::SendText(YOZ::MSG_SHOW_WAIT_BOX, "PleaseWait");
    ASSERT_TRUE(nav_test::PumpUntil([] { return Fl::modal() != nullptr; }));
    WaitingWidget* box = dynamic_cast<WaitingWidget*>(Fl::modal());
    ASSERT_NE(nullptr, box);
    Fl_Widget_Tracker boxAlive(box);
    const std::string next = window::win != nullptr && UIManager::get_cur_ui_file() == kPower ? kUnit : kPower;
    if (c.direct) {
      ASSERT_TRUE(UIManager::load_new_ui(next.c_str()));
    } else {
      Post(next);
      ASSERT_TRUE(nav_test::PumpUntil([&] { return UIManager::get_cur_ui_file() == next; }));
    }
    ASSERT_FALSE(boxAlive.deleted());
    EXPECT_GT(StackPlace(box), StackPlace(window::win));
    EXPECT_GE(StackPlace(window::win), 0);
    YOZ::CYozMessageCenter::SendMessage(YOZ::MSG_WAIT_CLOSE);
    EXPECT_TRUE(nav_test::PumpUntil([&] { return boxAlive.deleted(); }));
  }
}

TEST_F(SwitchTest, WorkflowStepsAndDirectLoads) {
  // The three steps as a workflow uses them: the new screen can be filled in
  // while the old one still stands.
  Fl_Widget_Tracker first(window::win);
  UIManager::save_old_ui();
  EXPECT_EQ(nullptr, UIManager::app);
  EXPECT_EQ(nullptr, window::win);
  ASSERT_TRUE(UIManager::load_new_ui(kPower.c_str()));
  EXPECT_FALSE(first.deleted());
  EXPECT_TRUE(nav_test::Mapped(window::win));
  UIManager::delete_old_ui();
  EXPECT_TRUE(first.deleted());
  EXPECT_TRUE(Showing(kPower));

  // A load without parking first still destroys the screen it replaces.
  Fl_Widget_Tracker second(window::win);
  ASSERT_TRUE(UIManager::load_new_ui(kNet.c_str()));
  EXPECT_TRUE(second.deleted());
  EXPECT_TRUE(Showing(kNet));

  // With no screen at all, a failed load leaves none and names none.
  Post("");
  ASSERT_TRUE(nav_test::PumpUntil([] { return UIManager::app == nullptr; }));
  EXPECT_FALSE(UIManager::load_new_ui("/home/quvo/etc/GUIxml/Test/Missing.xml"));
  EXPECT_EQ(nullptr, UIManager::app);
  EXPECT_EQ(nullptr, window::win);
  EXPECT_EQ("", UIManager::get_cur_ui_file());
  EXPECT_FALSE(UIManager::load_new_ui(nullptr));
}

TEST_F(SwitchTest, MainScreensAreBuilt) {
  for (const char* path : {"/home/quvo/etc/GUIxml/Sample/MainUI.xml",
                           "/home/quvo/etc/GUIxml/Demo/SampleDemo/MainUIDemo.xml"}) {
    SCOPED_TRACE(path);
    Post(path);
    ASSERT_TRUE(nav_test::PumpUntil([&] { return Showing(path); }));
    nav_test::Settle();
    quvo_test::SaveScreenshot(std::string(path).find("Demo") != std::string::npos ? "screen_nav_main_demo"
                                                                                   : "screen_nav_main_sample");
  }
}

void ScreenTimer(void*) {}

// A switcher that goes takes its screens with it, the one parked and the one
// shown, and the shown one's timers; nothing of them is left behind.
TEST(SwitcherGone, TakesItsScreensAndTheirTimersWithIt) {
  std::unique_ptr<Fl_Widget_Tracker> parked, shown;
  {
    UIManager manager;
    ASSERT_TRUE(UIManager::load_new_ui(kNet.c_str()));
    parked.reset(new Fl_Widget_Tracker(window::win));
    UIManager::save_old_ui();  // as a switch does before it builds the next one
    ASSERT_TRUE(UIManager::load_new_ui(kPower.c_str()));
    ASSERT_NE(nullptr, UIManager::_last_app);
    shown.reset(new Fl_Widget_Tracker(window::win));
    UIManager::AddScreenTimeout(60.0, ScreenTimer, nullptr);
  }
  EXPECT_TRUE(parked->deleted());
  EXPECT_TRUE(shown->deleted());
  EXPECT_EQ(nullptr, UIManager::app);
  EXPECT_EQ(nullptr, UIManager::_last_app);
  EXPECT_EQ(nullptr, window::win);
  EXPECT_EQ("", UIManager::get_cur_ui_file());
  EXPECT_FALSE(Fl::has_timeout(ScreenTimer, nullptr));
}

}  // namespace
