// One fuzz input through the board link's readers and report analyser.
#pragma once

#include <cstddef>
#include <cstdint>

namespace boardtest {

// Sets up a private root, the bus and a module once; returns 0. After each
// input the documents the analyser writes must still load with their markers
// and printable texts; otherwise it reports why and aborts.
int BoardFuzzOne(const uint8_t* data, size_t size);

}  // namespace boardtest
