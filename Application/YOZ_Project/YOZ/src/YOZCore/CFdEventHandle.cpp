#include "CFdEventHandle.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace YOZ {

SFdEntry* CFdEventHandle::_m_pFdArray = nullptr;
int CFdEventHandle::_m_iFdArraySize = 0;
int CFdEventHandle::_m_iNumOfFd = 0;
int CFdEventHandle::_m_iMaxFd = -1;
fd_set CFdEventHandle::_m_arrFdSets[3];

namespace {
// The descriptor whose callback the watcher is running now (-1: none), so that
// a remover on another thread can wait until its device is no longer in use.
std::atomic<int> g_busyFd{-1};
pthread_t g_watcherThread;
std::atomic<bool> g_watcherKnown{false};

std::atomic<unsigned long> g_passes{0};

bool OnWatcherThread() { return g_watcherKnown.load() && pthread_equal(g_watcherThread, pthread_self()); }

// The wake-up pipe: [0] is watched with the entries, [1] is written to wake.
int* WakePipe() {
  static int ends[2] = {-1, -1};
  static std::once_flag once;
  std::call_once(once, [] {
    if (pipe(ends) != 0) {
      ends[0] = ends[1] = -1;
      return;
    }
    for (int e : ends) {
      fcntl(e, F_SETFL, fcntl(e, F_GETFL, 0) | O_NONBLOCK);
      fcntl(e, F_SETFD, FD_CLOEXEC);
    }
  });
  return ends;
}

void DrainWakePipe(int fd) {
  char buf[64];
  while (read(fd, buf, sizeof buf) > 0) {
  }
}
}  // namespace

void CFdEventHandle::_Wake() {
  int fd = WakePipe()[1];
  if (fd < 0) return;
  const char one = 1;
  // A full pipe already holds a wake-up.
  ssize_t rc = write(fd, &one, 1);
  (void)rc;
}

void CFdEventHandle::_WakeForMessage() { _Wake(); }

unsigned long CFdEventHandle::GetPassCount() { return g_passes.load(); }

CYozThreadMutex& CFdEventHandle::_Mutex() {
  static CYozThreadMutex* m = new CYozThreadMutex;
  return *m;
}

CFdEventHandle::CFdEventHandle() : CYozThread(THREAD_MODE_FREE, 0) {
  CYozAutoLock lock(_Mutex());
  for (auto& s : _m_arrFdSets) FD_ZERO(&s);
}

CFdEventHandle::~CFdEventHandle() {
  CYozAutoLock lock(_Mutex());
  std::free(_m_pFdArray);
  _m_pFdArray = nullptr;
  _m_iFdArraySize = _m_iNumOfFd = 0;
  _m_iMaxFd = -1;
}

void CFdEventHandle::SetupThread() {
  g_watcherThread = pthread_self();
  g_watcherKnown.store(true);
}

bool CFdEventHandle::AddFd(int fd, int mask, FdCallbackFunc callback, void* data) {
  if (fd < 0 || fd >= FD_SETSIZE || !callback) return false;
  CYozAutoLock lock(_Mutex());
  if (_m_iNumOfFd >= _m_iFdArraySize) {
    int size = _m_iFdArraySize * 2 + 1;
    void* p = std::realloc(_m_pFdArray, sizeof(SFdEntry) * static_cast<size_t>(size));
    if (!p) return false;
    _m_pFdArray = static_cast<SFdEntry*>(p);
    _m_iFdArraySize = size;
  }
  _m_pFdArray[_m_iNumOfFd++] = SFdEntry{fd, static_cast<unsigned short>(mask), callback, data};
  if (mask & FD_EVENT_READ) FD_SET(fd, &_m_arrFdSets[0]);
  if (mask & FD_EVENT_WRITE) FD_SET(fd, &_m_arrFdSets[1]);
  if (mask & FD_EVENT_EXCEPT) FD_SET(fd, &_m_arrFdSets[2]);
  if (fd > _m_iMaxFd) _m_iMaxFd = fd;
  // The watcher re-reads the table at every pass: a change made on its own
  // thread needs no wake-up.
  if (!OnWatcherThread()) _Wake();
  return true;
}

