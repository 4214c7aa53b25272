#include "PatientInfoEdit.h"

void PatientInfoEdit::InputPatientInfo(Fl_Widget*, void*) {}
