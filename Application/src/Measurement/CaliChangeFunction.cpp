/*
 * Watches the installed calibrant pack and leads the operator through replacing it. Bus messages
 * arrive in ThreadMessageHandle, and _m_iCaliState decides what a door, pack or barcode report
 * means. A change that succeeds runs from 1 to 7: 1 waits for the door to open, 2 for the old pack
 * to come out, 3 for a scan, 4 for the check, 5 for the new pack, 6 for the door to close, and 7
 * records the pack before returning to 0. The counters live in the statics, in SampleData nodes
 * and in the pack register, so an update has to keep them in step.
 */
#include "CaliChangeFunction.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "CaliDatabase.h"
#include "HostClock.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "NoteDatabase.h"
#include "QuvoWindow.h"
#include "SampleFunction.h"
#include "WarningWidget.h"
#include "WindowElements.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

int CaliChangeFunction::_m_iCalRemainTimes = 0;
int CaliChangeFunction::_m_iCalRemainDaysAfterFactory = 0;
int CaliChangeFunction::_m_iCalRemainMinsOpen = 0;
int CaliChangeFunction::_m_iCalPackInsert = 0;
int CaliChangeFunction::_m_iCalPackOutFlag = 0;
int CaliChangeFunction::_m_iPowerUpFlat = 1;
int CaliChangeFunction::_m_iErrCodes = 0;
int CaliChangeFunction::_m_iFailCnt = 0;
int CaliChangeFunction::_m_iCaliState = 0;
std::string CaliChangeFunction::_m_strLastBarcode;

namespace {

enum : int {
  kMsgScreen = 50,
  kMsgDemoPackPassed = 73,
  kMsgStartChange = 139,
  kMsgDoorOpen = 140,
  kMsgPackOut = 141,
  kMsgBarcode = 142,
  kMsgPackData = 143,
  kMsgPackIn = 144,
  kMsgDoorClosed = 145,
  kMsgUseConsumed = 146,
  kMsgBarcodeError = 147,
  kMsgBoardError = 148,
  kMsgChanging = 149,
  kMsgRefresh = 150,
  kMsgCardInserted = 151,
  kMsgUnused = 152,
  kMsgStatusText = 160,
  kMsgBusy = 171,
  kMsgIdle = 172,
  kMsgMeasureType = 177,
  kMsgInsertQuery = 187,
  kMsgBoardErrors = 195,
  kMsgMainBoardError = 196,
  kMsgScanRequest = 228,
};
// A new case in ThreadMessageHandle needs its id here too: the constructor subscribes from this
// list and the destructor unsubscribes from the same one.
const int kMessages[] = {139, 140, 141, 142, 143, 144, 145, 147, 148, 146, 150, 151, 152};

const int kPackRemoved = 5007;
const int kDoorOpened = 5008;
const int kChecksumError = 5004;
const int kMinutesPerDay = 1440;
const int kDefaultOpenMinutes = 30 * kMinutesPerDay;

const std::string kDir = "/home/quvo/etc/GUIxml/CaliChange/";
const char kMainUI[] = "/home/quvo/etc/GUIxml/Sample/MainUI.xml";
const char kMainUIDemo[] = "/home/quvo/etc/GUIxml/Demo/SampleDemo/MainUIDemo.xml";

// The reports of the first pack and door events after start are always
// passed on to the error module.
bool g_firstPackOut = true;
bool g_firstDoorOpen = true;
// The first remaining-life text after start stamps the shutdown time once.
bool g_displayed = false;

using YOZ::shortcuts::Sample;
using YOZ::shortcuts::Tr;
bool Demo() { return widget::LogInSession::cur_opr == "demo"; }

// The node's integer; `fallback` when it is missing or unreadable.
int Int(const std::string& node, int fallback) {
  int v = fallback;
  Sample()->GetNumericalNodeValue<int>(node, v);
  return v;
}
std::string Text(const std::string& node) {
  std::string v;
  Sample()->GetStringNodeValue(node, v);
  return v;
}

// One group of SampleData writes reaches the file together.
class Writes {
 public:
  // Used as a temporary, the object ends at the semicolon, so the whole chain is saved before the
  // next statement, such as a modal Box, begins.
  Writes() { Sample()->LockedSave(true); }
  ~Writes() {
    Sample()->LockedSave(false);
    Sample()->SaveFile();
  }
  Writes& Set(const std::string& node, const std::string& v) {
    Sample()->SetStringNodeValue(node, v);
    return *this;
  }
  Writes& Set(const std::string& node, long v) {
    Sample()->SetNumericalNodeValue<long>(node, v);
    return *this;
  }
};

using YOZ::shortcuts::Post;
void Post(int id, const std::vector<unsigned char>& bytes) {
  YOZ::CYozMessageCenter::SendMessage(id, static_cast<unsigned int>(bytes.size()),
                                      reinterpret_cast<char*>(const_cast<unsigned char*>(bytes.data())));
}
using YOZ::shortcuts::PostText;
void PostError(int code) { Post(kMsgMainBoardError, {static_cast<unsigned char>(code & 0xFF), static_cast<unsigned char>(code >> 8)}); }

// The step's screen, or its demonstration twin.
void Screen(const char* name) { PostText(kMsgScreen, kDir + name + (Demo() ? "Demo.xml" : ".xml")); }

void Box(const std::string& id, int kind = WarningWidget::kWarn) { WarningWidget box(Tr(id), "", Tr("OK"), kind); }
void BoxText(const std::string& text) { WarningWidget box(text, "", Tr("OK"), WarningWidget::kWarn); }

long Now() { return static_cast<long>(host::Clock::Now()); }

}  // namespace

