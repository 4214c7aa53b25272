/*
 * Runs the status bar with its icons, clock, text and buttons. The constructor subscribes to
 * messages and starts two polling timers; each message then arrives as an FLTK event in handle(),
 * goes through _HandleMessage and ends with the icon row being laid out again. Busy, idle, run and
 * print messages set the file-level flags that the button callbacks read to open or refuse
 * something. Power reports take their own path through _analyze_power_status, which drives the
 * alarms and the battery icon. The child widgets are held in statics, so one bar at a time is
 * assumed.
 */
#include "StatusUI.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_PNG_Image.H>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "BarcodeScannerModule.h"
#include "CDiskDevice.h"
#include "CFdDevice.h"
#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "DiagnoseFunction.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "HostPath.h"
#include "IconStatus.h"
#include "LogInUI.h"
#include "MeasureCommon.h"
#include "NetConfig.h"
#include "PrinterManager.h"
#include "QuvoClock.h"
#include "QuvoPngLoad.h"
#include "RunRefusals.h"
#include "TarSocket.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

// Cleared by the busy and print-started messages and set again by the idle message once bPrinting
// is 0. While it is 0, the shutdown button answers with a box that gives a reason.
unsigned char bEnShutDown = 1;
// Set when a measurement starts and cleared by kMsgIdle. It also makes the power key do nothing.
unsigned char bEnterMeasure = 0;
unsigned char bEnterCaliChange = 0;
unsigned char bPrinting = 0;
// Fault bits of the latest report taken after start-up; an alarm is raised when a report brings a
// different non-zero set.
unsigned char cPowerAbnormal = 0;

