/*
 * Runs one proficiency test from the entry button to the stored and printed result. Board messages
 * arrive in ThreadMessageHandle, which hands the common ones to the shared QC routines together
 * with the Flow() descriptor and otherwise loads the next screen itself. Between those messages
 * the operator's callbacks move the run on: card scan, lot entry, confirmation. The state is
 * static, and _m_bRcvAck is the gate between steps: a card or a lot is accepted while it is set,
 * and accepting one clears it. The confirmed lot goes into TempData before the measurement,
 * because the print-out reads it back from there.
 */
#include "ProficiencyFunction.h"

#include <FL/Fl_Window.H>

#include <string>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "CaliDatabase.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "MwInput.h"
#include "ProficiencyDatabase.h"
#include "QcRunCommon.h"
#include "RunRefusals.h"
#include "Reports.h"
#include "WarningWidget.h"
#include "WindowElements.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

bool ProficiencyFunction::_m_bRcvAck = false;
bool ProficiencyFunction::_m_bMeasureStart = false;
bool ProficiencyFunction::_m_bQueryCal = false;
widget::WidgetRef<widget::QuvoMwBrowser> ProficiencyFunction::_m_pBrowserResult;
QCReport cProficiency;
// One width for each tab-separated field of a row without control limits: name, value, unit and
// calibration result.
int proficiency_width[5] = {140, 200, 200, 180, 0};

namespace {

// The constructor subscribes to this list and the destructor unsubscribes from the same one. Keep
// it in step with the switch in ThreadMessageHandle: a case whose id is absent here gets no
// message through this subscription.
const int kMessages[] = {115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 236, 249};
const std::string kDir = "/home/quvo/etc/GUIxml/Proficiency/";
const char kRequester = 4;  // the proficiency test's scan requests and measure type
const char kCardKind = 1;
const char kLotKind = 8;

using YOZ::shortcuts::Post;
void Box(const char* id, int kind) {
  WarningWidget box(YOZ::CLanguageManager::GetStringByID(id), "", YOZ::CLanguageManager::GetStringByID("OK"), kind);
}
using YOZ::shortcuts::Sample;
// A node that cannot be read and leaves v untouched counts as 0, so the callers below take it as
// "not set".
int SampleInt(const char* node) {
  int v = 0;
  Sample()->GetNumericalNodeValue<int>(node, v);
  return v;
}
// The request is two bytes, requester then kind: {4, 1} asks for the card, {4, 8} for the lot.
void ScanRequest(char kind) {
  const char request[2] = {kRequester, kind};
  Post(228, request, 2);
}
// The lot field of the information screen: the window's second child.
widget::MwInput* LotField() {
  Fl_Window* win = window::win;
  if (win == nullptr || win->children() < 2) return nullptr;
  // The cast yields null when the second child is some other widget, for instance while another
  // screen is shown, so callers test the result before touching the field.
  return dynamic_cast<widget::MwInput*>(win->child(1));
}

// These paths are built from kDir, which has to stay defined above them: objects in one source
// file are initialised from top to bottom.
const std::string kScanCard = kDir + "InputProficiencyBarcode.xml";
const std::string kInformation = kDir + "InputProficiencyInfor.xml";
const std::string kMixInsert = kDir + "MixInsertProficiency.xml";
const std::string kAbsorbing = kDir + "ProficiencyCalAbsorbing.xml";
const std::string kCalibrating = kDir + "CalibrationProficiency.xml";
const std::string kSampling = kDir + "ProficiencySampling.xml";
const std::string kMeasuring = kDir + "MeasureProficiency.xml";

// One material only: the type stays the twin's code, so every request of the
// shared steps carries the requester 4 and every 177 the measure type 4.
char s_type = kProficiencyTwin.commonCode;

// The steps the proficiency test shares with the QC runs: its first four
// stage messages (end, restart, pack, state) and the wrong card, the entry
// checks, the card-scan screen, scanning again, Home.
const QcRunFlow& Flow() {
  // Static because flow keeps its address, like those of the three class flags. The shared
  // routines therefore work on the same state as this class, not on a copy. The c_str() pointers
  // stay valid since the path strings are constants that live as long as the program.
  static QcScanHold hold;
  static const QcRunFlow flow = {&kProficiencyTwin,
                                 115,
                                 236,
                                 249,
                                 kRequester,
                                 kRequester,
                                 kScanCard.c_str(),
                                 kInformation.c_str(),
                                 kMixInsert.c_str(),
                                 kAbsorbing.c_str(),
                                 kCalibrating.c_str(),
                                 kSampling.c_str(),
                                 kMeasuring.c_str(),
                                 &s_type,
                                 &ProficiencyFunction::_m_bRcvAck,
                                 &ProficiencyFunction::_m_bMeasureStart,
                                 &ProficiencyFunction::_m_bQueryCal,
                                 ProficiencyFunction::_ProficiencySavePrimeInfo,
                                 [](Fl_Widget*, void*) { ProficiencyFunction::_LoadResultUI(); },
                                 &hold};
  return flow;
}

}  // namespace

