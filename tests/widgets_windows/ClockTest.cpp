/*
 * Tests a clock widget that also starts scheduled jobs and runs socket timers. The schedule tests
 * freeze the host clock at chosen instants and call the tick by hand, so two days pass without
 * waiting. Jobs show up as bus messages, which a recorder counts once the event loop has been
 * pumped, and as values in the settings and sample documents. The timer tests call the timeout
 * callbacks directly and ask FLTK which timeouts are pending. Schedule state, socket flags and
 * documents outlive a single clock, so the fixture resets them before a test builds one.
 */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <ctime>
#include <memory>
#include <thread>

#include "CYozSingleton.h"
#include "HostClock.h"
#include "HostFile.h"
#include "LocalInstant.h"
#include "NetConfig.h"
#include "NetworkHooks.h"
#include "PointerDriver.h"
#include "QuvoClock.h"
#include "Screenshot.h"
#include "WinTestSupport.h"
#include "XmlDocuments.h"

namespace {

using widget::QuvoClock;

using quvo_test::LocalInstant;

class ClockTest : public ::testing::Test {
 protected:
  // ScheduleTest inherits this, so it runs once for that suite as well as once for ClockTest.
  static void SetUpTestSuite() {
    wintest::SetUpProcess();
    RegisterNetworkHooks();  // the socket polls read the network's link state
  }
  void SetUp() override {
    // Static state that a new clock would not clear; without the reset, one test's hour count
    // could carry over into the next.
    QuvoClock::ResetScheduleState();
    wintest::SetOption("System|TimeFormat", 0);
    wintest::SetOption("InterSimulator|QCMode", 0);
    Settings()->SetStringNodeValue("InterSimulator|Time", "08:30:00");
    Settings()->SetStringNodeValue("InterSimulator|Select", "1");
    // 40 counts as a long pack in the midnight tests; the short case overrides it with 10.
    wintest::SetSampleInt("CalibrationInformation|RemainDays", 40);
    wintest::SetSampleInt("CalibrationInformation|RemainDaysOpen", 5000);
    wintest::SetSampleInt("CalibrationInformation|ShutDownTime", 0);
    socket_connect_icon_status = 0;
    socket_transmit_status = 0;
    socket_recv_status = 0;
    NetConfig::wifi_Connect_OK = 0;
    wintest::SetOption("Communications|port", 0);
    wintest::SetOption("Communications|mode", 1);
    wintest::SetOption("Communications|format", 0);
  }
  // The tests leave the host clock frozen, so it is released here for whatever runs next.
  void TearDown() override { host::Clock::Reset(); }
  static SysSetup* Settings() { return YOZ::CYozSingleton<SysSetup>::Instance(); }

