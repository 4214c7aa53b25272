#include "PoctCrc8.h"

namespace {

struct Crc8Table {
  unsigned char v[256];
  Crc8Table() {
    for (int i = 0; i < 256; ++i) {
      unsigned char c = static_cast<unsigned char>(i);
      for (int b = 0; b < 8; ++b) c = (c & 1) ? static_cast<unsigned char>((c >> 1) ^ 0x8C) : static_cast<unsigned char>(c >> 1);
      v[i] = c;
    }
  }
};

const Crc8Table& Table() {
  static const Crc8Table t;
  return t;
}

}  // namespace

unsigned char DoCRC8(const char* data, unsigned int length) {
  if (data == nullptr || length == 0) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
  const Crc8Table& t = Table();
  unsigned char crc = 0;
  for (unsigned int i = 0; i < length; ++i) crc = t.v[crc ^ p[i]];
  return crc;
}
