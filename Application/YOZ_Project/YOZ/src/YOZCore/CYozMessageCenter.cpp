#include "CYozMessageCenter.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <new>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "CFdEventHandle.h"
#include "CYozBind.h"
#include "CYozSingleton.h"

namespace YOZ {

// ---------------------------------------------------------------- message

namespace {
std::atomic<int> g_liveMessages{0};
}

CYozMessage::CYozMessage()
    : m_iId(0), m_uLength(0), m_pData(nullptr), m_iSubscribeNum(0), m_iSlot(-1), m_uSerial(0) {
  g_liveMessages.fetch_add(1, std::memory_order_relaxed);
}
CYozMessage::~CYozMessage() { g_liveMessages.fetch_sub(1, std::memory_order_relaxed); }

int CYozMessage::LiveCount() { return g_liveMessages.load(std::memory_order_relaxed); }

void CYozMessage::DecreaseSubscribeNum() {
  CYozAutoLock lock(m_objLock);
  if (m_iSubscribeNum > 0) --m_iSubscribeNum;
}
void CYozMessage::IncreaseSubscribeNum() {
  CYozAutoLock lock(m_objLock);
  ++m_iSubscribeNum;
}
int CYozMessage::GetSubscribeNum() {
  CYozAutoLock lock(m_objLock);
  return m_iSubscribeNum;
}
void CYozMessage::SetSubscribeNum(int n) {
  CYozAutoLock lock(m_objLock);
  m_iSubscribeNum = n;
}

static void FreeMessage(CYozMessage* m) {
  delete[] m->m_pData;
  delete m;
}

// ---------------------------------------------------------------- box

CYozRecycleQueue::~CYozRecycleQueue() { FreeAll(); }

void CYozRecycleQueue::FreeAll() {
  while (CYozMessage* m = Pop()) FreeMessage(m);
}

std::atomic<CYozMessage*> CYozMessageBox::_m_arrMsgBox[MSG_BOX_SLOTS];
bool CYozMessageBox::_m_bFlag = false;
CYozRecycleQueue CYozMessageBox::m_objRecycleMsgQueue;

void CYozMessageBox::Init() {
  if (_m_bFlag) return;
  for (auto& s : _m_arrMsgBox) s.store(nullptr);
  _m_bFlag = true;
}

void CYozMessageBox::Exit() {}

int CYozMessageBox::AddMessageBox(CYozMessage* message) {
  if (!message) return -1;
  for (int i = 0; i < MSG_BOX_SLOTS; ++i) {
    CYozMessage* expected = nullptr;
    if (_m_arrMsgBox[i].compare_exchange_strong(expected, message)) {
      message->m_iSlot = i;
      return i;
    }
  }
  return -1;
}

CYozMessage* CYozMessageBox::FetchMessageBox(int slot) {
  if (slot < 0 || slot >= MSG_BOX_SLOTS) return nullptr;
  return _m_arrMsgBox[slot].load();
}

void CYozMessageBox::CheckMessageBox(CYozMessage* message) {
  if (!message) return;
  message->m_objLock.Lock();
  if (message->m_iSubscribeNum > 0) --message->m_iSubscribeNum;
  if (message->m_iSubscribeNum > 0) {
    message->m_objLock.Unlock();
    return;
  }
  // A message is parked in one slot only.
  if (message->m_iSlot >= 0 && message->m_iSlot < MSG_BOX_SLOTS) {
    CYozMessage* expected = message;
    _m_arrMsgBox[message->m_iSlot].compare_exchange_strong(expected, nullptr);
    message->m_iSlot = -1;
  }
  message->m_objLock.Unlock();
  m_objRecycleMsgQueue.Push(message);
}

int CYozMessageBox::ParkedCount() {
  int n = 0;
  for (auto& s : _m_arrMsgBox)
    if (s.load()) ++n;
  return n;
}

int CYozMessageBox::RecycleCount() { return m_objRecycleMsgQueue.Size(); }

void CYozMessageBox::EmptyRecycleQueue() { m_objRecycleMsgQueue.FreeAll(); }

// ---------------------------------------------------------------- center

int CYozMessageCenter::_m_arrSocket[2] = {-1, -1};
CYozThreadMutex* CYozMessageCenter::_m_pMutex = nullptr;
bool CYozMessageCenter::_m_bFlag = false;
CYozMsgObjMap<Fl_Widget> CYozMessageCenter::_m_WidgetMsgMap;
CYozMsgObjMap<CYozThread> CYozMessageCenter::_m_ThreadMsgMap;
CYozMsgObjMap<CYozThreadDev> CYozMessageCenter::_m_DeviceMsgMap;

namespace {

// The record ahead of each message in the channel: id, payload length and the
// post number, then zeros where the old in-memory layout kept fields the reader
// never used. Its width stays 40 bytes on every target.
struct ChannelRecord {
  int32_t id;
  uint32_t length;
  uint32_t serial;
  uint32_t unused[7];
};
static_assert(sizeof(ChannelRecord) == MSG_RECORD_BYTES, "channel record is 40 bytes");

struct PendingPost {
  int id;
  uint32_t serial;
  std::string payload;
};

std::atomic<uint32_t> g_serial{0};

// Numbers a post as SendMessage is called; 0 is left to messages made
// outside the bus.
uint32_t NextSerial() {
  uint32_t n = g_serial.fetch_add(1) + 1;
  while (n == 0) n = g_serial.fetch_add(1) + 1;
  return n;
}

// Everything below is guarded by the bus mutex.
std::deque<PendingPost>* g_overflow = nullptr;  // GUI-thread posts not yet written
// A record whose payload the channel could not take at once: the payload is
// handed over in process, and nothing else is written until the reader took it.
bool g_payloadOwed = false;
std::string* g_owedPayload = nullptr;
bool g_drainArmed = false;
// The overflow's length, readable without the mutex (written under it), so
// the reader takes the mutex only when posts are waiting.
std::atomic<size_t> g_overflowSize{0};

pthread_t g_guiThread;
std::atomic<bool> g_guiKnown{false};

enum WriteResult { WRITE_DONE, WRITE_FULL, WRITE_ERROR };

bool WouldBlock(int e) { return e == EAGAIN || e == EWOULDBLOCK || e == ENOBUFS; }

// One record and its payload, never blocking. Caller holds the bus mutex.
WriteResult WriteLocked(int id, uint32_t serial, const char* data, unsigned int length) {
  if (g_payloadOwed) return WRITE_FULL;
  ChannelRecord rec;
  std::memset(&rec, 0, sizeof rec);
  rec.id = id;
  rec.length = length;
  rec.serial = serial;
  ssize_t n;
  do {
    n = send(CYozMessageCenter::_m_arrSocket[1], &rec, sizeof rec, MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return WouldBlock(errno) ? WRITE_FULL : WRITE_ERROR;
  if (n != static_cast<ssize_t>(sizeof rec)) return WRITE_ERROR;
  if (length == 0) return WRITE_DONE;
  do {
    n = send(CYozMessageCenter::_m_arrSocket[1], data, length, MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n != static_cast<ssize_t>(length)) {
    // The record is already in the channel: its payload must follow it, or the
    // reader would take the next record for it.
    g_payloadOwed = true;
    g_owedPayload->assign(data, length);
  }
  return WRITE_DONE;
}

void ArmDrain();

// Moves GUI-thread posts into the channel while it has room. Bus mutex held.
void DrainOverflowLocked() {
  while (g_overflow && !g_overflow->empty()) {
    PendingPost& p = g_overflow->front();
    WriteResult r = WriteLocked(p.id, p.serial, p.payload.data(), static_cast<unsigned int>(p.payload.size()));
    if (r == WRITE_FULL) break;
    if (r == WRITE_ERROR) std::fprintf(stderr, "bus: message %d lost: %s\n", p.id, std::strerror(errno));
    g_overflow->pop_front();
  }
  if (g_overflow) g_overflowSize.store(g_overflow->size(), std::memory_order_release);
}

void DrainTimeout(void*) {
  CYozAutoLock lock(*CYozMessageCenter::_m_pMutex);
  g_drainArmed = false;
  DrainOverflowLocked();
  if (!g_overflow->empty()) ArmDrain();
}

// Safety net: the channel normally wakes the loop while posts are waiting.
void ArmDrain() {
  if (g_drainArmed) return;
  g_drainArmed = true;
  Fl::add_timeout(0.005, DrainTimeout, nullptr);
}

}  // namespace

bool CYozMessageCenter::IsGuiThread() {
  return g_guiKnown.load() && pthread_equal(g_guiThread, pthread_self());
}

bool CYozMessageCenter::Init() {
  if (_m_bFlag) return true;
  _m_pMutex = new CYozThreadMutex;
  g_overflow = new std::deque<PendingPost>;
  g_owedPayload = new std::string;
  g_guiThread = pthread_self();
  g_guiKnown.store(true);
  if (!_SetMessageChannel()) return false;
  Fl::add_timeout(3.0, _EmptyUsedMsgQueue, nullptr);
  _m_bFlag = true;
  return true;
}

bool CYozMessageCenter::_SetMessageChannel() {
  if (socketpair(AF_UNIX, SOCK_DGRAM, 0, _m_arrSocket) != 0) {
    _m_arrSocket[0] = _m_arrSocket[1] = -1;
    return false;
  }
  int size = MSG_CHANNEL_BUF;
  for (int i = 0; i < 2; ++i) {
    setsockopt(_m_arrSocket[i], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    setsockopt(_m_arrSocket[i], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  Fl::add_fd(_m_arrSocket[0], FL_READ, _HandleMessage, nullptr);
  return true;
}

void CYozMessageCenter::Exit() {
  // The channel and the timer stay: detached threads may still post while the
  // process ends, and posting after Exit must fail, not crash.
  _m_bFlag = false;
}

bool CYozMessageCenter::SubscribeMessage(Fl_Widget& w, int id) { return _m_WidgetMsgMap.AddItem(w, id); }
bool CYozMessageCenter::SubscribeMessage(CYozThread& t, int id) { return _m_ThreadMsgMap.AddItem(t, id); }
bool CYozMessageCenter::SubscribeMessage(CYozThreadDev& d, int id) { return _m_DeviceMsgMap.AddItem(d, id); }
bool CYozMessageCenter::UnsubscribeMessage(Fl_Widget& w, int id) { return _m_WidgetMsgMap.DelItem(w, id); }
bool CYozMessageCenter::UnsubscribeMessage(CYozThread& t, int id) { return _m_ThreadMsgMap.DelItem(t, id); }
bool CYozMessageCenter::UnsubscribeMessage(CYozThreadDev& d, int id) { return _m_DeviceMsgMap.DelItem(d, id); }

bool CYozMessageCenter::SendText(int id, const std::string& text) {
  return SendMessage(id, static_cast<unsigned int>(text.size() + 1), text.c_str());
}

bool CYozMessageCenter::SendMessage(CYozMessage* message) {
  if (!message) return false;
  return SendMessage(message->m_iId, message->m_uLength, message->m_pData);
}

bool CYozMessageCenter::SendMessage(int id, unsigned int length, const char* data) {
  if (!_m_bFlag || !_m_pMutex) return false;
  if (length > 0 && !data) return false;
  if (length > MSG_MAX_PAYLOAD) {
    std::fprintf(stderr, "bus: message %d refused: payload of %u bytes exceeds %d\n", id, length,
                 static_cast<int>(MSG_MAX_PAYLOAD));
    return false;
  }
  const bool gui = IsGuiThread();
  const uint32_t serial = NextSerial();
  for (;;) {
    _m_pMutex->Lock();
    if (gui) {
      // The GUI thread is the channel's only reader: it must never wait for room.
      if (!g_overflow->empty()) DrainOverflowLocked();
      WriteResult r = g_overflow->empty() ? WriteLocked(id, serial, data, length) : WRITE_FULL;
      if (r == WRITE_FULL) {
        g_overflow->push_back(PendingPost{id, serial, std::string(data ? data : "", length)});
        g_overflowSize.store(g_overflow->size(), std::memory_order_release);
        ArmDrain();
        r = WRITE_DONE;
      }
      _m_pMutex->Unlock();
      if (r == WRITE_ERROR) {
        std::fprintf(stderr, "bus: message %d lost: %s\n", id, std::strerror(errno));
        return false;
      }
      return true;
    }
    WriteResult r = WriteLocked(id, serial, data, length);
    _m_pMutex->Unlock();
    if (r == WRITE_DONE) return true;
    if (r == WRITE_ERROR) {
      std::fprintf(stderr, "bus: message %d lost: %s\n", id, std::strerror(errno));
      return false;
    }
    // A wake-up only has to reach a loop that has nothing to read: a full
    // channel wakes it anyway.
    if (id == MSG_WAKEUP) return true;
    struct pollfd pfd = {_m_arrSocket[1], POLLOUT, 0};
    poll(&pfd, 1, 2);
  }
}

namespace {

void Dispatch(CYozMessage* msg) {
  const int id = msg->m_iId;
  if (id < 0 || id >= MSG_MAX_ID) {
    FreeMessage(msg);
    return;
  }
  const int w = CYozMessageCenter::_m_WidgetMsgMap.GetObjectNum(id);
  const int t = CYozMessageCenter::_m_ThreadMsgMap.GetObjectNum(id);
  const int d = CYozMessageCenter::_m_DeviceMsgMap.GetObjectNum(id);
  if (w + t + d <= 0) {
    FreeMessage(msg);
    return;
  }
  // The dispatch holds one count of its own while it visits the tables, and
  // adds one for each delivery actually made; so a subscriber removed or added
  // by a handler meanwhile can neither strand the message nor free it early.
  msg->SetSubscribeNum(1);
  const int slot = CYozMessageBox::AddMessageBox(msg);
  if (slot < 0) {
    FreeMessage(msg);
    return;
  }
  int found = 0;
  for (int place = 0; place < MSG_MAP_PLACES && found < w; ++place) {
    Fl_Widget* widget = CYozMessageCenter::_m_WidgetMsgMap.GetObject(id, place);
    if (!widget) continue;
    ++found;
    msg->IncreaseSubscribeNum();
    widget->handle(MsgWidgetEvent(slot));
    CYozMessageBox::CheckMessageBox(msg);
  }
  found = 0;
  for (int place = 0; place < MSG_MAP_PLACES && found < t; ++place) {
    CYozThread* thread = CYozMessageCenter::_m_ThreadMsgMap.GetObject(id, place);
    if (!thread) continue;
    ++found;
    msg->IncreaseSubscribeNum();
    if (!thread->AddMessageTask(slot)) CYozMessageBox::CheckMessageBox(msg);
  }
  found = 0;
  for (int place = 0; place < MSG_MAP_PLACES && found < d; ++place) {
    CYozThreadDev* dev = CYozMessageCenter::_m_DeviceMsgMap.GetObject(id, place);
    if (!dev) continue;
    ++found;
    msg->IncreaseSubscribeNum();
    CYozThread* owner = dev->GetOwner();
    if (owner) {
      if (!owner->AddMessageTask(dev, slot)) CYozMessageBox::CheckMessageBox(msg);
    } else {
      dev->ThreadMessageHandle(msg);
      CYozMessageBox::CheckMessageBox(msg);
    }
  }
  CYozMessageBox::CheckMessageBox(msg);
}

}  // namespace

void CYozMessageCenter::_HandleMessage(int fd, void*) {
  CYozMessage* msg = new (std::nothrow) CYozMessage;
  if (!msg) return;
  ChannelRecord rec;
  ssize_t n;
  do {
    n = recv(fd, &rec, sizeof rec, MSG_DONTWAIT | MSG_TRUNC);
  } while (n < 0 && errno == EINTR);
  if (n != static_cast<ssize_t>(sizeof rec)) {
    delete msg;
    return;
  }
  msg->m_iId = rec.id;
  msg->m_uLength = rec.length;
  msg->m_uSerial = rec.serial;
  if (rec.length > 0) {
    bool ok = rec.length <= MSG_MAX_PAYLOAD;
    if (ok) {
      msg->m_pData = new (std::nothrow) char[rec.length];
      ok = msg->m_pData != nullptr;
    }
    // Writers put a record and its payload into the channel under the bus
    // mutex, so the next datagram is this record's payload; it is nearly always
    // there already and is taken without the mutex. Only when it is not does
    // the reader wait for the mutex: by then the writer between its record and
    // its payload has either written the payload or handed it over.
    bool waited = false;
    if (ok) {
      do {
        n = recv(fd, msg->m_pData, rec.length, MSG_DONTWAIT | MSG_TRUNC);
      } while (n < 0 && errno == EINTR);
      if (n < 0 && WouldBlock(errno)) {
        waited = true;
        _m_pMutex->Lock();
        do {
          n = recv(fd, msg->m_pData, rec.length, MSG_DONTWAIT | MSG_TRUNC);
        } while (n < 0 && errno == EINTR);
        if (n < 0 && WouldBlock(errno) && g_payloadOwed && g_owedPayload->size() == rec.length) {
          std::memcpy(msg->m_pData, g_owedPayload->data(), rec.length);
          n = static_cast<ssize_t>(rec.length);
          g_payloadOwed = false;
          g_owedPayload->clear();
        }
      }
      ok = n == static_cast<ssize_t>(rec.length);
    }
    if (waited || g_overflowSize.load(std::memory_order_acquire) != 0) {
      if (!waited) _m_pMutex->Lock();
      DrainOverflowLocked();
      _m_pMutex->Unlock();
    }
    if (!ok) {
      FreeMessage(msg);
      return;
    }
  } else if (g_overflowSize.load(std::memory_order_acquire) != 0) {
    _m_pMutex->Lock();
    DrainOverflowLocked();
    _m_pMutex->Unlock();
  }
  Dispatch(msg);
}

int CYozMessageCenter::DispatchPending() {
  if (_m_arrSocket[0] < 0) return 0;
  int count = 0;
  for (;;) {
    struct pollfd pfd = {_m_arrSocket[0], POLLIN, 0};
    if (poll(&pfd, 1, 0) <= 0 || !(pfd.revents & POLLIN)) {
      CYozAutoLock lock(*_m_pMutex);
      if (g_overflow->empty()) break;
      DrainOverflowLocked();
      continue;
    }
    _HandleMessage(_m_arrSocket[0], nullptr);
    ++count;
  }
  return count;
}

int CYozMessageCenter::OverflowCount() {
  if (!_m_pMutex) return 0;
  CYozAutoLock lock(*_m_pMutex);
  return static_cast<int>(g_overflow->size());
}

unsigned int CYozMessageCenter::LastSerial() { return g_serial.load(); }

bool CYozMessageCenter::PostedBefore(const CYozMessage& message, unsigned int mark) {
  if (message.m_uSerial == 0 || mark == 0) return false;
  return static_cast<int32_t>(mark - message.m_uSerial) >= 0;
}

void CYozMessageCenter::_EmptyUsedMsgQueue(void* data) {
  CYozMessageBox::EmptyRecycleQueue();
  Fl::repeat_timeout(3.0, _EmptyUsedMsgQueue, data);
}

// ---------------------------------------------------------------- start-up

void Log4cplusInit(const std::string&) {}
void Log4cplusExit() {}

void YozInit(std::string logConfigPath) {
  Log4cplusInit(logConfigPath);
  CFdEventHandle* watcher = CYozSingleton<CFdEventHandle>::Instance();
  if (watcher->GetThreadState() == 0 && watcher->GetThreadHandle() == 0) watcher->StartThread();
  CYozMessageBox::Init();
  CYozMessageCenter::Init();
  CYozBind::Init();
}

void YozExit() {
  CYozBind::Exit();
  CYozMessageCenter::Exit();
  CYozMessageBox::Exit();
  CYozSingleton<CFdEventHandle>::Instance()->StopThread();
  Log4cplusExit();
}

}  // namespace YOZ
