// Run control and the report parsers of the measuring-board link. Every parser
// reads only the bytes it was handed: a field beyond the report's data is
// skipped, never read (the board is an outside peer).
#include <cstdio>
#include <cstring>
#include <string>

#include "AnalogBoardCodec.h"
#include "AnalogBoardModule.h"
#include "BarcodeRules.h"
#include "CYozSingleton.h"
#include "DebugModule.h"
#include "HostFile.h"
#include "LinkMessageIds.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace device {
namespace analog {

namespace {

using YOZ::shortcuts::Post;
using YOZ::shortcuts::PostBytes;
using YOZ::shortcuts::PostText;

using YOZ::shortcuts::Sample;

// One report reaches the file in one write: saving is held while its values
// are set.
class DocBatch {
 public:
  // Lives in a block of its own in most handlers, so that the values are stored and saved before
  // the messages that announce them are posted.
  DocBatch() : doc_(Sample()) { doc_->LockedSave(true); }
  ~DocBatch() {
    // The hold has to be released before SaveFile, which does the single write for the whole
    // batch.
    doc_->LockedSave(false);
    // The values stay in force in memory (a lock-out still refuses runs) and
    // reach the file with the next save that succeeds.
    if (!doc_->SaveFile()) std::fprintf(stderr, "instrument state: report not saved; held in memory\n");
  }
  void Text(const std::string& path, const std::string& v) { doc_->SetStringNodeValue(path, v); }
  void Int(const std::string& path, int v) { doc_->SetNumericalNodeValue<int>(path, v); }

 private:
  SampleData* doc_;
};

// The QC types as one group; _start_measure tests for the same five.
bool IsQc(int t) { return t == 2 || t == 3 || t == 4 || t == 7 || t == 8; }

// Workflow step messages by measure type; 0 where a type has none.
enum Step { kPack, kStarted, kCalibrating, kSampling, kMeasuring, kStateAnswer, kCancelled, kCancelledCaliFail };

int StepMessage(Step step, int type) {
  // Rows follow the order of Step and columns the grouping noted below, so a new step needs its
  // row at the same position. kSampling for type 7 reads row 3, column 1 and gives 92.
  static const int table[8][5] = {
      // type 1, types 2/7, types 3/8, type 4, type 5
      {55, 85, 101, 117, 0},   {58, 90, 106, 120, 131}, {59, 91, 107, 121, 0},  {61, 92, 108, 122, 0},
      {62, 93, 109, 123, 0},   {56, 86, 102, 118, 0},   {54, 83, 99, 115, 129}, {0, 84, 100, 116, 0},
  };
  int col;
  switch (type) {
    case 1: col = 0; break;
    case 2: case 7: col = 1; break;
    case 3: case 8: col = 2; break;
    case 4: col = 3; break;
    case 5: col = 4; break;
    // Types 0, 6 and 9 have no workflow steps and get 0, which PostStep does not post.
    default: return 0;
  }
  return table[step][col];
}

void PostStep(Step step, int type) {
  int id = StepMessage(step, type);
  if (id) Post(id);
}

const char* ProcedureName(int type) {
  switch (type) {
    case 1: return "Sample";
    case 2: case 7: return "Liquid";
    case 3: case 8: return "Calver";
    case 4: return "Proficiency";
    case 5: return "Simulator";
    // The caller, _ProcessMeasureStartAck, asks only for types that have a name, so null does not
    // reach SetCurrentProceduce.
    default: return nullptr;
  }
}

// "YYYY-MM-DD hh:mm:ss", digits where digits belong.
bool StoredDateTime(const std::string& t) {
  // Each d stands for a digit and every other character must match exactly. Only the shape is
  // checked: a month of 99 passes, while a slash or a dot does not, which is what matters for a
  // file name.
  static const char kForm[] = "dddd-dd-dd dd:dd:dd";
  if (t.size() != sizeof kForm - 1) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    if (kForm[i] == 'd' ? (t[i] < '0' || t[i] > '9') : t[i] != kForm[i]) return false;
  }
  return true;
}

void AppendProtocol(const std::string& text) {
  AppendProtocolSection(text);
}

}  // namespace

// ---------------------------------------------------------------------------
// Run control

