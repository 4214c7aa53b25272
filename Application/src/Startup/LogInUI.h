// The log-in state of the instrument: the current operator and the log-in level
// that screens read to gate and stamp their work, and the log-out.
#pragma once

#include <string>

class Fl_Widget;

namespace widget {

class LogInUI {
 public:
  // 0 none, 1 operator, 2 administrator, 3 service, 4 manufacturer.
  static int loginlevel;
  // The logged-in operator's ID ("" after log-out; "demo" is the
  // demonstration operator).
  static std::string cur_opr;
  // The typed password, kept only while logged in; wiped at log-out.
  static std::string cur_pas;

  // Copies the logged-in operator's ID into out; records, reports and the
  // measuring-board link stamp and decide with it.
  static void get_current_opr(std::string& out);

  // Logs the current operator out without asking and shows the log-in screen;
  // power save calls it in protected mode instead of suspending.
  static void log_in_main();

  // Writes the logged-out keys of "Security|Login" as one batch and saves.
  static void _write_logged_out();
  // Overwrites a secret's bytes before it is emptied.
  static void _wipe(std::string& secret);

  // The log-in screen's buttons, reached by name from its screen file.
  static void xml_scan_operator(Fl_Widget* widget, void* data);
  static void main_login_match(Fl_Widget* widget, void* data);
  static void log_init_match(Fl_Widget* widget, void* data);
};

}  // namespace widget

// Time stamp of the current measurement ("%F %X"): the log-in time until a
// workflow starts a measurement; the measuring-board link names the run's
// raw-data file from it.
extern std::string measure_start_time;
