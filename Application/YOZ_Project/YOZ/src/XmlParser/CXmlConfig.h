// Settings documents with option lists: the element at a path carries the chosen
// index in "CurrentOption" and the option texts in children Opt0, Opt1, ...
#pragma once

#include <string>
#include <vector>

#include "CXmlEditor.h"

class CXmlConfig : public YOZ::CXmlEditor {
 public:
  explicit CXmlConfig(const std::string& path);

  int GetCurOptCount(const std::string& path);
  bool GetCurOptIndex(const std::string& path, int& index);
  bool SetCurOptIndex(const std::string& path, int index);
  bool GetCurOptStrValue(const std::string& path, std::string& text);
  bool GetOptionList(const std::string& path, std::vector<std::string>& list);

  // A negative index becomes 0, one past the list its last option; with no
  // options every index that is not negative becomes -1.
  static int ClampIndex(int index, int count);
};
