// The patient-field model shared by the patient tab, the sample workflow, the
// sample report and the record lists.
#include "CYozSingleton.h"
#include "MeasureCommon.h"
#include "PatientInfoWidget.h"
#include "XmlDocuments.h"

int IsListBoxPatientInfo(std::string field) {
  static const char* const kLists[] = {"Sex", "SampleType", "HbType", "PunctureSite",
                                       "Bypass", "O2Mode", "VentMode", "AnimalType"};
  for (const char* name : kLists)
    if (field == name) return 1;
  return 0;
}

int PatientInfoSelectNum() {
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  int count = 0;
  for (const std::string& f : widget::PatientInfoWidget::_all_info) {
    int on = 0;
    if (setup->GetNumericalNodeValue<int>("PatientInforSelect|" + f, on) && on != 0) ++count;
  }
  return count;
}
