// The service (diagnose) screen object: board versions and live values, the
// boards' self-tests, the printer test and the measuring board's firmware
// update. Its screen buttons are reached by name from the screen files; it
// has no owner thread, so the bus runs its handler on the GUI thread, and all
// its state is static.
#pragma once

#include <string>

#include "CYozThread.h"
#include "RunRefusals.h"

class Fl_Widget;
class Fl_Window;
typedef void(Fl_Callback)(Fl_Widget*, void*);

namespace widget {
class QuvoMwBrowser;
}

// 1 while the image being sent to the measuring board came from the
// software-update button (a restart follows its success), else 0.
extern int q73SoftUpdateFlag;

namespace function {

// The measuring board's hardware generation the firmware-update button
// recognised last: 0 first, 1 second, -1 none yet in this process.
extern int analogHwType;

class DiagnoseFunction : public YOZ::CYozThreadDev {
 public:
  DiagnoseFunction();
  ~DiagnoseFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  // The two service screen files.
  static const char* const kScreen;
  static const char* const kScreenCh;
  static bool IsServiceScreen(const std::string& path);
  // The service port takes tool frames from anybody only while a service
  // screen is the current screen.
  static void ScreenShown(const std::string& path);

  // A MAC for an instrument without one: 08, two bytes that change with the
  // time of the call, then three bytes fixed by the first nine digits of the
  // system ID ("%02x:..." lower-case, 17 characters).
  static std::string _CreatRandomMac(std::string id);
  // True when the measuring board's software is at least the required one
  // (a plain text comparison); else warns "PleaseUpdateAnalogSoftWare".
  static bool CheckVersion();
  // The same check as the refusal a run shows for it (a null id when the
  // software is current), for a workflow that ends its scan before the box.
  static RunRefusal VersionRefusal();
  // Stores the main board's version texts in the instrument state (message 251).
  static void UpdateMainboardVersion();
  // The instrument's software version: the main board's software, a point,
  // the measuring board's software as it last reported ("V1.25.V1.67").
  static std::string SoftwareVersionText();
  // The About page's list, added when that page is shown and filled again
  // whenever a board reports: the software version and every board version
  // the program knows, "-" for one no board has reported yet. Showing the
  // page asks the power board, the one board not asked at start.
  static const char* const kAboutScreen;
  static void ShowAboutVersions();

  static void DiagnoseAnalogboardCB(Fl_Widget* widget, void* data);
  static void DiagnosePowerboardCB(Fl_Widget* widget, void* data);
  static void DiagnoseMainboardCB(Fl_Widget* widget, void* data);
  static void DiagnosePumpCB(Fl_Widget* widget, void* data);
  static void DiagnoseValveCB(Fl_Widget* widget, void* data);
  static void DiagnoseIntersimulatorCB(Fl_Widget* widget, void* data);
  static void DiagnoseTouchCB(Fl_Widget* widget, void* data);
  static void DiagnoseFactoryCB(Fl_Widget* widget, void* data);
  static void DiagnoseUpdateCB(Fl_Widget* widget, void* data);
  static void DiagnosePrinterCB(Fl_Widget* widget, void* data);
  static void DiagnoseLoadCaliDataCB(Fl_Widget* widget, void* data);
  static void DiagnoseScanSystemIDCB(Fl_Widget* widget, void* data);
  static void DiagnoseGrabScreenOnOffCB(Fl_Widget* widget, void* data);
  static void DiagnoseClrDataCB(Fl_Widget* widget, void* data);
  static void VersionUpdateCB(Fl_Widget* widget, void* data);
  static void GetRootAuthCB(Fl_Widget* widget, void* data);

  // Turns the screen-grab switch off: when "System|GrabSCreenSwitch" is 1 the
  // status bar's grab button is hidden, the switch set to 0 and the settings
  // saved. Called at shutdown and at every log-out.
  static void Manage_GrabScreen();
  // Shows (true) or hides (false) the status bar's grab button; start-up,
  // which owns the bar, sets it. Nothing while unset.
  static void SetGrabButtonHook(void (*show)(bool shown));
  static void ShowGrabButton(bool shown);

