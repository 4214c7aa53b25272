// The GBK code table and the GBK -> code point -> UTF-8 conversions, checked
// entry by entry against glibc's iconv.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <set>
#include <string>

#include "GB2312.h"
#include "HexText.h"

namespace {

// Code point of a two-byte GBK code according to glibc (0xFFFF: none).
unsigned IconvCodePoint(unsigned char lead, unsigned char trail) {
  // The converter is opened once and kept for the whole process, since the table test calls this
  // for thousands of pairs. Naming the byte order in UTF-16LE keeps a byte order mark out of the
  // output.
  static iconv_t cd = iconv_open("UTF-16LE", "GBK");
  // 0x10000 lies above any 16-bit entry, so without a converter the table comparison fails at its
  // first entry.
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0x10000;
  // A call with null buffers resets the shared converter, so a pair that failed earlier cannot
  // affect this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  unsigned char out[8] = {0};
  char* ip = in;
  char* op = reinterpret_cast<char*>(out);
  size_t il = 2, ol = sizeof out;
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  // Exactly one 16-bit unit counts as a mapping; an error or output of any other length is
  // reported as none.
  if (r == static_cast<size_t>(-1) || sizeof out - ol != 2) return 0xFFFF;
  return out[0] | (out[1] << 8);
}

std::string Hex(const unsigned char* p, int n) {
  return quvo_test::Hex(std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)));
}

// The added NUL gives a lead byte at the end something to pair with, but is not counted in the
// length. At most 64 codes fit; at three bytes each they need 192 of the 200 output bytes.
std::string ToUtf8(const std::string& gbk) {
  std::string in = gbk;
  in.push_back('\0');
  uint16_t codes[64];
  unsigned char out[200];
  const int n = gb2unicode(codes, reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(gbk.size()));
  const int len = unicode2utf8(out, codes, n);
  return Hex(out, len);
}

TEST(Gb2312Table, EveryEntryAgreesWithIconvAndIsSortedAndComplete) {
  std::set<unsigned> codes;
  unsigned previous = 0;
  for (int i = 0; i < GB2312_TABLE_SIZE; ++i) {
    const unsigned char lead = giGB2312[i][0], trail = giGB2312[i][1];
    const unsigned u = giGB2312[i][2] | (giGB2312[i][3] << 8);
    ASSERT_EQ(IconvCodePoint(lead, trail), u) << "entry " << i;
    // Strictly rising code points also rule out duplicates.
    ASSERT_GT(u, previous) << "entry " << i;
    ASSERT_NE(u & 0xFF, 0xFFu);
    previous = u;
    // The lead byte goes in the low half, the same packing getun takes and getgb returns.
    codes.insert(lead | (trail << 8));
  }
  EXPECT_EQ(giGB2312[0][2] | (giGB2312[0][3] << 8), 0x3000);
  EXPECT_EQ(previous, 0xFFE5u);
  // Every GBK code iconv knows from U+3000 up is in the table, but for the
  // code points ending in FF and the compatibility ideographs at FD/FE.
  int missing = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      const unsigned u = IconvCodePoint(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
      if (u == 0xFFFF || u < 0x3000 || u > 0xFFFF) continue;
      if (codes.count(lead | (trail << 8))) continue;
      // These ranges hold 5 + 16 = 21 codes; with all of them absent, 81 of the 102 missing codes
      // end in FF.
      const bool compat = (lead == 0xFD && trail >= 0x9C && trail <= 0xA0) ||
                          (lead == 0xFE && trail >= 0x40 && trail <= 0x4F);
      EXPECT_TRUE((u & 0xFF) == 0xFF || compat) << std::hex << lead << " " << trail << " U+" << u;
      ++missing;
    }
  }
  EXPECT_EQ(missing, 102);
}

TEST(Gb2312Table, LookupsBothWays) {
  EXPECT_EQ(getun(0xD6 | (0xD0 << 8)), 0x4E2D);
  EXPECT_EQ(getgb(0x4E2D), 0xD6 | (0xD0 << 8));
  EXPECT_EQ(getun(0xA1 | (0xA4 << 8)), 0xFFFF);  // middle dot, below U+3000
  EXPECT_EQ(getgb(0x00B7), 0xFFFF);
  // Read as a GBK code, 0x4FFF has lead FF, which is out of range; read as a code point, it ends
  // in FF, which the table leaves out.
  EXPECT_EQ(getun(0x4FFF), 0xFFFF);
  EXPECT_EQ(getgb(0x4FFF), 0xFFFF);
  EXPECT_EQ(getgb(0xFFE5), giGB2312[GB2312_TABLE_SIZE - 1][0] | (giGB2312[GB2312_TABLE_SIZE - 1][1] << 8));
  for (int i = 0; i < GB2312_TABLE_SIZE; i += 97) {
    const uint16_t code = static_cast<uint16_t>(giGB2312[i][0] | (giGB2312[i][1] << 8));
    const uint16_t u = static_cast<uint16_t>(giGB2312[i][2] | (giGB2312[i][3] << 8));
    EXPECT_EQ(getun(code), u);
    EXPECT_EQ(getgb(u), code);
  }
}

TEST(Gb2312Convert, Table) {
  struct Case { std::string gbk; std::string utf8; } cases[] = {
      {"\xD6\xD0", "E4 B8 AD"},
      {"AB\xD6\xD0", "41 42 E4 B8 AD"},
      {"\xA1\xA4", "EF BF BF"},
      {std::string("\x80", 1), "C2 80"},
      {"", ""},
      {"\xD5\xC5\xC8\xFD", "E5 BC A0 E4 B8 89"},  // a two-character name
      {"x\xD6", "78 EF BF BF"},                     // lead byte last: paired with the NUL
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(c.gbk), c.utf8) << c.gbk;
}

TEST(Gb2312Convert, CountsAndTwoByteForms) {
  const unsigned char in[] = {'A', 'B', 0xD6, 0xD0, 0};
  uint16_t codes[8];
  EXPECT_EQ(gb2unicode(codes, in, 4), 3);
  unsigned char out[16];
  EXPECT_EQ(unicode2utf8(out, codes, 3), 5);
  // Both need two bytes: 0xB7 splits into 2 and 0x37, giving C2 B7, and 0x07FF is the largest
  // value that fits.
  const uint16_t two[] = {0x00B7, 0x07FF};
  EXPECT_EQ(unicode2utf8(out, two, 2), 4);
  EXPECT_EQ(Hex(out, 4), "C2 B7 DF BF");
  EXPECT_EQ(gb2unicode(codes, in, 0), 0);
  EXPECT_EQ(unicode2utf8(out, codes, 0), 0);
}

TEST(Gb2312Convert, ReverseIsTheInverse) {
  const unsigned char in[] = {'A', 0xD6, 0xD0, 'z', 0xD5, 0xC5, 0};
  uint16_t codes[8];
  const int n = gb2unicode(codes, in, 6);
  unsigned char back[16];
  // Four codes become 1 + 2 + 1 + 2 = 6 bytes.
  EXPECT_EQ(unicode2gb(back, codes, n), 6);
  EXPECT_EQ(0, memcmp(back, in, 6));
}

}  // namespace
