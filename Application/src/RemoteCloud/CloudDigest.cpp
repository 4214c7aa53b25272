#include "CloudDigest.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "CYozSingleton.h"
#include "XmlDocuments.h"
#include "YozSha256.h"

namespace clouddigest {

const char* const kDynamicPwdKeyPath = "RemoteCloudInfo|DynamicPwdKey";

namespace {

void PrintDigest(const uint8_t raw[32], char* digest, bool lower) {
  for (int i = 0; i < 32; ++i) std::snprintf(digest + 2 * i, 3, lower ? "%02x" : "%02X", raw[i]);
  digest[64] = '\0';
}

bool IsTenDigits(const std::string& key) {
  if (key.size() != 10) return false;
  for (char c : key)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

void Sha256(const void* data, std::size_t length, uint8_t out[32]) {
  YOZ::Sha256 s;
  s.Update(data, length);
  s.Final(out);
}

bool DynamicPwd(const std::string& key, const char* input, char* out, int n) {
  if (out == nullptr) return false;
  out[0] = '\0';
  if (input == nullptr || n < 1 || n > 8 || !IsTenDigits(key)) return false;
  char first[65];
  if (StrSHA256(input, static_cast<long long>(std::strlen(input)), first) == nullptr) return false;
  char joined[75];
  std::memcpy(joined, key.data(), 10);
  std::memcpy(joined + 10, first, 64);
  char second[65];
  if (StrSHA256(joined, 74, second) == nullptr) return false;
  for (int i = 0; i < n; ++i) out[i] = second[(64 % n) + 1 + i * n];
  out[n] = '\0';
  // The intermediate texts reveal the password; do not leave them on the stack.
  volatile char* wipe[] = {first, joined, second};
  std::size_t sizes[] = {sizeof first, sizeof joined, sizeof second};
  for (int k = 0; k < 3; ++k)
    for (std::size_t i = 0; i < sizes[k]; ++i) wipe[k][i] = 0;
  return true;
}

}  // namespace clouddigest

char* StrSHA256(const char* data, long long length, char* digest) {
  if (digest == nullptr || length < 0 || (data == nullptr && length > 0)) return nullptr;
  uint8_t raw[32];
  clouddigest::Sha256(data, static_cast<std::size_t>(length), raw);
  clouddigest::PrintDigest(raw, digest, true);
  return digest;
}

char* FileSHA256(const char* path, char* digest) {
  if (path == nullptr || digest == nullptr) return nullptr;
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return nullptr;
  YOZ::Sha256 s;
  uint8_t buf[64 * 256];
  bool ok = true;
  for (;;) {
    std::size_t got = std::fread(buf, 1, sizeof buf, f);
    if (got > 0) s.Update(buf, got);
    if (got < sizeof buf) {
      ok = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  if (!ok) return nullptr;
  uint8_t raw[32];
  s.Final(raw);
  clouddigest::PrintDigest(raw, digest, false);
  return digest;
}

char* getRandomstr(char* out, int n) {
  if (out == nullptr) return out;
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  int i = 0;
  for (; i < n; ++i) out[i] = static_cast<char>('0' + std::rand() % 10);
  out[i] = '\0';
  return out;
}

char* getDynamicPwd(const char* input, char* out, int n) {
  std::string key;
  YOZ::CYozSingleton<SampleData>::Instance()->GetStringNodeValue(clouddigest::kDynamicPwdKeyPath, key);
  clouddigest::DynamicPwd(key, input, out, n);
  for (char& c : key) c = '\0';
  return out;
}
