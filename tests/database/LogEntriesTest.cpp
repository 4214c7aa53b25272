// Entries of the error and event logs on a real database: accession
// numbering, the late report of a previous entry, the error grading and the
// recent-error window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CYozSingleton.h"
#include "ErrorDatabase.h"
#include "HostClock.h"
#include "HostFile.h"
#include "LocalInstant.h"
#include "NoteDatabase.h"
#include "StoreFixture.h"
#include "XmlDocuments.h"

namespace {

using quvo_test::InChild;

// The stores with their report step watched.
struct SeenNote : database::NoteDatabase {
  std::vector<std::string> reports;
  // Replaces the store's own report step: the accession is noted in call order and 0 is returned,
  // so no report file comes from here. Note_insert is called without an object, yet the tests
  // expect its reports in their local SeenNote, so that object has to exist before the insert.
  int export_insert_data(std::string accession) override {
    reports.push_back(accession);
    return 0;
  }
};
struct SeenError : database::ErrorDatabase {
  std::vector<std::string> reports;
  int export_insert_data(std::string accession) override {
    reports.push_back(accession);
    return 0;
  }
};

class LogEntriesTest : public quvo_test::RootTest {
 protected:
  // Each file is staged under etc first, because the copy written to data is read back from there.
  // RecentErrorsTest inherits this setup.
  void SetUp() override {
    for (const char* f : {"TempData", "SampleData"}) {
      const std::string etc = std::string("/home/quvo/etc/") + f + ".xml";
      root_.Stage(etc);
      root_.Write(std::string("/home/quvo/data/") + f + ".xml", root_.Read(etc));
    }
  }
};

// A failed ASSERT in this helper returns only from the helper; the calling test goes on, with the
// failure recorded.
void SetCounter(const char* key, int a) {
  auto* sample = YOZ::CYozSingleton<SampleData>::Instance();
  ASSERT_TRUE(sample->SetNumericalNodeValue<int>(key, a));
}
// Starts at -1, so a read that leaves the variable untouched cannot pass for one of the expected
// counters.
int Counter(const char* key) {
  int a = -1;
  YOZ::CYozSingleton<SampleData>::Instance()->GetNumericalNodeValue<int>(key, a);
  return a;
}
void Stage(const std::string& key, const std::string& value) {
  ASSERT_TRUE(YOZ::CYozSingleton<TempData>::Instance()->SetStringNodeValue(key, value));
}
// Rowid order is the order of insertion here, so back() is the newest entry whatever its
// accession.
std::vector<std::string> Accessions(const std::string& table) {
  std::vector<std::string> out;
  YOZ::CSqlite3Table t = objDB.QuerySQL(("SELECT Accession FROM " + table + " ORDER BY rowid").c_str());
  for (int r = 0; r < t.GetRowCount(); ++r) {
    t.GoRow(r);
    out.push_back(t.GetStringValue(0));
  }
  return out;
}

TEST_F(LogEntriesTest, LaggingCounterJumpsPastTheTableMaximum) {
  InChild([] {
    store_test::OpenDb();
    SeenNote note;
    SeenError error;
    for (int i = 0; i < 2; ++i) {
      const std::string table = i == 0 ? "NoteDB" : "ErrorDB";
      ASSERT_EQ(note.creat_table(table), 0);
      // The fourth value is the accession. The maximum, 25, is deliberately not in the last row,
      // and compared as text "3" would rank above "25", so the expected 26 needs a numeric maximum
      // over the whole table.
      store_test::Seed(table, {{"2026-03-10 09:00:00", "x", "1", "25"}, {"2026-03-10 09:00:01", "x", "1", "3"}});
    }
    // The counter holds the next accession to give out. At 20 it lags behind the stored 25, so the
    // entry gets 25 + 1 = 26 and the counter moves to 27. The previous report is still looked for
    // by the old counter, 20 - 1 = 19, not by the table's maximum.
    SetCounter("Accession|Note", 20);
    SetCounter("Accession|Error", 20);
    Stage("NoteDB|Date", "2026-03-10 10:00:00");
    Stage("NoteDB|OperatorID", "op1");
    Stage("NoteDB|Event", "2");
    database::NoteDatabase::Note_insert();
    EXPECT_EQ(Accessions("NoteDB").back(), "26");
    EXPECT_EQ(Counter("Accession|Note"), 27);
    // Report 19 is missing: it is asked for first, then the new entry's.
    EXPECT_EQ(note.reports, (std::vector<std::string>{"19", "26"}));
    YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT Date, OperatorID, Event FROM NoteDB WHERE Accession = '26'");
    ASSERT_EQ(t.GetRowCount(), 1);
    t.GoRow(0);
    EXPECT_STREQ(t.GetStringValue(1), "op1");
    EXPECT_STREQ(t.GetStringValue(2), "2");

    // One error frame of three codes: three consecutive accessions.
    for (const char* code : {"2051", "2070", "5008"}) {
      Stage("ErrorDB|Date", "2026-03-10 10:00:00");
      Stage("ErrorDB|Code", code);
      Stage("ErrorDB|Level", "1");
      // The first insert jumps from 20 to 26; the next two find the counter already ahead of the
      // table and take 27 and 28, which leaves it at 29.
      database::ErrorDatabase::Error_insert();
    }
    const std::vector<std::string> a = Accessions("ErrorDB");
    EXPECT_EQ(std::vector<std::string>(a.end() - 3, a.end()), (std::vector<std::string>{"26", "27", "28"}));
    EXPECT_EQ(Counter("Accession|Error"), 29);
  });
}

TEST_F(LogEntriesTest, PreviousReportIsWrittenOnlyWhenNeitherFormExists) {
  struct Case {
    // nullptr means that no file is written, so entry 6 is reported before entry 7.
    const char* present;  // a report file of entry 6, or nothing
    std::vector<std::string> reports;
  };
  // One root for all: the case without a file comes first.
  const std::vector<Case> cases = {
      {nullptr, {"6", "7"}},
      {"/home/quvo/database/NoteReport/NoteReport_6.xml.gz", {"7"}},
  };
  for (const Case& c : cases) {
    InChild([&] {
      store_test::OpenDb();
      // Removes the entry 7 that an earlier case may have left; with it in the table, the counter
      // of 7 would lag and the new entry would not be 7.
      objDB.ExecSQL("DROP TABLE IF EXISTS NoteDB");
      if (c.present) {
        host::MkdirP("/home/quvo/database/NoteReport");
        // The content is no real gzip data: the expected result depends on the file being present,
        // not on what it holds.
        ASSERT_TRUE(host::WriteFileAtomic(c.present, "x"));
      }
      SeenNote note;
      SetCounter("Accession|Note", 7);
      Stage("NoteDB|Date", "2026-03-10 10:00:00");
      database::NoteDatabase::Note_insert();
      EXPECT_EQ(note.reports, c.reports) << (c.present ? c.present : "none");
      EXPECT_EQ(Accessions("NoteDB"), (std::vector<std::string>{"7"}));
    });
  }
}

TEST_F(LogEntriesTest, NoteDelDbDropsTheTableAndTheNextEntryMakesIt) {
  InChild([] {
    store_test::OpenDb();
    SeenNote note;
    // Dropping the table does not reset this counter: the first entry takes 1, and the one after
    // the drop takes 2.
    SetCounter("Accession|Note", 1);
    database::NoteDatabase::Note_insert();
    ASSERT_EQ(store_test::Count("NoteDB"), 1);
    database::NoteDatabase::Note_delDB();
    // Count gives -1 for a table that does not exist, which keeps it apart from an empty one.
    EXPECT_EQ(store_test::Count("NoteDB"), -1);
    database::NoteDatabase::Note_insert();
    EXPECT_EQ(Accessions("NoteDB"), (std::vector<std::string>{"2"}));
  });
}

// 2000 itself is graded unreduced, as 3. Above it 2000 comes off first: 2001 leaves 1 and grades
// 1, 2500 leaves 500 and grades 2, 3001 leaves 1001 and grades 3.
TEST(ErrorLevelTest, GradesByTheRemainderAfter2000) {
  const std::vector<std::pair<unsigned int, unsigned int>> cases = {
      {0, 1},    {499, 1},  {500, 2},  {999, 2},  {1000, 3}, {2000, 3},
      {2001, 1}, {2500, 2}, {2600, 2}, {3001, 3}, {5008, 3}, {7001, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(database::ErrorLevel(c.first), c.second) << c.first;
}

class RecentErrorsTest : public LogEntriesTest {
 protected:
  // Runs body with the clock at 10:05:00, the error log seeded and the last
  // error staged at the given time.
  template <typename F>
  void With(const std::vector<std::vector<std::string>>& rows, const char* staged, F body) {
    InChild([&] {
      // The age of the staged error is measured against this fixed time: 10:04:00 is one minute
      // old and accepted, 10:00:00 is five minutes old and yields nothing.
      host::Clock::Freeze(quvo_test::LocalInstant(2026, 3, 10, 10, 5, 0));
      store_test::OpenDb();
      SeenError error;
      objDB.ExecSQL("DROP TABLE IF EXISTS ErrorDB");
      ASSERT_EQ(error.creat_table("ErrorDB"), 0);
      store_test::Seed("ErrorDB", rows);
      Stage("ErrorDB|Date", staged);
      // Runs while the store object is still alive and after the rows and the date are in place,
      // since GetErrorInfos depends on both.
      body();
    });
  }
};

std::vector<std::string> Codes(int mode) {
  // The list starts with an entry of code "0", so each result also shows that GetErrorInfos
  // appends and leaves existing entries alone.
  std::vector<database::Errordata> list = {{"kept", "0"}};
  database::ErrorDatabase::GetErrorInfos(mode, list);
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.code);
  return out;
}

TEST_F(RecentErrorsTest, WindowIsThreeMinutesUpToTheStagedError) {
  With(
      {
          {"2026-03-10 10:01:00", "101", "1", "1"},  // exactly 3 minutes before: outside
          {"2026-03-10 10:01:01", "102", "2", "2"},  // 2:59 before: inside
          {"2026-03-10 10:03:00", "103", "1", "3"},
          {"2026-03-10 10:02:00", "104", "1", "4"},
          {"2026-03-10 10:04:00", "105", "3", "5"},
          {"2026-03-10 10:04:01", "106", "1", "6"},  // after the staged error
      },
      "2026-03-10 10:04:00", [] {
        // The codes come in table order, not by time: 103 from 10:03:00 stands before 104 from
        // 10:02:00.
        EXPECT_EQ(Codes(0), (std::vector<std::string>{"0", "102", "103", "104", "105"}));
        // Mode 1 gives a single level 1 error: 103, and not the older 104, which is level 1 too.
        EXPECT_EQ(Codes(1), (std::vector<std::string>{"0", "103"}));
      });
}

TEST_F(RecentErrorsTest, NothingForOnlyLevelTwoInModeOneOrAnOldError) {
  With({{"2026-03-10 10:04:00", "600", "2", "1"}, {"2026-03-10 10:03:00", "1200", "3", "2"}},
       "2026-03-10 10:04:00", [] {
         // Both rows lie inside the window, but neither level 2 nor level 3 counts in mode 1. Mode
         // 0 takes both, which makes three with the kept entry.
         EXPECT_EQ(Codes(1), (std::vector<std::string>{"0"}));
         EXPECT_EQ(Codes(0).size(), 3u);
       });
  // Staged five minutes ago: over four minutes old.
  With({{"2026-03-10 10:00:00", "100", "1", "1"}}, "2026-03-10 10:00:00",
       [] { EXPECT_EQ(Codes(0), (std::vector<std::string>{"0"})); });
  // Nothing staged.
  With({{"2026-03-10 10:04:00", "100", "1", "1"}}, "", [] { EXPECT_EQ(Codes(0), (std::vector<std::string>{"0"})); });
}

}  // namespace
