// The status bar in a real window, driven by bus messages: the icon row, the
// charge animation, alarms once per episode and faults on change, the
// workflow flags that gate shutdown, the buttons with their refusals, the
// shutdown pop-up and the screen grab.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>

#include <ctime>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "BoxHook.h"
#include "CDeviceMonitor.h"
#include "HostClock.h"
#include "HostCommand.h"
#include "IconStatus.h"
#include "LogInUI.h"
#include "LoginFixture.h"
#include "MeasureCommon.h"
#include "NetConfig.h"
#include "QuvoClock.h"
#include "RunRefusals.h"
#include "PowerBoardModule.h"
#include "PowerSim.h"
#include "QuvoPngLoad.h"
#include "Screenshot.h"
#include "StatusUI.h"

using namespace startup_test;
using widget::StatusUI;

namespace {

std::string Bytes2(int a, int b) { return std::string{static_cast<char>(a), static_cast<char>(b)}; }

class StatusBar : public ::testing::Test {
 protected:
  void SetUp() override {
    bEnShutDown = 1;
    bEnterMeasure = bEnterCaliChange = bPrinting = 0;
    cPowerAbnormal = 0;
    g_bLowPowerAlarm = false;
    g_bSystemReady = true;
    StatusUI::m_bDisableShut = false;
    rec_.reset(new Recorder({51, 52, 70, 172, 198, 201, 218, 268, 294, 310, 311, 313}));
    bar_.reset(new StatusUI(0, 430, 800, 50));
    Run(150);
    rec_->Clear();
  }
  void TearDown() override {
    bar_.reset();
    rec_.reset();
    g_bSystemReady = false;
  }
  void Run(int ms) { Pump(ms, true); }
  void Post(int id, const std::string& payload = std::string()) {
    YOZ::CYozMessageCenter::SendMessage(id, static_cast<unsigned>(payload.size()),
                                        payload.empty() ? nullptr : payload.data());
    Run(40);
  }
  void Text(int id, const char* text) {
    YOZ::CYozMessageCenter::SendText(id, text);
    Run(40);
  }
  widget::IconStatus* Icon(int i) { return StatusUI::_icon_status[i]; }
  // x of each icon shown, battery to USB; -1 for hidden ones.
  std::vector<int> Row() {
    std::vector<int> xs;
    for (int i = 0; i < 4; ++i) xs.push_back(Icon(i)->visible() ? Icon(i)->x() : -1);
    return xs;
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : hook_.boxes()) out.push_back(b.text + "/" + std::to_string(b.kind));
    return out;
  }
  static std::string T(const char* id, int kind) { return YOZ::CLanguageManager::GetStringByID(id) + "/" + std::to_string(kind); }

  quvo_test::BoxHook hook_;
  std::unique_ptr<Recorder> rec_;
  std::unique_ptr<StatusUI> bar_;
};

TEST_F(StatusBar, LayoutAndIconRow) {
  EXPECT_EQ(bar_->x(), 0);
  EXPECT_EQ(bar_->y(), 430);
  EXPECT_EQ(bar_->w(), 800);
  EXPECT_EQ(bar_->h(), 50);
  EXPECT_FALSE(StatusUI::grabscreen->visible());
  EXPECT_EQ(StatusUI::_help->x(), 740);
  EXPECT_EQ(StatusUI::_clock->x(), 580);
  EXPECT_EQ(StatusUI::_infor->x(), 105);
  // Before the first power report the battery is out of the row.
  Post(155);
  EXPECT_EQ(Row(), (std::vector<int>{-1, 540, -1, -1}));
  EXPECT_EQ(Icon(1)->current(), 1);

  Post(154, Bytes2(0x20, 0x20));
  EXPECT_EQ(Row(), (std::vector<int>{540, 510, -1, -1}));
  EXPECT_EQ(Icon(0)->current(), StatusUI::kIconAdapter);
  Text(159, "add");
  auto& root = AppRoot::root();
  root.Write("/dev/usb", "");
  root.Write("/proc/mounts", "/dev/usb /mnt/usb vfat rw 0 0\n");
  Text(2, "add");
  EXPECT_EQ(Row(), (std::vector<int>{540, 510, 480, 450}));
  Text(293, "NETWORK_CONNECT");
  EXPECT_EQ(Icon(1)->current(), 0);
  EXPECT_EQ(socket_connect_icon_status, 1);
  Settle();
  std::printf("screenshot: %s\n", quvo_test::SaveScreenshot("startup_app_status_bar").c_str());
  Text(293, "NETWORK_NOT_CONNECT");
  EXPECT_EQ(Icon(1)->current(), 1);

  // "remove" while the node still exists keeps the icon.
  Text(2, "remove");
  EXPECT_EQ(Row()[3], 450);
  unlink(root.Path("/dev/usb").c_str());
  Text(2, "remove");
  Text(159, "remove");
  EXPECT_EQ(Row(), (std::vector<int>{540, 510, -1, -1}));
  unlink(root.Path("/proc/mounts").c_str());
}

