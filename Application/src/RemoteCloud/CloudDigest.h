// SHA-256 digests as hexadecimal text, a random digit string and a password
// derived from a text. Digest buffers hold 65 bytes (64 digits and a NUL).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace clouddigest {

// The raw 32-byte digest of a byte string.
void Sha256(const void* data, std::size_t length, uint8_t out[32]);

// The settings path of the ten-digit text mixed into the derived password.
extern const char* const kDynamicPwdKeyPath;

// The derived password from an explicit ten-digit key (see getDynamicPwd);
// false, and out empty, when the key is not ten decimal digits or n is not 1 to 8.
bool DynamicPwd(const std::string& key, const char* input, char* out, int n);

}  // namespace clouddigest

// Lower-case digest of the first length bytes of data (NUL bytes included);
// null when length is negative or memory runs out.
char* StrSHA256(const char* data, long long length, char* digest);
// Upper-case digest of a file's bytes; null when it cannot be opened or read.
char* FileSHA256(const char* path, char* digest);
// n digits and a NUL from the C library's generator seeded with the time in
// seconds: predictable, never for secrets.
char* getRandomstr(char* out, int n);
// The password of n characters (1 to 8) derived from input through two digests
// and the ten-digit key of the settings (SampleData, kDynamicPwdKeyPath). When
// the key is missing or malformed the result is the empty text. The result is a
// secret: callers must not log it.
char* getDynamicPwd(const char* input, char* out, int n);
