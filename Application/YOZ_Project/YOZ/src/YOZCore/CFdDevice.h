// Device bases and the device manager. A device's descriptor is drained into
// its receive queue on the watcher thread (FdCallback); its event handler, its
// time-out handler and its bus messages run on the device-manager thread.
#pragma once
#include <cstdint>
#include <map>
#include <set>

#include "CYozBufQueue.h"
#include "CYozThread.h"
#include "CYozThreadMutex.h"

namespace YOZ {

class CFdDevice : public CYozThreadDev {
 public:
  explicit CFdDevice(unsigned int queueBytes);
  ~CFdDevice() override;

  virtual bool FdOpen() = 0;
  virtual bool FdClose() = 0;
  virtual int FdRead(char* buffer, unsigned int length) = 0;
  virtual int FdWrite(char* data, unsigned int length) = 0;
  virtual bool FdCallback(int fd, void* data) = 0;
  virtual void FdHandleEvent(int fd, void* data) = 0;
  virtual void FdTimeoutHandleEvent(int fd, void* data) = 0;

  bool SetRecvQueueCapacity(unsigned int bytes);
  int GetFd() const { return m_iFd; }
  void SetFd(int fd) { m_iFd = fd; }
  CYozBufQueue<char>& GetRecvQueue() { return m_objRecvQueue; }

 protected:
  // How much the next read of the descriptor may take: at most chunk, and no
  // more than the queue has room for, so nothing read is lost. The rest waits
  // in the kernel; the device manager leaves a descriptor whose queue is full
  // out of the watch until its handler has made room. Without a queue the
  // reader keeps nothing, as ever.
  unsigned int _ReadRoom(unsigned int chunk) const;

  int m_iFd;
  uint32_t m_uState;
  CYozBufQueue<char> m_objRecvQueue;
};

struct STimeoutEntry {
  int fd;
  int periodMs;
  int64_t baseUs;  // monotonic microseconds
};

class CFdDeviceManager : public CYozManagerThread<CFdDevice*> {
 public:
  CFdDeviceManager();
  ~CFdDeviceManager() override;

  void ThreadTaskHandle() override;
  void SetupThread() override;
  void ThreadMessageHandle(CYozMessage* message) override;

  void AddFd(CFdDevice& device, int timeoutMs);
  void RemoveFd(CFdDevice& device);
  static void FdCallback(int fd, void* manager);

  // The device mapped to fd, or null.
  CFdDevice* FindDevice(int fd);
  int DeviceCount();
  int TimeoutCount();

 protected:
  // A device whose queue the reader filled is left out of the watch (select
  // is level-triggered and would come back at once for the bytes left in the
  // kernel) until its handler has made room; true when it was left out.
  bool _HoldWhileFull(int fd, CFdDevice* device);
  void _ResumeIfRoom(CFdDevice* device);
  bool _AddToTimeoutList(int fd, int ms);
  void _RemoveFromTimeoutList(int fd);
  void _SetTimeoutBaseTime(int fd);
  void _CheckTimeout();

  std::map<int, CFdDevice*> m_mapDevices;
  std::set<int> m_setHeld;  // descriptors held out of the watch, under the map lock
  CYozThreadMutex m_objMapMutex;
  STimeoutEntry* m_pTimeoutList;
  int m_iTimeoutCapacity;
  int m_iTimeoutNum;
  CYozThreadMutex m_objTimeoutMutex;
};

// Monotonic microseconds, in 64 bits.
int64_t MonotonicMicros();

}  // namespace YOZ

// The one device manager, made by start-up and kept for the whole process.
extern YOZ::CFdDeviceManager* _fd_device;
