// libFuzzer target over the packet reader (clang, -fsanitize=fuzzer). Longer:
//   cloud_mqtt_recv_fuzzer -max_total_time=300 <work dir> tests/cloud/fuzz_mqtt
#include "CloudFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return CloudMqttRecvFuzzOne(data, size);
}
