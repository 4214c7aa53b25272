/*
 * Pins down the edge cases of the text helpers and of CYozBufQueue, mostly as input and expected
 * output. The conversions report no errors: text that is no number gives 0 and numbers out of
 * range are clamped. The queue tests follow one ring buffer through filling, peeking, wrapping and
 * emptying. The last test runs each text through three functions that must agree on which bytes
 * are acceptable.
 */
#include <gtest/gtest.h>

#include "CYozBufQueue.h"
#include "YozConvert.h"

using namespace YOZ;

TEST(YozConvert, NumbersToText) {
  EXPECT_EQ(ToString<int>(-5), "-5");
  EXPECT_EQ(ToString<int>(0), "0");
  EXPECT_EQ(ToString<long>(1234567890123L), "1234567890123");
  // Floats keep six significant digits and turn to exponent form from 1e+06 up: 123456.7 becomes
  // 123457, while 100000 stays plain.
  struct { float v; const char* text; } cases[] = {
      {7.45f, "7.45"}, {2.5e-05f, "2.5e-05"}, {100000.f, "100000"}, {1000000.f, "1e+06"},
      {0.1f, "0.1"},   {0.00001f, "1e-05"},   {-3.5f, "-3.5"},     {123456.7f, "123457"}};
  for (auto& c : cases) EXPECT_EQ(ToString<float>(c.v), c.text) << c.v;
  EXPECT_EQ(ToString<char>('x'), "x");
  EXPECT_EQ(ToString<char>(' '), "");
  EXPECT_EQ(ToString<char>('\t'), "");
  EXPECT_EQ(ToString<char>('\n'), "");
  char empty[] = "";
  char text[] = "abc def";
  EXPECT_EQ(ToString(empty), "");
  EXPECT_EQ(ToString(text), "abc def");
}

