// The proficiency-test workflow.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include "CYozThread.h"

class Fl_Widget;

namespace function {

class ProficiencyFunction : public YOZ::CYozThreadDev {
 public:
  ProficiencyFunction();
  ~ProficiencyFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
  static void ProficiencyEnterCB(Fl_Widget* widget, void* data);
  static void ProficiencyScanCartridgeBarCodeCB(Fl_Widget* widget, void* data);
  static void ProficiencyScanQCBarcodeCB(Fl_Widget* widget, void* data);
  static void ProficiencyInputConfirmCB(Fl_Widget* widget, void* data);
  static void ProficiencyResultPrintCB(Fl_Widget* widget, void* data);
  static void ProficiencyResultHomeCB(Fl_Widget* widget, void* data);
};

}  // namespace function
