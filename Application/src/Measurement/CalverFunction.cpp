#include "CalverFunction.h"

#include "CYozMessageCenter.h"
#include "CalverDatabase.h"
#include "MeasureCommon.h"
#include "QcRunCommon.h"
#include "QuvoMwBrowser.h"
#include "Reports.h"

namespace function {

namespace {
const char kBG = 2;   // QC type codes of the two materials
const char kHct = 4;
const int kMessages[] = {99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 235, 247};
}  // namespace

CalverFunction::CalverFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

CalverFunction::~CalverFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

namespace {
#define CALVER_DIR "/home/quvo/etc/GUIxml/Calver/"
// Stage ids from 99, barcode 235, human-use card 247; 177 bytes of the two materials.
const QcRunFlow& Flow() {
  static QcScanHold hold;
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
}  // namespace

void CalverFunction::ThreadMessageHandle(YOZ::CYozMessage* message) { QcHandleMessage(Flow(), message); }

void CalverFunction::CalverBGEnterCB(Fl_Widget*, void*) { QcEnter(Flow(), false); }
void CalverFunction::CalverHctEnterCB(Fl_Widget*, void*) { QcEnter(Flow(), true); }
void CalverFunction::CalverScanCartridgeBarCodeCB(Fl_Widget*, void*) { QcScanCartridge(Flow()); }
void CalverFunction::CalverScanQCBarCodeCB(Fl_Widget*, void*) { QcScanMaterial(Flow()); }
void CalverFunction::CalverResultHomeCB(Fl_Widget*, void*) { QcResultHome(Flow()); }
void CalverFunction::CalverCancelMeasureCB(Fl_Widget*, void*) { QcCancelMeasure(); }

bool CalverFunction::_DisableMeasureCheck() { return QcDisableMeasureCheck(); }
void CalverFunction::_LoadBGScanCartridgeUI(Fl_Widget*, void*) { QcLoadScanCartridgeUI(Flow(), kBG); }
void CalverFunction::_LoadHctScanCartridgeUI(Fl_Widget*, void*) { QcLoadScanCartridgeUI(Flow(), kHct); }
void CalverFunction::_LoadScanCartridgeUI(Fl_Widget*, void*) { QcReloadScanCartridgeUI(Flow()); }
void CalverFunction::_AnalyzeInstrumentState(int state) { QcAnalyzeInstrumentState(Flow(), state); }
void CalverFunction::_AnalyzeBarCodeInfo(char kind) { QcAnalyzeBarCodeInfo(Flow(), kind); }
void CalverFunction::_LoadMixInsertUI(Fl_Widget*, void*) { QcLoadScreen(Flow().mixInsert); }
void CalverFunction::_LoadCalAbsorbingUI(Fl_Widget*, void*) { QcLoadCalAbsorbing(Flow()); }
void CalverFunction::_LoadCalibratingUI(Fl_Widget*, void*) { QcLoadScreen(Flow().calibrating); }
void CalverFunction::_LoadSamplingUI(Fl_Widget*, void*) { QcLoadScreen(Flow().sampling); }
void CalverFunction::_LoadMeasuringUI(Fl_Widget*, void*) { QcLoadScreen(Flow().measuring); }

void CalverFunction::CalverResultPrintCB(Fl_Widget*, void*) { QcPrint(kCalverTwin, cCalver); }

char CalverFunction::_m_cCalverType = 2;
bool CalverFunction::_m_bRcvAck = false;
bool CalverFunction::_m_bMeasureStart = false;
bool CalverFunction::_m_bQueryCal = false;
widget::WidgetRef<widget::QuvoMwBrowser> CalverFunction::_m_pBrowserResult;
int calver_width[6] = {120, 120, 120, 180, 180, 0};

std::string CalverFunction::_Get_Last_QCID(std::string date) { return QcLastQCID(kCalverTwin, date); }
std::string CalverFunction::_Get_Current_QCID() { return QcCurrentQCID(kCalverTwin); }
QCReport cCalver;

void CalverFunction::_CalverResultPrint(int section) { QcResultPrint(kCalverTwin, cCalver, section); }

int CalverFunction::JudgeQCIDExsit(std::string qcid) { return QcQCIDExists(kCalverTwin, qcid); }

void CalverFunction::_CalverSavePrimeInfo() {
  // Lost without a word when the file cannot be written: the run goes on.
  AppendProtocolHead(QcPrimeInfo(kCalverTwin));
}

void CalverFunction::_CalverResultDisplay() { QcResultDisplay(kCalverTwin, _m_cCalverType, _m_pBrowserResult); }

void CalverFunction::_LoadResultUI(Fl_Widget*, void*) {
  const QcResultStep step = {&kCalverTwin, "/home/quvo/etc/GUIxml/Calver/CalverResult.xml", "Accession|Calver", 1, "Calver", calver_width,
                             &_m_pBrowserResult, _CalverResultDisplay, database::CalverDatabase::calver_insert,
                             [] { CalverResultPrintCB(nullptr, nullptr); }};
  QcLoadResult(step);
}

}  // namespace function
