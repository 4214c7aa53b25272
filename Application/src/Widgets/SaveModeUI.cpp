/*
 * Runs the idle power saving shared by the windows of this class, along with their pointer, the
 * key click and the sample timeout that a touch restarts. The state is static or global, so
 * whichever window gets an event moves the same machine. When the idle timer fires, Wi-Fi is asked
 * to save power; its answer on the bus leads to _EnterPowerSaveMode, which either locks the screen
 * or powers parts down and tries a suspend 0.1 s later. Touches and ordinary messages pass through
 * _ActivityStep, which undoes what was begun and starts the idle time afresh.
 */
#include "SaveModeUI.h"
#include "MwTabs.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <unistd.h>

#include "CSoundManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "HostClock.h"
#include "MeasureCommon.h"
#include "PowerSaveHost.h"
#include "QuvoMwBrowser.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

bool hide_cursor = true;
// Set when the idle time has run out and Wi-Fi has been asked to save power; cleared by activity
// or when the suspend timer runs.
bool bPrepareLowPower = false;
// Set by the printer's power-off message and used up by one suspend attempt; without it the
// suspend timer only wakes things again.
bool bEnableLowPower = false;

// The first window built. It is the idle timer's argument, and adding, testing and removing that
// timer must all pass the same pointer to match.
SaveModeUI* SaveModeUI::_cur_window = nullptr;
int SaveModeUI::_backlight_on_time = 0;
bool SaveModeUI::_en_off_backlight = true;
bool SaveModeUI::_m_bNeverOff = false;
bool SaveModeUI::_if_off_backlight = false;
// _PreparePowerSaveMode clears it, and the first window to get Wi-Fi's answer sets it, so the
// other windows ignore the same message.
bool SaveModeUI::bEnableLowNet = true;
int SaveModeUI::_key_click_requests = 0;

using namespace YOZ::msgid;

namespace {

// Messages every window takes from the bus.
const int kWindowMessages[] = {MSG_POWERSAVE_ALLOWED,      MSG_POWERSAVE_NOT_ALLOWED,
                               MSG_POWERSAVE_SETTINGS_SAVED, MSG_HIDE_CURSOR,
                               MSG_SHOW_CURSOR,            MSG_PRINTER_POWER_OFF,
                               MSG_PRINTER_POWER_ON,       MSG_WIFI_POWERSAVE_ENTERED};

// The visible pointer once a USB mouse is there.
constexpr Fl_Cursor kVisibleCursor = FL_CURSOR_ARROW;
// Idle times of the "PowerSetup|SaveMode" options 1 to 4, seconds.
const int kSaveModeSeconds[] = {0, 10, 60, 180, 300};
constexpr double kSuspendDelay = 0.1;
constexpr double kSampleTimeout = 10.0;
// A suspension at least this long is charged to the calibrant pack's open time.
constexpr long kChargeMinutes = 30;
// A suspension longer than this also records the shutdown time.
constexpr long kShutdownMinutes = 31;

using YOZ::shortcuts::Post;

SaveModeUI::CallbackTableHook g_callbackTable = nullptr;
SaveModeUI::RecordListHook g_recordList = nullptr;
Fl_Timeout_Handler g_sampleTimeout = nullptr;
SaveModeUI::LockScreenHook g_lockScreen = nullptr;

// FLTK builds its blank cursor afresh from a picture at every call (a dozen
// requests, two of them waited for); a blank cursor made once looks the same.
Cursor BlankCursor() {
  static Display* made_on = nullptr;
  static Cursor blank = None;
  // A cursor belongs to its display connection, so a changed fl_display needs a new one.
  if (blank == None || made_on != fl_display) {
    static const char bits[1] = {0};
    // One pixel with its mask bit clear shows nothing; the pixmap can be freed once the cursor
    // exists.
    Pixmap p = XCreateBitmapFromData(fl_display, RootWindow(fl_display, fl_screen), bits, 1, 1);
    XColor black = {};
    blank = XCreatePixmapCursor(fl_display, p, p, &black, &black, 0, 0);
    XFreePixmap(fl_display, p);
    made_on = fl_display;
  }
  return blank;
}

bool IdleTimerPending() {
  return Fl::has_timeout(SaveModeUI::_PreparePowerSaveMode, SaveModeUI::_cur_window) != 0;
}

// One SampleData write with saving held off, then saved once.
template <typename T>
void StoreSampleData(const char* key, T value) {
  auto* doc = YOZ::CYozSingleton<SampleData>::Instance();
  doc->LockedSave(true);
  doc->SetNumericalNodeValue<T>(key, value);
  doc->LockedSave(false);
  doc->SaveFile();
}

}  // namespace

