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

  // Feeds one received text (up to its zero byte) to the file transfer
  // state machine; 0.
  int ReceiveHandleEvent(void* text);
  // The link probe of 284: 1 the server is reachable, 0 the wired probe's
  // socket became readable only, -1 not reachable, -2 Wi-Fi not joined.
  int net_fd_select(double timeout);
  // Decimal value from the first digit of text: 0 without a digit, -1 when
  // the digits do not fit an int.
  static int ParseRecvFileSize(const char* text);
  // Reply recognisers: the token anywhere in the text.
  static bool _isReceiverHead(const char* text);
  static bool _isContainStart(const char* text);
  static bool _isContainContinue(const char* text);
  static bool _isContainSuccess(const char* text);
  static bool _isContainFail(const char* text);
  // Largest command document taken from the server.
  static const int kMaxReceiveLength = 1 << 20;
  // The transfer time-out's arming and cancelling (the clock's; tests count).
  using TimerHook = void (*)();
  static void SetTransferTimer(TimerHook start, TimerHook stop);

  // The service data export of a backup with its byte 5 (the service screen
  // object installs it; without it that step copies nothing). False: a part
  // of it did not reach the disk.
  using ServiceExport = bool (*)();
  static void SetServiceExport(ServiceExport fn);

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

  bool _sendCMD(int fd, const char* text, int retries);
  int _sendDatas();
  void _SetCmdState(int state);
  int _processReceiveDatas();
  void _EndSend(bool failed);
  void _CloseKeptSocket();
  void _KeptLinkFailed();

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
  int RecvFileLen = 0;
};
