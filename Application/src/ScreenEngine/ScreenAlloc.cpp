#include "ScreenAlloc.h"

#include <cstdlib>

#include "HostFault.h"

namespace screen_alloc {

void* Grow(void* block, std::size_t bytes) {
  if (bytes == 0 || bytes > kMaxBlock) return nullptr;
  if (host::fault::Hit("screen-alloc")) return nullptr;
  return std::realloc(block, bytes);
}

}  // namespace screen_alloc
