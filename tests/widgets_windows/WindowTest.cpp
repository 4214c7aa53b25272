/*
 * Tests the main window with real pointer clicks and bus messages: key clicks, the idle timer, the
 * power-save sequence, the cursor and the clearing of lists. The fixture resets the shared
 * SaveModeUI state and the options, builds a window with one widget of each kind and reloads the
 * power settings before a test starts. Power-save tests play the expiry of the idle timer by hand,
 * let Neighbours answer the commands and compare the ids a recorder saw with the expected order.
 * Suspension is simulated, and its effects are read from the command journal, the documents and
 * the files under the test root.
 */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/x.H>
#include "MwTabs.h"

#include <algorithm>
#include <memory>

#include "Browser.h"
#include "CGpioDevice.h"
#include "CYozSingleton.h"
#include "HostClock.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "LocalInstant.h"
#include "LogInUI.h"
#include "PointerDriver.h"
#include "PowerSaveHost.h"
#include "QuvoMwBrowser.h"
#include "QuvoWindow.h"
#include "SampleFunction.h"
#include "Screenshot.h"
#include "StartupHooks.h"
#include "BoxHook.h"
#include "WarningWidget.h"
#include "WinTestSupport.h"

namespace {

using namespace YOZ::msgid;

using quvo_test::LocalInstant;

YOZ::SGPIOConfigFile g_lines[8];

// The tests compare plain numbers: 288 and 289 are Wi-Fi power save enter and leave, 189 and 190
// the analog side going down and coming back, 223 and 224 printer power off and on, 150 the pack
// query, 50 the screen load and 165 the status timer restart. An id missing from this list is not
// recorded, so it cannot break an order check.
const std::vector<int> kPowerIds = {MSG_NET_WIFI_POWERSAVE_ENTER, MSG_ANALOG_ENTER_LOW_POWER,
                                    MSG_PRINTER_POWER_OFF_CMD,    MSG_CALI_PACK_QUERY,
                                    MSG_ANALOG_LEAVE_LOW_POWER,   MSG_PRINTER_POWER_ON_CMD,
                                    MSG_NET_WIFI_POWERSAVE_LEAVE, MSG_LOAD_SCREEN,
                                    MSG_STATUS_TIMER_RESTART};

// Gives each test a fresh window whose widgets stand at fixed places: a button that counts its
// presses, a label without a callback, a button and a tab group with empty_cb, and bare window
// around them.
class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    wintest::SetUpProcess();
    // The record list, the sample time-out and the log-in screen of protected
    // mode are the upper layers', wired as start-up wires them.
    RegisterStartupHooks();
    for (int i = 0; i < 8; ++i) {
      g_lines[i].path = "/sys/class/leds/line" + std::to_string(i) + "/brightness";
      g_lines[i].fd = -1;
      host::MkdirP("/sys/class/leds/line" + std::to_string(i));
    }
    YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOInit(g_lines, 8);
  }

  void SetUp() override {
    // These are statics and globals that outlive the window, so what one test leaves in them would
    // reach the next.
    SaveModeUI::_if_off_backlight = false;
    SaveModeUI::_en_off_backlight = true;
    SaveModeUI::bEnableLowNet = true;
    bPrepareLowPower = false;
    bEnableLowPower = false;
    // For KeySound index 0 means on and 1 means off; for VolumeLevel index 0 is mute.
    wintest::SetOption("System|Audio|KeySound", 0);
    wintest::SetOption("System|Audio|VolumeLevel", 2);
    wintest::SetOption("System|ProtectedMode|Mode", 0);
    // Index 1 gives an idle time of 10 s, index 4 gives 300 s and index 0 never switches off.
    wintest::SetOption("PowerSetup|SaveMode", 1);
    // A test that wants the USB disk creates this file itself. /dev/apm_bios is not reset here, so
    // a test that depends on it creates or removes it first.
    host::Unlink("/dev/usb");
    host::Unlink("/proc/mounts");
    host::CommandSeam::ClearJournal();
    widget::powerhost::SetSimulatedSleepSeconds(0);

    // The window sits at 0,0, so the screen positions given to Click are also positions within the
    // window. Until end() is called, FLTK adds each new widget to the open group, and the window
    // deletes its children with itself.
    win_ = std::make_unique<widget::QuvoWindow>(0, 0, 800, 480);
    button_ = new Fl_Button(100, 100, 150, 60, "Press");
    button_->callback(
        [](Fl_Widget*, void* d) { ++*static_cast<int*>(d); }, &presses_);
    label_ = new Fl_Box(400, 100, 150, 60, "Label");
    quiet_ = new Fl_Button(600, 100, 150, 60, "Quiet");
    quiet_->callback(SaveModeUI::empty_cb);
    tabs_ = new widget::MwTabs(100, 250, 400, 200);
    tabs_->callback(SaveModeUI::empty_cb);
    Fl_Group* page = new Fl_Group(100, 280, 400, 170, "Tab A");
    page->end();
    tabs_->end();
    win_->end();
    win_->show();
    // Clicks reach the window only once the server has it on screen.
    win_->wait_for_expose();
    wintest::Pump();
    // The settings reload makes the idle time follow the option just set.
    YOZ::CYozMessageCenter::SendMessage(MSG_POWERSAVE_SETTINGS_SAVED);
    wintest::Pump();
  }

  void TearDown() override {
    WarningWidget::SetAnswerHook(nullptr, nullptr);
    // A test may have pointed this at a list that is a child of the window, so it is cleared
    // before the window deletes the list.
    widget::Browser::browser = nullptr;
    win_.reset();
    // Timers are removed whatever their argument, so none is left that would run with the window
    // just deleted.
    Fl::remove_timeout(SaveModeUI::_PreparePowerSaveMode);
    Fl::remove_timeout(SaveModeUI::_EnterPowerSaveModeTimer);
    Fl::remove_timeout(function::SampleFunction::SampleInputTimeOutTimer);
    host::Clock::Reset();
    wintest::Pump(5);
  }

  static bool IdleTimerPending() {
    // FLTK matches both the function and its argument, so this asks about the timer of the current
    // window only.
    return Fl::has_timeout(SaveModeUI::_PreparePowerSaveMode, SaveModeUI::_cur_window) != 0;
  }
  // What the idle timer does on expiry.
  static void IdleExpires() {
    // FLTK takes a time-out off its list before calling it, so the same is done here. If it
    // stayed, IdleTimerPending could report the old timer as a new one.
    Fl::remove_timeout(SaveModeUI::_PreparePowerSaveMode, SaveModeUI::_cur_window);
    SaveModeUI::_PreparePowerSaveMode(SaveModeUI::_cur_window);
  }
  static std::string Journal() {
    std::string all;
    // Ends each command with a newline, so one search can check that two commands ran directly
    // after each other.
    for (const auto& l : host::CommandSeam::Journal()) all += l + "\n";
    return all;
  }

  std::unique_ptr<widget::QuvoWindow> win_;
  Fl_Button* button_ = nullptr;
  Fl_Box* label_ = nullptr;
  Fl_Button* quiet_ = nullptr;
  widget::MwTabs* tabs_ = nullptr;
  int presses_ = 0;
};