CaliChangeFunction::CaliChangeFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

CaliChangeFunction::~CaliChangeFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void CaliChangeFunction::ThreadMessageHandle(YOZ::CYozMessage* message) {
  if (message == nullptr) return;
  // A modal box below runs later messages in its own loop: the payload is
  // copied before anything else happens.
  const unsigned int length = message->GetData() ? message->GetLength() : 0;
  std::vector<unsigned char> payload(length);
  if (length > 0) std::memcpy(payload.data(), message->GetData(), length);
  switch (message->GetId()) {
    case kMsgStartChange: _QueryDoorClose(); break;
    case kMsgDoorOpen: _ProcessDoorOpen(); break;
    case kMsgPackOut: _ProcessCaliOut(); break;
    case kMsgBarcode: _SendBarcode(); break;
    case kMsgPackData:
      // The order matters: the first call caps the stored open minutes to the days left until
      // expiry, and QueryCalInfo inside the second can then load the capped value.
      _CheckCaliValidData();
      _CheckCaliValid();
      break;
    case kMsgPackIn: _ProcessCaliIn(); break;
    case kMsgDoorClosed: _ProcessDoorClose(); break;
    case kMsgUseConsumed: _UpdateCalInfo(); break;
    case kMsgBarcodeError: _ProcessBarcodeErr(payload.data(), length); break;
    case kMsgBoardError: _ProcessBoardErr(payload.data(), length); break;
    case kMsgRefresh: _QueryCalPackInfo(); break;
    case kMsgCardInserted:
      if (_m_iCaliState != 0) {
        _m_iCaliState = 0;
        _LoadMainUI();
        Post(kMsgIdle);
      }
      break;
    default: break;  // 152 and anything else
  }
}

// ---------------------------------------------------------------------------
// Counters, validity, status text

int CaliChangeFunction::CheckCalInfoValid() {
  // The first match wins, so the order ranks the reasons: 0 uses with 0 days left give 3, not 2,
  // while 0 uses with days left but no open minutes give 2. _CheckCaliValid only compares the
  // result with 0; _LoadFailUI works out the reason again from the counters.
  const int uses = _m_iCalRemainTimes;
  const int days = _m_iCalRemainDaysAfterFactory;
  if (uses == -1) return 3;
  if (days == -1 || days == 0) return 3;
  if (uses == 0 || uses < -1) return 2;
  if (_m_iCalRemainMinsOpen <= 0) return 3;
  return 0;
}

