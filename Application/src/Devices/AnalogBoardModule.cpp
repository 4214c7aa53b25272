// Port, commands and report dispatch of the measuring-board link.
#include "AnalogBoardModule.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "AnalogBoardCodec.h"
#include "CYozSingleton.h"
#include "HostClock.h"
#include "HostFile.h"
#include "MeasureCommon.h"
#include "PoctTLVProtocol.h"
#include "SerialSetup.h"
#include "XmlDocuments.h"
#include "Ymodem.h"
#include "YozShortcuts.h"

namespace device {
namespace analog {

// Copy of the module's own descriptor for code outside the class. FdOpen sets it together with
// m_iFd, and FdClose takes it back to -1.
int uart_port = -1;

// Both buffers are static but belong to the one live instance: the constructor allocates them and
// the destructor frees and nulls them. The senders and FdHandleEvent test for null before using
// them.
char* AnalogBoardModule::_send_buf = nullptr;
char* AnalogBoardModule::_recv_buf = nullptr;
// Position in the current run; 0 means no step is pending. A sample run (type 1) goes 0, 1, 3, 4,
// 5, 6, 2, 7, 8, 9, 10, 11, 0. A QC run (types 2, 3, 4, 7, 8) goes 0, 1, 3, 4, 12, 13, 2, 14, 15,
// 16, 0. Type 5 goes 0, 1, 17, 2, 0, and a history sample 19, 20, 21, 0. The numbers are labels,
// so compare them for equality and not for order.
unsigned char AnalogBoardModule::_analog_state = 0;
unsigned char AnalogBoardModule::_measure_type = 0;
// Start, continue and cancel all go out as command 0x05 and are acknowledged alike. This flag, set
// before a cancel is sent, is what lets _analyze_response tell the cancel's acknowledgement from a
// start's.
unsigned char AnalogBoardModule::_cancel_measure_flag = 0;
// Raised when a calibration report holds no passed parameter. _cancel_measure_process uses it to
// choose the message that ends the run, and clears it.
unsigned char AnalogBoardModule::_cali_fail_flag = 0;
// Raised by bus message 179 and consumed by _analyze_ori_result, which then sends the PC tool one
// header ahead of the raw frames.
unsigned char AnalogBoardModule::_Measure_flag = 0;

// Atomic because the layers above may register a hook on another thread. Readers copy the pointer
// into a local first, so the null test and the call see the same value.
std::atomic<AnalogBoardModule::FlagHook> AnalogBoardModule::s_calibrate_fail{nullptr};
std::atomic<AnalogBoardModule::TextHook> AnalogBoardModule::s_sample_id{nullptr};
std::atomic<AnalogBoardModule::NoticeHook> AnalogBoardModule::s_calibration_result{nullptr};
std::atomic<AnalogBoardModule::StateHook> AnalogBoardModule::s_demo_state{nullptr};
std::atomic<AnalogBoardModule::NoticeHook> AnalogBoardModule::s_sample_type_reset{nullptr};

void AnalogBoardModule::SetCalibrateFailHook(FlagHook hook) { s_calibrate_fail = hook; }
void AnalogBoardModule::SetSampleIdHook(TextHook hook) { s_sample_id = hook; }
void AnalogBoardModule::SetCalibrationResultHook(NoticeHook hook) { s_calibration_result = hook; }
void AnalogBoardModule::SetDemoStateHook(StateHook hook) { s_demo_state = hook; }
void AnalogBoardModule::SetSampleTypeResetHook(NoticeHook hook) { s_sample_type_reset = hook; }

namespace {

constexpr int kBufBytes = 1024;
constexpr const char* kPort = "/dev/ttyS1";

// Bus messages this module handles.
const int kHandled[] = {175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188,
                        189, 190, 191, 192, 193, 194, 215, 216, 252, 253, 254, 255, 256, 257,
                        258, 259, 260};

using YOZ::shortcuts::Post;
using YOZ::shortcuts::PostBytes;

using YOZ::shortcuts::Sample;

}  // namespace

// The buffers are in place before the first subscription, so a message that arrives at once
// already finds them.
AnalogBoardModule::AnalogBoardModule(unsigned int queueBytes) : YOZ::CFdModule(queueBytes) {
  _send_buf = new char[kBufBytes]();
  _recv_buf = new char[kBufBytes]();
  for (int id : kHandled) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

// Subscriptions end before the buffers go, so no further bus message is directed at a module that
// can no longer build a frame.
AnalogBoardModule::~AnalogBoardModule() {
  for (int id : kHandled) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
  delete[] _send_buf;
  delete[] _recv_buf;
  _send_buf = nullptr;
  _recv_buf = nullptr;
  if (m_iFd >= 0) FdClose();
}

int AnalogBoardModule::init_uart() {
  const int fd = OpenRawSerial(kPort);
  if (fd < 0) return -1;
  // The board's receiver wakes on these bytes before the first frame.
  const char wake[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  // A failed wake-up write is reported but does not fail the open: the caller still gets the
  // descriptor.
  if (write(fd, wake, sizeof wake) < 0) perror("serial write error!\n");
  return fd;
}

bool AnalogBoardModule::FdOpen() {
  uart_port = init_uart();
  m_iFd = uart_port;
  return m_iFd >= 0;
}

bool AnalogBoardModule::FdClose() {
  if (m_iFd >= 0) close(m_iFd);
  // This comparison has to come before m_iFd is reset, since it clears the shared copy only while
  // that copy still names this module's port.
  if (uart_port == m_iFd) uart_port = -1;
  m_iFd = -1;
  return true;
}

void AnalogBoardModule::FdHandleEvent(int, void*) {
  // One wake-up may bring several frames, so the loop unpacks until unpack_packet returns a
  // negative value. Every frame lands in the same buffer, so a handler must copy what it wants to
  // keep beyond its own call.
  if (_recv_buf == nullptr) return;
  int n;
  while ((n = PoctTLVProtocol::unpack_packet(&m_objRecvQueue, _recv_buf)) >= 0)
    _analyze_cmd(reinterpret_cast<const unsigned char*>(_recv_buf), n);
}

// ---------------------------------------------------------------------------
// Bus messages

void AnalogBoardModule::ThreadMessageHandle(YOZ::CYozMessage* m) {
  if (m == nullptr) return;
  const char* p = m->GetData();
  // Without data the length counts as 0 whatever the message claims, so the cases below need to
  // test L alone.
  int L = p ? static_cast<int>(m->GetLength()) : 0;
  // An empty message also gives 0 here, which is a valid byte value. Cases that send b0 therefore
  // check L first.
  const unsigned char b0 = L > 0 ? static_cast<unsigned char>(p[0]) : 0;
  switch (m->GetId()) {
    case 175: _cancel_measure(); break;
    case 176: _start_measure(); break;
    case 177:
      if (L < 1) break;  // the measure type is the message's whole point
      _send_Calver_date();
      _send_measure_type(b0);
      break;
    case 178: _send_barcode(0x02, p, L); break;
    case 179:
      // Set before the barcode goes out and whatever its length, so the raw frames that follow are
      // preceded by a new header.
      _Measure_flag = 1;
      // Only the exact long-code length takes the overload with its own payload layout; other
      // lengths go through the general barcode packing. Both are sent as command 0x03.
      if (L == kLongCartridgeChars)
        _send_barcode(p, L);
      else
        _send_barcode(0x03, p, L);
      break;
    case 180: _send_barcode(0x07, p, L); break;
    case 181: _send_barcode(0x0A, p, L); break;
    case 182: if (L >= 1) _send_blood_type(b0); break;
    case 183: _send_barcode(0x0F, p, L); break;
    case 184: _send_patient_info(); break;
    case 185: _SendKBInfo(); break;
    case 186: _send_history_sample(p, L); break;
    case 187: if (L >= 1) _send_insert_query(b0); break;
    case 188: if (L >= 1) _send_power_freq(b0); break;
    case 189: _send_enter_low_power(); break;
    case 190: _send_exit_low_power(); break;
    case 191: _send_query_instrument_state(); break;
    case 192: _Send_Remove_Sample_Cmd(); break;
    case 193: _Send_CaliSelect_Config_Info(); break;
    case 194: if (L >= 1) _Send_User_Permission_Info(b0); break;
    case 215: _SendQueryModeCmd(); break;
    case 216: _SendLabviewCmdToAnalog(p, L); break;
    case 252: _send_version_cmd(); break;
    case 253: _send_diagnose_environment(); break;
    case 254: _send_diagnose(1); break;
    case 255: _send_diagnose_tempe_presure(); break;
    case 256: _send_diagnose(2); break;
    case 257: _send_diagnose(4); break;
    case 258: _send_diagnose(3); break;
    case 259:
      // The path ends at the first NUL or at the message's end, so the sender need not terminate
      // it. A message without data keeps the path from the previous one.
      if (L > 0) _m_strFirmwarePath.assign(p, strnlen(p, static_cast<size_t>(L)));
      // The update command has to reach the board before the YMODEM transfer starts on the same
      // line.
      _send_update();
      _UpdateAnalog();
      break;
    case 260: _send_update(); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Commands

bool AnalogBoardModule::_pack_packet(unsigned char command, const unsigned char* payload, int n) {
  // Returns true once a frame was built and handed to the port, which does not mean that the board
  // took it. Run state therefore advances on acknowledgements in _analyze_response, not on this
  // result.
  if (_send_buf == nullptr) return false;
  int len = BuildCommandFrame(command, payload, n, reinterpret_cast<unsigned char*>(_send_buf), kBufBytes);
  if (len < 0) return false;
  // A failed write shows only as the board's missing acknowledgement.
  FdWrite(_send_buf, static_cast<unsigned>(len));
  return true;
}

void AnalogBoardModule::_send_Calver_date() {
  int days = 0;
  Sample()->GetNumericalNodeValue<int>("CalibrationInformation|CaliUsedDays", days);
  // The count travels in one byte, so 255 days is the largest value that arrives unchanged.
  unsigned char b = static_cast<unsigned char>(days & 0xFF);
  _pack_packet(0x0B, &b, 1);
}

void AnalogBoardModule::_send_measure_type(unsigned char type) {
  // Starts a run, or a pack query when type is 9. The state goes to 0, and the board's
  // acknowledgement of command 0x01 then moves it to 1 in _analyze_response.
  _cancel_measure_flag = 0;
  _cali_fail_flag = 0;
  if (type == 9 && _analog_state != 0) {
    // A pack query must not break into a run that is under way: the run's
    // workflow is told instead.
    switch (_measure_type) {
      case 2: case 7: Post(98); return;
      case 3: case 8: Post(114); return;
      case 4: Post(128); return;
      case 5: Post(134); return;
      case 6: return;
      case 1:
        if (_analog_state == 1 || _analog_state == 3) {
          // This break leaves just the switch: the workflow is told, and the pack query then goes
          // out and replaces the sample run. That is allowed in states 1 and 3, before a cartridge
          // is accepted; in later states the query is dropped without a message.
          Post(70);
          break;
        }
        return;
      // Also covers type 9 itself, so a second pack query is dropped while the first is still
      // waiting for its answer.
      default: return;
    }
  }
  struct tm now;
  // If the local time cannot be read, the payload is built from zeroed fields, not from
  // uninitialised ones.
  if (!host::Clock::LocalNow(&now)) std::memset(&now, 0, sizeof now);
  unsigned char payload[4];
  MeasureTypePayload(type, now, payload);
  _pack_packet(0x01, payload, 4);
  _measure_type = type;
  _analog_state = 0;
  _cancel_measure_flag = 0;
  _cali_fail_flag = 0;
  SampleData* doc = Sample();
  // Saving is held while both values change and released before SaveFile, so the error marks of
  // the previous run are cleared in one write.
  doc->LockedSave(true);
  doc->SetStringNodeValue("ErrorInMeasure", "0");
  doc->SetStringNodeValue("ErrorInfo", "0");
  doc->LockedSave(false);
  doc->SaveFile();
}

void AnalogBoardModule::_send_barcode(unsigned char command, const char* text, int length) {
  unsigned char payload[kBufBytes];
  // Empty text still sends the command, with no payload. Text that is too long, or a null pointer
  // with a positive length, sends nothing at all.
  int n = 0;
  // Beyond 507 characters the packed barcode could not be framed at all.
  if (text != nullptr && length > 0 && length <= 2 * kMaxCommandPayload + 1)
    n = BarcodeCommandPayload(text, length, payload);
  else if (length > 0)
    return;
  _pack_packet(command, payload, n);
}

void AnalogBoardModule::_send_barcode(const char* text, int length) {
  // The length must already equal kLongCartridgeChars; ThreadMessageHandle checks that before
  // choosing this overload.
  unsigned char payload[kLongCartridgePayload];
  int n = LongCartridgePayload(text, length, payload);
  _pack_packet(0x03, payload, n);
}

void AnalogBoardModule::_send_blood_type(unsigned char type) { _pack_packet(0x04, &type, 1); }

void AnalogBoardModule::_start_measure() {
  // While a cancel waits for its acknowledgement no start may go out, or the cancel's
  // acknowledgement could no longer be told from the start's.
  if (_cancel_measure_flag) return;
  unsigned char type = _measure_type;
  // The workflow gets the type even when the state test below holds the start command back.
  PostBytes(202, &type, 1);
  bool qc = type == 2 || type == 3 || type == 4 || type == 7 || type == 8;
  // The start goes out only from the last step before measuring: 13 for QC, 6 for a sample, 17 for
  // type 5. The state does not change here; _ProcessMeasureStartAck moves it to 2 when the board
  // confirms.
  if ((qc && _analog_state == 13) || (type == 1 && _analog_state == 6) || (type == 5 && _analog_state == 17)) {
    unsigned char b = 1;
    _pack_packet(0x05, &b, 1);
  }
}

void AnalogBoardModule::_continue_measure() {
  // Value 2 of the start/continue/cancel command. Its acknowledgement takes the same path as a
  // start's, which changes the state only from 6, 13 or 17.
  unsigned char b = 2;
  _pack_packet(0x05, &b, 1);
}

void AnalogBoardModule::_cancel_measure() {
  FlagHook failed = s_calibrate_fail;
  if (failed && failed()) return;
  // The run is not ended here. _analyze_response sets the state to 0 and tells the workflow once
  // the board confirms, so the type must stay valid until then.
  _cancel_measure_flag = 1;
  unsigned char b = 3;
  _pack_packet(0x05, &b, 1);
}

void AnalogBoardModule::_send_patient_info() {
  // Five little-endian floats of four bytes each, in key_patient_info order; the last one fills
  // bytes 16 to 19. v starts at 0 in each pass, so no value carries over from the one before.
  unsigned char payload[20];
  SampleData* doc = Sample();
  for (int i = 0; i < 5; ++i) {
    float v = 0.0f;
    doc->GetNumericalNodeValue<float>("PatientInfoPara|" + key_patient_info[i], v);
    PutFloatLE(v, payload + 4 * i);
  }
  _pack_packet(0x06, payload, 20);
}

void AnalogBoardModule::_SendKBInfo() {
  // Thirteen slope and offset pairs of eight bytes, in measure_para order. Parameter 2, for
  // example, has its slope at byte 16 and its offset at byte 20.
  unsigned char payload[104];
  SampleData* doc = Sample();
  for (int i = 0; i < 13; ++i) {
    float slope = 0.0f, offset = 0.0f;
    doc->GetNumericalNodeValue<float>("PatientInfoPara|" + measure_para[i] + "|Slope", slope);
    doc->GetNumericalNodeValue<float>("PatientInfoPara|" + measure_para[i] + "|Offset", offset);
    PutFloatLE(slope, payload + 8 * i);
    PutFloatLE(offset, payload + 8 * i + 4);
  }
  _pack_packet(0x09, payload, 104);
}

void AnalogBoardModule::_send_history_sample(const char* data, int n) {
  // Enters the history path directly, without a measure type command. State 19 waits for the
  // acknowledgement of 0x08, and type 1 is needed because _analyze_calculate_result finishes the
  // path for that type alone.
  _analog_state = 19;
  _measure_type = 1;
  _pack_packet(0x08, reinterpret_cast<const unsigned char*>(data), data ? n : 0);
}

void AnalogBoardModule::_send_insert_query(unsigned char q) { _pack_packet(0x0C, &q, 1); }
void AnalogBoardModule::_send_power_freq(unsigned char f) { _pack_packet(0x6B, &f, 1); }

void AnalogBoardModule::_send_enter_low_power() {
  // Shares command 0x69 with the exit: 0 enters low power and 1 leaves it.
  unsigned char b = 0;
  _pack_packet(0x69, &b, 1);
}

void AnalogBoardModule::_send_exit_low_power() {
  unsigned char b = 1;
  _pack_packet(0x69, &b, 1);
}

void AnalogBoardModule::_send_query_instrument_state() {
  unsigned char b = 0;
  _pack_packet(0x6A, &b, 1);
}

void AnalogBoardModule::_Send_Remove_Sample_Cmd() {
  unsigned char b = 1;
  _pack_packet(0x0E, &b, 1);
  // The run is dropped at once, without waiting for the board. The later acknowledgement of 0x0E
  // finds state 0 and changes nothing.
  Post(166);
  Post(54);
  _measure_type = 0;
  _analog_state = 0;
}

void AnalogBoardModule::_Send_CaliSelect_Config_Info() {
  int type = 0;
  Sample()->GetNumericalNodeValue<int>("CartridgeInformation|Type", type);
  int flags[13] = {};
  unsigned mask = 0;
  if (measure_para_in_card(type, flags)) {
    SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
    for (int i = 0; i < 13; ++i) {
      unsigned int on = 0;
      setup->GetNumericalNodeValue<unsigned int>("CalibrateFailSetup|" + measure_para[i], on);
      // Bit i is set when the card carries parameter i and its setup switch is on. Parameters 0
      // and 9 give the mask 0x0201, sent low byte first as 01 02. If the card type is not
      // recognised the mask stays 0 and is still sent.
      if (flags[i] && on != 0) mask |= 1u << i;
    }
  }
  unsigned char payload[2] = {static_cast<unsigned char>(mask & 0xFF), static_cast<unsigned char>(mask >> 8)};
  _pack_packet(0x0D, payload, 2);
}

void AnalogBoardModule::_Send_User_Permission_Info(unsigned char u) { _pack_packet(0x10, &u, 1); }

void AnalogBoardModule::_Send_SampleID_info() {
  unsigned char payload[6];
  TextHook sampleId = s_sample_id;
  // With no hook registered an empty ID is encoded, and the command still carries six bytes.
  SampleIdPayload(sampleId ? sampleId() : std::string(), payload);
  _pack_packet(0x11, payload, 6);
}

void AnalogBoardModule::_SendQueryModeCmd() {
  unsigned char b = 0;
  _pack_packet(0xAA, &b, 1);
}

void AnalogBoardModule::_SendLabviewCmdToAnalog(const char* body, int length) {
  // The PC tool's body goes out framed unchanged, its own tag first.
  if (body == nullptr || length < 1 || length > 255 || _send_buf == nullptr) return;
  // At most 255 bytes pass the check above, so the copy has room. Framing then works on the copy
  // and not on the bus message's own bytes.
  char body_copy[256];
  std::memcpy(body_copy, body, static_cast<size_t>(length));
  int n = PoctTLVProtocol::pack_packet(body_copy, length, _send_buf);
  if (n > 0) FdWrite(_send_buf, static_cast<unsigned>(n));
}

void AnalogBoardModule::_send_version_cmd() { _pack_packet(0x6E, nullptr, 0); }
void AnalogBoardModule::_send_diagnose_environment() { _pack_packet(0x6D, nullptr, 0); }
// Kinds and message numbers do not run in step: 254 sends 1, 256 sends 2, 257 sends 4 and 258
// sends 3.
void AnalogBoardModule::_send_diagnose(unsigned char k) { _pack_packet(0x6F, &k, 1); }
void AnalogBoardModule::_send_diagnose_tempe_presure() { _pack_packet(0x71, nullptr, 0); }

void AnalogBoardModule::_send_update() {
  unsigned char b = 5;
  _pack_packet(0x6C, &b, 1);
}

void AnalogBoardModule::_send_system_time() {
  struct tm now;
  if (!host::Clock::LocalNow(&now)) std::memset(&now, 0, sizeof now);
  unsigned char payload[7];
  SystemTimePayload(now, payload);
  _pack_packet(0x70, payload, 7);
}

// Carries the code of the report being acknowledged, so the board can match the two.
void AnalogBoardModule::_send_response(unsigned char code) { _pack_packet(0x7F, &code, 1); }

void AnalogBoardModule::_UpdateAnalog() {
  Post(266);
  // The watcher must let go of the port first, or FdHandleEvent would compete with the transfer
  // for the board's YMODEM replies.
  if (_fd_device) _fd_device->RemoveFd(*this);
  if (m_iFd < 0) {
    Post(271);
    return;
  }
  // Leaving out O_NONBLOCK makes reads and writes block during the transfer. It runs inside this
  // call, so this thread handles no bus message or report until it ends.
  fcntl(m_iFd, F_SETFL, O_RDWR);
  int r = YmodemSend(m_iFd, _m_strFirmwarePath.c_str());
  Post(r == 0 ? 270 : 271);
  // Non-blocking mode is restored before the watcher gets the port back, so event handling resumes
  // under the mode it had before.
  fcntl(m_iFd, F_SETFL, O_RDWR | O_NONBLOCK | O_NOCTTY);
  if (_fd_device) _fd_device->AddFd(*this, 0);
}

// ---------------------------------------------------------------------------
// Report dispatch

void AnalogBoardModule::_analyze_cmd(const unsigned char* body, int length) {
  // A body needs at least its tag and its code. The handlers get the data after these two bytes,
  // so n may be 0 and each handler checks it.
  if (body == nullptr || length < 2) return;
  const unsigned char tag = body[0];
  const unsigned char code = body[1];
  const unsigned char* d = body + 2;
  const int n = length - 2;
  // Frames tagged for the PC tool are passed on whole and not acknowledged from here. The version
  // report alone is parsed here as well.
  if (tag == kToolTag) {
    _AnalyzeAnalogDataToLabview(body, length);
    if (code == 0xEE) _analyze_module_version(d, n);
    return;
  }
  if (tag != kBoardTag || code < 0x81) return;
  switch (code) {
    case 0x81:
      if (g_bSelect_Sim) {
        // Cleared first so that it applies to one insert report. The report is handled before the
        // cancel, so the cancel meets the state the card has produced.
        g_bSelect_Sim = false;
        _analyze_insert(d, n);
        _cancel_measure();
      } else {
        _analyze_insert(d, n);
      }
      // Goes out for every 0x81 report, door and removal reports included, and ahead of the
      // acknowledgement below.
      _Send_SampleID_info();
      break;
    case 0x82:
      _analyze_calibrate_result(d, n);
      if (NoticeHook resend = s_calibration_result) resend();
      break;
    case 0x83: _analyze_measure_result(d, n); break;
    case 0x84: _analyze_calculate_result(d, n); break;
    case 0x88: _analyze_error_info(d, n); break;
    case 0x89: _analyze_simulator_result(d, n); break;
    case 0x8A: _analyze_calibration_info(d, n); break;
    case 0x8B: _analyze_cartridge_info(d, n); break;
    case 0x8C: _analyze_QC_info(d, n); break;
    case 0x8D: {
      // The raw parser marks the body for the PC tool; work on a copy so the
      // receive buffer stays as it came.
      unsigned char copy[260];
      if (length > static_cast<int>(sizeof copy)) return;  // longer than any frame
      std::memcpy(copy, body, static_cast<size_t>(length));
      _analyze_ori_result(copy, length);
      break;
    }
    case 0x90:
      // The board waits for the acknowledgement before it takes the time.
      _send_response(code);
      _analyze_system_info_query(d, n);
      return;
    case 0x91: _analyze_measure_realtime_result(d, n); break;
    case 0x92: _analyze_caliselect_lock_result(d, n); break;
    case 0xAA: _AnalyzeModeAckCmd(d, n); break;
    // Nothing is done with this report, but it needs its own case to be acknowledged; the default
    // would leave it unanswered.
    case 0xE7: break;
    case 0xE8: _analyze_temperature_presure(d, n); break;
    case 0xE9: _analyze_burn_cali_data(d, n); break;
    case 0xEA: _analyze_measure_settings(d, n); break;
    case 0xEB: _analyze_electrode_order(d, n); break;
    case 0xEC: _analyze_instrument_state(d, n); break;
    case 0xED: _analyze_environment_status(d, n); break;
    case 0xEE: _analyze_module_version(d, n); break;
    case 0xEF: _analyze_diagnose_result(d, n); break;
    case 0xFF:
      // The board's acknowledgement of our command is never acknowledged.
      _analyze_response(d, n);
      return;
    default:
      return;  // no handler: neither handled nor acknowledged
  }
  // Acknowledges after the handler has run, so commands sent by the handler precede it. A handler
  // that ignored a short report does not hold it back.
  _send_response(code);
}

void AnalogBoardModule::_AnalyzeAnalogDataToLabview(const unsigned char* body, int length) {
  PostBytes(217, body, length);
}

void AnalogBoardModule::_analyze_error_info(const unsigned char* d, int n) {
  if (n < 1) return;  // not even a count: nothing to report
  int count = d[0];
  // One count byte and two bytes per code: a count of 3 makes 7 bytes. If only 5 arrived, 5 are
  // passed on and the count byte still says 3, so a receiver must go by the message length.
  int len = 2 * count + 1;
  if (len > n) len = n;  // codes that did not arrive are not passed on
  // This test must come before the pack query branch below, which resets the state. The mark stays
  // until _send_measure_type clears it.
  if (_analog_state != 0) {
    SampleData* doc = Sample();
    doc->LockedSave(true);
    doc->SetStringNodeValue("ErrorInMeasure", "1");
    doc->LockedSave(false);
    doc->SaveFile();
  }
  // An error ends a pack query here and has its own message. Other types keep their state and
  // type.
  if (_measure_type == 9) {
    _analog_state = 0;
    _measure_type = 0;
    PostBytes(148, d, len);
  } else {
    PostBytes(195, d, len);
  }
}

void AnalogBoardModule::_AnalyzeModeAckCmd(const unsigned char* d, int n) {
  // 1 clears the mode error and 2 sets it; any other value leaves the stored one as it was.
  if (n < 1 || (d[0] != 1 && d[0] != 2)) return;
  SampleData* doc = Sample();
  doc->LockedSave(true);
  doc->SetStringNodeValue("AnalogModeErr", d[0] == 2 ? "1" : "0");
  doc->LockedSave(false);
  doc->SaveFile();
}

void AnalogBoardModule::_analyze_burn_cali_data(const unsigned char* d, int n) { PostBytes(274, d, n); }

void AnalogBoardModule::_analyze_caliselect_lock_result(const unsigned char* d, int n) {
  if (_measure_type == 1) PostBytes(66, d, n);
}

void AnalogBoardModule::_analyze_system_info_query(const unsigned char* d, int n) {
  if (n >= 1 && d[0] == 0) _send_system_time();
}

void AnalogBoardModule::_analyze_measure_settings(const unsigned char* d, int n) {
  // Settings are taken only in state 7 of a sample run, so late or repeated reports do not add a
  // second section to another run's protocol.
  if (_measure_type != 1 || _analog_state != 7 || !MeasureSettingsLengthOk(n)) return;
  std::string text = MeasureSettingsText(d, n);
  AppendProtocolSection(text);
  PostBytes(60, d, n);
}

}  // namespace analog
}  // namespace device