TEST_F(WindowTest, KeyClickOnlyOnWidgetsWithACallbackOfTheirOwn) {
  // The counter is static and runs on from test to test, so the checks are made against its value
  // at the start.
  int before = SaveModeUI::_key_click_requests;
  // The centre of the button: 100 + 150 / 2 = 175 across and 100 + 60 / 2 = 130 down.
  ASSERT_TRUE(wintest::Click(175, 130));
  ASSERT_TRUE(wintest::PumpUntil([&] { return presses_ == 1; }));
  EXPECT_EQ(SaveModeUI::_key_click_requests, before + 1) << "button with a callback";

  ASSERT_TRUE(wintest::Click(475, 130));
  wintest::Pump();
  EXPECT_EQ(SaveModeUI::_key_click_requests, before + 1) << "plain label";

  ASSERT_TRUE(wintest::Click(675, 130));
  wintest::Pump();
  EXPECT_EQ(SaveModeUI::_key_click_requests, before + 2) << "empty_cb counts as a callback";

  // The tab group starts at y 250 and its page at 280, so y 265 lies in the strip of tabs. At x
  // 130 the click meets the only tab, at x 450 the empty strip to the right of it.
  ASSERT_TRUE(wintest::Click(130, 265));
  wintest::Pump();
  EXPECT_EQ(SaveModeUI::_key_click_requests, before + 3) << "on a tab";
  ASSERT_TRUE(wintest::Click(450, 265));
  wintest::Pump();
  EXPECT_EQ(SaveModeUI::_key_click_requests, before + 3) << "beside the tabs";

  // Below the buttons and to the right of the tab group, which ends at x 500, so no child is hit.
  ASSERT_TRUE(wintest::Click(700, 400));
  wintest::Pump();
  EXPECT_EQ(SaveModeUI::_key_click_requests, before + 3) << "the window itself";
}