ProficiencyFunction::ProficiencyFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

ProficiencyFunction::~ProficiencyFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void ProficiencyFunction::ThreadMessageHandle(YOZ::CYozMessage* m) {
  if (m == nullptr) return;
  const char* data = m->GetData();
  // A message without data counts as length 0, so a 236 without a payload is ignored below instead
  // of being read.
  const unsigned int length = data != nullptr ? m->GetLength() : 0;
  switch (m->GetId()) {
    case 115:  // ended: idle, the QC menu
    case 116:  // cancelled after a failed calibration: the card-scan step again
    case 117:  // the pack report: the scan gate opens, the pack is tested
    case 118:  // the instrument state
    case 249:  // a card for human use
      QcHandleMessage(Flow(), m);
      break;
    case 119: _m_bRcvAck = true; break;
    case 120:
      _ProficiencySavePrimeInfo();
      _LoadCalAbsorbingUI();
      // This moment becomes the record's date: QcResultDisplay stages measure_start_time as
      // "Date", which then decides the day the record is found under.
      measure_start_time = get_current_time();
      break;
    case 121:
      // When the card cannot be registered the calibration screen is not loaded and the absorbing
      // screen stays.
      if (!RegisterRunCard()) break;
      _LoadCalibratingUI();
      break;
    case 122: _LoadSamplingUI(); break;
    case 123: _LoadMeasuringUI(); break;
    case 124:
      // Both run flags drop before the result screen is built, so the slower steps in there
      // already see the measurement as over.
      _m_bMeasureStart = false;
      _m_bQueryCal = false;
      _LoadResultUI();
      break;
    case 125:
      // The callback ignores its arguments, so it can be called directly. The cancel goes out
      // before the operator is told to test again.
      ProficiencyCancelMeasureCB(nullptr, nullptr);
      Box("CalibrationFailAndTestAgain", WarningWidget::kError);
      break;
    case 126: SaveProtocolData(data, static_cast<int>(length), strProtocolDataTempFile, 0); break;
    case 127: SaveProtocolData(data, static_cast<int>(length), strProtocolDataTempFile, 1); break;
    case 128: _m_bQueryCal = true; break;
    case 236:
      if (length >= 1) _AnalyzeBarCodeInfo(data[0]);
      break;
    default: break;
  }
}

// ---- Entry and the card -----------------------------------------------------

void ProficiencyFunction::ProficiencyEnterCB(Fl_Widget*, void*) {
  _m_bQueryCal = false;
  _m_bMeasureStart = false;
  // The flags above are reset even when the entry is refused here; neither the screen nor the scan
  // request follows in that case.
  if (QcDisableMeasureCheck()) return;
  _LoadScanCartridgeUI();
  ScanRequest(kCardKind);
}

void ProficiencyFunction::_LoadScanCartridgeUI() { QcLoadScanCartridgeUI(Flow(), s_type); }

void ProficiencyFunction::ProficiencyScanCartridgeBarCodeCB(Fl_Widget*, void*) { QcScanCartridge(Flow()); }

void ProficiencyFunction::_AnalyzeInstrumentState(int state) { QcAnalyzeInstrumentState(Flow(), state); }

void ProficiencyFunction::_AnalyzeBarCodeInfo(char kind) {
  if (kind == kCardKind) {
    std::string code;
    Sample()->GetStringNodeValue("CartridgeInformation|Barcode", code);
    // A used card is refused before the gate is looked at, so the operator hears of it even when
    // the module is not waiting for a card. The other refusals count only while it is waiting.
    if (const RunRefusal r = UsedCardRefusal(); r.id != nullptr) return QcRefuseCard(Flow(), r.id, r.kind);
    if (!_m_bRcvAck) return;
    if (const RunRefusal r = RunRefusalNow(); r.id != nullptr) return QcRefuseCard(Flow(), r.id, r.kind);
    // Closes the gate for this card: a second card code is dropped, and the confirm button does
    // nothing, until the flag is set again, as message 119 does.
    _m_bRcvAck = false;
    Post(179, code.data(), static_cast<unsigned int>(code.size()));
    // The information screen goes up before the lot is asked for, because the scanned lot is
    // written into a field of the window on display.
    _LoadInputInfoUI();
    QcWaitOneSecond();
    ScanRequest(kLotKind);
    if (SampleInt("CaliDoorOpenAbnormal") == 1) Post(175);
    return;
  }
  if (kind == kLotKind) {
    // As scanned: the rule is applied when the operator confirms.
    std::string lot;
    Sample()->GetStringNodeValue("QCInformation|Lot", lot);
    widget::MwInput* field = LotField();
    if (field != nullptr) field->value(lot.c_str());
  }
}

// ---- The information step ------------------------------------------------------

void ProficiencyFunction::_LoadInputInfoUI() { QcLoadScreen(kInformation.c_str()); }

