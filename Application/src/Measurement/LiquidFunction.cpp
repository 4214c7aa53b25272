/*
 * Fits the shared quality-control run to the liquid material. The run table gives the shared code
 * this workflow's message ids, screens, state members and callbacks, and the button callbacks pass
 * that table on. At the end of a run _LoadResultUI describes the result step and QcLoadResult
 * carries it out.
 */
#include "LiquidFunction.h"

#include "CYozMessageCenter.h"
#include "LiquidCtlDatabase.h"
#include "MeasureCommon.h"
#include "QcRunCommon.h"
#include "QcTwinFunctionBody.h"
#include "QuvoMwBrowser.h"
#include "Reports.h"

namespace function {

namespace {
// These ids must agree with the table below: 83 to 98 are the stages counted from its first id,
// and 234 and 248 are its barcode and card ids.
const int kMessages[] = {83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 234, 248};
}  // namespace

LiquidFunction::LiquidFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

LiquidFunction::~LiquidFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

// Adjacent string literals are joined by the compiler, so each use forms one full path.
#define LIQUID_DIR "/home/quvo/etc/GUIxml/Liquid/"
// Stage ids from 83, barcode 234, human-use card 248; 177 bytes of the two materials.
template <>
const QcRunFlow& QcTwinFlow<LiquidFunction>() {
  static QcScanHold hold;
  // The entries are matched by position, so their order must follow QcRunFlow. The table holds
  // addresses of the class's static members, so the shared code works on the same variables as
  // this class. Both statics are built on the first call and keep their addresses until the
  // program ends.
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

// The header's extern template stops other units from instantiating the shared class, so they link
// against this one instantiation.
template class QcTwinFunction<LiquidFunction>;

namespace {
const QcRunFlow& Flow() { return QcTwinFlow<LiquidFunction>(); }
}  // namespace

void LiquidFunction::LiquidBGEnterCB(Fl_Widget*, void*) { QcEnter(Flow(), false); }
void LiquidFunction::LiquidHctEnterCB(Fl_Widget*, void*) { QcEnter(Flow(), true); }
void LiquidFunction::LiquidScanCartridgeBarCodeCB(Fl_Widget*, void*) { QcScanCartridge(Flow()); }
void LiquidFunction::LiquidScanQCBarCodeCB(Fl_Widget*, void*) { QcScanMaterial(Flow()); }
void LiquidFunction::LiquidResultHomeCB(Fl_Widget*, void*) { QcResultHome(Flow()); }
void LiquidFunction::LiquidCancelMeasureCB(Fl_Widget*, void*) { QcCancelMeasure(); }

void LiquidFunction::LiquidResultPrintCB(Fl_Widget*, void*) { QcPrint(kLiquidTwin, cLiquid); }

char LiquidFunction::_m_cLiquidType = 1;
int liquid_width[6] = {120, 120, 120, 180, 180, 0};

QCReport cLiquid;

void LiquidFunction::_LiquidResultPrint(int section) { QcResultPrint(kLiquidTwin, cLiquid, section); }

void LiquidFunction::_LiquidSavePrimeInfo() {
  // Lost without a word when the file cannot be written: the run goes on.
  AppendProtocolHead(QcPrimeInfo(kLiquidTwin));
}

void LiquidFunction::_LiquidResultDisplay() { QcResultDisplay(kLiquidTwin, _m_cLiquidType, _m_pBrowserResult); }

void LiquidFunction::_LoadResultUI(Fl_Widget*, void*) {
  // The list member goes in by address, and _LiquidResultDisplay reads that same member. The
  // lambda captures nothing, so it can serve as a plain function and supplies the two unused
  // callback arguments.
  const QcResultStep step = {&kLiquidTwin, "/home/quvo/etc/GUIxml/Liquid/LiquidResult.xml", "Accession|LiquidControl", 2, "Liquid", liquid_width,
                             &_m_pBrowserResult, _LiquidResultDisplay, database::LiquidCtlDatabase::liquidctl_insert,
                             [] { LiquidResultPrintCB(nullptr, nullptr); }};
  QcLoadResult(step);
}

}  // namespace function
