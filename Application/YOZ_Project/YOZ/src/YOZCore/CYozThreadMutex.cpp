/*
 * Thin wrappers that hand each operation straight to its pthread call and return the result
 * unchanged; the recursive mutex and the default-attribute read-write lock are both initialised in
 * their constructor and destroyed in their destructor.
 */
#include "CYozThreadMutex.h"

namespace YOZ {

CYozThreadMutex::CYozThreadMutex() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_mutex, &attr);
  // The attributes are read only while the mutex is initialised, so they can be destroyed at once.
  pthread_mutexattr_destroy(&attr);
}

CYozThreadMutex::~CYozThreadMutex() { pthread_mutex_destroy(&m_mutex); }
int CYozThreadMutex::Lock() { return pthread_mutex_lock(&m_mutex); }
int CYozThreadMutex::Unlock() { return pthread_mutex_unlock(&m_mutex); }
int CYozThreadMutex::TryLock() { return pthread_mutex_trylock(&m_mutex); }

CYozThreadRWMutex::CYozThreadRWMutex() { pthread_rwlock_init(&m_lock, nullptr); }
CYozThreadRWMutex::~CYozThreadRWMutex() { pthread_rwlock_destroy(&m_lock); }
int CYozThreadRWMutex::RDLock() { return pthread_rwlock_rdlock(&m_lock); }
int CYozThreadRWMutex::TryRDLock() { return pthread_rwlock_tryrdlock(&m_lock); }
int CYozThreadRWMutex::WRLock() { return pthread_rwlock_wrlock(&m_lock); }
int CYozThreadRWMutex::TryWRLock() { return pthread_rwlock_trywrlock(&m_lock); }
int CYozThreadRWMutex::Unlock() { return pthread_rwlock_unlock(&m_lock); }

}  // namespace YOZ
