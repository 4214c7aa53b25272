// TCP transport for HL7 messages in both roles: a server that reads framed
// messages from every accepted connection and hands each to the installed
// handler, and a client that sends one framed message and waits for a framed
// acknowledgement (one connection per message, or one kept open by a
// connection thread). A frame is head text, message, tail text; with the
// minimal lower layer bytes head 0x0B and tail 0x1C 0x0D. Sockets close their
// connections and join their threads when they stop.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "POCTHL7Message.h"

enum HL7_SCT_WORKMODE { HL7_SCT_CLT = 1, HL7_SCT_SVR = 2, HL7_SCT_CLT_KEEP = 3 };
enum REC_DATA_SCT_MODE { REC_DATA_CLT = 1, REC_DATA_SVR = 2 };

class CHL7SocketBase {
 public:
  using FrameHandler = std::function<void(REC_DATA_SCT_MODE, unsigned int, char*)>;

  // Every received frame: written to standard output, then given to the
  // handler installed for the process (HL7MegResponseTest, or a test's).
  void SendHL7Message(REC_DATA_SCT_MODE side, unsigned int length, char* text);
  static void SetFrameHandler(FrameHandler handler);
  // Whole messages hold patient data: "SVR Send" prints them only when on.
  static void SetPrintMessages(bool on);
  static bool PrintMessages();

  int GetErrorCode() const { return m_iErrorCode; }
  void SetTimeOut(unsigned int timeout) { m_uTimeOut = timeout; }
  void SetHeadAndTail(const char* head, const char* tail);

  // Receive buffer and readable part of it for one frame.
  static const size_t kBufferSize = 51200;
  static const size_t kReadable = 50176;

 protected:
  // Reads one frame from fd into buffer (kBufferSize bytes, cleared first).
  // False when the connection is to end: a wrong head, no tail within the
  // readable part, a read that gives nothing or fails, or an empty frame.
  bool ReadFrame(int fd, char* buffer, unsigned int& length);

  std::thread m_Thread;
  std::atomic<int> m_iErrorCode{0};
  std::atomic<unsigned int> m_uTimeOut{3000};
  std::mutex m_FrameMutex;  // head and tail
  std::string m_strHead;
  std::string m_strTail;
};

class CHL7SvrSocket : public CHL7SocketBase {
 public:
  CHL7SvrSocket() {}
  ~CHL7SvrSocket();
  CHL7SvrSocket(const CHL7SvrSocket&) = delete;
  CHL7SvrSocket& operator=(const CHL7SvrSocket&) = delete;

  bool InitSocket(const char* address, const char* port, const char* unused);
  int SendData(const char* text, unsigned int length);
  void ShutSocket();
  void ProcessError();
  void SetMsgReadStatus(bool read) { m_bMsgRead = read; }
  unsigned short GetPort() const { return m_wPort; }

  static void AcceptFunc(void* server);
  static void RecvDataFunc(void* server, int connection);

 private:
  void EndConnection(int fd);

  std::atomic<bool> m_bMsgRead{true};
  std::thread m_AcceptThread;
  int m_SvrSocket = 0;
  std::atomic<int> m_ConnSocket{0};
  unsigned short m_wPort = 12345;
  std::atomic<bool> m_bStop{false};
  std::mutex m_ConnMutex;
  std::vector<int> m_vecOpen;  // connections whose receive thread runs
  std::vector<std::thread> m_vecRecv;
};

class CHL7CltSocket : public CHL7SocketBase {
 public:
  CHL7CltSocket() {}
  ~CHL7CltSocket();
  CHL7CltSocket(const CHL7CltSocket&) = delete;
  CHL7CltSocket& operator=(const CHL7CltSocket&) = delete;

  bool InitSocket(const char* address, const char* port, const char* unused, HL7_SCT_WORKMODE mode);
  int SendData(const char* text, unsigned int length);
  int SendDataFrame(const char* text, unsigned int length);
  int RecvTimeOut();
  void ShutSocket();
  void ProcessError();

  static void ConnetFunc(void* client);

 private:
  int SendKept(const char* text, unsigned int length);
  int SendFrameTo(int fd, const char* text, unsigned int length);
  int ReceiveReply(int fd);
  bool Pause(int milliseconds);

  std::mutex m_Mutex;  // connection socket, reply hand-over, stop wait
  std::condition_variable m_Wake;
  int m_CltSocket = 0;
  std::string m_strAddress;
  int m_iPort = 0;
  std::atomic<bool> m_bStop{false};
  bool m_bKeep = false;
  bool m_bWaiting = false;
  std::string m_strReply;
};

class CHL7Socket {
 public:
  static CHL7Socket* Instance();

  bool Open(HL7_SCT_WORKMODE) { return true; }
  bool Open(const char* address, const char* port, HL7_SCT_WORKMODE mode);
  void Close(HL7_SCT_WORKMODE mode);
  int SendData(const char* text, unsigned int length, HL7_SCT_WORKMODE mode);
  int GetErrorCode(HL7_SCT_WORKMODE mode);
  void SetTimeOut(unsigned int timeout, HL7_SCT_WORKMODE mode);
  void SetHeadAndTail(const char* head, const char* tail, HL7_SCT_WORKMODE mode);
  void SetMsgReadStatus(HL7_SCT_WORKMODE mode, bool read);
  // The port the server listens on (0 without a server): "0" opens a free one.
  unsigned short GetServerPort();
  // The local and laboratory addresses of the test start-up.
  void SetTestAddresses(const std::string& local, const std::string& server);
  void SocketTest();
  void CLtSocketSendDataTest();
  static void CLtSendDataFunc(void*);

 private:
  CHL7Socket() {}
  std::mutex m_Mutex;
  std::unique_ptr<CHL7CltSocket> m_pClt;
  std::unique_ptr<CHL7SvrSocket> m_pSvr;
  std::string m_strLocalAddress = "127.0.0.1";
  std::string m_strServerAddress = "127.0.0.1";
  std::thread m_TestThread;
};

class CHL7MsgParse {
 public:
  static CHL7MsgParse* Instance();
  virtual ~CHL7MsgParse() {}

  bool SvrMsgParse(void* socket, unsigned int length, char* text);
  // True when the reply is an acknowledgement.
  bool CltMsgParse(void* socket, unsigned int length, char* text);
  bool SendACKMsg(void* socket);
  bool CltSendPathMsg(void* client, std::string path);
  bool SavePatientInfo() { return true; }

  CPOCTHL7Message m_OutMsg;
  CPOCTHL7Message m_InMsg;

 private:
  CHL7MsgParse() {}
};

// A ready-made handler answering every frame the server receives with an ACK
// (code AA, the received control id acknowledged).
void HL7MegResponseTest(REC_DATA_SCT_MODE side, unsigned int length, char* text);
