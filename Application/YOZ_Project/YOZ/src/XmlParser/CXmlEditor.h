// The settings store: one XML document addressed by separator paths, with read
// caches, writes held pending until SaveFile, saving that can be suspended for a
// group of writes, and one recursive mutex that makes every call thread-safe.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>

#include "YozConvert.h"

namespace YOZ {

class CTinyXmlParser;

class CXmlEditor {
 public:
  CXmlEditor(const std::string& path, char separator);
  virtual ~CXmlEditor();
  CXmlEditor(const CXmlEditor&) = delete;
  CXmlEditor& operator=(const CXmlEditor&) = delete;

  bool GetStringNodeValue(const std::string& path, std::string& text);
  // Setters refuse (false, old value kept) a text that is not well-formed UTF-8
  // or holds a character XML 1.0 forbids; a document of staged rows takes an
  // empty text in its place (StoreRefusedEmpty).
  bool SetStringNodeValue(const std::string& path, const std::string& text);
  bool GetStringAttribute(const std::string& path, const std::string& attribute, std::string& value);
  bool SetStringAttribute(const std::string& path, const std::string& attribute, const std::string& value);
  unsigned int GetChildCount(const std::string& path);

  bool SaveFile();
  // SaveFile for a change the operator is shown: when the file does not take
  // the writes, the document goes back to what the file holds (the values
  // before them), so nothing reads a value that is not on disk.
  bool SaveOrRestore();
  void LockedSave(bool on);
  bool LoadFromOtherFile(const std::string& path);
  bool ReplaceElement(const std::string& otherFile, const std::string& path);

  template <typename T>
  bool GetNumericalNodeValue(const std::string& path, T& value) {
    std::string text;
    if (!GetStringNodeValue(path, text)) return false;
    value = _FromText<T>(text);
    return true;
  }
  template <typename T>
  bool SetNumericalNodeValue(const std::string& path, const T& value) {
    return SetStringNodeValue(path, _ToText<T>(value));
  }
  template <typename T>
  bool GetNumericalAttribute(const std::string& path, const std::string& attribute, T& value) {
    std::string text;
    if (!GetStringAttribute(path, attribute, text)) return false;
    value = _FromText<T>(text);
    return true;
  }
  template <typename T>
  bool SetNumericalAttribute(const std::string& path, const std::string& attribute, const T& value) {
    return SetStringAttribute(path, attribute, _ToText<T>(value));
  }

  const std::string& GetFilePath() const { return _m_strFilePath; }
  // Writes refused by any editor of the process so far (a source that tried
  // to store a text that would not read back); fuzzers watch it.
  static unsigned long RefusedWriteCount();
  bool IsLoaded();
  // Changes whenever a value may read differently (a write that changed a
  // value, a load, a merge); callers that keep values read from the document
  // compare it to know when to read again.
  unsigned long Generation() const { return _m_uGeneration.load(std::memory_order_acquire); }
  // Mode of the file written by SaveFile; 0 keeps the mode the file has.
  // Documents that hold passwords use 0600.
  void SetFileMode(mode_t mode);
  // A refused node text empties the element: a row staged from the document
  // must not go out with the value an earlier record left there.
  void StoreRefusedEmpty(bool on);

 protected:
  // Splits source at delimiter and delivers field index; false when the source
  // holds no delimiter, the field is empty or missing.
  static bool _DistillString(const std::string& source, std::string& out, char delimiter, unsigned int index);

 private:
  bool _Save(bool restore);
  bool _GetNodeValue(const std::string& path, std::string& text);
  bool _SetNodeValue(const std::string& path, const std::string& text);
  bool _GetAttribute(const std::string& key, const std::string& path, const std::string& attribute,
                     std::string& value);
  bool _SetAttribute(const std::string& key, const std::string& value);
  void _GetAllReplacedElement(CTinyXmlParser*& parser);
  // One diagnostics line naming a pending write SaveFile could not place.
  void _ReportDropped(const std::string& key) const;
  // One diagnostics line naming a write refused because its text would make
  // the document unreadable (malformed UTF-8, a character XML forbids), and
  // whether the element was emptied. The value is never printed.
  void _ReportRefused(const std::string& key, bool emptied) const;

  // Numbers written by the editor: a char as the decimal number of its byte.
  template <typename T>
  static std::string _ToText(const T& value) {
    if constexpr (std::is_same<T, char>::value || std::is_same<T, signed char>::value ||
                  std::is_same<T, unsigned char>::value)
      return ToString<int>(static_cast<int>(static_cast<unsigned char>(value)));
    else
      return ToString<T>(value);
  }
  // Numbers read by the editor: strtod for floating types; otherwise strtol held
  // at the signed 32-bit limits and converted to T (so unsigned char keeps the
  // low 8 bits and unsigned int the bit pattern).
  template <typename T>
  static T _FromText(const std::string& text) {
    if constexpr (std::is_floating_point<T>::value) {
      return static_cast<T>(strtod(text.c_str(), nullptr));
    } else {
      long v = strtol(text.c_str(), nullptr, 10);
      if (v > INT_MAX) v = INT_MAX;
      if (v < INT_MIN) v = INT_MIN;
      return static_cast<T>(v);
    }
  }

  std::map<std::string, std::string> _m_mapPendingText;
  std::map<std::string, std::string> _m_mapTextCache;
  std::map<std::string, std::string> _m_mapReplaceText;
  std::map<std::string, std::string> _m_mapPendingAttr;
  std::map<std::string, std::string> _m_mapAttrCache;
  std::map<std::string, std::string> _m_mapReplaceAttr;
  // Child counts by path: the editor never adds or removes elements, so they
  // hold until the next load.
  std::map<std::string, unsigned int> _m_mapChildCount;
  // Recursive, the kind the store has always held.
  std::recursive_mutex _m_objMutex;
  CTinyXmlParser* _m_pXmlParser;
  std::string _m_strFilePath;
  bool _m_bSaveLocked;
  bool _m_bLoaded;
  bool _m_bReloaded;
  char _m_cSeparator;
  mode_t _m_uFileMode;
  bool _m_bRefusedEmpty = false;
  // The bytes this editor last wrote, kept while the document is unchanged
  // since; a save that changes nothing leaves a file that still holds them.
  bool _m_bFileInSync = false;
  std::string _m_strWritten;
  bool _FileHoldsWritten() const;
  std::atomic<unsigned long> _m_uGeneration{0};
};

}  // namespace YOZ
