// The service screen's pure pieces: MD5 against the RFC 1321 suite and
// coreutils, the checksum-file rules of the firmware check, the power-board
// record decoders, the TFTP address rule and the printer-test texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "DiagnoseFunction.h"
#include "HostFile.h"
#include "Md5.h"
#include "TempRoot.h"

namespace {

using function::DiagnoseFunction;

// Hashes the text through one context and returns the digest as 32 lower-case hex digits. Empty
// text skips the loop, so its digest comes from MD5Init and MD5Final alone.
std::string Md5Of(const std::string& text) {
  MD5_CTX c;
  MD5Init(&c);
  // Fed in uneven pieces, so buffering across calls is exercised too.
  size_t i = 0, step = 1;
  while (i < text.size()) {
    const size_t n = std::min(step, text.size() - i);
    MD5Update(&c, reinterpret_cast<unsigned char*>(const_cast<char*>(text.data() + i)), static_cast<unsigned int>(n));
    i += n;
    // The pieces grow as 1, 4, 13, 40, 121 bytes. The 80-byte text goes in as 1, 4, 13, 40 and 22,
    // and the last piece crosses MD5's 64-byte block edge.
    step = step * 3 + 1;
  }
  unsigned char d[16];
  MD5Final(&c, d);
  char hex[33];
  // Each call writes two digits and a terminator; the next pair overwrites that terminator, and
  // the last one lands in hex[32].
  for (int k = 0; k < 16; ++k) std::snprintf(hex + 2 * k, 3, "%02x", d[k]);
  return hex;
}

TEST(Md5, Rfc1321Suite) {
  struct Case {
    const char* text;
    const char* digest;
  };
  for (const Case& c : {
           Case{"", "d41d8cd98f00b204e9800998ecf8427e"},
           Case{"a", "0cc175b9c0f1b6a831c399e269772661"},
           Case{"abc", "900150983cd24fb0d6963f7d28e17f72"},
           Case{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
           Case{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
           Case{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
           Case{"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                "57edf4a22be3c955ac49da2e2107b67a"},
       })
    EXPECT_EQ(Md5Of(c.text), c.digest) << '"' << c.text << '"';
}

class FileDigest : public quvo_test::RootTest {};

// Returns the first word md5sum prints, or an empty string if the command can't be started or
// prints nothing. The shell needs the real host path, so callers pass root_.Path(), while the code
// under test gets the bare "/tmp/..." path.
std::string Coreutils(const std::string& hostPath) {
  std::string line;
  FILE* p = ::popen(("md5sum '" + hostPath + "'").c_str(), "r");
  if (p == nullptr) return line;
  char buf[128];
  if (std::fgets(buf, sizeof buf, p) != nullptr) line = buf;
  ::pclose(p);
  return line.substr(0, line.find(' '));
}

TEST_F(FileDigest, AgreesWithCoreutilsAroundTheReadSize) {
  // Sizes sit on and beside multiples of 1024: 3072 leaves no partial block, 4097 leaves one byte,
  // and 0 has nothing to read.
  for (size_t size : {0u, 1u, 1023u, 1024u, 1025u, 3072u, 4097u}) {
    std::string bytes(size, '\0');
    // 131 is odd, so the bytes run through all 256 values before repeating, zero and those above
    // 0x7F included. Size 1024 starts 0, 131, 6.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + size) & 0xFF);
    const std::string path = "/tmp/f" + std::to_string(size);
    root_.Write(path, bytes);
    char out[33];
    // With no zero byte left in the buffer, a length of 32 shows that the call wrote its own
    // terminator.
    std::memset(out, 'x', sizeof out);
    // Must be an ASSERT: after a failed call the buffer may still lack a terminator, and strlen
    // would run past its end.
    ASSERT_EQ(Compute_file_md5(path.c_str(), out), 0) << size;
    EXPECT_EQ(std::strlen(out), 32u);
    EXPECT_EQ(std::string(out), Coreutils(root_.Path(path))) << size;
  }
  char out[33] = "untouched";
  EXPECT_EQ(Compute_file_md5("/tmp/none", out), -1);
  EXPECT_STREQ(out, "untouched");
}

TEST_F(FileDigest, ChecksumFileRules) {
  const std::string image(3000, 'q');
  root_.Write("/tmp/q73_Analog.bin", image);
  const std::string digest = Coreutils(root_.Path("/tmp/q73_Analog.bin"));
  std::string upper = digest;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  struct Case {
    const char* what;
    int type;
    std::string text;
    bool ok;
  };
  // Digest and blank take 33 bytes, so 600 bytes of padding put the name at offset 633. With 450
  // it starts at 483 and its 14 characters end at 496, inside the limit.
  const std::string pad(600, 'z');
  for (const Case& c : {
           Case{"md5sum's own line", 0, digest + "  q73_Analog.bin\n", true},
           Case{"upper case", 0, upper + "  q73_Analog.bin\n", false},
           Case{"a leading blank", 0, " " + digest + "  q73_Analog.bin\n", false},
           Case{"no blank", 0, digest + "q73_Analog.bin\n", false},
           Case{"no blank at all", -1, digest, false},
           Case{"the other generation's name", 0, digest + "  q73N_Analog.bin\n", false},
           Case{"the name before the digest's end", 0, "q73_Analog.bin" + digest.substr(14) + " x", false},
           Case{"the name beyond byte 511", 0, digest + " " + pad + "q73_Analog.bin\n", false},
           Case{"the name within byte 511", 0, digest + " " + pad.substr(0, 450) + "q73_Analog.bin\n", true},
           Case{"no generation: the blank is enough", -1, digest + " anything\n", true},
           Case{"another digest", 1, "0123456789abcdef0123456789abcdef  q73N_Analog.bin\n", false},
           Case{"empty file", -1, "", false},
       }) {
    // The check reads this global to choose the file name it looks for, so it has to be set before
    // each call; with -1 no name is required.
    function::analogHwType = c.type;
    root_.Write("/tmp/sum", c.text);
    EXPECT_EQ(DiagnoseFunction::_Compute_file_md5("/tmp/q73_Analog.bin", "/tmp/sum"), c.ok) << c.what;
  }
  // Back to 0, which matches the name in the sum file written below, so that the missing image is
  // the only reason left for the last refusal.
  function::analogHwType = 0;
  EXPECT_FALSE(DiagnoseFunction::_Compute_file_md5("/tmp/q73_Analog.bin", "/tmp/missing.md5sum"));
  root_.Write("/tmp/sum", digest + "  q73_Analog.bin\n");
  EXPECT_FALSE(DiagnoseFunction::_Compute_file_md5("/tmp/missing.bin", "/tmp/sum"));
}

std::string Field(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

TEST(PowerRecord, Decoders) {
  auto version = [](unsigned v) {
    // The low byte comes first: 1201 is 0x04B1 and is stored as B1 04.
    std::string f = Field({static_cast<int>(v & 0xFF), static_cast<int>(v >> 8)});
    return DiagnoseFunction::_GetPowerVersion(&f[0]);
  };
  EXPECT_EQ(version(1201), "1.201");
  // Thousandths lose one trailing zero at most: 1200 gives "1.20", and 1000 gives "1.00".
  EXPECT_EQ(version(1200), "1.20");
  EXPECT_EQ(version(1250), "1.25");
  EXPECT_EQ(version(1205), "1.205");
  EXPECT_EQ(version(1000), "1.00");
  EXPECT_EQ(version(12345), "12.345");
  // The top bit is the sign and the low seven bits are the size, not two's complement: 0x8A is -10
  // rather than -118, and 0x80 keeps its sign as "-0".
  for (auto c : {std::make_pair(0x8A, "-10"), std::make_pair(0x80, "-0"), std::make_pair(0x05, "5"),
                 std::make_pair(0x85, "-5"), std::make_pair(0x7F, "127")}) {
    std::string f = Field({c.first});
    EXPECT_EQ(DiagnoseFunction::_GetPowerTemperature(&f[0]), c.second) << c.first;
  }
  // Hundredths in an unsigned 16-bit value, padded to two decimals: 5 gives "0.05", and 65535
  // doesn't turn negative.
  for (auto c : {std::make_pair(1u, "0.01"), std::make_pair(5u, "0.05"), std::make_pair(1234u, "12.34"),
                 std::make_pair(65535u, "655.35")}) {
    std::string f = Field({static_cast<int>(c.first & 0xFF), static_cast<int>(c.first >> 8)});
    EXPECT_EQ(DiagnoseFunction::_GetPowerVolCur(&f[0]), c.second) << c.first;
  }
  // Two year bytes, low first, then month and day; single digits get no leading zero, as the next
  // date shows.
  std::string date = Field({2023 & 0xFF, 2023 >> 8, 12, 31});
  EXPECT_EQ(DiagnoseFunction::_GetPowerVersionDate(&date[0]), "2023-12-31");
  date = Field({2021 & 0xFF, 2021 >> 8, 3, 5});
  EXPECT_EQ(DiagnoseFunction::_GetPowerVersionDate(&date[0]), "2021-3-5");
  std::string fan = Field({0xB8, 0x0B});
  EXPECT_EQ(DiagnoseFunction::_GetPowerFanSpeed(&fan[0]), "3000");
}

TEST(TftpAddress, OnlyDottedIpv4) {
  for (const char* ok : {"127.0.0.1", "192.168.1.10", "0.0.0.0", "255.255.255.255"})
    EXPECT_TRUE(DiagnoseFunction::ValidIpv4(ok)) << ok;
  // The whole text must be four numbers of 0 to 255 with single dots between them; a blank, dot or
  // word before or after them refuses it.
  for (const char* bad : {"", "127.0.0", "127.0.0.1.1", "256.1.1.1", "1..1.1", "a.b.c.d", "127.0.0.1;reboot",
                          "127.0.0.1 ", " 127.0.0.1", "1234.1.1.1", "host.example", "::1", "127.0.0.1."})
    EXPECT_FALSE(DiagnoseFunction::ValidIpv4(bad)) << bad;
}

TEST(PrinterTest, TextsAndTheirColumnMarks) {
  const std::string usb = DiagnoseFunction::pUSBPrinterTest, thermal = DiagnoseFunction::pThermosPrinterTest;
  EXPECT_EQ(usb.size(), 104u);
  EXPECT_EQ(thermal.size(), 101u);
  EXPECT_EQ(usb.compare(0, 6, "((70))"), 0);
  EXPECT_EQ(thermal.compare(0, 5, "((2))"), 0);
  EXPECT_NE(usb.find("((70))abcdefghijklmnopqrstuvwxyz狗猫马牛兔其他\n"), std::string::npos);
  EXPECT_NE(thermal.find("((2))ABCDEFGHIJKLMNOPQRSTUVWXYZ\n"), std::string::npos);
}

}  // namespace