TEST_F(StatusBar, BatteryPicturesAndChargeAnimation) {
  Post(154, Bytes2(0x20, 0x64));  // mains, battery present and charging
  EXPECT_TRUE(Fl::has_timeout(StatusUI::_bat_timer, bar_.get()));
  StatusUI::_bat_counter = 4;
  Fl::remove_timeout(StatusUI::_bat_timer, bar_.get());
  StatusUI::_bat_timer(bar_.get());
  EXPECT_EQ(StatusUI::_bat_counter, 0);
  EXPECT_EQ(Icon(0)->current(), 0);
  StatusUI::_bat_timer(bar_.get());
  EXPECT_EQ(Icon(0)->current(), 1);
  Post(154, Bytes2(0x20, 0x24));  // charging over: the adapter picture at once
  EXPECT_FALSE(Fl::has_timeout(StatusUI::_bat_timer, bar_.get()));
  EXPECT_EQ(Icon(0)->current(), StatusUI::kIconAdapter);
  EXPECT_EQ(StatusUI::_bat_counter, 1);

  struct {
    int power, battery, icon;
  } table[] = {{0x00, 0x23, 3}, {0x00, 0x20, 0}, {0x00, 0x26, 0}, {0x00, 0x00, 0}, {0x20, 0x00, 5}, {0x00, 0x24, 4}};
  for (const auto& row : table) {
    Post(154, Bytes2(row.power, row.battery));
    EXPECT_EQ(Icon(0)->current(), row.icon) << row.power << "/" << row.battery;
  }
  EXPECT_TRUE(hook_.boxes().empty());
}

TEST_F(StatusBar, LowBatteryOncePerEpisode) {
  Post(154, Bytes2(0x00, 0xA2));
  Post(154, Bytes2(0x00, 0xA2));
  EXPECT_EQ(rec_->Joined(), "201{03}");
  EXPECT_EQ(Boxes(), std::vector<std::string>{T("LowPowerDisableMeasure", 3)});
  EXPECT_TRUE(g_bLowPowerAlarm);
  Post(154, Bytes2(0x00, 0x22));
  EXPECT_FALSE(g_bLowPowerAlarm);
  bEnterMeasure = 1;
  Post(154, Bytes2(0x00, 0xA2));
  EXPECT_EQ(rec_->Joined(), "201{03}, 201{03}");
  EXPECT_EQ(Boxes().back(), T("LowPowerAlarm", 3));

  // Not ready yet: ignored, the flag stays clear.
  Post(154, Bytes2(0x00, 0x22));
  g_bSystemReady = false;
  rec_->Clear();
  Post(154, Bytes2(0x00, 0xA2));
  EXPECT_FALSE(g_bLowPowerAlarm);
  EXPECT_EQ(rec_->Joined(), "");
}

TEST_F(StatusBar, PowerFaultsReportedOnChange) {
  struct {
    std::vector<int> reports;
    const char* posted;
  } table[] = {{{0x01, 0x03}, "198{01}, 198{03}"},
               {{0x01, 0x01}, "198{01}"},
               {{0x20}, ""},
               {{0x80}, ""},
               {{0x41, 0x00, 0x41}, "198{41}, 198{41}"}};
  for (const auto& row : table) {
    Post(154, Bytes2(0x00, 0x22));
    rec_->Clear();
    hook_.Clear();
    for (int p : row.reports) Post(154, Bytes2(p, 0x22));
    EXPECT_EQ(rec_->Joined(), row.posted);
    for (const auto& b : Boxes()) EXPECT_EQ(b, T("PowerStateAbnormal", 3));
  }
  Post(154, Bytes2(0x00, 0x22));
  g_bSystemReady = false;
  rec_->Clear();
  Post(154, Bytes2(0x04, 0x22));
  EXPECT_EQ(rec_->Joined(), "");
  EXPECT_EQ(cPowerAbnormal, 0);
}