void AnalogBoardModule::_analyze_response(const unsigned char* d, int n) {
  if (n < 1) return;
  // An acknowledgement carries the number of the command it confirms. Each step below reacts to
  // the one command it waits for and ignores the rest.
  const unsigned char c = d[0];
  if (c == 0x05) {
    if (_cancel_measure_flag) {
      // The state is reset before the workflow hears of the cancel, while _measure_type is kept
      // because it selects the message.
      _analog_state = 0;
      _cancel_measure_flag = 0;
      _cancel_measure_process();
    } else {
      _ProcessMeasureStartAck();
    }
    return;
  }
  const int type = _measure_type;
  switch (_analog_state) {
    case 0:
      if (c != 0x01) break;
      if (type == 1 || IsQc(type) || type == 9) {
        _analog_state = 1;
        std::string barcode;
        Sample()->GetStringNodeValue("CalibrationInformation|Barcode", barcode);
        // A pack barcode already on record is sent at once, so the pack need not be scanned again.
        // With none stored, the run waits in state 1 for bus message 178.
        if (!barcode.empty()) _send_barcode(0x02, barcode.data(), static_cast<int>(barcode.size()));
      } else if (type == 5 || type == 6) {
        // These types need no pack or cartridge. They ask for the instrument state instead, and
        // _analyze_instrument_state handles the answer.
        _analog_state = 1;
        _send_query_instrument_state();
      }
      break;
    case 5:
      if (c == 0x04 && type == 1) {
        // The state must be 6 before _start_measure is called, since that is the only state from
        // which it starts a sample.
        _analog_state = 6;
        _start_measure();
      }
      break;
    case 10:
      // State 10 follows the measurement result. The acknowledged patient data leads to 11, where
      // the calculated results are awaited; an acknowledged history sample switches to the path
      // through 20 and 21.
      if (c == 0x06 && type == 1) {
        _analog_state = 11;
      } else if (c == 0x08) {
        _analog_state = 20;
        _send_patient_info();
      }
      break;
    case 19:
      if (c == 0x08) {
        // The board has the history sample; it now needs the patient data before it can calculate.
        // The acknowledgement of that command moves 20 to 21.
        _analog_state = 20;
        _send_patient_info();
      }
      break;
    case 20:
      if (c == 0x06) _analog_state = 21;
      break;
    default:
      break;
  }
}

void AnalogBoardModule::_ProcessMeasureStartAck() {
  {
    // An empty name makes the next raw frame choose a new file. The mutex covers the name, and the
    // block releases it before anything is posted.
    std::lock_guard<std::mutex> lock(RawDataMutex());
    strOriDataSaveFile.clear();
  }
  const int type = _measure_type;
  if ((type == 1 && _analog_state == 6) || (IsQc(type) && _analog_state == 13) || (type == 5 && _analog_state == 17)) {
    // All three kinds of run meet in state 2 and separate again by type in
    // _analyze_instrument_state. An acknowledgement in another state starts nothing.
    _analog_state = 2;
    SetCurrentProceduce(ProcedureName(type));
    PostStep(kStarted, type);
  }
}

void AnalogBoardModule::_cancel_measure_process() {
  const int type = _measure_type;
  // A cancel after a failed calibration has its own message for QC types and none for the others.
  // The flag is cleared in both cases, so it cannot colour a later cancel.
  if (_cali_fail_flag) {
    _cali_fail_flag = 0;
    if (IsQc(type)) PostStep(kCancelledCaliFail, type);
  } else {
    PostStep(kCancelled, type);
  }
}

