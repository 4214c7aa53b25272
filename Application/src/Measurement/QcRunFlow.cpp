// The run of a calibration verification or a liquid QC, shared by the two
// workflow classes: entry checks, the scan steps with their one-shot gate, and
// the board's stage messages. All on the GUI thread.
#include <sys/time.h>
#include <unistd.h>

#include <string>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CaliChangeFunction.h"
#include "CaliDatabase.h"
#include "HostClock.h"
#include "HostFile.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "QcRunCommon.h"
#include "RunRefusals.h"
#include "SampleFunction.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "XmlUI.h"
#include "YozShortcuts.h"

namespace function {

namespace {

const char kMainUI[] = "/home/quvo/etc/GUIxml/Sample/MainUI.xml";

using YOZ::shortcuts::Post;
void PostScreen(const char* path) {
  YOZ::CYozMessageCenter::SendMessage(50, static_cast<unsigned int>(std::string(path).size() + 1),
                                      const_cast<char*>(path));
}

using YOZ::shortcuts::Tr;
void Box(const std::string& id, int kind) { WarningWidget box(Tr(id), "", Tr("OK"), kind); }

using YOZ::shortcuts::Sample;

// A missing key leaves v as it was.
void ReadInt(const char* node, int& v) { Sample()->GetNumericalNodeValue<int>(node, v); }

std::string Text(const char* node) {
  std::string v;
  Sample()->GetStringNodeValue(node, v);
  return v;
}

// Requester byte of the scan requests; 0 for a type code of neither material.
char Requester(const QcRunFlow& f) {
  if (*f.type == f.twin->commonCode) return f.bgMeasure;
  if (*f.type == f.twin->hctCode) return f.hctMeasure;
  return 0;
}

void ScanRequest(char requester, char kind) {
  const char request[2] = {requester, kind};
  Post(228, request, 2);
}

// Barcode kind of the run's control material; 0 for a type code of neither.
char MaterialKind(const QcRunFlow& f) {
  if (*f.type == f.twin->commonCode) return 3;
  if (*f.type == f.twin->hctCode) return 4;
  return 0;
}

// A refusal that leaves nothing behind it: no code kept for later, no scan
// still asked for. It comes before the refusal's box: the box runs the GUI
// loop until it is answered, and a card scanned meanwhile would otherwise go
// to the board under it.
void EndScans(const QcRunFlow& f) {
  *f.hold = QcScanHold();
  EndScanRequest();
}

// The pack as last reported refuses the run: the scans end, its box, true.
bool PackRefused(const QcRunFlow& f) {
  const RunRefusal r = PackRefusal();
  if (r.id == nullptr) return false;
  EndScans(f);
  Box(r.id, r.kind);
  return true;
}

// The card must be scanned before it goes in, and so must the control
// material: a card in refuses either scan button, each with its own text.
const char kCardScanCardIn[] = "InsertCardLater";
const char kMaterialScanCardIn[] = "InsertCardAfterScanQC";
RunRefusal CardInRefusal(const char* id) {
  int inserted = 0;
  ReadInt("CardInsert", inserted);
  if (inserted != 0) return {id, WarningWidget::kWarn};
  return {};
}

}  // namespace

void QcRefuseCard(const QcRunFlow& f, const char* id, int kind) {
  const bool open = *f.rcvAck;
  *f.rcvAck = false;
  EndScans(f);
  Box(id, kind);
  // The run goes on waiting for a card: its Scan Card asks for another.
  if (open) *f.rcvAck = true;
}

RunRefusal QcScanMaterialRefusal(const QcRunFlow& f) {
  // The gate shuts on the information screen only when the material went to
  // the board: its answer is awaited, and the button does nothing until then.
  if (!*f.rcvAck) return {"QCAllScanned", WarningWidget::kWarn};
  return CardInRefusal(kMaterialScanCardIn);
}

RunRefusal QcScanCardRefusal() {
  // The button's own checks, then what the card it asks for would meet.
  if (const RunRefusal r = CardInRefusal(kCardScanCardIn); r.id != nullptr) return r;
  if (const RunRefusal r = PackRefusal(); r.id != nullptr) return r;
  return RunRefusalNow();
}

bool QcDisableMeasureCheck() {
  if (g_bLowPowerAlarm) {
    Box("LowPowerDisableMeasure", WarningWidget::kError);
    return true;
  }
  // One local through all five keys, as the checks have always read them.
  int v = 0;
  ReadInt("AnalogModeErr", v);
  if (v == 1) {
    Box("AnalogModeErr", WarningWidget::kError);
    return true;
  }
  ReadInt("SimulatorLockout", v);
  if (v == 1 || v == 2) {
    Box(v == 1 ? "InterSimulatorFailWarning" : "ExterSimulatorFailWarning", WarningWidget::kError);
    return true;
  }
  ReadInt("CaliOutAbnormal", v);
  if (v == 1) {
    Box("CaliOutAbnormal", WarningWidget::kWarn);
    return true;
  }
  ReadInt("CaliDoorOpenAbnormal", v);
  if (v == 1) {
    Box("CaliDoorOpenAbnormal", WarningWidget::kWarn);
    return true;
  }
  return false;
}

void QcEnter(const QcRunFlow& f, bool hct) {
  *f.queryCal = false;
  *f.measureStart = false;
  if (QcDisableMeasureCheck()) return;
  QcLoadScanCartridgeUI(f, hct ? f.twin->hctCode : f.twin->commonCode);
  ScanRequest(Requester(f), 1);
}

void QcLoadScanCartridgeUI(const QcRunFlow& f, char type) {
  *f.type = type;
  *f.rcvAck = false;
  *f.hold = QcScanHold();
  f.hold->awaitingPack = true;
  PostScreen(f.scanCard);
  const char measure = type == f.twin->hctCode ? f.hctMeasure : f.bgMeasure;
  Post(177, &measure, 1);
  Post(171);
  Post(161);
}

void QcReloadScanCartridgeUI(const QcRunFlow& f) {
  *f.rcvAck = false;
  if (*f.type == f.twin->commonCode || *f.type == f.twin->hctCode) QcLoadScanCartridgeUI(f, *f.type);
}

void QcScanCartridge(const QcRunFlow& f) {
  if (!*f.rcvAck) return;
  if (const RunRefusal r = CardInRefusal(kCardScanCardIn); r.id != nullptr) {
    EndScans(f);
    return Box(r.id, r.kind);
  }
  if (PackRefused(f)) return QcResultHome(f);
  Post(191);
}

void QcScanMaterial(const QcRunFlow& f) {
  if (!*f.rcvAck) return;
  if (const RunRefusal r = CardInRefusal(kMaterialScanCardIn); r.id != nullptr) {
    EndScans(f);
    return Box(r.id, r.kind);
  }
  // A material scanned while the board took the card goes on now.
  if (f.hold->materialHeld != 0) return QcAnalyzeBarCodeInfo(f, f.hold->materialHeld);
  ScanRequest(Requester(f), MaterialKind(f));
}

void QcAnalyzeInstrumentState(const QcRunFlow& f, int state) {
  if (state == 0) return ScanRequest(Requester(f), 1);
  const StateRefusal r = InstrumentStateRefusal(state);
  EndScans(f);
  Box(r.id, r.kind);
}

void QcAnalyzeBarCodeInfo(const QcRunFlow& f, char kind) {
  if (kind == 1) {
    const std::string barcode = Text("CartridgeInformation|Barcode");
    if (const RunRefusal r = UsedCardRefusal(); r.id != nullptr) return QcRefuseCard(f, r.id, r.kind);
    if (!*f.rcvAck) {
      // The scanner starts with the screen, the gate opens with the board's
      // pack report: a card scanned in between goes out once it has come.
      if (f.hold->awaitingPack) f.hold->cardHeld = true;
      return;
    }
    // What arose while the scan waited refuses the card as it would have
    // refused the start.
    if (const RunRefusal r = RunRefusalNow(); r.id != nullptr) return QcRefuseCard(f, r.id, r.kind);
    if (PackRefused(f)) return;
    *f.rcvAck = false;
    Post(179, barcode.data(), static_cast<unsigned int>(barcode.size()));
    int door = 0;
    ReadInt("CaliDoorOpenAbnormal", door);
    if (door == 1) {
      Post(175);
    } else if (f.twin->controlLimits) {
      f.hold->awaitingCard = true;
      ScanRequest(Requester(f), MaterialKind(f));
    }
    return;
  }
  if (kind != 3 && kind != 4) return;
  const std::string barcode = Text(kind == 3 ? "QCInformation|CommonBarcode" : "QCInformation|HctBarcode");
  if (!*f.rcvAck) {
    if (f.hold->awaitingCard) f.hold->materialHeld = kind;
    return;
  }
  *f.rcvAck = false;
  f.hold->awaitingCard = false;
  f.hold->materialHeld = 0;
  Post(180, barcode.data(), static_cast<unsigned int>(barcode.size()));
  // One material per acknowledgement: a request sent again meanwhile (the
  // information screen asks once more) takes no second code.
  EndScanRequest();
}

void QcCancelMeasure() {
  Post(175);
  Post(166);
}

void QcResultHome(const QcRunFlow& f) {
  *f.rcvAck = false;
  EndScans(f);
  RunLeft();
  SampleFunction::SampleTypeInit();
  PostScreen(kMainUI);
  // No run any more, on the board link too (measure type 0), before the pack
  // refresh: a link left in the run would take this and every later pack
  // query for the run's own and keep it from the board.
  const char none = 0;
  Post(177, &none, 1);
  Post(172);
  Post(150);
}

void QcLoadScreen(const char* path) { PostScreen(path); }

void QcLoadCalAbsorbing(const QcRunFlow& f) {
  *f.measureStart = true;
  PostScreen(f.absorbing);
  Post(162);
}

void QcWaitOneSecond() {
  const struct timeval start = host::Clock::NowTimeval();
  const long long from = static_cast<long long>(start.tv_sec) * 1000000LL + start.tv_usec;
  for (;;) {
    const struct timeval now = host::Clock::NowTimeval();
    const long long at = static_cast<long long>(now.tv_sec) * 1000000LL + now.tv_usec;
    if (at - from >= 1000000LL || at < from) return;
    ::usleep(2000);
  }
}

void QcHandleMessage(const QcRunFlow& f, YOZ::CYozMessage* message) {
  if (message == nullptr) return;
  char* data = message->GetData();
  const unsigned int length = data != nullptr ? message->GetLength() : 0;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(data);
  const int id = message->GetId();
  if (id == f.barcodeMsg) {
    if (length >= 1) QcAnalyzeBarCodeInfo(f, static_cast<char>(b[0]));
    return;
  }
  if (id == f.wrongCardMsg) {
    EndScans(f);
    QcCancelMeasure();
    Post(246, data, length);
    return;
  }
  switch (id - f.stage0) {
    case 0:  // the run ended or was cancelled
      *f.rcvAck = false;
      EndScans(f);
      RunLeft();
      Post(172);
      if (*f.measureStart)
        *f.measureStart = false;
      else
        *f.queryCal = false;
      CaliChangeFunction::DisplayCalInfo();
      XmlUI::load_QC(nullptr, nullptr);
      break;
    case 1:  // cancelled after a failed calibration: a new card, same material
      host::Unlink(strProtocolDataTempFile);
      *f.measureStart = false;
      *f.queryCal = false;
      *f.rcvAck = false;
      QcReloadScanCartridgeUI(f);
      break;
    case 2: {  // the calibrant pack was reported
      *f.rcvAck = true;
      const bool held = f.hold->cardHeld;
      *f.hold = QcScanHold();
      CaliChangeFunction::QueryCalInfo();
      // A refused pack: the run stays on its screen, but no card goes out for
      // it; the one kept is dropped, and the scan button refuses it again.
      if (PackRefused(f)) break;
      if (held) QcAnalyzeBarCodeInfo(f, 1);
      break;
    }
    case 3:  // the instrument state, low byte first
      if (length >= 2) QcAnalyzeInstrumentState(f, b[0] | (b[1] << 8));
      break;
    case 4: {  // the board took the card's barcode for an Hct run
      *f.rcvAck = true;
      int card = -1;
      ReadInt("CartridgeInformation|Type", card);
      // KBG, KBH and KBI measure no Hct.
      if (card == 7 || card == 8 || card == 20) {
        EndScans(f);
        Box("Error3", WarningWidget::kWarn);
        QcCancelMeasure();
        break;
      }
      f.hold->awaitingCard = false;
      QcLoadScreen(f.information);
      QcWaitOneSecond();
      QcScanMaterial(f);
      break;
    }
    case 5:  // the board took the card's barcode for a blood-gas run
      *f.rcvAck = true;
      f.hold->awaitingCard = false;
      QcLoadScreen(f.information);
      QcWaitOneSecond();
      QcScanMaterial(f);
      break;
    case 6: {  // the material's QC information was stored
      *f.rcvAck = true;
      int type = 0;
      ReadInt("QCInformation|Type", type);
      if (type == *f.type) {
        QcLoadScreen(f.mixInsert);
      } else {
        // Another material may be scanned at once: the scanner asks for it.
        Box("QCBarcodeTypeError", WarningWidget::kWarn);
        ScanRequest(Requester(f), MaterialKind(f));
      }
      break;
    }
    case 7:  // primed
      f.savePrime();
      QcLoadCalAbsorbing(f);
      measure_start_time = get_current_time();
      break;
    case 8:  // calibrating: the card is used from now on
      if (!RegisterRunCard()) break;
      QcLoadScreen(f.calibrating);
      break;
    case 9:
      QcLoadScreen(f.sampling);
      break;
    case 10:
      QcLoadScreen(f.measuring);
      break;
    case 11:  // the result was stored by the board link
      *f.measureStart = false;
      *f.queryCal = false;
      f.loadResult(nullptr, nullptr);
      break;
    case 12:  // calibration failed
      QcCancelMeasure();
      Box("CalibrationFailAndTestAgain", WarningWidget::kError);
      break;
    case 13:
      SaveProtocolData(data, static_cast<int>(length), strProtocolDataTempFile, 0);
      break;
    case 14:
      SaveProtocolData(data, static_cast<int>(length), strProtocolDataTempFile, 1);
      break;
    case 15:  // the pack workflow queried the pack during the run
      *f.queryCal = true;
      break;
    default:
      break;
  }
}

}  // namespace function
