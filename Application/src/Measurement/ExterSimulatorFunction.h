// The external simulator check.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include "CYozThread.h"

class Fl_Widget;

namespace function {

class ExterSimulatorFunction : public YOZ::CYozThreadDev {
 public:
  ExterSimulatorFunction();
  ~ExterSimulatorFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
  static void SimulatorEnterCB(Fl_Widget* widget, void* data);
  static void ExSimulatorResultHomeCB(Fl_Widget* widget, void* data);
};

}  // namespace function
