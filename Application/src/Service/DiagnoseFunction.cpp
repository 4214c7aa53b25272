#include "DiagnoseFunction.h"

#include <cstdio>
#include <cstdlib>

#include "CYozMessageCenter.h"
#include "CLanguageManager.h"
#include "CYozSingleton.h"
#include "HostClock.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"

namespace function {

namespace {
const int kMessages[] = {251, 261, 263, 264, 265, 266, 267, 270, 271, 273, 274, 314};
}  // namespace

DiagnoseFunction::DiagnoseFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

DiagnoseFunction::~DiagnoseFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void DiagnoseFunction::ThreadMessageHandle(YOZ::CYozMessage* message) {
  const int kMsgMainboardVersion = 251;
  if (message && message->GetId() == kMsgMainboardVersion) UpdateMainboardVersion();
}

void DiagnoseFunction::UpdateMainboardVersion() {
  SampleData* doc = YOZ::CYozSingleton<SampleData>::Instance();
  doc->LockedSave(true);
  doc->SetStringNodeValue("BoardVersion|MainBoard|HardWare", "V1.00");
  doc->SetStringNodeValue("BoardVersion|MainBoard|SoftWare", "V1.25");
  doc->SetStringNodeValue("BoardVersion|MainBoard|SoftWareSVN", "511");
  doc->LockedSave(false);
  doc->SaveFile();
}

bool DiagnoseFunction::CheckVersion() {
  static const std::string kRequired = "V1.67";
  std::string version;
  if (!YOZ::CYozSingleton<SampleData>::Instance()->GetStringNodeValue("BoardVersion|AnalogBoard|SoftWare", version))
    version.clear();
  if (version.compare(kRequired) >= 0) return true;
  WarningWidget box(YOZ::CLanguageManager::GetStringByID("PleaseUpdateAnalogSoftWare"), "",
                    YOZ::CLanguageManager::GetStringByID("OK"), 2);
  return false;
}

std::string DiagnoseFunction::_CreatRandomMac(std::string id) {
  std::srand(static_cast<unsigned int>(host::Clock::Now()));
  unsigned int first = static_cast<unsigned int>(std::rand());
  std::string digits;
  for (char ch : id) {
    if (ch >= '0' && ch <= '9' && digits.size() < 9) digits += ch;
  }
  std::srand(digits.empty() ? 0u : static_cast<unsigned int>(std::strtoul(digits.c_str(), nullptr, 10)));
  unsigned int second = static_cast<unsigned int>(std::rand());
  char text[32];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", 0x08u, first & 0xffu, (first >> 8) & 0xffu,
                second & 0xffu, (second >> 8) & 0xffu, (second >> 16) & 0xffu);
  return text;
}

void DiagnoseFunction::DiagnoseAnalogboardCB(Fl_Widget*, void*) {}
void DiagnoseFunction::DiagnosePowerboardCB(Fl_Widget*, void*) {}
void DiagnoseFunction::DiagnoseMainboardCB(Fl_Widget*, void*) {}
void DiagnoseFunction::DiagnosePumpCB(Fl_Widget*, void*) {}
void DiagnoseFunction::DiagnoseValveCB(Fl_Widget*, void*) {}
void DiagnoseFunction::DiagnoseIntersimulatorCB(Fl_Widget*, void*) {}
void DiagnoseFunction::DiagnoseTouchCB(Fl_Widget*, void*) {}
void DiagnoseFunction::DiagnoseFactoryCB(Fl_Widget*, void*) {}
void DiagnoseFunction::DiagnoseUpdateCB(Fl_Widget*, void*) {}
void DiagnoseFunction::DiagnosePrinterCB(Fl_Widget*, void*) {}
void DiagnoseFunction::DiagnoseLoadCaliDataCB(Fl_Widget*, void*) {}
void DiagnoseFunction::DiagnoseScanSystemIDCB(Fl_Widget*, void*) {}
void DiagnoseFunction::DiagnoseGrabScreenOnOffCB(Fl_Widget*, void*) {}
void DiagnoseFunction::DiagnoseClrDataCB(Fl_Widget*, void*) {}
void DiagnoseFunction::VersionUpdateCB(Fl_Widget*, void*) {}
void DiagnoseFunction::GetRootAuthCB(Fl_Widget*, void*) {}

}  // namespace function
