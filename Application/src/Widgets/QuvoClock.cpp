/*
 * Drives the periodic work of the GUI loop from FLTK timeouts that re-arm themselves. The
 * constructor arms them with the clock as argument and the destructor removes them with the same
 * argument. Each tick rebuilds the label and then runs three jobs, which use process-wide latches
 * to act once per matching minute. Work for the rest of the program goes out as posted messages,
 * while changed settings come back as message events in handle(). The static start and stop calls
 * move to the GUI thread before they touch a timer.
 */
#include "QuvoClock.h"

#include <FL/Fl.H>

#include <cstdio>
#include <cstring>

#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "HostClock.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

using namespace YOZ::msgid;

namespace widget {

QuvoClock* QuvoClock::_s_clock = nullptr;

namespace {

constexpr double kTickFirst = 0.8;
// Ticks 3 s apart hit the same minute about 20 times, so the scheduled jobs need latches to run
// once.
constexpr double kTickPeriod = 3.0;
constexpr double kEnvironmentFirst = 0.8;
constexpr double kEnvironmentPeriod = 600.0;
constexpr double kSocketFirst = 5.0;
constexpr double kSocketRestart = 1.0;
constexpr double kSocketReceivePeriod = 0.57;
constexpr double kSocketStatusConnected = 15.0;
constexpr double kSocketStatusDown = 5.0;
constexpr double kCommunicateTimeout = 10.0;
// The label shows the date, the hour and the minute, never the seconds.
constexpr size_t kLabelChars = 18;
// Every 8 hours counted from the configured time, in minutes.
constexpr int kEightHours = 480;
// Open life taken off the calibrant pack every sixth hourly run, minutes.
constexpr int kSixHoursOff = 360;
constexpr int kHourlyRunsPerStep = 5;
constexpr int kShortPackDays = 30;

// The destructor unsubscribes from this list while the constructor subscribes one by one, so a new
// message belongs in both places.
const int kClockMessages[] = {MSG_TIME_FORMAT_CHANGED, MSG_INTER_SIM_SETTINGS_SAVED,
                              MSG_CALI_CHANGE_TIME_SET};

QuvoClock::NetLinkHooks g_netLink;

// The schedule's process-wide state.
bool g_midnightLatch = true;
bool g_hourLatch = true;
int g_hourCount = 0;
// Opposite sense to the two latches above: true here means the current match was already handled,
// true there means the job may still run.
bool g_scheduleLatch = false;

using YOZ::shortcuts::Post;

using YOZ::shortcuts::Setup;
using YOZ::shortcuts::Sample;

template <typename T>
void StoreState(const char* key, T value) {
  SampleData* doc = Sample();
  doc->LockedSave(true);
  doc->SetNumericalNodeValue<T>(key, value);
  doc->LockedSave(false);
  doc->SaveFile();
}

// A value that cannot be read counts as 0, so an absent RemainDays is treated as a short pack by
// the midnight job.
int StateInt(const char* key) {
  int v = 0;
  if (!Sample()->GetNumericalNodeValue<int>(key, v)) v = 0;
  return v;
}

}  // namespace

QuvoClock::QuvoClock(int x, int y, int w, int h, unsigned label_color) : Fl_Box(x, y, w, h) {
  labelsize(16);
  labelcolor(label_color);
  _s_clock = this;
  // Timer requests from the network thread reach the GUI loop through
  // Fl::awake, which needs the toolkit's thread support switched on.
  static bool threadsOn = false;
  if (!threadsOn) {
    threadsOn = true;
    Fl::lock();
  }
  Fl::add_timeout(kSocketFirst, _timer_socket_revc, this);
  Fl::add_timeout(kSocketFirst, _timer_socket_status, this);
  Fl::add_timeout(kTickFirst, _timer, this);
  Fl::add_timeout(kEnvironmentFirst, _timer_environment_status, this);
  YOZ::CYozMessageCenter::SubscribeMessage(*this, MSG_TIME_FORMAT_CHANGED);
  _BuildFormat();
  _sim_hour = 1;
  _sim_min = 0;
  _sim_sec = 0;
  _ReadSimulatorTime();
  _ReadChangeCalTime();
  YOZ::CYozMessageCenter::SubscribeMessage(*this, MSG_INTER_SIM_SETTINGS_SAVED);
  YOZ::CYozMessageCenter::SubscribeMessage(*this, MSG_CALI_CHANGE_TIME_SET);
}

QuvoClock::~QuvoClock() {
  for (int id : kClockMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
  // No timer may outlive the clock it carries.
  Fl::remove_timeout(_timer, this);
  Fl::remove_timeout(_timer_environment_status, this);
  Fl::remove_timeout(_timer_socket_revc, this);
  Fl::remove_timeout(_timer_socket_status, this);
  // The communication time-out is keyed by null, not by a clock, so only the registered clock
  // takes it down.
  if (_s_clock == this) {
    Fl::remove_timeout(_timer_communicate_timeout, nullptr);
    _s_clock = nullptr;
  }
}

void QuvoClock::_BuildFormat() {
  std::string date = "%Y-%m-%d";
  std::string chosen;
  if (Setup()->GetCurOptStrValue("System|TimeFormat", chosen)) date = chosen;
  _time_format = date + "  %H: %M: %S";
}

void QuvoClock::_ReadSimulatorTime() {
  std::string text;
  if (!Setup()->GetStringNodeValue("InterSimulator|Time", text)) return;
  int h = _sim_hour, m = _sim_min, s = _sim_sec;
  // One parsed field is enough: the variables start from the current values, so "07" read over
  // 01:00:00 gives 07:00:00.
  if (std::sscanf(text.c_str(), "%02d:%02d:%02d", &h, &m, &s) >= 1) {
    _sim_hour = h;
    _sim_min = m;
    _sim_sec = s;
  }
}

void QuvoClock::_ReadChangeCalTime() {
  long when = 0;
  if (!Sample()->GetNumericalNodeValue<long>("CalibrationInformation|ChangeCalTime", when)) when = 0;
  struct tm t;
  std::memset(&t, 0, sizeof t);
  if (!host::Clock::LocalTime(static_cast<time_t>(when), &t)) return;
  _cal_hour = t.tm_hour;
  _cal_min = t.tm_min;
  _cal_sec = t.tm_sec;
}

int QuvoClock::handle(int event) {
  if (!YOZ::IsMsgWidgetEvent(event)) return Fl_Box::handle(event);
  // An empty slot still returns 1, because the event is a message event and means nothing to
  // Fl_Box.
  YOZ::CYozMessage* msg = YOZ::CYozMessageBox::FetchMessageBox(YOZ::MsgWidgetEventSlot(event));
  if (!msg) return 1;
  switch (msg->GetId()) {
    case MSG_TIME_FORMAT_CHANGED:
      if (msg->GetLength() > 0 && msg->GetData() && msg->GetData()[0] == 0) {
        _BuildFormat();
        // This only sets a flag; the label takes the new format at the next tick.
        refresh();
      }
      break;
    case MSG_INTER_SIM_SETTINGS_SAVED:
      _ReadSimulatorTime();
      break;
    case MSG_CALI_CHANGE_TIME_SET:
      _ReadChangeCalTime();
      break;
    default:
      break;
  }
  return 1;
}

void QuvoClock::_timer(void* data) {
  static_cast<QuvoClock*>(data)->_Tick();
  // repeat_timeout counts from the moment this timeout was due, so the time spent in the tick does
  // not add up as drift.
  Fl::repeat_timeout(kTickPeriod, _timer, data);
}

void QuvoClock::_Tick() {
  time_t t = host::Clock::Now();
  struct tm now;
  std::memset(&now, 0, sizeof now);
  if (!host::Clock::LocalTime(t, &now)) return;
  char buf[50];
  size_t n = std::strftime(buf, sizeof buf, _time_format.c_str(), &now);
  // strftime returns 0 when the text does not fit and leaves the buffer unspecified; the
  // terminator then makes the label empty.
  buf[n < sizeof buf ? n : sizeof buf - 1] = 0;
  // In the default format the date takes 10 characters, the gap 2, the hour with its colon and
  // space 4 and the minutes 2: the cut at 18 falls just before the colon that leads to the
  // seconds.
  if (std::strlen(buf) > kLabelChars) buf[kLabelChars] = 0;
  copy_label(buf);
  _RunSimulatorSchedule(now);
  _RunMidnightJob(now);
  _RunHourlyJob(now, t);
}

void QuvoClock::_RunSimulatorSchedule(const struct tm& now) {
  int kind = -1;
  if (!Setup()->GetCurOptIndex("InterSimulator|QCMode", kind)) kind = -1;
  bool match;
  if (kind == 0) {
    match = now.tm_hour == _sim_hour && now.tm_min == _sim_min;
  } else if (kind == 1) {
    // For a configured 01:00 the matches are 01:00, 09:00 and 17:00: at 17:00 d is -960 and the
    // remainder 0. A negative d does no harm, as the remainder is only compared with 0.
    int d = (_sim_hour - now.tm_hour) * 60 + (_sim_min - now.tm_min);
    match = d % kEightHours == 0;
  } else {
    return;
  }
  if (!match) {
    g_scheduleLatch = false;
    return;
  }
  if (g_scheduleLatch) return;
  // Set before Select is read, so switching the simulator on later in the same minute starts
  // nothing until the next match.
  g_scheduleLatch = true;
  int select = 0;
  if (!Setup()->GetNumericalNodeValue<int>("InterSimulator|Select", select)) select = 0;
  if (select != 0) Post(MSG_INTER_SIM_START);
}

void QuvoClock::_RunMidnightJob(const struct tm& now) {
  if (now.tm_hour != 0 || now.tm_min != 0) {
    g_midnightLatch = true;
    return;
  }
  if (!g_midnightLatch) return;
  // Must run before the hourly job of the same tick: clearing g_hourLatch makes that job skip this
  // midnight, and its count starts again from 0.
  if (StateInt("CalibrationInformation|RemainDays") <= kShortPackDays) {
    g_hourLatch = false;
    g_hourCount = 0;
  }
  g_midnightLatch = false;
  Post(MSG_CALI_PACK_QUERY);
}

void QuvoClock::_RunHourlyJob(const struct tm& now, time_t t) {
  if (now.tm_min != 0) {
    g_hourLatch = true;
    return;
  }
  if (!g_hourLatch) return;
  g_hourLatch = false;
  ++g_hourCount;
  // The count passes 5 on the sixth run. With 300 minutes left the step gives -60, which is stored
  // as 0; at 0 nothing more is taken off and no query is posted.
  if (g_hourCount > kHourlyRunsPerStep) {
    g_hourCount = 0;
    int open = StateInt("CalibrationInformation|RemainDaysOpen");
    if (open > 0) {
      open -= kSixHoursOff;
      StoreState<int>("CalibrationInformation|RemainDaysOpen", open < 0 ? 0 : open);
      Post(MSG_CALI_PACK_QUERY);
    }
  }
  StoreState<long>("CalibrationInformation|ShutDownTime", static_cast<long>(t));
}

void QuvoClock::ResetScheduleState() {
  g_midnightLatch = true;
  g_hourLatch = true;
  g_hourCount = 0;
  g_scheduleLatch = false;
}

void QuvoClock::_timer_environment_status(void* data) {
  Post(MSG_ANALOG_TEMP_PRESSURE_QUERY);
  Fl::repeat_timeout(kEnvironmentPeriod, _timer_environment_status, data);
}

void QuvoClock::SetNetLinkHooks(const NetLinkHooks& hooks) { g_netLink = hooks; }

bool QuvoClock::SocketReceivePosts() { return g_netLink.receive_due && g_netLink.receive_due(); }

void QuvoClock::_timer_socket_revc(void* data) {
  if (SocketReceivePosts()) {
    // Called before the post, so the link already knows of the receive when 295 is handled.
    if (g_netLink.receive_started) g_netLink.receive_started();
    Post(MSG_NET_SOCKET_POLL_295);
  }
  Fl::repeat_timeout(kSocketReceivePeriod, _timer_socket_revc, data);
}

double QuvoClock::SocketStatusPeriod() {
  bool up = g_netLink.link_up && g_netLink.link_up();
  return up ? kSocketStatusConnected : kSocketStatusDown;
}

bool QuvoClock::SocketStatusPosts() { return g_netLink.status_due && g_netLink.status_due(); }

void QuvoClock::_timer_socket_status(void* data) {
  // Read before the poll is posted, so the next period reflects the link as it was when this timer
  // fired.
  double period = SocketStatusPeriod();
  if (SocketStatusPosts()) Post(MSG_NET_SOCKET_POLL_296);
  Fl::repeat_timeout(period, _timer_socket_status, data);
}

void QuvoClock::_timer_communicate_timeout(void*) { Post(MSG_NET_COMMAND_TIMEOUT); }

void QuvoClock::SocketStatusTimerStart() {
  // Off the GUI thread the call only queues itself; it runs again there and passes this test. The
  // clock may be gone by then, hence the null check below.
  if (!YOZ::CYozMessageCenter::IsGuiThread()) {
    Fl::awake([](void*) { SocketStatusTimerStart(); }, nullptr);
    return;
  }
  if (!_s_clock) return;
  // A second timeout would re-arm itself alongside the first and double the polling.
  if (!Fl::has_timeout(_timer_socket_status, _s_clock))
    Fl::add_timeout(kSocketRestart, _timer_socket_status, _s_clock);
  if (!Fl::has_timeout(_timer_socket_revc, _s_clock))
    Fl::add_timeout(kSocketRestart, _timer_socket_revc, _s_clock);
}

void QuvoClock::SocketStatusTimerStop() {
  if (!YOZ::CYozMessageCenter::IsGuiThread()) {
    Fl::awake([](void*) { SocketStatusTimerStop(); }, nullptr);
    return;
  }
  Fl::remove_timeout(_timer_socket_status, _s_clock);
  Fl::remove_timeout(_timer_socket_revc, _s_clock);
}

void QuvoClock::_AwakeStart(void*) {
  // A repeated start does not extend the wait: armed at 0 s and again at 4 s, it still fires at 10
  // s. Stop it first to begin a new wait.
  if (!Fl::has_timeout(_timer_communicate_timeout, nullptr))
    Fl::add_timeout(kCommunicateTimeout, _timer_communicate_timeout, nullptr);
}

void QuvoClock::_AwakeStop(void*) { Fl::remove_timeout(_timer_communicate_timeout, nullptr); }

void QuvoClock::NetCommunicateTimerStart() {
  if (YOZ::CYozMessageCenter::IsGuiThread()) _AwakeStart(nullptr);
  else Fl::awake(_AwakeStart, nullptr);
}

void QuvoClock::NetCommunicateTimerStop() {
  if (YOZ::CYozMessageCenter::IsGuiThread()) _AwakeStop(nullptr);
  else Fl::awake(_AwakeStop, nullptr);
}

}  // namespace widget