TEST(YozConvert, TextToNumbers) {
  EXPECT_EQ(ToInt(" 42x"), 42);
  EXPECT_EQ(ToInt(""), 0);
  EXPECT_EQ(ToInt("abc"), 0);
  EXPECT_EQ(ToInt("-17"), -17);
  EXPECT_EQ(ToInt("99999999999"), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
  // applied.
  EXPECT_EQ(ToInt("-99999999999"), -2147483647 - 1);
  EXPECT_DOUBLE_EQ(ToDouble(""), 0.0);
  EXPECT_DOUBLE_EQ(ToDouble(" 2.5e3z"), 2500.0);
  EXPECT_DOUBLE_EQ(ToDouble("x1"), 0.0);
}

TEST(YozConvert, PrefixSuffixCase) {
  EXPECT_TRUE(EndWith("file.xml", ".xml"));
  EXPECT_TRUE(EndWith(".xml", ".xml"));
  // An empty suffix or prefix counts as no match, so callers cannot use it to mean "anything".
  EXPECT_FALSE(EndWith("file.xml", ""));
  EXPECT_FALSE(EndWith("", ".xml"));
  EXPECT_FALSE(EndWith("ml", ".xml"));
  EXPECT_TRUE(StartWith("Opt12", "Opt"));
  EXPECT_FALSE(StartWith("Opt12", ""));
  EXPECT_FALSE(StartWith("Op", "Opt"));
  EXPECT_TRUE(CompareIgnoreCase("Opt", "OPT"));
  EXPECT_FALSE(CompareIgnoreCase("Opt", "Opt1"));
  // The byte E4 passes through unchanged, as only ASCII letters are converted.
  EXPECT_EQ(ToUpper("abZ9-\xe4"), "ABZ9-\xe4");
  // Conversion stops at the first NUL, so the five bytes given come back as two.
  EXPECT_EQ(ToLower(std::string("AB\0CD", 5)), "ab");
  EXPECT_EQ(ToUpper(""), "");
}

TEST(YozConvert, TrimAndReplace) {
  EXPECT_EQ(Trim("  ab "), "ab");
  EXPECT_EQ(Trim("\tab"), "\tab");
  EXPECT_EQ(Trim("    "), "");
  // n picks a single occurrence counted from 1, and 0 means all of them. "a.b.c" has two dots, so
  // n = 3 changes nothing.
  struct { const char* in; char from, to; unsigned n; const char* out; } chars[] = {
      {"a.b.c", '.', '-', 2, "a.b-c"}, {"a.b.c", '.', '-', 0, "a-b-c"},
      {"a.b.c", '.', '-', 3, "a.b.c"}, {"abc", '.', '-', 0, "abc"}};
  for (auto& c : chars) {
    std::string s = c.in;
    ReplaceChar(s, c.from, c.to, c.n);
    EXPECT_EQ(s, c.out) << c.in << " n=" << c.n;
  }
  // Matches do not overlap and replaced text is not searched again: "aaaa" holds "aa" twice, so n
  // = 2 gives "aab", and "aaa" with a->aa ends at six letters. An empty search text leaves the
  // input as it is.
  struct { const char* in; const char* from; const char* to; unsigned n; const char* out; } strs[] = {
      {"aaa", "a", "aa", 0, "aaaaaa"}, {"aaaa", "aa", "b", 2, "aab"}, {"aaaa", "aa", "b", 0, "bb"},
      {"abc", "", "x", 0, "abc"},      {"abab", "ab", "", 0, ""},     {"aaaa", "aa", "b", 3, "aaaa"}};
  for (auto& c : strs) {
    std::string s = c.in;
    ReplaceStr(s, c.from, c.to, c.n);
    EXPECT_EQ(s, c.out) << c.in << " " << c.from << "->" << c.to << " n=" << c.n;
  }
}

TEST(YozBufQueue, HoldsCapacityMinusOne) {
  CYozBufQueue<char> q;
  char buf[16] = {};
  // Without a capacity both calls return -1, which differs from the 0 of a full or an empty queue.
  EXPECT_EQ(q.Write("x", 1), -1);
  EXPECT_EQ(q.ReadTry(buf, 1), -1);
  EXPECT_FALSE(q.SetCapacity(0));
  ASSERT_TRUE(q.SetCapacity(8));
  EXPECT_EQ(q.ReadTry(buf, 4), 0);
  // One of the 8 slots stays free, so 7 of the 10 bytes are taken and the rest are left to the
  // caller.
  EXPECT_EQ(q.Write("0123456789", 10), 7);
  EXPECT_EQ(q.Write("z", 1), 0);
  EXPECT_EQ(q.ReadTry(buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  // Still 7 bytes: ReadTry copied the first four without removing them, whereas Read does remove
  // what it returns.
  EXPECT_EQ(q.Read(buf, 10), 7);
  EXPECT_EQ(std::string(buf, 7), "0123456");
  EXPECT_EQ(q.Size(), 0u);
  // Pop also gives 0 for a stored zero byte, so only Size tells an empty queue apart.
  EXPECT_EQ(q.Pop(), 0u);
}

TEST(YozBufQueue, WrapsAroundInOrder) {
  CYozBufQueue<char> q(8);
  char buf[16];
  ASSERT_EQ(q.Write("abcde", 5), 5);
  ASSERT_EQ(q.Read(buf, 4), 4);      // read index 4
  ASSERT_EQ(q.Write("fghijk", 6), 6);  // wraps past the end
  EXPECT_EQ(q.Size(), 7u);
  EXPECT_EQ(q.Pop(), static_cast<unsigned>('e'));
  EXPECT_EQ(q.Read(buf, 16), 6);
  EXPECT_EQ(std::string(buf, 6), "fghijk");
  ASSERT_EQ(q.Write("\xff", 1), 1);
  // The byte comes back as 255, not sign-extended from a negative char.
  EXPECT_EQ(q.Pop(), 0xffu);
  ASSERT_TRUE(q.SetCapacity(4));
  EXPECT_EQ(q.Size(), 0u);
}

TEST(YozConvert, XmlAndPrintableTexts) {
  struct Case {
    const char* what;
    // A std::string, so that the NUL case can carry its length of 1.
    std::string text;
    // printable is the stricter of the two: tab, line breaks, DEL and C1 controls pass as XML text
    // but not as printable.
    bool xml, printable;
    const char* shown;  // ToPrintableText
  } cases[] = {
      {"empty", "", true, true, ""},
      {"ASCII", "Lot 7<&>", true, true, "Lot 7<&>"},
      {"two-byte", "\xC3\xA9", true, true, "\xC3\xA9"},
      {"CJK", "\xE4\xB8\xAD", true, true, "\xE4\xB8\xAD"},
      {"four-byte", "\xF0\x9F\x98\x80", true, true, "\xF0\x9F\x98\x80"},
      {"tab and breaks", "a\tb\r\n", true, false, "a09b0D0A"},
      {"DEL", "\x7F", true, false, "7F"},
      {"C1 control", "\xC2\x85", true, false, "C285"},
      {"lone F0", "\xF0", false, false, "F0"},
      {"F0 before markup", "\xF0</a>", false, false, "F0</a>"},
      {"cut", "\xE4\xB8", false, false, "E4B8"},
      {"continuation", "\x80\xBF", false, false, "80BF"},
      {"overlong", "\xC0\xAF", false, false, "C0AF"},
      {"surrogate", "\xED\xA0\x80", false, false, "EDA080"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false, false, "F4908080"},
      {"U+FFFE", "\xEF\xBF\xBE", false, false, "EFBFBE"},
      {"U+FFFF", "\xEF\xBF\xBF", false, false, "EFBFBF"},
      {"F8", "\xF8\x88\x80\x80\x80", false, false, "F888808080"},
      {"NUL", std::string("\0", 1), false, false, "00"},
      {"mixed", "A\xF0\xC3\xA9" "B", false, false, "AF0\xC3\xA9" "B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsXmlText(c.text), c.xml) << c.what;
    EXPECT_EQ(IsPrintableText(c.text), c.printable) << c.what;
    // Each refused byte becomes two upper-case hex digits and good sequences stay whole: a tab
    // turns into "09", and in the mixed case F0 is spelled out while the two-byte character after
    // it survives.
    EXPECT_EQ(ToPrintableText(c.text), c.shown) << c.what;
    EXPECT_TRUE(IsPrintableText(ToPrintableText(c.text))) << c.what;
  }
}