TEST_F(StatusBar, WorkflowFlagsGateShutdownAndPowerSave) {
  Post(275);  // printing
  EXPECT_EQ(rec_->Joined(), "311");
  rec_->Clear();
  Post(161);
  Post(172);  // measuring over, printing goes on: no permission yet
  EXPECT_EQ(bEnterMeasure, 0);
  EXPECT_EQ(bEnShutDown, 0);
  EXPECT_EQ(rec_->Joined(), "172");
  Post(276);  // printing over: asks for idle, which then allows it
  EXPECT_EQ(rec_->Joined(), "172, 172, 310");
  EXPECT_EQ(bEnShutDown, 1);

  rec_->Clear();
  Post(149);
  Post(173);
  EXPECT_EQ(rec_->Joined(), "");
  Post(161);
  Post(276);
  EXPECT_EQ(rec_->Joined(), "");
  Post(222);  // the power key during a measurement does nothing
  EXPECT_EQ(rec_->Joined(), "");
  Post(172);
  rec_->Clear();
  Post(275);
  Post(222);  // otherwise at once, even while printing
  EXPECT_EQ(rec_->Joined(), "311, 218");
  Post(171);
  EXPECT_EQ(bEnShutDown, 0);
}

TEST_F(StatusBar, ShutdownButtonRefusalsAndPopup) {
  struct {
    int measure, cali, printing;
    const char* box;
  } table[] = {{1, 0, 0, "DisableShutdown"}, {1, 1, 0, "DisableShutdownInCali"}, {0, 0, 1, "DisableShutdownWhenPrinting"}};
  for (const auto& row : table) {
    hook_.Clear();
    bEnShutDown = 0;
    bEnterMeasure = row.measure;
    bEnterCaliChange = row.cali;
    bPrinting = row.printing;
    StatusUI::shut_logout_cb(nullptr, bar_.get());
    EXPECT_EQ(Boxes(), std::vector<std::string>{T(row.box, 2)});
    // The button logs out too: its refusal says so, not only shut down.
    const std::string text = YOZ::CLanguageManager::GetStringByID(row.box);
    EXPECT_NE(text.find("log out"), std::string::npos) << text;
  }
  hook_.Clear();
  rec_->Clear();
  StatusUI::m_bDisableShut = true;
  StatusUI::shut_logout_cb(nullptr, bar_.get());
  Run(20);
  EXPECT_TRUE(hook_.boxes().empty());
  EXPECT_EQ(rec_->Joined(), "70");
  StatusUI::m_bDisableShut = false;

  // 269 opens the pop-up even while busy.
  Post(269);
  Fl_Window* popup = Fl::modal();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->x(), 100);
  EXPECT_EQ(popup->w(), 600);
  Settle();
  std::printf("screenshot: %s\n", quvo_test::SaveScreenshot("startup_app_shutdown_popup").c_str());
  ASSERT_GE(popup->children(), 4);
  auto* shut = dynamic_cast<Fl_Button*>(popup->child(1));
  ASSERT_NE(shut, nullptr);
  const Fl_Image* shutPicture = shut->image();
  ASSERT_NE(shutPicture, nullptr);
  rec_->Clear();
  hook_.Queue({quvo_test::BoxHook::kExit});
  shut->do_callback();
  Run(20);
  EXPECT_EQ(Fl::modal(), popup);  // cancelled: the pop-up stays
  EXPECT_EQ(rec_->Joined(), "");
  EXPECT_EQ(hook_.boxes().back().iconPath, "/home/quvo/pics/State/shutdown.png");
  shut->do_callback();
  Run(40);
  EXPECT_EQ(rec_->Joined(), "218");
  EXPECT_EQ(Fl::modal(), nullptr);
  const int pictures = widget::LivePngCount();

  Post(269);
  popup = Fl::modal();
  ASSERT_NE(popup, nullptr);
  // Each opening shows the same pictures, not new copies left behind.
  EXPECT_EQ(popup->child(1)->image(), shutPicture);
  dynamic_cast<Fl_Button*>(popup->child(3))->do_callback();  // back
  Run(40);
  EXPECT_EQ(Fl::modal(), nullptr);
  EXPECT_EQ(widget::LivePngCount(), pictures);

  // The log-out button asks, closes the pop-up and logs out.
  widget::LogInUI::cur_opr = "op42";
  widget::LogInUI::loginlevel = 1;
  Post(269);
  popup = Fl::modal();
  ASSERT_NE(popup, nullptr);
  hook_.Clear();
  dynamic_cast<Fl_Button*>(popup->child(2))->do_callback();
  Run(40);
  EXPECT_EQ(Fl::modal(), nullptr);
  EXPECT_EQ(widget::LogInUI::loginlevel, 0);
  EXPECT_EQ(widget::LogInUI::cur_opr, "");
  EXPECT_EQ(Boxes(), std::vector<std::string>{YOZ::CLanguageManager::GetStringByID("SureLogOut") + "/-1"});
}

