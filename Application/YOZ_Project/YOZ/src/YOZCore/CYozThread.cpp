/*
 * Runs a detached worker loop: each round does the thread's own task, then the queued message
 * slots, then, in THREAD_MODE_CONDWAIT, sleeps until it is woken or its period ends. Other threads
 * steer the loop through m_objMsgList, where special slot values end a pass or the whole loop.
 * m_iState is 1 while the loop runs and 2 once it has left, which is what StopThread polls for.
 */
#include "CYozThread.h"

#include <cerrno>
#include <ctime>
#include <unistd.h>

#include "CYozMessageCenter.h"

namespace YOZ {

void CYozThreadDev::ThreadMessageHandle(CYozMessage*) {}

CYozThread::CYozThread(EThreadMode mode, unsigned int waitMs)
    : m_eMode(mode), m_hThread(0), m_iState(0), m_uWaitMs(waitMs), m_bWakePending(false) {
  pthread_mutex_init(&m_condMutex, nullptr);
  // Waits are measured on the monotonic clock so that setting the wall clock
  // neither stretches nor cuts a wait period.
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(&m_cond, &attr);
  pthread_condattr_destroy(&attr);
}

CYozThread::CYozThread(unsigned int waitMs) : CYozThread(THREAD_MODE_CONDWAIT, waitMs) {}

CYozThread::~CYozThread() {
  while (SThreadMessage* t = m_objMsgList.Pop()) delete t;
  pthread_cond_destroy(&m_cond);
  pthread_mutex_destroy(&m_condMutex);
}

bool CYozThread::CheckTaskEmpty() { return true; }
void CYozThread::ThreadMessageHandle(CYozMessage*) {}

bool CYozThread::IsCurrentThread() const {
  return m_hThread != 0 && pthread_equal(m_hThread, pthread_self());
}

// Returns pthread_create's code, 0 on success. A detached thread cannot be joined, so its end
// shows only in m_iState.
int CYozThread::StartThread() {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t tid;
  int rc = pthread_create(&tid, &attr, &CYozThread::_BootThread, this);
  pthread_attr_destroy(&attr);
  if (rc == 0) m_hThread = tid;
  return rc;
}

void* CYozThread::_BootThread(void* arg) {
  CYozThread* self = static_cast<CYozThread*>(arg);
  self->m_iState.store(1);
  self->SetupThread();
  for (;;) {
    self->ThreadTaskHandle();
    if (self->_ThreadMessage() == -1) break;
    if (self->m_eMode == THREAD_MODE_CONDWAIT) self->_ThreadCondWait();
  }
  self->m_iState.store(2);
  return nullptr;
}

int CYozThread::_ThreadMessage() {
  for (;;) {
    SThreadMessage* task = FetchMessageTask();
    if (!task) return 0;
    int slot = task->slot;
    // Ends this pass even if tasks remain behind it, so ThreadTaskHandle gets another turn first.
    if (slot == THREAD_SLOT_PASS_END) {
      delete task;
      return 0;
    }
    if (slot == THREAD_SLOT_EXIT) {
      delete task;
      return -1;
    }
    CYozMessage* message = CYozMessageBox::FetchMessageBox(slot);
    if (message) {
      if (task->dev)
        task->dev->ThreadMessageHandle(message);
      else
        ThreadMessageHandle(message);
    }
    delete task;
    // Reported only after the handler returns: the last report moves the message to the recycle
    // queue, where it may be freed.
    if (message) CYozMessageBox::CheckMessageBox(message);
  }
}

void CYozThread::_Signal() {
  pthread_mutex_lock(&m_condMutex);
  m_bWakePending.store(true);
  pthread_cond_signal(&m_cond);
  pthread_mutex_unlock(&m_condMutex);
}

void CYozThread::_ThreadCondWait() {
  pthread_mutex_lock(&m_condMutex);
  // Tested under the mutex _Signal takes, so a wake-up sent just before the wait is not lost.
  if (!CheckTaskEmpty() || !CheckMessageTaskEmpty() || m_bWakePending.load()) {
    m_bWakePending.store(false);
    pthread_mutex_unlock(&m_condMutex);
    return;
  }
  unsigned int period = m_uWaitMs.load();
  if (period == 0) {
    while (!m_bWakePending.load()) pthread_cond_wait(&m_cond, &m_condMutex);
  } else {
    struct timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += period / 1000;
    // With period 2500 and tv_nsec 700000000 the sum is 1200000000: one more second is carried and
    // 200000000 remains.
    long nsec = until.tv_nsec + static_cast<long>(period % 1000) * 1000000L;
    until.tv_sec += nsec / 1000000000L;
    until.tv_nsec = nsec % 1000000000L;
    // The deadline is absolute, so a spurious wake-up does not lengthen the wait.
    while (!m_bWakePending.load()) {
      if (pthread_cond_timedwait(&m_cond, &m_condMutex, &until) == ETIMEDOUT) break;
    }
  }
  m_bWakePending.store(false);
  pthread_mutex_unlock(&m_condMutex);
}

bool CYozThread::AddMessageTask(CYozThreadDev* dev, int slot) {
  SThreadMessage* task = new (std::nothrow) SThreadMessage{dev, slot};
  if (!task) return false;
  // Equal priorities keep posting order, so an exit task takes effect after the messages queued
  // before it.
  if (!m_objMsgList.Push(task, 0)) {
    delete task;
    return false;
  }
  _WakeForMessage();
  return true;
}

void CYozThread::_WakeForMessage() {
  if (m_eMode == THREAD_MODE_CONDWAIT) _Signal();
}

void CYozThread::SetCondWaitTime(unsigned int ms) {
  m_uWaitMs.store(ms);
  // Wakes a sleeping loop so that its next wait uses the new period.
  AddMessageTask(THREAD_SLOT_PASS_END);
}

// Returns 0 once the loop has left or if there is no thread, and -1 after 5000 sleeps of at least
// 1 ms, keeping m_hThread.
int CYozThread::StopThread() {
  if (m_hThread == 0) return 0;
  // A thread that was created but has not started its loop yet sees the exit
  // task at its first message pass, so it is waited for like a running one.
  int tries = 0;
  while (m_iState.load() != 2) {
    ++tries;
    AddMessageTask(THREAD_SLOT_EXIT);
    if (tries > 5000) return -1;
    usleep(1000);
  }
  m_hThread = 0;
  return 0;
}

}  // namespace YOZ
