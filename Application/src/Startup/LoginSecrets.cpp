/*
 * Checks typed secrets for the built-in log-ins against salted, derived keys read from a file, so
 * the file holds no plain secret. Verify loads the file on first use into a static table, derives
 * a key from the typed text with the entry's salt and iteration count, and compares the two.
 * SHA-256, HMAC and the hex helpers beneath it exist for that derivation. A log-in without a valid
 * entry stays disabled, and its name is reported on stderr.
 */
#include "LoginSecrets.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "HostFile.h"
#include "HostPath.h"

const char* const LoginSecrets::kDefaultFile = "/home/quvo/etc/LoginSecrets";
LoginSecrets::Entry LoginSecrets::s_entries[LoginSecrets::kKinds];
bool LoginSecrets::s_loaded = false;

namespace {

// The order must match the Kind values: Load stores an entry at its name's position here, and
// Verify reads it back by kind.
const char* const kNames[LoginSecrets::kKinds] = {"demo", "service", "mfrs", "first-use"};

// SHA-256 (FIPS 180-4).
class Sha256 {
 public:
  Sha256() { Reset(); }
  void Reset() {
    static const uint32_t init[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::memcpy(h_, init, sizeof h_);
    used_ = 0;
    total_ = 0;
  }
  void Update(const unsigned char* p, size_t n) {
    total_ += n;
    while (n > 0) {
      // Fills the current block as far as it can and compresses it when full, so used_ is below 64
      // between calls. From an empty block, 100 bytes give one compression and leave 36 waiting.
      size_t take = 64 - used_;
      if (take > n) take = n;
      std::memcpy(block_ + used_, p, take);
      used_ += take;
      p += take;
      n -= take;
      if (used_ == 64) {
        Compress();
        used_ = 0;
      }
    }
  }
  void Update(const std::string& s) { Update(reinterpret_cast<const unsigned char*>(s.data()), s.size()); }
  std::string Final() {
    // The length is taken before padding, because the Update calls below also add to total_.
    uint64_t bits = total_ * 8;
    unsigned char pad = 0x80;
    Update(&pad, 1);
    // Zeros run until 8 bytes remain in a block for the length. A 3-byte message stands at 4 after
    // the 0x80 and takes 52 zeros; if the 0x80 lands past byte 56, the loop fills that block and
    // carries on in the next.
    unsigned char zero = 0;
    while (used_ != 56) Update(&zero, 1);
    unsigned char len[8];
    // Big-endian, most significant byte first: 24 bits gives seven zero bytes and then 0x18.
    for (int i = 0; i < 8; ++i) len[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    Update(len, 8);
    std::string out(32, '\0');
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<char>(h_[i] >> (24 - 8 * j));
    return out;
  }

 private:
  // n must be 1 to 31, since 0 would shift by 32, which is undefined for a 32-bit value.
  static uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
  void Compress() {
    static const uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    // The first 16 words are the block read as big-endian; the other 48 are mixed from earlier
    // words. The sums rely on uint32_t wrapping modulo 2^32.
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = (uint32_t(block_[4 * i]) << 24) | (uint32_t(block_[4 * i + 1]) << 16) |
             (uint32_t(block_[4 * i + 2]) << 8) | uint32_t(block_[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
      uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    for (int i = 0; i < 64; ++i) {
      uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
      uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    h_[0] += a; h_[1] += b; h_[2] += c; h_[3] += d;
    h_[4] += e; h_[5] += f; h_[6] += g; h_[7] += h;
  }
  uint32_t h_[8];
  unsigned char block_[64];
  size_t used_;
  uint64_t total_;
};

std::string Hmac(const std::string& key, const std::string& message) {
  std::string k = key;
  // HMAC needs a key of exactly one 64-byte block. A longer key is replaced by its 32-byte hash,
  // and whatever is shorter is filled up with zeros.
  if (k.size() > 64) {
    Sha256 s;
    s.Update(k);
    k = s.Final();
  }
  k.resize(64, '\0');
  std::string ipad(64, '\0'), opad(64, '\0');
  for (int i = 0; i < 64; ++i) {
    ipad[i] = static_cast<char>(k[i] ^ 0x36);
    opad[i] = static_cast<char>(k[i] ^ 0x5c);
  }
  Sha256 inner;
  inner.Update(ipad);
  inner.Update(message);
  Sha256 outer;
  outer.Update(opad);
  outer.Update(inner.Final());
  return outer.Final();
}

std::string ToHex(const std::string& bytes) {
  static const char d[] = "0123456789abcdef";
  std::string out;
  // The unsigned loop variable keeps bytes from 0x80 up from becoming negative indexes. 0xC3 gives
  // indexes 12 and 3, so "c3".
  for (unsigned char c : bytes) {
    out.push_back(d[c >> 4]);
    out.push_back(d[c & 15]);
  }
  return out;
}

// Returns false on an odd length or a non-hex character, and in the second case out holds the
// bytes decoded so far, so callers must not use it after a failure. "1f" is built as 1, then 1 *
// 16 + 15 = 31. An empty string succeeds with no bytes.
bool FromHex(const std::string& hex, std::string* out) {
  if (hex.size() % 2) return false;
  out->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned v = 0;
    for (int j = 0; j < 2; ++j) {
      char c = hex[i + j];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
      else return false;
    }
    out->push_back(static_cast<char>(v));
  }
  return true;
}

void Wipe(std::string& s) {
  volatile char* p = s.empty() ? nullptr : &s[0];
  for (size_t i = 0; p && i < s.size(); ++i) p[i] = 0;
  s.clear();
}

}  // namespace

// PBKDF2 with HMAC-SHA-256, limited to the first output block, so the result is 32 bytes. With 3
// iterations it is u1 ^ u2 ^ u3, each u being the HMAC of the one before. Changing any of this
// makes existing entries stop matching.
std::string LoginSecrets::Derive(const std::string& secret, const std::string& salt, int iterations) {
  if (iterations < 1) iterations = 1;
  // The suffix is block number 1 in big-endian. Its length of 4 is given explicitly because the
  // literal starts with a null and would otherwise be read as empty.
  std::string u = Hmac(secret, salt + std::string("\0\0\0\1", 4));
  std::string t = u;
  for (int i = 1; i < iterations; ++i) {
    u = Hmac(secret, u);
    for (size_t j = 0; j < t.size(); ++j) t[j] = static_cast<char>(t[j] ^ u[j]);
  }
  Wipe(u);
  return t;
}

bool LoginSecrets::ConstantTimeEqual(const std::string& a, const std::string& b) {
  // The longer length is walked in full so the time tells nothing about where
  // the texts part.
  size_t n = a.size() > b.size() ? a.size() : b.size();
  // Unequal lengths set diff from the start, so "a" and "a" followed by a null byte differ even
  // though the missing byte is read as 0. Bits are only ever added to diff, never removed.
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned>(x ^ y);
  }
  return diff == 0;
}

// Builds a line in the form Load parses: name, iterations, salt in hex, key in hex. Load splits on
// white space, so the name must contain none and the salt must not be empty, or the line has too
// few fields and is skipped.
std::string LoginSecrets::MakeEntry(const std::string& name, const std::string& secret, const std::string& salt,
                                    int iterations) {
  return name + " " + std::to_string(iterations) + " " + ToHex(salt) + " " +
         ToHex(Derive(secret, salt, iterations)) + "\n";
}

// Also resets s_loaded, so the next Verify reads the file again.
void LoginSecrets::Clear() {
  for (auto& e : s_entries) e = Entry();
  s_loaded = false;
}

std::string LoginSecrets::Disabled() {
  std::string names;
  for (int k = 0; k < kKinds; ++k) {
    if (s_entries[k].present) continue;
    if (!names.empty()) names += ", ";
    names += kNames[k];
  }
  return names;
}

namespace {

// One line naming what is disabled (names only, never a value), so an
// instrument shipped without provisioning is noticed at start-up.
void ReportDisabled(const std::string& logical, const char* why, const std::string& names) {
  if (names.empty()) return;
  std::fprintf(stderr, "log-in: %s %s; disabled log-ins: %s\n", logical.c_str(), why, names.c_str());
}

}  // namespace

bool LoginSecrets::Load(const std::string& logical) {
  // Clearing first means a failed reload leaves every log-in disabled rather than keeping old
  // entries.
  Clear();
  s_loaded = true;  // a missing file is not read again at every attempt
  struct stat st;
  if (host::Stat(logical, &st) != 0) {
    ReportDisabled(logical, "is missing", Disabled());
    return false;
  }
  // Tests the group and other permission bits: 0644 & 077 is 044, so the file is narrowed to 0600,
  // while 0600 gives 0 and is left alone.
  if (st.st_mode & 077) {
    std::string path = host::Resolve(logical);
    if (!path.empty()) chmod(path.c_str(), 0600);
  }
  std::string text;
  if (!host::ReadFile(logical, &text)) {
    ReportDisabled(logical, "cannot be read", Disabled());
    return false;
  }
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, salt, key;
    int iterations = 0;
    // A malformed line is skipped without ending the load. The upper limit on iterations bounds
    // how long one Verify can take.
    if (!(fields >> name >> iterations >> salt >> key) || iterations < 1 || iterations > 10000000) continue;
    for (int k = 0; k < kKinds; ++k) {
      if (name != kNames[k]) continue;
      Entry e;
      // The key must be 32 bytes, the length Derive returns, or it could never match. The entry is
      // built in a local and stored only when complete, so a bad line leaves an earlier good one
      // for that name standing, while a later good line replaces it.
      if (!FromHex(salt, &e.salt) || !FromHex(key, &e.key) || e.key.size() != 32) break;
      e.iterations = iterations;
      e.present = true;
      s_entries[k] = e;
    }
  }
  Wipe(text);
  ReportDisabled(logical, "lacks entries", Disabled());
  // True means the file was read, not that all entries were found; Disabled tells which are
  // absent.
  return true;
}

bool LoginSecrets::Verify(Kind kind, const std::string& typed) {
  // kind is used as an array index below, so values outside the table are refused first.
  if (kind < 0 || kind >= kKinds) return false;
  if (!s_loaded) Load();
  const Entry& e = s_entries[kind];
  if (!e.present) return false;
  std::string derived = Derive(typed, e.salt, e.iterations);
  bool ok = ConstantTimeEqual(derived, e.key);
  Wipe(derived);
  return ok;
}
