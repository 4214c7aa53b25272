// Malformed and mutated screen files through the parser and the document tree:
// no crash, no read outside a buffer (the sanitizer build checks), and the same
// callbacks whatever the chunking. The libFuzzer target runs the same entry.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ScreenXmlFuzzEntry.h"

namespace {

// Passes the length along, so zero bytes inside the string reach the parser too. There is no
// result to check, because a broken invariant aborts the process.
void Exercise(const std::string& s) {
  ScreenXmlFuzzOne(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

TEST(ScreenXmlRobustness, MalformedInputs) {
  // Longer than the 256 bytes the parser accepts for a name; the value below likewise exceeds its
  // limit of 4096.
  const std::string long_name(300, 'n');
  const std::string long_value(5000, 'v');
  // The two inputs with a zero byte give their length explicitly, 8 and 10, since a plain literal
  // would end at that byte.
  const std::vector<std::string> cases = {
      "<",
      "<<<<",
      ">",
      "</>",
      "<a",
      "<a/",
      "<a b",
      "<a b=",
      "<a b='",
      "<a b='1",
      "<a b='1'",
      "<a b='1' /",
      "<a></a></a>",
      "<a><b></a></b>",
      "<a>" + std::string(10000, '<'),
      "<" + long_name + "/>",
      "<a " + long_name + "='1'/>",
      "<a b='" + long_value + "'/>",
      "<a></" + long_name + ">",
      "<!--",
      "<!-- -- --- ---- -->",
      "<!---->-->",
      "<!DOCTYPE",
      "<!DOCTYPE >",
      "<!DOCTYPE a [ <!ELEMENT a ANY> ]>",
      "<![CDATA[x]]><r/>",
      "<r><![CDATA[",
      "<r><![CDATA[]]]]]]]",
      "<r><![CDATX[a]]></r>",
      "<?",
      "<?" "?>",
      "<?xml?><?xml?><r/><?x?>",
      "<r/><r/>",
      "<r/>text",
      "<r/><!",
      "<r/><!-",
      std::string("<r>\0</r>", 8),
      std::string("<r a='\0'/>", 10),
      "<r>\xFF\xFE\x01\x7F</r>",
      "<\xD7/>",
      "<\xC0\xB7-./>",
      "<r>" + std::string(20000, ' ') + "</r>",
      "<r>" + std::string(9000, '-') + "</r>",
      "<!--" + std::string(9000, '-') + "->",
      "<?" + std::string(9000, '?') + ">",
      "<r><![CDATA[" + std::string(9000, ']') + ">",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c.substr(0, 40));
    Exercise(c);
  }
}

TEST(ScreenXmlRobustness, DeepNestingAndLongSiblingLists) {
  std::string deep;
  for (int i = 0; i < 50000; ++i) deep += "<a x='1'>";
  // First run with 50,000 elements still open when the input ends; the second run closes them all.
  // Code that recurses per level would need as many stack frames.
  Exercise(deep);
  for (int i = 0; i < 50000; ++i) deep += "</a>";
  Exercise(deep);
  std::string wide = "<r>";
  for (int i = 0; i < 50000; ++i) wide += "<e/>t";
  Exercise(wide + "</r>");
}

TEST(ScreenXmlRobustness, MutatedScreenFiles) {
  const std::vector<std::string> seeds = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<application>\n  <main type=\"window\" x=\"0\" "
      "y=\"0\" width=\"800\" height=\"430\" colortype=\"GRAY\">\n    <ok type=\"button\" x=\"10\" "
      "text=\"OK\" callback=\"save_cb\"/>\n    <!-- settings -->\n    <g type='group'><l "
      "text='a\"b'/></g>\n  </main>\n</application>\n",
      "<!DOCTYPE app><r>a &amp; b<![CDATA[ <x> ]]]><?pi data?></r><!-- tail -->",
  };
  const char alphabet[] = "<>/!?-[]'\"= \t\r\nabAZ:_.0\xC3\xA9\xFF\x01";
  // The fixed seed makes every run try the same 3000 inputs, so a failure can be repeated.
  std::mt19937 rng(20240601);
  for (int round = 0; round < 3000; ++round) {
    // Rounds alternate between the two seeds, and each starts from a fresh copy, so at most six
    // edits separate an input from a seed.
    std::string s = seeds[round % seeds.size()];
    const int edits = 1 + rng() % 6;
    // An edit can leave the string empty, and taking the remainder by a size of zero is undefined,
    // so the loop ends there.
    for (int e = 0; e < edits && !s.empty(); ++e) {
      const size_t at = rng() % s.size();
      switch (rng() % 4) {
        case 0:
          // Leaves out the terminating zero of the literal.
          s[at] = alphabet[rng() % (sizeof(alphabet) - 1)];
          break;
        case 1:
          s.insert(at, 1, alphabet[rng() % (sizeof(alphabet) - 1)]);
          break;
        case 2:
          // May ask for more bytes than remain; erase then stops at the end of the string.
          s.erase(at, 1 + rng() % 8);
          break;
        default:
          s.resize(at);
          break;
      }
    }
    Exercise(s);
  }
}

}  // namespace
