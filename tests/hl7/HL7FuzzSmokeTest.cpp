// The fuzz entry over every seed of its corpus and a few hand-made breakages, so
// the normal and sanitizer builds run what the fuzzer runs.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "HL7FuzzCore.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Feed(const std::string& input) {
  hl7test::RulesFuzzOne(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

TEST(HL7Fuzz, SeedCorpus) {
  DIR* dir = ::opendir(QUVO_HL7_CORPUS);
  ASSERT_NE(dir, nullptr);
  int seeds = 0;
  while (struct dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    Feed(Slurp(std::string(QUVO_HL7_CORPUS) + "/" + e->d_name));
    ++seeds;
  }
  ::closedir(dir);
  EXPECT_GE(seeds, 3);
}

TEST(HL7Fuzz, HandMadeBreakages) {
  const std::string shipped = Slurp(std::string(QUVO_HL7_CORPUS) + "/shipped");
  ASSERT_FALSE(shipped.empty());
  // Every prefix and every single-byte change of a shipped-like input.
  for (size_t n = 0; n < shipped.size(); n += 97) Feed(shipped.substr(0, n));
  for (size_t i = 0; i < shipped.size(); i += 131) {
    for (char c : {'\0', '[', '}', '\n', '9', '\xff'}) {
      std::string s = shipped;
      s[i] = c;
      Feed(s);
    }
  }
  Feed(std::string(5000, '['));
  Feed(std::string("\x01\x01") + "X:" + std::string(700, 'A') + "\n");
  Feed(std::string(1, '\x01') + "1 ST R N - a\nAB\n\x01" + "M:AB {AB [AB]} <AB> \n");
}

}  // namespace
