// SHA-256 (FIPS 180-4) over a stream of bytes: the one digest the log-in
// hashes and the cloud digests share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace YOZ {

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, std::size_t length);
  void Update(const std::string& bytes) { Update(bytes.data(), bytes.size()); }
  // The 32-byte digest; the state is spent afterwards (construct a new one).
  void Final(uint8_t out[32]);
  std::string Final();

 private:
  void Compress(const uint8_t* block);

  uint32_t h_[8];
  uint8_t block_[64];
  std::size_t fill_ = 0;
  uint64_t total_ = 0;
};

}  // namespace YOZ
