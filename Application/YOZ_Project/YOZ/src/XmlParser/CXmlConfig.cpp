/*
 * Treats the child count of an element as its number of options, clamps the chosen index to that
 * count on reading and on writing, and reaches the texts through child paths joined with '|'.
 */
#include "CXmlConfig.h"

CXmlConfig::CXmlConfig(const std::string& path) : YOZ::CXmlEditor(path, '|') {}

int CXmlConfig::ClampIndex(int index, int count) {
  if (index < 0) return 0;
  if (index >= count) return count - 1;
  return index;
}

int CXmlConfig::GetCurOptCount(const std::string& path) { return static_cast<int>(GetChildCount(path)); }

bool CXmlConfig::GetCurOptIndex(const std::string& path, int& index) {
  // Only the result is clamped; the document keeps its number. A stored 7 with 3 options gives 2.
  int stored = 0;
  if (!GetNumericalAttribute<int>(path, "CurrentOption", stored)) return false;
  index = ClampIndex(stored, GetCurOptCount(path));
  return true;
}

bool CXmlConfig::SetCurOptIndex(const std::string& path, int index) {
  return SetNumericalAttribute<int>(path, "CurrentOption", ClampIndex(index, GetCurOptCount(path)));
}

bool CXmlConfig::GetCurOptStrValue(const std::string& path, std::string& text) {
  int index = 0;
  if (!GetCurOptIndex(path, index)) return false;
  return GetStringNodeValue(path + "|Opt" + std::to_string(index), text);
}

bool CXmlConfig::GetOptionList(const std::string& path, std::vector<std::string>& list) {
  list.clear();
  int n = GetCurOptCount(path);
  if (n == 0) return false;
  for (int i = 0; i < n; ++i) {
    std::string text;
    // One unreadable option ends the call with false, leaving the earlier texts in list.
    if (!GetStringNodeValue(path + "|Opt" + std::to_string(i), text)) return false;
    list.push_back(text);
  }
  return true;
}
