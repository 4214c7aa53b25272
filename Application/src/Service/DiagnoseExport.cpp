// The diagnostic data export of the USB backup: a fresh error-statistics
// report, then every regular file one folder level below the raw-data root
// onto the USB disk's staging folder. Runs on the network thread.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "DataStatisticsFun.h"
#include "DiagnoseFunction.h"
#include "HostFile.h"
#include "HostPath.h"

namespace function {

namespace {

const char kSource[] = "/home/quvo/database/q73Data";
const char kDestination[] = "/mnt/usb/POCT/Backup/q73VetData";

// The entry's own status, links not followed.
bool Lstat(const std::string& logical, struct stat* st) {
  std::string path;
  return host::ResolveChecked(logical, &path) && !path.empty() && ::lstat(path.c_str(), st) == 0;
}

}  // namespace

bool DiagnoseFunction::DiagnoseExport() {
  DataStatisticsFun::StatisticsDataExport();
  // No raw-data root: nothing to copy.
  if (!host::IsDir(kSource)) return true;
  std::vector<std::pair<std::string, std::string>> files;
  bool failed = false;
  host::Mkdir(kDestination, 0700);
  for (const std::string& name : host::ListDir(kSource)) {
    const std::string folder = std::string(kSource) + "/" + name;
    struct stat st {};
    if (!Lstat(folder, &st) || !S_ISDIR(st.st_mode)) continue;
    const std::string target = std::string(kDestination) + "/" + name;
    host::Mkdir(target, 0700);
    if (host::Access(folder, R_OK | X_OK) != 0) {
      failed = true;
      continue;
    }
    for (const std::string& entry : host::ListDir(folder)) {
      struct stat fst {};
      if (Lstat(folder + "/" + entry, &fst) && S_ISREG(fst.st_mode))
        files.emplace_back(folder + "/" + entry, target + "/" + entry);
    }
  }
  if (failed) return false;
  // Names are data: each file is copied by the host layer, never through a
  // command line.
  for (const auto& f : files) {
    const bool copied = host::CopyPath(f.first, f.second, false);
    if (!host::Exists("/dev/usb")) return false;
    struct stat st {};
    if (!copied || !Lstat(f.second, &st)) {
      std::fprintf(stderr, "service export: %s did not reach the USB disk\n", f.second.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace function
