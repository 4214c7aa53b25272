// One fuzz input through the board link's readers and report analyser.
#pragma once

#include <cstddef>
#include <cstdint>

namespace boardtest {

// Sets up a private root, the bus and a module once; returns 0.
int BoardFuzzOne(const uint8_t* data, size_t size);

}  // namespace boardtest
