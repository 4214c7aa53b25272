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

  // Refreshes the pack counters from SampleData "CalibrationInformation|".
  static void QueryCalInfo();
  // 3 when the pack is invalid or expired (uses or days not set, no days
  // left, no minutes left open), 2 when its uses are used up, else 0.
  static int CheckCalInfoValid();

  // Pack counters as last queried; -1 where the node is missing or empty.
  static int _remain_times;      // uses left
  static int _remain_days;       // days left after manufacture
  static int _remain_days_open;  // minutes left open
};
