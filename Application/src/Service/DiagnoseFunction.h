// The service (diagnose) screen object.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include <string>

#include "CYozThread.h"

class Fl_Widget;

namespace function {

class DiagnoseFunction : public YOZ::CYozThreadDev {
 public:
  DiagnoseFunction();
  ~DiagnoseFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  // A MAC for an instrument without one: 08, two bytes that change with the
  // time of the call, then three bytes fixed by the first nine digits of the
  // system ID ("%02x:..." lower-case, 17 characters).
  static std::string _CreatRandomMac(std::string id);
  // True when the measuring board's software is at least the required one
  // (a plain text comparison); else warns "PleaseUpdateAnalogSoftWare".
  static bool CheckVersion();
  // Stores the main board's version texts in the instrument state (message 251).
  static void UpdateMainboardVersion();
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
};

}  // namespace function