TEST_F(WindowTest, KeySoundOffOrMutedVolumeSilencesTheClick) {
  int before = SaveModeUI::_key_click_requests;
  wintest::SetOption("System|Audio|KeySound", 1);
  ASSERT_TRUE(wintest::Click(175, 130));
  // The button must still do its work; only the sound request is left out.
  ASSERT_TRUE(wintest::PumpUntil([&] { return presses_ == 1; }));
  // The sound is switched on again so that the muted volume alone accounts for the second silence.
  wintest::SetOption("System|Audio|KeySound", 0);
  wintest::SetOption("System|Audio|VolumeLevel", 0);
  ASSERT_TRUE(wintest::Click(175, 130));
  ASSERT_TRUE(wintest::PumpUntil([&] { return presses_ == 2; }));
  EXPECT_EQ(SaveModeUI::_key_click_requests, before);
}

TEST_F(WindowTest, TouchRestartsTheIdleTimerAndOptionZeroNeverArmsIt) {
  EXPECT_EQ(SaveModeUI::_backlight_on_time, 10);
  EXPECT_TRUE(IdleTimerPending());
  wintest::SetOption("PowerSetup|SaveMode", 0);
  // A changed option takes effect with this message, so it follows each change of the save mode.
  YOZ::CYozMessageCenter::SendMessage(MSG_POWERSAVE_SETTINGS_SAVED);
  wintest::Pump();
  EXPECT_FALSE(IdleTimerPending());
  EXPECT_TRUE(SaveModeUI::_m_bNeverOff);
  // A touch normally restarts the idle timer, so it must be seen not to arm one while the option
  // is 0.
  ASSERT_TRUE(wintest::Click(175, 130));
  wintest::Pump();
  EXPECT_FALSE(IdleTimerPending());
  wintest::SetOption("PowerSetup|SaveMode", 4);
  YOZ::CYozMessageCenter::SendMessage(MSG_POWERSAVE_SETTINGS_SAVED);
  wintest::Pump();
  EXPECT_EQ(SaveModeUI::_backlight_on_time, 300);
  EXPECT_TRUE(IdleTimerPending());
  // Takes away the pending timer until the matching allowed message arms it again.
  YOZ::CYozMessageCenter::SendMessage(MSG_POWERSAVE_NOT_ALLOWED);
  wintest::Pump();
  EXPECT_FALSE(IdleTimerPending());
  YOZ::CYozMessageCenter::SendMessage(MSG_POWERSAVE_ALLOWED);
  wintest::Pump();
  EXPECT_TRUE(IdleTimerPending());
}

// One sleep length with what it must cost. The open time loses one for each minute slept, from 30
// minutes on, and does not go below 0.
struct SleepCase {
  long seconds;
  int openBefore;
  int openAfter;
  int queries;  // 150 posts
  bool shutdownStored;
};

class SuspendTest : public WindowTest, public ::testing::WithParamInterface<SleepCase> {};