namespace widget {

IconStatus* StatusUI::_icon_status[StatusUI::kIcons] = {nullptr, nullptr, nullptr, nullptr};
Fl_Box* StatusUI::_infor = nullptr;
QuvoClock* StatusUI::_clock = nullptr;
Fl_Button* StatusUI::grabscreen = nullptr;
Fl_Button* StatusUI::_help = nullptr;
// While true, the shutdown button opens neither the pop-up nor a refusal box.
bool StatusUI::m_bDisableShut = false;
StatusUI* StatusUI::_instance = nullptr;
// Picture number of the charging animation, 0 to 4. It is kept when the animation stops, so the
// next charge goes on from there.
int StatusUI::_bat_counter = 0;

namespace {

// Messages of the bar.
enum {
  kMsgHotplugNet = YOZ::MSG_HOTPLUG_NET_WARNING,
  kMsgHotplugUsbDisk = YOZ::MSG_HOTPLUG_USB_DISK,
  kMsgHotplugUsbScanner = YOZ::MSG_HOTPLUG_EVENT_4,
  kMsgHotplugUsbMouse = YOZ::MSG_HOTPLUG_USB_MOUSE,
  kMsgHideCursor = YOZ::MSG_HIDE_CURSOR,
  kMsgShowCursor = YOZ::MSG_SHOW_CURSOR,
  kMsgLeaveSample = YOZ::MSG_SAMPLE_LAST,
  kMsgCaliChange = YOZ::MSG_CALI_DOOR_STATE,
  kMsgPower = YOZ::MSG_STATUS_POWER,
  kMsgFirstLogin = YOZ::MSG_STATUS_FIRST_LOGIN_DONE,
  kMsgText157 = 157,
  kMsgText158 = 158,
  kMsgWifiModule = YOZ::MSG_STATUS_TEXT_159,
  kMsgInfoText = YOZ::MSG_STATUS_TEXT_160,
  kMsgMeasureStart = 161,
  kMsgDisableCardOut = 162,
  kMsgEnableCardOut = 163,
  kMsgClearInfo = 164,
  kMsgPrinterQuery = YOZ::MSG_STATUS_TIMER_RESTART,
  kMsgBusy = YOZ::MSG_STATUS_BUSY,
  kMsgIdle = YOZ::MSG_STATUS_IDLE,
  kMsgIdleUnlessBusy = YOZ::MSG_STATUS_IDLE_UNLESS_MEASURING,
  kMsgPowerFault = 198,
  kMsgLowBattery = YOZ::MSG_ERROR_LAST,
  kMsgShutdown = YOZ::MSG_POWER_BOARD_FIRST,
  kMsgQueryPower = 219,
  kMsgPowerKey = YOZ::MSG_POWER_KEY_PRESSED,
  kMsgHelp = 268,
  kMsgOpenShutdownPopup = 269,
  kMsgPrintStarted = YOZ::MSG_PRINT_STARTED,
  kMsgPrintFinished = YOZ::MSG_PRINT_FINISHED,
  kMsgDataManagerPoll = 284,
  kMsgNetState = 293,
  kMsgCheckLanAddress = 294,
  kMsgPowerSaveAllowed = YOZ::MSG_POWERSAVE_ALLOWED,
  kMsgPowerSaveNotAllowed = YOZ::MSG_POWERSAVE_NOT_ALLOWED,
  kMsgGrab = YOZ::MSG_SCREEN_GRAB,
};

// In the order the bar subscribes them.
const int kSubscribed[] = {kMsgPower,          kMsgFirstLogin,    kMsgNetState,       kMsgText157,
                           kMsgWifiModule,     kMsgText158,       kMsgHotplugUsbDisk, kMsgHotplugUsbScanner,
                           kMsgHotplugUsbMouse, kMsgInfoText,     kMsgDisableCardOut, kMsgEnableCardOut,
                           kMsgClearInfo,      kMsgPrintFinished, kMsgPrintStarted,   kMsgCaliChange,
                           kMsgMeasureStart,   kMsgPowerKey,      kMsgOpenShutdownPopup, kMsgIdle,
                           kMsgBusy,           kMsgPrinterQuery,  kMsgIdleUnlessBusy, kMsgHotplugNet,
                           kMsgGrab};

// Positions 0 to 4 double as charge level and animation step, so the first five must stay in this
// order. These are writable arrays because the lists below hold char pointers, which can't point
// at string literals.
char kBatteryIcons[7][48] = {"/home/quvo/pics/State/battery0.png", "/home/quvo/pics/State/battery1.png",
                             "/home/quvo/pics/State/battery2.png", "/home/quvo/pics/State/battery3.png",
                             "/home/quvo/pics/State/battery4.png", "/home/quvo/pics/State/power.png",
                             "/home/quvo/pics/State/battery_adapter.png"};
// Position 0 is the connected picture and 1 the unconnected one, the numbers the kMsgNetState case
// passes to refresh_icon.
char kNetIcons[2][48] = {"/home/quvo/pics/State/net_connect.png", "/home/quvo/pics/State/net_unconnect.png"};
char kWifiIcon[48] = "/home/quvo/pics/State/wifi.png";
char kUsbIcon[48] = "/home/quvo/pics/State/USB.png";
char* kBatteryList[7] = {kBatteryIcons[0], kBatteryIcons[1], kBatteryIcons[2], kBatteryIcons[3],
                         kBatteryIcons[4], kBatteryIcons[5], kBatteryIcons[6]};
char* kNetList[2] = {kNetIcons[0], kNetIcons[1]};
char* kWifiList[1] = {kWifiIcon};
char* kUsbList[1] = {kUsbIcon};

const char kUsbDiskNode[] = "/dev/usb";
const char kUsbMouseNode[] = "/dev/usbmouse";
const char kUsbMount[] = "/mnt/usb";
const char kGrabFolder[] = "/mnt/usb/GrabScreen/";
const char kGrabTool[] = "/home/quvo/bin/fbdump";

using YOZ::shortcuts::Tr;

// Returns once the box has been answered, but messages are still handled while it waits, so state
// read before the call may be out of date after it.
void Box(const char* id, int kind = WarningWidget::kWarn) { WarningWidget box(Tr(id), "", Tr("OK"), kind); }

// The payload need not end in a zero byte: strnlen stops at the first zero or at length, so "add"
// matches whether it is sent with 3 bytes or with 4 including the terminator. A null or empty
// payload matches nothing.
bool Is(const char* data, unsigned length, const char* text) {
  if (!data || length == 0) return false;
  return std::string(data, strnlen(data, length)) == text;
}

void RunShell(const std::string& line) {
  // Falls back to the direct route as long as start-up has not made the TarSocket.
  if (tf) {
    tf->Cmd_Exec(line);
  } else {
    host::CommandSeam::Run(line);
  }
}

Fl_PNG_Image* Picture(const char* path) {
  Fl_PNG_Image* image = LoadPng(path);
  return image;
}

}  // namespace

StatusUI::StatusUI(int x, int y, int w, int h, const char* label) : QuvoWindow(x, y, w, h, label) {
  _instance = this;
  Fl::scheme("plastic");
  // Has to precede _status_setup, which may itself send a USB disk message that the bar must
  // receive to show the icon.
  for (int id : kSubscribed) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
  Fl::add_timeout(0.1, power_status_timer, this);
  Fl::add_timeout(0.1, net_status_timer, this);
  _status_setup(0);
  redraw();
  clear_border();
  show();
}

StatusUI::~StatusUI() {
  // Messages and timers are stopped before the widgets are deleted, so none of them can reach a
  // freed icon or this bar afterwards.
  for (int id : kSubscribed) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
  Fl::remove_timeout(power_status_timer, this);
  Fl::remove_timeout(net_status_timer, this);
  Fl::remove_timeout(_bat_timer, this);
  Fl::remove_timeout(_PrinterStatusQueryTimer, this);
  // Children are deleted by the group; the statics must not outlive them.
  clear();
  _clock = nullptr;
  _infor = nullptr;
  _help = nullptr;
  grabscreen = nullptr;
  for (auto& icon : _icon_status) icon = nullptr;
  // FLTK widgets do not own the images set on them, so these are deleted here, after clear() has
  // removed the widgets that show them.
  delete _background_image;
  delete _grab_image;
  delete _help_image;
  // A newer bar may already have put itself here; its pointer is then left alone.
  if (_instance == this) _instance = nullptr;
}

void StatusUI::_status_setup(int) {
  begin();
  // Added first because a group draws its children in the order they were added; put in later, the
  // picture would cover the buttons.
  _background = new Fl_Box(0, 0, 800, 50);
  _background_image = Picture("/home/quvo/pics/State/blue_state.png");
  _background->image(_background_image);
  _background->box(FL_NO_BOX);
  _background->align(FL_ALIGN_IMAGE_BACKDROP);

  _shut_button = new Fl_Button(0, 0, 100, 50);
  _shut_button->box(FL_NO_BOX);
  _shut_button->clear_visible_focus();
  _shut_button->callback(shut_logout_cb, this);

  grabscreen = new Fl_Button(405, 0, 50, 50);
  _grab_image = Picture("/home/quvo/pics/grabscreen.png");
  grabscreen->image(_grab_image);
  grabscreen->align(FL_ALIGN_IMAGE_BACKDROP);
  grabscreen->box(FL_NO_BOX);
  grabscreen->clear_visible_focus();
  grabscreen->callback(grabscreen_cb, this);
  // Stays hidden until the grab-button hook shows it.
  grabscreen->hide();

  _infor = new Fl_Box(105, 0, 280, 50);
  _infor->labelfont(YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont());
  _infor->labelsize(14);
  _infor->labelcolor(255);
  _infor->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);