// A question of the pop-up answered Cancel leaves the pop-up as it was: its
// one-pixel frame and its light face, not the scheme's tiled background that
// the question's box spread over every window.
TEST_F(StatusBar, CancelledQuestionsLeaveThePopupFramed) {
  const struct {
    int button;
    const char* shot;
  } cases[] = {{2, "startup_app_popup_after_logout_cancelled"}, {1, "startup_app_popup_after_shutdown_cancelled"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shot);
    Post(269);
    Fl_Window* popup = Fl::modal();
    ASSERT_NE(popup, nullptr);
    ASSERT_GE(popup->children(), 4);
    Settle();
    hook_.Clear();
    hook_.Queue({quvo_test::BoxHook::kExit});
    dynamic_cast<Fl_Button*>(popup->child(c.button))->do_callback();
    Run(40);
    ASSERT_EQ(hook_.boxes().size(), 1u);
    ASSERT_EQ(Fl::modal(), popup);
    Settle();
    const std::string shot = quvo_test::SaveScreenshot(c.shot);
    quvo_test::ScreenPixels px;
    ASSERT_TRUE(px.Load(shot)) << shot;
    // The frame, on each side of the 600 x 250 pop-up at 100, 100.
    for (const auto& at : {std::make_pair(100, 220), std::make_pair(699, 220), std::make_pair(400, 100),
                           std::make_pair(400, 349)})
      EXPECT_EQ(px.At(at.first, at.second), 0x000000u) << "frame at " << at.first << "," << at.second;
    // The face where no control stands.
    for (const auto& at : {std::make_pair(110, 110), std::make_pair(150, 300), std::make_pair(450, 330),
                           std::make_pair(690, 340), std::make_pair(250, 180)})
      EXPECT_EQ(px.At(at.first, at.second), 0xF0F0F0u) << "face at " << at.first << "," << at.second;
    dynamic_cast<Fl_Button*>(popup->child(3))->do_callback();  // back
    Run(40);
    ASSERT_EQ(Fl::modal(), nullptr);
  }
}

TEST_F(StatusBar, HelpButton) {
  StatusUI::_help_cb(nullptr, bar_.get());
  Run(20);
  EXPECT_EQ(rec_->Joined(), "70, 268");
  rec_->Clear();
  bEnShutDown = 0;
  bEnterCaliChange = 1;
  bEnterMeasure = 1;
  StatusUI::_help_cb(nullptr, bar_.get());
  bEnterCaliChange = 0;
  StatusUI::_help_cb(nullptr, bar_.get());
  bEnterMeasure = 0;
  StatusUI::_help_cb(nullptr, bar_.get());  // busy printing: help opens
  Run(20);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{T("HelpAfterCaliChangeOver", 2), T("HelpAfterMeasureOver", 2)}));
  EXPECT_EQ(rec_->Joined(), "70, 268");
}

