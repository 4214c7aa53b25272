// Worker threads and message-handling objects of the framework.
//
// A CYozThread runs a fixed loop on one detached POSIX thread: SetupThread once,
// then repeatedly its own task pass, the pass over queued bus messages, and (in
// condition mode) a wait on its condition until new work is signalled or the
// wait period ends. Bus messages reach a thread, or an object it owns, as
// message tasks carrying the slot of the parked message.
#pragma once
#include <atomic>
#include <pthread.h>

#include "CYozLinkList.h"

namespace YOZ {

class CYozMessage;
class CYozThread;

enum EThreadMode {
  THREAD_MODE_FREE = 0,      // the loop never waits between passes
  THREAD_MODE_CONDWAIT = 1,  // the loop waits on its condition when idle
};

// Reserved slots of a message task.
enum {
  THREAD_SLOT_EXIT = -1,      // leave the loop
  THREAD_SLOT_PASS_END = 1024 // end the current message pass
};

class CYozThreadDev {
 public:
  CYozThreadDev() : m_pOwner(nullptr) {}
  virtual void ThreadMessageHandle(CYozMessage* message);
  virtual ~CYozThreadDev() {}

  // The thread on which the bus runs this object's handler; null = the GUI thread.
  CYozThread* GetOwner() const { return m_pOwner.load(std::memory_order_acquire); }
  void SetOwner(CYozThread* owner) { m_pOwner.store(owner, std::memory_order_release); }

 private:
  std::atomic<CYozThread*> m_pOwner;
};

struct SThreadMessage {
  CYozThreadDev* dev;  // null: the thread itself handles it
  int slot;            // message-box slot, or a reserved value
};

class CYozThread {
 public:
  CYozThread(EThreadMode mode, unsigned int waitMs);
  explicit CYozThread(unsigned int waitMs);
  virtual ~CYozThread();
  CYozThread(const CYozThread&) = delete;
  CYozThread& operator=(const CYozThread&) = delete;

  virtual void ThreadTaskHandle() = 0;
  virtual void SetupThread() = 0;
  virtual bool CheckTaskEmpty();
  virtual void ThreadMessageHandle(CYozMessage* message);

  int StartThread();
  int StopThread();
  void SetCondWaitTime(unsigned int ms);
  unsigned int GetCondWaitTime() const { return m_uWaitMs.load(); }

  bool AddMessageTask(CYozThreadDev* dev, int slot);
  bool AddMessageTask(int slot) { return AddMessageTask(nullptr, slot); }
  SThreadMessage* FetchMessageTask() { return m_objMsgList.Pop(); }
  bool CheckMessageTaskEmpty() { return m_objMsgList.Empty(); }

  // 0 not started, 1 running, 2 ended.
  int GetThreadState() const { return m_iState.load(); }
  pthread_t GetThreadHandle() const { return m_hThread; }
  // True when called on this object's own thread.
  bool IsCurrentThread() const;

 protected:
  static void* _BootThread(void* self);
  int _ThreadMessage();
  void _ThreadCondWait();
  // Wakes the loop from its condition wait.
  void _Signal();
  // Called when a message task is queued: a thread in condition mode is
  // signalled; a free-running thread that blocks elsewhere wakes itself here.
  virtual void _WakeForMessage();

  pthread_mutex_t m_condMutex;
  pthread_cond_t m_cond;
  EThreadMode m_eMode;
  CYozLinkList<SThreadMessage*> m_objMsgList;
  pthread_t m_hThread;
  std::atomic<int> m_iState;
  std::atomic<unsigned int> m_uWaitMs;
  std::atomic<bool> m_bWakePending;
};

// A worker thread with a task list of T, served first in first out or by
// priority.
template <typename T>
class CYozManagerThread : public CYozThread {
 public:
  CYozManagerThread() : CYozThread(THREAD_MODE_CONDWAIT, 0) {}

  bool CheckTaskEmpty() override { return m_objTaskList.Empty(); }

  bool AddTask(T task) { return AddTask(task, 0); }
  bool AddTask(T task, int priority) {
    bool ok = m_objTaskList.Push(task, static_cast<unsigned int>(priority < 0 ? 0 : priority));
    if (ok) _Signal();
    return ok;
  }
  T FetchTask() { return m_objTaskList.Pop(); }
  T FetchTaskTry() { return m_objTaskList.Front(); }

 protected:
  CYozLinkList<T> m_objTaskList;
};

}  // namespace YOZ
