#include "DebugModule.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "LinkMessageIds.h"
#include "MeasureCommon.h"
#include "PoctTLVProtocol.h"
#include "SerialSetup.h"

device::DebugModule* _debug_module = nullptr;

namespace device {

namespace {

constexpr size_t kBufBytes = 512;
constexpr int kServiceLevel = 3;
constexpr unsigned char kTagLabview = 0x13;
constexpr unsigned char kTagIdMac = 0x16;

}  // namespace

char* DebugModule::_m_pSendBuf = nullptr;
char* DebugModule::_m_pRecvBuf = nullptr;
std::atomic<bool> DebugModule::_m_bServiceMode{false};

DebugModule::DebugModule() : YOZ::CFdModule(8192) {
  if (!_m_pSendBuf) _m_pSendBuf = static_cast<char*>(calloc(kBufBytes, 1));
  if (!_m_pRecvBuf) _m_pRecvBuf = static_cast<char*>(calloc(kBufBytes, 1));
  YOZ::CYozMessageCenter::SubscribeMessage(*this, linkmsg::MAC_TOOL_ANSWER);
  YOZ::CYozMessageCenter::SubscribeMessage(*this, linkmsg::ANALOG_TO_LABVIEW);
}

DebugModule::~DebugModule() {
  YOZ::CYozMessageCenter::UnsubscribeMessage(*this, linkmsg::MAC_TOOL_ANSWER);
  YOZ::CYozMessageCenter::UnsubscribeMessage(*this, linkmsg::ANALOG_TO_LABVIEW);
  FdClose();
  free(_m_pSendBuf);
  free(_m_pRecvBuf);
  _m_pSendBuf = nullptr;
  _m_pRecvBuf = nullptr;
  if (_debug_module == this) _debug_module = nullptr;
}

bool DebugModule::AccessAllowed() {
  // The log-in writes the level on the GUI thread; this runs on the
  // device-manager thread.
  return _m_bServiceMode || __atomic_load_n(&g_iLogUserLevel, __ATOMIC_ACQUIRE) >= kServiceLevel;
}

bool DebugModule::ValidIdMacRequest(const char* data, int n) {
  // The service functions judge the ID and the MAC, once, and answer each
  // request; only a request with nothing in it is not passed on.
  return data != nullptr && n > 0;
}

bool DebugModule::FdOpen() {
  if (m_iFd >= 0) return true;
  m_iFd = OpenRawSerial("/dev/ttyS0");
  return m_iFd >= 0;
}

bool DebugModule::FdClose() {
  if (m_iFd >= 0) close(m_iFd);
  m_iFd = -1;
  return true;
}

void DebugModule::FdHandleEvent(int, void*) {
  if (!_m_pRecvBuf) return;
  int n;
  while ((n = PoctTLVProtocol::unpack_ttyS0_packet(&m_objRecvQueue, _m_pRecvBuf)) != -1) _AnalyzeCmd(_m_pRecvBuf, n);
}

void DebugModule::_AnalyzeCmd(char* body, int n) {
  if (n < 1) return;
  const unsigned char tag = static_cast<unsigned char>(body[0]);
  if (tag != kTagLabview && tag != kTagIdMac) return;
  if (!AccessAllowed()) return;  // no service operator: the PC is not listened to
  if (tag == kTagLabview)
    _AnalyzeLabviewCmdToAnalog(body, n);
  else if (n >= 3)
    _AnalyzeIdMac(body + 3, n - 3);
}

void DebugModule::_AnalyzeLabviewCmdToAnalog(char* body, int n) {
  YOZ::CYozMessageCenter::SendMessage(linkmsg::LABVIEW_TO_ANALOG, static_cast<unsigned int>(n), body);
}

void DebugModule::_AnalyzeIdMac(char* data, int n) {
  if (!ValidIdMacRequest(data, n)) return;
  YOZ::CYozMessageCenter::SendMessage(linkmsg::MAC_TOOL_REQUEST, static_cast<unsigned int>(n), data);
}

void DebugModule::ThreadMessageHandle(YOZ::CYozMessage* message) {
  if (!message) return;
  const int n = static_cast<int>(message->GetLength());
  if (message->GetId() == linkmsg::ANALOG_TO_LABVIEW)
    _SendAnalogDataToLabview(message->GetData(), n);
  else if (message->GetId() == linkmsg::MAC_TOOL_ANSWER)
    _Send_Result_To_MacTool(message->GetData(), n);
}

void DebugModule::_SendAnalogDataToLabview(char* data, int n) {
  // One length byte: longer data cannot be framed and is not sent.
  if (!_m_pSendBuf || !data || n < 0 || n > 255) return;
  _m_pSendBuf[0] = 0x55;
  _m_pSendBuf[1] = static_cast<char>(0xA5);
  _m_pSendBuf[2] = static_cast<char>(n);
  memcpy(_m_pSendBuf + 3, data, static_cast<size_t>(n));
  _m_pSendBuf[3 + n] = static_cast<char>(DoCRC8(data, static_cast<unsigned int>(n)));
  FdWrite(_m_pSendBuf, static_cast<unsigned int>(n + 4));
}

void DebugModule::SendOriginalDataToLabview(char* data, int n) { _SendAnalogDataToLabview(data, n); }

void DebugModule::_Send_Result_To_MacTool(char* data, int n) {
  if (!data || n <= 0) return;
  FdWrite(data, static_cast<unsigned int>(n));
}

}  // namespace device
