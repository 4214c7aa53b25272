// Growth of the screen engine's packed stores. Every block grows through here so
// that a test can make the Nth growth fail (fault point "screen-alloc") and check
// that the object keeps its contents and stays usable.
#pragma once

#include <cstddef>

namespace screen_alloc {

// realloc, or null when the fault point fires; the old block is untouched then.
void* Grow(void* block, std::size_t bytes);

// Largest block any of the stores will ask for; sizes above it are refused
// instead of wrapping the 32-bit counters.
constexpr std::size_t kMaxBlock = 0x7fffffffu;

}  // namespace screen_alloc
