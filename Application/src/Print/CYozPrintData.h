// A print pack: the data of one section of a printed report. A fixed number of
// slots, each an item with a key, a display name, a value, a symbol, a unit and
// a visible flag, plus a visible flag for the whole pack. The template composer
// asks for items by key; the pack knows nothing of layout, language or printers:
// callers hand in finished texts.
#pragma once

#include <string>
#include <vector>

class CYozPrintData {
 public:
  // count slots, every one with an empty key, empty texts and hidden.
  explicit CYozPrintData(int count);
  virtual ~CYozPrintData();
  CYozPrintData(const CYozPrintData&) = delete;
  CYozPrintData& operator=(const CYozPrintData&) = delete;

  // The item's texts; an absent key gives the empty text. Keys are compared
  // whole and case-sensitively, and the lowest slot with the key wins.
  virtual std::string GetData(std::string key) const = 0;
  virtual std::string GetUnitOfData(std::string key) const;
  virtual std::string GetNameOfData(std::string key) const;
  virtual std::string GetSymbol(std::string key) const;

  // False for an absent key.
  bool GetDataVisibility(std::string key) const;
  // An absent key changes nothing.
  void SetDataVisibilty(std::string key, bool visible);
  void SetAllDataVisibility(bool visible);
  int GetNumberOfData() const { return _m_iCount; }

  // The pack as a whole: the reports compose it only while this is set. It
  // leaves the items and their flags alone.
  bool Visible() const { return _m_bVisible; }
  void Visible(bool visible) { _m_bVisible = visible; }

 protected:
  // The slot holding key, or -1.
  int _Find(const std::string& key) const;
  void _SetSlot(int slot, const std::string& key, const char* name, const char* symbol, const char* unit,
                bool visible);

  int _m_iCount;
  std::vector<std::string> _m_ustrKey;
  std::vector<std::string> _m_ustrUnit;
  std::vector<std::string> _m_ustrName;
  std::vector<std::string> _m_ustrSymbol;
  std::vector<bool> _m_bDataVisible;

 private:
  bool _m_bVisible;
};
