// The live measuring screen and the result stage of a patient-sample run.
#include <string>

#include "SampleFunction.h"

namespace function {

void SampleFunction::_LoadMeasuringUI() {
  if (!_m_bConfirmInfo) _SetStageText("Measuring");
}

void SampleFunction::_LoadResultUI(Fl_Widget*, void*) {}

}  // namespace function