// Works from the barcode now in SampleData, which during a change is the newly scanned one. The
// lookup gives a negative number when the register cannot be read and 0 for an unknown pack. Where
// register and SampleData differ, the SampleData counters win.
void CaliChangeFunction::QueryCalInfo() {
  const std::string barcode = Text("CalibrationInformation|Barcode");
  int regUses = 0, regDays = 0;
  const int found = database::CaliDatabase::Cali_query(barcode, regUses, regDays);
  Sample()->GetNumericalNodeValue<int>("CalibrationInformation|RemainDay", _m_iCalRemainDaysAfterFactory);
  Sample()->GetNumericalNodeValue<int>("CalibrationInformation|RemainTimesOpen", _m_iCalRemainTimes);
  // The state must be 0: during a change the nodes describe a pack that is merely offered, and
  // _LoadCaliOver is the step that records it.
  if (found >= 0 && (_m_iCalRemainTimes != regUses || _m_iCalRemainDaysAfterFactory != regDays) &&
      _m_iCaliState == 0)
    database::CaliDatabase::Cali_update(barcode, _m_iCalRemainTimes, _m_iCalRemainDaysAfterFactory);
  // A register that cannot be read never makes the installed pack fresh; a
  // pack offered as new is taken as new, and refused when it cannot be
  // recorded at the end of the change.
  if (found == 0 || (found < 0 && _m_iCaliState == 4)) {
    // Never installed: a fresh pack of its kind.
    Sample()->GetNumericalNodeValue<int>("CalibrationInformation|RemainTimes", _m_iCalRemainTimes);
    const int days = _m_iCalRemainDaysAfterFactory;
    // The open life cannot outlast the expiry: 10 days left give 14400 minutes, 45 days give the
    // default of 43200.
    _m_iCalRemainMinsOpen = days < 30 ? days * kMinutesPerDay : kDefaultOpenMinutes;
    return;
  }
  // A pack installed before is refused as used when it is offered as new.
  if (_m_iCaliState == 4 && !Demo()) _m_iCalRemainTimes = 0;
  // Despite its name the RemainDaysOpen node holds minutes; DaysOf turns them into days where days
  // are needed.
  Sample()->GetNumericalNodeValue<int>("CalibrationInformation|RemainDaysOpen", _m_iCalRemainMinsOpen);
}

int CaliChangeFunction::DaysOf(int minutes) {
  return minutes / kMinutesPerDay + (minutes % kMinutesPerDay > 0 ? 1 : 0);
}

// A removed pack outranks the counters: with abnormal above 0 the remaining-life text is not
// reached, even when uses and minutes are left. In state 4 the pack is out as part of the change,
// so the text goes by the uses instead of saying that the pack is out.
std::string CaliChangeFunction::StatusText(int uses, int minutes, int abnormal) {
  if (_m_iCalPackInsert == 0 && abnormal > 0 && _m_iCaliState != 4) return Tr("CalPackOut");
  if (abnormal > 0) return Tr(uses <= 0 ? "CalibrationUsedUp" : "CalPackInvalidForRemoved");
  if (uses <= 0) return Tr("CalibrationUsedUp");
  if (minutes <= 0) return Tr("CalPackInvalidForOverdue");
  char text[256];
  std::snprintf(text, sizeof text, "%s:%d %s:%d", Tr("CalibrationRemainTimes").c_str(), uses,
                Tr("CalibrationRemainDay").c_str(), DaysOf(minutes));
  return text;
}

void CaliChangeFunction::DisplayCalInfo() {
  Sample()->GetNumericalNodeValue<int>("CalibrationInformation|RemainTimesOpen", _m_iCalRemainTimes);
  const int minutes = Int("CalibrationInformation|RemainDaysOpen", 0);
  const int abnormal = Int("CaliOutAbnormal", 0);
  const std::string text = StatusText(_m_iCalRemainTimes, minutes, abnormal);
  const bool lifeText = abnormal <= 0 && _m_iCalRemainTimes > 0 && minutes > 0;
  if (lifeText && !g_displayed) Writes().Set("CalibrationInformation|ShutDownTime", Now());
  g_displayed = true;
  PostText(kMsgStatusText, text);
  _ProcessCaliDate();
  _CaliInfoUpdateNote();
}

void CaliChangeFunction::_QueryCalPackInfo() {
  if (Demo() || _m_iCaliState != 0) return;
  if (_m_iCalPackInsert == 0) return DisplayCalInfo();
  Post(kMsgMeasureType, {9});
}

void CaliChangeFunction::_UpdateCalInfo() {
  if (Demo()) return;
  // Counts down from the stored node, not from the static, then brings node, static and register
  // to the same figure: 25 stored becomes 24 in all three.
  const int uses = Int("CalibrationInformation|RemainTimesOpen", 0) - 1;
  Writes().Set("CalibrationInformation|RemainTimesOpen", uses);
  _m_iCalRemainTimes = uses;
  database::CaliDatabase::Cali_update(Text("CalibrationInformation|Barcode"), uses, _m_iCalRemainDaysAfterFactory);
}

