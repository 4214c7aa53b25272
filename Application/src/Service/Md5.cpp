/*
 * Computes MD5 digests piecewise and, on top of that, the hexadecimal digest of a whole file. A
 * context must go through MD5Init, then any number of MD5Update calls, then MD5Final. It carries
 * the bit count, the four running state words and the bytes of a block not yet full. MD5Update
 * cuts the input into 64-byte blocks for MD5Transform, and MD5Final feeds its padding and length
 * through the same path.
 */
#include "Md5.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "HostFile.h"

namespace {

// A single 1 bit followed by zeros; MD5Final takes between 1 and 64 bytes of it.
const unsigned char PADDING[64] = {0x80};

inline unsigned int F(unsigned int x, unsigned int y, unsigned int z) { return (x & y) | (~x & z); }
inline unsigned int G(unsigned int x, unsigned int y, unsigned int z) { return (x & z) | (y & ~z); }
inline unsigned int H(unsigned int x, unsigned int y, unsigned int z) { return x ^ y ^ z; }
inline unsigned int I(unsigned int x, unsigned int y, unsigned int z) { return y ^ (x | ~z); }
// n must be from 1 to 31, since a shift by 0 or 32 would make one of the two shifts as wide as the
// word. The rounds use 4 to 23.
inline unsigned int Rotl(unsigned int x, int n) { return (x << n) | (x >> (32 - n)); }

// One step of a round, with the mixing function as a template argument. Only a changes; unsigned
// arithmetic wraps modulo 2^32, which the algorithm relies on.
template <unsigned int (*Fn)(unsigned int, unsigned int, unsigned int)>
inline void Step(unsigned int& a, unsigned int b, unsigned int c, unsigned int d, unsigned int x, int s,
                 unsigned int ac) {
  a += Fn(b, c, d) + x + ac;
  a = Rotl(a, s) + b;
}

}  // namespace

// Needed before each new digest, as MD5Final does not reset the context. The buffer needs no
// clearing because the count says how much of it is valid.
void MD5Init(MD5_CTX* context) {
  context->count[0] = context->count[1] = 0;
  context->state[0] = 0x67452301u;
  context->state[1] = 0xefcdab89u;
  context->state[2] = 0x98badcfeu;
  context->state[3] = 0x10325476u;
}

// Between calls the buffer holds the bytes since the last full block. With 10 bytes held and 70
// given, 54 complete the block and are transformed, and the other 16 are kept from the start of
// the buffer.
void MD5Update(MD5_CTX* context, unsigned char* input, unsigned int length) {
  // The count is in bits, so dividing by 8 and taking the low six bits gives the bytes now in the
  // buffer. It must be read before the count is advanced.
  unsigned int index = (context->count[0] >> 3) & 0x3F;
  // A sum smaller than what was added means the low word wrapped: 0xFFFFFFF8 plus 16 gives 8, so
  // one is carried. The next line adds the bits that length << 3 pushes out at the top.
  if ((context->count[0] += length << 3) < (length << 3)) context->count[1]++;
  context->count[1] += length >> 29;
  const unsigned int partLen = 64 - index;
  unsigned int i = 0;
  if (length >= partLen) {
    std::memcpy(&context->buffer[index], input, partLen);
    MD5Transform(context->state, context->buffer);
    // Whole blocks are hashed straight from the input without passing through the buffer; the
    // condition holds only while 64 bytes remain.
    for (i = partLen; i + 63 < length; i += 64) MD5Transform(context->state, &input[i]);
    index = 0;
  }
  if (length > i) std::memcpy(&context->buffer[index], &input[i], length - i);
}

void MD5Final(MD5_CTX* context, unsigned char digest[16]) {
  unsigned char bits[8];
  // The length is saved before padding, because the MD5Update calls below advance the count and
  // the digest must cover the message's length alone.
  MD5Encode(bits, context->count, 8);
  const unsigned int index = (context->count[0] >> 3) & 0x3F;
  // Pads to 56 bytes modulo 64, leaving 8 for the length. Three bytes held take 53 of padding; 56
  // held leave no room, so 64 are added and the length ends a second block.
  const unsigned int padLen = index < 56 ? 56 - index : 120 - index;
  MD5Update(context, const_cast<unsigned char*>(PADDING), padLen);
  MD5Update(context, bits, 8);
  MD5Encode(digest, context->state, 16);
}