TEST_P(SuspendTest, PowerSaveSequenceSuspendsAndChargesTheOpenTime) {
  const SleepCase c = GetParam();
  // Noon keeps every sleep length in the table within the same day; a sleep across midnight has a
  // query of its own.
  const time_t noon = LocalInstant(2024, 5, 6, 12, 0, 0);
  host::Clock::Freeze(noon);
  wintest::Neighbours neighbours;
  wintest::BusRecorder bus(kPowerIds);
  ASSERT_TRUE(host::WriteFileAtomic("/dev/apm_bios", ""));
  ASSERT_TRUE(host::WriteFileAtomic("/dev/usb", ""));
  widget::powerhost::SetSimulatedSleepSeconds(c.seconds);
  wintest::SetSampleInt("CalibrationInformation|RemainDaysOpen", c.openBefore);
  // A marker value: finding 7 afterwards shows that no shutdown time was stored.
  wintest::SetSampleInt("CalibrationInformation|ShutDownTime", 7);
  // The power board's confirmation must be in within 0.1 s of 223; a slow
  // (sanitizer) build may miss that, so it counts as given by an earlier
  // attempt here. The missing-confirmation path has a test of its own.
  bEnableLowPower = true;

  IdleExpires();
  // Wi-Fi leave is the last command of the wake. The passes after it let the printer's answer come
  // in and lead to 165.
  ASSERT_TRUE(wintest::PumpUntil([&] { return bus.Count(MSG_NET_WIFI_POWERSAVE_LEAVE) == 1; }));
  wintest::Pump(10);

  // Wi-Fi, analog side and printer are sent down in this order, then comes the query if the sleep
  // was long enough, then the analog side, the printer and Wi-Fi are brought back.
  std::vector<int> expected = {288, 189, 223};
  for (int i = 0; i < c.queries; ++i) expected.push_back(150);
  for (int id : {190, 224, 289}) expected.push_back(id);
  // 226 answers 224: the window asks the status bar to restart its timer.
  expected.push_back(165);
  EXPECT_EQ(bus.Ids(), expected);
  EXPECT_NE(Journal().find("apm --suspend"), std::string::npos);
  EXPECT_NE(Journal().find("umount /mnt/usb\nmount -t vfat /dev/usb /mnt/usb\n"), std::string::npos);

  std::string disk;
  // Reads the file and not the document in memory, so the test fails if the new value was not
  // saved.
  ASSERT_TRUE(host::ReadFile("/home/quvo/data/SampleData.xml", &disk));
  EXPECT_NE(disk.find("<RemainDaysOpen>" + std::to_string(c.openAfter) + "</RemainDaysOpen>"),
            std::string::npos)
      << disk;
  long stored = wintest::SampleInt("CalibrationInformation|ShutDownTime");
  // The clock was frozen at noon, so this value also needs the simulated sleep to have moved it on
  // by c.seconds.
  EXPECT_EQ(stored, c.shutdownStored ? static_cast<long>(noon + c.seconds) : 7L);
  std::string line7;
  ASSERT_TRUE(host::ReadFile(g_lines[7].path, &line7));
  EXPECT_EQ(line7, "0");
  EXPECT_TRUE(IdleTimerPending()) << "the wake re-arms the idle timer";
  EXPECT_FALSE(SaveModeUI::_if_off_backlight);
}

// 45 minutes turn 100 into 55, and 20 into 0 and not -25. One second short of 30 minutes charges
// and asks nothing. Exactly 30 minutes charges 30 and sends the query but stores no shutdown time,
// which takes a longer sleep, as the 31-minute case shows.
INSTANTIATE_TEST_SUITE_P(SleepLengths, SuspendTest,
                         ::testing::Values(SleepCase{45 * 60, 100, 55, 1, true},
                                           SleepCase{29 * 60 + 59, 100, 100, 0, false},
                                           SleepCase{30 * 60, 100, 70, 1, false},
                                           SleepCase{31 * 60, 100, 69, 1, true},
                                           SleepCase{45 * 60, 20, 0, 1, true},
                                           SleepCase{45 * 60, 0, 0, 1, true}));

TEST_F(WindowTest, SuspensionAcrossMidnightAlsoAsksForThePackInformation) {
  // 23:50 plus 20 minutes is 00:10 on the next day. The sleep is under the 30 minutes that would
  // charge open time, so the one query comes from the change of date alone.
  host::Clock::Freeze(LocalInstant(2024, 5, 6, 23, 50, 0));
  wintest::Neighbours neighbours;
  wintest::BusRecorder bus(kPowerIds);
  ASSERT_TRUE(host::WriteFileAtomic("/dev/apm_bios", ""));
  widget::powerhost::SetSimulatedSleepSeconds(20 * 60);
  wintest::SetSampleInt("CalibrationInformation|RemainDaysOpen", 100);
  // The power board's confirmation counts as given, as above: under load it
  // may come later than the 0.1 s the suspension waits for it.
  bEnableLowPower = true;
  IdleExpires();
  ASSERT_TRUE(wintest::PumpUntil([&] { return bus.Count(MSG_NET_WIFI_POWERSAVE_LEAVE) == 1; }));
  EXPECT_NE(Journal().find("apm --suspend"), std::string::npos);
  EXPECT_EQ(bus.Count(MSG_CALI_PACK_QUERY), 1);
  EXPECT_EQ(wintest::SampleInt("CalibrationInformation|RemainDaysOpen"), 100);
}

