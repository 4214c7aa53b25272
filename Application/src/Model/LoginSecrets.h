// The built-in log-in secrets: the demonstration, service and manufacturer
// passwords and the first-use code. They are provisioned with the installation
// as salted PBKDF2-HMAC-SHA256 hashes in a file readable by the program only,
// never kept in the code or the settings document, and checked through this one
// verifier, which compares in constant time.
//
// File format, one entry per line ('#' starts a comment):
//   <name> <iterations> <salt, hex> <derived key of 32 bytes, hex>
// with the names "demo", "service", "mfrs", "first-use" and "clear-data" (the
// service screen's data-clearing password).
#pragma once

#include <string>

class LoginSecrets {
 public:
  enum Kind { kDemo = 0, kService = 1, kManufacturer = 2, kFirstUse = 3, kClearData = 4, kKinds = 5 };

  // The provisioning file the instrument ships with.
  static const char* const kDefaultFile;

  // Loads the entries; a file more open than owner read/write is tightened to
  // 0600 first. False when it cannot be read; entries it lacks stay disabled.
  // Whatever stays disabled is named in one line on standard error.
  static bool Load(const std::string& logical = kDefaultFile);
  // Forgets every entry (they count as never matching).
  static void Clear();
  static bool Loaded() { return s_loaded; }
  // The names of the entries not provisioned ("demo, service, ..."), "" when
  // every one is.
  static std::string Disabled();

  // True when the typed text is the provisioned secret of the kind. A kind
  // without an entry never matches. Loads the default file on first use.
  static bool Verify(Kind kind, const std::string& typed);

  // Equal length and bytes, without returning early on the first difference.
  static bool ConstantTimeEqual(const std::string& a, const std::string& b);

  // One provisioning line for a secret (the salt given as raw bytes).
  static std::string MakeEntry(const std::string& name, const std::string& secret, const std::string& salt,
                               int iterations);
  // PBKDF2-HMAC-SHA256 with a 32-byte result.
  static std::string Derive(const std::string& secret, const std::string& salt, int iterations);

 private:
  struct Entry {
    bool present = false;
    int iterations = 0;
    std::string salt;
    std::string key;
  };
  static Entry s_entries[kKinds];
  static bool s_loaded;
};
