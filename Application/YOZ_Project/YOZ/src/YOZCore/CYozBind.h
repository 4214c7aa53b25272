// Binding of a data source to a widget, each binding with a byte pipe; the
// binding callbacks run once per pass of the GUI loop.
#pragma once
#include "CYozBufQueue.h"

class Fl_Widget;

namespace YOZ {

class CYozBindDev {
 public:
  virtual ~CYozBindDev() {}
};

class CYozPipe {
 public:
  explicit CYozPipe(unsigned int capacity) { SetPipeBufCapacity(capacity); }
  virtual ~CYozPipe() {}
  bool SetPipeBufCapacity(unsigned int capacity) { return m_objBuf.SetCapacity(capacity); }
  int GetPipeBufSize() const { return static_cast<int>(m_objBuf.Size()); }
  CYozBufQueue<char>& GetBuf() { return m_objBuf; }

 private:
  CYozBufQueue<char> m_objBuf;
};

typedef void (*BindCallback)(CYozBindDev*, Fl_Widget*);

struct SBindEntry {
  CYozBindDev* source;
  Fl_Widget* widget;
  CYozPipe* pipe;
  BindCallback callback;
  int tag;
};

class CYozBind {
 public:
  static void Init();
  static void Exit();
  static bool Bind(CYozBindDev* source, Fl_Widget* widget, BindCallback callback, int tag, int pipeBytes);
  static bool Unbind(CYozBindDev* source, Fl_Widget* widget);
  static CYozPipe* GetPipe(CYozBindDev* source, Fl_Widget* widget);
  static int GetDataLen(CYozBindDev* source, Fl_Widget* widget);
  static void _ProcessBindEvent(void*);

  static bool _m_bFlag;
  static int _m_iListSize;
  static int _m_iBindNum;
  static SBindEntry* _m_pBindList;
};

}  // namespace YOZ
