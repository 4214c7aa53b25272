// Device classes over descriptors: character devices, TCP sockets, a FIFO the
// program makes, and an anonymous pipe. None sets terminal attributes.
#pragma once
#include <netinet/in.h>
#include <string>

#include "CFdDevice.h"

namespace YOZ {

class CFdModule : public CFdDevice {
 public:
  explicit CFdModule(unsigned int queueBytes) : CFdDevice(queueBytes) {}
  int FdRead(char* buffer, unsigned int length) override;
  int FdWrite(char* data, unsigned int length) override;
  bool FdCallback(int fd, void* data) override;
  void FdTimeoutHandleEvent(int, void*) override {}
};

class CFdSocket : public CFdDevice {
 public:
  explicit CFdSocket(unsigned int queueBytes) : CFdDevice(queueBytes) {}
  bool FdClose() override;
  int FdRead(char* buffer, unsigned int length) override;
  int FdWrite(char* data, unsigned int length) override;
  bool FdCallback(int fd, void* data) override;
  void FdTimeoutHandleEvent(int, void*) override {}
};

class CFdSocketClient : public CFdSocket {
 public:
  explicit CFdSocketClient(unsigned int queueBytes);
  // Numeric IPv4 addresses are taken as they are; names are resolved.
  bool SetServerIP(const char* host, int port);
  bool FdOpen() override;

 protected:
  struct sockaddr_in m_objServerAddr;
  int m_iPort;
};

class CFdFIFO : public CFdModule {
 public:
  CFdFIFO(std::string path, unsigned int queueBytes) : CFdModule(queueBytes), m_strPath(std::move(path)) {}
  // Replaces any file at the (logical) path with a fresh FIFO, opened
  // read-write and non-blocking so an outside writer's close is no end of file.
  bool FdOpen() override;
  bool FdClose() override;
  const std::string& GetPath() const { return m_strPath; }

 protected:
  std::string m_strPath;
};

class CFdPipe : public CFdModule {
 public:
  explicit CFdPipe(unsigned int queueBytes) : CFdModule(queueBytes), m_iReadFd(-1), m_iWriteFd(-1) {}
  ~CFdPipe() override;
  bool FdOpen() override;
  bool FdClose() override;
  int GetReadFd() const { return m_iReadFd; }
  int GetWriteFd() const { return m_iWriteFd; }

 protected:
  int m_iReadFd;
  int m_iWriteFd;
};

}  // namespace YOZ
