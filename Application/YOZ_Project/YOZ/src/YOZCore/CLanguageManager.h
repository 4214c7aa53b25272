// The user-visible texts: one table of string ids and their texts, loaded from
// the language file of the chosen language. A missing id shows as itself.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace YOZ {

class CLanguageManager {
 public:
  CLanguageManager() {}
  virtual ~CLanguageManager() {}

  static bool LoadString(const std::string& file, const std::string& nodePath, char separator);
  static std::string GetStringByID(const std::string& id);
  static void SetDefaultString(const std::string& text);
  // Names (without ".xml") of the language files of a folder, sorted.
  static int GetLanguageList(const std::string& folder, std::vector<std::string>& names);

 private:
  static std::map<std::string, std::string> _m_mapLanStr;
  static std::string _m_strDefault;
};

}  // namespace YOZ
