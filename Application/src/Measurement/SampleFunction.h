// The patient-sample workflow. Its run flags are statics, read by the
// measuring-board link on the device-manager thread (single bytes written only
// on the GUI thread).
#pragma once

#include "CYozThread.h"

class Fl_Widget;

namespace function {

class SampleFunction : public YOZ::CYozThreadDev {
 public:
  // The one workflow object, made at start; it subscribes its bus messages.
  SampleFunction();
  ~SampleFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  // The sample screens' buttons, reached by name from their screen files.
  static void CancelMeasure(Fl_Widget* widget, void* data);
  static void SampleTypeArtericalCB(Fl_Widget* widget, void* data);
  static void SampleTypeVenousCB(Fl_Widget* widget, void* data);
  static void SampleTypeMixCB(Fl_Widget* widget, void* data);
  static void SampleTypeCapillaryCB(Fl_Widget* widget, void* data);
  static void SampleTypeCPBCB(Fl_Widget* widget, void* data);
  static void SampleTypeQACB(Fl_Widget* widget, void* data);
  static void SampleScanCartridgeBarCodeCB(Fl_Widget* widget, void* data);
  static void SampleConfirmInfoCB(Fl_Widget* widget, void* data);
  static void SampleResultPrintCB(Fl_Widget* widget, void* data);
  static void SampleResultHomeCB(Fl_Widget* widget, void* data);

  // Resets the selected sample (blood) type to its default, arterial.
  static void SampleTypeInit();
  // GUI-loop time-out (no data) armed when a measurement ends; on expiry the
  // patient information goes to the measuring board (184). Every touch on a
  // window re-arms it while it is pending.
  static void SampleInputTimeOutTimer(void*);

  // The current patient run failed calibration; no cancel is sent meanwhile.
  static bool _m_bCalibrateFail;
  // Live-result state of the measuring stage (0 at its start, 65535 at its end).
  static unsigned short _Measuring_RealTimeResult;
  // Selected sample type; 1 is arterial.
  static unsigned char _m_cBloodType;
};

class SampleDemo : public YOZ::CYozThreadDev {
 public:
  SampleDemo();
  ~SampleDemo() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  // The demonstration screens' buttons.
  static void DemoLoadMainUICB(Fl_Widget* widget, void* data);
  static void SampleDemoScanCardBarCodeCB(Fl_Widget* widget, void* data);
  static void SampleDemoConfirmInfoCB(Fl_Widget* widget, void* data);
  static void SampleDemoResultPrintCB(Fl_Widget* widget, void* data);

  // Demonstration run state; 2 = waiting for the card.
  static int _m_iState;
};

}  // namespace function