void AnalogBoardModule::_analyze_instrument_state(const unsigned char* d, int n) {
  if (n < 3) return;  // without the state code the report says nothing
  // Bytes 0 and 1 are a little-endian word and byte 2 is the state code. The word is what the
  // workflow receives in the first case.
  const unsigned w = GetU16LE(d);
  const int s = d[2];
  const int type = _measure_type;
  switch (s) {
    case 0:
      if (_analog_state == 3) {
        if (type == 1 || IsQc(type)) PostBytes(StepMessage(kStateAnswer, type), d, 2);
      } else if (type == 5 || type == 6) {
        PostBytes(type == 5 ? 130 : 138, d, 2);
        if (w != 0) _analog_state = 0;
      }
      break;
    case 3:
      // During a run the codes come as 3, 2, 1, each accepted only from the state the one before
      // it left. A sample goes 2, 7, 8, 9 and a QC run 2, 14, 15, 16, so a repeated code posts
      // nothing twice.
      if (type == 1 && _analog_state == 2) {
        _analog_state = 7;
        Post(59);
      } else if (IsQc(type) && _analog_state == 2) {
        _analog_state = 14;
        PostStep(kCalibrating, type);
      }
      break;
    case 2:
      if (type == 1 && _analog_state == 7) {
        _analog_state = 8;
        Post(61);
        // This comes back to AnalogBoardModule::ThreadMessageHandle, which sends the factors
        // through _SendKBInfo.
        Post(185);  // the correction factors go to the board next
      } else if (IsQc(type) && _analog_state == 14) {
        _analog_state = 15;
        PostStep(kSampling, type);
      }
      break;
    case 1:
      if (type == 1 && _analog_state == 8) {
        _analog_state = 9;
        Post(62);
      } else if (IsQc(type) && _analog_state == 15) {
        _analog_state = 16;
        PostStep(kMeasuring, type);
      }
      break;
    case 4:
      // Posted whatever the type or state, and the run state is left alone.
      Post(146);
      Post(213);
      break;
    default:
      break;
  }
}

void AnalogBoardModule::_CTRL_ProcessCardInsert() {
  const int type = _measure_type;
  // The three cases where a card is expected come first. QC and type 5 request the start through
  // message 176, and the state has to be set before it is handled. A sample stops in state 5 until
  // the blood type is acknowledged.
  if (IsQc(type) && _analog_state == 12) {
    _analog_state = 13;
    Post(176);
    return;
  }
  if (type == 1 && _analog_state == 4) {
    _analog_state = 5;
    Post(57);
    return;
  }
  if (type == 5 && _analog_state == 1) {
    _analog_state = 17;
    Post(176);
    return;
  }
  // From here on the card was not expected. An empty operator name means that nobody is logged in.
  std::string opr;
  widget::LogInSession::get_current_opr(opr);
  StateHook demoState = s_demo_state;
  // During a running demonstration, with no measuring run under way, the card belongs to the
  // demonstration and no restart box appears.
  if ((type == 0 || type == 6 || type == 9) && opr == "demo" && demoState && demoState() == 2) {
    Post(72);
    return;
  }
  const bool loggedIn = !opr.empty();
  static const char kNoScan[2] = {barcode::REQ_NONE, barcode::KIND_NONE};
  // State and type are cleared before anything is posted, so nothing that follows still acts on
  // the old run.
  if (loggedIn && type != 0) {
    _analog_state = 0;
    _measure_type = 0;
    // The run is dropped, and the scan it asked for with it, before the box
    // below comes up: no card scanned from now on goes out for it.
    PostBytes(linkmsg::SCAN_REQUEST, kNoScan, 2);
    if (NoticeHook reset = s_sample_type_reset) reset();
    PostText(50, "/home/quvo/etc/GUIxml/Sample/MainUI.xml");
    Post(172);
  }
  // The demonstration asks the board for no run: a scan its Scan Card left
  // with the scanner ends the same way, or a card read under the box would
  // take the demonstration on to its insert screen.
  if (type == 0 && opr == "demo") PostBytes(linkmsg::SCAN_REQUEST, kNoScan, 2);
  if (loggedIn) {
    Post(151);
    Post(150);
  }
  // Shown for every unexpected card, even when nobody is logged in and nothing was reset.
  PostText(199, "RestartPopupCard");
}

void AnalogBoardModule::_CTRL_ProcessCardRemove() {
  const int type = _measure_type;
  const int s = _analog_state;
  // Removal ends a run only before it has started: while QC waits for the card in 12, a sample in
  // 4, 5 or 6, or type 5 in 1. In other states the card's removal changes nothing here.
  if ((IsQc(type) && s == 12) || (type == 1 && (s == 4 || s == 5 || s == 6)) || (type == 5 && s == 1)) {
    _analog_state = 0;
    _measure_type = 0;
    Post(54);
  }
}

void AnalogBoardModule::_CTRL_ProcessDoorOpen() { Post(140); }
void AnalogBoardModule::_CTRL_ProcessDoorClose() { Post(145); }

// ---------------------------------------------------------------------------
// Measurement reports

