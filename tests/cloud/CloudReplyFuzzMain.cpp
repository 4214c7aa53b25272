// libFuzzer entry (clang fuzz builds): a cloud service's reply or broker bytes.
#include "CloudReplyFuzzCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return cloudtest::CloudReplyFuzzOne(data, size); }
