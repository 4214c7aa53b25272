/*
 * Gives the lower layers function pointers into the sample workflow and the patient panel, so they
 * can call upward without including these classes. The panel functions work on plain FLTK types
 * and cast back to the real panel inside.
 */
#include "MeasurementHooks.h"

#include <mutex>

#include "AnalogBoardModule.h"
#include "DataAbstract.h"
#include "PatientDatDatabase.h"
#include "PatientInfoWidget.h"
#include "SampleFunction.h"
#include "SaveModeUI.h"
#include "XmlUI.h"

namespace function {

namespace {

bool CalibrateFailed() { return SampleFunction::_m_bCalibrateFail; }

// Handed over as a function, so the state is read at the time of asking, not at registration.
int DemoState() { return SampleDemo::_m_iState; }

Fl_Group* MakePanel(int x, int y, int w, int h) {
  auto* panel = new widget::PatientInfoWidget(x, y, w, h);
  panel->ModifyPatientInfo();
  return panel;
}

// Returns -1 for a widget that is not the patient panel, 1 for a half-filled pair of values and 0
// otherwise.
int CheckPanel(Fl_Widget* widget) {
  auto* panel = dynamic_cast<widget::PatientInfoWidget*>(widget);
  if (panel == nullptr) return -1;
  return panel->JudgeIBOK();
}

void SavePanel(Fl_Widget* widget) {
  auto* panel = dynamic_cast<widget::PatientInfoWidget*>(widget);
  if (panel != nullptr) panel->SaveInfo();
}

}  // namespace

void RegisterMeasurementHooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    SaveModeUI::SetSampleTimeoutHook(&SampleFunction::SampleInputTimeOutTimer);
    XmlUI::SetSampleTypeResetHook(&SampleFunction::SampleTypeInit);
    using device::analog::AnalogBoardModule;
    AnalogBoardModule::SetCalibrateFailHook(CalibrateFailed);
    AnalogBoardModule::SetDemoStateHook(DemoState);
    AnalogBoardModule::SetSampleTypeResetHook(&SampleFunction::SampleTypeInit);
    database::DataAbstract::SetSampleTypeResetHook(&SampleFunction::SampleTypeInit);
    database::PatientDatDatabase::PatientPanel panel;
    panel.fields = PatientInfoSelectNum;
    panel.make = MakePanel;
    panel.check = CheckPanel;
    panel.save = SavePanel;
    database::PatientDatDatabase::SetPatientPanel(panel);
  });
}

}  // namespace function
