#include "CDiskDevice.h"

#include <mntent.h>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

#include "HostFile.h"
#include "HostPath.h"

namespace YOZ {

namespace {
const std::string kMountTable = "/proc/mounts";

bool OnUsbDisk(const std::string& path) {
  const std::string mount = CDiskDevice::kUsbMountPoint;
  return path.compare(0, mount.size(), mount) == 0 && (path.size() == mount.size() || path[mount.size()] == '/');
}

// The value of one key of the root's disk state file; false when there is no
// root, no file or no such line.
bool DiskState(const std::string& path, const std::string& key, std::string* value) {
  if (!host::HasRoot() || !OnUsbDisk(path)) return false;
  std::string text;
  if (!host::ReadFile(CDiskDevice::kDiskStateFile, &text)) return false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string k, v;
    if (words >> k >> v && k == key) {
      *value = v;
      return true;
    }
  }
  return false;
}
}  // namespace

bool CDiskDevice::IsWritable(const std::string& path) {
  std::string v;
  if (DiskState(path, "writable", &v)) return v == "1";
  return host::Access(path, W_OK) == 0;
}

int64_t CDiskDevice::GetFreeSpace(const std::string& path) {
  std::string v;
  if (DiskState(path, "free_kib", &v)) {
    char* end = nullptr;
    const long long n = std::strtoll(v.c_str(), &end, 10);
    return (end != v.c_str() && *end == '\0' && n >= 0) ? static_cast<int64_t>(n) : -1;
  }
  struct statfs st;
  if (host::Statfs(path, &st) != 0) return -1;
  return static_cast<int64_t>(st.f_bfree) * static_cast<int64_t>(st.f_bsize) / 1024;
}

bool CDiskDevice::IsMount(const std::string& device) {
  if (host::Access(device, F_OK) != 0) return false;
  std::string table;
  if (!host::ResolveChecked(kMountTable, &table) || table.empty()) return false;
  FILE* fp = setmntent(table.c_str(), "r");
  if (fp == nullptr) return false;
  bool found = false;
  // The mount table names devices by their logical path, as the instrument's
  // kernel does; under a root prefix the table is the root's own file.
  struct mntent entry;
  char buf[4096];
  while (getmntent_r(fp, &entry, buf, sizeof buf) != nullptr) {
    if (entry.mnt_fsname != nullptr && device == entry.mnt_fsname) {
      found = true;
      break;
    }
  }
  endmntent(fp);
  return found;
}

}  // namespace YOZ
