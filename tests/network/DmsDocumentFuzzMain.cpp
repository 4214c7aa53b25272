// libFuzzer entry (clang fuzz builds): a command document from the server.
#include "DmsFuzzCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return nettest::DmsDocumentFuzzOne(data, size); }