  _icon_status[kBattery] = new IconStatus(540, 10, 30, 30, kBatteryList, kIconPower, 7);
  _icon_status[kNetwork] = new IconStatus(510, 10, 30, 30, kNetList, 1, 2);
  // The network icon has a place in the row from the start; the Wi-Fi and USB icons get theirs
  // through an "add" message.
  _icon_status[kNetwork]->_in_row = 1;
  _icon_status[kWifi] = new IconStatus(480, 10, 30, 30, kWifiList, 0, 1);
  _icon_status[kWifi]->hide();
  _icon_status[kUsb] = new IconStatus(450, 10, 30, 30, kUsbList, 0, 1);
  _icon_status[kUsb]->hide();

  _help = new Fl_Button(740, 0, 60, 50);
  _help_image = Picture("/home/quvo/pics/State/help.png");
  _help->image(_help_image);
  _help->align(FL_ALIGN_IMAGE_BACKDROP);
  _help->box(FL_NO_BOX);
  _help->clear_visible_focus();
  _help->callback(_help_cb, this);

  _clock = new QuvoClock(580, 15, 160, 20, 255);
  end();

  // A disk already in at start is announced like a newly plugged one.
  if (host::Exists(kUsbDiskNode)) YOZ::CYozMessageCenter::SendText(kMsgHotplugUsbDisk, "add");
  if (host::Exists(kUsbMouseNode)) YOZ::CYozMessageCenter::SendMessage(kMsgShowCursor);
}

