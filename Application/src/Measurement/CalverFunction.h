// The calibration-verification workflow.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include "CYozThread.h"

class Fl_Widget;

namespace function {

class CalverFunction : public YOZ::CYozThreadDev {
 public:
  CalverFunction();
  ~CalverFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
  static void CalverBGEnterCB(Fl_Widget* widget, void* data);
  static void CalverHctEnterCB(Fl_Widget* widget, void* data);
  static void CalverScanCartridgeBarCodeCB(Fl_Widget* widget, void* data);
  static void CalverScanQCBarCodeCB(Fl_Widget* widget, void* data);
  static void CalverResultPrintCB(Fl_Widget* widget, void* data);
  static void CalverResultHomeCB(Fl_Widget* widget, void* data);
};

}  // namespace function