void ProficiencyFunction::ProficiencyScanQCBarcodeCB(Fl_Widget*, void*) { ScanRequest(kLotKind); }

bool ProficiencyFunction::_CheckLotValid(const std::string& text) {
  // Length and digits are folded into one flag, so a faulty text brings up one box however many
  // characters are wrong. "0012" passes and keeps its zeros, since the lot stays text; "12A", an
  // empty text and 17 digits fail.
  bool valid = !text.empty() && text.size() <= 16;
  for (char c : text) valid = valid && c >= '0' && c <= '9';
  if (!valid) Box("Input1To16NumChar", WarningWidget::kWarn);
  return valid;
}

void ProficiencyFunction::ProficiencyInputConfirmCB(Fl_Widget*, void*) {
  widget::MwInput* field = LotField();
  if (field == nullptr || !_m_bRcvAck) return;
  // FLTK text may be null, and building a std::string from null is undefined, hence the empty
  // substitute, which the check then rejects.
  const std::string lot = field->value() != nullptr ? field->value() : "";
  if (!_CheckLotValid(lot)) {
    field->value("");
    return;
  }
  // A non-zero CardInsert stops the step but leaves both the typed lot and the gate as they are,
  // so the operator can press confirm again.
  if (SampleInt("CardInsert") != 0) return Box("InsertCardAfterInputQC", WarningWidget::kWarn);
  TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
  temp->LockedSave(true);
  // Has to be staged here: QcResultDisplay writes QCLot just for runs with control limits, and
  // QcResultPrint later reads this node for the head of the report.
  temp->SetStringNodeValue("ProficiencyMeasureDB|QCLot", lot);
  temp->LockedSave(false);
  temp->SaveFile();
  // Cleared before the request and the new screen, so a second press of the button returns at the
  // top.
  _m_bRcvAck = false;
  Post(180);
  _LoadMixInsertUI();
}

// ---- The measurement --------------------------------------------------------------

void ProficiencyFunction::_LoadMixInsertUI() { QcLoadScreen(kMixInsert.c_str()); }
void ProficiencyFunction::_LoadCalAbsorbingUI() { QcLoadCalAbsorbing(Flow()); }
void ProficiencyFunction::_LoadCalibratingUI() { QcLoadScreen(kCalibrating.c_str()); }
void ProficiencyFunction::_LoadSamplingUI() { QcLoadScreen(kSampling.c_str()); }
void ProficiencyFunction::_LoadMeasuringUI() { QcLoadScreen(kMeasuring.c_str()); }

void ProficiencyFunction::ProficiencyCancelMeasureCB(Fl_Widget*, void*) { QcCancelMeasure(); }

void ProficiencyFunction::_ProficiencySavePrimeInfo() {
  // Lost without a word when the file cannot be written: the run goes on.
  AppendProtocolHead(QcPrimeInfo(kProficiencyTwin));
}

// ---- The result -----------------------------------------------------------------

int ProficiencyFunction::JudgeQCIDExsit(std::string qcid) { return QcQCIDExists(kProficiencyTwin, qcid); }
std::string ProficiencyFunction::_Get_Last_QCID(std::string date) { return QcLastQCID(kProficiencyTwin, date); }
std::string ProficiencyFunction::_Get_Current_QCID() { return QcCurrentQCID(kProficiencyTwin); }

// The type 0 has no influence on this run: without control limits the display neither judges
// values nor narrows the parameters by material.
void ProficiencyFunction::_ProficiencyResultDisplay() { QcResultDisplay(kProficiencyTwin, 0, _m_pBrowserResult); }

void ProficiencyFunction::_LoadResultUI() {
  // The order of the members matters, as the list is positional. QcLoadResult sets
  // _m_pBrowserResult through the pointer given here and then calls the display function, which
  // fills that list.
  QcResultStep step = {&kProficiencyTwin,
                       "/home/quvo/etc/GUIxml/Proficiency/ProficiencyResult.xml",
                       "Accession|Proficiency",
                       0,  // the record store's own export carries it further
                       "Proficiency",
                       proficiency_width,
                       &_m_pBrowserResult,
                       _ProficiencyResultDisplay,
                       database::ProficiencyDatabase::proficiency_insert,
                       [] { ProficiencyResultPrintCB(nullptr, nullptr); }};
  // Sends the cloud request right after the insert, ahead of the automatic print; left false, it
  // would follow the print.
  step.cloudAtInsert = true;
  QcLoadResult(step);
}

void ProficiencyFunction::_ProficiencyResultPrint(int section) {
  QcResultPrint(kProficiencyTwin, cProficiency, section);
}

// cProficiency outlives each print, so QcPrint first hides the optional sections a former print
// may have shown.
void ProficiencyFunction::ProficiencyResultPrintCB(Fl_Widget*, void*) { QcPrint(kProficiencyTwin, cProficiency); }

void ProficiencyFunction::ProficiencyResultHomeCB(Fl_Widget*, void*) { QcResultHome(Flow()); }

}  // namespace function