// Packs the icons that are in the row leftwards from x 540, 30 pixels apart, so an absent one
// leaves no gap: three icons stand at 540, 510 and 480. The order is that of the array.
void StatusUI::_resize_icon() {
  int x = 540;
  for (IconStatus* icon : _icon_status) {
    if (!icon) continue;
    if (icon->_in_row) {
      icon->hide();
      icon->resize(x, 10, 30, 30);
      icon->show();
      x -= 30;
    } else {
      icon->hide();
    }
    icon->redraw();
  }
  redraw();
}

int StatusUI::handle(int event) {
  if (!YOZ::IsMsgWidgetEvent(event)) return QuvoWindow::handle(event);
  // The event number carries only a slot; the message itself is fetched from it. An empty slot
  // still counts as a handled event.
  YOZ::CYozMessage* message = YOZ::CYozMessageBox::FetchMessageBox(YOZ::MsgWidgetEventSlot(event));
  if (message) _HandleMessage(message->GetId(), message->GetData(), message->GetLength());
  // The message cases merely change _in_row; this call turns the change into position and
  // visibility.
  _resize_icon();
  return 1;
}

void StatusUI::_HandleMessage(int id, const char* data, unsigned length) {
  switch (id) {
    case kMsgHotplugNet:
      if (Is(data, length, "add")) {
        YOZ::CYozMessageCenter::SendMessage(kMsgCheckLanAddress);
      } else if (data && length >= 4 && std::strncmp(data, "warn", 4) == 0) {
        // Only the first four bytes are compared, so further text may follow "warn".
        Box("IPConflict");
      }
      break;
    case kMsgHotplugUsbDisk:
      if (Is(data, length, "add")) {
        // The icon appears only for a disk that is mounted; the device node alone is not enough.
        if (YOZ::CDiskDevice::IsMount(kUsbDiskNode)) _icon_status[kUsb]->_in_row = 1;
      } else if (Is(data, length, "fail")) {
        Box("UnrecognizedUSBDisk");
      } else if (Is(data, length, "exist")) {
        Box("USBDiskExisted");
      } else if (Is(data, length, "remove")) {
        // As long as the device node exists the icon stays, whatever the message says.
        if (!host::Exists(kUsbDiskNode)) _icon_status[kUsb]->_in_row = 0;
      }
      break;
    case kMsgHotplugUsbScanner:
      if (!_usb_module) break;
      if (Is(data, length, "add")) {
        // A scanner that is still open is taken out of the device manager before it is closed, so
        // the manager does not go on watching a descriptor number that the system may hand out
        // again.
        if (_usb_module->GetFd() >= 0) {
          if (_fd_device) _fd_device->RemoveFd(*_usb_module);
          _usb_module->FdClose();
        }
        // If opening fails, the module stays closed and unwatched until the next "add".
        if (_usb_module->FdOpen() && _fd_device) _fd_device->AddFd(*_usb_module, 0);
      } else if (Is(data, length, "remove")) {
        if (_usb_module->GetFd() >= 0) {
          if (_fd_device) _fd_device->RemoveFd(*_usb_module);
          _usb_module->FdClose();
        }
      }
      break;
    case kMsgHotplugUsbMouse:
      if (Is(data, length, "add")) {
        YOZ::CYozMessageCenter::SendMessage(kMsgShowCursor);
      } else if (Is(data, length, "remove") && !host::Exists(kUsbMouseNode)) {
        YOZ::CYozMessageCenter::SendMessage(kMsgHideCursor);
      }
      break;
    case kMsgCaliChange: bEnterCaliChange = 1; break;
    case kMsgPower:
      // The first byte is the power state, the second the battery state; a shorter report is
      // ignored.
      if (data && length >= 2) _analyze_power_status(data[0], data[1]);
      break;
    case kMsgWifiModule:
      if (Is(data, length, "add")) _icon_status[kWifi]->_in_row = 1;
      else if (Is(data, length, "remove")) _icon_status[kWifi]->_in_row = 0;
      break;
    case kMsgInfoText:
      if (data && length > 0) {
        _infor_text.assign(data, strnlen(data, length));
        _infor->copy_label(_infor_text.c_str());
      }
      break;
    case kMsgMeasureStart: bEnterMeasure = 1; break;
    case kMsgDisableCardOut: _infor->copy_label(Tr("DisableCardOut").c_str()); break;
    case kMsgEnableCardOut: _infor->copy_label(Tr("EnableCardOut").c_str()); break;
    case kMsgClearInfo: _infor->copy_label(""); break;
    case kMsgPrinterQuery:
      // Dropping a pending timer restarts the one-second wait, so requests that come close
      // together end in a single query.
      Fl::remove_timeout(_PrinterStatusQueryTimer, this);
      Fl::add_timeout(1.0, _PrinterStatusQueryTimer, this);
      break;
    case kMsgBusy:
      bEnShutDown = 0;
      YOZ::CYozMessageCenter::SendMessage(kMsgPowerSaveNotAllowed);
      break;
    case kMsgIdle:
      bEnterMeasure = 0;
      bEnterCaliChange = 0;
      // During printing, idle ends the run flags but keeps shutdown refused and power saving off.
      if (!bPrinting) {
        bEnShutDown = 1;
        YOZ::CYozMessageCenter::SendMessage(kMsgPowerSaveAllowed);
      }
      break;
    case kMsgIdleUnlessBusy:
      // Posts the plain idle message instead of clearing flags here, so the release of shutdown
      // and power saving stays in the one case above.
      if (!bEnterMeasure && !bEnterCaliChange && !bPrinting) YOZ::CYozMessageCenter::SendMessage(kMsgIdle);
      break;
    case kMsgPowerKey:
      // The key shuts down at once, without a question, unless a card runs.
      if (!bEnterMeasure) YOZ::CYozMessageCenter::SendMessage(kMsgShutdown);
      break;
    case kMsgOpenShutdownPopup: _LoadShutdownLogoutUI(); break;
    case kMsgPrintStarted:
      YOZ::CYozMessageCenter::SendMessage(kMsgPowerSaveNotAllowed);
      bPrinting = 1;
      bEnShutDown = 0;
      break;
    case kMsgPrintFinished:
      if (!bEnterMeasure && !bEnterCaliChange) YOZ::CYozMessageCenter::SendMessage(kMsgIdle);
      bPrinting = 0;
      break;
    case kMsgNetState:
      if (Is(data, length, "NETWORK_CONNECT")) {
        socket_connect_icon_status = 1;
        _icon_status[kNetwork]->refresh_icon(0);
      } else if (Is(data, length, "NETWORK_NOT_CONNECT")) {
        socket_connect_icon_status = 0;
        _icon_status[kNetwork]->refresh_icon(1);
      }
      break;
    case kMsgGrab: grabscreen_handle(); break;
    default: break;
  }
}

