#include "ErrorFunction.h"

#include <FL/Fl.H>

#include <cstdio>

#include "BarcodeRules.h"
#include "CLanguageManager.h"
#include "CSoundManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "ErrorDatabase.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "QuvoProgress.h"
#include "RunRefusals.h"
#include "UIManager.h"
#include "WaitingWidget.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

bool bEnterMeasure = false;
bool bMeasuring = false;
std::string _errA_display;
std::string _errB_display;

namespace {

const int kMessages[] = {195, 196, 197, 162, 163, 166, 161, 201, 198, 277, 245, 246, 199, 320};

// The low sound of the registered table.
constexpr int kBeepSound = 4;

// The pack change's barcode screen and its demonstration twin.
const char* const kPackScanScreens[] = {
    "/home/quvo/etc/GUIxml/CaliChange/SwipeCalibration.xml",
    "/home/quvo/etc/GUIxml/CaliChange/SwipeCalibrationDemo.xml",
};
// The proficiency test's lot screen: its Scan Lot takes any text as the lot.
const char* const kLotScanScreens[] = {
    "/home/quvo/etc/GUIxml/Proficiency/InputProficiencyInfor.xml",
};

template <size_t N>
bool OneOf(const std::string& screen, const char* const (&paths)[N]) {
  for (const char* p : paths)
    if (screen == p) return true;
  return false;
}

using YOZ::shortcuts::Tr;

void Box(const std::string& id, int kind) {
  WarningWidget box(Tr(id), "", Tr("OK"), kind);
}

using YOZ::shortcuts::Post;

void SetSample(const std::string& key, const std::string& value) {
  auto* sample = YOZ::CYozSingleton<SampleData>::Instance();
  sample->LockedSave(true);
  sample->SetStringNodeValue(key, value);
  sample->LockedSave(false);
  sample->SaveFile();
}

std::string CurrentOperator() {
  std::string opr;
  widget::LogInSession::get_current_opr(opr);
  return opr;
}

// A beep of either timer; true when it was the last of the shared total.
bool Beep(ErrorFunction* self) {
  YOZ::MxSoundPlay(kBeepSound);
  ++self->_m_iBeepCount;
  if (self->_m_iBeepCount == self->_m_iBeepTotal) {
    self->_m_iBeepCount = 0;
    return true;
  }
  return false;
}

// Beeps byte 0 of the payload, 5 without one (a byte of 0 counts as 5: an
// alarm of no beeps would never end).
int BeepsOf(YOZ::CYozMessage* m) {
  if (m->GetData() == nullptr || m->GetLength() < 1) return 5;
  const int n = static_cast<unsigned char>(m->GetData()[0]);
  return n == 0 ? 5 : n;
}

struct StatisticsCode {
  unsigned int code;
  int message;
};
const StatisticsCode kStatistics[] = {{2064, 203}, {2065, 203}, {2066, 203}, {2067, 203}, {2069, 203},
                                      {2071, 203}, {2052, 204}, {2054, 204}, {2055, 205}, {2057, 206},
                                      {2070, 207}, {2068, 209}, {2072, 210}, {2050, 211}};

}  // namespace

ErrorFunction::ErrorFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

