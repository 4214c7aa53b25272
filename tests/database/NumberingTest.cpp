// The day's sample numbering over PatientInforDB, with the clock at a fixed
// local time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostClock.h"
#include "HostFault.h"
#include "LocalInstant.h"
#include "PatientDatDatabase.h"
#include "StoreFixture.h"

namespace {

using database::PatientDatDatabase;
using quvo_test::InChild;

struct Stored {
  std::string date;
  std::string id;
};

// PatientInforDB rows with accessions 1, 2, ... in the given order.
void Store(const std::vector<Stored>& rows) {
  std::vector<std::vector<std::string>> out;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::vector<std::string> row(61, "NUL");
    row[0] = rows[i].date;
    row[1] = std::to_string(i + 1);
    row[3] = rows[i].id;
    out.push_back(row);
  }
  store_test::Seed("PatientInforDB", out);
}

class NumberingTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    root_.Stage("/home/quvo/etc/TempData.xml");
    root_.Write("/home/quvo/data/TempData.xml", root_.Read("/home/quvo/etc/TempData.xml"));
  }
  // Runs body in a child with the clock at 2025-06-10 12:00:00 and an empty
  // PatientInforDB.
  template <typename F>
  void AtTheDay(F body) {
    InChild([&] {
      host::Clock::Freeze(quvo_test::LocalInstant(2025, 6, 10, 12, 0, 0));
      store_test::OpenDb();
      objDB.ExecSQL("DROP TABLE IF EXISTS PatientInforDB");
      PatientDatDatabase store;
      ASSERT_EQ(store.creat_table("PatientInforDB"), 0);
      body();
    });
  }
};

const char kToday[] = "2025-06-10 09:00:00";

TEST_F(NumberingTest, ProposalsFollowTheNewestRecordAndSkipStoredNumbers) {
  struct Case {
    const char* name;
    std::vector<Stored> rows;
    const char* last;
    const char* next;
  };
  const std::vector<Case> cases = {
      {"no record today", {{"2025-06-09 09:00:00", "20250609004"}}, "20250610000", "20250610001"},
      {"only 999 stored", {{kToday, "20250610999"}}, "20250610999", "20250610001"},
      {"newest of another day, 001 and 002 stored",
       {{kToday, "20250610001"}, {kToday, "20250610002"}, {kToday, "20250609005"}},
       "20250610000",
       "20250610003"},
      {"newest is a typed ID", {{kToday, "20250610001"}, {kToday, "ABC"}}, "20250610000", "20250610002"},
      {"free after the newest",
       {{kToday, "20250610001"}, {kToday, "20250610002"}, {kToday, "20250610003"}, {kToday, "20250610004"},
        {kToday, "20250610007"}, {kToday, "20250610005"}},
       "20250610005",
       "20250610006"},
      {"newest 007", {{kToday, "20250610005"}, {kToday, "20250610006"}, {kToday, "20250610007"}},
       "20250610007", "20250610008"},
      {"last hour of the year counts", {{"2025-12-31 23:59:59", "20250610001"}}, "20250610001", "20250610002"},
      {"next year does not", {{"2026-01-01 00:00:00", "20250610004"}}, "20250610000", "20250610001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AtTheDay([&] {
      Store(c.rows);
      EXPECT_EQ(PatientDatDatabase::Get_Last_SampleID("2025-06-10"), c.last);
      EXPECT_EQ(PatientDatDatabase::Get_Current_SampleID(), c.next);
      // The sample workflow's call form with a text reaches the same one.
      EXPECT_EQ(PatientDatDatabase::Get_Current_SampleID(""), c.next);
    });
  }
}

TEST_F(NumberingTest, AFullDayProposesZero) {
  AtTheDay([] {
    std::vector<Stored> rows;
    char id[16];
    for (int n = 1; n <= 999; ++n) {
      std::snprintf(id, sizeof id, "20250610%03d", n);
      rows.push_back({kToday, id});
    }
    Store(rows);
    EXPECT_EQ(PatientDatDatabase::Get_Current_SampleID(), "20250610000");
    EXPECT_EQ(PatientDatDatabase::Get_Today_IDNum(), 999);
  });
}

TEST_F(NumberingTest, TodayCountsOnlyTodayAndIdsCompareExactly) {
  AtTheDay([] {
    Store({{"2025-06-10 00:00:00", "2025'0610"},
           {"2025-06-10 23:59:59", "a\"b"},
           {"2025-06-11 00:00:00", "20250610001"},
           {"2025-06-09 23:59:59", "x"}});
    EXPECT_EQ(PatientDatDatabase::Get_Today_IDNum(), 2);
    EXPECT_EQ(PatientDatDatabase::JudgeSampleIDExsit("2025'0610"), 1);
    EXPECT_EQ(PatientDatDatabase::JudgeSampleIDExsit("2025"), 0);
    EXPECT_EQ(PatientDatDatabase::JudgeSampleIDExsit("a\"b"), 1);
    EXPECT_EQ(PatientDatDatabase::JudgeSampleIDExsit("x' OR '1'='1"), 0);
    EXPECT_EQ(PatientDatDatabase::JudgeSampleIDExsit("SampleIDResult"), 0);
  });
}

// A read of the stored IDs that fails is never "not taken": the check answers
// -1 and no number is proposed, whichever of the proposal's reads fails.
TEST_F(NumberingTest, AnUnreadableStoreTakesNoSampleID) {
  AtTheDay([] {
    // The newest record carries 001, so 002 is looked up, found and the list
    // read for the next free number: three reads.
    Store({{kToday, "20250610002"}, {kToday, "20250610001"}});
    bool read = false;
    EXPECT_EQ(PatientDatDatabase::Get_Current_SampleID("", &read), "20250610003");
    EXPECT_TRUE(read);
    struct Case {
      const char* name;
      int nth;
    } cases[] = {{"the newest record", 1}, {"the candidate's check", 2}, {"the day's list", 3}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      host::fault::Arm("record-read", c.nth);
      read = true;
      EXPECT_EQ(PatientDatDatabase::Get_Current_SampleID("", &read), "20250610000");
      EXPECT_FALSE(read);
      host::fault::Clear();
    }
    for (const char* id : {"20250610001", "20250610009"}) {
      SCOPED_TRACE(id);
      host::fault::Arm("record-read", 1);
      EXPECT_EQ(PatientDatDatabase::JudgeSampleIDExsit(id), -1);
      host::fault::Clear();
    }
    EXPECT_EQ(PatientDatDatabase::JudgeSampleIDExsit("20250610001"), 1);
    EXPECT_EQ(PatientDatDatabase::JudgeSampleIDExsit("20250610009"), 0);
    // A table not made yet is no failed read: it holds no ID.
    ASSERT_EQ(objDB.ExecSQL("DROP TABLE PatientInforDB"), 0);
    EXPECT_EQ(PatientDatDatabase::JudgeSampleIDExsit("20250610001"), 0);
    EXPECT_EQ(PatientDatDatabase::Get_Current_SampleID("", &read), "20250610001");
    EXPECT_TRUE(read);
  });
}

}  // namespace