TEST_F(WindowTest, WithoutTheApmDeviceNothingIsSuspendedOrCharged) {
  host::Unlink("/dev/apm_bios");
  wintest::Neighbours neighbours;
  wintest::BusRecorder bus(kPowerIds);
  wintest::SetSampleInt("CalibrationInformation|RemainDaysOpen", 100);
  // Had the suspension taken place, this hour would have cost 60 and left 40.
  widget::powerhost::SetSimulatedSleepSeconds(3600);
  IdleExpires();
  ASSERT_TRUE(wintest::PumpUntil([&] { return bus.Count(MSG_NET_WIFI_POWERSAVE_LEAVE) == 1; }));
  EXPECT_EQ(bus.Count(MSG_CALI_PACK_QUERY), 0);
  EXPECT_EQ(Journal().find("apm"), std::string::npos);
  EXPECT_EQ(wintest::SampleInt("CalibrationInformation|RemainDaysOpen"), 100);
  // The search for "mount" also finds "umount", so it rules out both commands.
  EXPECT_EQ(Journal().find("mount"), std::string::npos) << "no /dev/usb, no remount";
}

TEST_F(WindowTest, NoPrinterConfirmationMeansNoSuspensionAndAnImmediateWake) {
  ASSERT_TRUE(host::WriteFileAtomic("/dev/apm_bios", ""));
  wintest::Neighbours neighbours;
  // The printer-off command goes unanswered and SetUp has cleared bEnableLowPower, so nothing
  // confirms that the power is off.
  neighbours.answerPrinterOff = false;
  wintest::BusRecorder bus(kPowerIds);
  IdleExpires();
  ASSERT_TRUE(wintest::PumpUntil([&] { return bus.Count(MSG_NET_WIFI_POWERSAVE_LEAVE) == 1; }));
  wintest::Pump(10);
  // The same order as a full suspension but without 150, since no time was slept.
  EXPECT_EQ(bus.Ids(), (std::vector<int>{288, 189, 223, 190, 224, 289, 165}));
  EXPECT_EQ(Journal().find("apm"), std::string::npos);
  EXPECT_TRUE(IdleTimerPending());
}

TEST_F(WindowTest, ATouchDuringThePreparationCancelsItAndTheLateAnswerIsIgnored) {
  wintest::Neighbours neighbours;
  // Holds the sequence right after 288, where it waits for the network's answer.
  neighbours.answerNet = false;
  wintest::BusRecorder bus(kPowerIds);
  IdleExpires();
  wintest::Pump();
  ASSERT_TRUE(wintest::Click(175, 130));
  ASSERT_TRUE(wintest::PumpUntil([&] { return presses_ == 1; }))
      << "the touch reaches the button: the screen was on";
  // The answer that was held back, sent after the touch. If it still counted, 189 would follow in
  // the recorded ids.
  YOZ::CYozMessageCenter::SendMessage(MSG_WIFI_POWERSAVE_ENTERED);
  wintest::Pump(20);
  EXPECT_EQ(bus.Ids(), (std::vector<int>{288, 289}));
}