void CaliChangeFunction::_CheckCaliValidData() {
  Sample()->GetNumericalNodeValue<int>("CalibrationInformation|RemainDay", _m_iCalRemainDaysAfterFactory);
  // Held in 64 bits so that days times 1440 cannot overflow an int. With 3 days to expiry and
  // 10000 open minutes, 4320 is less, so the node is cut to 4320; with no days left it becomes 0.
  const long long days = _m_iCalRemainDaysAfterFactory;
  long long minutes = Int("CalibrationInformation|RemainDaysOpen", 0);
  if (days * kMinutesPerDay >= minutes) return;
  minutes = days < 1 ? 0 : days * kMinutesPerDay;
  Writes().Set("CalibrationInformation|RemainDaysOpen", static_cast<long>(minutes));
  DisplayCalInfo();
}

void CaliChangeFunction::_ProcessCaliDate() {
  const int open = Int("CalibrationInformation|OpenMaxDays", 0);
  const int left = DaysOf(Int("CalibrationInformation|RemainDaysOpen", 0));
  // With an open life of 30 days and 41000 minutes left, 29 days remain and 1 is used. A missing
  // OpenMaxDays counts as 0 and can make this negative, in which case 0 is stored.
  const int used = open - left;
  Writes().Set("CalibrationInformation|CaliUsedDays", used < 0 ? 0L : static_cast<long>(used));
}

void CaliChangeFunction::_CaliInfoUpdateNote() {
  const std::string barcode = Text("CalibrationInformation|Barcode");
  const int left = DaysOf(Int("CalibrationInformation|RemainDaysOpen", 0));
  int last = Int("CaliInfoUpdateNote|CurrentCaliRemainDay", 0);
  const int abnormal = Int("CaliOutAbnormal", 0);
  const int index = Int("CaliInfoUpdateNote|currentIndex", 0);
  std::string note = get_current_time();
  if (abnormal < 1) {
    if (last == left) return;
    note += " UpdateCali:" + std::to_string(left);
    last = left;
  } else {
    // One note per abnormal episode.
    if (last < 0) return;
    note += " UpdateCali:CaliOutAbnormal ";
    // -1 marks the episode as noted, so later calls return early until _LoadCaliOver sets the node
    // to 0; the new pack's day count then differs from 0 and is noted.
    last = -1;
  }
  // The index names the slot written now. After 29 comes 1, so the notes wrap over slots 1 to 29,
  // and slot 0 is written just when the index is missing or 0.
  const int next = index + 1 >= 30 ? 1 : index + 1;
  Writes()
      .Set("CaliInfoUpdateNote|Barcode", barcode)
      .Set("CaliInfoUpdateNote|CurrentCaliRemainDay", static_cast<long>(last))
      .Set("CaliInfoUpdateNote|CaliNote" + std::to_string(index), note)
      .Set("CaliInfoUpdateNote|currentIndex", static_cast<long>(next));
}

// ---------------------------------------------------------------------------
// The change

void CaliChangeFunction::_LoadMainUI() {
  if (Demo()) return PostText(kMsgScreen, kMainUIDemo);
  function::SampleFunction::SampleTypeInit();
  PostText(kMsgScreen, kMainUI);
}

void CaliChangeFunction::_QueryDoorClose() {
  if (Int("CardInsert", 0) != 0) return Box("CardOutandChangeCaliOnceagain");
  _m_iCaliState = 1;
  _m_iFailCnt = 0;
  // Kept before a scan can replace the node: a failed change puts this barcode back.
  _m_strLastBarcode = Text("CalibrationInformation|Barcode");
  Post(kMsgChanging);
  Post(kMsgBusy);
  Post(kMsgInsertQuery, {4});
}

void CaliChangeFunction::_ProcessDoorOpen() {
  // Read before the write below, so that a door already on record as open does not report its
  // error again; the first door-open report since start is passed on regardless.
  const int was = Int("CaliDoorOpenAbnormal", 0);
  if (!Demo()) {
    // The flag has to be stored before _ProcessCaliOut is called below; with the door still on
    // record as closed, that call would only postpone the report again.
    Writes().Set("CaliDoorOpenAbnormal", "1");
    if (_m_iCalPackOutFlag) {
      // The pack-out report that came before the door was reported open.
      _m_iCalPackOutFlag = 0;
      _ProcessCaliOut();
    }
  }
  if (_m_iCaliState == 0) {
    if (was == 0 || g_firstDoorOpen) PostError(kDoorOpened);
  } else if (_m_iCaliState == 1) {
    if (Int("CardInsert", 0) != 0) {
      _m_iCaliState = 0;
      PostError(kDoorOpened);
      Post(kMsgRefresh);
      Post(kMsgIdle);
      _LoadMainUI();
      return;
    }
    _m_iCaliState = 2;
    Post(kMsgInsertQuery, {3});
  }
  g_firstDoorOpen = false;
}