// Works through a report in three steps: low-battery alarm, fault alarm, icon. Power 0x21 with
// battery 0x63, for example, has bit 0x80 clear, so the low-battery alarm is re-armed; 0x21 & 0x5F
// leaves fault 0x01; and mains, battery present (0x20) and 0x40 together start the charging
// animation.
void StatusUI::_analyze_power_status(char powerByte, char batteryByte) {
  unsigned char power = static_cast<unsigned char>(powerByte);
  unsigned char battery = static_cast<unsigned char>(batteryByte);
  // The board is polled on while a box waits: once the box is answered, a
  // newer report has set the fault bits and the icon, and this one would undo
  // them (a fault that came meanwhile would be alarmed a second time).
  const unsigned report = ++_power_reports;
  if (battery & 0x80) {
    // One alarm is given per low-battery period, since a report without bit 0x80 re-arms it.
    // Before the system is ready the flag stays false, so a battery already low at power-on is
    // alarmed by the first report after start-up.
    if (g_bSystemReady && !g_bLowPowerAlarm) {
      // Set before the box opens, because reports handled while it waits come through here too and
      // would each open another one.
      g_bLowPowerAlarm = true;
      const char low = 3;
      YOZ::CYozMessageCenter::SendMessage(kMsgLowBattery, 1, &low);
      // A QC run still waiting for its card or material is refused with its
      // own box; otherwise the bar tells what the low battery means now.
      if (!function::RefuseWaitingRunOnLowBattery())
        Box(bEnterMeasure ? "LowPowerAlarm" : "LowPowerDisableMeasure", WarningWidget::kError);
      if (report != _power_reports) return;
    }
  } else {
    g_bLowPowerAlarm = false;
  }

  // Leaves out 0x80 and the mains bit 0x20, so power 0x20 is no fault and 0x24 gives 0x04.
  unsigned char fault = power & 0x5F;
  if (fault == 0) {
    cPowerAbnormal = 0;
  } else if (g_bSystemReady) {
    unsigned char previous = cPowerAbnormal;
    // Stored before the box opens, so a repeat of the same bits stays silent. A change from 0x01
    // to 0x03 is alarmed again.
    cPowerAbnormal = fault;
    if (previous == 0 || previous != fault) {
      YOZ::CYozMessageCenter::SendMessage(kMsgPowerFault, 1, &powerByte);
      Box("PowerStateAbnormal", WarningWidget::kError);
      if (report != _power_reports) return;
    }
  }

  IconStatus* icon = _icon_status[kBattery];
  if (!icon) return;
  icon->_in_row = 1;
  bool mains = power & 0x20;
  bool present = battery & 0x20;
  if (!mains) {
    if (present) {
      _StopChargeAnimation();
      // Battery 0x23 gives level 3 and the fourth picture. Levels 5 to 7 have no charge picture
      // and leave the icon as it was.
      int level = battery & 7;
      if (level <= 4) icon->refresh_icon(level);
    }
  } else if (!present) {
    _StopChargeAnimation();
    icon->refresh_icon(kIconPower);
  } else if (battery & 0x40) {
    _StartChargeAnimation();
  } else {
    _StopChargeAnimation();
    icon->refresh_icon(kIconAdapter);
  }
}

