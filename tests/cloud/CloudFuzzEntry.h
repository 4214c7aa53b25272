// Fuzz entries shared by the libFuzzer targets and the robustness test: bytes
// from a broker into the packet reader, text from outside into the report
// models. Each aborts on a broken invariant.
#pragma once

#include <cstddef>
#include <cstdint>

int CloudMqttRecvFuzzOne(const std::uint8_t* data, std::size_t size);
int CloudJsonFuzzOne(const std::uint8_t* data, std::size_t size);
