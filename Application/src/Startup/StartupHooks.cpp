#include "StartupHooks.h"

#include <mutex>

#include "DatabaseHooks.h"
#include "LogInUI.h"
#include "MeasurementHooks.h"
#include "NetworkHooks.h"
#include "SaveModeUI.h"
#include "ScreenHooks.h"
#include "ServiceHooks.h"

void RegisterStartupHooks() {
  RegisterScreenHooks();
  database::RegisterDatabaseHooks();
  RegisterNetworkHooks();
  function::RegisterMeasurementHooks();
  function::RegisterServiceHooks();
  static std::once_flag once;
  std::call_once(once, [] { SaveModeUI::SetLockScreenHook(&widget::LogInUI::log_in_main); });
}
