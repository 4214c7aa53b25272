// The numbered-message bus. Any thread posts a message (id 0..1023 and an
// optional payload, copied before SendMessage returns); the GUI loop reads it
// from a local datagram channel and hands it to the subscribers of the id:
// widgets, then worker threads, then message-handling objects. A dispatched
// message waits in a slot of the message box until every delivery is reported
// done, and is freed by the 3 s recycling timer.
//
// Widgets receive a message through handle(0xABCD + slot * 65536) and fetch it
// with CYozMessageBox::FetchMessageBox(slot); they never report the delivery.
#pragma once
#include <atomic>
#include <string>

#include "CYozLinkList.h"
#include "CYozThread.h"
#include "CYozThreadMutex.h"
#include "YozMessageId.h"

class Fl_Widget;

namespace YOZ {

enum {
  MSG_MAX_ID = 1024,         // ids 0..1023 are dispatchable
  MSG_BOX_SLOTS = 1024,      // parking slots of the message box
  MSG_MAP_PLACES = 63,       // subscribers per id and kind
  MSG_WIDGET_EVENT = 0xABCD, // low 16 bits of a bus event to a widget
  MSG_CHANNEL_BUF = 65535,   // send and receive buffers of the channel
  MSG_RECORD_BYTES = 40,     // the channel record before each payload
};

// Largest payload one datagram of the channel carries.
enum { MSG_MAX_PAYLOAD = MSG_CHANNEL_BUF - MSG_RECORD_BYTES };

inline int MsgWidgetEvent(int slot) { return MSG_WIDGET_EVENT + slot * 65536; }
inline bool IsMsgWidgetEvent(int event) { return (event & 0xFFFF) == MSG_WIDGET_EVENT; }
inline int MsgWidgetEventSlot(int event) { return (event >> 16) & 0xFFFF; }

class CYozMessage {
 public:
  CYozMessage();
  ~CYozMessage();
  CYozMessage(const CYozMessage&) = delete;
  CYozMessage& operator=(const CYozMessage&) = delete;

  void DecreaseSubscribeNum();
  void IncreaseSubscribeNum();
  int GetSubscribeNum();
  void SetSubscribeNum(int n);

  // Messages made and not yet destroyed, in the whole process (a heap-growth
  // check reads it).
  static int LiveCount();

  // Text payloads carry their NUL; 0 = no payload (null data).
  int GetId() const { return m_iId; }
  unsigned int GetLength() const { return m_uLength; }
  char* GetData() const { return m_pData; }
  // The bus's post number, taken when SendMessage was called; 0 for a message
  // that never went through the bus.
  unsigned int GetSerial() const { return m_uSerial; }

  int m_iId;
  unsigned int m_uLength;
  char* m_pData;
  CYozThreadMutex m_objLock;
  int m_iSubscribeNum;
  int m_iSlot;  // the box slot while parked, -1 otherwise
  unsigned int m_uSerial;
};

// The messages every subscriber has handled, waiting for the recycling timer.
// The queue owns them: those still on it when it goes (the process ends
// between two ticks) are freed with it.
class CYozRecycleQueue : public CYozLinkList<CYozMessage*> {
 public:
  CYozRecycleQueue() = default;
  ~CYozRecycleQueue();
  // Frees every message on the queue.
  void FreeAll();
};

template <typename T>
class CYozMsgObjMap {
 public:
  CYozMsgObjMap() { Clear(); }

  bool AddItem(T& object, int id) {
    if (id < 0 || id >= MSG_MAX_ID) return false;
    Row& row = m_arrRows[id];
    int freePlace = -1;
    for (int i = 0; i < MSG_MAP_PLACES; ++i) {
      if (row.objects[i] == &object) return false;
      if (!row.objects[i] && freePlace < 0) freePlace = i;
    }
    if (freePlace < 0) return false;
    row.objects[freePlace] = &object;
    ++row.count;
    return true;
  }

  bool DelItem(T& object, int id) {
    if (id < 0 || id >= MSG_MAX_ID) return false;
    Row& row = m_arrRows[id];
    if (row.count == 0) return false;
    for (int i = 0; i < MSG_MAP_PLACES; ++i) {
      if (row.objects[i] == &object) {
        row.objects[i] = nullptr;
        --row.count;
        return true;
      }
    }
    return false;
  }