void CaliChangeFunction::_ProcessCaliOut() {
  // A pack-out report is held back while the door is not on record as open, until _ProcessDoorOpen
  // replays it. The first pack report after start and those of a demonstration session are handled
  // at once.
  if (!Demo() && _m_iPowerUpFlat == 0 && Int("CaliDoorOpenAbnormal", 0) == 0) {
    // Handled with the next door-open report.
    _m_iCalPackOutFlag = 1;
    return;
  }
  _m_iPowerUpFlat = 0;
  _m_iCalPackInsert = 0;
  const int wasOut = Int("CaliOutAbnormal", 0);
  Writes().Set("CaliOutAbnormal", "1");
  const bool first = g_firstPackOut;
  g_firstPackOut = false;
  if (_m_iCaliState == 0) {
    if ((wasOut == 0 || first) && !Demo()) PostError(kPackRemoved);
    DisplayCalInfo();
  } else if (_m_iCaliState == 2) {
    _m_iCaliState = 3;
    _LoadSwipeUI();
  } else if (_m_iCaliState == 6) {
    // The new pack came out again before the door was closed.
    _m_iCaliState = 0;
    if (!Demo()) Writes().Set("CalibrationInformation|Barcode", _m_strLastBarcode);
    Box("CaliChangeFail");
    Post(kMsgRefresh);
    Post(kMsgIdle);
    _LoadMainUI();
  }
}

// Drops a pack-out report that is still waiting. CaliOutAbnormal is left as it is: outside a
// change a pack that is put back keeps its removed flag, which _LoadCaliOver clears when a change
// completes.
void CaliChangeFunction::_ProcessCaliIn() {
  _m_iPowerUpFlat = 0;
  _m_iCalPackInsert = 1;
  _m_iCalPackOutFlag = 0;
  switch (_m_iCaliState) {
    case 2: _LoadRemovePackUI(); break;
    case 5:
      _m_iCaliState = 6;
      Screen("CloseCover");
      break;
    case 3:
      // The old pack went back in while the new barcode was awaited.
      _m_iCaliState = 0;
      Post(kMsgIdle);
      _LoadMainUI();
      break;
    default: DisplayCalInfo(); break;
  }
}

void CaliChangeFunction::_ProcessDoorClose() {
  if (!Demo()) Writes().Set("CaliDoorOpenAbnormal", "0");
  switch (_m_iCaliState) {
    case 1: _LoadOpenCoverUI(); break;
    case 6:
      _m_iCaliState = 7;
      _LoadCaliOver();
      break;
    case 2:
      // Closing the door with the old pack still in place abandons the change; the CloseCover
      // screen shown by CancelRemovePackCB leads here.
      _m_iCaliState = 0;
      Post(kMsgIdle);
      _LoadMainUI();
      break;
    default: break;
  }
}

void CaliChangeFunction::_ScanBarcode() { Post(kMsgScanRequest, {static_cast<unsigned char>(Demo() ? 10 : 0), 2}); }

void CaliChangeFunction::_LoadSwipeUI() {
  Screen("SwipeCalibration");
  DisplayCalInfo();
  _ScanBarcode();
}

void CaliChangeFunction::_LoadInsertPackUI() {
  if (_m_iCaliState != 4) return;
  _m_iCaliState = 5;
  Screen("InsertPack");
}

void CaliChangeFunction::_LoadCloseCoverUI() {
  if (_m_iCaliState == 2 || _m_iCaliState == 6) Screen("CloseCover");
}
void CaliChangeFunction::_LoadRemovePackUI() { Screen("RemovePack"); }
void CaliChangeFunction::_LoadOpenCoverUI() { Screen("OpenCover"); }

