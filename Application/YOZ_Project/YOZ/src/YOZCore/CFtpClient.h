// Fetches one file from an FTP server in passive mode and reports on the bus:
// 8 when the transfer is done (no payload), 9 progress (one byte, 0 to 100),
// 11 an error (its text with the NUL).
//
// The command state lives in the device's state word: the command last sent,
// whose reply is awaited (1 the greeting ... 8 RETR, 9 QUIT). The data
// connection always goes to the host the client was given, whatever address a
// passive-mode reply names.
#pragma once

#include <cstdio>

#include "CFdModule.h"

namespace YOZ {

class CFtpClient : public CFdSocketClient {
 public:
  // Bus messages of the client.
  static const int kMsgDone = 8;
  static const int kMsgProgress = 9;
  static const int kMsgError = 11;

  // Command states.
  enum {
    FTP_CONNECT = 1, FTP_USER, FTP_PASS, FTP_CWD, FTP_TYPE, FTP_SIZE, FTP_PASV, FTP_RETR, FTP_QUIT
  };

  static const unsigned int kCommandBytes = 2047;
  static const unsigned int kReplyBytes = 2047;

  CFtpClient();
  ~CFtpClient() override;
  CFtpClient(const CFtpClient&) = delete;
  CFtpClient& operator=(const CFtpClient&) = delete;

  // The setters keep copies. Texts with CR or LF are refused (false): they
  // would smuggle further commands onto the control connection.
  bool SetIP(char const* host);
  bool SetUser(char const* user);
  bool SetPassword(char const* password);
  bool SetFtpDir(char const* dir);
  bool SetFtpFile(char const* file);
  // Opens the local file for writing (binary); false when that fails.
  bool SetLocalFile(char const* path);

  void FdHandleEvent(int fd, void* data) override;

  // A new transfer on the same connection; only while in state 8.
  void GetFile();
  void StopFtp();

  int GetState() const { return static_cast<int>(m_uState & 0xFF); }
  int GetDataPort() const { return m_iDataPort; }
  int GetFileSize() const { return m_iFileSize; }
  int GetReceived() const { return m_iReceived; }
  int GetDataSocket() const { return m_iDataSocket; }

  // Sends "command argument" (or the command alone) with CR LF. -1, and nothing
  // sent, when the argument holds CR or LF or the line would not fit.
  int _FtpCmdWrite(char const* command, char const* argument);
  // Takes one complete reply from the receive queue and returns its code: 0
  // for a reply without a leading number or shorter than 4 characters, -1
  // when no complete reply is queued yet.
  int _FtpCmdRead();
  // The data port of a passive-mode reply; -1 when it names none.
  static int _CalcPort(char const* reply);
  int _DataSocketOpen();
  int _DataSocketRead(char* buffer, int length);
  bool _FileTransfer();
  void _ReportProgress(int received, int total);
  char const* LastReply() const { return m_szReply; }

 private:
  void SetState(int state) { m_uState = (m_uState & ~0xFFu) | static_cast<unsigned>(state & 0xFF); }
  void HandleReply(int code);
  bool Send(int nextState, char const* command, char const* argument, char const* failText);
  void PostError(char const* text);
  void CloseDataSocket();
  void CloseLocalFile();

  char m_szCommand[kCommandBytes + 3];
  char m_szReply[kReplyBytes + 1];
  char* m_pHost;
  char* m_pUser;
  char* m_pPassword;
  char* m_pDir;
  char* m_pFile;
  FILE* m_pLocalFile;
  int m_iDataPort;
  int m_iDataSocket;
  int m_iReceived;
  int m_iFileSize;
  bool m_bTransferComplete;
};

}  // namespace YOZ