void AnalogBoardModule::_analyze_measure_result(const unsigned char* d, int n) {
  {
    DocBatch b;
    // A value is taken only when all four of its bytes arrived: 20 bytes give five values, and 22
    // bytes still give five. The remaining nodes keep what they held.
    for (int i = 0; i < 13 && 4 * i + 4 <= n; ++i)
      b.Text("MeasureResult|" + measure_para[i] + "|Result", ResultText(GetFloatLE(d + 4 * i), "%.8f"));
  }
  const int type = _measure_type;
  // data is the message that carries the values and end the one that closes a QC run. A sample has
  // no end message, because its calculated results are still to come.
  int data = 0, end = 0;
  switch (type) {
    case 1: data = 68; break;
    case 2: case 7: data = 97; end = 94; break;
    case 3: case 8: data = 113; end = 110; break;
    case 4: data = 127; end = 124; break;
    // Other types have their values stored but post nothing and change no state.
    default: return;
  }
  PostBytes(data, d, n);
  // A sample moves on to 10 to wait for the patient data, while a QC run is finished and returns
  // to 0. The values were posted first, so the workflow has them before it hears of the step.
  if (type == 1 && _analog_state == 9) {
    _analog_state = 10;
    Post(64);
  } else if (end && _analog_state == 16) {
    _analog_state = 0;
    Post(end);
  }
}

void AnalogBoardModule::_analyze_calculate_result(const unsigned char* d, int n) {
  {
    DocBatch b;
    for (int i = 0; i < 24 && 4 * i + 4 <= n; ++i)
      b.Text("CalculateResult|" + calculate_para[i] + "|Result", ResultText(GetFloatLE(d + 4 * i), "%.3f"));
  }
  if (_measure_type != 1) return;
  // State 11 ends a live sample, whose protocol data is saved first. State 21 ends a history
  // sample, which posts 81 and saves no protocol data. A repeated report finds state 0 and only
  // refreshes the stored values.
  if (_analog_state == 11) {
    SaveProtocolData(reinterpret_cast<const char*>(d), n, strProtocolDataTempFile, 2);
    _analog_state = 0;
    Post(65);
  } else if (_analog_state == 21) {
    _analog_state = 0;
    Post(81);
  }
}

void AnalogBoardModule::_analyze_measure_realtime_result(const unsigned char* d, int n) {
  {
    DocBatch b;
    // Two leading bytes come before the floats: with n = 10 the values at offsets 2 and 6 fit, and
    // a third does not.
    for (int i = 0; i < 13 && 2 + 4 * i + 4 <= n; ++i)
      b.Text("MeasureResult|" + measure_para[i] + "|Result", ResultText(GetFloatLE(d + 2 + 4 * i), "%.3f"));
  }
  // The message carries only the two leading bytes; the values themselves are in the document by
  // then.
  if (_measure_type == 1 && _analog_state == 9 && n >= 2) PostBytes(63, d, 2);
}

void AnalogBoardModule::_analyze_temperature_presure(const unsigned char* d, int n) {
  DocBatch b;
  char buf[48];
  // Each field has its own length test, so a report cut after four bytes still updates the
  // temperature.
  if (n >= 4) {
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(GetFloatLE(d)));
    b.Text("Environment|AnalogBoard|Temperature", buf);
  }
  if (n >= 8) {
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(GetFloatLE(d + 4)));
    b.Text("Environment|AnalogBoard|Pressure", buf);
  }
}

void AnalogBoardModule::_analyze_environment_status(const unsigned char* d, int n) {
  // The first eight bytes have the layout of the temperature report, so its parser takes them. Its
  // batch has closed by the time b opens, so the two holds on saving do not overlap.
  _analyze_temperature_presure(d, n);
  DocBatch b;
  char buf[48];
  if (n >= 12) {
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(GetFloatLE(d + 8)));
    b.Text("Environment|AnalogBoard|Heater1", buf);
  }
  if (n >= 16) {
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(GetFloatLE(d + 12)));
    b.Text("Environment|AnalogBoard|Heater2", buf);
  }
}

void AnalogBoardModule::_analyze_electrode_order(const unsigned char* d, int n) {
  AppendProtocol(ElectrodeOrderText(d, n));
}