// Spreads a byte over eight values of 0 or 1, lowest bit first: 0x05 gives 1, 0, 1 and then five
// zeros. The cast to unsigned keeps a byte with its top bit set from being shifted as a negative
// number.
void StatusUI::_analyze_pwr_state(char state, unsigned char bits[8]) {
  for (int i = 0; i < 8; ++i) bits[i] = (static_cast<unsigned char>(state) >> i) & 1;
}

void StatusUI::_analyze_bat_state(char state, unsigned char bits[8]) {
  _analyze_pwr_state(state, bits);
  if (_icon_status[kBattery]) _icon_status[kBattery]->refresh_icon(static_cast<unsigned char>(state) & 15);
}

void StatusUI::_StartChargeAnimation() {
  // Each report that finds the battery charging calls this, so a running timer is left alone; a
  // second one would make the pictures step faster.
  if (!Fl::has_timeout(_bat_timer, this)) Fl::add_timeout(0.1, _bat_timer, this);
}

void StatusUI::_StopChargeAnimation() { Fl::remove_timeout(_bat_timer, this); }

void StatusUI::_bat_timer(void* bar) {
  // Runs 0, 1, 2, 3, 4 and back to 0, one step a second after the first 0.1 s.
  _bat_counter = _bat_counter >= 4 ? 0 : _bat_counter + 1;
  if (_icon_status[kBattery]) _icon_status[kBattery]->refresh_icon(_bat_counter);
  Fl::repeat_timeout(1.0, _bat_timer, bar);
}

// Re-arms itself each time, so the board is asked once a second until the destructor removes the
// timer.
void StatusUI::power_status_timer(void* bar) {
  YOZ::CYozMessageCenter::SendMessage(kMsgQueryPower);
  Fl::repeat_timeout(1.0, power_status_timer, bar);
}

// Returns the seconds until the next tick and tells through post whether this tick polls. In
// socket mode 2 it polls only when Wifi_Join_OK is 1, otherwise it looks again after 8 s. In other
// modes it polls on each tick, every 8 s until Net_DM_OK is set. With protocol 2 the regular wait
// is 60 s, else 30 s.
double StatusUI::_NetPollStep(bool* post) {
  double regular = NetConfig::GetSocketProtocol() == 2 ? 60.0 : 30.0;
  if (NetConfig::GetSocketMode() == 2) {
    *post = NetConfig::Wifi_Join_OK == 1;
    return *post ? regular : 8.0;
  }
  *post = true;
  return NetConfig::Net_DM_OK ? regular : 8.0;
}

void StatusUI::net_status_timer(void* bar) {
  bool post = false;
  double next = _NetPollStep(&post);
  if (post) YOZ::CYozMessageCenter::SendMessage(kMsgDataManagerPoll);
  Fl::repeat_timeout(next, net_status_timer, bar);
}