TEST(StatusBarGrab, FileNameAndFreeSpaceRule) {
  EXPECT_EQ(StatusUI::_GrabFileName("2024-03-05 07:08:09", "AB12"), "20240305070809AB12.ppm");
  EXPECT_EQ(StatusUI::_GrabFileName("2024-03-05 07:08:09", ""), "20240305070809.ppm");
  EXPECT_EQ(StatusUI::_GrabFileName("2024-03-05 07:08:09", "A/../B"), "");
  EXPECT_EQ(StatusUI::_GrabFileName("2024-03-05 07:08:09", "AB\n12"), "");
  EXPECT_EQ(StatusUI::_GrabFileName("2024-03-05 07:08:09", "AB12'; rm -rf x"), "20240305070809AB12'; rm -rf x.ppm")
      << "quotes and blanks are harmless: no shell sees the name";
  EXPECT_TRUE(StatusUI::_GrabSpaceEnough(4096));
  EXPECT_FALSE(StatusUI::_GrabSpaceEnough(4095));
  EXPECT_FALSE(StatusUI::_GrabSpaceEnough(0));
}

TEST_F(StatusBar, GrabChecksTheDiskThenWritesTheDump) {
  auto& root = AppRoot::root();
  StatusUI::grabscreen_cb(nullptr, bar_.get());
  EXPECT_EQ(Boxes(), std::vector<std::string>{T("UmountUSB", 2)});
  root.Write("/dev/usb", "");
  root.Write("/proc/mounts", "/dev/usb /mnt/usb vfat rw 0 0\n");
  root.MakeDir("/mnt/usb");
  root.Write("/home/quvo/bin/fbdump", "#!/bin/sh\nprintf 'P6 %s %s' \"$1\" \"$2\"\n");
  chmod(root.Path("/home/quvo/bin/fbdump").c_str(), 0755);
  YOZ::CYozSingleton<SysSetup>::Instance()->SetStringNodeValue("SystemInfor|SystemID", "AB12");
  struct tm t = {};
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 8;
  t.tm_sec = 9;
  t.tm_isdst = -1;
  host::Clock::Freeze(mktime(&t));
  host::CommandSeam::ClearJournal();
  StatusUI::grabscreen->show();
  hook_.Clear();
  StatusUI::grabscreen_cb(nullptr, bar_.get());
  EXPECT_FALSE(StatusUI::grabscreen->visible());
  Run(100);
  host::Clock::Reset();
  EXPECT_TRUE(hook_.boxes().empty());
  EXPECT_EQ(host::CommandSeam::Journal(), std::vector<std::string>{"mkdir -p /mnt/usb/GrabScreen/"});
  EXPECT_EQ(root.Read("/mnt/usb/GrabScreen/20240305070809AB12.ppm"), "P6 -fb /dev/fb0");
  EXPECT_TRUE(StatusUI::grabscreen->visible());
  StatusUI::grabscreen->hide();
  unlink(root.Path("/dev/usb").c_str());
  unlink(root.Path("/proc/mounts").c_str());
}

TEST_F(StatusBar, PollsThePowerBoardAndTheDataManager) {
  rec_.reset(new Recorder({219, 284}));
  Fl::remove_timeout(StatusUI::power_status_timer, bar_.get());
  Fl::remove_timeout(StatusUI::net_status_timer, bar_.get());
  StatusUI::power_status_timer(bar_.get());
  StatusUI::net_status_timer(bar_.get());
  Run(40);
  EXPECT_EQ(rec_->Joined(), "219, 284");
  EXPECT_TRUE(Fl::has_timeout(StatusUI::power_status_timer, bar_.get()));
  EXPECT_TRUE(Fl::has_timeout(StatusUI::net_status_timer, bar_.get()));
}

TEST_F(StatusBar, DataManagerPollPeriods) {
  auto* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  int port = 0, format = 0;
  setup->GetCurOptIndex("Communications|port", port);
  setup->GetCurOptIndex("Communications|format", format);
  struct {
    int wifi, hl7;
    bool linkUp;
    unsigned char joined;
    bool posts;
    double next;
  } table[] = {{0, 0, false, 0, true, 8}, {0, 0, true, 0, true, 30}, {0, 1, true, 0, true, 60},
               {1, 0, true, 0, false, 8}, {1, 0, false, 1, true, 30}, {1, 1, false, 1, true, 60}};
  for (const auto& row : table) {
    ASSERT_TRUE(setup->SetCurOptIndex("Communications|port", row.wifi));
    ASSERT_TRUE(setup->SetCurOptIndex("Communications|format", row.hl7));
    NetConfig::Net_DM_OK = row.linkUp;
    NetConfig::Wifi_Join_OK = row.joined;
    bool post = !row.posts;
    EXPECT_EQ(StatusUI::_NetPollStep(&post), row.next) << row.wifi << row.hl7 << row.linkUp << int(row.joined);
    EXPECT_EQ(post, row.posts);
  }
  setup->SetCurOptIndex("Communications|port", port);
  setup->SetCurOptIndex("Communications|format", format);
  NetConfig::Net_DM_OK = false;
  NetConfig::Wifi_Join_OK = 0;
}