void AnalogBoardModule::_analyze_ori_result(unsigned char* body, int n) {
  if (body == nullptr || n < 2) return;
  {
    std::lock_guard<std::mutex> lock(RawDataMutex());
    // The first raw frame after a start chooses the file name, and later frames keep it until
    // _ProcessMeasureStartAck clears it.
    if (strOriDataSaveFile.empty()) {
      if (measure_start_time.size() < 12) measure_start_time = get_current_time();
      // The start time names a file: only the stored date-time form may.
      std::string stamp = StoredDateTime(measure_start_time) ? measure_start_time : get_current_time();
      strOriDataSaveFile = RawDataFileName(_measure_type, stamp);
    }
  }
  // A rejected frame is neither saved nor passed to the PC tool, though _analyze_cmd still
  // acknowledges it.
  if (!RawFrameAccepted(body, n)) return;
  // Changed before saving and sending, so the file and the PC tool hold the same value.
  if (_measure_type == 5 && body[2] == 1) body[2] = 3;
  // The tag and the code are left out of the file; the PC tool below gets the whole body.
  SaveOriginalData(reinterpret_cast<const char*>(body + 2), n - 2);
  if (g_iLogUserLevel != 4) return;
  // The manufacturer's PC tool gets the raw frames too, marked as its data.
  body[0] = kToolTag;
  // Tested before _Measure_flag is consumed, so the header stays pending until there is a module
  // to send it.
  if (_debug_module == nullptr) return;
  if (_Measure_flag == 1) {
    _Measure_flag = 0;
    char header[14] = {};
    header[0] = static_cast<char>(kToolTag);
    header[1] = static_cast<char>(0x99);
    std::string id;
    YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue("SystemInfor|SystemID", id);
    // Two marker bytes and up to 12 characters of the ID fill the 14 bytes. A longer ID is cut,
    // and a shorter one leaves the zeros set above: 9 characters leave three.
    std::memcpy(header + 2, id.data(), id.size() < 12 ? id.size() : 12);
    _debug_module->SendOriginalDataToLabview(header, 14);
  }
  _debug_module->SendOriginalDataToLabview(reinterpret_cast<char*>(body), n);
}

// ---------------------------------------------------------------------------
// Information reports

void AnalogBoardModule::_analyze_insert(const unsigned char* d, int n) {
  if (n < 1) return;
  // The low bit is the new position and the bits above it name what moved. 0x03 gives k = 1 and f
  // = 1, a card put in; 0x02 is the card taken out, and 0x09 the door closed.
  const int k = d[0] >> 1;
  const int f = d[0] & 1;
  switch (k) {
    case 1:
      {
        DocBatch b;
        // Stored and saved before the handlers run, so whoever reacts to their messages reads the
        // current card position.
        b.Int("CardInsert", f);
      }
      if (f) {
        _CTRL_ProcessCardInsert();
      } else {
        Post(214);
        _CTRL_ProcessCardRemove();
      }
      break;
    case 3: Post(f ? 144 : 141); break;
    case 4:
      if (f)
        _CTRL_ProcessDoorClose();
      else
        _CTRL_ProcessDoorOpen();
      break;
    default: break;
  }
}

void AnalogBoardModule::_analyze_calibrate_result(const unsigned char* d, int n) {
  if (n < 1) return;  // no verdict at all: nothing to judge
  bool anyPass = false, anyFail = false;
  {
    DocBatch b;
    for (int i = 0; i < 13 && i < n; ++i) {
      // 1 is a pass and 2 a failure; any other value counts as neither but is stored all the same.
      b.Int("CalibrateResult|" + measure_para[i] + "|Result", d[i]);
      anyPass = anyPass || d[i] == 1;
      anyFail = anyFail || d[i] == 2;
    }
  }
  // One failed parameter is enough for this message, whereas the flag below needs a report without
  // a single pass. Results 1, 2 post 208 and leave the flag alone; results 2, 2 do both.
  if (anyFail) Post(208);
  const int type = _measure_type;
  int data = 0, failed = 0;
  switch (type) {
    case 1: data = 67; break;
    case 2: case 7: data = 96; failed = 95; break;
    case 3: case 8: data = 112; failed = 111; break;
    case 4: data = 126; failed = 125; break;
    default: break;
  }
  if (data) PostBytes(data, d, n);
  if (!anyPass) {
    // Kept for the cancel that may follow: _cancel_measure_process then reports a failed
    // calibration and not an ordinary cancel.
    _cali_fail_flag = 1;
    if (failed) Post(failed);
  }
}

