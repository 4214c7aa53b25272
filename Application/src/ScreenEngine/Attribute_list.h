// The attributes of one XML tag: names and values packed into one text store,
// each followed by a NUL, in document order. The parser reuses one list for every
// tag (reset keeps the blocks); the document keeps a copy per element.
#pragma once

class Attribute_list {
 public:
  Attribute_list();
  virtual ~Attribute_list();
  Attribute_list(const Attribute_list&) = delete;
  Attribute_list& operator=(const Attribute_list&) = delete;

  // Copies name and value; false when a block cannot grow (the list unchanged).
  bool add(const char* name, unsigned int name_length, const char* value,
           unsigned int value_length);
  // False when index is not below the count. The texts are NUL-terminated and
  // stay valid until the next add, reset or clear of this list.
  bool get(unsigned int index, const char*& name, unsigned int& name_length,
           const char*& value, unsigned int& value_length) const;
  bool get(unsigned int index, const char*& name, const char*& value) const;

  // Empties the list and keeps its storage.
  void reset();
  // Frees both blocks.
  void clear();

  unsigned int count() const { return count_; }
  unsigned int entry_capacity() const { return entry_capacity_; }
  unsigned int store_capacity() const { return store_capacity_; }
  unsigned int store_used() const { return store_used_; }

 private:
  struct entry {
    unsigned int name_offset;
    unsigned int name_length;
    unsigned int value_offset;
    unsigned int value_length;
  };

  entry* entries_;
  unsigned int entry_capacity_;
  unsigned int count_;
  char* store_;
  unsigned int store_capacity_;
  unsigned int store_used_;
};
