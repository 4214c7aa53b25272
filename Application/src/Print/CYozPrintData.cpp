/*
 * Keeps the items of a pack in parallel vectors, where one index is one slot. Lookups go through
 * _Find and turn a missing key into an empty text or false, while derived classes fill slots
 * through _SetSlot and keep the values themselves.
 */
#include "CYozPrintData.h"

namespace {
// Building a std::string from a null pointer is undefined, so null becomes the empty text.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }
}  // namespace

// _m_iCount is declared before the vectors and so is set first; they take their size from it.
CYozPrintData::CYozPrintData(int count)
    : _m_iCount(count < 0 ? 0 : count),
      _m_ustrKey(_m_iCount),
      _m_ustrUnit(_m_iCount),
      _m_ustrName(_m_iCount),
      _m_ustrSymbol(_m_iCount),
      _m_bDataVisible(_m_iCount, false),
      _m_bVisible(true) {}

CYozPrintData::~CYozPrintData() {}

int CYozPrintData::_Find(const std::string& key) const {
  for (int i = 0; i < _m_iCount; ++i)
    if (_m_ustrKey[i] == key) return i;
  return -1;
}

std::string CYozPrintData::GetUnitOfData(std::string key) const {
  int i = _Find(key);
  return i < 0 ? std::string() : _m_ustrUnit[i];
}

std::string CYozPrintData::GetNameOfData(std::string key) const {
  int i = _Find(key);
  return i < 0 ? std::string() : _m_ustrName[i];
}

std::string CYozPrintData::GetSymbol(std::string key) const {
  int i = _Find(key);
  return i < 0 ? std::string() : _m_ustrSymbol[i];
}

bool CYozPrintData::GetDataVisibility(std::string key) const {
  int i = _Find(key);
  return i >= 0 && _m_bDataVisible[i];
}

void CYozPrintData::SetDataVisibilty(std::string key, bool visible) {
  int i = _Find(key);
  if (i >= 0) _m_bDataVisible[i] = visible;
}

void CYozPrintData::SetAllDataVisibility(bool visible) {
  for (int i = 0; i < _m_iCount; ++i) _m_bDataVisible[i] = visible;
}

// Overwrites the whole slot and does not look for the same key elsewhere; a slot outside the pack
// is ignored.
void CYozPrintData::_SetSlot(int slot, const std::string& key, const char* name, const char* symbol,
                             const char* unit, bool visible) {
  if (slot < 0 || slot >= _m_iCount) return;
  _m_ustrKey[slot] = key;
  _m_ustrName[slot] = Text(name);
  _m_ustrSymbol[slot] = Text(symbol);
  _m_ustrUnit[slot] = Text(unit);
  _m_bDataVisible[slot] = visible;
}
