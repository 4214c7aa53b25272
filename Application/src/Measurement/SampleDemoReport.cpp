// The demonstration report: the sample report of the fixed demonstration
// values, printed only from the result screen's button. GUI thread only.
#include <string>

#include "Reports.h"
#include "SampleFunction.h"

namespace function {

SampleReport cSampleDemo;

void SampleDemo::SampleDemoResultPrintCB(Fl_Widget*, void*) {}

void SampleDemo::_SampleResultPrint(int) {}

}  // namespace function