void AnalogBoardModule::_analyze_simulator_result(const unsigned char* d, int n) {
  if (n < 1) return;
  const int pass = d[0] & 1;
  {
    DocBatch b;
    b.Int("SimulatorResult|Result", pass);
  }
  // State 2 means that a started simulator run was waiting for this result, which ends it with
  // 132. In any other state the result is announced with 133 and the state stays.
  if (_analog_state == 2) {
    _analog_state = 0;
    Post(132);
  } else {
    Post(133);
  }
  DocBatch b;
  // A failure is stored as 2, which _analyze_diagnose_result does not overwrite; a later pass here
  // sets it back to 0.
  b.Int("SimulatorLockout", pass ? 0 : 2);
}

void AnalogBoardModule::_analyze_calibration_info(const unsigned char* d, int n) {
  if (n < 1) return;
  CalPackInfo p = DecodeCalPack(d, n);
  {
    DocBatch b;
    b.Int("CalibrationInformation|RemainTimes", p.uses);
    b.Int("CalibrationInformation|RemainDay", p.remainDay);
    b.Int("CalibrationInformation|OpenMaxDays", p.openMaxDays);
  }
  Post(143);
  // The pack data is stored and announced in any state, but a run advances only while it waits for
  // its pack.
  if (_analog_state != 1) return;
  const int type = _measure_type;
  // A pack query has its answer now and leaves no run behind. The other types go on to 3, where
  // the cartridge is expected.
  if (type == 9) {
    _analog_state = 0;
    _measure_type = 0;
  } else if (type == 1 || IsQc(type)) {
    PostStep(kPack, type);
    _analog_state = 3;
  }
}

void AnalogBoardModule::_analyze_cartridge_info(const unsigned char* d, int n) {
  if (n < 1) return;
  CartridgeInfo c = DecodeCartridge(d, n);
  {
    DocBatch b;
    b.Int("CartridgeInformation|Type", c.type);
    // Fields the code did not carry are skipped, so their nodes keep the earlier value.
    if (c.hasRemainDay) b.Int("CartridgeInformation|RemainDay", c.remainDay);
    b.Text("CartridgeInformation|Lot2", c.lot2);
    if (c.hasManufacturer) b.Text("CartridgeInformation|Manufacturer", c.manufacturer);
    b.Int("CartridgeInformation|HumanOrAnimal", c.humanOrAnimal);
    b.Text("CartridgeInformation|CartridgeSerialNum", std::to_string(c.serial));
    b.Int("CartridgeInformation|CartridgeVersion", c.version);
    b.Int("CartridgeInformation|CartridgeCapacity", c.capacity);
  }
  const int type = _measure_type;
  if (c.humanOrAnimal == 1) {
    // A card for human use: this instrument does not run it.
    static const unsigned char kWrongCard[2] = {0x01, 0x01};
    int id = 0;
    switch (type) {
      case 1: id = 246; break;
      case 2: case 7: id = 248; break;
      case 3: case 8: id = 247; break;
      case 4: id = 249; break;
      default: break;
    }
    if (id) PostBytes(id, kWrongCard, 2);
    // Returning before the state changes leaves a run in 3, so another cartridge can still be
    // scanned.
    return;
  }
  if (_analog_state != 3) return;
  // Types 2 and 7, like 3 and 8, share most messages but have separate ones for this step.
  int id = 0;
  switch (type) {
    case 1: id = 250; break;
    case 2: id = 88; break;
    case 7: id = 87; break;
    case 3: id = 104; break;
    case 8: id = 103; break;
    case 4: id = 119; break;
    default: return;
  }
  Post(id);
  // In state 4 a sample waits for the card, and a QC run for the QC code that _analyze_QC_info
  // reads.
  _analog_state = 4;
}

