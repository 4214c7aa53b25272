/*
 * Works on logical paths that the host layer maps to real ones: renames, removes and copies single
 * files, and lists the regular files of a folder. Blank paths are refused in the public calls,
 * except in GetFileList, which the counting and naming methods share after making that check.
 */
#include "CFileOperate.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "HostFile.h"
#include "HostPath.h"
#include "YozConvert.h"

namespace YOZ {

namespace {
bool Blank(const std::string& path) { return Trim(path).empty(); }

// lstat on a logical path: symbolic links are judged as links.
int LStat(const std::string& logical, struct stat* st) {
  std::string p;
  if (!host::ResolveChecked(logical, &p) || p.empty()) {
    errno = ENOENT;
    return -1;
  }
  return ::lstat(p.c_str(), st);
}
}  // namespace

bool CFileOperate::Rename(const std::string& source, const std::string& target) {
  if (Blank(source) || Blank(target)) return false;
  return host::Rename(source, target) == 0;
}

bool CFileOperate::Remove(const std::string& path) {
  if (Blank(path)) return false;
  return host::RemovePath(path, false);
}

bool CFileOperate::Copy(const std::string& source, const std::string& target) {
  if (Blank(source) || Blank(target)) return false;
  if (host::Access(source, F_OK) != 0) return false;
  struct stat st;
  // This check runs before the target is opened, since "wb" would empty the target even for a
  // source that is then refused. A symbolic link is refused too, because lstat does not follow it.
  if (LStat(source, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  FILE* in = host::Fopen(source, "rb");
  if (in == nullptr) return false;
  FILE* out = host::Fopen(target, "wb");
  if (out == nullptr) {
    fclose(in);
    return false;
  }
  bool ok = true;
  char buf[2048];
  while (ok) {
    size_t n = fread(buf, 1, sizeof buf, in);
    if (n == 0) {
      // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
      ok = !ferror(in);
      break;
    }
    size_t done = 0;
    while (done < n) {
      size_t w = fwrite(buf + done, 1, n - done, out);
      if (w == 0) {  // nothing stored: the disk is full or gone
        ok = false;
        break;
      }
      done += w;
    }
  }
  if (fclose(out) != 0) ok = false;  // buffered bytes that could not be flushed
  fclose(in);
  return ok;
}

// Returns the number of matches, or -1 when the folder cannot be opened. With fill false, names is
// left untouched; with fill true it is cleared first, so a failure leaves it empty.
int CFileOperate::GetFileList(const std::string& folder, std::vector<std::string>& names, const std::string& ending,
                              bool fill) {
  int count = 0;
  if (fill) names.clear();
  DIR* dir = host::Opendir(folder);
  if (dir == nullptr) return -1;
  while (struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    struct stat st;
    // The entries "." and ".." drop out here as directories.
    if (LStat(folder + "/" + name, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!ending.empty() && !EndWith(name, ending)) continue;
    if (fill) names.push_back(name);
    ++count;
  }
  closedir(dir);
  return count;
}

int CFileOperate::GetFileAmount(const std::string& folder, const std::string& ending) {
  if (Blank(folder)) return -1;
  std::vector<std::string> scratch;
  return GetFileList(folder, scratch, ending, false);
}

int CFileOperate::GetFileNames(const std::string& folder, std::vector<std::string>& names, const std::string& ending) {
  if (Blank(folder)) return -1;
  int count = GetFileList(folder, names, ending, true);
  if (count > 0) FileSort(names);
  return count;
}

// Bubble sort in strcmp order, so "10" comes before "9". The size check keeps size() - 1 from
// wrapping round on an empty list.
void CFileOperate::FileSort(std::vector<std::string>& names) {
  if (names.size() < 2) return;
  for (size_t last = names.size() - 1; last >= 1; --last) {
    for (size_t j = 0; j < last; ++j)
      if (strcmp(names[j].c_str(), names[j + 1].c_str()) > 0) names[j].swap(names[j + 1]);
  }
}

}  // namespace YOZ
