#include "CLanguageManager.h"

#include "CFileOperate.h"
#include "CTinyXmlParser.h"
#include "CYozThreadMutex.h"

namespace YOZ {

std::map<std::string, std::string> CLanguageManager::_m_mapLanStr;
std::string CLanguageManager::_m_strDefault;

namespace {
// Lookups may come from worker threads while the GUI thread reloads: the new
// table is built aside and swapped in under the write lock.
CYozThreadRWMutex& TableLock() {
  static CYozThreadRWMutex* lock = new CYozThreadRWMutex;
  return *lock;
}
}  // namespace

bool CLanguageManager::LoadString(const std::string& file, const std::string& nodePath, char separator) {
  CTinyXmlParser parser(separator);
  if (!parser.LoadFromFile(file)) return false;
  bool at = nodePath.empty() ? parser.MoveToRoot() : parser.MoveToPath(nodePath);
  if (!at) return false;
  std::map<std::string, std::string> table;
  // Thousands of strings: walked sibling to sibling, in document order.
  if (parser.MoveToChild(0)) {
    do {
      table.emplace(parser.GetNodeTag(), parser.GetNodeText());  // the first of a repeated id wins
    } while (parser.MoveToNextSibling());
  }
  TableLock().WRLock();
  _m_mapLanStr.swap(table);
  TableLock().Unlock();
  return true;
}

std::string CLanguageManager::GetStringByID(const std::string& id) {
  TableLock().RDLock();
  std::string out;
  auto it = _m_mapLanStr.find(id);
  if (it != _m_mapLanStr.end())
    out = it->second;
  else if (!_m_strDefault.empty())
    out = _m_strDefault;
  else
    out = id;
  TableLock().Unlock();
  return out;
}

void CLanguageManager::SetDefaultString(const std::string& text) {
  TableLock().WRLock();
  _m_strDefault = text;
  TableLock().Unlock();
}

int CLanguageManager::GetLanguageList(const std::string& folder, std::vector<std::string>& names) {
  int count = CFileOperate::GetFileNames(folder, names, ".xml");
  if (count < 0) return count;  // the list stays as it was passed
  for (std::string& name : names)
    if (name.size() >= 4) name.erase(name.size() - 4);
  return count;
}

}  // namespace YOZ