ErrorFunction::~ErrorFunction() {
  Fl::remove_timeout(_alarm_timer, this);
  Fl::remove_timeout(_measue_finish_prompt_timer, this);
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void ErrorFunction::ThreadMessageHandle(YOZ::CYozMessage* m) {
  char* payload = m->GetData();
  switch (m->GetId()) {
    case 161:
      bEnterMeasure = true;
      break;
    case 162:
      bMeasuring = true;
      break;
    case 163:
    case 166:
      bEnterMeasure = false;
      bMeasuring = false;
      break;
    case 195:
      // Only whole frames are read: the count byte and its codes.
      if (payload != nullptr && m->GetLength() >= 1 &&
          m->GetLength() >= 1u + 2u * static_cast<unsigned char>(payload[0])) {
        _analyze_analog_error(payload);
      } else if (payload != nullptr && m->GetLength() >= 1) {
        std::fprintf(stderr, "error handler: short error frame of %u bytes ignored\n", m->GetLength());
      }
      break;
    case 196:
      if (payload != nullptr && m->GetLength() >= 2) _analyze_main_error(payload);
      break;
    case 197:
      _DisplayErrB();
      break;
    case 198:
      if (payload != nullptr && m->GetLength() >= 1) _analyze_power_error(payload);
      break;
    case 199: {
      StartAlarm(3);
      std::string text;
      if (payload != nullptr && m->GetLength() > 0) text.assign(payload, strnlen(payload, m->GetLength()));
      if (!text.empty()) Box(text, WarningWidget::kError);
      break;
    }
    case 201:
      StartAlarm(BeepsOf(m));
      break;
    case 245:
      Box(CheckDigitText(UIManager::get_cur_ui_file()), WarningWidget::kWarn);
      break;
    case 246:
      _WrongBarcode(payload, payload ? m->GetLength() : 0);
      break;
    case 277: {
      // The printer thread names the reason; one box at a time, as a drop
      // reported twice over is still one print-out that did not come.
      static bool shown = false;
      if (shown) break;
      std::string id = "PrtShortPaper";
      if (payload != nullptr && m->GetLength() > 0) id.assign(payload, strnlen(payload, m->GetLength()));
      if (id != "PrtShortPaper" && id != "PrtUnconnect") id = "PrtShortPaper";
      shown = true;
      Box(id, WarningWidget::kWarn);
      shown = false;
      break;
    }
    case 320:
      _Prompt(BeepsOf(m));
      break;
    default:
      break;
  }
}

unsigned int ErrorFunction::_GetErrLevel(unsigned int code) { return database::ErrorLevel(code); }

std::string ErrorFunction::_GetErrInfo(unsigned int code) {
  char id[24];
  std::snprintf(id, sizeof id, "Error%u", code);
  return id;
}

bool ErrorFunction::_ProcessErr(unsigned int want, unsigned int level, unsigned int code, std::string& list) {
  if (level != want) return false;
  std::string text;
  YOZ::CYozSingleton<ErrorData>::Instance()->GetStringNodeValue(_GetErrInfo(code), text);
  if (text.empty()) return false;
  const std::string entry = text + ",";
  if (list.find(entry) == std::string::npos) list += entry;
  return true;
}

bool ErrorFunction::_ProcessErrA(unsigned int level, unsigned int code) {
  return _ProcessErr(1, level, code, _errA_display);
}

bool ErrorFunction::_ProcessErrB(unsigned int level, unsigned int code) {
  return _ProcessErr(2, level, code, _errB_display);
}

void ErrorFunction::_DisplayErrA() {
  for (;;) {
    const size_t comma = _errA_display.find(',');
    if (comma == std::string::npos) return;
    // Taken off before its box: a frame handled inside the box's own loop
    // must not show it again.
    const std::string item = _errA_display.substr(0, comma);
    _errA_display.erase(0, comma + 1);
    if (item.empty()) continue;
    StartAlarm(5);
    Box(item, WarningWidget::kError);
  }
}

void ErrorFunction::_DisplayErrB() {
  auto* sample = YOZ::CYozSingleton<SampleData>::Instance();
  std::string in_measure = "0", info;
  sample->GetStringNodeValue("ErrorInMeasure", in_measure);
  sample->GetStringNodeValue("ErrorInfo", info);
  if (in_measure == "0" || info.empty() || info == "0") return;
  size_t start = 0;
  for (size_t comma; (comma = info.find(',', start)) != std::string::npos; start = comma + 1) {
    const std::string item = info.substr(start, comma - start);
    if (!item.empty()) Box(item, WarningWidget::kWarn);
  }
}

void ErrorFunction::StoreRow(unsigned int code, unsigned int level, const std::string& date) {
  auto* temp = YOZ::CYozSingleton<TempData>::Instance();
  temp->LockedSave(true);
  temp->SetNumericalNodeValue<unsigned int>("ErrorDB|Code", code);
  temp->SetNumericalNodeValue<unsigned int>("ErrorDB|Level", level);
  temp->SetStringNodeValue("ErrorDB|Date", date);
  temp->LockedSave(false);
  temp->SaveFile();
  database::ErrorDatabase::Error_insert();
}

void ErrorFunction::StartAlarm(int beeps) {
  if (Fl::has_timeout(_alarm_timer, this)) return;
  _m_iBeepCount = 0;
  _m_iBeepTotal = beeps;
  _m_tAlarmBeat = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  _ArmBeat(_m_tAlarmBeat, _alarm_timer);
}

// The toolkit shortens a timeout added outside a timer by however late the
// last timer to fire was, so on a busy loop the first beat would come early:
// the beat is kept by the clock, and a timer before it waits the rest.
void ErrorFunction::_ArmBeat(const Beat& due, void (*cb)(void*)) {
  const double left = std::chrono::duration<double>(due - std::chrono::steady_clock::now()).count();
  Fl::add_timeout(left > 0 ? left : 0.0, cb, this);
}

bool ErrorFunction::_BeforeBeat(const Beat& due, void (*cb)(void*)) {
  if (std::chrono::steady_clock::now() >= due) return false;
  _ArmBeat(due, cb);
  return true;
}

void ErrorFunction::_alarm_timer(void* data) {
  auto* self = static_cast<ErrorFunction*>(data);
  if (self->_BeforeBeat(self->_m_tAlarmBeat, _alarm_timer)) return;
  self->_m_tAlarmBeat += std::chrono::seconds(1);
  if (!Beep(self)) self->_ArmBeat(self->_m_tAlarmBeat, _alarm_timer);
}

void ErrorFunction::_measue_finish_prompt_timer(void* data) {
  auto* self = static_cast<ErrorFunction*>(data);
  if (self->_BeforeBeat(self->_m_tPromptBeat, _measue_finish_prompt_timer)) return;
  self->_m_tPromptBeat += std::chrono::seconds(1);
  if (Beep(self)) {
    Post(309);
  } else {
    self->_ArmBeat(self->_m_tPromptBeat, _measue_finish_prompt_timer);
  }
}

void ErrorFunction::_Prompt(int beeps) {
  if (Fl::has_timeout(_measue_finish_prompt_timer, this)) return;
  _m_iBeepCount = 0;
  // The box closes and frees itself on 309.
  WaitingWidget* wait = new WaitingWidget(Tr("EnableCardOut"));
  wait->flush();
  Fl::wait(0.01);
  _m_iBeepTotal = beeps;
  _m_tPromptBeat = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  _ArmBeat(_m_tPromptBeat, _measue_finish_prompt_timer);
}

std::string ErrorFunction::UnaskedBarcodeText(const std::string& screen, unsigned int kind) {
  // The lot is whatever Scan Lot reads next, so every text is one.
  if (OneOf(screen, kLotScanScreens)) return "TapScanLotFirst";
  if (kind == 0) return "BarcodeUnrecognized";
  // The barcode screen's Scan asks for the pack again after a refusal.
  if (OneOf(screen, kPackScanScreens)) return "TapScanPackFirst";
  // The QC runs' information screens: the board has taken the card.
  if (HasScanControl(screen)) {
    if (kind == 1) return "QCCardScanned";
    if (kind == 2) return "QCNoPackExpected";
    return "TapScanQCFirst";
  }
  if (HasScanCard(screen)) return kind == 2 ? "BarcodeUnrecognized" : "TapScanCardFirst";
  return "NoBarcodeExpected";
}

std::string ErrorFunction::CheckDigitText(const std::string& screen) {
  // The refusal spent the scan: only the screen's button asks again.
  if (HasScanControl(screen)) return "QCChecksumTapScanQC";
  if (HasScanCard(screen)) return "CardChecksumTapScanCard";
  return "BarcodeChecksumErr";
}

void ErrorFunction::_UnaskedBarcode(unsigned int kind) {
  const std::string screen = UIManager::get_cur_ui_file();
  const std::string id = UnaskedBarcodeText(screen, kind);
  // Scan Card would only bring back a refusal that stands: it is the answer.
  if (id == "TapScanCardFirst") {
    if (const RunRefusal r = ScanCardRefusal(screen); r.id != nullptr) return Box(r.id, r.kind);
  }
  // So would Scan control, or it would do nothing while the material it
  // took is with the board; a text of no kind is none the less unknown.
  if (kind != 0) {
    if (const RunRefusal r = ScanMaterialRefusal(screen); r.id != nullptr) return Box(r.id, r.kind);
  }
  Box(id, WarningWidget::kWarn);
}

void ErrorFunction::_WrongBarcode(const char* payload, unsigned int length) {
  static const char* const kKinds[] = {"ErrorBarcode", "TestCartridge", "CalibrantFluidPack", "BGControlLiquid",
                                       "HCTControlLiquid"};
  // A text of no kind of ours read while no scan was asked for.
  if (payload == nullptr || length != 2) return _UnaskedBarcode(0);
  const unsigned int a = static_cast<unsigned char>(payload[0]) & 0x7F;
  const unsigned int b = static_cast<unsigned char>(payload[1]) & 0x7F;
  // A card, a pack or a control material read while no scan was asked for:
  // what to do, as the screen it came on has it.
  if (b == 0 && a >= 1 && a <= 4) return _UnaskedBarcode(a);
  // Under Scan Lot, anything that cannot be a lot.
  if (b == device::barcode::KIND_QC_BATCH) return Box("LotScanNotALot", WarningWidget::kWarn);
  std::string text = Tr("BarcodeScanError");
  const size_t pa = text.find("xxx");
  const size_t pb = text.find("XXX");
  if (a >= 5 || b >= 5 || pa == std::string::npos || pb == std::string::npos) {
    Box("BarcodeUnrecognized", WarningWidget::kWarn);
    return;
  }
  std::string name_a = Tr(kKinds[a]);
  std::string name_b = Tr(kKinds[b]);
  if (a == 1 && b == 1) {
    name_a = Tr("TestCartridgeHuman");
    name_b = Tr("TestCartridgeVet");
  }
  // Each at its own place: the later one first keeps the earlier offset.
  if (pa > pb) {
    text.replace(pa, 3, name_a);
    text.replace(pb, 3, name_b);
  } else {
    text.replace(pb, 3, name_b);
    text.replace(pa, 3, name_a);
  }
  WarningWidget box(text, "", Tr("OK"), WarningWidget::kWarn);
}

// Power board: bits 0..4 are codes 7005..7001, bit 6 is 7006.
void ErrorFunction::_analyze_power_error(char* payload) {
  if (payload == nullptr) return;
  // The status bar may post the byte whole: bits 5 and 7 are not errors.
  const unsigned int bits = static_cast<unsigned char>(payload[0]) & 0x5F;
  if (bits == 0) return;
  const std::string date = get_current_time();
  for (int bit = 0; bit <= 4; ++bit) {
    if (bits & (1u << bit)) StoreRow(7005 - bit, 1, date);
  }
  if (bits & 0x40) StoreRow(7006, 1, date);
  StartAlarm(5);
}

void ErrorFunction::_analyze_main_error(char* payload) {
  if (payload == nullptr) return;
  const unsigned int code =
      static_cast<unsigned char>(payload[0]) | (static_cast<unsigned int>(static_cast<unsigned char>(payload[1])) << 8);
  if (code == 0) return;
  std::string text = _GetErrInfo(code);
  StoreRow(code, _GetErrLevel(code), get_current_time());
  if (code != 5007 && code != 5008) {
    Box(text, WarningWidget::kWarn);
    return;
  }
  const std::string opr = CurrentOperator();
  int card_in = 0;
  auto* sample = YOZ::CYozSingleton<SampleData>::Instance();
  sample->GetNumericalNodeValue<int>("CardInsert", card_in);
  if (card_in != 0 && code == 5008) {
    if (bMeasuring) return;
    if (bEnterMeasure) {
      Post(175);
      bEnterMeasure = false;
    }
    // The door was opened with a card in.
    text = _GetErrInfo(5009);
    StartAlarm(3);
    Box(text, WarningWidget::kError);
    return;
  }
  if (opr.empty() || opr == "demo") {
    int clean = 0;
    sample->GetNumericalNodeValue<int>("CalibrationInformation|SysCleanFlag", clean);
    if (code == 5007 && clean == 1) text = "InstallCalPack";
    Box(text, WarningWidget::kWarn);
    return;
  }
  if (!bEnterMeasure) {
    Box(text, WarningWidget::kWarn);
  } else if (!bMeasuring) {
    Post(175);
    Box(text, WarningWidget::kWarn);
    bEnterMeasure = false;
  }
}

void ErrorFunction::_analyze_analog_error(char* payload) {
  if (payload == nullptr) return;
  _errB_display.clear();
  if (measure_start_time.size() < 12) measure_start_time = get_current_time();
  bool a = false, b = false, counted = false;
  const unsigned int n = static_cast<unsigned char>(payload[0]);
  for (unsigned int i = 0; i < n; ++i) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(payload) + 1 + 2 * i;
    const unsigned int code = p[0] | (static_cast<unsigned int>(p[1]) << 8);
    if (code == 0) continue;
    const unsigned int level = _GetErrLevel(code);
    StoreRow(code, level, measure_start_time);
    if (_ProcessErrA(level, code)) a = true;
    if (_ProcessErrB(level, code)) b = true;
    if (code == 2051) {
      SetSample("CaliOutAbnormal", "1");
      Post(148);
    }
    if (!counted && _StatisticsErr(static_cast<int>(code))) counted = true;
  }
  if (b) SetSample("ErrorInfo", _errB_display);
  if (a) {
    QuvoProgress::Stop_Roll_All();
    const std::string opr = CurrentOperator();
    if (!opr.empty() && opr != "demo" && bEnterMeasure) Post(175);
    Post(166);
    _DisplayErrA();
  }
}

bool ErrorFunction::_StatisticsErr(int code) {
  for (const StatisticsCode& s : kStatistics) {
    if (static_cast<int>(s.code) == code) {
      Post(s.message);
      return true;
    }
  }
  return false;
}

}  // namespace function
