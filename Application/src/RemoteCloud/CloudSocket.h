// The cloud link's own descriptor devices: a TCP client whose received bytes
// land in a lock-free byte ring, and one event thread that watches every cloud
// descriptor with edge-triggered epoll. The broker's socket is handed to the
// MQTT packet reader; every other socket drains itself into its ring.
#pragma once

#include <netinet/in.h>
#include <pthread.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>

class CAbstractDevice {
 public:
  int fd = -1;
  virtual bool FdOpen() = 0;
  virtual bool FdClose() = 0;
  virtual int FdWrite(char* data, unsigned int size) = 0;
  virtual bool FdCallback() = 0;

 protected:
  ~CAbstractDevice() = default;  // owners delete the concrete device
};

// One producer (moves only the write index, after copying) and one consumer
// (moves only the read index, after copying); one slot always stays free.
template <typename T>
class CSharedBuffer {
 public:
  CSharedBuffer() = default;
  ~CSharedBuffer() { delete[] data; }
  CSharedBuffer(const CSharedBuffer&) = delete;
  CSharedBuffer& operator=(const CSharedBuffer&) = delete;

  bool SetCapacity(unsigned int n) {
    if (n == 0) return false;
    delete[] data;
    data = new T[n];
    capacity = n;
    read.store(0, std::memory_order_relaxed);
    write.store(0, std::memory_order_release);
    return true;
  }
  unsigned int Held() const {
    if (data == nullptr) return 0;
    const unsigned int r = read.load(std::memory_order_acquire);
    const unsigned int w = write.load(std::memory_order_acquire);
    return (w + capacity - r) % capacity;
  }
  int Write(const T* src, unsigned int n) {
    if (src == nullptr || data == nullptr) return -1;
    const unsigned int room = capacity - Held() - 1;
    const unsigned int count = n < room ? n : room;
    unsigned int w = write.load(std::memory_order_relaxed);
    for (unsigned int i = 0; i < count; ++i) {
      data[w] = src[i];
      w = (w + 1) % capacity;
    }
    write.store(w, std::memory_order_release);
    return static_cast<int>(count);
  }
  int ReadTry(T* dst, unsigned int n) const {
    if (dst == nullptr || data == nullptr) return -1;
    const unsigned int held = Held();
    const unsigned int count = n < held ? n : held;
    unsigned int r = read.load(std::memory_order_relaxed);
    for (unsigned int i = 0; i < count; ++i) {
      dst[i] = data[r];
      r = (r + 1) % capacity;
    }
    return static_cast<int>(count);
  }
  int Read(T* dst, unsigned int n) {
    const int count = ReadTry(dst, n);
    if (count > 0) read.store((read.load(std::memory_order_relaxed) + count) % capacity, std::memory_order_release);
    return count;
  }

  T* data = nullptr;
  unsigned int capacity = 0;
  std::atomic<unsigned int> read{0};
  std::atomic<unsigned int> write{0};
};

class CSocketClient : public CAbstractDevice {
 public:
  CSocketClient();
  virtual ~CSocketClient();
  CSocketClient(const CSocketClient&) = delete;
  CSocketClient& operator=(const CSocketClient&) = delete;

  bool SetServerIP(const char* host, int port);
  bool FdOpen() override;
  bool FdClose() override;
  int FdWrite(char* data, unsigned int size) override;
  bool FdCallback() override;

  bool IsConnected() const { return connected != 0; }
  // The server closed its side (a receive returned 0): no more reply bytes.
  bool PeerClosed() const { return peer_closed_.load(); }
  // Waits up to ms for the server to finish its reply (close its side).
  void WaitReply(int ms) const;

  CSharedBuffer<char> ring;
  struct sockaddr_in server;
  int connected = 0;

 private:
  std::atomic<bool> peer_closed_{false};
};

class CDeviceMonitorThread {
 public:
  static CDeviceMonitorThread* instance();
  // Starts the one detached event thread; later calls do nothing.
  int StartThread();
  bool IsStarted() const { return started_.load(); }
  void SetupThread() {}
  static void* _ThreadLoop(void* self);
  void ThreadProcess();

  bool OpenAndAddFd(CAbstractDevice* device);
  // Once it returns, no callback of the device runs or will run.
  bool RemoveFd(CAbstractDevice* device);
  // Descriptors watched now (tests).
  size_t WatchedCount();

  pthread_t thread = 0;
  int epoll_fd = -1;
  int wait_ms = 10;

 private:
  CDeviceMonitorThread();
  std::atomic<bool> started_{false};
  std::mutex mutex_;  // held while events are dispatched and while the set changes
  std::set<CAbstractDevice*> watched_;
};
