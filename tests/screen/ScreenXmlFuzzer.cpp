// libFuzzer target over the parser and the document tree (clang,
// -fsanitize=fuzzer,address). Run it longer with:
//   screen_xml_fuzzer -max_total_time=300 <work dir> <seed corpus>
#include <cstddef>
#include <cstdint>

#include "ScreenXmlFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return ScreenXmlFuzzOne(data, size);
}
