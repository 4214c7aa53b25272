// One robustness run of the HL7 engine over arbitrary bytes: rule files and a
// code table read from them, every message they define built, filled, repeated
// and written. Nothing may crash or read out of bounds, and every measured
// length must be the bytes written. Shared by the libFuzzer target and the
// smoke test over the seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hl7test {

// The input holds the data-type, segment-definition, message-rule and table
// texts, separated by 0x01 bytes. Returns 0; a broken invariant aborts.
int RulesFuzzOne(const std::uint8_t* data, std::size_t size);

}  // namespace hl7test
