// libFuzzer entry (clang fuzz builds): received ER7 and XML texts.
#include "HL7FuzzCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return hl7test::DecodeFuzzOne(data, size); }