void CaliChangeFunction::_SendBarcode() {
  const std::string barcode = Text("CalibrationInformation|Barcode");
  // A pack barcode needs at least 32 characters with '0' or '1' as the 32nd; a shorter one fails
  // the size test before index 31 is read.
  if (barcode.size() > 31 && (barcode[31] == '0' || barcode[31] == '1')) {
    if (_m_iCaliState == 3 || _m_iCaliState == 4) {
      _m_iCaliState = 4;
      Post(kMsgMeasureType, {9});
    }
    return;
  }
  // Not a failed attempt: the operator may scan again.
  Box("UnsupportedCaliBarcode");
}

std::string CaliChangeFunction::BarcodeErrorText(unsigned char scanned, unsigned char expected) {
  static const char* const kNames[] = {"ErrorBarcode", "TestCartridge", "CalibrantFluidPack", "BGControlLiquid",
                                       "HCTControlLiquid"};
  // The top bit is not part of the kind: 0x82 becomes 2, CalibrantFluidPack. A value still above 4
  // has no name in the table.
  scanned &= 0x7F;
  expected &= 0x7F;
  if (scanned > 4 || expected > 4) return Tr("BarcodeUnrecognized");
  std::string text = Tr("BarcodeScanError");
  // In the translated text XXX stands for the expected kind and xxx for the scanned one; a
  // translation that lacks either mark gives the generic text.
  const size_t upper = text.find("XXX");
  const size_t lower = text.find("xxx");
  if (upper == std::string::npos || lower == std::string::npos) return Tr("BarcodeUnrecognized");
  // The later mark first, so the earlier position stays right.
  const std::string expectedName = Tr(kNames[expected]);
  const std::string scannedName = Tr(kNames[scanned]);
  if (upper > lower) {
    text.replace(upper, 3, expectedName);
    text.replace(lower, 3, scannedName);
  } else {
    text.replace(lower, 3, scannedName);
    text.replace(upper, 3, expectedName);
  }
  return text;
}

// Must be called before _CheckFailCnt raises the count: during a change, a count of 0 returns the
// id as given and a count of 1 returns the last-attempt form. An id that is not in the table
// passes unchanged.
std::string CaliChangeFunction::AttemptText(const std::string& id) {
  // Each refusal that asks for another pack, and its form for the last attempt:
  // the failure box comes right after it, and no other pack is taken.
  static const char* const kLast[][2] = {
      {"SwipeCaliAgainForBeUsed", "CaliRefusedForBeUsed"}, {"SwipeCaliAgainForOverdue", "CaliRefusedForOverdue"},
      {"Error61", "CaliRefusedError61"},                   {"ErrHint22", "CaliRefusedErrHint22"},
      {"UnsupportedCaliBarcode", "CaliRefusedUnsupported"}, {"SwipeCaliAgainForChecksum", "CaliRefusedChecksum"},
  };
  // As _CheckFailCnt counts: the second failed attempt of a change ends it.
  if (_m_iCaliState == 0 || _m_iFailCnt + 1 < 2) return id;
  for (const auto& pair : kLast)
    if (id == pair[0]) return pair[1];
  return id;
}

void CaliChangeFunction::_ProcessBarcodeErr(const unsigned char* data, unsigned int length) {
  if (length < 2) return;
  // The low byte comes first: 5004 is 0x138C, sent as 0x8C and 0x13. Read as a {scanned, expected}
  // pair these would be 12 and 19, beyond the known kinds, so the two readings do not collide.
  if ((data[0] | (data[1] << 8)) == kChecksumError) {
    // Its own text, not the generic "scan again": the scan is spent, and
    // only Scan asks for the pack again.
    Box(AttemptText("SwipeCaliAgainForChecksum"));
  } else {
    BoxText(BarcodeErrorText(data[0], data[1]));
  }
  _CheckFailCnt();
}

