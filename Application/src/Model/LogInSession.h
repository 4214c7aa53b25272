// Who is logged in: the current operator and the log-in level that screens
// read to gate and stamp their work, and the time stamp of the current
// measurement. The log-in screen (widget::LogInUI, which inherits these) sets
// them; everything below start-up reads them here.
#pragma once

#include <string>

namespace widget {

struct LogInSession {
  // 0 none, 1 operator (also the demonstration account), 2 administrator,
  // 3 service, 4 manufacturer.
  static int loginlevel;
  // The logged-in operator's ID ("" after log-out; "demo" is the
  // demonstration operator, "factory" the first-use log-in).
  static std::string cur_opr;
  // The typed password, kept in memory only while logged in; wiped at log-out.
  static std::string cur_pas;

  // Copies the logged-in operator's ID into out; records, reports and the
  // measuring-board link stamp and decide with it.
  static void get_current_opr(std::string& out);
  static bool demo_judge();
};

}  // namespace widget

// Time stamp of the current measurement ("%F %X"): the log-in time until a
// workflow starts a measurement; the measuring-board link names the run's
// raw-data file from it.
extern std::string measure_start_time;