SaveModeUI::SaveModeUI(int x, int y, int w, int h) : Fl_Double_Window(x, y, w, h) {
  if (!_cur_window) {
    _cur_window = this;
    bool timed = _reset_backlight_on_time();
    _en_off_backlight = timed;
    _m_bNeverOff = !timed;
  }
  if (g_callbackTable) {
    g_callbackTable("m", empty_cb);
    g_callbackTable("", empty_cb);
  }
  if (_en_off_backlight && !_m_bNeverOff && _backlight_on_time > 0 && !IdleTimerPending())
    Fl::add_timeout(_backlight_on_time, _PreparePowerSaveMode, _cur_window);
  for (int id : kWindowMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
  // Not shown yet, so the server is not asked anything; a window inside
  // another leaves the cursor to the one outside.
  if (parent() == nullptr) _apply_cursor();
}

SaveModeUI::~SaveModeUI() {
  for (int id : kWindowMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void SaveModeUI::empty_cb(Fl_Widget*, void*) {}

void SaveModeUI::SetCallbackTableHook(CallbackTableHook hook) { g_callbackTable = hook; }
void SaveModeUI::SetRecordListHook(RecordListHook hook) { g_recordList = hook; }
void SaveModeUI::SetSampleTimeoutHook(Fl_Timeout_Handler timer) { g_sampleTimeout = timer; }
void SaveModeUI::SetLockScreenHook(LockScreenHook hook) { g_lockScreen = hook; }

void SaveModeUI::_apply_cursor() {
  Fl_Cursor c = hide_cursor ? FL_CURSOR_NONE : kVisibleCursor;
  if (parent() != nullptr) {
    default_cursor(c, FL_BLACK, FL_WHITE);
    if (shown()) cursor(c, FL_BLACK, FL_WHITE);
    return;
  }
  // handle calls this at every event, so the default is set again only when it changes.
  if (default_set_ != c) {
    default_cursor(c, FL_BLACK, FL_WHITE);
    default_set_ = c;
  }
  if (!shown()) return;
  if (c == FL_CURSOR_NONE) {
    XDefineCursor(fl_display, fl_xid(this), BlankCursor());
    // FLTK's own blank cursor waited for the server's answer, which read in
    // every event the server had sent by then; the loop's next turn handles
    // such events before it looks at the bus, and the order in which the
    // workflows see their messages follows from that. The one wait is kept.
    XSync(fl_display, False);
  } else {
    cursor(c, FL_BLACK, FL_WHITE);
  }
}

int SaveModeUI::handle(int event) {
  _apply_cursor();
  if (YOZ::IsMsgWidgetEvent(event)) {
    YOZ::CYozMessage* msg = YOZ::CYozMessageBox::FetchMessageBox(YOZ::MsgWidgetEventSlot(event));
    if (!msg) return 1;
    switch (msg->GetId()) {
      case MSG_HIDE_CURSOR:
        hide_cursor = true;
        _apply_cursor();
        _backlight_process();
        break;
      case MSG_SHOW_CURSOR:
        hide_cursor = false;
        _apply_cursor();
        _backlight_process();
        break;
      case MSG_POWERSAVE_SETTINGS_SAVED:
        _m_bNeverOff = !_reset_backlight_on_time();
        _backlight_process();
        break;
      // Printer and Wi-Fi answers do not count as activity: _backlight_process here would cancel
      // the power-down they belong to.
      case MSG_PRINTER_POWER_OFF:
        bEnableLowPower = true;
        break;
      case MSG_PRINTER_POWER_ON:
        Post(MSG_STATUS_TIMER_RESTART);
        break;
      case MSG_WIFI_POWERSAVE_ENTERED:
        // Without bPrepareLowPower the idle attempt has been cancelled meanwhile, and a late
        // answer must not start the power-down.
        if (!bEnableLowNet && bPrepareLowPower) {
          bEnableLowNet = true;
          _EnterPowerSaveMode();
        }
        break;
      case MSG_POWERSAVE_ALLOWED:
        _en_off_backlight = true;
        _backlight_process();
        break;
      case MSG_POWERSAVE_NOT_ALLOWED:
        _en_off_backlight = false;
        _backlight_process();
        break;
      default:
        _backlight_process();
        break;
    }
    return 1;
  }
  if (event == FL_PUSH) {
    // Makes FLTK's below-mouse widget the one under the touch.
    Fl_Double_Window::handle(FL_ENTER);
    // The touch that wakes the screen reaches nothing.
    if (_backlight_process()) return 1;
    _play_key_sound();
    database_browser_unselect();
    ResetSampleTimeOutTimer();
    return Fl_Double_Window::handle(FL_PUSH);
  }
  return Fl_Double_Window::handle(event);
}

void SaveModeUI::ResetSampleTimeOutTimer() {
  if (!g_sampleTimeout || !Fl::has_timeout(g_sampleTimeout, nullptr)) return;
  Fl::remove_timeout(g_sampleTimeout, nullptr);
  Fl::add_timeout(kSampleTimeout, g_sampleTimeout, nullptr);
}

void SaveModeUI::database_browser_unselect() {
  widget::QuvoMwBrowser* list = g_recordList ? g_recordList() : nullptr;
  if (!list || !contains(list) || list->table_name().empty()) return;
  Fl_Widget* under = Fl::belowmouse();
  if (!under) under = this;
  Fl_Callback_p cb = under->callback();
  // A widget with the window's callback or the default one counts as empty background, so touching
  // it clears the selection.
  if (cb == callback() || cb == Fl_Widget::default_callback) {
    list->deselect(0);
    list->current_line(0);
  }
}

void SaveModeUI::_play_key_sound() {
  auto* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  int keySound = 0;
  if (!setup->GetCurOptIndex("System|Audio|KeySound", keySound)) keySound = 0;
  int volume = -1;
  if (!setup->GetCurOptIndex("System|Audio|VolumeLevel", volume)) volume = -1;
  // Index 1 of the key sound means silent, as does volume 0; an unreadable setting falls back to 0
  // or -1 and still clicks.
  if (keySound == 1 || volume == 0) return;
  Fl_Widget* under = Fl::belowmouse();
  if (!under) return;
  Fl_Callback_p cb = under->callback();
  if (cb == callback() || cb == Fl_Widget::default_callback) return;
  // A touch on a tab row but on no tab plays no click.
  if (widget::MwTabs* tabs = dynamic_cast<widget::MwTabs*>(under)) {
    if (!tabs->which(Fl::event_x(), Fl::event_y())) return;
  }
  ++_key_click_requests;
  YOZ::MxSoundPlay(2);
}

bool SaveModeUI::_reset_backlight_on_time() {
  _backlight_on_time = 0;
  int index = 0;
  if (!YOZ::CYozSingleton<SysSetup>::Instance()->GetCurOptIndex("PowerSetup|SaveMode", index))
    index = 0;
  // Option 3 gives 180 seconds; 0, an unreadable setting or an index past the table leaves the
  // time at 0 and returns false, which keeps the idle timer from being armed.
  if (index < 1 || index > 4) return false;
  _backlight_on_time = kSaveModeSeconds[index];
  return true;
}

bool SaveModeUI::_backlight_process() { return _ActivityStep(); }

// Cancels both timers, reverses a begun or completed power-down, and arms the idle timer anew if
// allowed. Returns true only when _if_off_backlight was set, which handle uses to swallow the
// waking touch.
bool SaveModeUI::_ActivityStep() {
  Fl::remove_timeout(_PreparePowerSaveMode, _cur_window);
  Fl::remove_timeout(_EnterPowerSaveModeTimer, nullptr);
  bool woken = false;
  if (bPrepareLowPower) {
    bPrepareLowPower = false;
    Post(MSG_NET_WIFI_POWERSAVE_LEAVE);
  }
  if (_if_off_backlight) {
    _if_off_backlight = false;
    _WakeActions();
    woken = true;
  }
  if (_en_off_backlight && !_m_bNeverOff && _backlight_on_time > 0 && !IdleTimerPending())
    Fl::add_timeout(_backlight_on_time, _PreparePowerSaveMode, _cur_window);
  return woken;
}

void SaveModeUI::_on_backlight() {
  _WakeActions();
}

void SaveModeUI::_WakeActions() {
  widget::powerhost::RemountUsbDisk();
  widget::powerhost::SetBacklightLine(0);
  Post(MSG_ANALOG_LEAVE_LOW_POWER);
  Post(MSG_PRINTER_POWER_ON_CMD);
  Post(MSG_NET_WIFI_POWERSAVE_LEAVE);
}

void SaveModeUI::_PreparePowerSaveMode(void*) {
  bPrepareLowPower = true;
  bEnableLowNet = false;
  Post(MSG_NET_WIFI_POWERSAVE_ENTER);
}

void SaveModeUI::_EnterPowerSaveMode() {
  int mode = -1;
  if (!YOZ::CYozSingleton<SysSetup>::Instance()->GetCurOptIndex("System|ProtectedMode|Mode", mode))
    mode = -1;
  if (_if_off_backlight) return;
  _if_off_backlight = true;
  // With mode 1 no suspend is scheduled, but the flag set above still makes the next touch a
  // wake-up.
  if (mode == 1) {
    if (g_lockScreen) g_lockScreen();
    return;
  }
  Post(MSG_ANALOG_ENTER_LOW_POWER);
  Post(MSG_PRINTER_POWER_OFF_CMD);
  if (!Fl::has_timeout(_EnterPowerSaveModeTimer, nullptr))
    Fl::add_timeout(kSuspendDelay, _EnterPowerSaveModeTimer, nullptr);
}

void SaveModeUI::_EnterPowerSaveModeTimer(void*) {
  bool off = _if_off_backlight;
  bPrepareLowPower = false;
  if (off && bEnableLowPower) {
    bEnableLowPower = false;
    // Day and time are read on both sides of the suspend, as their difference tells how long it
    // lasted.
    std::string day0 = GetCurrentDay();
    time_t t0 = host::Clock::Now();
    if (widget::powerhost::ApmSuspend()) {
      ::usleep(30000);
      time_t t1 = host::Clock::Now();
      // Whole minutes: 1859 s count as 30 and charge the pack, 1860 s count as 31 and also store
      // ShutDownTime.
      long minutes = static_cast<long>(t1 - t0) / 60;
      if (minutes >= kChargeMinutes) {
        int remain = 0;
        auto* data = YOZ::CYozSingleton<SampleData>::Instance();
        if (!data->GetNumericalNodeValue<int>("CalibrationInformation|RemainDaysOpen", remain))
          remain = 0;
        if (remain > 0) {
          // A stored 45 less 30 minutes leaves 15; a stored 20 would go negative and is kept at 0.
          long left = remain - minutes;
          StoreSampleData<int>("CalibrationInformation|RemainDaysOpen",
                               static_cast<int>(left < 0 ? 0 : left));
        }
        Post(MSG_CALI_PACK_QUERY);
      }
      if (minutes >= kShutdownMinutes)
        StoreSampleData<long>("CalibrationInformation|ShutDownTime", static_cast<long>(t1));
      // Asked also after a short sleep over a day change; a long one then posts the query twice.
      if (GetCurrentDay() != day0) Post(MSG_CALI_PACK_QUERY);
    }
  }
  // Runs in every case: after a suspend it wakes the devices, and without one it takes the
  // power-down back and restarts the idle time.
  _ActivityStep();
}

void SaveModeUI::DisableLowPower() {
  // Must come first, or _ActivityStep could arm the idle timer again.
  _en_off_backlight = false;
  _ActivityStep();
}
