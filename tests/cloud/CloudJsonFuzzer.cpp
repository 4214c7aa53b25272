// libFuzzer target over the report models' reader (clang, -fsanitize=fuzzer). Longer:
//   cloud_json_fuzzer -max_total_time=300 <work dir> tests/cloud/fuzz_json
#include "CloudFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return CloudJsonFuzzOne(data, size);
}
