// The descriptor watcher: a free-running thread that waits in select on every
// registered descriptor with no time limit and calls the reader callback of
// each ready entry. It sleeps while nothing happens: adding or removing an
// entry, and queueing a message task for it, wake it through a pipe of its own,
// so a change takes effect at once. After a pass that served entries it rests
// 100 microseconds, so a descriptor that stays ready cannot take a whole core.
// Entries may be added and removed from any thread, and from inside a
// callback; callbacks run outside the table lock, and RemoveFd from another
// thread returns only once no callback of that descriptor is running.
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
  // One pass: waits up to seconds (a negative value: no limit) for a
  // registered descriptor or a wake-up, then serves the ready entries.
  // Returns how many descriptors were ready (a wake-up alone is 0), or -1.
  static int _FdSelect(double seconds);

  // Introspection for callers and tests.
  static int GetNumOfFd();
  static int GetMaxFd();
  static bool HasEntry(int fd, int mask);
  // Passes of the watcher loop so far (an idle watcher makes none).
  static unsigned long GetPassCount();

  static SFdEntry* _m_pFdArray;
  static int _m_iFdArraySize;
  static int _m_iNumOfFd;
  static int _m_iMaxFd;
  static fd_set _m_arrFdSets[3];

 protected:
  void _WakeForMessage() override;

 private:
  static CYozThreadMutex& _Mutex();
  // Makes a waiting select return.
  static void _Wake();
};

}  // namespace YOZ
