#include "PowerBoardModule.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <chrono>

#include "CGpioDevice.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "HostClock.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "HostPath.h"
#include "PoctCrc8.h"
#include "TarSocket.h"
#include "XmlDocuments.h"

namespace device {

namespace {

const char kSpiNode[] = "/dev/spidev1.0";
const char kFrameBufferNode[] = "/dev/fb0";
// Read request of the display driver issued before the file systems are synced
// (read direction, type 0x34, number 2, 18 bytes).
const unsigned long kFbShutdownRequest = 0x80123402UL;
const int kSubscribed[] = {PWR_MSG_SHUTDOWN,         PWR_MSG_QUERY_STATUS,   PWR_MSG_QUERY_INFO,
                           PWR_MSG_ACK_IRQ,          PWR_MSG_PRINTER_OFF_CMD, PWR_MSG_PRINTER_ON_CMD};

void SleepUs(unsigned us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }

void RunShell(const char* line) {
  if (tf) {
    tf->Cmd_Exec(line);
  } else {
    host::CommandSeam::Run(line);
  }
}

}  // namespace

const unsigned char PowerBoardModule::kFramePowerOff[8] = {0x55, 0xA5, 0x04, 0x12, 0xD3, 0x00, 0x00, 0xC2};
const unsigned char PowerBoardModule::kFramePrinterOn[8] = {0x55, 0xA5, 0x04, 0x12, 0x06, 0x00, 0x00, 0xEE};
const unsigned char PowerBoardModule::kFramePrinterOff[8] = {0x55, 0xA5, 0x04, 0x12, 0x05, 0x00, 0x00, 0x0A};
const unsigned char PowerBoardModule::kFrameQueryStatus[8] = {0x55, 0xA5, 0x04, 0x12, 0x01, 0x00, 0x00, 0x94};
const unsigned char PowerBoardModule::kFrameAckIrq[8] = {0x55, 0xA5, 0x04, 0x12, 0x04, 0x00, 0x00, 0xA1};
const unsigned char PowerBoardModule::kFrameQueryInfo[8] = {0x55, 0xA5, 0x04, 0x12, 0x02, 0x00, 0x00, 0x70};

unsigned char* PowerBoardModule::_m_pRcvBuf = nullptr;
int PowerBoardModule::s_powerOffTries = 100;

PowerBoardModule::PowerBoardModule() : YOZ::CFdModule(8192) {
  if (!_m_pRcvBuf) _m_pRcvBuf = new unsigned char[64];
  std::memset(_m_pRcvBuf, 0, 64);
  for (int id : kSubscribed) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

PowerBoardModule::~PowerBoardModule() {
  for (int id : kSubscribed) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
  port_.Close();
  m_iFd = -1;
  delete[] _m_pRcvBuf;
  _m_pRcvBuf = nullptr;
}

bool PowerBoardModule::FdOpen() {
  if (!port_.Open(kSpiNode)) return false;
  m_iFd = port_.Fd();
  return port_.Configure();
}

bool PowerBoardModule::FdClose() {
  port_.Close();
  m_iFd = -1;
  return true;
}

void PowerBoardModule::ThreadMessageHandle(YOZ::CYozMessage* message) {
  if (!message) return;
  switch (message->GetId()) {
    case PWR_MSG_SHUTDOWN: _Shutdown(); break;
    case PWR_MSG_QUERY_STATUS: _QueryPowerStatus(); break;
    case PWR_MSG_QUERY_INFO: _QueryPowerInfo(); break;
    case PWR_MSG_ACK_IRQ: _AckPowerIrq(); break;
    case PWR_MSG_PRINTER_OFF_CMD: _PrinterPowerOff(); break;
    case PWR_MSG_PRINTER_ON_CMD: _PrinterPowerOn(); break;
    default: break;
  }
}

bool PowerBoardModule::_RwSPI(const unsigned char* tx, unsigned txLength, unsigned char* rx, unsigned rxLength) {
  return port_.Transfer(tx, txLength, rx, rxLength);
}

bool PowerBoardModule::_AnalyzeCmd(const unsigned char* reply, int n) {
  if (!reply || n < 6) return false;
  if (reply[0] != 0x55 || reply[1] != 0xA5) return false;
  int len = reply[2];
  // LEN counts the tag, the code and the data; the CRC follows them.
  if (len < 2 || len + 4 > n) return false;
  if (DoCRC8(reinterpret_cast<const char*>(reply + 3), len) != reply[3 + len]) return false;
  if (reply[3] != 0x56) return false;
  int code = reply[4];
  if (code < PWR_REPLY_KEY || code > PWR_REPLY_POWER_OFF_ACK) return false;
  const char* rest = reinterpret_cast<const char*>(reply + 5);
  unsigned restLength = static_cast<unsigned>(n - 5);
  switch (code) {
    case PWR_REPLY_KEY: YOZ::CYozMessageCenter::SendMessage(PWR_MSG_KEY_PRESSED); break;
    case PWR_REPLY_INFO: YOZ::CYozMessageCenter::SendMessage(PWR_MSG_INFO, restLength, rest); break;
    case PWR_REPLY_STATUS: YOZ::CYozMessageCenter::SendMessage(PWR_MSG_STATUS, restLength, rest); break;
    case PWR_REPLY_SHUTDOWN_REQUEST:
      // While powering off, the board's own shutdown request is no second
      // shutdown: the power-off frame is simply sent again.
      if (!inShutdown_) _Shutdown();
      break;
    case PWR_REPLY_PRINTER_OFF: YOZ::CYozMessageCenter::SendMessage(PWR_MSG_PRINTER_OFF); break;
    case PWR_REPLY_PRINTER_ON: YOZ::CYozMessageCenter::SendMessage(PWR_MSG_PRINTER_ON); break;
    default: break;
  }
  return true;
}

bool PowerBoardModule::_CheckCmdSend(const unsigned char* reply, int n, int expected) {
  if (!_AnalyzeCmd(reply, n)) return false;
  return reply[4] == expected;
}

bool PowerBoardModule::_SendUntil(const unsigned char* frame, unsigned rxLength, int expected, int tries,
                                  unsigned gapUs) {
  for (int i = 0; i < tries; ++i) {
    if (i > 0) SleepUs(gapUs);
    _RwSPI(frame, 8, _m_pRcvBuf, rxLength);
    bool ok = expected ? _CheckCmdSend(_m_pRcvBuf, static_cast<int>(rxLength), expected)
                       : _AnalyzeCmd(_m_pRcvBuf, static_cast<int>(rxLength));
    if (ok) return true;
  }
  return false;
}

bool PowerBoardModule::_QueryPowerStatus() { return _SendUntil(kFrameQueryStatus, 8, PWR_REPLY_STATUS, 2, 100); }

bool PowerBoardModule::_PrinterPowerOn() { return _SendUntil(kFramePrinterOn, 8, PWR_REPLY_PRINTER_ON, 4, 50000); }

bool PowerBoardModule::_PrinterPowerOff() { return _SendUntil(kFramePrinterOff, 8, PWR_REPLY_PRINTER_OFF, 4, 50000); }

bool PowerBoardModule::_AckPowerIrq() { return _SendUntil(kFrameAckIrq, 64, 0, 1, 0); }

bool PowerBoardModule::_QueryPowerInfo() { return _SendUntil(kFrameQueryInfo, 64, 0, 1, 0); }

bool PowerBoardModule::_Shutdown() {
  if (inShutdown_) return false;
  inShutdown_ = true;
  // The calibrant pack's open time at the next start is counted from this.
  auto* sample = YOZ::CYozSingleton<SampleData>::Instance();
  sample->LockedSave(true);
  sample->SetNumericalNodeValue<long>("CalibrationInformation|ShutDownTime", static_cast<long>(host::Clock::Now()));
  sample->LockedSave(false);
  sample->SaveFile();
  SleepUs(30000);

  bool acknowledged = _SendUntil(kFramePowerOff, 8, PWR_REPLY_POWER_OFF_ACK, s_powerOffTries, 50000);
  if (!acknowledged) {
    std::fprintf(stderr, "power board: power-off not acknowledged after %d frames\n", s_powerOffTries);
  }
  YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOSet(YOZ::GPIO_SND_CTRL, 0);

  // Only its success matters; a display without this request must not keep the
  // file systems from being synced and unmounted. Under a root there is no
  // display driver to ask.
  if (!host::HasRoot()) {
    int fb = host::Open(kFrameBufferNode, O_RDWR | O_CLOEXEC);
    unsigned char info[18] = {0};
    if (fb < 0 || ioctl(fb, kFbShutdownRequest, info) < 0) {
      std::fprintf(stderr, "power board: frame-buffer request before shutdown failed\n");
    }
    if (fb >= 0) close(fb);
  }

  RunShell("sync");
  RunShell("pkill cupsd");
  RunShell("umount -a");
  _WaitForPowerCut();
  inShutdown_ = false;
  return acknowledged;
}

void PowerBoardModule::_WaitForPowerCut() {
  // Under a root prefix nothing cuts the power: the commands were only recorded.
  if (host::HasRoot()) return;
  for (;;) pause();
}

}  // namespace device
