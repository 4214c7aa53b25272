#include "PowerSaveHost.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <sstream>

#include "CGpioDevice.h"
#include "CYozSingleton.h"
#include "HostClock.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "HostPath.h"

namespace widget {
namespace powerhost {

namespace {
// Linux APM_IOC_SUSPEND; the call returns once the system has resumed.
constexpr unsigned long kApmIocSuspend = 0x4102;
constexpr int kBacklightLine = 7;
long g_simulatedSleep = 0;
}  // namespace

void SetSimulatedSleepSeconds(long seconds) { g_simulatedSleep = seconds; }
long SimulatedSleepSeconds() { return g_simulatedSleep; }

bool ApmSuspend() {
  int fd = host::Open("/dev/apm_bios", O_RDWR);
  if (fd < 0) return false;
  if (host::HasRoot()) {
    // A regular file stands for the device: record the request, let the
    // test's clock run for the sleep it asked for.
    ::close(fd);
    host::CommandSeam::Run("apm --suspend");
    host::Clock::Advance(g_simulatedSleep);
    return true;
  }
  (void)::ioctl(fd, kApmIocSuspend, 0);
  ::close(fd);
  return true;
}

bool IsMounted(const std::string& mountPoint) {
  std::string mounts;
  if (!host::ReadFile("/proc/mounts", &mounts)) return false;
  std::istringstream in(mounts);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string dev, point;
    if (fields >> dev >> point && point == mountPoint) return true;
  }
  return false;
}

bool RemountUsbDisk() {
  if (host::Access("/dev/usb", F_OK) != 0) return false;
  // Unmounted first whatever /proc/mounts says: a mount that lived through the
  // suspension may be stale although it is still listed. Both results are
  // ignored (nothing may have been mounted).
  host::CommandSeam::Run("umount /mnt/usb");
  host::CommandSeam::Run("mount -t vfat /dev/usb /mnt/usb");
  return true;
}

void SetBacklightLine(int value) {
  YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOSet(kBacklightLine, value);
}

}  // namespace powerhost
}  // namespace widget
