#include "LiquidFunction.h"

#include "CYozMessageCenter.h"
#include "LiquidCtlDatabase.h"
#include "MeasureCommon.h"
#include "QcRunCommon.h"
#include "Reports.h"

namespace function {

namespace {
const int kMessages[] = {83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 234, 248};
}  // namespace

LiquidFunction::LiquidFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

LiquidFunction::~LiquidFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void LiquidFunction::ThreadMessageHandle(YOZ::CYozMessage*) {}

void LiquidFunction::LiquidBGEnterCB(Fl_Widget*, void*) {}
void LiquidFunction::LiquidHctEnterCB(Fl_Widget*, void*) {}
void LiquidFunction::LiquidScanCartridgeBarCodeCB(Fl_Widget*, void*) {}
void LiquidFunction::LiquidScanQCBarCodeCB(Fl_Widget*, void*) {}
void LiquidFunction::LiquidResultPrintCB(Fl_Widget*, void*) { QcPrint(kLiquidTwin, cLiquid); }
void LiquidFunction::LiquidResultHomeCB(Fl_Widget*, void*) {}

char LiquidFunction::_m_cLiquidType = 1;
widget::QuvoMwBrowser* LiquidFunction::_m_pBrowserResult = nullptr;
int liquid_width[6] = {120, 120, 120, 180, 180, 0};

std::string LiquidFunction::_Get_Last_QCID(std::string date) { return QcLastQCID(kLiquidTwin, date); }
std::string LiquidFunction::_Get_Current_QCID() { return QcCurrentQCID(kLiquidTwin); }
QCReport cLiquid;

void LiquidFunction::_LiquidResultPrint(int section) { QcResultPrint(kLiquidTwin, cLiquid, section); }

int LiquidFunction::JudgeQCIDExsit(std::string qcid) { return QcQCIDExists(kLiquidTwin, qcid); }

void LiquidFunction::_LiquidSavePrimeInfo() {
  // Lost without a word when the file cannot be written: the run goes on.
  AppendSection(strProtocolDataTempFile, QcPrimeInfo(kLiquidTwin));
}

void LiquidFunction::_LiquidResultDisplay() { QcResultDisplay(kLiquidTwin, _m_cLiquidType, _m_pBrowserResult); }

void LiquidFunction::_LoadResultUI(Fl_Widget*, void*) {
  const QcResultStep step = {&kLiquidTwin, "/home/quvo/etc/GUIxml/Liquid/LiquidResult.xml", "Accession|LiquidControl", 2, "Liquid", liquid_width,
                             &_m_pBrowserResult, _LiquidResultDisplay, database::LiquidCtlDatabase::liquidctl_insert,
                             [] { LiquidResultPrintCB(nullptr, nullptr); }};
  QcLoadResult(step);
}

}  // namespace function
