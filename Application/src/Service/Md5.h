// MD5 digests (RFC 1321) over a context record, and the whole-file digest text
// the firmware checks compare with a checksum file.
#pragma once

struct MD5_CTX {
  unsigned int count[2];  // bits hashed so far, low word first
  unsigned int state[4];  // A, B, C, D
  unsigned char buffer[64];
};

void MD5Init(MD5_CTX* context);
void MD5Update(MD5_CTX* context, unsigned char* input, unsigned int length);
void MD5Final(MD5_CTX* context, unsigned char digest[16]);
void MD5Transform(unsigned int state[4], unsigned char block[64]);
// Little-endian words to bytes and back; len counts bytes (a multiple of 4).
void MD5Encode(unsigned char* output, unsigned int* input, unsigned int len);
void MD5Decode(unsigned int* output, unsigned char* input, unsigned int len);

// The file's digest as 32 lower-case hexadecimal characters and a NUL into
// out (33 bytes): 0, or -1 when the file cannot be opened or read (a line
// prefixed "open" or "read" on standard error, out untouched).
int Compute_file_md5(const char* path, char* out);