void CaliChangeFunction::_ProcessBoardErr(const unsigned char* data, unsigned int length) {
  if (_m_iCaliState == 4) {
    // The code sits in bytes 1 and 2, low byte first; a shorter message gives 0, and _LoadFailUI
    // then picks its text without it.
    _m_iErrCodes = length >= 3 ? (data[1] | (data[2] << 8)) : 0;
    if (!Demo()) {
      _m_iCalRemainDaysAfterFactory = 0;
      // The node is needed as well as the static, because QueryCalInfo, called through
      // _CheckCaliValid, reloads the static from it. The 0 makes CheckCalInfoValid return 3 and
      // takes _LoadFailUI past its used-pack text to the board codes.
      Writes().Set("CalibrationInformation|RemainDay", "0");
    }
    _CheckCaliValid();
    return;
  }
  if (Demo()) return;
  const int minutes = Int("CalibrationInformation|RemainDaysOpen", 0);
  const int abnormal = Int("CaliOutAbnormal", 0);
  std::string id;
  if (minutes < 1) {
    id = "CalPackInvalidForOverdue";
  } else if (abnormal < 1) {
    // The pack is no longer trusted: treated as expired.
    id = "CalPackInvalidForOverdue";
    Writes().Set("CalibrationInformation|RemainDaysOpen", "0");
  } else {
    id = "CalPackInvalidForRemoved";
  }
  PostText(kMsgStatusText, Tr(id));
  YOZ::CYozMessageCenter::SendMessage(kMsgBoardErrors, length,
                                      length ? reinterpret_cast<char*>(const_cast<unsigned char*>(data)) : nullptr);
}

void CaliChangeFunction::_CheckCaliValid() {
  if (Demo()) {
    // No board check of a demonstration pack.
    if (_m_iCaliState != 3 && _m_iCaliState != 4) return;
    Post(kMsgDemoPackPassed);
    _m_iCaliState = 4;
    _LoadInsertPackUI();
    return;
  }
  QueryCalInfo();
  const std::string barcode = Text("CalibrationInformation|Barcode");
  if (window::win != nullptr) {
    Fl_Box* shown = window::win->children() > 1 ? dynamic_cast<Fl_Box*>(window::win->child(1)) : nullptr;
    if (shown == nullptr || _m_iCaliState != 4) {
      // Pack data outside the barcode check only refresh the status text.
      DisplayCalInfo();
      return;
    }
    // copy_label keeps its own copy; label would hold a pointer into the local string, which ends
    // with this call.
    shown->copy_label(barcode.c_str());
  }
  if (CheckCalInfoValid() == 0) return _LoadInsertPackUI();
  _LoadFailUI();
  _CheckFailCnt();
}

void CaliChangeFunction::_LoadFailUI() {
  if (_m_iCaliState != 4) return;
  // SwipeCalibration stays: the operator may scan again.
  _m_iCaliState = 3;
  // Days still left mean that the pack was refused for its uses or its open life, as happens with
  // a pack the register already knows, whose uses QueryCalInfo sets to 0.
  if (_m_iCalRemainDaysAfterFactory >= 1) return Box(AttemptText("SwipeCaliAgainForBeUsed"));
  // The fallback of -1 keeps a missing node apart from a stored 0: the stored 0 gives the
  // unsupported text, the missing one the overdue text.
  const int open = Int("CalibrationInformation|OpenMaxDays", -1);
  if (_m_iErrCodes == 61) {
    _m_iErrCodes = 0;
    return Box(AttemptText("Error61"));
  }
  if (_m_iErrCodes == 22) {
    _m_iErrCodes = 0;
    return Box(AttemptText("ErrHint22"));
  }
  Box(AttemptText(open == 0 ? "UnsupportedCaliBarcode" : "SwipeCaliAgainForOverdue"));
}

void CaliChangeFunction::_CheckFailCnt() {
  // Pack data outside a change never end one.
  if (_m_iCaliState == 0) return;
  // The first failure leaves the count at 1 and the change goes on; the second reaches 2 and ends
  // it.
  if (++_m_iFailCnt < 2) return;
  _m_iCaliState = 0;
  _m_iFailCnt = 0;
  if (!Demo()) {
    // The old pack is back on record, flagged as removed.
    Writes()
        .Set("CaliOutAbnormal", "1")
        .Set("CaliDoorOpenAbnormal", "1")
        .Set("CalibrationInformation|Barcode", _m_strLastBarcode);
  }
  Box("CaliChangeFail");
  Post(kMsgRefresh);
  Post(kMsgIdle);
  _LoadMainUI();
}

int CaliChangeFunction::OpenMinutes(int days, int open) {
  // The expiry comes first: with an open life of 30 days, 10 days left give 14400 minutes and 100
  // days left give 43200. With an open life of 0 the days decide, up to the default: 12 days give
  // 17280 minutes, 100 days give 43200.
  if (days >= 0 && days < open) return days * kMinutesPerDay;
  if (open >= 1 && open <= 500) return open * kMinutesPerDay;
  if (days > 29 || days < 0) return kDefaultOpenMinutes;
  return days * kMinutesPerDay;
}

