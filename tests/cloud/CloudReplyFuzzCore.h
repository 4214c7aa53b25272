// Fuzz entry over what the cloud services send back: the location and
// registration replies of the HTTP services (read with jsoncpp) and the
// broker's bytes through the MQTT client's reader. The device ID a
// registration reply carries is stored as the program stores it, and the
// document is reloaded after every input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cloudtest {

// data[0] % 3: 0 a location reply, 1 a registration reply, 2 broker bytes.
int CloudReplyFuzzOne(const uint8_t* data, size_t size);

}  // namespace cloudtest
