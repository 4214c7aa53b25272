// The raw serial set-up shared by the measuring-board link, the service port,
// the serial scanner and the cloud link's modem: 115200 baud (or the speed
// given) in and out, 8N1, receiver on, modem
// lines ignored, no input, output or local processing, VMIN 1 and VTIME 1,
// input flushed before and after the attributes are applied.
#pragma once

#include <termios.h>

#include <string>

namespace device {

// Opens the logical device read-write, without controlling terminal and
// non-blocking, and applies the settings; the descriptor, or -1 (closed again)
// when the node cannot be opened or its attributes cannot be read or set.
int OpenRawSerial(const std::string& logical, speed_t speed = B115200);

}  // namespace device
