// The screen's table of element names: distinct names kept sorted (strcmp order)
// for binary search, each numbered from 10000 in the order of first entry.
#pragma once

class idlist {
 public:
  idlist();
  virtual ~idlist();
  idlist(const idlist&) = delete;
  idlist& operator=(const idlist&) = delete;

  // True with the entry's index when the name is present; otherwise false with
  // the index at which it would have to be inserted to keep the order.
  bool search(const char* name, unsigned int& index) const;
  // Enters a new name (its first `length` bytes, up to a NUL) and gives its id;
  // false, id untouched, when the name is present or a block cannot grow.
  bool add_id(const char* name, unsigned int length, unsigned int& id);
  bool get_id(const char* name, unsigned int& id) const;

  // Growth steps of add_id: 25 more entries; a name store in 1024-byte steps.
  bool allocate_ids();
  bool allocate_data(unsigned int count);

  // Frees both blocks; numbering starts again at 10000.
  void clear();

  unsigned int count() const { return count_; }
  unsigned int entry_capacity() const { return entry_capacity_; }
  unsigned int store_capacity() const { return store_capacity_; }
  unsigned int store_used() const { return store_used_; }
  // Entry in sorted position; null / 0 past the count.
  const char* name_at(unsigned int index) const;
  unsigned int id_at(unsigned int index) const;

  static constexpr unsigned int kFirstId = 10000;

 private:
  struct entry {
    unsigned int name_offset;
    unsigned int id;
  };

  bool search(const char* name, unsigned int length, unsigned int& index) const;

  entry* entries_;
  unsigned int entry_capacity_;
  unsigned int count_;
  char* store_;
  unsigned int store_capacity_;
  unsigned int store_used_;
  unsigned int next_;
};
