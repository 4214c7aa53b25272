// The status bar: the 800 x 50 strip at the bottom that stays while the screens
// above it change. It shows the power, network, Wi-Fi and USB icons, a line of
// information text and the clock, and carries the shutdown and log-out, grab
// and help buttons. Behind them it keeps the three facts that gate shutdown,
// power save and help (measuring, calibrant-pack change, printing), polls the
// power board every second and the data-manager link, and raises the
// low-battery and power-fault alarms once per episode.
#pragma once

#include <cstdint>
#include <string>

#include "QuvoWindow.h"

class Fl_Box;
class Fl_Button;
class Fl_PNG_Image;

namespace widget {

class IconStatus;
class QuvoClock;

class StatusUI : public QuvoWindow {
 public:
  StatusUI(int x, int y, int w, int h, const char* label = nullptr);
  ~StatusUI() override;
  int handle(int event) override;

  enum { kBattery = 0, kNetwork = 1, kWifi = 2, kUsb = 3, kIcons = 4 };
  // Battery pictures: 0..4 levels, 5 mains without battery, 6 mains with a
  // battery that does not charge.
  enum { kIconPower = 5, kIconAdapter = 6 };

  void _status_setup(int);
  void _resize_icon();
  void _analyze_power_status(char power, char battery);
  // Split a state byte into its bits (kept for the service tools).
  static void _analyze_pwr_state(char state, unsigned char bits[8]);
  void _analyze_bat_state(char state, unsigned char bits[8]);

  static void power_status_timer(void* bar);
  static void net_status_timer(void* bar);
  static void _bat_timer(void* bar);
  static void _PrinterStatusQueryTimer(void* bar);
  // One step of the data-manager poll: whether 284 goes out now, and the
  // seconds to the next step.
  static double _NetPollStep(bool* post);

  // The buttons and what they start.
  static void shut_logout_cb(Fl_Widget* widget, void* data);
  static void _LoadShutdownLogoutUI();
  static void _shut_cb(Fl_Widget* widget, void* data);
  static void cancel_shut_cb(Fl_Widget* widget, void* data);
  static void _help_cb(Fl_Widget* widget, void* data);
  static void grabscreen_cb(Fl_Widget* widget, void* data);
  static void grabscreen_handle();

  // The grab's file name: the local time as 14 digits, the system ID, ".ppm";
  // empty when the system ID holds a "/" or a control character.
  static std::string _GrabFileName(const std::string& now, const std::string& systemId);
  // At least 4 MiB free on the USB disk.
  static bool _GrabSpaceEnough(int64_t freeKiB) { return freeKiB / 1024 > 3; }

  static IconStatus* _icon_status[kIcons];
  static Fl_Box* _infor;
  static QuvoClock* _clock;
  static Fl_Button* grabscreen;
  static Fl_Button* _help;
  static bool m_bDisableShut;
  // The one bar of the process (null before it is made).
  static StatusUI* _instance;
  // The charge animation's picture counter, shared by the whole process.
  static int _bat_counter;

 private:
  void _HandleMessage(int id, const char* data, unsigned length);
  void _StartChargeAnimation();
  void _StopChargeAnimation();

  Fl_Box* _background = nullptr;
  Fl_Button* _shut_button = nullptr;
  Fl_PNG_Image* _background_image = nullptr;
  Fl_PNG_Image* _grab_image = nullptr;
  Fl_PNG_Image* _help_image = nullptr;
  std::string _infor_text;
  // Power reports analysed so far: a report whose box was answered after a
  // newer report had been analysed is out of date and stops there.
  unsigned _power_reports = 0;
};

}  // namespace widget

// Flags of the running workflows that gate shutdown, log-out, help and power
// save; GUI thread only.
extern unsigned char bEnShutDown;
extern unsigned char bEnterMeasure;
extern unsigned char bEnterCaliChange;
extern unsigned char bPrinting;
// The power fault bits last reported (power state byte AND 0x5F).
extern unsigned char cPowerAbnormal;
