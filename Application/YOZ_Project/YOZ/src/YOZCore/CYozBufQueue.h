// Byte ring of a set capacity; one byte always stays free, so a queue of
// capacity n holds at most n - 1 bytes. No lock: one writer moves only the write
// index, one reader only the read index.
#pragma once
#include <cassert>
#include <cstdlib>
#include <cstring>

namespace YOZ {

// Items are moved with memcpy, so T has to be trivially copyable. Equal indices mean empty, which
// is why a full ring keeps one slot unused.
template <typename T>
class CYozBufQueue {
 public:
  CYozBufQueue() : m_pBuff(nullptr), m_uCapacity(0), m_uRead(0), m_uWrite(0) {}
  explicit CYozBufQueue(unsigned int n) : CYozBufQueue() { SetCapacity(n); }
  ~CYozBufQueue() { std::free(m_pBuff); }
  CYozBufQueue(const CYozBufQueue&) = delete;
  CYozBufQueue& operator=(const CYozBufQueue&) = delete;

  // The new buffer is obtained before the old one is freed, so a failure leaves the queue as it
  // was. Success discards the contents, and no reader or writer may be active meanwhile.
  bool SetCapacity(unsigned int n) {
    if (n == 0) return false;
    T* p = static_cast<T*>(std::malloc(sizeof(T) * n));
    if (!p) return false;
    std::free(m_pBuff);
    m_pBuff = p;
    m_uCapacity = n;
    m_uRead = m_uWrite = 0;
    return true;
  }

  unsigned int Capacity() const { return m_uCapacity; }
  unsigned int Size() const {
    if (m_uCapacity == 0) return 0;
    // Adding the capacity keeps the unsigned difference from wrapping: capacity 8, read 6, write 2
    // gives (2 + 8 - 6) % 8 = 4.
    return (Load(m_uWrite) + m_uCapacity - Load(m_uRead)) % m_uCapacity;
  }
  unsigned int FreeSize() const { return m_uCapacity == 0 ? 0 : m_uCapacity - 1 - Size(); }
  bool Empty() const { return Load(m_uRead) == Load(m_uWrite); }
  // Moves the read index, so this belongs to the reader's side.
  void Clear() { Store(m_uRead, Load(m_uWrite)); }

  int Write(const T* data, unsigned int n) {
    if (!data || !m_pBuff) return -1;
    unsigned int k = n < FreeSize() ? n : FreeSize();
    unsigned int w = Load(m_uWrite);
    // Room up to the buffer's end: with capacity 8 and write index 6, five items split into two
    // here and three at the start.
    unsigned int first = m_uCapacity - w;
    if (first > k) first = k;
    int iFirstPart = static_cast<int>(first);
    assert(iFirstPart >= 0);
    (void)iFirstPart;
    std::memcpy(m_pBuff + w, data, sizeof(T) * first);
    std::memcpy(m_pBuff, data + first, sizeof(T) * (k - first));
    // Stored after the copies, so a reader that sees the new index also sees the items.
    Store(m_uWrite, (w + k) % m_uCapacity);
    return static_cast<int>(k);
  }

  // Copies without consuming, so a repeated call returns the same items; Read advances the index
  // afterwards.
  int ReadTry(T* buffer, unsigned int n) const {
    if (!buffer || !m_pBuff) return -1;
    unsigned int held = Size();
    if (held == 0) return 0;
    unsigned int k = n < held ? n : held;
    unsigned int r = Load(m_uRead);
    unsigned int first = m_uCapacity - r;
    if (first > k) first = k;
    int iFirstPart = static_cast<int>(first);
    assert(iFirstPart >= 0);
    (void)iFirstPart;
    std::memcpy(buffer, m_pBuff + r, sizeof(T) * first);
    std::memcpy(buffer + first, m_pBuff, sizeof(T) * (k - first));
    return static_cast<int>(k);
  }

  int Read(T* buffer, unsigned int n) {
    int k = ReadTry(buffer, n);
    if (k > 0) Store(m_uRead, (Load(m_uRead) + static_cast<unsigned int>(k)) % m_uCapacity);
    return k;
  }

  // One item taken from the front; 0 when the queue is empty.
  unsigned int Pop() {
    assert(nullptr != m_pBuff);
    if (Empty()) return 0;
    unsigned int r = Load(m_uRead);
    unsigned int v;
    // Going through unsigned char keeps byte 0xFF as 255 where char is signed. A stored zero also
    // returns 0, so only Empty tells the two apart.
    if constexpr (sizeof(T) == 1)
      v = static_cast<unsigned char>(m_pBuff[r]);
    else
      v = static_cast<unsigned int>(m_pBuff[r]);
    Store(m_uRead, (r + 1) % m_uCapacity);
    return v;
  }

  // Drops up to n items from the front; returns the count dropped.
  unsigned int Skip(unsigned int n) {
    unsigned int held = Size();
    unsigned int k = n < held ? n : held;
    if (k) Store(m_uRead, (Load(m_uRead) + k) % m_uCapacity);
    return k;
  }

 private:
  template <typename U>
  static unsigned int Load(const U& v) { return __atomic_load_n(&v, __ATOMIC_ACQUIRE); }
  template <typename U>
  static void Store(U& v, unsigned int x) { __atomic_store_n(&v, x, __ATOMIC_RELEASE); }

  T* m_pBuff;
  unsigned int m_uCapacity;
  unsigned int m_uRead;
  unsigned int m_uWrite;
};

}  // namespace YOZ
