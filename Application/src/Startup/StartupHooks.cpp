#include "StartupHooks.h"

#include <FL/Fl_Button.H>

#include <mutex>
#include <string>

#include "CSystemInit.h"
#include "ConfigFunction.h"
#include "DataAbstract.h"
#include "DiagnoseFunction.h"
#include "MeasurementHooks.h"
#include "NetRecordTransfer.h"
#include "QuvoClock.h"
#include "SampleFunction.h"
#include "ServiceHooks.h"
#include "StatusUI.h"

namespace {

void HoldShutdown(bool held) { widget::StatusUI::m_bDisableShut = held; }

std::string InstrumentType() { return CSystemInit::sQ73Instru; }

void RefreshClock() {
  if (widget::StatusUI::_clock != nullptr) widget::StatusUI::_clock->refresh();
}

void ShowGrabButton(bool shown) {
  Fl_Button* button = widget::StatusUI::grabscreen;
  if (button == nullptr) return;
  if (shown)
    button->show();
  else
    button->hide();
}

}  // namespace

void RegisterStartupHooks() {
  RegisterNetworkHooks();
  function::RegisterMeasurementHooks();
  function::RegisterServiceHooks();
  static std::once_flag once;
  std::call_once(once, [] {
    database::DataAbstract::SetShutdownHoldHook(HoldShutdown);
    function::SampleFunction::SetInstrumentTypeHook(InstrumentType);
    function::ConfigFunction::SetClockRefreshHook(RefreshClock);
    function::DiagnoseFunction::SetGrabButtonHook(ShowGrabButton);
  });
}