TEST_F(StatusBar, FollowsThePowerBoardSimulator) {
  AppRoot::root().MakeDir("/dev");
  powersim::PowerSim sim;
  ASSERT_TRUE(sim.Start());
  device::PowerBoardModule module;
  ASSERT_TRUE(module.FdOpen());
  sim.SetStatus(0x00, 0x23);  // on battery, level 3
  ASSERT_TRUE(WaitFor([&] { Fl::wait(0.01); return sim.Count(0x01) >= 1; }, 4000));
  Run(100);
  EXPECT_EQ(Icon(0)->current(), 3);
  EXPECT_EQ(Row()[0], 540);
  sim.SetStatus(0x01, 0x23);  // a fault appears: one alarm
  int seen = sim.Count(0x01);
  ASSERT_TRUE(WaitFor([&] { Fl::wait(0.01); return sim.Count(0x01) >= seen + 2; }, 4000));
  Run(100);
  EXPECT_EQ(rec_->Joined(), "198{01}");
  EXPECT_EQ(Boxes(), std::vector<std::string>{T("PowerStateAbnormal", 3)});
  module.FdClose();
  sim.Stop();
}

// The battery runs low, as the run command's battery-low plays it, while the
// board goes on being polled every second: one alarm for the episode, however
// long its box waits and whatever else comes meanwhile. A power fault that
// comes while the box is up gets its own box, once; a run refused for the same
// low battery meanwhile adds no second battery box; once answered, nothing
// comes back until the mains is back and the battery runs low anew.
TEST_F(StatusBar, OneBoxForEachPowerAlarmWhileTheBoardIsPolled) {
  AppRoot::root().MakeDir("/dev");
  powersim::PowerSim sim;
  ASSERT_TRUE(sim.Start());
  device::PowerBoardModule module;
  ASSERT_TRUE(module.FdOpen());
  auto polls = [&](int n) {
    const int seen = sim.Count(0x01);
    ASSERT_TRUE(WaitFor([&] { Fl::wait(0.01); return sim.Count(0x01) >= seen + n; }, 2000 * n + 2000));
    Run(100);
  };
  const std::string low = T("LowPowerDisableMeasure", 3), fault = T("PowerStateAbnormal", 3);
  bool raised = false;
  hook_.WhileUp([&](const quvo_test::BoxHook::Record& box) {
    if (raised || box.text + "/" + std::to_string(box.kind) != low) return;
    raised = true;
    polls(2);
    sim.SetStatus(0x01, 0xA0);  // a fault on top, answered inside
    polls(2);
    // A run refused for the same low battery meanwhile, as a workflow does it.
    const function::RunRefusal refusal = function::RunRefusalNow();
    ASSERT_NE(refusal.id, nullptr);
    function::EndScanRequest();
    {
      WarningWidget refused(YOZ::CLanguageManager::GetStringByID(refusal.id), "",
                            YOZ::CLanguageManager::GetStringByID("OK"), refusal.kind);
    }
    polls(1);
  });
  polls(1);
  rec_->Clear();
  sim.SetStatus(0x00, 0xA0);  // mains gone, the battery nearly empty
  // The box's own loop runs inside this wait: it ends once the box is answered.
  ASSERT_TRUE(WaitFor([&] { Fl::wait(0.01); return raised; }, 4000));
  polls(2);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{low, fault}));
  EXPECT_EQ(rec_->Joined(), "201{03}, 198{01}");
  EXPECT_EQ(cPowerAbnormal, 0x01);
  EXPECT_EQ(Icon(0)->current(), 0);

  sim.SetStatus(0x20, 0x24);  // the mains back, the fault gone
  polls(2);
  EXPECT_FALSE(g_bLowPowerAlarm);
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Icon(0)->current(), StatusUI::kIconAdapter);
  sim.SetStatus(0x00, 0xA0);  // a new episode
  polls(2);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{low, fault, low}));
  module.FdClose();
  sim.Stop();
}

