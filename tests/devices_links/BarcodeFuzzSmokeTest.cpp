// The barcode fuzz entry over the seed corpus in the tree and a fixed
// pseudo-random set biased toward codes of the ruled lengths, so every build
// checks the property; clang fuzz builds also get the libFuzzer target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "BarcodeFuzzCore.h"

TEST(DevicesLinksBarcodeFuzz, SeedCorpus) {
  int seen = 0;
  for (const auto& e : std::filesystem::directory_iterator(QUVO_BARCODE_CORPUS)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    linktest::BarcodeFuzzOne(bytes.data(), bytes.size());
    ++seen;
  }
  EXPECT_GT(seen, 0);
}

TEST(DevicesLinksBarcodeFuzz, RandomCodesOfRuledLengths) {
  const int lengths[] = {6, 16, 24, 26, 31, 36, 76, 84, 106, 228, 282, 312, 9, 40};
  std::mt19937 rng(20240307);
  for (int i = 0; i < 3000; ++i) {
    const int n = lengths[rng() % (sizeof lengths / sizeof lengths[0])];
    std::vector<uint8_t> in = {static_cast<uint8_t>(rng() % 11), static_cast<uint8_t>(rng() % 13)};
    for (int k = 0; k < n; ++k) {
      // Mostly digits, some bytes from anywhere (F0..F4 among them).
      in.push_back(rng() % 8 ? static_cast<uint8_t>('0' + rng() % 10) : static_cast<uint8_t>(rng()));
    }
    linktest::BarcodeFuzzOne(in.data(), in.size());
  }
  SUCCEED();
}
