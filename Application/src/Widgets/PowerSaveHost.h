// What power save needs of the platform: the APM suspension, the USB disk
// remount at wake and the backlight line. On the instrument these reach the
// devices; under a root prefix the host is never changed: the suspension and
// the mount are recorded through the command seam and the suspension moves the
// program's clock by a duration the test gives.
#pragma once

#include <string>

namespace widget {
namespace powerhost {

// Suspends the system through "/dev/apm_bios" and returns when it has resumed.
// False (nothing suspended) when the device cannot be opened.
bool ApmSuspend();

// Under a root prefix: how long a suspension lasts on the program's clock.
void SetSimulatedSleepSeconds(long seconds);
long SimulatedSleepSeconds();

// When "/dev/usb" exists: unmounts "/mnt/usb", then mounts the USB disk there
// again; true when the remount was asked for.
bool RemountUsbDisk();
// True when "/proc/mounts" lists a file system on `mountPoint`.
bool IsMounted(const std::string& mountPoint);

// LCD_BACKLIGHT_CTRL; 0 switches the backlight on.
void SetBacklightLine(int value);

}  // namespace powerhost
}  // namespace widget
