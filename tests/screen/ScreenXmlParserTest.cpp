/*
 * Feeds small and long XML documents to the parser and compares the recorded callbacks, the result
 * code and the stop position with expected values. Table rows go through Feed, which cuts the same
 * bytes into chunks of chosen sizes and returns an Outcome; ExpectOutcome then compares that with
 * the row. Running each row whole, bytewise and in random splits shows that chunk edges leave no
 * trace in the result. The fixture at the end drives parse_file instead, with files written below
 * a test root, and takes parse_chunk as the reference for a large file.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "HostFault.h"
#include "ScreenXmlRecorder.h"
#include "TempRoot.h"
#include "xml_parser.h"

namespace {

// One row of the table. In the rows, error is 5 wherever every chunk was accepted, even for a
// complete document, and 2 wherever a byte was refused, so chunks_ok and error change together
// while complete varies on its own.
struct Case {
  std::string name;
  std::string input;
  // Expected lines in RecordingParser's format: a kind letter, a colon and the payload. For
  // example, "<e a='1' b=\"2\"/>" gives the single line M:e[a=1,b=2].
  std::vector<std::string> log;
  bool chunks_ok;  // every parse_chunk answered true
  bool complete;   // end_of_chunk afterwards (a state test: true where an error
                   // stopped the parser before the root or after it)
  int error;
  int line;  // where the parser stopped (the offending byte on an error)
  int column;
};

// What one run produced. The defaults hold where a caller fills only part of it: the file fixture
// leaves chunks_ok, line and column untouched, so tests built on it must not compare them.
struct Outcome {
  std::vector<std::string> log;
  bool chunks_ok = true;
  bool complete = false;
  // The codes these tests pin down: 0 for a new parser, 1 for a file that cannot be opened, 2 for
  // a syntax error, 3 for a callback that answered false, 4 for an attribute that could not be
  // stored, and 5 once the accepted input has run out.
  int error = 0;
  int line = 0;
  int column = 0;
};

// Feeds the input in pieces whose sizes come from `sizes` (cycled).
Outcome Feed(const std::string& input, const std::vector<unsigned>& sizes) {
  RecordingParser p;
  Outcome o;
  size_t at = 0;
  size_t k = 0;
  // The body runs before the test, so empty input still makes one parse_chunk call of length zero.
  // That call moves the error code from 0 to 5, which the "empty input" row expects.
  do {
    unsigned n = sizes[k++ % sizes.size()];
    // Cuts the last piece to what is left. With 10 bytes of input, 8 already fed and a size of 5,
    // n becomes 2.
    if (n > input.size() - at) n = static_cast<unsigned>(input.size() - at);
    if (!p.parse_chunk(input.data() + at, n)) {
      // Feeding stops at the first refusal, so the log, code and position read below are those of
      // the offending byte.
      o.chunks_ok = false;
      break;
    }
    at += n;
  } while (at < input.size());
  o.log = p.log;
  o.complete = p.end_of_chunk();
  o.error = p.error();
  o.line = p.line();
  o.column = p.column();
  return o;
}

// Builds 98 chunk sizes from a seed. The standard fixes the output of mt19937, so a failing seed
// gives the same splits again on another machine.
std::vector<unsigned> RandomSizes(unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<unsigned> sizes;
  for (int i = 0; i < 97; ++i) sizes.push_back(rng() % 9);  // zero-length chunks included
  // Guarantees progress: Feed cycles through the sizes, and a list holding only zeros would never
  // advance.
  sizes.push_back(1);
  return sizes;
}

// The repeating alphabet has no blanks, so whitespace collapsing cannot change its length. The
// 26-letter cycle also makes a lost or swapped piece visible when the pieces are joined: 4095 is
// not a multiple of 26, so neighbouring pieces start on different letters.
std::string Letters(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// Positions count from 1 and in bytes, not characters. After accepted input the column is one past
// the last byte: "<r>text" has 7 bytes and ends at column 8. In the UTF-8 row the 20 bytes end at
// column 21, although they show fewer characters. A line feed starts the next line at column 1.
std::vector<Case> Cases() {
  // A name of exactly 256 bytes, the longest one accepted. One more byte is refused where it
  // stands: "<" and 256 name bytes fill columns 1 to 257, so the error is at column 258.
  const std::string n256 = "e" + std::string(255, 'n');
  // A value of exactly 4096 bytes, the longest one accepted. After the 6 bytes of "<e a='" the
  // 4097th value byte stands at column 4103, where the next row expects the error.
  const std::string v4096(4096, 'v');
  std::vector<Case> c = {
      {"empty input", "", {}, true, true, 5, 1, 1},
      {"only whitespace", " \t\r\n  ", {}, true, true, 5, 2, 3},
      {"only a comment", "<!-- just  a\tnote -->", {"C:just a note"}, true, true, 5, 1, 22},
      {"entity reference stays as written", "<r>a &amp; b &#65;</r>",
       {"S:r[]", "T:a &amp; b &#65;", "E:r"}, true, true, 5, 1, 23},
      {"whitespace collapses and trims", "<r>  two \r\n words  </r>",
       {"S:r[]", "T:two words", "E:r"}, true, true, 5, 2, 13},
      {"empty element with both quote kinds", "<e a='1' b=\"2\"/>", {"M:e[a=1,b=2]"}, true,
       true, 5, 1, 17},
      {"no whitespace between attributes", "<e a='1'b='2'/>", {}, false, false, 2, 1, 9},
      {"attribute without =", "<e a/>", {}, false, false, 2, 1, 5},
      {"attribute without = before >", "<e a>", {}, false, false, 2, 1, 5},
      {"unquoted value", "<e a=1/>", {}, false, false, 2, 1, 6},
      {"two adjacent quotes give an empty value", "<e a=''/>", {"M:e[a=]"}, true, true, 5, 1,
       10},
      {"double quote inside single quotes", "<e a='x\"y' b=\"p'q\"/>",
       {"M:e[a=x\"y,b=p'q]"}, true, true, 5, 1, 21},
      {"spaces around =", "<e a = \t'1'/>", {"M:e[a=1]"}, true, true, 5, 1, 14},
      {"< and & in a value", "<e a='<&>'/>", {"M:e[a=<&>]"}, true, true, 5, 1, 13},
      {"duplicate attributes are kept", "<e a='1' a='2'/>", {"M:e[a=1,a=2]"}, true, true, 5,
       1, 17},
      {"name of 256 bytes", "<" + n256 + "/>", {"M:" + n256 + "[]"}, true, true, 5, 1, 260},
      {"name of 257 bytes", "<" + n256 + "x/>", {}, false, false, 2, 1, 258},
      {"attribute name of 257 bytes", "<e " + n256 + "x='1'/>", {}, false, false, 2, 1, 260},
      {"end-tag name of 257 bytes", "<e></" + n256 + "x>", {"S:e[]"}, false, false, 2, 1, 262},
      {"value of 4096 bytes", "<e a='" + v4096 + "'/>", {"M:e[a=" + v4096 + "]"}, true, true, 5,
       1, 4106},
      {"value of 4097 bytes", "<e a='" + v4096 + "v'/>", {}, false, false, 2, 1, 4103},
      {"double hyphen inside a comment", "<!-- a -- b -->", {"C:a -- b"}, true, true, 5, 1, 16},
      {"hyphens before the comment end", "<r><!--x---></r>", {"S:r[]", "C:x-", "E:r"}, true,
       true, 5, 1, 17},
      {"hyphen and space in a comment", "<!--a- b-c -->", {"C:a- b-c"}, true, true, 5, 1, 15},
      {"empty comment delivers nothing", "<!----><r/>", {"M:r[]"}, true, true, 5, 1, 12},
      {"XML declaration and empty root", "<?xml version=\"1.0\" encoding='UTF-8'?><r/>",
       {"P:xml version=\"1.0\" encoding='UTF-8'", "M:r[]"}, true, true, 5, 1, 43},
      {"question marks in an instruction", "<?a ?" "? b?c?" "?><r/>", {"P:a ?? b?c?", "M:r[]"}, true,
       true, 5, 1, 18},
      {"second root element", "<a/><b/>", {"M:a[]"}, false, false, 2, 1, 6},
      {"text after the root", "<a/>\n  x", {"M:a[]"}, false, true, 2, 2, 3},
      {"comment and instruction after the root", "<a/> <!-- end --> <?pi x?> ",
       {"M:a[]", "C:end", "P:pi x"}, true, true, 5, 1, 28},
      {"end tag with another name is the handler's business", "<a></b>", {"S:a[]", "E:b"}, true,
       true, 5, 1, 8},
      {"end tag with spaces", "<a></a \t>", {"S:a[]", "E:a"}, true, true, 5, 1, 10},
      {"input ends inside a tag", "<r><e a='1'", {"S:r[]"}, true, false, 5, 1, 12},
      {"input ends inside the root", "<r>text", {"S:r[]"}, true, false, 5, 1, 8},
      {"CDATA kept verbatim", "<r>a<![CDATA[ a ]]]>b</r>", {"S:r[]", "T:a", "T: a ]", "T:b", "E:r"},
       true, true, 5, 1, 26},
      {"CDATA with brackets inside", "<r><![cdata[x]y]]z]]]]></r>", {"S:r[]", "T:x]y]]z]]", "E:r"},
       true, true, 5, 1, 28},
      {"empty CDATA delivers nothing", "<r><![CDATA[]]></r>", {"S:r[]", "E:r"}, true, true, 5, 1,
       20},
      {"DOCTYPE text collapsed", "<!DOCTYPE  app  SYSTEM \"a b\" ><app/>",
       {"D:app SYSTEM \"a b\"", "M:app[]"}, true, true, 5, 1, 37},
      {"doctype in lower case", "<!doctype r><r/>", {"D:r", "M:r[]"}, true, true, 5, 1, 17},
      {"DOCTYPE without a blank", "<!DOCTYPEr>", {}, false, false, 2, 1, 10},
      {"DOCTYPE name must start a name", "<!DOCTYPE 1>", {}, false, false, 2, 1, 11},
      {"bracket section in the prolog is skipped", "<![ skip ]] ]]]><r/>", {"M:r[]"}, true, true,
       5, 1, 21},
      {"text before the root", "x<r/>", {}, false, true, 2, 1, 1},
      {"byte-order mark", "\xEF\xBB\xBF<r/>", {}, false, true, 2, 1, 1},
      {"invalid byte in a comment", "<!-- a\x01 -->", {}, false, false, 2, 1, 7},
      {"0xFF in a value", "<e a='\xFF'/>", {}, false, false, 2, 1, 7},
      {"UTF-8 passes through text and values", "<r t='\xC3\xA9'>\xE6\x97\xA5 \xC3\xBC</r>",
       {"S:r[t=\xC3\xA9]", "T:\xE6\x97\xA5 \xC3\xBC", "E:r"}, true, true, 5, 1, 21},
      {"control byte in content is taken", "<r>a\x01</r>", {"S:r[]", "T:a\x01", "E:r"}, true,
       true, 5, 1, 10},
      {"nested elements with text around", "<r>\n <a x=\"1\">in</a> mid <b/> end\n</r>",
       {"S:r[]", "S:a[x=1]", "T:in", "E:a", "T:mid", "M:b[]", "T:end", "E:r"}, true, true, 5, 3,
       5},
      {"comment and instruction inside content", "<r>a<!-- c -->b<?p q?>c</r>",
       {"S:r[]", "T:a", "C:c", "T:b", "P:p q", "T:c", "E:r"}, true, true, 5, 1, 28},
      {"line and column of a bad byte", "<a>\n  <b\x02", {"S:a[]"}, false, false, 2, 2, 5},
      {"tag opened with a bad byte", "<r>< x/></r>", {"S:r[]"}, false, false, 2, 1, 5},
      {"end tag in the prolog", "</r>", {}, false, false, 2, 1, 2},
      {"namespaced names", "<q:r a:b='1'/>", {"M:q:r[a:b=1]"}, true, true, 5, 1, 15},
      {"name starting with a digit", "<1a/>", {}, false, false, 2, 1, 2},
      {"DOCTYPE in the epilogue", "<r/><!DOCTYPE r>", {"M:r[]"}, false, false, 2, 1, 7},
  };
  return c;
}

class ParserCases : public ::testing::TestWithParam<Case> {};

// Uses EXPECT rather than ASSERT, so one run reports all the fields that differ; how names the
// feeding that caused it.
void ExpectOutcome(const Case& c, const Outcome& o, const std::string& how) {
  EXPECT_EQ(o.log, c.log) << c.name << " fed " << how;
  EXPECT_EQ(o.chunks_ok, c.chunks_ok) << c.name << " fed " << how;
  EXPECT_EQ(o.complete, c.complete) << c.name << " fed " << how;
  EXPECT_EQ(o.error, c.error) << c.name << " fed " << how;
  EXPECT_EQ(o.line, c.line) << c.name << " fed " << how;
  EXPECT_EQ(o.column, c.column) << c.name << " fed " << how;
}

// Each row is parsed seven times: once whole, once byte by byte and once for each of five seeds.
// The expected values are the same for all seven, the stop position included.
TEST_P(ParserCases, SameCallbacksWholeBytewiseAndInRandomSplits) {
  const Case& c = GetParam();
  ExpectOutcome(c, Feed(c.input, {static_cast<unsigned>(c.input.size())}), "whole");
  ExpectOutcome(c, Feed(c.input, {1}), "byte by byte");
  for (unsigned seed = 1; seed <= 5; ++seed) {
    ExpectOutcome(c, Feed(c.input, RandomSizes(seed)), "in random splits " + std::to_string(seed));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ParserCases, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // Test names may hold only letters, digits and underscores, so other
                           // characters become an underscore. The index in front keeps names
                           // unique even if two rows clean up to the same text: the third row
                           // becomes 2_only_a_comment.
                           std::string n;
                           for (char ch : info.param.name) n += isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return std::to_string(info.index) + "_" + n;
                         });

// Long constructs reach their callback in pieces that fit the 4,096-byte text
// buffer; the same pieces come whatever the chunking.
struct LongCase {
  std::string name;
  std::string input;
  // Expected payload length of each callback, in order. The sum must be the 10,000 letters: 4095 +
  // 4095 + 1810, or 4096 + 4096 + 1808 for CDATA, whose pieces are one byte longer.
  std::vector<size_t> pieces;
};

TEST(ScreenXmlParser, LongTextsArriveInPieces) {
  const std::string letters = Letters(10000);
  const std::vector<LongCase> cases = {
      {"comment", "<!--" + letters + "-->", {4095, 4095, 1810}},
      {"character data", "<r>" + letters + "</r>", {4095, 4095, 1810}},
      {"processing instruction", "<?" + letters + "?><r/>", {4095, 4095, 1810}},
      {"DOCTYPE", "<!DOCTYPE " + letters + "><r/>", {4095, 4095, 1810}},
      {"CDATA", "<r><![CDATA[" + letters + "]]></r>", {4096, 4096, 1808}},
  };
  for (const LongCase& lc : cases) {
    // The first size exceeds every input here, so it feeds the document in one chunk; the others
    // feed single bytes and random splits.
    for (const auto& sizes : {std::vector<unsigned>{1u << 20}, std::vector<unsigned>{1},
                              RandomSizes(7)}) {
      RecordingParser p;
      size_t at = 0;
      size_t k = 0;
      bool ok = true;
      while (ok && at < lc.input.size()) {
        unsigned n = std::min<size_t>(sizes[k++ % sizes.size()], lc.input.size() - at);
        ok = p.parse_chunk(lc.input.data() + at, n);
        at += n;
      }
      ASSERT_TRUE(ok) << lc.name;
      EXPECT_TRUE(p.end_of_chunk()) << lc.name;
      std::string joined;
      std::vector<size_t> got;
      for (const std::string& e : p.log) {
        // Element callbacks only frame the long text. Skipping them leaves the pieces of the one
        // construct under test.
        if (e[0] == 'S' || e[0] == 'E' || e[0] == 'M') continue;
        // Two bytes are the kind letter and the colon, which do not belong to the payload.
        got.push_back(e.size() - 2);
        joined += e.substr(2);
      }
      EXPECT_EQ(got, lc.pieces) << lc.name;
      EXPECT_EQ(joined, letters) << lc.name;
    }
  }
}

// The collapsed text is 3000 words of two letters with 2999 spaces between them, 8999 bytes, so it
// cannot fit one buffer and must arrive in at least two callbacks.
TEST(ScreenXmlParser, LongTextWithSpacesKeepsEveryWordInPieces) {
  std::string words;
  std::string collapsed;
  for (int i = 0; i < 3000; ++i) {
    words += "ab  \r\n";
    collapsed += (i ? " " : "") + std::string("ab");
  }
  RecordingParser p;
  const std::string doc = "<!-- " + words + "-->";
  ASSERT_TRUE(p.parse_chunk(doc.data(), static_cast<unsigned>(doc.size())));
  ASSERT_GE(p.log.size(), 2u);
  std::string joined;
  for (const std::string& e : p.log) {
    EXPECT_LE(e.size() - 2, 4096u);
    joined += e.substr(2);
  }
  // A piece boundary may fall where a space was pending; that space is dropped.
  std::string without_spaces;
  for (char ch : collapsed) if (ch != ' ') without_spaces += ch;
  std::string joined_without;
  for (char ch : joined) if (ch != ' ') joined_without += ch;
  // Compares the letters only, because the number of spaces lost depends on where the pieces end.
  // All 6000 letters must still be there.
  EXPECT_EQ(joined_without, without_spaces);
}

// The document makes exactly four callbacks: start of r, empty a, empty b and end of r. Each in
// turn refuses.
TEST(ScreenXmlParser, CallbackAnsweringFalseStopsWithCode3) {
  const std::string doc = "<r><a/><b/></r>";
  for (int n = 1; n <= 4; ++n) {
    RecordingParser p;
    p.fail_at = n;
    EXPECT_FALSE(p.parse_chunk(doc.data(), static_cast<unsigned>(doc.size())));
    EXPECT_EQ(p.error(), 3);
    // The recorder logs a callback before it answers, so the refusing one is counted as well:
    // refusing at 2 leaves two lines.
    EXPECT_EQ(p.log.size(), static_cast<size_t>(n)) << "nothing after the refusing callback";
  }
}

TEST(ScreenXmlParser, AttributeThatCannotBeStoredStopsWithCode4) {
  RecordingParser p;
  host::fault::Arm("screen-alloc", 1);
  const std::string doc = "<r a='1'/>";
  EXPECT_FALSE(p.parse_chunk(doc.data(), static_cast<unsigned>(doc.size())));
  // Disarms the fault before the remaining checks. The failed parse above does not return from the
  // test, as it is checked with EXPECT, so this line is always reached.
  host::fault::Clear();
  EXPECT_EQ(p.error(), 4);
  // The element is never announced with an attribute missing: the failure comes before its
  // callback.
  EXPECT_TRUE(p.log.empty());
}

TEST(ScreenXmlParser, NewParserAndZeroLengthChunk) {
  RecordingParser p;
  EXPECT_EQ(p.error(), 0);
  EXPECT_EQ(p.line(), 1);
  EXPECT_EQ(p.column(), 1);
  EXPECT_EQ(p.state(), 0);
  // True already before any input, since it tests the parser's state and not whether a root was
  // seen.
  EXPECT_TRUE(p.end_of_chunk());
  EXPECT_TRUE(p.parse_chunk(nullptr, 0));
  EXPECT_EQ(p.error(), 5);
}

// The element c without attributes follows one that has two, so values left over from r would show
// up in its brackets.
TEST(ScreenXmlParser, AttributesAreResetForEveryTag) {
  RecordingParser p;
  const std::string doc = "<r a='1' b='2'><c/><d e='3'></d></r>";
  ASSERT_TRUE(p.parse_chunk(doc.data(), static_cast<unsigned>(doc.size())));
  EXPECT_EQ(p.log, (std::vector<std::string>{"S:r[a=1,b=2]", "M:c[]", "S:d[e=3]", "E:d", "E:r"}));
}

class ScreenXmlParserFile : public quvo_test::RootTest {
 protected:
  // Parses one file by its logical path. The answer of parse_file goes out through result,
  // separately from the log and code, because a test needs both.
  Outcome Parse(const std::string& logical, bool* result) {
    RecordingParser p;
    *result = p.parse_file(logical.c_str());
    Outcome o;
    o.log = p.log;
    o.error = p.error();
    o.complete = p.end_of_chunk();
    return o;
  }
};

TEST_F(ScreenXmlParserFile, EmptyBlankOrCommentOnlyFilesAreAccepted) {
  for (const std::string& content : {std::string(), std::string(" \r\n\t"),
                                     std::string("<!-- nothing here -->\n")}) {
    root_.Write("/home/quvo/etc/GUIxml/t.xml", content);
    bool ok = false;
    Outcome o = Parse("/home/quvo/etc/GUIxml/t.xml", &ok);
    EXPECT_TRUE(ok) << content;
    // Only the comment file makes a callback; for the empty and the blank one the loop has nothing
    // to check.
    for (const std::string& e : o.log) EXPECT_EQ(e[0], 'C');
  }
}

TEST_F(ScreenXmlParserFile, MissingFileIsCode1WithoutCallbacks) {
  // Starts as the opposite of the expected answer, so the check cannot pass on the initial value.
  bool ok = true;
  Outcome o = Parse("/home/quvo/etc/GUIxml/none.xml", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(o.error, 1);
  EXPECT_TRUE(o.log.empty());
  RecordingParser p;
  EXPECT_FALSE(p.parse_file(nullptr));
  EXPECT_EQ(p.error(), 1);
}

TEST_F(ScreenXmlParserFile, FileEndingInsideATagFailsWithCode5) {
  root_.Write("/home/quvo/etc/GUIxml/cut.xml", "<application><window x='1'");
  bool ok = true;
  Outcome o = Parse("/home/quvo/etc/GUIxml/cut.xml", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(o.error, 5);
  // The start of application had been delivered before the input ran out. The window tag was never
  // closed, so it makes no callback.
  EXPECT_EQ(o.log, std::vector<std::string>{"S:application[]"});
}

TEST_F(ScreenXmlParserFile, SyntaxErrorStopsTheFile) {
  root_.Write("/home/quvo/etc/GUIxml/bad.xml", "<a/><b/>");
  bool ok = true;
  Outcome o = Parse("/home/quvo/etc/GUIxml/bad.xml", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(o.error, 2);
}

TEST_F(ScreenXmlParserFile, ReadFailureIsNotTakenForTheEnd) {
  // A folder opens but cannot be read; before any byte the parser would say
  // "complete", so only the read error tells the truth.
  root_.MakeDir("/home/quvo/etc/GUIxml/folder.xml");
  bool ok = true;
  Parse("/home/quvo/etc/GUIxml/folder.xml", &ok);
  EXPECT_FALSE(ok);
}

TEST_F(ScreenXmlParserFile, LargeFileReadInChunksGivesTheSameCallbacks) {
  // Constructs straddle the 10,240-byte chunk edges at every offset.
  std::string doc = "<?xml version='1.0'?>\n<application>\n";
  for (int i = 0; i < 900; ++i) {
    doc += "  <e" + std::to_string(i) + " type='button' text='T" + std::to_string(i) +
           "' x=\"10\"><!-- c " + std::to_string(i) + " -->w" + std::to_string(i) + "</e" +
           std::to_string(i) + ">\n";
  }
  doc += "</application>\n";
  // Makes sure the file needs more than three reads; a shorter one would cross too few chunk edges
  // to prove anything.
  ASSERT_GT(doc.size(), 3u * xml_parser::kFileChunk);
  root_.Write("/home/quvo/etc/GUIxml/big.xml", doc);
  bool ok = false;
  Outcome file = Parse("/home/quvo/etc/GUIxml/big.xml", &ok);
  EXPECT_TRUE(ok);
  // The same bytes fed from memory in one chunk serve as the reference, so a difference points to
  // the reading in chunks.
  Outcome whole = Feed(doc, {static_cast<unsigned>(doc.size())});
  EXPECT_EQ(file.log, whole.log);
  // Three lines come from the declaration and the start and end of application. Each of the 900
  // elements adds four: start, comment, text and end. The line breaks and indents between them add
  // none.
  EXPECT_EQ(file.log.size(), 3u + 900u * 4u);
}

}  // namespace
