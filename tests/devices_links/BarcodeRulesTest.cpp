// The barcode rules over bytes: (requester, kind, text) -> what is stored and
// which messages follow, for every rule, edge case and refusal.
#include <gtest/gtest.h>

#include <string>

#include "BarcodeRules.h"
#include "HexText.h"

using device::barcode::Analyze;
using device::barcode::CheckSumValid;
using device::barcode::KindOfLength;
using device::barcode::Outcome;

namespace {

// Digits of length n whose last one is the mod-10 sum of the counted ones.
std::string Code(int n, bool good = true, char fill = '7') {
  std::string s(static_cast<size_t>(n), fill);
  const int counted = n > 281 ? n - 13 : n - 1;
  int sum = 0;
  for (int i = 0; i < counted; ++i) {
    s[static_cast<size_t>(i)] = static_cast<char>('0' + (i * 7 + 3) % 10);
    sum += (i * 7 + 3) % 10;
  }
  s[static_cast<size_t>(n - 1)] = static_cast<char>('0' + (sum + (good ? 0 : 1)) % 10);
  return s;
}

using quvo_test::Hex;
using quvo_test::TextHex;

// Messages as "id{payload hex}" or "id" without payload, joined by ", ";
// stores as "path=value" joined by ", ".
std::string Posts(const Outcome& o) {
  std::string s;
  for (const auto& p : o.posts) {
    if (!s.empty()) s += ", ";
    s += std::to_string(p.id);
    if (p.hasPayload) s += "{" + Hex(p.payload) + "}";
  }
  return s;
}
std::string Stores(const Outcome& o) {
  std::string s;
  for (const auto& st : o.stores) {
    if (!s.empty()) s += ", ";
    s += st.path + "=" + st.value;
  }
  return s;
}

Outcome Scan(int requester, int kind, const std::string& text) {
  std::string buf = text;
  buf.push_back('\0');
  return Analyze(static_cast<unsigned char>(requester), static_cast<unsigned char>(kind), buf.data(),
                 static_cast<int>(text.size()) + 1);
}

TEST(BarcodeRules, KindsAndRefusals) {
  const std::string card = Code(228), card282 = Code(282), pack = Code(36), pack31 = Code(31);
  struct Case {
    int requester, kind;
    std::string text, posts, stores;
  } cases[] = {
      // Cards under each requester.
      {1, 1, card, "232{01}", "CartridgeInformation|Barcode=" + card + ", CartridgeInformation|Lot=" + card.substr(0, 7)},
      {4, 1, card282, "236{01}", "CartridgeInformation|Barcode=" + card282 + ", CartridgeInformation|Lot=" + card282.substr(0, 7)},
      {2, 1, card, "234{01}", "CartridgeInformation|Barcode=" + card + ", CartridgeInformation|Lot=" + card.substr(0, 7)},
      {7, 1, card, "234{01}", "CartridgeInformation|Barcode=" + card + ", CartridgeInformation|Lot=" + card.substr(0, 7)},
      {3, 1, card, "235{01}", "CartridgeInformation|Barcode=" + card + ", CartridgeInformation|Lot=" + card.substr(0, 7)},
      {8, 1, card, "235{01}", "CartridgeInformation|Barcode=" + card + ", CartridgeInformation|Lot=" + card.substr(0, 7)},
      {6, 1, card, "", "CartridgeInformation|Barcode=" + card + ", CartridgeInformation|Lot=" + card.substr(0, 7)},
      {1, 1, Code(228, false), "245", ""},
      {1, 1, pack31, "246{02 01}", ""},
      // Calibrant packs.
      {0, 2, pack, "142", "CalibrationInformation|Barcode=" + pack + ", CalibrationInformation|Lot=" + pack.substr(0, 7)},
      {0, 2, pack31, "142", "CalibrationInformation|Barcode=" + pack31 + ", CalibrationInformation|Lot=" + pack31.substr(0, 7)},
      {0, 2, Code(36, false), "147{8C 13}", ""},
      {0, 2, card, "147{01 02}", ""},
      {0, 2, "12345", "147{00 02}", ""},
      // QC material and the external simulator.
      {2, 3, Code(76), "234{03}", "QCInformation|CommonBarcode=" + Code(76)},
      {3, 3, Code(106), "235{03}", "QCInformation|CommonBarcode=" + Code(106)},
      {7, 4, Code(26), "234{04}", "QCInformation|HctBarcode=" + Code(26)},
      {8, 4, Code(16), "235{04}", "QCInformation|HctBarcode=" + Code(16)},
      {2, 3, Code(24), "246{04 03}", ""},
      {5, 5, "123455", "237{05}", "ExSimulatorInformation|Barcode=123455, ExSimulatorInformation|Lot=12345"},
      {5, 5, "123456", "245", ""},
      {5, 5, "-12343", "237{05}", "ExSimulatorInformation|Barcode=-12343, ExSimulatorInformation|Lot=-1234"},
      // Kinds without rules.
      {1, 6, "P-1", "241{" + TextHex("P-1") + "}", ""},
      {2, 6, "P-1", "", ""},
      {0, 7, "op7", "239{" + TextHex("op7") + "}", ""},
      {1, 7, "op7", "240{" + TextHex("op7") + "}", ""},
      {1, 9, "S9", "242{" + TextHex("S9") + "}", ""},
      {3, 9, "S9", "", ""},
      {1, 12, "20200101", "244{" + TextHex("20200101") + "}", ""},
      {0, 12, "20200101", "", ""},
      // The lot: only what can be one (1 to 16 digits) is taken; anything
      // else is refused as its kind under the lot scan.
      {4, 8, "2024030512", "236{08}", "QCInformation|Lot=2024030512"},
      {4, 8, "0", "236{08}", "QCInformation|Lot=0"},
      {4, 8, "0000000000000000", "236{08}", "QCInformation|Lot=0000000000000000"},
      {4, 8, "12345678901234567", "246{00 08}", ""},
      {4, 8, "LOT42", "246{00 08}", ""},
      {4, 8, "", "246{00 08}", ""},
      {4, 8, Code(76), "246{03 08}", ""},
      {4, 8, std::string(78, '7'), "246{00 08}", ""},
      {4, 8, card, "246{01 08}", ""},
      {4, 8, pack, "246{02 08}", ""},
      {1, 8, "LOT42", "", ""},
      {0, 10, "SYS-1", "243{" + TextHex("SYS-1") + "}", ""},
      {0, 11, Code(312, false), "183{" + TextHex(Code(312, false)) + "}", ""},
      {0, 11, "123", "246{00 0B}", ""},
      // Nothing pending: a card, a pack or a control material says which it
      // is (the screen tells what to tap first), anything else is unknown.
      {1, 0, card, "246{01 00}", ""},
      {0, 0, card282, "246{01 00}", ""},
      {0, 0, Code(84), "246{03 00}", ""},
      {2, 0, Code(24), "246{04 00}", ""},
      {0, 0, Code(228, false), "246", ""},
      {0, 0, pack, "246{02 00}", ""},
      {0, 0, pack31, "246{02 00}", ""},
      {0, 0, Code(36, false), "246", ""},
      {0, 0, "123455", "246", ""},
      {0, 0, "P-1", "246", ""},
      {0, 0, "", "246", ""},
      // An unknown kind.
      {1, 13, card, "246{01 0D}", ""},
      // Demonstration: no rule applies.
      {10, 1, "anything", "233{01}", ""},
      {10, 2, "x", "143", ""},
      {10, 7, "x", "", ""},
      {10, 0, "x", "", ""},
  };
  for (const Case& c : cases) {
    const Outcome o = Scan(c.requester, c.kind, c.text);
    EXPECT_EQ(Posts(o), c.posts) << c.requester << "/" << c.kind << " " << c.text.size();
    EXPECT_EQ(Stores(o), c.stores) << c.requester << "/" << c.kind << " " << c.text.size();
  }
}

TEST(BarcodeRules, CheckDigit) {
  auto ok = [](const std::string& s) {
    return CheckSumValid(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
  };
  EXPECT_TRUE(ok("123455"));
  EXPECT_FALSE(ok("123456"));
  EXPECT_TRUE(ok("-12343"));  // '-' - 48 wraps as an unsigned byte: 253 mod 10 = 3
  EXPECT_TRUE(ok("0"));
  EXPECT_FALSE(ok("12345A"));
  // A 282-character code: characters 270 to 281 do not count.
  std::string c = Code(282);
  EXPECT_TRUE(ok(c));
  for (int i = 269; i < 281; ++i) c[static_cast<size_t>(i)] = '9';
  EXPECT_TRUE(ok(c));
  c[268] = c[268] == '9' ? '0' : '9';
  EXPECT_FALSE(ok(c));
  // 281 characters count all but the last.
  std::string d = Code(281);
  EXPECT_TRUE(ok(d));
  d[275] = d[275] == '9' ? '0' : '9';
  EXPECT_FALSE(ok(d));
}

TEST(BarcodeRules, LengthTable) {
  const int lengths[] = {6, 16, 24, 26, 31, 36, 76, 84, 106, 228, 282, 312, 0, 5, 100, 1000};
  const int kinds[] = {5, 4, 4, 4, 2, 2, 3, 3, 3, 1, 1, 11, 0, 0, 0, 0};
  for (size_t i = 0; i < sizeof lengths / sizeof lengths[0]; ++i) EXPECT_EQ(KindOfLength(lengths[i]), kinds[i]);
}

TEST(BarcodeRules, MecardNames) {
  // The GBK name becomes UTF-8 before the kind rules apply.
  Outcome o = Scan(0, 7, "MECARD:N:\xD5\xC5\xC8\xFD;;TEL:123;;");
  EXPECT_EQ(Posts(o), "239{E5 BC A0 E4 B8 89 00}");
  o = Scan(1, 6, "MECARD:N:AB\xD6\xD0");
  EXPECT_EQ(Posts(o), "241{41 42 E4 B8 AD 00}");
  o = Scan(0, 7, "MECARD:N:;;");
  EXPECT_EQ(Posts(o), "239{00}");
  // A lead byte before ";;" pairs with nothing outside the name.
  o = Scan(0, 7, "MECARD:N:A\xD6;;B");
  EXPECT_EQ(Posts(o), "239{41 EF BF BF 00}");
  // Only 64 two-byte units are read.
  std::string longAscii = "MECARD:N:" + std::string(80, 'x');
  o = Scan(0, 7, longAscii);
  ASSERT_EQ(o.posts.size(), 1u);
  EXPECT_EQ(o.posts[0].payload, std::string(64, 'x') + std::string(1, '\0'));
  // 40 Chinese characters would be 120 bytes: cut at 33 characters (99 bytes).
  std::string longName = "MECARD:N:";
  for (int i = 0; i < 40; ++i) longName += "\xD6\xD0";
  o = Scan(0, 7, longName);
  ASSERT_EQ(o.posts.size(), 1u);
  EXPECT_EQ(o.posts[0].payload.size(), 100u);
  // A mixed name is cut so that no character is split: 31 + 3 x 22 = 97 bytes.
  std::string mixed = "MECARD:N:" + std::string(31, 'a');
  for (int i = 0; i < 33; ++i) mixed += "\xD6\xD0";
  o = Scan(0, 7, mixed);
  ASSERT_EQ(o.posts.size(), 1u);
  EXPECT_EQ(o.posts[0].payload.size(), 97u + 1u);
  // A converted name is then subject to the length rule of the kind.
  o = Scan(5, 5, "MECARD:N:123455;;");
  EXPECT_EQ(Posts(o), "237{05}");
}

// A code of length n with byte b at position 3 that still passes the check
// digit (the last digit is chosen to fit).
std::string HostileCode(int n, unsigned char b) {
  std::string s = Code(n);
  s[3] = static_cast<char>(b);
  for (char d = '0'; d <= '9'; ++d) {
    s[static_cast<size_t>(n - 1)] = d;
    if (CheckSumValid(reinterpret_cast<const unsigned char*>(s.data()), n)) return s;
  }
  return std::string();
}

TEST(BarcodeRules, CodesThatWouldNotBePrintableAreNeverStored) {
  struct Case {
    int requester, kind, length;
    const char* refusal;
  } cases[] = {
      {1, 1, 228, "245"}, {1, 1, 282, "245"}, {0, 2, 31, "147{8C 13}"}, {2, 3, 76, "245"},
      {2, 4, 16, "245"},  {5, 5, 6, "245"},
  };
  for (const Case& c : cases) {
    for (unsigned char b : {0xF0, 0xF1, 0xF4, 0xC0, 0x80, 0x01, 0x7F}) {
      std::string code = HostileCode(c.length, b);
      ASSERT_FALSE(code.empty()) << c.kind << " " << int(b);
      Outcome o = Scan(c.requester, c.kind, code);
      EXPECT_EQ(Stores(o), "") << c.kind << " " << int(b);
      EXPECT_EQ(Posts(o), c.refusal) << c.kind << " " << int(b);
    }
    // The same code with printable characters is still taken.
    EXPECT_NE(Stores(Scan(c.requester, c.kind, Code(c.length))), "") << c.kind;
  }
  // A lot is digits: a text with unprintable bytes is no lot and is not stored.
  Outcome o = Scan(4, 8, "AB\xF0<\x01");
  EXPECT_EQ(Stores(o), "");
  EXPECT_EQ(Posts(o), "246{00 08}");
  o = Scan(4, 8, "12\xF0");
  EXPECT_EQ(Stores(o), "");
}

TEST(BarcodeRules, BytesAboveAsciiAndEmbeddedNulAreData) {
  std::string text("ab\0c", 4);
  Outcome o = Analyze(1, 6, text.data(), 5);
  ASSERT_EQ(o.posts.size(), 1u);
  EXPECT_EQ(o.posts[0].payload, std::string("ab\0c\0", 5));
  // A null text is an empty barcode.
  o = Analyze(1, 0, nullptr, 0);
  EXPECT_EQ(Posts(o), "246");
}

}  // namespace
