/*
 * Connects lower layers to the status bar, the log-in window and the instrument type through small
 * callbacks. RegisterStartupHooks runs the other layers' registrations on each call, then installs
 * its own hooks behind a once flag. The helpers read StatusUI's static pointers when they are
 * called, not when they are registered, so they can be installed before the bar exists.
 */
#include "StartupHooks.h"

#include <FL/Fl_Button.H>

#include <mutex>
#include <string>

#include "CSystemInit.h"
#include "ConfigFunction.h"
#include "DataAbstract.h"
#include "DatabaseHooks.h"
#include "DiagnoseFunction.h"
#include "LogInUI.h"
#include "MeasurementHooks.h"
#include "NetworkHooks.h"
#include "QuvoClock.h"
#include "SampleFunction.h"
#include "SaveModeUI.h"
#include "ScreenHooks.h"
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
  // The pointer is null before the bar is built and after it is destroyed; the request is then
  // dropped.
  if (button == nullptr) return;
  if (shown)
    button->show();
  else
    button->hide();
}

}  // namespace

void RegisterStartupHooks() {
  RegisterScreenHooks();
  database::RegisterDatabaseHooks();
  RegisterNetworkHooks();
  function::RegisterMeasurementHooks();
  function::RegisterServiceHooks();
  static std::once_flag once;
  std::call_once(once, [] {
    SaveModeUI::SetLockScreenHook(&widget::LogInUI::log_in_main);
    database::DataAbstract::SetShutdownHoldHook(HoldShutdown);
    function::SampleFunction::SetInstrumentTypeHook(InstrumentType);
    function::ConfigFunction::SetClockRefreshHook(RefreshClock);
    function::DiagnoseFunction::SetGrabButtonHook(ShowGrabButton);
  });
}
