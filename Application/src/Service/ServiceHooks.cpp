#include "ServiceHooks.h"

#include <mutex>

#include "DiagnoseFunction.h"
#include "SampleFunction.h"

namespace function {

void RegisterServiceHooks() {
  static std::once_flag once;
  std::call_once(once, [] { SampleFunction::SetVersionCheckHook(&DiagnoseFunction::CheckVersion); });
}

}  // namespace function