  int GetObjectNum(int id) const {
    if (id < 0 || id >= MSG_MAX_ID) return -1;
    return m_arrRows[id].count;
  }

  T* GetObject(int id, int place) const {
    if (id < 0 || id >= MSG_MAX_ID || place < 0 || place >= MSG_MAP_PLACES) return nullptr;
    return m_arrRows[id].objects[place];
  }

  void Clear() {
    for (int id = 0; id < MSG_MAX_ID; ++id) {
      for (int i = 0; i < MSG_MAP_PLACES; ++i) m_arrRows[id].objects[i] = nullptr;
      m_arrRows[id].count = 0;
    }
  }

 private:
  struct Row {
    T* objects[MSG_MAP_PLACES];
    int count;
  };
  Row m_arrRows[MSG_MAX_ID];
};

class CYozMessageBox {
 public:
  static void Init();
  static void Exit();
  static int AddMessageBox(CYozMessage* message);
  static CYozMessage* FetchMessageBox(int slot);
  static void CheckMessageBox(CYozMessage* message);
  // Parked messages (slots taken) and messages waiting for the recycling tick.
  static int ParkedCount();
  static int RecycleCount();
  // Frees every message on the recycle list (the body of the 3 s timer).
  static void EmptyRecycleQueue();

  // Filled on the GUI thread, cleared by whichever thread reports last.
  static std::atomic<CYozMessage*> _m_arrMsgBox[MSG_BOX_SLOTS];
  static bool _m_bFlag;
  static CYozRecycleQueue m_objRecycleMsgQueue;
};

class CYozMessageCenter {
 public:
  CYozMessageCenter() { Init(); }
  ~CYozMessageCenter() { Exit(); }

  // Once per process, on the GUI thread (the thread that reads the channel).
  static bool Init();
  static void Exit();

  static bool SubscribeMessage(Fl_Widget& widget, int id);
  static bool SubscribeMessage(CYozThread& thread, int id);
  static bool SubscribeMessage(CYozThreadDev& dev, int id);
  static bool UnsubscribeMessage(Fl_Widget& widget, int id);
  static bool UnsubscribeMessage(CYozThread& thread, int id);
  static bool UnsubscribeMessage(CYozThreadDev& dev, int id);

  // Posts a message; the payload is copied before the call returns. False when
  // the bus is not running, the payload is larger than MSG_MAX_PAYLOAD or the
  // channel failed. On the GUI thread it never blocks: what the channel cannot
  // take now is kept in order and written at the next dispatch.
  static bool SendMessage(int id, unsigned int length, const char* data);
  static bool SendMessage(int id) { return SendMessage(id, 0, static_cast<const char*>(nullptr)); }
  static bool SendMessage(CYozMessage* message);
  // A text with its terminating NUL.
  static bool SendText(int id, const std::string& text);

  static void _HandleMessage(int fd, void* data);
  static void _EmptyUsedMsgQueue(void* data);
  static bool _SetMessageChannel();

  // Runs every dispatch that is ready now (tests and nested loops without FLTK
  // descriptor polling); returns the number of records read.
  static int DispatchPending();
  // Messages posted on the GUI thread still waiting for room in the channel.
  static int OverflowCount();
  // The post number of the latest SendMessage (never 0 once one was posted).
  static unsigned int LastSerial();
  // True when the message was posted before the post numbered mark (wraps).
  static bool PostedBefore(const CYozMessage& message, unsigned int mark);
  static bool IsGuiThread();

  static int _m_arrSocket[2];
  static CYozThreadMutex* _m_pMutex;
  static bool _m_bFlag;
  static CYozMsgObjMap<Fl_Widget> _m_WidgetMsgMap;
  static CYozMsgObjMap<CYozThread> _m_ThreadMsgMap;
  static CYozMsgObjMap<CYozThreadDev> _m_DeviceMsgMap;
};

void Log4cplusInit(const std::string& configPath);
void Log4cplusExit();
void YozInit(std::string logConfigPath);
void YozExit();

}  // namespace YOZ
