#include "MeasurementHooks.h"

#include <mutex>

#include "AnalogBoardModule.h"
#include "SampleFunction.h"
#include "SaveModeUI.h"
#include "XmlUI.h"

namespace function {

namespace {

bool CalibrateFailed() { return SampleFunction::_m_bCalibrateFail; }

int DemoState() { return SampleDemo::_m_iState; }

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
  });
}

}  // namespace function
