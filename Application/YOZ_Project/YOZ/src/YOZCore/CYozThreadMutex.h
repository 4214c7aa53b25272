// Locks of the framework: a recursive mutex (the holder may lock it again) and a
// read-write lock. Each operation returns the POSIX result, 0 on success.
#pragma once
#include <pthread.h>

namespace YOZ {

class CYozThreadMutex {
 public:
  CYozThreadMutex();
  ~CYozThreadMutex();
  CYozThreadMutex(const CYozThreadMutex&) = delete;
  CYozThreadMutex& operator=(const CYozThreadMutex&) = delete;

  int Lock();
  int Unlock();
  int TryLock();

 private:
  pthread_mutex_t m_mutex;
};

class CYozThreadRWMutex {
 public:
  CYozThreadRWMutex();
  ~CYozThreadRWMutex();
  CYozThreadRWMutex(const CYozThreadRWMutex&) = delete;
  CYozThreadRWMutex& operator=(const CYozThreadRWMutex&) = delete;

  int RDLock();
  int TryRDLock();
  int WRLock();
  int TryWRLock();
  int Unlock();

 private:
  pthread_rwlock_t m_lock;
};

// Scoped holder of a CYozThreadMutex.
class CYozAutoLock {
 public:
  explicit CYozAutoLock(CYozThreadMutex& m) : m_(m) { m_.Lock(); }
  ~CYozAutoLock() { m_.Unlock(); }
  CYozAutoLock(const CYozAutoLock&) = delete;
  CYozAutoLock& operator=(const CYozAutoLock&) = delete;

 private:
  CYozThreadMutex& m_;
};

}  // namespace YOZ
