/*
 * Turns stored instrument flags, the pack state and the card lookup into refusals: a text id with
 * a box kind, where a null id means nothing stands in the way. The refusal queries only return
 * their answer and leave the box to the caller, while RegisterRunCard cancels the run and shows
 * its own. Screens are looked up by file path to find which check applies. A flag also follows a
 * stored result until its card is out, when the status bar goes idle.
 */
#include "RunRefusals.h"

#include <cstdio>

#include "BarcodeRules.h"
#include "CYozSingleton.h"
#include "CaliDatabase.h"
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

// A missing key reads as 0: no fault for the start checks, and no card inserted for
// RunResultStored.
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

// The first match wins, so the order decides which text is shown. CaliDoorOpenAbnormal is not
// among these checks; QcAnalyzeBarCodeInfo reads it itself after sending the card's code.
RunRefusal RunRefusalNow() {
  if (g_bLowPowerAlarm) return {"LowPowerDisableMeasure", WarningWidget::kError};
  if (SampleInt("AnalogModeErr") == 1) return {"AnalogModeErr", WarningWidget::kError};
  const int lockout = SampleInt("SimulatorLockout");
  if (lockout == 1) return {"InterSimulatorFailWarning", WarningWidget::kError};
  if (lockout == 2) return {"ExterSimulatorFailWarning", WarningWidget::kError};
  if (SampleInt("CaliOutAbnormal") == 1) return {"CaliOutAbnormal", WarningWidget::kWarn};
  return {};
}

namespace {

// The screens with a Scan Card, each with what it would refuse at once.
struct CardScreen {
  const char* path;
  RunRefusal (*refusal)();
};
const CardScreen kCardScreens[] = {
    {"/home/quvo/etc/GUIxml/Sample/MainUI.xml", SampleScanCardRefusal},
    {"/home/quvo/etc/GUIxml/Demo/SampleDemo/MainUIDemo.xml", DemoScanCardRefusal},
    {"/home/quvo/etc/GUIxml/Liquid/InputBarcode.xml", QcScanCardRefusal},
    {"/home/quvo/etc/GUIxml/Calver/InputBarcode.xml", QcScanCardRefusal},
    {"/home/quvo/etc/GUIxml/Proficiency/InputProficiencyBarcode.xml", QcScanCardRefusal},
};

const CardScreen* CardScreenOf(const std::string& screen) {
  for (const CardScreen& c : kCardScreens)
    if (screen == c.path) return &c;
  return nullptr;
}

// The run whose information screen (its Scan control) this is.
const QcRunFlow* MaterialRunOf(const std::string& screen) {
  for (const QcRunFlow* f : {&QcTwinFlow<LiquidFunction>(), &QcTwinFlow<CalverFunction>()})
    if (screen == f->information) return f;
  return nullptr;
}

}  // namespace

// Only codes 3 and 2 refuse; any other pack code lets the run go on.
RunRefusal PackRefusal() {
  const int pack = CaliChangeFunction::CheckCalInfoValid();
  if (pack == 3) return {"CalibrationInvalid", WarningWidget::kWarn};
  if (pack == 2) return {"CalibrationUsedUp", WarningWidget::kWarn};
  return {};
}

bool HasScanCard(const std::string& screen) { return CardScreenOf(screen) != nullptr; }

// An unlisted screen gives the same empty refusal as a listed one with nothing against it;
// HasScanCard tells the two apart.
RunRefusal ScanCardRefusal(const std::string& screen) {
  const CardScreen* c = CardScreenOf(screen);
  return c != nullptr ? c->refusal() : RunRefusal{};
}

bool HasScanControl(const std::string& screen) { return MaterialRunOf(screen) != nullptr; }

RunRefusal ScanMaterialRefusal(const std::string& screen) {
  const QcRunFlow* f = MaterialRunOf(screen);
  return f != nullptr ? QcScanMaterialRefusal(*f) : RunRefusal{};
}

StateRefusal InstrumentStateRefusal(int state) {
  if (state == 2010) return {"ErrHint2010", WarningWidget::kWarn};
  if (state == 61) return {"CalPackDataUnreadable", WarningWidget::kError};
  char key[32];
  // State 57, for example, looks up "Error57"; when that has no entry or an empty one, the key
  // itself becomes the id.
  std::snprintf(key, sizeof key, "Error%d", state);
  std::string id;
  if (!YOZ::CYozSingleton<ErrorData>::Instance()->GetStringNodeValue(key, id) || id.empty()) id = key;
  return {id, WarningWidget::kError};
}

void EndScanRequest() {
  const char none[2] = {device::barcode::REQ_NONE, device::barcode::KIND_NONE};
  Post(device::linkmsg::SCAN_REQUEST, none, 2);
}

// A negative count means the lookup failed, and the card is refused rather than taken as unused.
RunRefusal UsedCardRefusal() {
  const int used = database::CaliDatabase::TestCardID_query();
  if (used == 1) return {"TestCardOveruse", WarningWidget::kWarn};
  if (used < 0) return {"CardCheckUnread", WarningWidget::kError};
  return RunRefusal{};
}

// On a failed insert the cancel goes out before the box, which holds this call until it is
// answered. The caller must not go on to the next stage after false.
bool RegisterRunCard() {
  if (database::CaliDatabase::TestCardDB_insert()) return true;
  Post(175);
  Post(166);
  WarningWidget box(YOZ::shortcuts::Tr("CardNotRegistered"), "", YOZ::shortcuts::Tr("OK"), WarningWidget::kError);
  return false;
}

// With the card already out the run ends here at once; otherwise the flag leaves that to
// RunCardOut.
void RunResultStored() {
  g_resultAwaitsCardOut = true;
  if (SampleInt("CardInsert") == 0) Idle();
}

void RunCardOut() {
  if (g_resultAwaitsCardOut) Idle();
}

// Drops the flag without going idle, so a card taken out later posts nothing for the run that was
// left.
void RunLeft() { g_resultAwaitsCardOut = false; }

}  // namespace function
