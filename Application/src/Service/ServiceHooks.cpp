/*
 * Hands two DiagnoseFunction version checks to XmlUI and SampleFunction as callbacks, so neither
 * calls that class by name here.
 */
#include "ServiceHooks.h"

#include <mutex>

#include "DiagnoseFunction.h"
#include "SampleFunction.h"
#include "XmlUI.h"

namespace function {

void RegisterServiceHooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    XmlUI::SetVersionCheckHook(&DiagnoseFunction::CheckVersion);
    SampleFunction::SetVersionCheckHook(&DiagnoseFunction::VersionRefusal);
  });
}

}  // namespace function
