#include "Buffer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ScreenAlloc.h"

namespace {
constexpr unsigned int kDefaultIncrement = 64;
// vsnprintf reports an encoding error, not a short buffer, with a negative
// result; doubling the room for ever would only eat memory.
constexpr std::uint64_t kMaxFormatRoom = 1u << 20;
}  // namespace

Buffer::Buffer(unsigned int increment)
    : data_(nullptr), capacity_(0), used_(0),
      increment_(increment == 0 ? kDefaultIncrement : increment) {}

Buffer::~Buffer() { free(); }

void Buffer::set_buffer_increment(unsigned int increment) {
  increment_ = increment == 0 ? kDefaultIncrement : increment;
}

bool Buffer::allocate(unsigned int n) {
  const std::uint64_t need = std::uint64_t(used_) + n;
  if (need <= capacity_) return true;
  const std::uint64_t capacity = (need + increment_ - 1) / increment_ * increment_;
  if (capacity > screen_alloc::kMaxBlock) return false;
  char* grown = static_cast<char*>(screen_alloc::Grow(data_, capacity));
  if (grown == nullptr) return false;
  data_ = grown;
  capacity_ = static_cast<unsigned int>(capacity);
  return true;
}

bool Buffer::append(char c) {
  if (!allocate(1)) return false;
  data_[used_++] = c;
  return true;
}

bool Buffer::append(const char* data, unsigned int length) {
  if (length == 0 || data == nullptr) return true;
  if (!allocate(length)) return false;
  std::memcpy(data_ + used_, data, length);
  used_ += length;
  return true;
}

bool Buffer::append(const char* text) {
  if (text == nullptr) return true;
  const std::size_t length = std::strlen(text);
  if (length > screen_alloc::kMaxBlock) return false;
  return append(text, static_cast<unsigned int>(length));
}

bool Buffer::append_nul_terminated_string(const char* data, unsigned int length) {
  if (data == nullptr) length = 0;
  if (length == 0xffffffffu || !allocate(length + 1)) return false;
  if (length > 0) std::memcpy(data_ + used_, data, length);
  used_ += length;
  data_[used_++] = '\0';
  return true;
}

bool Buffer::format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool ok = vformat(format, args);
  va_end(args);
  return ok;
}

bool Buffer::vformat(const char* format, va_list args) {
  if (format == nullptr) return false;
  if (!allocate(increment_)) return false;
  std::uint64_t room = capacity_ - used_;
  for (;;) {
    va_list copy;
    va_copy(copy, args);
    const int result = std::vsnprintf(data_ + used_, static_cast<std::size_t>(room), format, copy);
    va_end(copy);
    if (result >= 0 && std::uint64_t(result) < room) {
      used_ += static_cast<unsigned int>(result);
      return true;
    }
    if (result >= 0) {
      room = std::uint64_t(result) + 1;
    } else {
      room *= 2;
      if (room > kMaxFormatRoom) return false;
    }
    if (room > screen_alloc::kMaxBlock || !allocate(static_cast<unsigned int>(room))) return false;
    room = capacity_ - used_;
  }
}

void Buffer::free() {
  std::free(data_);
  data_ = nullptr;
  capacity_ = 0;
  used_ = 0;
}