  // Board information (messages 261, 262, 267).
  static void _DisplaySwVersion();
  static void _DisplayAnalogVersion();
  static void _DisplayAnalogInfo();
  static void _DisplayPowerInfo(char* record);
  // Keeps the power board's software version of its information record in
  // the instrument state, where About and the data manager's status read it.
  static void _KeepPowerVersion(char* record);
  // Power record fields, each from the field's first byte.
  static std::string _GetPowerVersion(char* field);
  static std::string _GetPowerVersionDate(char* field);
  static std::string _GetPowerVolCur(char* field);
  static std::string _GetPowerTemperature(char* field);
  static std::string _GetPowerFanSpeed(char* field);

  // Self-tests (messages 263, 264, 265, 138).
  static void _DisplayValveResult(int code);
  static void _DisplayPumpResult(int code);
  static void _DisplayInterSimulatorResult(int code);
  static void _AnalyzeInstrumentState(int state);

  // Firmware update.
  static bool _GetUpdateFileFromUSB();
  static bool _GetVersionUpdateFileFromUSB();
  static void _ShowProgress();
  static void _UpdateProgress(int percent);
  static void _HideProgress();
  // True when the checksum file's first word is the image's digest and the
  // file names the current generation's image in its first 511 bytes.
  static bool _Compute_file_md5(std::string image, std::string checksum);
  // Dotted IPv4 with four decimal parts 0..255.
  static bool ValidIpv4(const std::string& text);

  // System ID, calibration data and the MAC/ID tool.
  static void _DisplaySystemID(const char* text, unsigned int length);
  // 1 when the text, every ':' removed, is exactly 12 hexadecimal digits.
  static int Check_Mac_Valid(std::string mac);
  // The twelve digits as six ':'-joined pairs, as typed.
  static std::string _MacPairs(const std::string& mac);
  // The answer to one tool request (system ID ';' MAC): "Error01", "Error02",
  // "Error03", "Error11", "Error12" or "OK".
  static std::string _AnalyzeAndSetMac(const char* request, int length);
  // The reply frame of an answer in sendbuffer: 55 A5, n + 2, 17 60, CRC-8,
  // the answer (n + 6 bytes).
  static char* packet_mac_result(const char* answer);
  static void _AnswerMacTool(const char* request, unsigned int length);
  static char sendbuffer[50];

  // Root authorisation: a masked text written to the start of the flash
  // partition, at most kRootAuthMax bytes.
  static constexpr int kRootAuthMax = 64;
  static void _RootauthOkCB(Fl_Widget* widget, void* window);
  static void _RootauthCancelCB(Fl_Widget* widget, void* window);
  // The 600 x 250 password window: prompt, masked field (child 1), OK, Cancel.
  static Fl_Window* _SecretDialog(const char* promptId, Fl_Callback* ok, Fl_Callback* cancel, int maxLength);

  // Data clearing and factory reset.
  static void _ClrDataSureCB(Fl_Widget* widget, void* window);
  static void _ClrDataCancelCB(Fl_Widget* widget, void* window);
  // Backlight line 7 to 1, then "reboot".
  static void _Restart();
  // The touch calibration program ("System|TouchCalibrate", tslib's tool by default).
  static std::string TouchCalibrationProgram();
  // Runs it and waits: true only when it ran and ended with status 0; a
  // stderr line says why not.
  static bool RunTouchCalibration();

  // Copies the raw board data and the error statistics onto the USB disk
  // (one folder level below the raw-data root); runs on the network thread.
  // False when a file did not reach the disk whole.
  static bool DiagnoseExport();

  static void _ShowWaitingWin(std::string textId);
  static void _HideWaitingWin();
  static void _DeactiveAllWidget();
  static void _ActiveAllWidget();

  static void _AnalogInfoTimeOutTimer(void* data);
  static void _PowerInfoTimeOutTimer(void* data);
  static void _TimeOutTimer(void* data);

  static Fl_Window* _win_wait;
  static int _m_iPowerQueryCnt;
  static int browser_width1[];
  static int browser_width2[];
  static int browser_width3[];

  // The printer-test texts.
  static const char* const pUSBPrinterTest;
  static const char* const pThermosPrinterTest;

  // The result list: the second child of the button's parent, or of the
  // screen window for a null button; null when it is not a list.
  static widget::QuvoMwBrowser* _ResultList(Fl_Widget* button);
  static widget::QuvoMwBrowser* _PrepareList(Fl_Widget* button, int* widths);
 private:
  static void _UpdateFinished(bool ok);
};

// The calibration window's button: runs the calibration program, then
// restarts, or says that it did not run or failed and does not restart.
void calibrate_cb(Fl_Widget* button, void* window);

}  // namespace function