void AnalogBoardModule::_analyze_QC_info(const unsigned char* d, int n) {
  if (n < 1) return;
  QCInfo q = DecodeQC(d, n);
  {
    DocBatch b;
    b.Int("QCInformation|Type", q.type);
    // Fields arrive in a fixed order, so the count of those present tells which nodes may be
    // written.
    if (q.fieldsPresent >= 2) b.Int("QCInformation|Level", q.level);
    if (q.fieldsPresent >= 3) b.Int("QCInformation|ExpireYear", q.expireYear);
    if (q.fieldsPresent >= 4) b.Int("QCInformation|ExpireMonth", q.expireMonth);
    char buf[64];
    for (int i = 0; i < q.limitsPresent; ++i) {
      std::snprintf(buf, sizeof buf, "%6.4f", static_cast<double>(q.low[i]));
      b.Text("QCInformation|" + measure_para[i] + "|Low", buf);
      std::snprintf(buf, sizeof buf, "%6.4f", static_cast<double>(q.high[i]));
      b.Text("QCInformation|" + measure_para[i] + "|High", buf);
    }
  }
  if (q.hasLot) {
    DocBatch b;
    b.Text("QCInformation|Lot", q.lot);
  }
  if (_analog_state != 4) return;
  switch (_measure_type) {
    case 2:
      // State 12, ready for the card, is reached only when the scanned material suits the run:
      // type 2 needs 1, type 7 needs 3, type 3 needs 2 and type 8 needs 4. On a mismatch the
      // message is still posted and the state stays 4, so another code can be scanned.
      if (q.type == 1) _analog_state = 12;
      Post(89);
      break;
    case 7:
      if (q.type == 3) _analog_state = 12;
      Post(89);
      break;
    case 3:
      if (q.type == 2) _analog_state = 12;
      Post(105);
      break;
    case 8:
      if (q.type == 4) _analog_state = 12;
      Post(105);
      break;
    // Type 4 accepts any material and posts no message for it.
    case 4: _analog_state = 12; break;
    default: break;
  }
}

void AnalogBoardModule::_analyze_module_version(const unsigned char* d, int n) {
  ModuleVersion m = DecodeModuleVersion(d, n);
  if (!m.ok) return;
  {
    DocBatch b;
    b.Text("BoardVersion|FrontBoard|HardWare", m.frontHardware);
    b.Text("BoardVersion|AnalogBoard|SoftWare", m.softwareFull);
    b.Text("BoardVersion|AnalogBoard|SoftWareDate", m.softwareDate);
    if (m.hasRevision) b.Text("BoardVersion|AnalogBoard|SoftWareSVN", m.revision);
    b.Text("BoardVersion|AnalogBoard|FrontBoardID", m.frontBoardId);
    if (!m.analogHardware.empty()) b.Text("BoardVersion|AnalogBoard|HardWare", m.analogHardware);
  }
  std::string stored;
  // The full version just stored is read back and replaced by its short form. The comparison
  // avoids a second file write when there is nothing to shorten.
  if (Sample()->GetStringNodeValue("BoardVersion|AnalogBoard|SoftWare", stored)) {
    std::string shortened = ShortenVersion(stored);
    if (shortened != stored) {
      DocBatch b;
      b.Text("BoardVersion|AnalogBoard|SoftWare", shortened);
    }
  }
  if (g_iLogUserLevel > 1) Post(261);
}

void AnalogBoardModule::_analyze_diagnose_result(const unsigned char* d, int n) {
  if (n < 1) return;
  // The high four bits name the check and the low four its result. 0x32 is check 3 with result 2:
  // message 265 carries the 2, and the lockout becomes 1 unless it already was 2.
  const int k = d[0] >> 4;
  const unsigned char r = d[0] & 0x0F;
  switch (k) {
    case 1: PostBytes(263, &r, 1); break;
    case 2: PostBytes(264, &r, 1); break;
    case 3: PostBytes(265, &r, 1); break;
    default: break;
  }
  // Checks 3 and 4 also decide the simulator lockout; check 4 has no message of its own and is
  // announced by 136 alone.
  if (k != 3 && k != 4) return;
  int lockout = 0;
  {
    DocBatch b;
    b.Int("SimulatorResult|Result", r);
    Sample()->GetNumericalNodeValue<int>("SimulatorLockout", lockout);
    // A failed external check (2) is cleared only by a passed external check.
    if (lockout != 2) {
      // 1 lifts the lockout and 2 sets it to 1; any other result leaves it as it was.
      if (r == 1) b.Int("SimulatorLockout", 0);
      if (r == 2) b.Int("SimulatorLockout", 1);
    }
  }
  Post(136);
}

}  // namespace analog
}  // namespace device