// Does not re-arm itself; another query needs another kMsgPrinterQuery.
void StatusUI::_PrinterStatusQueryTimer(void*) { ThermoPrinterQueryStatus(); }

// --- Buttons --------------------------------------------------------------

void StatusUI::shut_logout_cb(Fl_Widget*, void*) {
  // Sent ahead of the checks, so it goes out even when shutdown is then refused.
  YOZ::CYozMessageCenter::SendMessage(kMsgLeaveSample);
  if (m_bDisableShut) return;
  // The order decides the text: with both run flags set the calibration box appears, and with
  // neither set the printing text is the fallback.
  if (bEnShutDown) {
    _LoadShutdownLogoutUI();
  } else if (bEnterCaliChange) {
    Box("DisableShutdownInCali");
  } else if (bEnterMeasure) {
    Box("DisableShutdown");
  } else {
    Box("DisableShutdownWhenPrinting");
  }
}

namespace {

// The labels of the pop-up outlive their widgets' construction.
std::string g_popupTitle, g_popupShut, g_popupLogout;

Fl_Button* PopupButton(int x, int y, const char* picture, const std::string& label) {
  Fl_Button* b = new Fl_Button(x, y, 65, 65);
  // The pop-up is built at every opening; its pictures are the shared ones.
  b->image(SharedPng(picture));
  b->align(FL_ALIGN_IMAGE_BACKDROP | FL_ALIGN_BOTTOM);
  b->box(FL_FLAT_BOX);
  // FLTK keeps red, green and blue in the upper three bytes of a colour and a palette index in the
  // lowest, so this is the light grey F0F0F0.
  b->color(0xF0F0F000);
  // The text is copied because callers pass a temporary string that is gone after the call.
  b->copy_label(label.c_str());
  b->labelfont(YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont());
  b->labelsize(18);
  b->clear_visible_focus();
  return b;
}

}  // namespace

void StatusUI::_LoadShutdownLogoutUI() {
  Fl_Group* saved = Fl_Group::current();
  // With no current group the new window becomes a top-level one instead of a child of whatever
  // group is open. The former group is put back at the end.
  Fl_Group::current(nullptr);
  QuvoWindow* popup = new QuvoWindow(100, 100, 600, 250);
  popup->box(FL_BORDER_BOX);
  popup->color(0xF0F0F000);
  popup->clear_border();
  Fl_Box* title = new Fl_Box(200, 30, 200, 30);
  title->copy_label(Tr("ShutDown").c_str());
  title->labelfont(YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont());
  title->labelsize(28);
  Fl_Button* shut = PopupButton(200, 100, "/home/quvo/pics/State/shutdown.png", Tr("ShutDown"));
  // The pop-up travels as callback data, since no other pointer to it is kept; the callbacks use
  // it to delete the window.
  shut->callback(_shut_cb, popup);
  Fl_Button* logout = PopupButton(335, 100, "/home/quvo/pics/State/logout0.png", Tr("NoteLogOut"));
  logout->callback(LogInUI::log_out, popup);
  Fl_Button* back = new Fl_Button(500, 170, 65, 65);
  back->image(SharedPng("/home/quvo/pics/back.png"));
  back->align(FL_ALIGN_IMAGE_BACKDROP);
  back->box(FL_PLASTIC_UP_BOX);
  back->clear_visible_focus();
  back->callback(cancel_shut_cb, popup);
  popup->end();
  // Must precede showing, because FLTK applies the modal state when the window is shown.
  popup->set_modal();
  ShowFramed(popup);
  Fl_Group::current(saved);
}

void StatusUI::_shut_cb(Fl_Widget*, void* data) {
  WarningWidget ask(Tr("SureShutDown"), Tr("Cancel"), Tr("OK"), std::string("/home/quvo/pics/State/shutdown.png"));
  // Any answer but OK leaves the pop-up open behind the question.
  if (ask.value() != 1) return;
  YOZ::CYozMessageCenter::SendMessage(kMsgShutdown);
  function::DiagnoseFunction::Manage_GrabScreen();
  // Deletion is put off until FLTK is back in its event loop, which is needed because the button
  // whose callback is running belongs to this window.
  if (data) Fl::delete_widget(static_cast<Fl_Widget*>(data));
}

