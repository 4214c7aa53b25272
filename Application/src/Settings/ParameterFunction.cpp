#include "ParameterFunction.h"

namespace function {

void ParameterFunction::unit_save_cb(Fl_Widget*, void*) {}
void ParameterFunction::correlation_save_cb(Fl_Widget*, void*) {}
void ParameterFunction::InterSimulatorSaveCB(Fl_Widget*, void*) {}
void ParameterFunction::InterSimulatorSelectCB(Fl_Widget*, void*) {}
void ParameterFunction::CaliSelectSaveCB(Fl_Widget*, void*) {}
void ParameterFunction::CaliSelectAllCB(Fl_Widget*, void*) {}
void ParameterFunction::CaliSelectCheckCB(Fl_Widget*, void*) {}

}  // namespace function
