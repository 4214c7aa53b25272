// The calibrant-pack change and validity workflow.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include "CYozThread.h"

class Fl_Widget;

class CaliChangeFunction : public YOZ::CYozThreadDev {
 public:
  CaliChangeFunction();
  ~CaliChangeFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
  static void ScanCalBarcodeCB(Fl_Widget* widget, void* data);
  static void CancelOpenDoorCB(Fl_Widget* widget, void* data);
  static void CancelRemovePackCB(Fl_Widget* widget, void* data);
  static void CancelSwipCaliCB(Fl_Widget* widget, void* data);
};