void StatusUI::cancel_shut_cb(Fl_Widget*, void* data) {
  if (data) Fl::delete_widget(static_cast<Fl_Widget*>(data));
}

void StatusUI::_help_cb(Fl_Widget*, void*) {
  // Help is refused during a calibrant change or a measurement; printing alone also clears
  // bEnShutDown but does not block it.
  if (!bEnShutDown) {
    if (bEnterCaliChange) {
      Box("HelpAfterCaliChangeOver");
      return;
    }
    if (bEnterMeasure) {
      Box("HelpAfterMeasureOver");
      return;
    }
  }
  YOZ::CYozMessageCenter::SendMessage(kMsgLeaveSample);
  YOZ::CYozMessageCenter::SendMessage(kMsgHelp);
}

void StatusUI::grabscreen_cb(Fl_Widget*, void*) {
  // The checks go from mount to write access to free space, each relying on the one before, and
  // the first that fails ends the attempt with its own box.
  if (!YOZ::CDiskDevice::IsMount(kUsbDiskNode)) {
    Box("UmountUSB");
    return;
  }
  if (host::Access(kUsbMount, W_OK) != 0) {
    Box("USBDiskReadOnly");
    return;
  }
  int64_t freeKiB = YOZ::CDiskDevice::GetFreeSpace(kUsbMount);
  // A negative figure means the space could not be read, which is reported differently from a disk
  // that is too full.
  if (freeKiB < 0) {
    Box("CanNotGetUSBInfo");
    return;
  }
  if (!_GrabSpaceEnough(freeKiB)) {
    Box("USBFreeSpaceNotEnough");
    return;
  }
  // Hidden first: the grab runs only after this callback returned and the
  // screen was redrawn without the button.
  if (grabscreen) grabscreen->hide();
  YOZ::CYozMessageCenter::SendMessage(kMsgGrab);
}

// Builds the file name from the time without its separators and the system ID: "2024-03-05
// 14:07:09" with ID "A1" gives "20240305140709A1.ppm". An empty result means the ID was refused,
// because a slash would lead to another folder and control characters do not belong in a name.
std::string StatusUI::_GrabFileName(const std::string& now, const std::string& systemId) {
  // Read as unsigned so that bytes above 0x7F, as in UTF-8 text, are not negative and pass the
  // test against 0x20.
  for (unsigned char c : systemId) {
    if (c == '/' || c < 0x20 || c == 0x7F) return std::string();
  }
  if (systemId == "." || systemId == "..") return std::string();
  std::string digits;
  for (char c : now) {
    if (c != ' ' && c != '-' && c != ':') digits.push_back(c);
  }
  return digits + systemId + ".ppm";
}

void StatusUI::grabscreen_handle() {
  // Needed before the open below, since O_CREAT makes a file but not its folder.
  RunShell("mkdir -p /mnt/usb/GrabScreen/");
  std::string systemId;
  YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue("SystemInfor|SystemID", systemId);
  std::string name = _GrabFileName(get_current_time(), systemId);
  if (name.empty()) {
    std::fprintf(stderr, "screen grab: the system ID cannot name a file\n");
  } else {
    // No shell: the output file is opened here and the dump tool gets it as
    // its standard output, so nothing of the system ID is ever interpreted.
    int out = host::Open(std::string(kGrabFolder) + name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::string tool = host::Resolve(kGrabTool);
    if (out >= 0 && !tool.empty()) {
      // The parent waits for the child, which holds up the GUI thread, so the screen is not
      // redrawn by it during the dump.
      pid_t pid = fork();
      if (pid == 0) {
        // The copy made by dup2 does not inherit close-on-exec, so standard output stays open in
        // the tool while the original descriptor closes at exec.
        dup2(out, STDOUT_FILENO);
        execl(tool.c_str(), kGrabTool, "-fb", "/dev/fb0", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit ends the child without running the exit handlers or
        // flushing the stdio buffers it copied from the parent.
        _exit(127);
      }
      if (pid > 0) {
        int status = 0;
        // A signal can interrupt the wait; repeating it makes sure the child is collected.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
      }
    }
    if (out >= 0) close(out);
  }
  // Reached on each path, also after a refused name, a failed open or a failed fork, so the button
  // hidden by grabscreen_cb comes back.
  if (grabscreen) grabscreen->show();
}

}  // namespace widget
