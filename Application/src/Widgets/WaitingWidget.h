// The modal wait box shown while lengthy work runs. Made with new; it shows
// itself at once and deletes itself when 307 (success: a result box with the
// text named by the payload), 308 (failure: likewise, warning icon) or 309
// (plain close) arrives from whoever finished the work.
#pragma once

#include <string>

#include "QuvoWindow.h"

class Fl_Box;

class WaitingWidget : public widget::QuvoWindow {
 public:
  explicit WaitingWidget(std::string text);
  ~WaitingWidget() override;

  int handle(int event) override;

  // The time-out: tells the operator the work took too long ("WaitingTimeout")
  // and closes every wait box (309).
  static void waiting_timer(void*);

  // Callers that hand the work to another thread arm the time-out with this
  // (GUI thread), so a worker that never answers cannot leave the box up for
  // ever. Every bus message a wait box receives disarms it again.
  static constexpr double kDefaultTimeout = 120.0;
  static void ArmTimeout(double seconds = kDefaultTimeout);
  static bool TimeoutArmed();
  // The usual road for work handed to a worker thread: the box is made, drawn
  // before the caller goes on, and its time-out armed.
  static WaitingWidget* OpenForWorker(std::string text, double timeout = kDefaultTimeout);

  // The data manager's automatic send around a result box (307, 308); the
  // network layer registers them at start-up. `begin` runs before the box and
  // answers whether the result stays quiet (no box); `end` runs once the wait
  // box is gone. Unset, the result box always shows.
  static void SetAutoSendHooks(bool (*begin)(), void (*end)());

  // Run just before the box deletes itself on 307, 308 or 309.
  void (*_close_cb)() = nullptr;

  const std::string& text() const { return _text; }

 private:
  void _Close();

  std::string _text;
  Fl_Box* _text_box = nullptr;
  // Set once a closing message is being handled: a second closing message
  // delivered while the result box waits must not delete the box under it.
  bool _closing = false;
};
