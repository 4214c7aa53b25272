// The descriptor watcher: a free-running thread that polls every registered
// descriptor with a zero time-out, sleeps 100 microseconds between passes and
// calls the reader callback of each ready entry. Entries may be added and
// removed from any thread, and from inside a callback; callbacks run outside
// the table lock, and RemoveFd from another thread returns only once no
// callback of that descriptor is running.
#pragma once
#include <sys/select.h>

#include "CYozThread.h"
#include "CYozThreadMutex.h"

namespace YOZ {

enum {
  FD_EVENT_READ = 1,
  FD_EVENT_WRITE = 4,
  FD_EVENT_EXCEPT = 8,
};

typedef void (*FdCallbackFunc)(int fd, void* data);

struct SFdEntry {
  int fd;
  unsigned short mask;
  FdCallbackFunc callback;
  void* data;
};

class CFdEventHandle : public CYozThread {
 public:
  CFdEventHandle();
  ~CFdEventHandle() override;

  void ThreadTaskHandle() override;
  void SetupThread() override;

  // False when the descriptor is outside the select range or no memory.
  static bool AddFd(int fd, int mask, FdCallbackFunc callback, void* data);
  static bool AddFd(int fd, FdCallbackFunc callback, void* data) { return AddFd(fd, FD_EVENT_READ, callback, data); }
  static void RemoveFd(int fd, int mask);
  static void RemoveFd(int fd) { RemoveFd(fd, -1); }
  static int _FdSelect(double seconds);

  // Introspection for callers and tests.
  static int GetNumOfFd();
  static int GetMaxFd();
  static bool HasEntry(int fd, int mask);

  static SFdEntry* _m_pFdArray;
  static int _m_iFdArraySize;
  static int _m_iNumOfFd;
  static int _m_iMaxFd;
  static fd_set _m_arrFdSets[3];

 private:
  static CYozThreadMutex& _Mutex();
};

}  // namespace YOZ
