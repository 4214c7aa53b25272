#include "GB2312.h"

uint16_t getun(uint16_t code) {
  const unsigned lead = code & 0xFF;
  const unsigned trail = code >> 8;
  for (int i = 0; i < GB2312_TABLE_SIZE; ++i) {
    if (giGB2312[i][0] == lead && giGB2312[i][1] == trail)
      return static_cast<uint16_t>(giGB2312[i][2] | (giGB2312[i][3] << 8));
  }
  return 0xFFFF;
}

uint16_t getgb(uint16_t codePoint) {
  // The table is sorted by code point and each occurs once, so a binary search
  // finds the same entry a scan from the start would.
  int lo = 0, hi = GB2312_TABLE_SIZE - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const unsigned u = giGB2312[mid][2] | (giGB2312[mid][3] << 8);
    if (u == codePoint) return static_cast<uint16_t>(giGB2312[mid][0] | (giGB2312[mid][1] << 8));
    if (u < codePoint)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return 0xFFFF;
}

int gb2unicode(uint16_t* out, const unsigned char* in, int n) {
  int count = 0;
  int pos = 0;
  while (pos < n) {
    const unsigned char b = in[pos];
    if (b < 0x81) {
      out[count++] = b;
      pos += 1;
    } else {
      out[count++] = getun(static_cast<uint16_t>(b | (in[pos + 1] << 8)));
      pos += 2;
    }
  }
  return count;
}

int unicode2utf8(unsigned char* out, const uint16_t* in, int n) {
  int len = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned u = in[i];
    if (u <= 0x7F) {
      out[len++] = static_cast<unsigned char>(u);
    } else if (u <= 0x7FF) {
      out[len++] = static_cast<unsigned char>(0xC0 + (u >> 6));
      out[len++] = static_cast<unsigned char>(0x80 + (u & 0x3F));
    } else {
      out[len++] = static_cast<unsigned char>(0xE0 + (u >> 12));
      out[len++] = static_cast<unsigned char>(0x80 + ((u >> 6) & 0x3F));
      out[len++] = static_cast<unsigned char>(0x80 + (u & 0x3F));
    }
  }
  return len;
}

int unicode2gb(unsigned char* out, const uint16_t* in, int n) {
  int len = 0;
  for (int i = 0; i < n; ++i) {
    if (in[i] < 0x80) {
      out[len++] = static_cast<unsigned char>(in[i]);
    } else {
      const uint16_t code = getgb(in[i]);
      out[len++] = static_cast<unsigned char>(code & 0xFF);
      out[len++] = static_cast<unsigned char>(code >> 8);
    }
  }
  return len;
}