TEST_F(StatusBar, HotplugNotices) {
  Text(0, "add");
  Text(5, "add");
  AppRoot::root().Write("/dev/usbmouse", "");
  Text(5, "remove");  // still there
  unlink(AppRoot::root().Path("/dev/usbmouse").c_str());
  Text(5, "remove");
  EXPECT_EQ(rec_->Joined(), "294, 52, 51");
  Text(0, "warn 192.168.1.5");
  Text(2, "fail");
  Text(2, "exist");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{T("IPConflict", 2), T("UnrecognizedUSBDisk", 2), T("USBDiskExisted", 2)}));
  Text(160, "Pack: 12 days");
  EXPECT_STREQ(StatusUI::_infor->label(), "Pack: 12 days");
  Post(162);
  EXPECT_EQ(std::string(StatusUI::_infor->label()), YOZ::CLanguageManager::GetStringByID("DisableCardOut"));
  Post(164);
  EXPECT_STREQ(StatusUI::_infor->label(), "");
}

// The hot-plug lines through the real FIFO and device manager: the disk's
// insertion shows its icon; its removal, read in one go with an insertion
// before it and a mouse between, takes the icon away again, and the mouse
// gets its cursor.
TEST_F(StatusBar, HotplugBurstThroughTheFifoLeavesTheIconAsTheDiskIs) {
  auto& root = AppRoot::root();
  root.MakeDir("/tmp");
  YOZ::CDeviceMonitor monitor("/tmp/dev.monitor", 8192);
  ASSERT_TRUE(monitor.FdOpen());
  _fd_device->AddFd(monitor, 0);
  const int w = open(root.Path("/tmp/dev.monitor").c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(w, 0);
  auto tell = [&](const std::string& lines) {
    ASSERT_EQ(write(w, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  };
  root.Write("/dev/usb", "");
  root.Write("/proc/mounts", "/dev/usb /mnt/usb vfat rw 0 0\n");
  tell("0 add\n");
  EXPECT_TRUE(WaitFor([&] { Fl::wait(0.005); return Row()[3] != -1; }));

  unlink(root.Path("/dev/usb").c_str());
  root.Write("/proc/mounts", "");
  tell("0 add\n5 add\n0 remove\n");
  // The cursor is asked for while the mouse's line is handled, after the
  // disk's insertion and before its removal reach the bar.
  EXPECT_TRUE(WaitFor([&] { Fl::wait(0.005); return rec_->Count(52) == 1; }));
  Run(40);
  EXPECT_EQ(Row()[3], -1) << "the icon of a disk taken out";
  EXPECT_EQ(rec_->Joined(), "52");
  close(w);
  _fd_device->RemoveFd(monitor);
  monitor.FdClose();
  unlink(root.Path("/proc/mounts").c_str());
}

// The card and simulator lines the workflows put in the information text
// fit its box in every language, in the font and size the bar drew it with.
TEST_F(StatusBar, CardAndSimulatorTextsFitTheInformationBox) {
  const char* const langs[] = {"En",      "Ch",      "French",     "German",  "Italian",
                               "Russian", "Spanish", "Portuguese", "Turkish", "Polish"};
  Fl_Box* info = StatusUI::_infor;
  for (const char* lang : langs) {
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString(std::string("/home/quvo/etc/") + lang + ".xml", "", '|')) << lang;
    for (const char* id : {"DisableCardOut", "EnableCardOut", "SimulatorInUse", "SimulatorMayOut"}) {
      const std::string text = YOZ::CLanguageManager::GetStringByID(id);
      Text(160, text.c_str());
      ASSERT_EQ(std::string(info->label()), text);
      fl_font(info->labelfont(), info->labelsize());
      int w = 0, h = 0;
      fl_measure(info->label(), w, h, 0);
      EXPECT_LE(w, info->w() - 6) << lang << " " << id << ": \"" << text << "\"";
    }
    if (std::string(lang) == "Russian") quvo_test::SaveScreenshot("status_bar_simulator_russian");
  }
  YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|');
}

}  // namespace
