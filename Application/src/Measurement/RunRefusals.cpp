#include "RunRefusals.h"

#include <cstdio>

#include "BarcodeRules.h"
#include "CYozSingleton.h"
#include "CaliChangeFunction.h"
#include "CalverFunction.h"
#include "LinkMessageIds.h"
#include "LiquidFunction.h"
#include "MeasureCommon.h"
#include "QcRunCommon.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

namespace {

using YOZ::shortcuts::Post;
using YOZ::shortcuts::Sample;

int SampleInt(const char* node) {
  int v = 0;
  Sample()->GetNumericalNodeValue<int>(node, v);
  return v;
}

// A result stored whose card has not come out yet.
bool g_resultAwaitsCardOut = false;

// The run is over: the status bar's card hint ("take it out") is no longer
// true, and the bar shows the pack again, with the use this run took.
void Idle() {
  g_resultAwaitsCardOut = false;
  Post(YOZ::msgid::MSG_STATUS_IDLE);
  CaliChangeFunction::DisplayCalInfo();
}

}  // namespace

RunRefusal RunRefusalNow() {
  if (g_bLowPowerAlarm) return {"LowPowerDisableMeasure", WarningWidget::kError};
  if (SampleInt("AnalogModeErr") == 1) return {"AnalogModeErr", WarningWidget::kError};
  const int lockout = SampleInt("SimulatorLockout");
  if (lockout == 1) return {"InterSimulatorFailWarning", WarningWidget::kError};
  if (lockout == 2) return {"ExterSimulatorFailWarning", WarningWidget::kError};
  if (SampleInt("CaliOutAbnormal") == 1) return {"CaliOutAbnormal", WarningWidget::kWarn};
  return {};
}

RunRefusal ScanCardRefusal(const std::string& screen) {
  static const char* const kQcCardScreens[] = {
      "/home/quvo/etc/GUIxml/Liquid/InputBarcode.xml",
      "/home/quvo/etc/GUIxml/Calver/InputBarcode.xml",
      "/home/quvo/etc/GUIxml/Proficiency/InputProficiencyBarcode.xml",
  };
  if (screen == "/home/quvo/etc/GUIxml/Sample/MainUI.xml") return SampleScanCardRefusal();
  if (screen == "/home/quvo/etc/GUIxml/Demo/SampleDemo/MainUIDemo.xml") return DemoScanCardRefusal();
  for (const char* s : kQcCardScreens)
    if (screen == s) return QcScanCardRefusal();
  return {};
}

RunRefusal ScanMaterialRefusal(const std::string& screen) {
  for (const QcRunFlow* f : {&QcTwinFlow<LiquidFunction>(), &QcTwinFlow<CalverFunction>()})
    if (screen == f->information) return QcScanMaterialRefusal(*f);
  return {};
}

StateRefusal InstrumentStateRefusal(int state) {
  if (state == 2010) return {"ErrHint2010", WarningWidget::kWarn};
  if (state == 61) return {"CalPackDataUnreadable", WarningWidget::kError};
  char key[32];
  std::snprintf(key, sizeof key, "Error%d", state);
  std::string id;
  if (!YOZ::CYozSingleton<ErrorData>::Instance()->GetStringNodeValue(key, id) || id.empty()) id = key;
  return {id, WarningWidget::kError};
}

void EndScanRequest() {
  const char none[2] = {device::barcode::REQ_NONE, device::barcode::KIND_NONE};
  Post(device::linkmsg::SCAN_REQUEST, none, 2);
}

void RunResultStored() {
  g_resultAwaitsCardOut = true;
  if (SampleInt("CardInsert") == 0) Idle();
}

void RunCardOut() {
  if (g_resultAwaitsCardOut) Idle();
}

void RunLeft() { g_resultAwaitsCardOut = false; }

}  // namespace function