void CFdEventHandle::RemoveFd(int fd, int mask) {
  {
    CYozAutoLock lock(_Mutex());
    int out = 0;
    for (int i = 0; i < _m_iNumOfFd; ++i) {
      SFdEntry e = _m_pFdArray[i];
      if (e.fd == fd) e.mask = static_cast<unsigned short>(e.mask & ~mask);
      if (e.fd == fd && e.mask == 0) continue;
      _m_pFdArray[out++] = e;
    }
    _m_iNumOfFd = out;
    _m_iMaxFd = -1;
    for (int i = 0; i < _m_iNumOfFd; ++i)
      if (_m_pFdArray[i].fd > _m_iMaxFd) _m_iMaxFd = _m_pFdArray[i].fd;
    if (fd >= 0 && fd < FD_SETSIZE) {
      if (mask & FD_EVENT_READ) FD_CLR(fd, &_m_arrFdSets[0]);
      if (mask & FD_EVENT_WRITE) FD_CLR(fd, &_m_arrFdSets[1]);
      if (mask & FD_EVENT_EXCEPT) FD_CLR(fd, &_m_arrFdSets[2]);
    }
  }
  // The caller may close the descriptor and free the device next: let a
  // callback of it that is running on the watcher end first.
  if (!OnWatcherThread()) {
    _Wake();
    while (g_busyFd.load() == fd) usleep(50);
  }
}

int CFdEventHandle::GetNumOfFd() {
  CYozAutoLock lock(_Mutex());
  return _m_iNumOfFd;
}

int CFdEventHandle::GetMaxFd() {
  CYozAutoLock lock(_Mutex());
  return _m_iMaxFd;
}

bool CFdEventHandle::HasEntry(int fd, int mask) {
  CYozAutoLock lock(_Mutex());
  for (int i = 0; i < _m_iNumOfFd; ++i)
    if (_m_pFdArray[i].fd == fd && (_m_pFdArray[i].mask & mask)) return true;
  return false;
}

int CFdEventHandle::_FdSelect(double seconds) {
  fd_set sets[3];
  int maxFd;
  std::vector<SFdEntry> entries;
  {
    CYozAutoLock lock(_Mutex());
    for (int i = 0; i < 3; ++i) sets[i] = _m_arrFdSets[i];
    maxFd = _m_iMaxFd;
    entries.assign(_m_pFdArray, _m_pFdArray + _m_iNumOfFd);
  }
  const int wakeFd = WakePipe()[0];
  if (wakeFd >= 0 && wakeFd < FD_SETSIZE) {
    FD_SET(wakeFd, &sets[0]);
    if (wakeFd > maxFd) maxFd = wakeFd;
  }
  struct timeval tv;
  struct timeval* ptv = nullptr;
  if (seconds >= 0 && seconds < 2147483.648) {
    tv.tv_sec = static_cast<long>(seconds);
    tv.tv_usec = static_cast<long>((seconds - static_cast<double>(tv.tv_sec)) * 1000000.0);
    ptv = &tv;
  }
  int rc = select(maxFd + 1, &sets[0], &sets[1], &sets[2], ptv);
  if (rc <= 0) return rc;
  if (wakeFd >= 0 && wakeFd < FD_SETSIZE && FD_ISSET(wakeFd, &sets[0])) {
    DrainWakePipe(wakeFd);
    FD_CLR(wakeFd, &sets[0]);
    --rc;
  }
  for (const SFdEntry& e : entries) {
    int events = 0;
    if (FD_ISSET(e.fd, &sets[0])) events |= FD_EVENT_READ;
    if (FD_ISSET(e.fd, &sets[1])) events |= FD_EVENT_WRITE;
    if (FD_ISSET(e.fd, &sets[2])) events |= FD_EVENT_EXCEPT;
    if (!(events & e.mask)) continue;
    {
      // Only entries still registered now are served: one removed by an
      // earlier callback of this pass, or by another thread, is not.
      CYozAutoLock lock(_Mutex());
      bool present = false;
      for (int i = 0; i < _m_iNumOfFd && !present; ++i) {
        const SFdEntry& c = _m_pFdArray[i];
        present = c.fd == e.fd && c.callback == e.callback && c.data == e.data && (c.mask & events);
      }
      if (!present) continue;
      g_busyFd.store(e.fd);
    }
    e.callback(e.fd, e.data);
    g_busyFd.store(-1);
  }
  return rc;
}

void CFdEventHandle::ThreadTaskHandle() {
  g_passes.fetch_add(1);
  int rc = _FdSelect(-1.0);
  // After entries were served (or on an error such as a descriptor closed
  // while still registered) rest as the polling loop did, so that a
  // descriptor that stays ready cannot spin the thread.
  if (rc != 0) usleep(100);
}

}  // namespace YOZ
