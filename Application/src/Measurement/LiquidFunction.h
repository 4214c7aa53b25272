// The liquid quality-control workflow.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include "CYozThread.h"

class Fl_Widget;

namespace function {

class LiquidFunction : public YOZ::CYozThreadDev {
 public:
  LiquidFunction();
  ~LiquidFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
  static void LiquidBGEnterCB(Fl_Widget* widget, void* data);
  static void LiquidHctEnterCB(Fl_Widget* widget, void* data);
  static void LiquidScanCartridgeBarCodeCB(Fl_Widget* widget, void* data);
  static void LiquidScanQCBarCodeCB(Fl_Widget* widget, void* data);
  static void LiquidResultPrintCB(Fl_Widget* widget, void* data);
  static void LiquidResultHomeCB(Fl_Widget* widget, void* data);
};

}  // namespace function