TEST_F(WindowTest, ProtectedModeLogsOutAndTheFirstTouchOnlyWakes) {
  wintest::SetOption("System|ProtectedMode|Mode", 1);
  widget::LogInUI::cur_opr = "admin";
  widget::LogInUI::cur_pas = "secret";
  widget::LogInUI::loginlevel = 2;
  wintest::Neighbours neighbours;
  wintest::BusRecorder bus(kPowerIds);
  IdleExpires();
  ASSERT_TRUE(wintest::PumpUntil([&] { return bus.Count(MSG_LOAD_SCREEN) == 1; }));
  wintest::Pump(10);
  // Protected mode loads the log-in screen, 50, where the normal sequence goes on to 189 and 223.
  EXPECT_EQ(bus.Ids(), (std::vector<int>{288, 50}));
  // The payload of the second message, the screen load. The text is sent with its closing zero
  // byte, so the expected string has one too.
  EXPECT_EQ(bus.Payloads()[1], std::string("/home/quvo/etc/MainLogin.xml") + '\0');
  EXPECT_TRUE(widget::LogInUI::cur_opr.empty());
  EXPECT_TRUE(widget::LogInUI::cur_pas.empty());
  EXPECT_EQ(widget::LogInUI::loginlevel, 0);
  std::string setup;
  ASSERT_TRUE(host::ReadFile("/home/quvo/data/SysSetup.xml", &setup));
  // The log-out must be in the file on disk as well as in the variables.
  EXPECT_NE(setup.find("<LoginEnable>0</LoginEnable>"), std::string::npos);

  // Drops the ids of going to sleep, so the next check covers the wake alone.
  bus.Clear();
  int clicks = SaveModeUI::_key_click_requests;
  ASSERT_TRUE(wintest::Click(175, 130));
  ASSERT_TRUE(wintest::PumpUntil([&] { return bus.Count(MSG_PRINTER_POWER_ON_CMD) == 1; }));
  wintest::Pump(10);
  EXPECT_EQ(presses_, 0) << "the waking touch is swallowed";
  EXPECT_EQ(SaveModeUI::_key_click_requests, clicks);
  // 289 appears twice: once ahead of the wake sequence and once at its usual place after 224.
  EXPECT_EQ(bus.Ids(), (std::vector<int>{289, 190, 224, 289, 165}));
  ASSERT_TRUE(wintest::Click(175, 130));
  ASSERT_TRUE(wintest::PumpUntil([&] { return presses_ == 1; }));
}

// A mount still listed after a suspension may be stale: whenever the disk is
// there it is unmounted and mounted again.
TEST_F(WindowTest, UsbDiskIsRemountedWheneverPresent) {
  EXPECT_FALSE(widget::powerhost::RemountUsbDisk());
  EXPECT_TRUE(host::CommandSeam::Journal().empty()) << "no /dev/usb, nothing asked";
  const std::vector<std::string> remount = {"umount /mnt/usb", "mount -t vfat /dev/usb /mnt/usb"};
  ASSERT_TRUE(host::WriteFileAtomic("/dev/usb", ""));
  ASSERT_TRUE(host::MkdirP("/proc"));
  // One mount table lists the disk and the other does not; both must lead to the same two
  // commands.
  for (const char* mounts : {"/dev/root / ext4 rw 0 0\n/dev/usb /mnt/usb vfat rw 0 0\n",
                             "/dev/root / ext4 rw 0 0\n"}) {
    SCOPED_TRACE(mounts);
    host::CommandSeam::ClearJournal();
    ASSERT_TRUE(host::WriteFileAtomic("/proc/mounts", mounts));
    EXPECT_TRUE(widget::powerhost::RemountUsbDisk());
    EXPECT_EQ(host::CommandSeam::Journal(), remount);
  }
}

TEST_F(WindowTest, CursorFollowsTheMouseMessages) {
  YOZ::CYozMessageCenter::SendMessage(MSG_SHOW_CURSOR);
  ASSERT_TRUE(wintest::PumpUntil([] { return !hide_cursor; }));
  YOZ::CYozMessageCenter::SendMessage(MSG_HIDE_CURSOR);
  ASSERT_TRUE(wintest::PumpUntil([] { return hide_cursor; }));
}

// Every event a window handles applies the cursor flag again; the hidden
// cursor is set with one request and one wait for the server, not a cursor
// picture built anew with two colour look-ups the server must answer.
TEST_F(WindowTest, EventsKeepTheCursorHiddenWithTwoRequests) {
  ASSERT_TRUE(hide_cursor);
  XSync(fl_display, False);
  // NextRequest gives the serial number of the next X request, so the difference between two
  // readings is the number of requests made. The XSync comes before the reading and is not
  // counted.
  const unsigned long before = NextRequest(fl_display);
  // FL_NO_EVENT gives the window nothing else to do. Five events at two requests each allow the 10
  // checked below.
  for (int i = 0; i < 5; ++i) win_->handle(FL_NO_EVENT);
  EXPECT_LE(NextRequest(fl_display) - before, 10u);
  // Showing and hiding the cursor once more checks that the low cost also holds after a change.
  YOZ::CYozMessageCenter::SendMessage(MSG_SHOW_CURSOR);
  ASSERT_TRUE(wintest::PumpUntil([] { return !hide_cursor; }));
  YOZ::CYozMessageCenter::SendMessage(MSG_HIDE_CURSOR);
  ASSERT_TRUE(wintest::PumpUntil([] { return hide_cursor; }));
  XSync(fl_display, False);
  const unsigned long again = NextRequest(fl_display);
  win_->handle(FL_NO_EVENT);
  EXPECT_LE(NextRequest(fl_display) - again, 2u);
}