// Mixes one 64-byte block into the state. The arguments rotate from step to step instead of the
// values being moved, so each step updates the next variable in the order a, d, c, b.
void MD5Transform(unsigned int state[4], unsigned char block[64]) {
  unsigned int a = state[0], b = state[1], c = state[2], d = state[3], x[16];
  MD5Decode(x, block, 64);
  // Round 1
  Step<F>(a, b, c, d, x[0], 7, 0xd76aa478u);
  Step<F>(d, a, b, c, x[1], 12, 0xe8c7b756u);
  Step<F>(c, d, a, b, x[2], 17, 0x242070dbu);
  Step<F>(b, c, d, a, x[3], 22, 0xc1bdceeeu);
  Step<F>(a, b, c, d, x[4], 7, 0xf57c0fafu);
  Step<F>(d, a, b, c, x[5], 12, 0x4787c62au);
  Step<F>(c, d, a, b, x[6], 17, 0xa8304613u);
  Step<F>(b, c, d, a, x[7], 22, 0xfd469501u);
  Step<F>(a, b, c, d, x[8], 7, 0x698098d8u);
  Step<F>(d, a, b, c, x[9], 12, 0x8b44f7afu);
  Step<F>(c, d, a, b, x[10], 17, 0xffff5bb1u);
  Step<F>(b, c, d, a, x[11], 22, 0x895cd7beu);
  Step<F>(a, b, c, d, x[12], 7, 0x6b901122u);
  Step<F>(d, a, b, c, x[13], 12, 0xfd987193u);
  Step<F>(c, d, a, b, x[14], 17, 0xa679438eu);
  Step<F>(b, c, d, a, x[15], 22, 0x49b40821u);
  // Round 2
  Step<G>(a, b, c, d, x[1], 5, 0xf61e2562u);
  // Word numbers in this round advance by 5 modulo 16 from 1: 1, 6, 11, 0, and so on, using each
  // word once.
  Step<G>(d, a, b, c, x[6], 9, 0xc040b340u);
  Step<G>(c, d, a, b, x[11], 14, 0x265e5a51u);
  Step<G>(b, c, d, a, x[0], 20, 0xe9b6c7aau);
  Step<G>(a, b, c, d, x[5], 5, 0xd62f105du);
  Step<G>(d, a, b, c, x[10], 9, 0x02441453u);
  Step<G>(c, d, a, b, x[15], 14, 0xd8a1e681u);
  Step<G>(b, c, d, a, x[4], 20, 0xe7d3fbc8u);
  Step<G>(a, b, c, d, x[9], 5, 0x21e1cde6u);
  Step<G>(d, a, b, c, x[14], 9, 0xc33707d6u);
  Step<G>(c, d, a, b, x[3], 14, 0xf4d50d87u);
  Step<G>(b, c, d, a, x[8], 20, 0x455a14edu);
  Step<G>(a, b, c, d, x[13], 5, 0xa9e3e905u);
  Step<G>(d, a, b, c, x[2], 9, 0xfcefa3f8u);
  Step<G>(c, d, a, b, x[7], 14, 0x676f02d9u);
  Step<G>(b, c, d, a, x[12], 20, 0x8d2a4c8au);
  // Round 3
  Step<H>(a, b, c, d, x[5], 4, 0xfffa3942u);
  // Here they advance by 3 from 5: 5, 8, 11, 14, 1.
  Step<H>(d, a, b, c, x[8], 11, 0x8771f681u);
  Step<H>(c, d, a, b, x[11], 16, 0x6d9d6122u);
  Step<H>(b, c, d, a, x[14], 23, 0xfde5380cu);
  Step<H>(a, b, c, d, x[1], 4, 0xa4beea44u);
  Step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9u);
  Step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60u);
  Step<H>(b, c, d, a, x[10], 23, 0xbebfbc70u);
  Step<H>(a, b, c, d, x[13], 4, 0x289b7ec6u);
  Step<H>(d, a, b, c, x[0], 11, 0xeaa127fau);
  Step<H>(c, d, a, b, x[3], 16, 0xd4ef3085u);
  Step<H>(b, c, d, a, x[6], 23, 0x04881d05u);
  Step<H>(a, b, c, d, x[9], 4, 0xd9d4d039u);
  Step<H>(d, a, b, c, x[12], 11, 0xe6db99e5u);
  Step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8u);
  Step<H>(b, c, d, a, x[2], 23, 0xc4ac5665u);
  // Round 4
  Step<I>(a, b, c, d, x[0], 6, 0xf4292244u);
  // Here they advance by 7 from 0: 0, 7, 14, 5.
  Step<I>(d, a, b, c, x[7], 10, 0x432aff97u);
  Step<I>(c, d, a, b, x[14], 15, 0xab9423a7u);
  Step<I>(b, c, d, a, x[5], 21, 0xfc93a039u);
  Step<I>(a, b, c, d, x[12], 6, 0x655b59c3u);
  Step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92u);
  Step<I>(c, d, a, b, x[10], 15, 0xffeff47du);
  Step<I>(b, c, d, a, x[1], 21, 0x85845dd1u);
  Step<I>(a, b, c, d, x[8], 6, 0x6fa87e4fu);
  Step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0u);
  Step<I>(c, d, a, b, x[6], 15, 0xa3014314u);
  Step<I>(b, c, d, a, x[13], 21, 0x4e0811a1u);
  Step<I>(a, b, c, d, x[4], 6, 0xf7537e82u);
  Step<I>(d, a, b, c, x[11], 10, 0xbd3af235u);
  Step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bbu);
  Step<I>(b, c, d, a, x[9], 21, 0xeb86d391u);
  // The result is added to the old state, not stored over it, so each block's outcome depends on
  // those before it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

