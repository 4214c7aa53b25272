#include "CorrFactorSet.h"

void CorrFactorSet::correlation_set(Fl_Widget*, void*) {}
