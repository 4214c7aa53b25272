// The log-in of the instrument and the owner of who is logged in: the current
// operator and the log-in level that screens read to gate and stamp their work,
// the credential check of the log-in screen, the first-use log-in, the scanned
// operator badge and the log-out.
#pragma once

#include <string>

#include "CYozThread.h"
#include "LogInSession.h"

class Fl_Widget;

namespace widget {

// The session state (loginlevel, cur_opr, cur_pas, get_current_opr,
// demo_judge) is LogInSession's, inherited.
class LogInUI : public YOZ::CYozThreadDev, public LogInSession {
 public:
  // Geometry and label are not used. Writes the logged-out keys and puts up the
  // log-in screen through the screen switcher, which must exist; until the
  // first-use code has been entered once, the first-use screen instead.
  LogInUI(int x, int y, int w, int h, const char* label = nullptr);
  ~LogInUI() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  // "Security|Login|LoginInit" reads and is not 1: the first-use log-in has
  // not happened yet.
  static bool _first_use_pending();
  // 1 to 16 ASCII letters or digits.
  static bool _operator_id_valid(const char* id);
  // The credential check of the log-in screen: 1 logged in, 0 not.
  static int idpassword_match(Fl_Widget* widget, void* data);

  // Logs the current operator out without asking and shows the log-in screen;
  // power save calls it in protected mode instead of suspending.
  static void log_in_main();
  // What every log-out ends, whichever road it takes (the status bar's
  // pop-up, power save, the log-in screen coming up): the demonstration run
  // and its timer, every window over the screen that shows the operator's
  // records, the pending scan request and the search in force.
  static void EndSession();
  // The screen hook: the log-in and first-use screens stand for nobody
  // logged in, so whoever still is, is logged out there.
  static void ScreenShown(const std::string& path);
  // Clears the log-in state when the settings say nobody is logged in.
  static void log_reset();

  // Puts a scanned operator ID into the current screen's ID field.
  static void _load_swipe_operator(char* text, int length);

  // Writes the logged-out keys of "Security|Login" as one batch and saves.
  static void _write_logged_out();
  // Overwrites a secret's bytes before it is emptied.
  static void _wipe(std::string& secret);

  // The screens' buttons, reached by name from the screen files.
  static void xml_scan_operator(Fl_Widget* widget, void* data);
  static void main_login_match(Fl_Widget* widget, void* data);
  static void log_init_match(Fl_Widget* widget, void* data);
  static void log_out(Fl_Widget* widget, void* data);
  static void log_init_err(Fl_Widget* widget, void* data);

 private:
  static void _WriteLoginBatch(const std::string& id);
  // date: the log-in time already taken, so the row and the measurement
  // start stamp agree; empty takes the time now.
  static void _StageEvent(const std::string& opr, int event, const std::string& date = std::string());
  static void _CommonLogOut();
};

}  // namespace widget
