// The status bar's date and time, and the periodic work of the GUI loop that
// hangs on it: its own tick (which also keeps the calibrant pack's open life,
// the running time and the internal-simulator schedule), the environment
// query to the measuring board, the two socket polls of the data-manager link
// and the communication time-out the data-manager protocol arms.
#pragma once

#include <FL/Fl_Box.H>

#include <ctime>
#include <string>

namespace widget {

class QuvoClock : public Fl_Box {
 public:
  QuvoClock(int x, int y, int w, int h, unsigned label_color);
  ~QuvoClock() override;

  int handle(int event) override;

  std::string _get_format() const { return _time_format; }
  void refresh() { _refresh = true; }
  bool refreshed() const { return _refresh; }

  // Network settings: both socket polls at 1 s from now unless pending; stop.
  // From another thread the request is handed to the GUI thread.
  static void SocketStatusTimerStart();
  static void SocketStatusTimerStop();
  // The data-manager protocol, from the network thread: 303 after 10 s unless
  // already pending; stop. Requests from other threads are handed to the GUI
  // thread, the only one that may touch the timer list.
  static void NetCommunicateTimerStart();
  static void NetCommunicateTimerStop();

  static void _timer(void* clock);
  static void _timer_environment_status(void* clock);
  static void _timer_socket_revc(void* clock);
  static void _timer_socket_status(void* clock);
  static void _timer_communicate_timeout(void*);

  // One tick's work at the clock's current time: the label, then the
  // internal-simulator schedule, the midnight job and the hourly job.
  void _Tick();
  // What the socket-status timer decides now: its next period and whether it
  // posts 296.
  static double SocketStatusPeriod();
  static bool SocketStatusPosts();
  static bool SocketReceivePosts();

  // What the socket polls read of the data-manager link; the network layer
  // registers it at start-up. Unset, there is no link: no poll posts and the
  // status poll keeps the period of a link that is down.
  struct NetLinkHooks {
    bool (*receive_due)() = nullptr;      // 295 may go out now
    void (*receive_started)() = nullptr;  // 295 went out: a receive is under way
    bool (*status_due)() = nullptr;       // 296 may go out now
    bool (*link_up)() = nullptr;          // the link's icon shows it connected
  };
  static void SetNetLinkHooks(const NetLinkHooks& hooks);

  int sim_hour() const { return _sim_hour; }
  int sim_minute() const { return _sim_min; }
  int sim_second() const { return _sim_sec; }
  int cal_hour() const { return _cal_hour; }
  int cal_minute() const { return _cal_min; }
  int cal_second() const { return _cal_sec; }

  // The schedule's latches and hour count start again as at process start.
  static void ResetScheduleState();
  static QuvoClock* Instance() { return _s_clock; }

 private:
  void _BuildFormat();
  void _ReadSimulatorTime();
  void _ReadChangeCalTime();
  void _RunSimulatorSchedule(const struct tm& now);
  void _RunMidnightJob(const struct tm& now);
  void _RunHourlyJob(const struct tm& now, time_t t);
  static void _AwakeStart(void*);
  static void _AwakeStop(void*);

  std::string _time_format;
  bool _refresh = false;
  int _sim_hour = 1, _sim_min = 0, _sim_sec = 0;
  int _cal_hour = 0, _cal_min = 0, _cal_sec = 0;

  // The one clock of the process; key of its timers.
  static QuvoClock* _s_clock;
};

}  // namespace widget
