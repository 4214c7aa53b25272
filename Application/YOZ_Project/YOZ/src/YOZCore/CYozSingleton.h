// The lazily made process-wide instance of a class. Made once on first use,
// from any thread; it is never destroyed, because detached worker threads may
// still reach it while the process is ending.
#pragma once
#include <atomic>
#include <mutex>

#include "CYozThreadMutex.h"

namespace YOZ {

template <typename T>
class CYozSingleton {
 public:
  static T* Instance() {
    T* p = _m_instance.load(std::memory_order_acquire);
    if (p) return p;
    std::call_once(_m_once, [] { _m_instance.store(new T(), std::memory_order_release); });
    return _m_instance.load(std::memory_order_acquire);
  }

  // The instance if it has been made, else nullptr; never makes it.
  static T* IfMade() { return _m_instance.load(std::memory_order_acquire); }

  // The per-class lock, for users that serialise work on the instance.
  static CYozThreadMutex& Mutex() {
    static CYozThreadMutex* m = new CYozThreadMutex;
    return *m;
  }

 private:
  static inline std::atomic<T*> _m_instance{nullptr};
  static inline std::once_flag _m_once;
};

}  // namespace YOZ
