#include "CalverFunction.h"

#include "CYozMessageCenter.h"
#include "CalverDatabase.h"
#include "MeasureCommon.h"
#include "QcRunCommon.h"
#include "Reports.h"

namespace function {

namespace {
const int kMessages[] = {99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 235, 247};
}  // namespace

CalverFunction::CalverFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

CalverFunction::~CalverFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void CalverFunction::ThreadMessageHandle(YOZ::CYozMessage*) {}

void CalverFunction::CalverBGEnterCB(Fl_Widget*, void*) {}
void CalverFunction::CalverHctEnterCB(Fl_Widget*, void*) {}
void CalverFunction::CalverScanCartridgeBarCodeCB(Fl_Widget*, void*) {}
void CalverFunction::CalverScanQCBarCodeCB(Fl_Widget*, void*) {}
void CalverFunction::CalverResultPrintCB(Fl_Widget*, void*) { QcPrint(kCalverTwin, cCalver); }
void CalverFunction::CalverResultHomeCB(Fl_Widget*, void*) {}

char CalverFunction::_m_cCalverType = 2;
widget::QuvoMwBrowser* CalverFunction::_m_pBrowserResult = nullptr;
int calver_width[6] = {120, 120, 120, 180, 180, 0};

std::string CalverFunction::_Get_Last_QCID(std::string date) { return QcLastQCID(kCalverTwin, date); }
std::string CalverFunction::_Get_Current_QCID() { return QcCurrentQCID(kCalverTwin); }
QCReport cCalver;

void CalverFunction::_CalverResultPrint(int section) { QcResultPrint(kCalverTwin, cCalver, section); }

int CalverFunction::JudgeQCIDExsit(std::string qcid) { return QcQCIDExists(kCalverTwin, qcid); }

void CalverFunction::_CalverSavePrimeInfo() {
  // Lost without a word when the file cannot be written: the run goes on.
  AppendSection(strProtocolDataTempFile, QcPrimeInfo(kCalverTwin));
}

void CalverFunction::_CalverResultDisplay() { QcResultDisplay(kCalverTwin, _m_cCalverType, _m_pBrowserResult); }

void CalverFunction::_LoadResultUI(Fl_Widget*, void*) {
  const QcResultStep step = {&kCalverTwin, "/home/quvo/etc/GUIxml/Calver/CalverResult.xml", "Accession|Calver", 1, "Calver", calver_width,
                             &_m_pBrowserResult, _CalverResultDisplay, database::CalverDatabase::calver_insert,
                             [] { CalverResultPrintCB(nullptr, nullptr); }};
  QcLoadResult(step);
}

}  // namespace function
