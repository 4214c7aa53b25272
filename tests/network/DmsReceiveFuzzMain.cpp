// libFuzzer entry (clang fuzz builds): the texts the file transfer receiver takes.
#include "DmsFuzzCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return nettest::DmsReceiveFuzzOne(data, size); }