bool CaliChangeFunction::_SaveCaliNote() {
  TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
  std::string op;
  widget::LogInSession::get_current_opr(op);
  // The event is handed over through the NoteDB nodes, since Note_insert takes no arguments; they
  // are complete and saved before the call.
  temp->LockedSave(true);
  temp->SetStringNodeValue("NoteDB|Date", get_current_time());
  temp->SetStringNodeValue("NoteDB|OperatorID", op);
  temp->SetNumericalNodeValue<int>("NoteDB|Event", 4);
  temp->LockedSave(false);
  temp->SaveFile();
  return database::NoteDatabase::Note_insert();
}

void CaliChangeFunction::_PackNotRecorded() {
  _m_iCaliState = 0;
  _m_iFailCnt = 0;
  // As after a failed change: the old pack back on record, flagged as
  // removed, so that no run takes a pack the register does not know.
  Writes()
      .Set("CaliOutAbnormal", "1")
      .Set("CaliDoorOpenAbnormal", "1")
      .Set("CalibrationInformation|Barcode", _m_strLastBarcode);
  Box("PackNotRecorded", WarningWidget::kError);
  Post(kMsgRefresh);
  Post(kMsgIdle);
  _LoadMainUI();
}

void CaliChangeFunction::_LoadCaliOver() {
  if (_m_iCaliState != 7) return;
  _m_iCaliState = 0;
  bool eventStored = true;
  if (!Demo()) {
    const std::string barcode = Text("CalibrationInformation|Barcode");
    // Recorded first: a pack the register does not hold would come back
    // later as new, with every use again.
    if (!database::CaliDatabase::Cali_insert(barcode, _m_iCalRemainTimes, _m_iCalRemainDaysAfterFactory))
      return _PackNotRecorded();
    // A failure here does not undo the change, since the pack is already registered; it is
    // remembered and shown in a second box after the success box.
    eventStored = _SaveCaliNote();
    Writes()
        .Set("CaliOutAbnormal", "0")
        .Set("CaliDoorOpenAbnormal", "0")
        .Set("CaliInfoUpdateNote|currentIndex", 1L)
        .Set("CaliInfoUpdateNote|CurrentCaliRemainDay", 0L);
    const int open = Int("CalibrationInformation|OpenMaxDays", 0);
    const int fresh = Int("CalibrationInformation|RemainTimes", 0);
    // Taken from the days loaded during the pack check, so the expiry still limits the new open
    // life. The uses start from RemainTimes, the figure of a fresh pack.
    const int minutes = OpenMinutes(_m_iCalRemainDaysAfterFactory, open);
    const long now = Now();
    Writes()
        .Set("CalibrationInformation|ChangeCalTime", now)
        .Set("CalibrationInformation|ShutDownTime", now)
        .Set("CalibrationInformation|RemainDaysOpen", static_cast<long>(minutes))
        .Set("CalibrationInformation|RemainTimesOpen", static_cast<long>(fresh))
        .Set("CalibrationInformation|SysCleanFlag", 0L);
  }
  // The previous pack's notes are overwritten, in a demonstration session too. Outside one the
  // index was set back to 1 above, so the new pack's first note goes into slot 1.
  for (int i = 1; i <= 30; ++i) Writes().Set("CaliInfoUpdateNote|CaliNote" + std::to_string(i), "unwritten");
  Box("CaliChangeSucceed", WarningWidget::kSuccess);
  if (!eventStored) Box("PackEventNotStored", WarningWidget::kWarn);
  Post(kMsgRefresh);
  Post(kMsgIdle);
  _LoadMainUI();
}

// ---------------------------------------------------------------------------
// Screen buttons

void CaliChangeFunction::ScanCalBarcodeCB(Fl_Widget*, void*) { _ScanBarcode(); }

void CaliChangeFunction::CancelOpenDoorCB(Fl_Widget*, void*) {
  _m_iCaliState = 0;
  Post(kMsgIdle);
  _LoadMainUI();
}

void CaliChangeFunction::CancelSwipCaliCB(Fl_Widget* w, void* data) { CancelOpenDoorCB(w, data); }

void CaliChangeFunction::CancelRemovePackCB(Fl_Widget*, void*) {
  // Closing the door then ends the change.
  if (_m_iCaliState == 2) _LoadCloseCoverUI();
}
