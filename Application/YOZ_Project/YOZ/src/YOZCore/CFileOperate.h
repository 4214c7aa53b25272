// Single-file operations and sorted listings of a folder's regular files.
#pragma once

#include <string>
#include <vector>

namespace YOZ {

class CFileOperate {
 public:
  CFileOperate() {}
  virtual ~CFileOperate() {}

  static bool Rename(const std::string& source, const std::string& target);
  static bool Remove(const std::string& path);
  // Byte-for-byte copy of a regular file. False (the copy left incomplete) on a
  // read error or a write that stores nothing, e.g. a full USB disk.
  static bool Copy(const std::string& source, const std::string& target);
  static int GetFileList(const std::string& folder, std::vector<std::string>& names, const std::string& ending,
                         bool fill);
  static int GetFileAmount(const std::string& folder, const std::string& ending);
  static int GetFileNames(const std::string& folder, std::vector<std::string>& names, const std::string& ending);
  static void FileSort(std::vector<std::string>& names);
};

}  // namespace YOZ
