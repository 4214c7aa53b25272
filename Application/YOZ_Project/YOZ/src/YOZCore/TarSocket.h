// Client of the local command service: one command line per loopback TCP
// connection, sent with its terminating NUL; the command has ended once the
// service answered at least one byte and closed the connection.
//
// Cmd_Exec goes through the command seam (host::CommandSeam): under a root
// prefix the seam journals the line; on the instrument the seam forwards it
// here (ServiceExec), which every TarSocket installs as the seam's forwarder.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>

#include "CFdModule.h"

class TarSocket : public YOZ::CFdSocket {
 public:
  TarSocket();
  ~TarSocket() override;

  // Runs one command line; true when it ran to its end.
  bool Cmd_Exec(std::string command);
  // The service's own route, bypassing the seam.
  bool ServiceExec(const std::string& command);
  bool write_start_buf(std::string command);

  bool FdOpen() override;
  bool FdClose() override;
  bool FdCallback(int fd, void* data) override;
  void FdHandleEvent(int fd, void* data) override;

  // The service's loopback port (9000; QUVO_CMD_PORT or this setter override).
  static void SetServicePort(int port);
  static int GetServicePort();
  // The longest wait for an answer, in seconds (601 on the instrument).
  static void SetAnswerWaitSeconds(int seconds);

  enum { MAX_COMMAND = 150000, RECV_QUEUE = 8192 };

 private:
  void _Finish(bool ok);
  void _Abort();
  bool _SendLine(const std::string& command);
  bool _ExecOnManagerThread(const std::string& command);

  std::mutex m_execMutex;   // one command at a time on the one descriptor
  std::mutex m_stateMutex;  // guards the fields below
  std::condition_variable m_cond;
  bool m_bDone;
  bool m_bOk;
  bool m_bPeerClosed;
  unsigned int m_uAnswered;
};

// The one process-wide client, made by start-up.
extern TarSocket* tf;
