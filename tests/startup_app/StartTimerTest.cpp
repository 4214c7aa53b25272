// The clock repair of the first start-up step and the one-shot start timer.
#include <gtest/gtest.h>

#include <ctime>

#include "CSqlite3DB.h"
#include "CYozSingleton.h"
#include "HostClock.h"
#include "HostCommand.h"
#include "LocalInstant.h"
#include "ProcessStart.h"
#include "StartupHarness.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

using namespace startup_test;

namespace {

// Checks two start-up steps against a temporary root, a clock that can be frozen and a journal of
// host commands. The fixture starts the shared framework and loads sample state from an XML file
// into the SampleData singleton, which StartTimerCB then acts on. The timer tests call the
// callback directly, then pump the bus on the test thread so that posted messages are delivered.
time_t Local(int y, int mo, int d, int h, int mi, int s) { return quvo_test::LocalInstant(y, mo, d, h, mi, s); }

class StartupSteps : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    StartFramework();
    // The journal outlives a single test, and the clock test compares it whole, so it has to start
    // empty.
    host::CommandSeam::ClearJournal();
  }
  void TearDown() override { host::Clock::Reset(); }
  void SampleState(const char* clean, const char* update, const char* remain, const char* version) {
    std::string doc = std::string("<?xml version=\"1.0\" ?>\n<SampleData><Version>") + version +
                      "</Version><CalibrationInformation><SysCleanFlag>" + clean + "</SysCleanFlag><SysUpdateFlag>" +
                      update + "</SysUpdateFlag><RemainTimesOpen>" + remain +
                      "</RemainTimesOpen></CalibrationInformation></SampleData>\n";
    root_.Write("/home/quvo/data/SampleData.xml", doc);
    YOZ::CYozSingleton<SampleData>::Instance()->LoadFromOtherFile("/home/quvo/data/SampleData.xml");
  }
};

TEST_F(StartupSteps, ClockBefore2012IsSetToJune2012) {
  // The last second before the limit; the loop below starts one second later, at the first time
  // that must be left alone.
  host::Clock::Freeze(Local(2011, 12, 31, 23, 59, 59));
  EXPECT_TRUE(RepairClock());
  EXPECT_EQ(host::Clock::Now(), Local(2012, 6, 1, 0, 0, 0));
  EXPECT_EQ(host::CommandSeam::Journal(), std::vector<std::string>{"date -s \"2012-06-01 00:00:00\""});
  for (time_t t : {Local(2012, 1, 1, 0, 0, 0), Local(2024, 3, 5, 7, 8, 9)}) {
    host::Clock::Freeze(t);
    EXPECT_FALSE(RepairClock());
    EXPECT_EQ(host::Clock::Now(), t);
  }
}

TEST_F(StartupSteps, StartTimerTable) {
  struct {
    const char* clean;
    const char* update;
    const char* remain;
    const char* version;
    const char* posted;
  } table[] = {
      {"1", "0", "0", "1.4", "148, 150, 252, 251"},
      {"1", "1", "0", "1.4", "150, 252, 251"},
      {"1", "1", "0", "1.40", "150, 252, 251"},
      {"1", "1", "2", "1.4", "148, 150, 252, 251"},
      {"1", "1", "0", "1.5", "148, 150, 252, 251"},
      {"0", "0", "0", "1.4", "150, 252, 251"},
      {"0", "1", "0", "1.5", "150, 252, 251"},
  };
  for (const auto& row : table) {
    SampleState(row.clean, row.update, row.remain, row.version);
    Recorder rec({148, 150, 251, 252});
    StartTimerCB(nullptr);
    ASSERT_TRUE(WaitFor([&] { return rec.Count() >= 3; }));
    // The wait ends at three messages; these further six passes of 5 ms let a fourth arrive,
    // whether expected or not.
    Pump(30);
    EXPECT_EQ(rec.Joined(), row.posted) << row.clean << row.update << row.remain << row.version;
  }
}

TEST_F(StartupSteps, StartTimerAddsTheLateCalculatedColumnsOnce) {
  SampleState("0", "0", "0", "1.4");
  objDB.Open(":memory:");
  std::string cols = "Accession TEXT";
  // Accession plus c1 to c46 makes 47 columns, so the two late ones bring the table to 49.
  for (int i = 1; i < 47; ++i) cols += ", c" + std::to_string(i) + " TEXT";
  objDB.ExecSQL(("CREATE TABLE PatientCalculateDB (" + cols + ")").c_str());
  // Inserted before the columns exist, so the values read back are those an old row receives.
  objDB.ExecSQL("INSERT INTO PatientCalculateDB (Accession) VALUES ('1')");
  StartTimerCB(nullptr);
  YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT mOsmResult, mOsmLock FROM PatientCalculateDB");
  ASSERT_EQ(t.GetRowCount(), 1);
  EXPECT_STREQ(t.GetStringValue(0), "-9999.999");
  EXPECT_STREQ(t.GetStringValue(1), "1");
  // A second run must find the columns present and leave the count at 49.
  StartTimerCB(nullptr);
  EXPECT_EQ(objDB.QuerySQL("SELECT * FROM PatientCalculateDB limit 1").GetColCount(), 49);
  Pump(30);
  objDB.Close();
}

}  // namespace
