#include "CFdDevice.h"

#include <cstdlib>
#include <ctime>
#include <vector>

#include "CFdEventHandle.h"
#include "CYozMessageCenter.h"

YOZ::CFdDeviceManager* _fd_device = nullptr;

namespace YOZ {

int64_t MonotonicMicros() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

CFdDevice::CFdDevice(unsigned int queueBytes) : m_iFd(-1), m_uState(0) {
  if (queueBytes > 0) m_objRecvQueue.SetCapacity(queueBytes);
}

CFdDevice::~CFdDevice() {}

bool CFdDevice::SetRecvQueueCapacity(unsigned int bytes) { return m_objRecvQueue.SetCapacity(bytes); }

unsigned int CFdDevice::_ReadRoom(unsigned int chunk) const {
  if (m_objRecvQueue.Capacity() == 0) return chunk;
  const unsigned int room = m_objRecvQueue.FreeSize();
  return room < chunk ? room : chunk;
}

CFdDeviceManager::CFdDeviceManager() : m_pTimeoutList(nullptr), m_iTimeoutCapacity(0), m_iTimeoutNum(0) {
  StartThread();
}

CFdDeviceManager::~CFdDeviceManager() {
  StopThread();
  // The map is emptied first and the watcher entries removed after the lock is
  // released: a reader callback in progress looks its device up in the map, and
  // each removal waits for the watcher to leave that descriptor.
  std::vector<int> fds;
  {
    CYozAutoLock lock(m_objMapMutex);
    for (auto& kv : m_mapDevices) fds.push_back(kv.first);
    m_mapDevices.clear();
  }
  for (int fd : fds) CFdEventHandle::RemoveFd(fd);
  CYozAutoLock lock(m_objTimeoutMutex);
  std::free(m_pTimeoutList);
  m_pTimeoutList = nullptr;
  m_iTimeoutCapacity = m_iTimeoutNum = 0;
}

void CFdDeviceManager::SetupThread() {}
void CFdDeviceManager::ThreadMessageHandle(CYozMessage*) {}

void CFdDeviceManager::AddFd(CFdDevice& device, int timeoutMs) {
  const int fd = device.GetFd();
  if (fd < 0) return;
  {
    CYozAutoLock lock(m_objMapMutex);
    m_mapDevices.emplace(fd, &device);
    m_setHeld.erase(fd);
  }
  device.SetOwner(this);
  if (timeoutMs > 0 && _AddToTimeoutList(fd, timeoutMs)) {
    if (GetCondWaitTime() == 0) SetCondWaitTime(10);
  }
  CFdEventHandle::AddFd(fd, FD_EVENT_READ, &CFdDeviceManager::FdCallback, this);
}

void CFdDeviceManager::RemoveFd(CFdDevice& device) {
  const int fd = device.GetFd();
  if (fd < 0) return;
  device.SetOwner(nullptr);
  {
    CYozAutoLock lock(m_objMapMutex);
    auto it = m_mapDevices.find(fd);
    if (it != m_mapDevices.end() && it->second == &device) {
      m_mapDevices.erase(it);
      m_setHeld.erase(fd);
    }
  }
  _RemoveFromTimeoutList(fd);
  if (TimeoutCount() == 0 && GetCondWaitTime() != 0) SetCondWaitTime(0);
  CFdEventHandle::RemoveFd(fd);
}

CFdDevice* CFdDeviceManager::FindDevice(int fd) {
  CYozAutoLock lock(m_objMapMutex);
  auto it = m_mapDevices.find(fd);
  return it == m_mapDevices.end() ? nullptr : it->second;
}

int CFdDeviceManager::DeviceCount() {
  CYozAutoLock lock(m_objMapMutex);
  return static_cast<int>(m_mapDevices.size());
}

int CFdDeviceManager::TimeoutCount() {
  CYozAutoLock lock(m_objTimeoutMutex);
  return m_iTimeoutNum;
}

void CFdDeviceManager::FdCallback(int fd, void* manager) {
  CFdDeviceManager* self = static_cast<CFdDeviceManager*>(manager);
  if (!self) return;
  CFdDevice* device = self->FindDevice(fd);
  if (!device) return;
  bool got = device->FdCallback(fd, device);
  self->_SetTimeoutBaseTime(fd);
  // A held device is queued even without new bytes: its handler brings it back.
  const bool held = self->_HoldWhileFull(fd, device);
  if (got || held) self->AddTask(device);
}

bool CFdDeviceManager::_HoldWhileFull(int fd, CFdDevice* device) {
  const CYozBufQueue<char>& queue = device->GetRecvQueue();
  if (queue.Capacity() == 0 || queue.FreeSize() > 0) return false;
  CYozAutoLock lock(m_objMapMutex);
  auto it = m_mapDevices.find(fd);
  if (it == m_mapDevices.end() || it->second != device) return false;
  m_setHeld.insert(fd);
  // On the watcher thread: no wait for the watcher.
  CFdEventHandle::RemoveFd(fd, FD_EVENT_READ);
  return true;
}

void CFdDeviceManager::_ResumeIfRoom(CFdDevice* device) {
  // Under the map lock, so that a device unregistered meanwhile is not
  // watched again; the device may only be looked at while it is mapped.
  CYozAutoLock lock(m_objMapMutex);
  if (m_setHeld.empty()) return;
  for (auto& kv : m_mapDevices) {
    if (kv.second != device) continue;
    if (m_setHeld.count(kv.first) == 0 || device->GetRecvQueue().FreeSize() == 0) return;
    m_setHeld.erase(kv.first);
    CFdEventHandle::AddFd(kv.first, FD_EVENT_READ, &CFdDeviceManager::FdCallback, this);
    return;
  }
}

bool CFdDeviceManager::_AddToTimeoutList(int fd, int ms) {
  CYozAutoLock lock(m_objTimeoutMutex);
  if (m_iTimeoutNum >= m_iTimeoutCapacity) {
    int size = m_iTimeoutCapacity * 2 + 1;
    void* p = std::realloc(m_pTimeoutList, sizeof(STimeoutEntry) * static_cast<size_t>(size));
    if (!p) return false;
    m_pTimeoutList = static_cast<STimeoutEntry*>(p);
    m_iTimeoutCapacity = size;
  }
  m_pTimeoutList[m_iTimeoutNum++] = STimeoutEntry{fd, ms, MonotonicMicros()};
  return true;
}

void CFdDeviceManager::_RemoveFromTimeoutList(int fd) {
  CYozAutoLock lock(m_objTimeoutMutex);
  int out = 0;
  for (int i = 0; i < m_iTimeoutNum; ++i)
    if (m_pTimeoutList[i].fd != fd) m_pTimeoutList[out++] = m_pTimeoutList[i];
  m_iTimeoutNum = out;
}

void CFdDeviceManager::_SetTimeoutBaseTime(int fd) {
  CYozAutoLock lock(m_objTimeoutMutex);
  for (int i = 0; i < m_iTimeoutNum; ++i)
    if (m_pTimeoutList[i].fd == fd) m_pTimeoutList[i].baseUs = MonotonicMicros();
}

void CFdDeviceManager::_CheckTimeout() {
  // Due entries are picked under the lock, but their handlers run after it is
  // released: the watcher takes this lock after every read, and a handler that
  // unregisters its device waits for the watcher to leave that device, so a
  // handler run under the lock could wait for ever.
  std::vector<int> due;
  {
    CYozAutoLock lock(m_objTimeoutMutex);
    for (int i = 0; i < m_iTimeoutNum; ++i) {
      STimeoutEntry& e = m_pTimeoutList[i];
      const int64_t now = MonotonicMicros();
      // 64-bit microseconds: the 32-bit form wrapped after about 35 minutes.
      if (now - e.baseUs >= static_cast<int64_t>(e.periodMs) * 1000) {
        e.baseUs = now;
        due.push_back(e.fd);
      }
    }
  }
  for (int fd : due) {
    // An earlier handler may have unregistered this descriptor meanwhile.
    CFdDevice* device = FindDevice(fd);
    if (device) device->FdTimeoutHandleEvent(0, nullptr);
  }
}

void CFdDeviceManager::ThreadTaskHandle() {
  _CheckTimeout();
  bool first = true;
  while (CFdDevice* device = FetchTask()) {
    if (first) {
      first = false;
      CYozMessage wake;
      wake.m_iId = MSG_WAKEUP;
      CYozMessageCenter::SendMessage(&wake);
    }
    // A device unregistered after it was queued is not served any more.
    bool mapped = false;
    {
      CYozAutoLock lock(m_objMapMutex);
      for (auto& kv : m_mapDevices)
        if (kv.second == device) mapped = true;
    }
    if (!mapped) continue;
    device->FdHandleEvent(0, nullptr);
    _ResumeIfRoom(device);
  }
}

}  // namespace YOZ