TEST_F(WindowTest, PrinterPowerOnIsPassedOnByEveryOpenWindow) {
  wintest::BusRecorder bus({MSG_STATUS_TIMER_RESTART});
  quvo_test::BoxHook hook;
  // The answer hook is a plain function with one pointer, so what it needs is passed through this
  // struct.
  struct Turn {
    wintest::BusRecorder* bus;
  } turn{&bus};
  WarningWidget::SetAnswerHook(
      [](const WarningWidget::BoxRecord&, void* d) {
        auto* t = static_cast<Turn*>(d);
        // Sent while the box is open, so the fixture's window and the box both receive it and each
        // posts one restart, which makes 2.
        YOZ::CYozMessageCenter::SendMessage(MSG_PRINTER_POWER_ON);
        wintest::PumpUntil([&] { return t->bus->Count(MSG_STATUS_TIMER_RESTART) >= 2; });
        // Leaves time for a third restart, which would fail the count below.
        wintest::Pump(10);
        return 1;
      },
      &turn);
  { WarningWidget box("Text", "", "OK", WarningWidget::kWarn); }
  EXPECT_EQ(bus.Count(MSG_STATUS_TIMER_RESTART), 2);
}

TEST_F(WindowTest, TouchOnEmptySpaceClearsTheDatabaseListOnly) {
  // Reopens the finished window so that the list becomes its child and is deleted with it.
  win_->begin();
  auto* list = new widget::QuvoMwBrowser(520, 250, 260, 150);
  win_->end();
  list->type(FL_HOLD_BROWSER);
  for (const char* row : {"one", "two", "three"}) list->add(row);
  widget::Browser::browser = list;
  win_->redraw();
  wintest::Pump();

  list->table_name("PatientDB");
  list->select(2);
  list->current_line(2);
  ASSERT_TRUE(wintest::Click(175, 130));  // a button: nothing is cleared
  wintest::Pump();
  EXPECT_EQ(list->value(), 2);
  // The list ends at y 400 and the tab group at x 500, so this point lies on the bare window.
  ASSERT_TRUE(wintest::Click(700, 450));  // empty space
  wintest::Pump();
  EXPECT_EQ(list->value(), 0);
  EXPECT_EQ(list->current_line(), 0);

  list->table_name("");
  list->select(2);
  list->current_line(2);
  ASSERT_TRUE(wintest::Click(700, 450));
  wintest::Pump();
  EXPECT_EQ(list->value(), 2) << "a list of no table keeps its selection";
}

TEST_F(WindowTest, TouchReArmsAPendingSampleTimeOutButNeverStartsOne) {
  // With no sample time-out pending, a touch must not create one.
  ASSERT_TRUE(wintest::Click(175, 130));
  wintest::Pump();
  EXPECT_FALSE(Fl::has_timeout(function::SampleFunction::SampleInputTimeOutTimer, nullptr));
  // 1000 s is far longer than the test, so the timer cannot run out by itself; TearDown removes
  // it.
  Fl::add_timeout(1000.0, function::SampleFunction::SampleInputTimeOutTimer, nullptr);
  ASSERT_TRUE(wintest::Click(175, 130));
  wintest::Pump();
  EXPECT_TRUE(Fl::has_timeout(function::SampleFunction::SampleInputTimeOutTimer, nullptr));
}

TEST(DemoWindow, DrawsDemoOverItsChildren) {
  // This test does not use the fixture, so it prepares the process itself; the call does nothing
  // if that is already done.
  wintest::SetUpProcess();
  widget::QuvoDemoWindow win(0, 0, 800, 480);
  // An opaque child in the middle of the window, over which the window's own text has to be drawn.
  new Fl_Box(FL_FLAT_BOX, 200, 180, 400, 120, "");
  win.end();
  win.labelcolor(FL_RED);
  win.labelsize(72);
  win.labelfont(FL_HELVETICA_BOLD);
  win.show();
  win.wait_for_expose();
  wintest::Pump();
  std::string shot = quvo_test::SaveScreenshot("widgets_win_demo_window");
  EXPECT_FALSE(shot.empty());
}

}  // namespace
