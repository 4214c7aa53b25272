#include "Attribute_list.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ScreenAlloc.h"

namespace {
constexpr std::uint64_t kStoreStep = 128;
constexpr unsigned int kEntryStep = 2;
}  // namespace

Attribute_list::Attribute_list()
    : entries_(nullptr), entry_capacity_(0), count_(0), store_(nullptr),
      store_capacity_(0), store_used_(0) {}

Attribute_list::~Attribute_list() { clear(); }

bool Attribute_list::add(const char* name, unsigned int name_length, const char* value,
                         unsigned int value_length) {
  if ((name_length > 0 && name == nullptr) || (value_length > 0 && value == nullptr)) {
    return false;
  }
  const std::uint64_t need = std::uint64_t(name_length) + value_length + 2;
  if (std::uint64_t(store_used_) + need > store_capacity_) {
    const std::uint64_t grow = (need + kStoreStep - 1) / kStoreStep * kStoreStep;
    const std::uint64_t capacity = std::uint64_t(store_capacity_) + grow;
    if (capacity > screen_alloc::kMaxBlock) return false;
    char* grown = static_cast<char*>(screen_alloc::Grow(store_, capacity));
    if (grown == nullptr) return false;
    store_ = grown;
    store_capacity_ = static_cast<unsigned int>(capacity);
  }
  if (count_ == entry_capacity_) {
    const std::uint64_t capacity = std::uint64_t(entry_capacity_) + kEntryStep;
    if (capacity * sizeof(entry) > screen_alloc::kMaxBlock) return false;
    entry* grown =
        static_cast<entry*>(screen_alloc::Grow(entries_, capacity * sizeof(entry)));
    if (grown == nullptr) return false;
    entries_ = grown;
    entry_capacity_ = static_cast<unsigned int>(capacity);
  }
  entry& e = entries_[count_];
  e.name_offset = store_used_;
  e.name_length = name_length;
  if (name_length > 0) std::memcpy(store_ + store_used_, name, name_length);
  store_used_ += name_length;
  store_[store_used_++] = '\0';
  e.value_offset = store_used_;
  e.value_length = value_length;
  if (value_length > 0) std::memcpy(store_ + store_used_, value, value_length);
  store_used_ += value_length;
  store_[store_used_++] = '\0';
  ++count_;
  return true;
}

bool Attribute_list::get(unsigned int index, const char*& name, unsigned int& name_length,
                         const char*& value, unsigned int& value_length) const {
  if (index >= count_) return false;
  const entry& e = entries_[index];
  name = store_ + e.name_offset;
  name_length = e.name_length;
  value = store_ + e.value_offset;
  value_length = e.value_length;
  return true;
}

bool Attribute_list::get(unsigned int index, const char*& name, const char*& value) const {
  unsigned int name_length = 0;
  unsigned int value_length = 0;
  return get(index, name, name_length, value, value_length);
}

void Attribute_list::reset() {
  count_ = 0;
  store_used_ = 0;
}

void Attribute_list::clear() {
  std::free(entries_);
  std::free(store_);
  entries_ = nullptr;
  store_ = nullptr;
  entry_capacity_ = 0;
  count_ = 0;
  store_capacity_ = 0;
  store_used_ = 0;
}
