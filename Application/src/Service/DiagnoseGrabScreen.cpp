#include "CYozSingleton.h"
#include "DiagnoseFunction.h"
#include "XmlDocuments.h"

namespace function {

namespace {
void (*g_grabButton)(bool) = nullptr;
}  // namespace

void DiagnoseFunction::SetGrabButtonHook(void (*show)(bool shown)) { g_grabButton = show; }

void DiagnoseFunction::ShowGrabButton(bool shown) {
  if (g_grabButton != nullptr) g_grabButton(shown);
}

void DiagnoseFunction::Manage_GrabScreen() {
  auto* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  int on = 0;
  if (!setup->GetNumericalNodeValue<int>("System|GrabSCreenSwitch", on) || on != 1) return;
  ShowGrabButton(false);
  setup->SetStringNodeValue("System|GrabSCreenSwitch", "0");
  setup->SaveFile();
}

}  // namespace function
