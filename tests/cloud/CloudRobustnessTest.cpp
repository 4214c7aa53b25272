// The fuzz entries over the seed corpora and random inputs, in every build:
// broker bytes never make the reader loop, read out of bounds or abort, and
// report text from outside never breaks the models.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "CloudFuzzEntry.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Returns how many files were fed to the entry. A directory that cannot be opened gives 0, as an
// empty one does, so the callers' check for more than 0 catches a wrong corpus path too.
template <typename F>
int OverCorpus(const std::string& dir, F entry) {
  int n = 0;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return 0;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const std::string bytes = Slurp(dir + "/" + e->d_name);
    entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++n;
  }
  closedir(d);
  return n;
}

}  // namespace

TEST(CloudRobustness, MqttReaderOverCorpusAndMutations) {
  EXPECT_GT(OverCorpus(CLOUD_TESTS "/fuzz_mqtt", CloudMqttRecvFuzzOne), 0);
  // The fixed seed gives the same 3000 inputs on each run, so a failure can be repeated.
  std::mt19937 rng(1543);
  const std::string seed = Slurp(CLOUD_TESTS "/fuzz_mqtt/mixed");
  for (int i = 0; i < 3000; ++i) {
    std::string s = seed;
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < edits && !s.empty(); ++k) s[rng() % s.size()] = static_cast<char>(rng());
    // About one input in four is also cut to a length from 0 to its full size; the + 1 allows the
    // full length and keeps the modulus above zero for an empty seed.
    if (rng() % 4 == 0) s.resize(rng() % (s.size() + 1));
    CloudMqttRecvFuzzOne(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  }
}

TEST(CloudRobustness, ReportReaderOverCorpusAndMutations) {
  EXPECT_GT(OverCorpus(CLOUD_TESTS "/fuzz_json", CloudJsonFuzzOne), 0);
  std::mt19937 rng(1544);
  const std::string seed = Slurp(CLOUD_TESTS "/fuzz_json/report.json");
  // Drawing edits mostly from JSON's own characters keeps many inputs close to valid; sizeof minus
  // 1 leaves out the terminating NUL.
  const char alphabet[] = "{}[]\":,0123456789-.eEtrufalsn \\u\x01\xff";
  for (int i = 0; i < 3000; ++i) {
    std::string s = seed;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < edits && !s.empty(); ++k) s[rng() % s.size()] = alphabet[rng() % (sizeof alphabet - 1)];
    CloudJsonFuzzOne(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  }
}
