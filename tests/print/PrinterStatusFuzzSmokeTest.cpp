// The printer status fuzz entry over its seed corpus and a fixed
// pseudo-random set of frames with valid sums, so every build checks the
// property; clang fuzz builds also get the libFuzzer target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "PrinterStatusFuzzCore.h"

TEST(PrinterStatusFuzz, SeedCorpus) {
  int seen = 0;
  for (const auto& e : std::filesystem::directory_iterator(QUVO_PRINTER_STATUS_CORPUS)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    printtest::PrinterStatusFuzzOne(bytes.data(), bytes.size());
    ++seen;
  }
  EXPECT_GT(seen, 0);
}

TEST(PrinterStatusFuzz, RandomFramesWithValidSums) {
  std::mt19937 rng(20261227);
  for (int i = 0; i < 2000; ++i) {
    std::vector<uint8_t> in = {0};
    const int frames = static_cast<int>(rng() % 6);
    for (int k = 0; k < frames; ++k) {
      const uint8_t a = static_cast<uint8_t>(rng()), kind = static_cast<uint8_t>(rng() % 6),
                    value = static_cast<uint8_t>(rng());
      const unsigned sum = a + kind + value;
      if (rng() % 4 == 0) in.push_back(static_cast<uint8_t>(rng()));
      in.insert(in.end(), {0xFF, a, kind, value, static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)});
    }
    printtest::PrinterStatusFuzzOne(in.data(), in.size());
  }
  SUCCEED();
}
