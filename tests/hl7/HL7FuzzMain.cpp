// libFuzzer entry (clang fuzz builds): rule and table texts separated by 0x01.
#include "HL7FuzzCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return hl7test::RulesFuzzOne(data, size); }
