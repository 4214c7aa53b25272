// libFuzzer entry (clang fuzz builds): a printer's status answers.
#include "PrinterStatusFuzzCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return printtest::PrinterStatusFuzzOne(data, size); }
