// libFuzzer entry (clang builds): random bodies after a valid header.
#include "BoardFuzzCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return boardtest::BoardFuzzOne(data, size);
}
