// A growing byte buffer, grown in whole multiples of its increment (64 bytes by
// default). The content is `used` bytes and is not NUL-terminated unless the
// caller wrote the NUL.
#pragma once

#include <cstdarg>

class Buffer {
 public:
  explicit Buffer(unsigned int increment = 0);
  virtual ~Buffer();
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  // 0 means 64.
  void set_buffer_increment(unsigned int increment);
  // Room for n more bytes; false (buffer unchanged) when it cannot grow.
  bool allocate(unsigned int n);

  bool append(char c);
  bool append(const char* data, unsigned int length);
  bool append(const char* text);
  // The run and a NUL after it; the NUL counts in used().
  bool append_nul_terminated_string(const char* data, unsigned int length);

  // printf-style; the NUL vsnprintf writes is not counted.
  bool format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool vformat(const char* format, va_list args);

  void free();

  const char* data() const { return data_; }
  unsigned int used() const { return used_; }
  unsigned int capacity() const { return capacity_; }
  unsigned int increment() const { return increment_; }

 private:
  char* data_;
  unsigned int capacity_;
  unsigned int used_;
  unsigned int increment_;
};
