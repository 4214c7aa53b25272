// One robustness run over arbitrary bytes: the parser and the document tree must
// neither crash nor read out of bounds, and must report the same callbacks
// whatever the chunking. Shared by the libFuzzer target and the ordinary test.
#pragma once

#include <cstddef>
#include <cstdint>

// Returns 0; a broken invariant aborts.
int ScreenXmlFuzzOne(const std::uint8_t* data, std::size_t size);
