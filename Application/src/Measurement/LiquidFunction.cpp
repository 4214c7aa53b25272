#include "LiquidFunction.h"

#include "CYozMessageCenter.h"
#include "LiquidCtlDatabase.h"
#include "MeasureCommon.h"
#include "QcRunCommon.h"
#include "QuvoMwBrowser.h"
#include "Reports.h"

namespace function {

namespace {
const char kBG = 1;   // QC type codes of the two materials
const char kHct = 3;
const int kMessages[] = {83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 234, 248};
}  // namespace

LiquidFunction::LiquidFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

LiquidFunction::~LiquidFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

namespace {
#define LIQUID_DIR "/home/quvo/etc/GUIxml/Liquid/"
// Stage ids from 83, barcode 234, human-use card 248; 177 bytes of the two materials.
const QcRunFlow& Flow() {
  static QcScanHold hold;
  static const QcRunFlow flow = {
      &kLiquidTwin, 83, 234, 248, 2, 7,
      LIQUID_DIR "InputBarcode.xml",
      LIQUID_DIR "InputLiquidInfor.xml",
      LIQUID_DIR "MixInsertLiquid.xml",
      LIQUID_DIR "LiquidCalAbsorbing.xml",
      LIQUID_DIR "CalibrationLiquid.xml",
      LIQUID_DIR "LiquidSampling.xml",
      LIQUID_DIR "MeasureLiquid.xml",
      &LiquidFunction::_m_cLiquidType, &LiquidFunction::_m_bRcvAck, &LiquidFunction::_m_bMeasureStart, &LiquidFunction::_m_bQueryCal,
      LiquidFunction::_LiquidSavePrimeInfo, LiquidFunction::_LoadResultUI, &hold};
  return flow;
}
#undef LIQUID_DIR
}  // namespace

void LiquidFunction::ThreadMessageHandle(YOZ::CYozMessage* message) { QcHandleMessage(Flow(), message); }

void LiquidFunction::LiquidBGEnterCB(Fl_Widget*, void*) { QcEnter(Flow(), false); }
void LiquidFunction::LiquidHctEnterCB(Fl_Widget*, void*) { QcEnter(Flow(), true); }
void LiquidFunction::LiquidScanCartridgeBarCodeCB(Fl_Widget*, void*) { QcScanCartridge(Flow()); }
void LiquidFunction::LiquidScanQCBarCodeCB(Fl_Widget*, void*) { QcScanMaterial(Flow()); }
void LiquidFunction::LiquidResultHomeCB(Fl_Widget*, void*) { QcResultHome(Flow()); }
void LiquidFunction::LiquidCancelMeasureCB(Fl_Widget*, void*) { QcCancelMeasure(); }

bool LiquidFunction::_DisableMeasureCheck() { return QcDisableMeasureCheck(); }
void LiquidFunction::_LoadBGScanCartridgeUI(Fl_Widget*, void*) { QcLoadScanCartridgeUI(Flow(), kBG); }
void LiquidFunction::_LoadHctScanCartridgeUI(Fl_Widget*, void*) { QcLoadScanCartridgeUI(Flow(), kHct); }
void LiquidFunction::_LoadScanCartridgeUI(Fl_Widget*, void*) { QcReloadScanCartridgeUI(Flow()); }
void LiquidFunction::_AnalyzeInstrumentState(int state) { QcAnalyzeInstrumentState(Flow(), state); }
void LiquidFunction::_AnalyzeBarCodeInfo(char kind) { QcAnalyzeBarCodeInfo(Flow(), kind); }
void LiquidFunction::_LoadMixInsertUI(Fl_Widget*, void*) { QcLoadScreen(Flow().mixInsert); }
void LiquidFunction::_LoadCalAbsorbingUI(Fl_Widget*, void*) { QcLoadCalAbsorbing(Flow()); }
void LiquidFunction::_LoadCalibratingUI(Fl_Widget*, void*) { QcLoadScreen(Flow().calibrating); }
void LiquidFunction::_LoadSamplingUI(Fl_Widget*, void*) { QcLoadScreen(Flow().sampling); }
void LiquidFunction::_LoadMeasuringUI(Fl_Widget*, void*) { QcLoadScreen(Flow().measuring); }

void LiquidFunction::LiquidResultPrintCB(Fl_Widget*, void*) { QcPrint(kLiquidTwin, cLiquid); }

char LiquidFunction::_m_cLiquidType = 1;
bool LiquidFunction::_m_bRcvAck = false;
bool LiquidFunction::_m_bMeasureStart = false;
bool LiquidFunction::_m_bQueryCal = false;
widget::WidgetRef<widget::QuvoMwBrowser> LiquidFunction::_m_pBrowserResult;
int liquid_width[6] = {120, 120, 120, 180, 180, 0};

std::string LiquidFunction::_Get_Last_QCID(std::string date) { return QcLastQCID(kLiquidTwin, date); }
std::string LiquidFunction::_Get_Current_QCID() { return QcCurrentQCID(kLiquidTwin); }
QCReport cLiquid;

void LiquidFunction::_LiquidResultPrint(int section) { QcResultPrint(kLiquidTwin, cLiquid, section); }

int LiquidFunction::JudgeQCIDExsit(std::string qcid) { return QcQCIDExists(kLiquidTwin, qcid); }

void LiquidFunction::_LiquidSavePrimeInfo() {
  // Lost without a word when the file cannot be written: the run goes on.
  AppendProtocolHead(QcPrimeInfo(kLiquidTwin));
}

void LiquidFunction::_LiquidResultDisplay() { QcResultDisplay(kLiquidTwin, _m_cLiquidType, _m_pBrowserResult); }

void LiquidFunction::_LoadResultUI(Fl_Widget*, void*) {
  const QcResultStep step = {&kLiquidTwin, "/home/quvo/etc/GUIxml/Liquid/LiquidResult.xml", "Accession|LiquidControl", 2, "Liquid", liquid_width,
                             &_m_pBrowserResult, _LiquidResultDisplay, database::LiquidCtlDatabase::liquidctl_insert,
                             [] { LiquidResultPrintCB(nullptr, nullptr); }};
  QcLoadResult(step);
}

}  // namespace function
