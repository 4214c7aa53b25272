// One fuzz input through the barcode rules, applied to the instrument-state
// document as the scanner modules apply them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace linktest {

// Input: requester, kind, then the scanned bytes. Sets up a private root once.
// After each input every stored value must be printable and the document
// must load with its markers; otherwise it reports why and aborts. Returns 0.
int BarcodeFuzzOne(const uint8_t* data, size_t size);

}  // namespace linktest
