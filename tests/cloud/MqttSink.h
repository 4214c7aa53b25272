// Test helpers for the MQTT codec: a context whose writes land in a string,
// the packet vectors of fixtures/mqtt-packets.txt, and hex text.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "MqttBuffer.h"
#include "MqttContext.h"

namespace cloudtest {

inline std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

inline std::string Unhex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// name -> bytes, written by make-mqtt-vectors.py.
inline const std::map<std::string, std::string>& Vectors() {
  static std::map<std::string, std::string> v = [] {
    std::map<std::string, std::string> m;
    std::ifstream in(CLOUD_FIXTURES "/mqtt-packets.txt");
    std::string name, hex;
    while (in >> name >> hex) m[name] = Unhex(hex);
    return m;
  }();
  return v;
}

inline std::string Vector(const std::string& name) {
  auto it = Vectors().find(name);
  EXPECT_NE(it, Vectors().end()) << "no vector " << name;
  return it == Vectors().end() ? std::string() : it->second;
}

struct Sink {
  std::string bytes;
  int calls = 0;
  int limit = -1;  // >= 0: a short write of at most this many bytes

  static int Writev(void* arg, const struct iovec* iov, int n) {
    Sink* s = static_cast<Sink*>(arg);
    ++s->calls;
    std::string all;
    for (int i = 0; i < n; ++i) all.append(static_cast<const char*>(iov[i].iov_base), iov[i].iov_len);
    if (s->limit >= 0 && all.size() > static_cast<std::size_t>(s->limit)) all.resize(s->limit);
    s->bytes += all;
    return static_cast<int>(all.size());
  }
};

// What a send of the buffer from offset writes.
inline std::string Sent(const MqttBuffer& buf, uint32_t offset = 0) {
  MqttContext ctx;
  Mqtt_InitContext(&ctx, 16);
  Sink sink;
  ctx.writev = &Sink::Writev;
  ctx.writev_arg = &sink;
  const int rc = Mqtt_SendPkt(&ctx, &buf, offset);
  Mqtt_DestroyContext(&ctx);
  EXPECT_EQ(rc, static_cast<int>(sink.bytes.size()));
  return sink.bytes;
}

// A buffer that cleans up after itself.
struct Buf {
  MqttBuffer b;
  Buf() { MqttBuffer_Init(&b); }
  ~Buf() { MqttBuffer_Destroy(&b); }
  std::string Bytes(uint32_t offset = 0) const { return Sent(b, offset); }
};

}  // namespace cloudtest
