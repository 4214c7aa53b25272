// The fuzz entry over a fixed pseudo-random corpus, so every build (and the
// sanitizer build) runs it; clang builds also get the libFuzzer target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "BoardFuzzCore.h"
#include "BoardSim.h"

TEST(DevicesBoardFuzz, SeedCorpus) {
  int seen = 0;
  for (const auto& e : std::filesystem::directory_iterator(QUVO_BOARD_CORPUS)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    boardtest::BoardFuzzOne(bytes.data(), bytes.size());
    ++seen;
  }
  EXPECT_GT(seen, 0);
}

TEST(DevicesBoardFuzz, RandomBodiesAfterAValidHeader) {
  std::mt19937 rng(20240307);
  for (int i = 0; i < 4000; ++i) {
    size_t n = rng() % 300;
    std::vector<uint8_t> in(n);
    for (auto& b : in) b = static_cast<uint8_t>(rng());
    // Bias toward the codes the board really sends.
    if (n > 3) in[3] = static_cast<uint8_t>(0x81 + rng() % 0x7F);
    boardtest::BoardFuzzOne(in.data(), in.size());
  }
  // Short reports of every code, every length up to a full layout.
  for (int code = 0x81; code <= 0xFF; ++code) {
    for (size_t len = 0; len < 40; ++len) {
      std::vector<uint8_t> in = {1, 9, 0x34, static_cast<uint8_t>(code)};
      for (size_t k = 0; k < len; ++k) in.push_back(static_cast<uint8_t>(k * 37));
      boardtest::BoardFuzzOne(in.data(), in.size());
    }
  }
  SUCCEED();
}
