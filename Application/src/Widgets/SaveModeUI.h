// The base of every window: bus deliveries as FLTK events, the touch as user
// activity (wake, key click, idle timer) and the process-wide power-save state.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <string>

namespace widget {
class QuvoMwBrowser;
}

// The mouse cursor is hidden in every window until a USB mouse shows up (52).
extern bool hide_cursor;
// A power-save preparation is pending: the idle timer fired and 288 went out.
extern bool bPrepareLowPower;
// The power board confirmed the printer power off (225) since the last suspension.
extern bool bEnableLowPower;

class SaveModeUI : public Fl_Double_Window {
 public:
  SaveModeUI(int x, int y, int w, int h);
  ~SaveModeUI() override;

  int handle(int event) override;

  // A callback that does nothing; a widget carrying it counts as one with a
  // callback of its own (key click, no list deselect).
  static void empty_cb(Fl_Widget*, void*);
  // Re-arms the sample workflow's patient-information time-out when pending.
  static void ResetSampleTimeOutTimer();
  void database_browser_unselect();
  void _play_key_sound();

  // Power save (class-wide state, GUI thread only).
  bool _reset_backlight_on_time();
  bool _backlight_process();
  // The activity step itself; class-wide, so the timers can run it without a
  // window (the first window, the timers' key, may be gone).
  static bool _ActivityStep();
  void _on_backlight();
  static void _WakeActions();
  static void _PreparePowerSaveMode(void*);
  static void _EnterPowerSaveMode();
  static void _EnterPowerSaveModeTimer(void*);
  static void DisableLowPower();

  // What the window base reaches of the layers above it; each is registered
  // at start-up by the layer that owns it. Unset, the call does nothing (no
  // screen callbacks, no record list, no sample time-out, no log-in screen).
  typedef void (*CallbackTableHook)(const std::string& name, Fl_Callback* cb);
  typedef widget::QuvoMwBrowser* (*RecordListHook)();
  typedef void (*LockScreenHook)();
  // Registers a screen callback by name (every window offers `empty_cb` as
  // "m" and "").
  static void SetCallbackTableHook(CallbackTableHook hook);
  // The record list of the current screen, or null.
  static void SetRecordListHook(RecordListHook hook);
  // The sample workflow's patient-information time-out timer.
  static void SetSampleTimeoutHook(Fl_Timeout_Handler timer);
  // Protected mode: log the operator out and show the log-in screen.
  static void SetLockScreenHook(LockScreenHook hook);

  static SaveModeUI* _cur_window;
  static int _backlight_on_time;
  static bool _en_off_backlight;
  static bool _m_bNeverOff;
  static bool _if_off_backlight;
  static bool bEnableLowNet;
  // Key clicks asked of the sound system since start (diagnostics and tests).
  static int _key_click_requests;

 protected:
  // Applies the process-wide cursor flag to this window.
  void _apply_cursor();

 private:
  // The default cursor last given to this window (FLTK keeps it unreadable).
  Fl_Cursor default_set_ = FL_CURSOR_DEFAULT;
};
