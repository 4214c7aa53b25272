// The service port "/dev/ttyS0": a PC's measuring tool talks to the measuring
// board through it (tag 0x13 frames out, 0x35 board data back), and the system
// ID and MAC tool sends its requests (tag 0x16) and gets its answers.
//
// The port has no authentication of its own, and its frames can drive the
// board and rewrite the instrument's identity, so PC frames are taken only
// while a service-level operator (level 3 or more) is logged in or the service
// mode is switched on; the service functions judge each tool request's system
// ID and MAC and answer it.
#pragma once

#include <atomic>
#include <string>

#include "CFdModule.h"
#include "CYozMessageCenter.h"

namespace device {

class DebugModule : public YOZ::CFdModule {
 public:
  DebugModule();
  ~DebugModule() override;

  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
  bool FdOpen() override;
  bool FdClose() override;
  void FdHandleEvent(int fd, void* data) override;

  // Board data to the PC's measuring tool as one frame (n at most 255).
  void SendOriginalDataToLabview(char* data, int n);

  // The service functions switch this on while the instrument is serviced.
  static void SetServiceMode(bool on) { _m_bServiceMode = on; }
  static bool GetServiceMode() { return _m_bServiceMode; }
  static bool AccessAllowed();

  // True for a tool request worth passing on: any non-empty text (the ID and
  // the MAC are judged by the service functions, which answer every request).
  static bool ValidIdMacRequest(const char* data, int n);

  static char* _m_pSendBuf;
  static char* _m_pRecvBuf;

 protected:
  void _AnalyzeCmd(char* body, int n);
  void _AnalyzeLabviewCmdToAnalog(char* body, int n);
  void _AnalyzeIdMac(char* data, int n);
  void _SendAnalogDataToLabview(char* data, int n);
  void _Send_Result_To_MacTool(char* data, int n);

  static std::atomic<bool> _m_bServiceMode;
};

}  // namespace device

// The service-port module made at start, whether or not its port opened.
extern device::DebugModule* _debug_module;
