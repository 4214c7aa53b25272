// Questions asked before writing to the USB disk: is its device mounted, and how
// much room is left.
#pragma once

#include <cstdint>
#include <string>

namespace YOZ {

class CDiskDevice {
 public:
  // Free space in KiB of the file system holding path (free blocks, the
  // superuser's share included), -1 on failure.
  static int64_t GetFreeSpace(const std::string& path);
  // The device path exists and the mount table names it as a mounted source.
  static bool IsMount(const std::string& device);
};

}  // namespace YOZ
