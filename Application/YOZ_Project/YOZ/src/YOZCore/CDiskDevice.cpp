#include "CDiskDevice.h"

#include <mntent.h>
#include <unistd.h>

#include "HostFile.h"
#include "HostPath.h"

namespace YOZ {

namespace {
const std::string kMountTable = "/proc/mounts";
}

int64_t CDiskDevice::GetFreeSpace(const std::string& path) {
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
