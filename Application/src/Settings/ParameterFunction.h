// Parameter settings pages: units, correlation, internal simulator and calibration select.
// Its screen buttons are reached by name from the screen files.
#pragma once

class Fl_Widget;

namespace function {

class ParameterFunction {
 public:
  static void unit_save_cb(Fl_Widget* widget, void* data);
  static void correlation_save_cb(Fl_Widget* widget, void* data);
  static void InterSimulatorSaveCB(Fl_Widget* widget, void* data);
  static void InterSimulatorSelectCB(Fl_Widget* widget, void* data);
  static void CaliSelectSaveCB(Fl_Widget* widget, void* data);
  static void CaliSelectAllCB(Fl_Widget* widget, void* data);
  static void CaliSelectCheckCB(Fl_Widget* widget, void* data);
};

}  // namespace function
