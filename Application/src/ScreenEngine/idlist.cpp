#include "idlist.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ScreenAlloc.h"

namespace {
constexpr unsigned int kEntryStep = 25;
constexpr std::uint64_t kStoreStep = 1024;

// strcmp between the sought bytes (length, no NUL inside) and a stored name.
int Compare(const char* sought, unsigned int length, const char* stored) {
  const std::size_t stored_length = std::strlen(stored);
  const std::size_t n = length < stored_length ? length : stored_length;
  const int c = std::memcmp(sought, stored, n);
  if (c != 0) return c;
  if (length == stored_length) return 0;
  return length < stored_length ? -1 : 1;
}
}  // namespace

idlist::idlist()
    : entries_(nullptr), entry_capacity_(0), count_(0), store_(nullptr),
      store_capacity_(0), store_used_(0), next_(0) {}

idlist::~idlist() { clear(); }

bool idlist::search(const char* name, unsigned int& index) const {
  if (name == nullptr) {
    index = 0;
    return false;
  }
  return search(name, static_cast<unsigned int>(std::strlen(name)), index);
}

bool idlist::search(const char* name, unsigned int length, unsigned int& index) const {
  long low = 0;
  long high = long(count_) - 1;
  while (low <= high) {
    const long mid = (low + high) / 2;
    const int c = Compare(name, length, store_ + entries_[mid].name_offset);
    if (c == 0) {
      index = static_cast<unsigned int>(mid);
      return true;
    }
    if (c < 0) {
      high = mid - 1;
    } else {
      low = mid + 1;
    }
  }
  index = static_cast<unsigned int>(low);
  return false;
}

bool idlist::allocate_ids() {
  const std::uint64_t capacity = std::uint64_t(entry_capacity_) + kEntryStep;
  if (capacity * sizeof(entry) > screen_alloc::kMaxBlock) return false;
  entry* grown = static_cast<entry*>(screen_alloc::Grow(entries_, capacity * sizeof(entry)));
  if (grown == nullptr) return false;
  entries_ = grown;
  entry_capacity_ = static_cast<unsigned int>(capacity);
  return true;
}

bool idlist::allocate_data(unsigned int count) {
  const std::uint64_t need = std::uint64_t(store_used_) + count;
  if (need <= store_capacity_) return true;
  const std::uint64_t capacity = (need + kStoreStep - 1) / kStoreStep * kStoreStep;
  if (capacity > screen_alloc::kMaxBlock) return false;
  char* grown = static_cast<char*>(screen_alloc::Grow(store_, capacity));
  if (grown == nullptr) return false;
  store_ = grown;
  store_capacity_ = static_cast<unsigned int>(capacity);
  return true;
}

bool idlist::add_id(const char* name, unsigned int length, unsigned int& id) {
  if (name == nullptr) return false;
  // The comparison and the stored bytes must agree, or the order breaks: a
  // length running past the name's NUL is cut at the NUL.
  const void* nul = std::memchr(name, '\0', length);
  if (nul != nullptr) length = static_cast<unsigned int>(static_cast<const char*>(nul) - name);
  unsigned int index = 0;
  if (search(name, length, index)) return false;
  if (count_ == entry_capacity_ && !allocate_ids()) return false;
  if (length == 0xffffffffu || !allocate_data(length + 1)) return false;
  std::memmove(entries_ + index + 1, entries_ + index, (count_ - index) * sizeof(entry));
  entries_[index].name_offset = store_used_;
  entries_[index].id = kFirstId + next_;
  ++next_;
  if (length > 0) std::memcpy(store_ + store_used_, name, length);
  store_used_ += length;
  store_[store_used_++] = '\0';
  ++count_;
  id = entries_[index].id;
  return true;
}

bool idlist::get_id(const char* name, unsigned int& id) const {
  unsigned int index = 0;
  if (!search(name, index)) return false;
  id = entries_[index].id;
  return true;
}

const char* idlist::name_at(unsigned int index) const {
  return index < count_ ? store_ + entries_[index].name_offset : nullptr;
}

unsigned int idlist::id_at(unsigned int index) const {
  return index < count_ ? entries_[index].id : 0;
}

void idlist::clear() {
  std::free(entries_);
  std::free(store_);
  entries_ = nullptr;
  store_ = nullptr;
  entry_capacity_ = 0;
  count_ = 0;
  store_capacity_ = 0;
  store_used_ = 0;
  next_ = 0;
}
