// libFuzzer entry (clang fuzz builds): requester, kind, scanned bytes.
#include "BarcodeFuzzCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return linktest::BarcodeFuzzOne(data, size); }
