// Code tables: header kinds and keys, rows, end marks, first-wins rules, the
// folder walk, and the text utilities of the engine.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <ctime>
#include <string>

#include "HL7Table.h"
#include "HostClock.h"
#include "Hl7TestUtil.h"
#include "TempRoot.h"

using hl7_test::LoadTable;

namespace {

// Must be the folder that ReadTable() walks when called without an argument: the tests below write
// here and then pass no path.
const char* kFolder = "/home/quvo/HL7v24/CodeSystem";

TEST(HL7Tables, HeaderKindsAndKeys) {
  struct Case {
    const char* text;
    unsigned long result;
    const char* key;  // nullptr: no table made
    CHL7PresenTable::TABLE_TYPE type;
    // Stays 0 for a named table even if its header has a number: "quvo 7" gives the key "quvo" and
    // the number 0.
    unsigned long number;
  };
  // BAD does not imply that no table was made. Without its end mark "HL7 78" returns BAD and still
  // leaves table 78 with its rows, so the result and the key are checked apart.
  const unsigned long OK = CErrorCode::ms_RETURN_NO_ERROR, BAD = CErrorCode::ms_ERROR_HL7_READ_HL7_TABLE;
  const Case cases[] = {
      {"HL7 396\n1:M\n2:F\nTableEnd\n", OK, "396", CHL7PresenTable::HL7_TABLE, 396},
      {"HL7 0396\n1:M\nTableEnd\n", OK, "396", CHL7PresenTable::HL7_TABLE, 396},
      {"USER 12\n1:M\nTableEnd\n", OK, "12", CHL7PresenTable::USER_TABLE, 12},
      {"XHL7USER 5\n1:M\nTableEnd\n", OK, "5", CHL7PresenTable::HL7_TABLE, 5},
      {"ISO 0\n1:M\nTableEnd\n", OK, "ISO", CHL7PresenTable::NAMED_TABLE, 0},
      {"quvo 7\n1:M\nTableEnd\n", OK, "quvo", CHL7PresenTable::NAMED_TABLE, 0},
      {"USER 0\n1:M\nTableEnd\n", BAD, nullptr, CHL7PresenTable::USER_TABLE, 0},
      {"HL7 0\n1:M\nTableEnd\n", BAD, nullptr, CHL7PresenTable::HL7_TABLE, 0},
      {"", BAD, nullptr, CHL7PresenTable::HL7_TABLE, 0},
      {"HL7 78\n1:H\n2:L\n", BAD, "78", CHL7PresenTable::HL7_TABLE, 78},  // no end mark: rows kept
      {"HL7 78\n1:H\nEnd\n", BAD, "78", CHL7PresenTable::HL7_TABLE, 78},
  };
  for (const auto& c : cases) {
    // A new reader for each case: a loaded key keeps its table, so with a shared one the second
    // "396" header would test nothing, and the count of 0 could not hold.
    CReadHL7Table tables;
    EXPECT_EQ(LoadTable(tables, c.text), c.result) << c.text;
    if (c.key == nullptr) {
      EXPECT_EQ(tables.GetTableCount(), 0u) << c.text;
      continue;
    }
    CHL7PresenTable* t = tables.GetTable(c.key);
    // Ends the whole test rather than this case, as the lines below use the pointer.
    ASSERT_NE(t, nullptr) << c.text;
    EXPECT_EQ(t->GetTableType(), c.type) << c.text;
    EXPECT_EQ(t->GetTableNumber(), c.number) << c.text;
    EXPECT_EQ(t->GetTableName(), c.key) << c.text;
    // Each text that makes a table has either 1:M or 1:H, so one lookup gives 1 and the missing
    // code must add 0.
    EXPECT_EQ(t->FindEntity("M") + t->FindEntity("H"), 1u) << c.text;
  }
}

TEST(HL7Tables, LookupsBothWays) {
  CReadHL7Table tables;
  ASSERT_EQ(LoadTable(tables,
                      "HL7 396\n1:M male\n2:F   comment after the code\n0x7ED0001:P\n3:M\n9:B\n9:A\n"
                      "0:Z\nTableEnd\n"),
            CErrorCode::ms_RETURN_NO_ERROR);
  bool found = false;
  EXPECT_EQ(tables.GetEncodeString(2, 396, found), "F");
  EXPECT_TRUE(found);
  EXPECT_EQ(tables.GetEncodeValue("M", 396, found), 1u);  // the first row of a code wins
  EXPECT_TRUE(found);
  // Row numbers may be written in hex with 0x as well as in decimal.
  EXPECT_EQ(tables.GetEncodeValue("P", 396, found), 0x7ED0001u);
  EXPECT_EQ(tables.GetEncodeString(9, 396, found), "A");  // the code that sorts first
  EXPECT_EQ(tables.GetEncodeValue("Z", 396, found), 0u);  // value 0 is never found by code
  EXPECT_FALSE(found);
  EXPECT_EQ(tables.GetEncodeString(0, 396, found), "Z");
  EXPECT_TRUE(found);
  // The flag is still true from the lookup before, so the false below shows that a miss clears it.
  EXPECT_EQ(tables.GetEncodeString(4, 396, found), "");
  EXPECT_FALSE(found);
  // Zeros are dropped when a header is read ("HL7 0396" is stored as "396") but not from a key
  // passed in as a string.
  EXPECT_EQ(tables.GetEncodeValue("M", std::string("0396"), found), 0u);  // keys carry no zeros
  EXPECT_FALSE(found);
  // A table that was never loaded answers just as a missing row does: an empty string and false.
  EXPECT_EQ(tables.GetEncodeString(1, 397, found), "");
  EXPECT_FALSE(found);
  // Seven rows leave six entries: M already belongs to 1, so 3:M adds nothing, while 9:B and 9:A
  // both count because their codes differ.
  EXPECT_EQ(tables.GetTable("396")->GetEntityCount(), 6u);
}

TEST(HL7Tables, ALoadedKeyKeepsItsTable) {
  CReadHL7Table tables;
  LoadTable(tables, "HL7 396\n1:M\nTableEnd\n");
  // Kept to show that the second load neither replaces nor moves the table, so a pointer handed
  // out earlier still leads to it.
  CHL7PresenTable* first = tables.GetTable("396");
  EXPECT_EQ(LoadTable(tables, "HL7 396\n1:X\n5:Y\nTableEnd\n"), CErrorCode::ms_RETURN_NO_ERROR);
  EXPECT_EQ(tables.GetTable("396"), first);
  bool found = false;
  EXPECT_EQ(tables.GetEncodeString(1, 396, found), "M");
  // The second text is dropped whole, not merged: even its row 5:Y, which clashes with nothing, is
  // not there.
  EXPECT_EQ(tables.GetEncodeValue("Y", 396, found), 0u);
  EXPECT_EQ(tables.GetTableCount(), 1u);
}

TEST(HL7Tables, FolderWalk) {
  quvo_test::TempRoot root;
  root.Write(std::string(kFolder) + "/sex", "HL7 1\n1:M\n2:F\nTableEnd\n");
  // The table in it is well formed, so the missing 999 below can only come from the file's being
  // passed over.
  root.Write(std::string(kFolder) + "/.hidden", "HL7 999\n1:Z\nTableEnd\n");
  root.Write(std::string(kFolder) + "/broken", "USER 0\n1:Q\nTableEnd\n");
  root.Write(std::string(kFolder) + "/iso", "ISO 0\n0x10:DEU\nTableEnd\n");
  CReadHL7Table tables;
  // A file with a bad header ("broken") adds no table but does not stop the walk or spoil its
  // result. Of the four files "sex" and "iso" count, under the keys of their headers and not their
  // file names.
  EXPECT_EQ(tables.ReadTable(), CErrorCode::ms_RETURN_NO_ERROR);
  EXPECT_EQ(tables.GetTableCount(), 2u);
  EXPECT_NE(tables.GetTable("1"), nullptr);
  EXPECT_NE(tables.GetTable("ISO"), nullptr);
  EXPECT_EQ(tables.GetTable("999"), nullptr);

  // A second file for a loaded key, read on the next export, changes nothing.
  root.Write(std::string(kFolder) + "/sex2", "HL7 1\n1:X\nTableEnd\n");
  EXPECT_EQ(tables.ReadTable(), CErrorCode::ms_RETURN_NO_ERROR);
  bool found = false;
  EXPECT_EQ(tables.GetEncodeString(1, 1, found), "M");
  EXPECT_EQ(tables.GetTableCount(), 2u);

  // A listed file that cannot be opened stops the walk with its code.
  ASSERT_EQ(::symlink("/nonexistent/table", root.Path(std::string(kFolder) + "/dangling").c_str()), 0);
  EXPECT_EQ(tables.ReadTable(), CErrorCode::ms_ERROR_HL7_OPEN_FILE);
  // Tables loaded before the walk stopped stay usable.
  EXPECT_NE(tables.GetTable("1"), nullptr);

  // No folder at all: nothing to read.
  CReadHL7Table other;
  EXPECT_EQ(other.ReadTable("/home/quvo/no/such/folder"), CErrorCode::ms_RETURN_NO_ERROR);
}

// Takes a path on the host, not one inside the root, and sets access and modification time alike.
// ASSERT_EQ needs a void function and leaves only this helper, so after a failure the calling test
// runs on.
void SetMtime(const std::string& hostPath, time_t sec, long nsec) {
  struct timespec times[2] = {{sec, nsec}, {sec, nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, hostPath.c_str(), times, 0), 0) << hostPath;
}

// Every read of the folder looks at every file again: a file changed since the
// last read is read anew (in size, time or inode), and what it now says is
// added as a first read would add it. A loaded key still keeps its table.
TEST(HL7Tables, AChangedTableFileIsReadAgain) {
  quvo_test::TempRoot root;
  const std::string sex = root.Path(std::string(kFolder) + "/sex");
  const std::string bad = root.Path(std::string(kFolder) + "/bad");
  // An hour back, in whole seconds, so that exactly the same time can be put on a file again after
  // it is rewritten.
  const time_t old = std::time(nullptr) - 3600;
  root.Write(std::string(kFolder) + "/sex", "HL7 1\n1:M\n2:F\nTableEnd\n");
  root.Write(std::string(kFolder) + "/bad", "USER 0\n1:Q\nTableEnd\n");
  SetMtime(sex, old, 0);
  SetMtime(bad, old, 0);
  CReadHL7Table tables;
  EXPECT_EQ(tables.ReadTable(), CErrorCode::ms_RETURN_NO_ERROR);
  EXPECT_EQ(tables.ReadTable(), CErrorCode::ms_RETURN_NO_ERROR);
  EXPECT_EQ(tables.GetTableCount(), 1u);

  // Same size and time, in place: a table under a new key.
  root.Write(std::string(kFolder) + "/sex", "HL7 2\n1:X\n2:F\nTableEnd\n");
  // The new text is as long as the old one, so with the time put back a check of size and
  // modification time alone would miss the change. The inode's change time, which utimensat cannot
  // set, still moves.
  SetMtime(sex, old, 0);
  EXPECT_EQ(tables.ReadTable(), CErrorCode::ms_RETURN_NO_ERROR);
  bool found = false;
  EXPECT_EQ(tables.GetEncodeString(1, 2, found), "X");
  EXPECT_EQ(tables.GetEncodeString(1, 1, found), "M") << "a loaded key keeps its table";

  // Same size and time, another inode: the header mended.
  {
    // Written beside the old file and renamed over it, which gives the path a new inode. The
    // rename has to come before the next walk, which would otherwise find the ".new" file as well.
    const std::string temp = bad + ".new";
    FILE* f = std::fopen(temp.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("USER 7\n1:Q\nTableEnd\n", f);
    std::fclose(f);
    ASSERT_EQ(std::rename(temp.c_str(), bad.c_str()), 0);
    SetMtime(bad, old, 0);
  }
  EXPECT_EQ(tables.ReadTable(), CErrorCode::ms_RETURN_NO_ERROR);
  // A file once refused for its header is not written off: its table is added as soon as the
  // header reads well.
  EXPECT_EQ(tables.GetEncodeString(1, 7, found), "Q");

  // Another size and time.
  root.Write(std::string(kFolder) + "/sex", "HL7 3\n1:M\nTableEnd\n");
  SetMtime(sex, old + 5, 0);
  EXPECT_EQ(tables.ReadTable(), CErrorCode::ms_RETURN_NO_ERROR);
  EXPECT_EQ(tables.GetEncodeString(1, 3, found), "M");
  // The keys are 1, 2, 7 and 3. Three of them came from "sex" at different times, and none went
  // when the file stopped naming it.
  EXPECT_EQ(tables.GetTableCount(), 4u);

  // A file that can no longer be opened still stops the walk with its code.
  ASSERT_EQ(std::remove(sex.c_str()), 0);
  ASSERT_EQ(::symlink("/nonexistent/table", sex.c_str()), 0);
  EXPECT_EQ(tables.ReadTable(), CErrorCode::ms_ERROR_HL7_OPEN_FILE);
  // The error comes back on each walk while the file cannot be opened, not just on the first.
  EXPECT_EQ(tables.ReadTable(), CErrorCode::ms_ERROR_HL7_OPEN_FILE);
}

TEST(HL7Tables, FolderBeyondFiftyFilesIsBounded) {
  quvo_test::TempRoot root;
  // Each file has a key of its own, so the number of tables equals the number of files read.
  for (int i = 1; i <= 53; ++i)
    root.Write(std::string(kFolder) + "/t" + std::to_string(i), "HL7 " + std::to_string(i) + "\n1:A\nTableEnd\n");
  char* names[CReadHL7Table::ms_MaxTableFiles];
  // Starts at -1 so that a count never filled in cannot pass for an empty folder.
  int count = -1;
  testing::internal::CaptureStderr();
  CReadHL7Table::GetDirectoryFilename(kFolder, names, &count);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count, 50);
  // The names belong to the caller and are released with free(). Only the first count entries may
  // be touched, as the array starts out uninitialised.
  for (int i = 0; i < count; ++i) free(names[i]);
  EXPECT_NE(err.find("more than 50 files"), std::string::npos) << err;
  CReadHL7Table tables;
  // Captured only to keep the warning out of the test's output. Files past the bound are left out
  // without an error: 53 files, 50 tables.
  testing::internal::CaptureStderr();
  EXPECT_EQ(tables.ReadTable(), CErrorCode::ms_RETURN_NO_ERROR);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(tables.GetTableCount(), 50u);
}

TEST(HL7Tables, ShippedTables) {
  // No table is written in this test: both come with a root made with true.
  quvo_test::TempRoot root(true);
  CReadHL7Table tables;
  testing::internal::CaptureStderr();
  EXPECT_EQ(tables.ReadTable(), CErrorCode::ms_RETURN_NO_ERROR);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(tables.GetTableCount(), 2u);
  const std::pair<unsigned long, const char*> processing[] = {
      {CTagValue::ms_TAG_HL7_PROCESS_DEBUG, "D"},
      {CTagValue::ms_TAG_HL7_PROCESS_PRODUCT, "P"},
      {CTagValue::ms_TAG_HL7_PROCESS_TRAINING, "T"}};
  bool found = false;
  for (const auto& p : processing) {
    EXPECT_EQ(tables.GetEncodeString(p.first, 103, found), p.second);
    EXPECT_TRUE(found);
  }
  // The order matters: entry i must be the code of ms_TAG_HL7_ACK_CODE_AA + i, so "CR" at 5 stands
  // for AA + 5.
  const char* acks[] = {"AA", "AE", "AR", "CA", "CE", "CR"};
  for (unsigned long i = 0; i < 6; ++i) {
    EXPECT_EQ(tables.GetEncodeString(CTagValue::ms_TAG_HL7_ACK_CODE_AA + i, 8, found), acks[i]);
    EXPECT_TRUE(found);
    EXPECT_EQ(tables.GetEncodeValue(acks[i], 8, found), CTagValue::ms_TAG_HL7_ACK_CODE_AA + i);
  }
  // The loop checks only offsets from AA. This pins the number itself: with CR five above it, AA
  // is 0x7DC0000.
  EXPECT_EQ(CTagValue::ms_TAG_HL7_ACK_CODE_CR, 0x7DC0005u);
}

TEST(HL7Facilitate, SimpleDataTypesAreFragmentsOfTheList) {
  // The check is a search for the text anywhere in a blank-separated list, so true does not prove
  // a whole type name: "S" passes as a part of "ST", and "" is found in any text.
  const std::pair<const char*, bool> cases[] = {
      // Fragments spanning a blank count too ("T T" of "ST TN"); "T S" stands
      // nowhere in the list, so it is not simple.
      {"ST", true}, {"TS", true}, {"WILDCARD", true}, {"S", true}, {"T T", true}, {"", true},
      {"T S", false}, {"T", true}, {"ST TN TM", true},
      {"CM", true}, {"TX", true}, {"CE", false}, {"XPN", false}, {"EI", false}, {"HD", false},
      {"MSG", false}, {"PT", false}};
  for (const auto& c : cases) EXPECT_EQ(CHL7Facilitate::IsSimpleDataType(c.first), c.second) << c.first;
  // Null is answered with false, unlike the empty string.
  EXPECT_FALSE(CHL7Facilitate::IsSimpleDataType(nullptr));
  // Both names have one value, so a caller cannot tell the two errors apart by the code.
  EXPECT_EQ(CErrorCode::ms_ERROR_HL7_INIT, CErrorCode::ms_ERROR_HL7_UNKNOWN);
  EXPECT_EQ(CErrorCode::ms_ERROR_HL7_INIT, 0x10000u);
}

TEST(HL7Facilitate, TextUtilities) {
  // After "HL7" at most four leading zeros go: "0396" gives "396", "0000" gives nothing, and
  // "00000" keeps its fifth zero.
  const std::pair<const char*, const char*> tables[] = {
      {"HL70396", "396"}, {"HL70001", "1"}, {"HL70000", ""}, {"HL712345", "12345"}, {"HL7", ""}, {"HL700000", "0"}};
  for (const auto& t : tables) {
    // The "k" shows that the key is appended to what the string already holds, so a caller who
    // wants the key alone must pass an empty one.
    std::string in = t.first, out = "k";
    EXPECT_TRUE(CHL7Facilitate::ExtractTable(in, out));
    EXPECT_EQ(out, std::string("k") + t.second) << t.first;
  }
  std::string s;
  CHL7Facilitate::GetStringFromNum(396, s);
  EXPECT_EQ(s, "396");
  const char* text = "a|b|c";
  EXPECT_EQ(CHL7Facilitate::Find(text, text + 4, '|'), 2);
  // With its ends swapped the range counts as empty and gives 0.
  EXPECT_EQ(CHL7Facilitate::Find(text + 4, text, '|'), 0);
  char buf[8];
  CHL7Facilitate::GetcStrFromInt(-42, buf);
  EXPECT_STREQ(buf, "-42");
  std::string num = "123abc";
  unsigned long u = 0;
  int i = 0;
  // Reading stops at the first character that is no digit, so "123abc" gives 123. The type of the
  // first argument picks the type of the result.
  EXPECT_EQ(CHL7Facilitate::GetIntFromString(u, num), 123u);
  EXPECT_EQ(CHL7Facilitate::GetIntFromString(i, num), 123);
}

TEST(HL7Facilitate, CurrentDateTimePadsEveryPart) {
  struct tm t = {};
  // tm_year counts from 1900 and tm_mon from 0, so the 2 below is March and prints as "03".
  t.tm_year = 2026 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 8;
  t.tm_min = 4;
  t.tm_sec = 9;
  // Lets mktime decide whether summer time applies. It reads the parts as local time, so the
  // expected text holds in any time zone where the function also prints local time.
  t.tm_isdst = -1;
  host::Clock::Freeze(std::mktime(&t));
  std::string now;
  CHL7Facilitate::GetCurrentDateTime(now);
  // The clock is shared by the whole program, so it must run again before other tests ask for the
  // time.
  host::Clock::Reset();
  EXPECT_EQ(now, "20260305080409");
}

TEST(HL7Facilitate, IsoStringFromTheNamedTable) {
  // GetISOString is given no reader and looks in this shared one, so it is emptied first, lest
  // tables from another test answer, and again at the end.
  CReadHL7Table* tables = CReadHL7Table::GetInstance();
  tables->ClearTables();
  // Holds text beforehand to show that a lookup without an ISO table empties the string instead of
  // leaving it alone.
  std::string out = "x";
  CHL7Facilitate::GetISOString(0x10, out);
  EXPECT_EQ(out, "");
  LoadTable(*tables, "ISO 0\n0x10:DEU\nTableEnd\n");
  CHL7Facilitate::GetISOString(0x10, out);
  EXPECT_EQ(out, "DEU");
  CHL7Facilitate::GetISOString(0x11, out);
  EXPECT_EQ(out, "");
  tables->ClearTables();
}

}  // namespace
