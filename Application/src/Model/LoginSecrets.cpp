/*
 * Checks typed log-in secrets against salted, iterated hashes read from a provisioning file. Load
 * parses the file into one table entry per kind, and Verify derives a key from the typed text with
 * that entry's salt and iteration count and compares the two. The table and its loaded flag are
 * static and have no lock of their own. Verify loads the default file on first use, and kinds
 * without a valid entry stay disabled.
 */
#include "LoginSecrets.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "HostFile.h"
#include "HostPath.h"
#include "YozSha256.h"

const char* const LoginSecrets::kDefaultFile = "/home/quvo/etc/LoginSecrets";
LoginSecrets::Entry LoginSecrets::s_entries[LoginSecrets::kKinds];
bool LoginSecrets::s_loaded = false;

namespace {

// Indexed by Kind, so the order must follow the enum. These are also the names matched in the
// file, and renaming one disables its existing entries.
const char* const kNames[LoginSecrets::kKinds] = {"demo", "service", "mfrs", "first-use", "clear-data"};

using YOZ::Sha256;

// HMAC-SHA256 as PBKDF2 needs it: a key over the 64-byte hash block is replaced by its 32-byte
// digest, then padded with zeros to exactly 64.
std::string Hmac(const std::string& key, const std::string& message) {
  std::string k = key;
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
  // The unsigned type matters: a negative char would give a negative index into the digits.
  for (unsigned char c : bytes) {
    out.push_back(d[c >> 4]);
    out.push_back(d[c & 15]);
  }
  return out;
}

// On failure the output may hold the bytes decoded so far, so callers must drop it.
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
  // Writing through a volatile pointer keeps the compiler from dropping stores to memory that is
  // about to be released.
  volatile char* p = s.empty() ? nullptr : &s[0];
  for (size_t i = 0; p && i < s.size(); ++i) p[i] = 0;
  s.clear();
}

}  // namespace

std::string LoginSecrets::Derive(const std::string& secret, const std::string& salt, int iterations) {
  if (iterations < 1) iterations = 1;
  // The explicit length of 4 is needed because the block number starts with zero bytes. Only block
  // 1 is computed, since one SHA-256 output already fills the 32-byte key.
  std::string u = Hmac(secret, salt + std::string("\0\0\0\1", 4));
  std::string t = u;
  for (int i = 1; i < iterations; ++i) {
    u = Hmac(secret, u);
    // The key is the XOR of all rounds: three iterations give U1 ^ U2 ^ U3, with U1 computed
    // before the loop.
    for (size_t j = 0; j < t.size(); ++j) t[j] = static_cast<char>(t[j] ^ u[j]);
  }
  Wipe(u);
  return t;
}

bool LoginSecrets::ConstantTimeEqual(const std::string& a, const std::string& b) {
  // The longer length is walked in full so the time tells nothing about where
  // the texts part.
  size_t n = a.size() > b.size() ? a.size() : b.size();
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned>(x ^ y);
  }
  return diff == 0;
}

// The salt must not be empty: its field would vanish and Load would skip the line for lack of a
// fourth one.
std::string LoginSecrets::MakeEntry(const std::string& name, const std::string& secret, const std::string& salt,
                                    int iterations) {
  return name + " " + std::to_string(iterations) + " " + ToHex(salt) + " " +
         ToHex(Derive(secret, salt, iterations)) + "\n";
}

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
  Clear();
  s_loaded = true;  // a missing file is not read again at every attempt
  struct stat st;
  if (host::Stat(logical, &st) != 0) {
    ReportDisabled(logical, "is missing", Disabled());
    return false;
  }
  // Tightened on the file the root's check finds, in one step: never through
  // a second name (a hard link's mode is that of a file elsewhere too).
  if (st.st_mode & 077) host::Chmod(logical, 0600);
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
    // The upper bound keeps a mistyped count from stalling a log-in, as each attempt runs that
    // many rounds.
    if (!(fields >> name >> iterations >> salt >> key) || iterations < 1 || iterations > 10000000) continue;
    for (int k = 0; k < kKinds; ++k) {
      if (name != kNames[k]) continue;
      // Filled as a local first, so a malformed line leaves the table untouched. If a name occurs
      // twice, the later valid line wins.
      Entry e;
      if (!FromHex(salt, &e.salt) || !FromHex(key, &e.key) || e.key.size() != 32) break;
      e.iterations = iterations;
      e.present = true;
      s_entries[k] = e;
    }
  }
  Wipe(text);
  ReportDisabled(logical, "lacks entries", Disabled());
  return true;
}

bool LoginSecrets::Verify(Kind kind, const std::string& typed) {
  if (kind < 0 || kind >= kKinds) return false;
  // The flag is set even when loading fails, so a file supplied later takes effect only after
  // Clear or another Load.
  if (!s_loaded) Load();
  const Entry& e = s_entries[kind];
  if (!e.present) return false;
  std::string derived = Derive(typed, e.salt, e.iterations);
  bool ok = ConstantTimeEqual(derived, e.key);
  Wipe(derived);
  return ok;
}
