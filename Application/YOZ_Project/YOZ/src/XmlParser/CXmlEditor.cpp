/*
 * Puts caches and pending maps between callers and one parser that has a single cursor. Reads try
 * the cache first, then move the cursor and remember the result; writes touch only the cache and
 * the pending maps, so they are readable at once but reach the document and the file in _Save.
 * Attributes share this scheme under keys of the form path:attribute. The underscore helpers for
 * values expect the caller to hold the mutex and to have checked _m_bLoaded. Loads and merges go
 * through the same maps, and the generation counter tells outside readers when to look again.
 */
#include "CXmlEditor.h"

#include <atomic>
#include <cassert>
#include <cstdio>
#include <mutex>

#include "CTinyXmlParser.h"
#include "HostFile.h"
#include "YozConvert.h"

namespace YOZ {

CXmlEditor::CXmlEditor(const std::string& path, char separator)
    : _m_pXmlParser(new CTinyXmlParser(separator)),
      _m_strFilePath(path),
      _m_bSaveLocked(false),
      _m_bLoaded(false),
      _m_bReloaded(false),
      _m_cSeparator(separator),
      _m_uFileMode(0) {
  // Copies left by killed saves may hold passwords: none outlives the load.
  host::RemoveStaleTemporaries(_m_strFilePath);
  // A failed load still leaves a usable object: getters, setters and saves return false and child
  // counts are 0 until LoadFromOtherFile succeeds.
  _m_bLoaded = _m_pXmlParser->LoadFromFile(_m_strFilePath);
}

CXmlEditor::~CXmlEditor() { delete _m_pXmlParser; }

bool CXmlEditor::IsLoaded() {
  std::lock_guard<std::recursive_mutex> lock(_m_objMutex);
  return _m_bLoaded;
}

void CXmlEditor::StoreRefusedEmpty(bool on) {
  std::lock_guard<std::recursive_mutex> lock(_m_objMutex);
  _m_bRefusedEmpty = on;
}

void CXmlEditor::SetFileMode(mode_t mode) {
  std::lock_guard<std::recursive_mutex> lock(_m_objMutex);
  _m_uFileMode = mode;
  // The bytes on disk may be right while the mode is not, so the next save that gets as far as
  // writing must not be skipped as unchanged.
  _m_bFileInSync = false;
}

// A hit returns without moving the parser cursor and may be a write still pending. A path that is
// not found is not cached, so it is looked up again next time.
bool CXmlEditor::_GetNodeValue(const std::string& path, std::string& text) {
  auto it = _m_mapTextCache.find(path);
  if (it != _m_mapTextCache.end()) {
    text = it->second;
    return true;
  }
  if (!_m_pXmlParser->MoveToPath(path)) return false;
  text = _m_pXmlParser->GetNodeText();
  _m_mapTextCache[path] = text;
  return true;
}

// Succeeds even when the document has no such path; that shows only in _Save. An equal cached
// value returns early, without a pending entry or a new generation. An uncached path is queued
// even if the document already holds the text, and _Save filters it out.
bool CXmlEditor::_SetNodeValue(const std::string& path, const std::string& text) {
  auto it = _m_mapTextCache.find(path);
  if (it != _m_mapTextCache.end() && it->second == text) return true;
  _m_uGeneration.fetch_add(1, std::memory_order_acq_rel);
  _m_mapTextCache[path] = text;
  _m_mapPendingText[path] = text;
  return true;
}

bool CXmlEditor::_GetAttribute(const std::string& key, const std::string& path, const std::string& attribute,
                               std::string& value) {
  auto it = _m_mapAttrCache.find(key);
  if (it != _m_mapAttrCache.end()) {
    value = it->second;
    return true;
  }
  if (!_m_pXmlParser->MoveToPath(path)) return false;
  value = _m_pXmlParser->GetAttribute(attribute);
  _m_mapAttrCache[key] = value;
  return true;
}

bool CXmlEditor::_SetAttribute(const std::string& key, const std::string& value) {
  auto it = _m_mapAttrCache.find(key);
  if (it != _m_mapAttrCache.end() && it->second == value) return true;
  _m_uGeneration.fetch_add(1, std::memory_order_acq_rel);
  _m_mapAttrCache[key] = value;
  _m_mapPendingAttr[key] = value;
  return true;
}

bool CXmlEditor::GetStringNodeValue(const std::string& path, std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(_m_objMutex);
  if (!_m_bLoaded) return false;
  return _GetNodeValue(path, text);
}

bool CXmlEditor::SetStringNodeValue(const std::string& path, const std::string& text) {
  std::lock_guard<std::recursive_mutex> lock(_m_objMutex);
  if (!_m_bLoaded) return false;
  if (!IsXmlText(text)) {
    _ReportRefused(path, _m_bRefusedEmpty);
    // The empty text is queued like an ordinary write, so the stored value changes although the
    // caller gets false.
    if (_m_bRefusedEmpty) _SetNodeValue(path, "");
    return false;
  }
  return _SetNodeValue(path, text);
}

bool CXmlEditor::GetStringAttribute(const std::string& path, const std::string& attribute, std::string& value) {
  std::lock_guard<std::recursive_mutex> lock(_m_objMutex);
  if (!_m_bLoaded) return false;
  // The joined key serves both the cache and the pending map: path "A|B" with attribute
  // "CurrentOption" becomes "A|B:CurrentOption", which _Save splits again at the ':'.
  return _GetAttribute(path + ":" + attribute, path, attribute, value);
}

bool CXmlEditor::SetStringAttribute(const std::string& path, const std::string& attribute,
                                    const std::string& value) {
  std::lock_guard<std::recursive_mutex> lock(_m_objMutex);
  if (!_m_bLoaded) return false;
  if (!IsXmlText(value)) {
    _ReportRefused(path + ":" + attribute, false);
    return false;
  }
  return _SetAttribute(path + ":" + attribute, value);
}

unsigned int CXmlEditor::GetChildCount(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(_m_objMutex);
  if (!_m_bLoaded) return 0;
  auto it = _m_mapChildCount.find(path);
  if (it != _m_mapChildCount.end()) return it->second;
  // A missing path counts as 0, and that answer is cached too.
  const unsigned int n = _m_pXmlParser->MoveToPath(path) ? _m_pXmlParser->GetChildCount() : 0;
  _m_mapChildCount.emplace(path, n);
  return n;
}

// While on, saves return false and writes stay pending. Turning it off saves nothing by itself;
// the next save places the whole group.
void CXmlEditor::LockedSave(bool on) {
  std::lock_guard<std::recursive_mutex> lock(_m_objMutex);
  _m_bSaveLocked = on;
}

// Walks the fields from the left. For "a:b:c" and index 1, start is 2 and end is 3, giving "b";
// index 2 finds no further delimiter and takes the rest, "c"; index 3 returns false with out
// empty.
bool CXmlEditor::_DistillString(const std::string& source, std::string& out, char delimiter, unsigned int index) {
  out.clear();
  if (source.find(delimiter) == std::string::npos) return false;
  size_t start = 0;
  for (unsigned int field = 0;; ++field) {
    size_t end = source.find(delimiter, start);
    if (field == index) {
      out = source.substr(start, end == std::string::npos ? std::string::npos : end - start);
      return !out.empty();
    }
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

void CXmlEditor::_ReportDropped(const std::string& key) const {
  std::fprintf(stderr, "xml: dropped write to %s in %s\n", key.c_str(), _m_strFilePath.c_str());
}

namespace {
// Shared by all editors, each of which locks only its own mutex, hence the atomic.
std::atomic<unsigned long> g_refusedWrites{0};
}  // namespace

unsigned long CXmlEditor::RefusedWriteCount() { return g_refusedWrites.load(); }

void CXmlEditor::_ReportRefused(const std::string& key, bool emptied) const {
  g_refusedWrites.fetch_add(1);
  std::fprintf(stderr, "xml: refused a text that is not well-formed for %s in %s%s\n", key.c_str(),
               _m_strFilePath.c_str(), emptied ? "; stored empty" : "");
}

bool CXmlEditor::SaveFile() { return _Save(false); }

bool CXmlEditor::SaveOrRestore() { return _Save(true); }

bool CXmlEditor::_Save(bool restore) {
  std::lock_guard<std::recursive_mutex> lock(_m_objMutex);
  if (!_m_bLoaded || _m_bSaveLocked) return false;
  // With nothing pending there is normally nothing to do. After a reload this shortcut is off,
  // because the document in memory came from another load.
  if (!_m_bReloaded && _m_mapPendingText.empty() && _m_mapPendingAttr.empty()) return true;

  // Elements are never created here: a pending write to a path the document
  // lacks is dropped (it stays readable from the cache). The drop is named on
  // standard error so a key missing from the factory document shows up;
  // the value is never printed (it may be a password).
  bool changed = false;
  // What the file holds for each write placed, to go back to when it fails.
  std::map<std::string, std::string> oldText, oldAttr;
  // The writes tried, taken out of the pending ones: nothing stays pending.
  std::map<std::string, std::string> tried, triedAttr;
  tried.swap(_m_mapPendingText);
  triedAttr.swap(_m_mapPendingAttr);
  for (const auto& kv : tried) {
    if (!_m_pXmlParser->MoveToPath(kv.first)) {
      _ReportDropped(kv.first);
      continue;
    }
    // Catches a value changed and set back before the save: it is pending, but the document never
    // lost it.
    if (_m_pXmlParser->NodeTextIs(kv.second)) continue;
    // Must be read before SetNodeText overwrites it. Only writes really placed are recorded, so a
    // rollback leaves other elements alone.
    if (restore) oldText.emplace(kv.first, _m_pXmlParser->GetNodeText());
    _m_pXmlParser->SetNodeText(kv.second);
    changed = true;
  }
  for (const auto& kv : triedAttr) {
    std::string path, attribute;
    if (!_DistillString(kv.first, path, ':', 0) || !_DistillString(kv.first, attribute, ':', 1) ||
        !_m_pXmlParser->MoveToPath(path)) {
      _ReportDropped(kv.first);
      continue;
    }
    if (_m_pXmlParser->AttributeIs(attribute, kv.second)) continue;
    if (restore) oldAttr.emplace(kv.first, _m_pXmlParser->GetAttribute(attribute));
    _m_pXmlParser->SetAttribute(attribute, kv.second);
    changed = true;
  }

  // The file already holds these very bytes: writing them again would only
  // cost two disk flushes (start-up saves the settings once per forced value).
  if (!changed && _m_bFileInSync && _FileHoldsWritten()) return true;
  // Stays false unless the write below succeeds, so a failed save cannot make a later one believe
  // the file is current.
  _m_bFileInSync = false;
  _m_strWritten.clear();
  bool ok = _m_uFileMode != 0 ? _m_pXmlParser->SaveToFileMode(_m_strFilePath, _m_uFileMode, &_m_strWritten)
                              : _m_pXmlParser->SaveToFileKeepingMode(_m_strFilePath, &_m_strWritten);
  _m_bFileInSync = ok;
  if (!ok) _m_strWritten.clear();
  if (!ok && restore) {
    for (const auto& kv : oldText)
      if (_m_pXmlParser->MoveToPath(kv.first)) _m_pXmlParser->SetNodeText(kv.second);
    for (const auto& kv : oldAttr) {
      std::string path, attribute;
      if (_DistillString(kv.first, path, ':', 0) && _DistillString(kv.first, attribute, ':', 1) &&
          _m_pXmlParser->MoveToPath(path))
        _m_pXmlParser->SetAttribute(attribute, kv.second);
    }
    // Read afresh from the document: a dropped write is not readable either.
    for (const auto& kv : tried) _m_mapTextCache.erase(kv.first);
    for (const auto& kv : triedAttr) _m_mapAttrCache.erase(kv.first);
    // Callers may have kept the values just taken back, so they must see a new generation.
    _m_uGeneration.fetch_add(1, std::memory_order_acq_rel);
  }
  return ok;
}

// Checks the cheap facts first, then compares the full content, so a change made outside the
// editor is noticed even at equal size. With a required mode of 0600, a file at 0644 fails here
// and is written again.
bool CXmlEditor::_FileHoldsWritten() const {
  struct stat st;
  if (host::Stat(_m_strFilePath, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (_m_uFileMode != 0 && (st.st_mode & 07777) != _m_uFileMode) return false;
  if (static_cast<size_t>(st.st_size) != _m_strWritten.size()) return false;
  std::string now;
  return host::ReadFile(_m_strFilePath, &now) && now == _m_strWritten;
}

bool CXmlEditor::LoadFromOtherFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(_m_objMutex);
  bool ok = _m_pXmlParser->LoadFromFile(path);
  // Writes pending for the replaced document are discarded, not carried over into the new one.
  if (ok) {
    _m_mapPendingText.clear();
    _m_mapTextCache.clear();
    _m_mapPendingAttr.clear();
    _m_mapAttrCache.clear();
  }
  _m_mapChildCount.clear();
  _m_uGeneration.fetch_add(1, std::memory_order_acq_rel);
  // _m_strFilePath does not change, so the next successful save puts the loaded content into the
  // editor's own file, even with nothing pending.
  _m_bReloaded = true;
  _m_bFileInSync = false;
  _m_strWritten.clear();
  _m_bLoaded = ok;
  return ok;
}

// Collects the subtree at the parser's cursor, depth first. When two elements yield the same path,
// emplace keeps the first one.
void CXmlEditor::_GetAllReplacedElement(CTinyXmlParser*& parser) {
  const std::string nodePath = parser->GetNodePath();
  _m_mapReplaceText.emplace(nodePath, parser->GetNodeText());
  unsigned int attrs = parser->GetAttributeCount();
  for (unsigned int i = 0; i < attrs; ++i) {
    std::string name, value;
    if (parser->GetAttribute(i, name, value)) _m_mapReplaceAttr.emplace(nodePath + ":" + name, value);
  }
  unsigned int children = parser->GetChildCount();
  for (unsigned int i = 0; i < children; ++i) {
    if (!parser->MoveToChild(static_cast<int>(i))) break;
    _GetAllReplacedElement(parser);
    // Returns the cursor to the element whose children are being counted; otherwise the next index
    // would apply to the child.
    parser->MoveToParent();
  }
}

// Reads the other file with a parser of its own and turns its values into pending writes here.
// Nothing reaches the disk until a save, which drops values for elements this document lacks.
bool CXmlEditor::ReplaceElement(const std::string& otherFile, const std::string& path) {
  // The whole call holds the document's mutex, collecting included, so two
  // merges into one document cannot mix their scratch maps.
  std::lock_guard<std::recursive_mutex> lock(_m_objMutex);
  if (!_m_bLoaded || otherFile == _m_strFilePath) return false;
  CTinyXmlParser* other = new CTinyXmlParser(_m_cSeparator);
  if (!other->LoadFromFile(otherFile) || !other->MoveToPath(path)) {
    delete other;
    return false;
  }
  // The maps keep their content after a merge, and emplace does not overwrite, so leftovers would
  // win over the new values.
  _m_mapReplaceText.clear();
  _m_mapReplaceAttr.clear();
  _GetAllReplacedElement(other);
  for (const auto& kv : _m_mapReplaceText) _SetNodeValue(kv.first, kv.second);
  for (const auto& kv : _m_mapReplaceAttr) {
    std::string p, attribute;
    if (!_DistillString(kv.first, p, ':', 0) || !_DistillString(kv.first, attribute, ':', 1)) continue;
    _SetAttribute(p + ":" + attribute, kv.second);
  }
  delete other;
  return true;
}

}  // namespace YOZ