// Shifts make the byte order the same on any host: 0x67452301 becomes 01 23 45 67.
void MD5Encode(unsigned char* output, unsigned int* input, unsigned int len) {
  for (unsigned int i = 0, j = 0; j < len; ++i, j += 4) {
    output[j] = static_cast<unsigned char>(input[i] & 0xFF);
    output[j + 1] = static_cast<unsigned char>((input[i] >> 8) & 0xFF);
    output[j + 2] = static_cast<unsigned char>((input[i] >> 16) & 0xFF);
    output[j + 3] = static_cast<unsigned char>((input[i] >> 24) & 0xFF);
  }
}

// Each byte is widened to unsigned before shifting, as a byte of 0x80 or more shifted by 24 would
// not fit a signed int.
void MD5Decode(unsigned int* output, unsigned char* input, unsigned int len) {
  for (unsigned int i = 0, j = 0; j < len; ++i, j += 4)
    output[i] = static_cast<unsigned int>(input[j]) | (static_cast<unsigned int>(input[j + 1]) << 8) |
                (static_cast<unsigned int>(input[j + 2]) << 16) | (static_cast<unsigned int>(input[j + 3]) << 24);
}

int Compute_file_md5(const char* path, char* out) {
  // A null path is treated like a file that fails to open.
  const int fd = path != nullptr ? host::Open(path, O_RDONLY) : -1;
  if (fd < 0) {
    std::perror("open");
    return -1;
  }
  MD5_CTX context;
  MD5Init(&context);
  unsigned char buf[1024];
  // Reads until one returns nothing: a short read from a pipe-like file is
  // not the end of it.
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal interrupted the read before any data came, so it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      std::perror("read");
      return -1;
    }
    if (n == 0) break;
    MD5Update(&context, buf, static_cast<unsigned int>(n));
  }
  ::close(fd);
  unsigned char digest[16];
  MD5Final(&context, digest);
  // Each call writes two digits and a NUL, which the next call overwrites; the last NUL lands at
  // out[32].
  for (int i = 0; i < 16; ++i) std::snprintf(out + 2 * i, 3, "%02x", digest[i]);
  out[32] = '\0';
  return 0;
}
