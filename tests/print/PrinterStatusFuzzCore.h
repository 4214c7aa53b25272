// Fuzz entry over what the printers answer: the thermal printer's status
// frames on its serial line, and the USB printer's port status word and the
// print service's device list.
#pragma once

#include <cstddef>
#include <cstdint>

namespace printtest {

// data[0] bit 0: 0 thermal status bytes, 1 USB answers (a port status word
// from data[1..4], then device class and URI texts split at zero bytes).
int PrinterStatusFuzzOne(const uint8_t* data, size_t size);

}  // namespace printtest
