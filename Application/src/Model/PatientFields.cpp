// The patient-field model shared by the patient tab, the sample workflow, the
// sample report and the record lists.
#include "MeasureCommon.h"

int IsListBoxPatientInfo(std::string field) {
  static const char* const kLists[] = {"Sex", "SampleType", "HbType", "PunctureSite",
                                       "Bypass", "O2Mode", "VentMode", "AnimalType"};
  for (const char* name : kLists)
    if (field == name) return 1;
  return 0;
}
