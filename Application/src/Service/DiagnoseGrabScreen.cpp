#include <FL/Fl_Button.H>

#include "CYozSingleton.h"
#include "DiagnoseFunction.h"
#include "StatusUI.h"
#include "XmlDocuments.h"

namespace function {

void DiagnoseFunction::Manage_GrabScreen() {
  auto* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  int on = 0;
  if (!setup->GetNumericalNodeValue<int>("System|GrabSCreenSwitch", on) || on != 1) return;
  if (widget::StatusUI::grabscreen) widget::StatusUI::grabscreen->hide();
  setup->SetStringNodeValue("System|GrabSCreenSwitch", "0");
  setup->SaveFile();
}

}  // namespace function
