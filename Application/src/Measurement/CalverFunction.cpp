/*
 * Supplies what is particular to the Calver test and leaves the run itself to the shared Qc
 * functions. QcTwinFlow<CalverFunction> returns one table of message ids, screens, state flags and
 * callbacks, which the scan, enter and home buttons pass on. For the result, _LoadResultUI hands
 * over a second table with the result screen, the display, the database insert and the print call.
 */
#include "CalverFunction.h"

#include "CYozMessageCenter.h"
#include "CalverDatabase.h"
#include "MeasureCommon.h"
#include "QcRunCommon.h"
#include "QcTwinFunctionBody.h"
#include "QuvoMwBrowser.h"
#include "Reports.h"

namespace function {

namespace {
// Has to agree with the ids in the flow table below: stages from 99, barcode 235 and card 247.
const int kMessages[] = {99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 235, 247};
}  // namespace

CalverFunction::CalverFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

CalverFunction::~CalverFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

#define CALVER_DIR "/home/quvo/etc/GUIxml/Calver/"
// Stage ids from 99, barcode 235, human-use card 247; 177 bytes of the two materials.
template <>
const QcRunFlow& QcTwinFlow<CalverFunction>() {
  static QcScanHold hold;
  // Built once, at the first call, and returned by reference. It holds the addresses of the static
  // flags, so the shared code works on the members themselves, and of hold, which is static so
  // that its address stays valid.
  static const QcRunFlow flow = {
      &kCalverTwin, 99, 235, 247, 3, 8,
      CALVER_DIR "InputBarcode.xml",
      CALVER_DIR "InputCalverInfor.xml",
      CALVER_DIR "MixInsertCalver.xml",
      CALVER_DIR "CalverCalAbsorbing.xml",
      CALVER_DIR "CalibrationCalver.xml",
      CALVER_DIR "CalverSampling.xml",
      CALVER_DIR "MeasureCalver.xml",
      &CalverFunction::_m_cCalverType, &CalverFunction::_m_bRcvAck, &CalverFunction::_m_bMeasureStart, &CalverFunction::_m_bQueryCal,
      CalverFunction::_CalverSavePrimeInfo, CalverFunction::_LoadResultUI, &hold};
  return flow;
}
#undef CALVER_DIR

// Stays below the QcTwinFlow specialisation, which C++ requires to be declared before a use that
// would instantiate the general template.
template class QcTwinFunction<CalverFunction>;

namespace {
const QcRunFlow& Flow() { return QcTwinFlow<CalverFunction>(); }
}  // namespace

void CalverFunction::CalverBGEnterCB(Fl_Widget*, void*) { QcEnter(Flow(), false); }
void CalverFunction::CalverHctEnterCB(Fl_Widget*, void*) { QcEnter(Flow(), true); }
void CalverFunction::CalverScanCartridgeBarCodeCB(Fl_Widget*, void*) { QcScanCartridge(Flow()); }
void CalverFunction::CalverScanQCBarCodeCB(Fl_Widget*, void*) { QcScanMaterial(Flow()); }
void CalverFunction::CalverResultHomeCB(Fl_Widget*, void*) { QcResultHome(Flow()); }
void CalverFunction::CalverCancelMeasureCB(Fl_Widget*, void*) { QcCancelMeasure(); }

void CalverFunction::CalverResultPrintCB(Fl_Widget*, void*) { QcPrint(kCalverTwin, cCalver); }

char CalverFunction::_m_cCalverType = 2;
int calver_width[6] = {120, 120, 120, 180, 180, 0};

QCReport cCalver;

void CalverFunction::_CalverResultPrint(int section) { QcResultPrint(kCalverTwin, cCalver, section); }

void CalverFunction::_CalverSavePrimeInfo() {
  // Lost without a word when the file cannot be written: the run goes on.
  AppendProtocolHead(QcPrimeInfo(kCalverTwin));
}

void CalverFunction::_CalverResultDisplay() { QcResultDisplay(kCalverTwin, _m_cCalverType, _m_pBrowserResult); }

void CalverFunction::_LoadResultUI(Fl_Widget*, void*) {
  // The print callback ignores both arguments, so the lambda can call it with nulls.
  const QcResultStep step = {&kCalverTwin, "/home/quvo/etc/GUIxml/Calver/CalverResult.xml", "Accession|Calver", 1, "Calver", calver_width,
                             &_m_pBrowserResult, _CalverResultDisplay, database::CalverDatabase::calver_insert,
                             [] { CalverResultPrintCB(nullptr, nullptr); }};
  QcLoadResult(step);
}

}  // namespace function
