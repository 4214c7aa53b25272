/*
 * Inflates the whole archive into memory, then walks the tar blocks from header to header,
 * collecting names on the way. Success is reported only on reaching an all-zero block; a failed
 * check at any step ends the walk with false, leaving the names gathered so far in the caller's
 * list.
 */
#include "ArchiveMembers.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

namespace database {

namespace {

const size_t kBlock = 512;

// The whole gzip stream inflated; false unless it ends properly.
bool Inflate(const std::string& bytes, std::string* out) {
  z_stream z;
  // Zeroed allocator fields make zlib use its own default allocation functions.
  std::memset(&z, 0, sizeof z);
  // 32: gzip header expected (zlib detects it).
  if (inflateInit2(&z, 15 + 32) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  char buf[65536];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out->append(buf, sizeof buf - z.avail_out);
    // No input left and no output made: the stream was cut.
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

// Accepts leading spaces, octal digits, then only spaces or NULs; a field without digits fails.
// For example "644" gives 6*64 + 4*8 + 4 = 420.
bool ParseOctal(const char* field, size_t width, uint64_t* value) {
  uint64_t v = 0;
  size_t i = 0;
  while (i < width && field[i] == ' ') ++i;
  bool digits = false;
  for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
    // Above this bound the next multiplication by 8 would overflow.
    if (v > (UINT64_MAX >> 3)) return false;
    v = v * 8 + static_cast<uint64_t>(field[i] - '0');
    digits = true;
  }
  for (; i < width; ++i)
    if (field[i] != ' ' && field[i] != '\0') return false;
  *value = v;
  return digits;
}

std::string Field(const char* p, size_t width) { return std::string(p, strnlen(p, width)); }

bool ChecksumHolds(const char* h) {
  uint64_t stored = 0;
  if (!ParseOctal(h + 148, 8, &stored)) return false;
  uint64_t sum = 0;
  // The checksum's own eight bytes are summed as spaces, since the sum was formed before it was
  // stored there.
  for (size_t i = 0; i < kBlock; ++i)
    sum += (i >= 148 && i < 156) ? static_cast<unsigned char>(' ') : static_cast<unsigned char>(h[i]);
  return sum == stored;
}

bool Zero(const char* h) {
  for (size_t i = 0; i < kBlock; ++i)
    if (h[i] != '\0') return false;
  return true;
}

}  // namespace

bool ArchiveMembers(const std::string& bytes, std::vector<std::string>* names) {
  std::string tar;
  if (!Inflate(bytes, &tar)) return false;
  std::string longName;
  size_t at = 0;
  while (at + kBlock <= tar.size()) {
    const char* h = tar.data() + at;
    if (Zero(h)) return true;
    if (!ChecksumHolds(h)) return false;
    uint64_t size = 0;
    if (!ParseOctal(h + 124, 12, &size)) return false;
    // Member data fills whole blocks: a size of 700 rounds up to 1024, and 0 stays 0.
    const uint64_t data = (size + kBlock - 1) / kBlock * kBlock;
    // The loop condition guarantees a full header here, so this subtraction cannot wrap.
    if (data > tar.size() - at - kBlock) return false;
    const char type = h[156];
    const char* body = h + kBlock;
    if (type == 'L') {
      // GNU long name: the next header's name is this member's data.
      longName = Field(body, static_cast<size_t>(size));
    } else {
      if (type == '0' || type == '\0') {
        std::string name = Field(h, 100);
        if (std::memcmp(h + 257, "ustar", 5) == 0 && h[345] != '\0') name = Field(h + 345, 155) + "/" + name;
        names->push_back(longName.empty() ? name : longName);
      }
      // A long name applies to one following header only, even if that is no regular file.
      longName.clear();
    }
    at += kBlock + static_cast<size_t>(data);
  }
  return false;
}

}  // namespace database
