// The network thread: every network, data-manager and USB-copy request of the
// instrument runs here, one bus message at a time, so that no socket wait,
// Wi-Fi driver call or shell command blocks the GUI thread. Start-up makes the
// one object and starts it; it lives until the process ends.
#pragma once

#include <atomic>
#include <string>

#include "CYozThread.h"

namespace YOZ {
class CYozMessage;
}

// The document file being sent to the data manager.
struct NetSendData {
  std::string strData;
  int iSentLen = 0;
  bool bAnnounced = false;
};

class NetThread : public YOZ::CYozThread {
 public:
  NetThread();
  ~NetThread() override;

  void ThreadTaskHandle() override {}
  void SetupThread() override {}
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  // The bus ids the thread takes, in the order it subscribes them.
  static const int kSubscribed[25];

  // File transfer command state: 1 idle, 2 waiting for "START", 3 sending,
  // 4 receiving.
  static std::atomic<int> m_iState;
  // 1 while the network side is in power save: every message but 289 is dropped.
  static std::atomic<bool> NetSaveModeFlag;
  // Activity counter of HL7 transmission; the board link sets it when a
  // calibration result is ready to go out.
  static std::atomic<int> NetTranCount;

  // Record transmission, USB export and backup (all return 0).
  int DataSendToDM(std::string request, int mode);
  int DataSendToHL7(std::string request);
  int DataSendToUSB(std::string request);
  int DataBackUp(char* selection);

 protected:
  // Data-manager link supervision and file transfer.
  void _LinkProbe();
  void _ReceivePoll();
  void _KeepLink();
  void _SendFile(const char* path);
  void _TransferTimeout();
  // A command document received from the data manager.
  void _CommandDocument();

  void _WifiScan();
  void _WifiJoin();
  void _WifiAutoJoin();
  void _WifiLeave();
  void _EnterPowerSave();
  void _LeavePowerSave();
  void _WiredAddressCheck();
  void _ClearReceiveFlags();
  void _KeptSocketUnusable();

  std::string m_strRecvData;
  NetSendData* m_pSendData;
};
