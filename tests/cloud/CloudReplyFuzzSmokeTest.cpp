// The cloud reply fuzz entry over its seed corpus and a fixed pseudo-random
// set of replies built from JSON pieces, so every build checks the property;
// clang fuzz builds also get the libFuzzer target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "CloudReplyFuzzCore.h"

TEST(CloudReplyFuzz, SeedCorpus) {
  int seen = 0;
  for (const auto& e : std::filesystem::directory_iterator(QUVO_CLOUD_REPLY_CORPUS)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    cloudtest::CloudReplyFuzzOne(bytes.data(), bytes.size());
    ++seen;
  }
  EXPECT_GT(seen, 0);
}

TEST(CloudReplyFuzz, RandomRepliesFromPieces) {
  const char* const pieces[] = {"{", "}", "\"data\":", "\"device_id\":", "\"b_lat\":", "\"b_lng\":", "1e308", "-0.5",
                                "\"x\"", ",", "[", "]", "null", "\"\\u0001\"", "\"\\u00e9\"", "\x30\x02", "\x20\x02"};
  std::mt19937 rng(20261227);
  for (int i = 0; i < 2000; ++i) {
    std::string in(1, static_cast<char>(rng() % 3));
    if (rng() % 2) in += "HTTP/1.1 200 OK\r\n\r\n";
    const int n = static_cast<int>(rng() % 14);
    for (int k = 0; k < n; ++k) in += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    cloudtest::CloudReplyFuzzOne(reinterpret_cast<const uint8_t*>(in.data()), in.size());
  }
  SUCCEED();
}
