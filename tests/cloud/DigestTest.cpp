// SHA-256 against the standard's vectors and sha256sum, the derived password
// against an independent computation, and the random digit string.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "CloudDigest.h"
#include "InChild.h"
#include "TempRoot.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// sha256sum's digest of a file, or "" when it cannot be run.
std::string Sha256sum(const std::string& path) {
  std::string cmd = "sha256sum '" + path + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return "";
  char line[256] = {0};
  std::string out = std::fgets(line, sizeof line, p) ? std::string(line, 64) : "";
  pclose(p);
  return out;
}

}  // namespace

TEST(CloudDigest, KnownVectorsAtBlockBoundaries) {
  struct Case {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  for (const Case& c : cases) {
    char digest[65];
    ASSERT_EQ(StrSHA256(c.message.data(), static_cast<long long>(c.message.size()), digest), digest);
    EXPECT_STREQ(digest, c.digest) << c.message.size() << " bytes";
  }
}

TEST(CloudDigest, NulBytesCountAndBadArgumentsFail) {
  char a[65], b[65];
  StrSHA256("a\0b", 3, a);
  StrSHA256("a", 1, b);
  EXPECT_STRNE(a, b);
  EXPECT_EQ(StrSHA256("x", -1, a), nullptr);
}

class CloudDigestFiles : public quvo_test::RootTest {};

TEST_F(CloudDigestFiles, FileDigestIsUpperCaseAndMatchesSha256sum) {
  root_.Write("/abc", "abc");
  char digest[65];
  ASSERT_NE(FileSHA256(root_.Path("/abc").c_str(), digest), nullptr);
  EXPECT_STREQ(digest, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");

  std::string big(1 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131u + (i >> 9)) & 0xFF);
  for (std::size_t size : {std::size_t(0), std::size_t(63), std::size_t(64), std::size_t(1000), big.size()}) {
    root_.Write("/big", big.substr(0, size));
    ASSERT_NE(FileSHA256(root_.Path("/big").c_str(), digest), nullptr);
    char text[65];
    StrSHA256(big.data(), static_cast<long long>(size), text);
    EXPECT_EQ(std::string(digest), Upper(text)) << size;
    const std::string reference = Sha256sum(root_.Path("/big"));
    if (!reference.empty()) {
      EXPECT_EQ(std::string(digest), Upper(reference)) << size;
    }
  }
  EXPECT_EQ(FileSHA256(root_.Path("/missing").c_str(), digest), nullptr);
}

TEST(CloudDigest, DerivedPasswordPositions) {
  // Expected values computed independently (python hashlib) for the key below.
  struct Case {
    const char* input;
    int n;
    const char* password;
  } cases[] = {
      {"", 1, "8"}, {"", 6, "6d252e"}, {"", 8, "8e22d3df"},
      {"device123", 1, "0"}, {"device123", 6, "569421"}, {"device123", 8, "0c956421"},
  };
  for (const Case& c : cases) {
    char out[9] = "xxxxxxxx";
    EXPECT_TRUE(clouddigest::DynamicPwd("5206184937", c.input, out, c.n));
    EXPECT_STREQ(out, c.password) << c.input << " " << c.n;
  }
  char out[10] = "zz";
  EXPECT_FALSE(clouddigest::DynamicPwd("520618493", "a", out, 6));   // nine digits
  EXPECT_STREQ(out, "");
  EXPECT_FALSE(clouddigest::DynamicPwd("520618493x", "a", out, 6));
  EXPECT_FALSE(clouddigest::DynamicPwd("5206184937", "a", out, 9));
  EXPECT_FALSE(clouddigest::DynamicPwd("5206184937", "a", out, 0));
}

class CloudDigestSettings : public quvo_test::RootTest {};

TEST_F(CloudDigestSettings, DerivedPasswordTakesItsKeyFromTheSettings) {
  root_.Stage("/home/quvo/etc/SampleData.xml");
  root_.Write("/home/quvo/data/SampleData.xml", root_.Read("/home/quvo/etc/SampleData.xml"));
  quvo_test::InChild([] {
    char out[9];
    ASSERT_EQ(getDynamicPwd("device123", out, 6), out);
    EXPECT_STREQ(out, "569421");
    getDynamicPwd("device123", out, 8);
    EXPECT_STREQ(out, "0c956421");
  });
  // A document without the key gives no password rather than a built-in one.
  root_.Write("/home/quvo/data/SampleData.xml",
              "<?xml version=\"1.0\" ?>\n<SampleData><RemoteCloudInfo/></SampleData>\n");
  quvo_test::InChild([] {
    char out[9] = "x";
    getDynamicPwd("device123", out, 6);
    EXPECT_STREQ(out, "");
  });
}

TEST(CloudDigest, RandomDigits) {
  char a[17], b[17];
  getRandomstr(a, 0);
  EXPECT_STREQ(a, "");
  getRandomstr(a, 16);
  getRandomstr(b, 16);
  EXPECT_EQ(std::strlen(a), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(a[i] >= '0' && a[i] <= '9');
  // Seeded by the second: two calls in the same second agree (or a second
  // boundary fell between them).
  if (std::strcmp(a, b) != 0) {
    getRandomstr(a, 16);
    getRandomstr(b, 16);
  }
  EXPECT_STREQ(a, b);
}
