/*
 * Checks three growing stores, an attribute list, an id table and a byte buffer, with plain
 * functions that one test at the end runs from a table. Each function builds its own objects, so
 * the cases share only the fault switch, which has to be cleared before an allocation may succeed
 * again. Capacities and byte counts are pinned exactly, so a changed growth step means changed
 * numbers here. A fatal assertion leaves only the function it stands in, and the table continues
 * with the next case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Attribute_list.h"
#include "Buffer.h"
#include "HostFault.h"
#include "idlist.h"

namespace {

struct StorageCase {
  const char* name;
  std::function<void()> run;
};

void AttributeFirstAddUses10Of128() {
  Attribute_list a;
  ASSERT_TRUE(a.add("abc", 3, "12345", 5));
  // Name and value are each stored with a NUL: 3 + 1 for "abc" and 5 + 1 for "12345" make 10.
  EXPECT_EQ(a.store_used(), 10u);
  EXPECT_EQ(a.store_capacity(), 128u);
  EXPECT_EQ(a.entry_capacity(), 2u);
  ASSERT_TRUE(a.add("def", 3, "67890", 5));
  EXPECT_EQ(a.store_capacity(), 128u) << "a second add of the same size fits";
  EXPECT_EQ(a.store_used(), 20u);
  // The third entry finds both slots taken, so the entry array grows from 2 to 4. The empty value
  // still takes a byte for its NUL.
  ASSERT_TRUE(a.add("g", 1, "", 0));
  EXPECT_EQ(a.entry_capacity(), 4u) << "entries grow two at a time";
}

void AttributeGetPastCountAndReset() {
  Attribute_list a;
  ASSERT_TRUE(a.add("x", 1, "1", 1));
  ASSERT_TRUE(a.add("yy", 2, "22", 2));
  const char* n = nullptr;
  const char* v = nullptr;
  unsigned nl = 0, vl = 0;
  // Lengths come back without the NUL, so "yy" reports 2.
  ASSERT_TRUE(a.get(1, n, nl, v, vl));
  EXPECT_STREQ(n, "yy");
  EXPECT_EQ(nl, 2u);
  EXPECT_STREQ(v, "22");
  EXPECT_EQ(vl, 2u);
  EXPECT_FALSE(a.get(2, n, nl, v, vl)) << "index equal to the count";
  const unsigned capacity = a.store_capacity();
  // reset drops the entries but keeps both allocations for reuse, while clear below gives them
  // back and both capacities fall to 0.
  a.reset();
  EXPECT_FALSE(a.get(0, n, v));
  EXPECT_EQ(a.count(), 0u);
  EXPECT_EQ(a.store_capacity(), capacity);
  EXPECT_EQ(a.entry_capacity(), 2u);
  a.clear();
  EXPECT_EQ(a.store_capacity(), 0u);
  EXPECT_EQ(a.entry_capacity(), 0u);
}

void AttributeLargeValueGrowsByRoundedNeed() {
  Attribute_list a;
  ASSERT_TRUE(a.add("a", 1, "b", 1));  // 4 of 128
  const std::string big(300, 'v');
  // The need is 1 + 1 for the name and 300 + 1 for the value, 303 in all, and only 124 bytes are
  // free. 303 rounded up to a multiple of 128 is 384, which is added to the old 128 to give 512.
  ASSERT_TRUE(a.add("n", 1, big.data(), 300));  // need 303 -> +384
  EXPECT_EQ(a.store_capacity(), 128u + 384u);
  const char* n = nullptr;
  const char* v = nullptr;
  // The pointers are fetched after the growth because the store may have moved; those taken before
  // an add should not be kept across it.
  ASSERT_TRUE(a.get(0, n, v));
  EXPECT_STREQ(n, "a") << "earlier entries survive the store moving";
  ASSERT_TRUE(a.get(1, n, v));
  EXPECT_EQ(std::string(v), big);
}

void AttributeFailedGrowthLeavesTheList() {
  Attribute_list a;
  ASSERT_TRUE(a.add("a", 1, "1", 1));
  ASSERT_TRUE(a.add("b", 1, "2", 1));
  host::fault::Arm("screen-alloc", 1);  // entries must grow for the third
  EXPECT_FALSE(a.add("c", 1, "3", 1));
  host::fault::Clear();
  EXPECT_EQ(a.count(), 2u);
  // Two entries of 2 + 2 bytes. The failed add has counted neither an entry nor any text.
  EXPECT_EQ(a.store_used(), 8u);
  const char* n = nullptr;
  const char* v = nullptr;
  EXPECT_TRUE(a.get(1, n, v));
  EXPECT_STREQ(v, "2");
  EXPECT_TRUE(a.add("c", 1, "3", 1)) << "still usable";
  EXPECT_EQ(a.count(), 3u);
}

void IdlistNumbersInOrderOfEntryKeepsNamesSorted() {
  idlist l;
  unsigned id = 0;
  // Ids follow the order of entry and start at 10000, while positions follow the sorted names. So
  // "a", entered second, holds id 10001 at position 0.
  ASSERT_TRUE(l.add_id("c", 1, id));
  EXPECT_EQ(id, 10000u);
  ASSERT_TRUE(l.add_id("a", 1, id));
  EXPECT_EQ(id, 10001u);
  ASSERT_TRUE(l.add_id("b", 1, id));
  EXPECT_EQ(id, 10002u);
  ASSERT_EQ(l.count(), 3u);
  EXPECT_STREQ(l.name_at(0), "a");
  EXPECT_STREQ(l.name_at(1), "b");
  EXPECT_STREQ(l.name_at(2), "c");
  // An arbitrary value that shows whether the refused add writes to its output.
  id = 7;
  EXPECT_FALSE(l.add_id("a", 1, id));
  EXPECT_EQ(id, 7u) << "a present name writes no id";
  ASSERT_TRUE(l.get_id("a", id));
  EXPECT_EQ(id, 10001u);
  EXPECT_FALSE(l.get_id("d", id));
  EXPECT_EQ(l.store_capacity(), 1024u);
  EXPECT_EQ(l.entry_capacity(), 25u);
}

void IdlistSearchGivesTheInsertionIndex() {
  idlist l;
  unsigned id = 0;
  ASSERT_TRUE(l.add_id("a", 1, id));
  ASSERT_TRUE(l.add_id("c", 1, id));
  unsigned index = 99;
  // On a miss the index is the place where the name would keep the order: "b" belongs between "a"
  // and "c", so 1. A name after the last one gives the count, here 2.
  EXPECT_FALSE(l.search("b", index));
  EXPECT_EQ(index, 1u);
  EXPECT_FALSE(l.search("0", index));
  EXPECT_EQ(index, 0u);
  EXPECT_FALSE(l.search("d", index));
  EXPECT_EQ(index, 2u);
  EXPECT_TRUE(l.search("c", index));
  EXPECT_EQ(index, 1u);
  idlist empty;
  EXPECT_FALSE(empty.search("x", index));
  EXPECT_EQ(index, 0u);
}

void IdlistClearStartsNumberingAgain() {
  idlist l;
  unsigned id = 0;
  ASSERT_TRUE(l.add_id("x", 1, id));
  ASSERT_TRUE(l.add_id("y", 1, id));
  l.clear();
  EXPECT_EQ(l.count(), 0u);
  EXPECT_EQ(l.store_capacity(), 0u);
  ASSERT_TRUE(l.add_id("y", 1, id));
  // clear also resets the counter, so an id kept from before it can be given to a different name
  // afterwards.
  EXPECT_EQ(id, 10000u);
}

void IdlistManyNamesStaySortedAndDistinct() {
  idlist l;
  unsigned id = 0;
  std::vector<std::string> names;
  // 7919 shares no factor with 1000, so the 500 remainders are all different and arrive unsorted:
  // 0, 919, 838 and so on.
  for (int i = 0; i < 500; ++i) names.push_back("w" + std::to_string((i * 7919) % 1000));
  for (size_t i = 0; i < names.size(); ++i) {
    ASSERT_TRUE(l.add_id(names[i].c_str(), static_cast<unsigned>(names[i].size()), id));
    EXPECT_EQ(id, 10000u + i);
  }
  // Exactly 20 steps of 25 entries, with no step taken early.
  EXPECT_EQ(l.entry_capacity(), 500u);
  EXPECT_EQ(l.store_capacity() % 1024u, 0u);
  EXPECT_GE(l.store_capacity(), l.store_used());
  // The strict comparison proves both order and absence of duplicates. Order is by characters, not
  // by number, so "w10" comes before "w9".
  for (unsigned i = 1; i < l.count(); ++i) EXPECT_LT(std::string(l.name_at(i - 1)), l.name_at(i));
  for (size_t i = 0; i < names.size(); ++i) {
    ASSERT_TRUE(l.get_id(names[i].c_str(), id));
    EXPECT_EQ(id, 10000u + i);
  }
}

void IdlistLengthIsCutAtTheNul() {
  idlist l;
  unsigned id = 0;
  const char name[] = "ab\0zz";
  // The given length of 5 spans the embedded NUL, but the name ends there and is stored as "ab".
  // Otherwise the next add of "ab" could enter the same visible name twice.
  ASSERT_TRUE(l.add_id(name, 5, id));
  EXPECT_STREQ(l.name_at(0), "ab");
  EXPECT_FALSE(l.add_id("ab", 2, id)) << "the stored name and the compared one agree";
  EXPECT_FALSE(l.add_id("abc", 2, id)) << "only the first two bytes are taken";
  ASSERT_TRUE(l.add_id("abc", 3, id));
  EXPECT_TRUE(l.get_id("ab", id));
  EXPECT_EQ(id, 10000u);
}

void IdlistFailedGrowthLeavesTheTable() {
  idlist l;
  unsigned id = 0;
  host::fault::Arm("screen-alloc", 1);
  EXPECT_FALSE(l.add_id("a", 1, id));
  host::fault::Clear();
  EXPECT_EQ(l.count(), 0u);
  ASSERT_TRUE(l.add_id("a", 1, id));
  EXPECT_EQ(id, 10000u) << "a failed entry takes no number";
  host::fault::Arm("screen-alloc", 1);
  // A short name would fit in the 1024 bytes already held and not allocate at all; 2000 bytes
  // force the growth that is set to fail.
  const std::string big(2000, 'z');
  EXPECT_FALSE(l.add_id(big.c_str(), static_cast<unsigned>(big.size()), id));
  host::fault::Clear();
  EXPECT_EQ(l.count(), 1u);
  EXPECT_STREQ(l.name_at(0), "a");
}

void BufferFirstByteAllocates64() {
  // An increment of 0 could not grow anything, so it is replaced by 64, both here and in
  // set_buffer_increment.
  Buffer b(0);
  EXPECT_EQ(b.increment(), 64u);
  ASSERT_TRUE(b.append('x'));
  EXPECT_EQ(b.capacity(), 64u);
  Buffer c;
  const std::string s(65, 'y');
  ASSERT_TRUE(c.append(s.data(), 65));
  EXPECT_EQ(c.capacity(), 128u);
  EXPECT_EQ(c.used(), 65u);
  Buffer d(10);
  ASSERT_TRUE(d.append("abcdefghijk"));
  // Eleven bytes with an increment of 10 need two steps, hence 20.
  EXPECT_EQ(d.capacity(), 20u);
  d.set_buffer_increment(0);
  EXPECT_EQ(d.increment(), 64u);
}

void BufferAppendForms() {
  Buffer b;
  EXPECT_TRUE(b.append(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(b.append("abc", 0));
  EXPECT_EQ(b.capacity(), 0u) << "nothing to append allocates nothing";
  ASSERT_TRUE(b.append("ab"));
  ASSERT_TRUE(b.append_nul_terminated_string("cd", 2));
  EXPECT_EQ(b.used(), 5u) << "the NUL counts";
  // The string is built with an explicit length of 5 so that the trailing NUL takes part in the
  // comparison.
  EXPECT_EQ(std::string(b.data(), b.used()), std::string("abcd\0", 5));
  b.free();
  EXPECT_EQ(b.used(), 0u);
  EXPECT_EQ(b.capacity(), 0u);
  EXPECT_EQ(b.data(), nullptr);
}

void BufferFormatFitsOrGrowsOnceToTheNeed() {
  Buffer b;
  ASSERT_TRUE(b.format("%d-%s", 42, "x"));
  EXPECT_EQ(b.used(), 4u) << "the NUL vsnprintf wrote is not counted";
  EXPECT_EQ(std::string(b.data(), b.used()), "42-x");
  Buffer c;
  // 100 is rounded up to two steps of 64.
  ASSERT_TRUE(c.allocate(100));  // capacity 128
  ASSERT_TRUE(c.append("0123456789"));
  ASSERT_EQ(c.capacity(), 128u);
  const std::string long_text(200, 'q');
  ASSERT_TRUE(c.format("%s", long_text.c_str()));
  // The 211 bytes needed pass three steps of 64, which is 192, so the fourth is taken.
  EXPECT_EQ(c.capacity(), 256u) << "10 + 200 + NUL rounded up to the increment";
  EXPECT_EQ(c.used(), 210u);
  EXPECT_EQ(std::string(c.data() + 10, 200), long_text);
}

void BufferFailedGrowthLeavesTheContent() {
  Buffer b;
  ASSERT_TRUE(b.append("abc"));
  const std::string big(100, 'z');
  // 3 + 100 bytes exceed the capacity of 64, so the append has to allocate and meets the fault.
  host::fault::Arm("screen-alloc", 1);
  EXPECT_FALSE(b.append(big.data(), 100));
  host::fault::Clear();
  EXPECT_EQ(b.used(), 3u);
  EXPECT_EQ(b.capacity(), 64u);
  host::fault::Arm("screen-alloc", 1);
  EXPECT_FALSE(b.format("%s", big.c_str()));
  host::fault::Clear();
  // A format that could not grow must not leave part of its output counted; the next successful
  // one continues at byte 3 and ends at 103.
  EXPECT_EQ(b.used(), 3u);
  EXPECT_EQ(std::string(b.data(), 3), "abc");
  EXPECT_TRUE(b.format("%s", big.c_str()));
  EXPECT_EQ(b.used(), 103u);
}

TEST(ScreenStorage, Cases) {
  const StorageCase cases[] = {
      {"attribute list: first add uses 10 of 128 bytes", AttributeFirstAddUses10Of128},
      {"attribute list: get past the count, reset keeps storage", AttributeGetPastCountAndReset},
      {"attribute list: large value grows by the rounded need", AttributeLargeValueGrowsByRoundedNeed},
      {"attribute list: failed growth leaves the list", AttributeFailedGrowthLeavesTheList},
      {"id table: numbers by entry, names sorted", IdlistNumbersInOrderOfEntryKeepsNamesSorted},
      {"id table: search gives the insertion index", IdlistSearchGivesTheInsertionIndex},
      {"id table: clear starts numbering again", IdlistClearStartsNumberingAgain},
      {"id table: many names", IdlistManyNamesStaySortedAndDistinct},
      {"id table: length cut at the NUL", IdlistLengthIsCutAtTheNul},
      {"id table: failed growth leaves the table", IdlistFailedGrowthLeavesTheTable},
      {"buffer: first byte allocates 64", BufferFirstByteAllocates64},
      {"buffer: append forms", BufferAppendForms},
      {"buffer: format fits or grows once", BufferFormatFitsOrGrowsOnceToTheNeed},
      {"buffer: failed growth leaves the content", BufferFailedGrowthLeavesTheContent},
  };
  for (const StorageCase& c : cases) {
    // The case functions do not know their names, so the trace adds the name to a failure reported
    // from inside run.
    SCOPED_TRACE(c.name);
    c.run();
  }
}

}  // namespace
