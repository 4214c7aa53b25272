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
  // The folder can be written to.
  static bool IsWritable(const std::string& path);

  // Under a root prefix the USB disk is a folder of the root: its free space
  // and write access come from this file of the root when it exists, lines
  // "free_kib <n>" ("free_kib none": cannot be read) and "writable <0|1>".
  static constexpr const char* kDiskStateFile = "/.host/usb-disk";
  static constexpr const char* kUsbMountPoint = "/mnt/usb";
};

}  // namespace YOZ
