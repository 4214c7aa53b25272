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

namespace hl7test {

// Received text read into a message built from fixed rules: the first byte
// picks the reader (by names, in grammar order, or the XML form), the rest is
// the text. The cursor must stay inside the text, the count left must follow
// it, and the filled message must still write exactly its measured length.
int DecodeFuzzOne(const std::uint8_t* data, std::size_t size);

}  // namespace hl7test
