/*
 * Keeps a growable array of source and widget pairs and runs their callbacks from an FLTK check
 * handler. Init has to come first, because Bind refuses until the flag is set, and Exit removes
 * the handler before it frees the pipes and the array. The array, its size and its count are
 * static and have no lock.
 */
#include "CYozBind.h"

#include <FL/Fl.H>
#include <cstdlib>
#include <new>

namespace YOZ {

bool CYozBind::_m_bFlag = false;
int CYozBind::_m_iListSize = 0;
int CYozBind::_m_iBindNum = 0;
SBindEntry* CYozBind::_m_pBindList = nullptr;

void CYozBind::Init() {
  if (_m_bFlag) return;
  _m_pBindList = static_cast<SBindEntry*>(std::calloc(20, sizeof(SBindEntry)));
  if (!_m_pBindList) return;
  _m_iListSize = 20;
  _m_iBindNum = 0;
  Fl::add_check(_ProcessBindEvent, nullptr);
  _m_bFlag = true;
}

void CYozBind::Exit() {
  if (!_m_bFlag) return;
  Fl::remove_check(_ProcessBindEvent, nullptr);
  for (int i = 0; i < _m_iBindNum; ++i) delete _m_pBindList[i].pipe;
  std::free(_m_pBindList);
  _m_pBindList = nullptr;
  _m_iListSize = _m_iBindNum = 0;
  _m_bFlag = false;
}

bool CYozBind::Bind(CYozBindDev* source, Fl_Widget* widget, BindCallback callback, int tag, int pipeBytes) {
  if (!_m_bFlag || !source || !widget || pipeBytes <= 0 || !callback) return false;
  // An earlier binding of the same pair goes first, with its pipe, so binding again replaces it
  // and its old tag does not count as taken below.
  Unbind(source, widget);
  for (int i = 0; i < _m_iBindNum; ++i)
    if (_m_pBindList[i].source == source && _m_pBindList[i].tag == tag) return false;
  if (_m_iBindNum >= _m_iListSize) {
    int size = _m_iListSize * 2;
    // The result goes to a separate pointer because a failed realloc leaves the old array valid.
    void* p = std::realloc(_m_pBindList, sizeof(SBindEntry) * static_cast<size_t>(size));
    if (!p) return false;
    _m_pBindList = static_cast<SBindEntry*>(p);
    _m_iListSize = size;
  }
  CYozPipe* pipe = new (std::nothrow) CYozPipe(static_cast<unsigned int>(pipeBytes));
  if (!pipe) return false;
  _m_pBindList[_m_iBindNum++] = SBindEntry{source, widget, pipe, callback, tag};
  return true;
}

bool CYozBind::Unbind(CYozBindDev* source, Fl_Widget* widget) {
  if (!source || !widget) return false;
  int out = 0;
  bool removed = false;
  // Kept entries slide down in order: removing B from A, B, C puts C at index 1 and leaves a count
  // of 2.
  for (int i = 0; i < _m_iBindNum; ++i) {
    if (_m_pBindList[i].source == source && _m_pBindList[i].widget == widget) {
      delete _m_pBindList[i].pipe;
      removed = true;
      continue;
    }
    _m_pBindList[out++] = _m_pBindList[i];
  }
  _m_iBindNum = out;
  return removed;
}

CYozPipe* CYozBind::GetPipe(CYozBindDev* source, Fl_Widget* widget) {
  for (int i = 0; i < _m_iBindNum; ++i)
    if (_m_pBindList[i].source == source && _m_pBindList[i].widget == widget) return _m_pBindList[i].pipe;
  return nullptr;
}

int CYozBind::GetDataLen(CYozBindDev* source, Fl_Widget* widget) {
  if (!source || !widget) return -1;
  CYozPipe* p = GetPipe(source, widget);
  return p ? p->GetPipeBufSize() : -1;
}

void CYozBind::_ProcessBindEvent(void*) {
  // A callback may unbind: walk by index and re-read the count.
  for (int i = 0; i < _m_iBindNum; ++i) {
    // A copy, since the callback may shift entries or make Bind move the array.
    SBindEntry e = _m_pBindList[i];
    e.callback(e.source, e.widget);
  }
}

}  // namespace YOZ