  // Ticks every 3 s from `from` for `seconds`, as the GUI loop would.
  void Run(QuvoClock& clock, time_t from, long seconds) {
    // The end is included: 180 seconds give 61 ticks, and a full minute gets 20, which is what
    // lets the tests show that a job runs once in its minute. Nothing is pumped here, so callers
    // pump before they count messages.
    for (long s = 0; s <= seconds; s += 3) {
      host::Clock::Freeze(from + s);
      clock._Tick();
    }
  }
};

TEST_F(ClockTest, ShowsDateHourAndMinuteOfTheChosenFormat) {
  host::Clock::Freeze(LocalInstant(2024, 5, 6, 13, 45, 12));
  Fl_Double_Window win(0, 0, 800, 50);
  win.color(FL_DARK_BLUE);
  auto* clock = new QuvoClock(580, 15, 160, 20, 255);
  win.end();
  win.show();
  clock->_Tick();
  // The format would give "2024-05-06  13: 45: 12"; the label stops after 18 characters, which
  // drops the seconds.
  EXPECT_STREQ(clock->label(), "2024-05-06  13: 45");
  EXPECT_EQ(clock->_get_format(), "%Y-%m-%d  %H: %M: %S");
  wintest::Pump();
  quvo_test::SaveScreenshot("widgets_win_clock");

  // A longer date format is cut after 18 characters all the same.
  Settings()->SetStringNodeValue("System|TimeFormat|Opt1", "%A %d %B %Y");
  wintest::SetOption("System|TimeFormat", 1);
  // The first byte of the payload decides: 1 is ignored, 0 makes the clock read the format again.
  char change[2] = {1, 0};
  YOZ::CYozMessageCenter::SendMessage(YOZ::MSG_TIME_FORMAT_CHANGED, 2, change);
  wintest::Pump();
  EXPECT_EQ(clock->_get_format(), "%Y-%m-%d  %H: %M: %S") << "a first byte other than 0 changes nothing";
  change[0] = 0;
  YOZ::CYozMessageCenter::SendMessage(YOZ::MSG_TIME_FORMAT_CHANGED, 2, change);
  ASSERT_TRUE(wintest::PumpUntil([&] { return clock->refreshed(); }));
  clock->_Tick();
  EXPECT_STREQ(clock->label(), "Monday 06 May 2024");
}

TEST_F(ClockTest, ReadsTheSimulatorAndCalibrantChangeTimesAndTheirUpdates) {
  long change = LocalInstant(2024, 1, 2, 7, 8, 9);
  // Stored before the clock is built, because its constructor picks up both times.
  wintest::SetSampleInt("CalibrationInformation|ChangeCalTime", change);
  QuvoClock clock(0, 0, 100, 20, 255);
  EXPECT_EQ(clock.sim_hour(), 8);
  EXPECT_EQ(clock.sim_minute(), 30);
  EXPECT_EQ(clock.cal_hour(), 7);
  EXPECT_EQ(clock.cal_minute(), 8);
  EXPECT_EQ(clock.cal_second(), 9);
  Settings()->SetStringNodeValue("InterSimulator|Time", "17:05:30");
  // The setting has to be written before the message goes out, since the message is what makes the
  // clock read it again. Delivery needs the event loop, hence the wait.
  YOZ::CYozMessageCenter::SendMessage(YOZ::MSG_INTER_SIM_SETTINGS_SAVED);
  ASSERT_TRUE(wintest::PumpUntil([&] { return clock.sim_hour() == 17; }));
  EXPECT_EQ(clock.sim_minute(), 5);
  EXPECT_EQ(clock.sim_second(), 30);
}

// One schedule setup and the number of start messages it must produce.
struct ScheduleCase {
  // Written to QCMode: 0 starts once a day, 1 every eight hours, and 5 matches no schedule.
  int kind;
  // 0 switches the schedule off whatever the kind.
  int select;
  int expected;  // 135 posts over two days from midnight
};

class ScheduleTest : public ClockTest, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(ScheduleTest, InternalSimulatorStartsAtTheScheduledMinutes) {
  const ScheduleCase c = GetParam();
  wintest::SetOption("InterSimulator|QCMode", c.kind);
  Settings()->SetStringNodeValue("InterSimulator|Select", std::to_string(c.select));
  wintest::BusRecorder bus({YOZ::MSG_INTER_SIM_START});
  QuvoClock clock(0, 0, 100, 20, 255);
  // Ticks fall on seconds 1, 4, 7 and so on, never on second 0, so a start has to match the minute
  // and not the exact second. The last tick is at 23:59:49 on the second day, before a third
  // midnight could add a start.
  Run(clock, LocalInstant(2024, 5, 6, 0, 0, 1), 2 * 86400 - 10);
  wintest::Pump(30);
  EXPECT_EQ(bus.Count(YOZ::MSG_INTER_SIM_START), c.expected);
}

INSTANTIATE_TEST_SUITE_P(KindsAndSelection, ScheduleTest,
                         ::testing::Values(ScheduleCase{0, 1, 2},    // 08:30 each day
                                           ScheduleCase{1, 1, 6},    // 00:30, 08:30, 16:30
                                           ScheduleCase{0, 0, 0},    // selection off
                                           ScheduleCase{1, 0, 0},
                                           ScheduleCase{5, 1, 0}));  // no schedule

TEST_F(ClockTest, DailyScheduleStartsOnceInItsMinute) {
  wintest::BusRecorder bus({YOZ::MSG_INTER_SIM_START});
  QuvoClock clock(0, 0, 100, 20, 255);
  // Covers 08:29:00 to 08:32:00. Twenty ticks fall within 08:30, and only one of them may post.
  Run(clock, LocalInstant(2024, 5, 6, 8, 29, 0), 180);
  wintest::Pump(30);
  EXPECT_EQ(bus.Count(YOZ::MSG_INTER_SIM_START), 1);
}

TEST_F(ClockTest, EverySixthHourTakesSixHoursOffTheOpenLife) {
  wintest::SetSampleInt("CalibrationInformation|RemainDaysOpen", 1000);
  wintest::BusRecorder bus({YOZ::MSG_CALI_PACK_QUERY});
  QuvoClock clock(0, 0, 100, 20, 255);
  time_t start = LocalInstant(2024, 5, 6, 1, 0, 20);
  Run(clock, start, 6 * 3600 - 60);  // hourly runs at 01:00 ... 06:00
  wintest::Pump(30);
  // The sixth hourly run takes off 6 * 60 = 360, so 1000 becomes 640. The five runs before it
  // leave the value alone and post no query.
  EXPECT_EQ(wintest::SampleInt("CalibrationInformation|RemainDaysOpen"), 640);
  EXPECT_EQ(bus.Count(YOZ::MSG_CALI_PACK_QUERY), 1);
  // Ticks start at 01:00:20 in steps of 3 seconds, so none hits 06:00:00; the nearest after it is
  // 17982 seconds from the start, at 06:00:02.
  EXPECT_EQ(wintest::SampleInt("CalibrationInformation|ShutDownTime"),
            static_cast<long>(LocalInstant(2024, 5, 6, 6, 0, 2)))
      << "the first tick of minute 0";
  // On disk too, not only in the document's cache.
  std::string disk;
  ASSERT_TRUE(host::ReadFile("/home/quvo/data/SampleData.xml", &disk));
  EXPECT_NE(disk.find("<RemainDaysOpen>640</RemainDaysOpen>"), std::string::npos);
}

TEST_F(ClockTest, OpenLifeNeverDropsBelowZeroAndZeroPostsNothing) {
  wintest::SetSampleInt("CalibrationInformation|RemainDaysOpen", 200);
  wintest::BusRecorder bus({YOZ::MSG_CALI_PACK_QUERY});
  QuvoClock clock(0, 0, 100, 20, 255);
  // The sixth run would give 200 - 360 = -160, which is held at 0. The value still changed, so one
  // query goes out.
  Run(clock, LocalInstant(2024, 5, 6, 1, 0, 0), 6 * 3600 - 60);
  wintest::Pump(30);
  EXPECT_EQ(wintest::SampleInt("CalibrationInformation|RemainDaysOpen"), 0);
  EXPECT_EQ(bus.Count(YOZ::MSG_CALI_PACK_QUERY), 1);
  bus.Clear();
  // The same clock goes on with six more runs, 07:00 to 12:00. The life is already 0, so no query
  // follows, but the shutdown time is still written.
  Run(clock, LocalInstant(2024, 5, 6, 7, 0, 0), 6 * 3600 - 60);
  wintest::Pump(30);
  EXPECT_EQ(wintest::SampleInt("CalibrationInformation|RemainDaysOpen"), 0);
  EXPECT_EQ(bus.Count(YOZ::MSG_CALI_PACK_QUERY), 0);
  EXPECT_EQ(wintest::SampleInt("CalibrationInformation|ShutDownTime"),
            static_cast<long>(LocalInstant(2024, 5, 6, 12, 0, 0)));
}

TEST_F(ClockTest, MidnightWithAShortPackRestartsTheHourCount) {
  wintest::SetSampleInt("CalibrationInformation|RemainDays", 10);
  wintest::SetSampleInt("CalibrationInformation|RemainDaysOpen", 1000);
  wintest::BusRecorder bus({YOZ::MSG_CALI_PACK_QUERY});
  QuvoClock clock(0, 0, 100, 20, 255);
  // 20:00 .. 23:00 are four hourly runs; midnight restarts the count.
  Run(clock, LocalInstant(2024, 5, 6, 20, 0, 0), 4 * 3600 - 60);
  // With a short pack, midnight sends a query in place of the hourly job, so the last shutdown
  // time stays at 23:00.
  Run(clock, LocalInstant(2024, 5, 7, 0, 0, 0), 90);
  wintest::Pump(30);
  EXPECT_EQ(bus.Count(YOZ::MSG_CALI_PACK_QUERY), 1) << "the midnight query";
  EXPECT_EQ(wintest::SampleInt("CalibrationInformation|ShutDownTime"),
            static_cast<long>(LocalInstant(2024, 5, 6, 23, 0, 0)))
      << "no shutdown time written at 00:00";
  // Five runs, 01:00 to 05:00. Had midnight kept the four runs of the evening, the sixth would
  // have come at 02:00 and the value would already be 640.
  Run(clock, LocalInstant(2024, 5, 7, 1, 0, 0), 5 * 3600 - 60);
  wintest::Pump(30);
  EXPECT_EQ(wintest::SampleInt("CalibrationInformation|RemainDaysOpen"), 1000);
  Run(clock, LocalInstant(2024, 5, 7, 6, 0, 0), 10);
  wintest::Pump(30);
  EXPECT_EQ(wintest::SampleInt("CalibrationInformation|RemainDaysOpen"), 640) << "step at 06:00";
}

TEST_F(ClockTest, MidnightWithALongPackRunsTheHourlyJobToo) {
  wintest::SetSampleInt("CalibrationInformation|RemainDays", 40);
  QuvoClock clock(0, 0, 100, 20, 255);
  // Ticks at seconds 0, 3, 6 and 9 all lie in minute 0, but only the first one sets the time.
  Run(clock, LocalInstant(2024, 5, 7, 0, 0, 0), 10);
  EXPECT_EQ(wintest::SampleInt("CalibrationInformation|ShutDownTime"),
            static_cast<long>(LocalInstant(2024, 5, 7, 0, 0, 0)));
}

TEST_F(ClockTest, StartInMinuteZeroWritesTheShutdownTimeAtTheFirstTick) {
  QuvoClock clock(0, 0, 100, 20, 255);
  // The hourly job needs no tick at second 0; the first tick anywhere in minute 0 runs it.
  host::Clock::Freeze(LocalInstant(2024, 5, 6, 14, 0, 20));
  clock._Tick();
  EXPECT_EQ(wintest::SampleInt("CalibrationInformation|ShutDownTime"),
            static_cast<long>(LocalInstant(2024, 5, 6, 14, 0, 20)));
}

TEST_F(ClockTest, SocketTimersFollowTheLinkState) {
  QuvoClock clock(0, 0, 100, 20, 255);
  // FLTK finds a timeout by callback and argument together, so the clock's address is part of the
  // key.
  EXPECT_TRUE(Fl::has_timeout(QuvoClock::_timer_socket_status, &clock));
  EXPECT_TRUE(Fl::has_timeout(QuvoClock::_timer_socket_revc, &clock));
  EXPECT_TRUE(Fl::has_timeout(QuvoClock::_timer, &clock));
  EXPECT_TRUE(Fl::has_timeout(QuvoClock::_timer_environment_status, &clock));

  // The status poll is due every 5 seconds while the icon status is 0 and every 15 once it is 1.
  EXPECT_EQ(QuvoClock::SocketStatusPeriod(), 5.0);
  socket_connect_icon_status = 1;
  EXPECT_EQ(QuvoClock::SocketStatusPeriod(), 15.0);

  wintest::BusRecorder bus({295, 296});
  EXPECT_TRUE(QuvoClock::SocketReceivePosts());
  // The callback arms itself again, so the pending timeout is removed before the call by hand to
  // avoid a second one.
  Fl::remove_timeout(QuvoClock::_timer_socket_revc, &clock);
  QuvoClock::_timer_socket_revc(&clock);
  // The receive poll raises this flag itself, and while it is 1 no further receive poll may post.
  EXPECT_EQ(socket_transmit_status, 1);
  EXPECT_FALSE(QuvoClock::SocketReceivePosts()) << "one poll at a time";
  Fl::remove_timeout(QuvoClock::_timer_socket_status, &clock);
  QuvoClock::_timer_socket_status(&clock);
  wintest::Pump(20);
  EXPECT_EQ(bus.Count(295), 1);
  EXPECT_EQ(bus.Count(296), 1);

  // Wi-Fi transport: 296 only once the module joined.
  wintest::SetOption("Communications|port", 1);
  EXPECT_FALSE(QuvoClock::SocketStatusPosts());
  NetConfig::wifi_Connect_OK = 1;
  EXPECT_TRUE(QuvoClock::SocketStatusPosts());
  // A receive in progress holds back the status message even with the module joined.
  socket_recv_status = 1;
  EXPECT_FALSE(QuvoClock::SocketStatusPosts());
  socket_recv_status = 0;

  // Connect per transfer: neither timer posts, both keep running.
  wintest::SetOption("Communications|mode", 0);
  // Cleared so that the refusals below come from the mode alone and not from the earlier poll.
  socket_transmit_status = 0;
  EXPECT_FALSE(QuvoClock::SocketStatusPosts());
  EXPECT_FALSE(QuvoClock::SocketReceivePosts());
  bus.Clear();
  Fl::remove_timeout(QuvoClock::_timer_socket_revc, &clock);
  QuvoClock::_timer_socket_revc(&clock);
  Fl::remove_timeout(QuvoClock::_timer_socket_status, &clock);
  QuvoClock::_timer_socket_status(&clock);
  wintest::Pump(20);
  EXPECT_TRUE(bus.Ids().empty());
  EXPECT_TRUE(Fl::has_timeout(QuvoClock::_timer_socket_status, &clock));
  EXPECT_TRUE(Fl::has_timeout(QuvoClock::_timer_socket_revc, &clock));

  // Stop and start take no clock, yet they act on the timer keyed by the current one.
  QuvoClock::SocketStatusTimerStop();
  EXPECT_FALSE(Fl::has_timeout(QuvoClock::_timer_socket_status, &clock));
  QuvoClock::SocketStatusTimerStart();
  QuvoClock::SocketStatusTimerStart();
  EXPECT_TRUE(Fl::has_timeout(QuvoClock::_timer_socket_status, &clock));
  Fl::remove_timeout(QuvoClock::_timer_socket_status, &clock);
  EXPECT_FALSE(Fl::has_timeout(QuvoClock::_timer_socket_status, &clock)) << "armed once, not twice";
  Fl::remove_timeout(QuvoClock::_timer_socket_revc, &clock);
  EXPECT_FALSE(Fl::has_timeout(QuvoClock::_timer_socket_revc, &clock));
}

TEST_F(ClockTest, CommunicationTimeoutFromTheNetworkThreadReachesTheGuiLoop) {
  QuvoClock clock(0, 0, 100, 20, 255);
  // Joining the thread only proves that the request was made. The timeout appears once the GUI
  // loop has handled it, so the test pumps until it does.
  std::thread net([] { QuvoClock::NetCommunicateTimerStart(); });
  net.join();
  ASSERT_TRUE(wintest::PumpUntil(
      [] { return Fl::has_timeout(QuvoClock::_timer_communicate_timeout, nullptr) != 0; }));
  std::thread stop([] { QuvoClock::NetCommunicateTimerStop(); });
  stop.join();
  ASSERT_TRUE(wintest::PumpUntil(
      [] { return Fl::has_timeout(QuvoClock::_timer_communicate_timeout, nullptr) == 0; }));
  std::thread settings([] { QuvoClock::SocketStatusTimerStop(); });
  settings.join();
  ASSERT_TRUE(wintest::PumpUntil(
      [&] { return Fl::has_timeout(QuvoClock::_timer_socket_status, &clock) == 0; }));
  // On expiry the network thread is told to drop an unfinished transfer.
  wintest::BusRecorder bus({YOZ::MSG_NET_COMMAND_TIMEOUT});
  // Called directly, so the test need not wait for the timeout to run out.
  QuvoClock::_timer_communicate_timeout(nullptr);
  ASSERT_TRUE(wintest::PumpUntil([&] { return bus.Count(YOZ::MSG_NET_COMMAND_TIMEOUT) == 1; }));
}

TEST_F(ClockTest, DestroyedClockLeavesNoTimerBehind) {
  auto clock = std::make_unique<QuvoClock>(0, 0, 100, 20, 255);
  // Kept only as a timeout key; once the clock is destroyed the address is compared, never
  // dereferenced.
  QuvoClock* key = clock.get();
  // Gives the destructor a communication timer to cancel too. That one is keyed by null, not by
  // the clock, so removing timeouts by the clock's address would miss it.
  QuvoClock::NetCommunicateTimerStart();
  clock.reset();
  EXPECT_FALSE(Fl::has_timeout(QuvoClock::_timer, key));
  EXPECT_FALSE(Fl::has_timeout(QuvoClock::_timer_environment_status, key));
  EXPECT_FALSE(Fl::has_timeout(QuvoClock::_timer_socket_revc, key));
  EXPECT_FALSE(Fl::has_timeout(QuvoClock::_timer_socket_status, key));
  EXPECT_FALSE(Fl::has_timeout(QuvoClock::_timer_communicate_timeout, nullptr));
  EXPECT_EQ(QuvoClock::Instance(), nullptr);
}

}  // namespace
