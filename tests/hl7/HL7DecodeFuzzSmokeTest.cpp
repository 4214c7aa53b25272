// The decode fuzz entry over its seeds and over cut and mangled forms of them,
// so the normal and sanitizer builds run what the fuzzer runs.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "HL7FuzzCore.h"

namespace {

void Feed(const std::string& input) {
  hl7test::DecodeFuzzOne(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

TEST(HL7DecodeFuzz, SeedsCutAndMangled) {
  // The corpus directory comes from the build; a missing one fails the test at once.
  DIR* dir = ::opendir(QUVO_HL7_DECODE_CORPUS);
  ASSERT_NE(dir, nullptr);
  std::vector<std::string> seeds;
  while (struct dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(std::string(QUVO_HL7_DECODE_CORPUS) + "/" + e->d_name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    seeds.push_back(s.str());
  }
  ::closedir(dir);
  ASSERT_GE(seeds.size(), 3u);
  // The constant seed gives the same sequence of random numbers on every run.
  std::mt19937 random(45);
  const char separators[] = "|^~&\r\n<>/.";
  for (const std::string& seed : seeds) {
    Feed(seed);
    // Prefixes of 1, 8, 15 and so on bytes; each keeps the first byte, so the reader stays the
    // same.
    for (size_t cut = 1; cut < seed.size(); cut += 7) Feed(seed.substr(0, cut));
    for (int round = 0; round < 200; ++round) {
      std::string m = seed;
      for (int k = 0; k < 4 && m.size() > 1; ++k) {
        // Position 0 is never hit, so a mangled input still goes to its seed's reader. The size
        // check in the loop keeps the modulus above zero.
        size_t at = 1 + random() % (m.size() - 1);
        switch (random() % 3) {
          // The minus one leaves out the literal's closing NUL.
          case 0: m[at] = separators[random() % (sizeof separators - 1)]; break;
          case 1: m.erase(at, 1); break;
          // Inserts a run of 1 to 40 copies of one of the first four separators.
          default: m.insert(at, std::string(1 + random() % 40, separators[random() % 4])); break;
        }
      }
      Feed(m);
    }
  }
}

}  // namespace
