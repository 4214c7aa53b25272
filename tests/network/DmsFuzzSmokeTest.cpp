// The data-manager fuzz entries over their seed corpora and a fixed
// pseudo-random set, so every build (and the sanitizer build) checks the
// property; clang fuzz builds also get the libFuzzer targets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "DmsFuzzCore.h"

namespace {

// The count goes back to the caller so that an empty corpus directory fails its test instead of
// passing with nothing run.
template <typename F>
int OverCorpus(const char* dir, F one) {
  int seen = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    one(bytes.data(), bytes.size());
    ++seen;
  }
  return seen;
}

// Whole tags, separators and damaging bits (a control byte, a lone "<", a two-byte UTF-8 letter)
// are joined at random, so most bodies are not well formed.
const char* const kPieces[] = {"<UserID>", "</UserID>", "<Password>", "</Password>", "<DeleteUserID>",
                               "</DeleteUserID>", ";", "<pH>", "</pH>", "7.1-7.4", "<QCLockout>", "</QCLockout>",
                               "<Type>", "</Type>", "<Mode>", "</Mode>", "op1", "\xC3\xA9", "\x01", "&amp;", "<"};

}  // namespace

TEST(NetworkDmsFuzz, DocumentSeedCorpus) { EXPECT_GT(OverCorpus(QUVO_DMS_DOCUMENT_CORPUS, nettest::DmsDocumentFuzzOne), 0); }

TEST(NetworkDmsFuzz, ReceiveSeedCorpus) { EXPECT_GT(OverCorpus(QUVO_DMS_RECEIVE_CORPUS, nettest::DmsReceiveFuzzOne), 0); }

TEST(NetworkDmsFuzz, RandomSectionsFromPieces) {
  // The fixed seed repeats the same inputs on every run; adding or moving a draw below changes all
  // inputs after it.
  std::mt19937 rng(20261227);
  for (int i = 0; i < 300; ++i) {
    std::string in;
    in += static_cast<char>(rng() % 3);
    in += static_cast<char>(rng());
    // Zero pieces leave the two choice bytes alone, the shortest input DmsDocumentFuzzOne does not
    // skip.
    const int n = static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k) in += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
    nettest::DmsDocumentFuzzOne(reinterpret_cast<const uint8_t*>(in.data()), in.size());
  }
  // A broken property aborts the process, so getting here is the pass.
  SUCCEED();
}

TEST(NetworkDmsFuzz, RandomTransferTexts) {
  const char* const tokens[] = {"UNCOMPRESSED", "START", "CONTINUE", "SUCCESS", "FAIL", "   ", "25", "99999999999"};
  std::mt19937 rng(20261228);
  for (int i = 0; i < 300; ++i) {
    // Only bit 0 of this byte is read: 1 starts a file send before the texts are fed.
    std::string in(1, static_cast<char>(rng() % 2));
    const int n = static_cast<int>(rng() % 6);
    for (int k = 0; k < n; ++k) {
      in += tokens[rng() % (sizeof tokens / sizeof tokens[0])];
      // The number joins the token's own text: "START" and 25 arrive as "START25".
      if (rng() % 2) in += std::to_string(rng() % 40);
      in += '\0';
      // Up to 29 characters from '0' (48) to 'z' (48 + 74 = 122), so no zero byte splits the text
      // early.
      for (int j = static_cast<int>(rng() % 30); j > 0; --j) in += static_cast<char>('0' + rng() % 75);
      in += '\0';
    }
    nettest::DmsReceiveFuzzOne(reinterpret_cast<const uint8_t*>(in.data()), in.size());
  }
  SUCCEED();
}
