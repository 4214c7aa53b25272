// Date-time texts on the one clock: the month-before bound, minute
// subtraction, the display date format and back, the system ID.
#include <gtest/gtest.h>

#include <string>

#include "CYozSingleton.h"
#include "HostClock.h"
#include "InChild.h"
#include "LocalInstant.h"
#include "MeasureCommon.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

namespace {

using quvo_test::InChild;
using quvo_test::LocalInstant;

class TimeHelpersTest : public quvo_test::RootTest {
 protected:
  // The document is written before any test asks for the settings. Option 3 is an extra format
  // with weekday and month names, used to leave the three numeric formats.
  void SetUp() override {
    root_.Write("/home/quvo/data/SysSetup.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<SysSetup>"
                "<SystemInfor><SystemID>Q73-0042</SystemID></SystemInfor>"
                "<System><TimeFormat CurrentOption=\"0\"><Opt0>%Y-%m-%d</Opt0><Opt1>%m-%d-%Y</Opt1>"
                "<Opt2>%d-%m-%Y</Opt2><Opt3>%a %d %B %Y</Opt3></TimeFormat></System></SysSetup>\n");
  }
  // The clock tests freeze a process-wide clock in the test process itself, not in a child, so it
  // has to be released before the next test runs.
  void TearDown() override { host::Clock::Reset(); }
};

// The index counts from zero, so 3 chooses Opt3. It changes the singleton, which is why the
// callers run inside InChild.
void SetFormat(int option) { YOZ::CYozSingleton<SysSetup>::Instance()->SetCurOptIndex("System|TimeFormat", option); }

// The result is the same day and time in the month before, cut to that month's last day, not a
// fixed number of days back. March 31, 2032 gives February 29, and March 30, 2100 gives February
// 28, as 2100 is no leap year. January steps back into December of the year before.
TEST_F(TimeHelpersTest, OneMonthBefore) {
  struct {
    int y, m, d;
    const char* expected;
  } cases[] = {
      {2027, 1, 15, "2026-12-15 08:09:10"}, {2032, 3, 31, "2032-02-29 08:09:10"},
      {2028, 3, 30, "2028-02-29 08:09:10"}, {2027, 3, 29, "2027-02-28 08:09:10"},
      {2100, 3, 30, "2100-02-28 08:09:10"}, {2000, 3, 30, "2000-02-29 08:09:10"},
      {2026, 3, 28, "2026-02-28 08:09:10"}, {2026, 5, 31, "2026-04-30 08:09:10"},
      {2026, 8, 31, "2026-07-31 08:09:10"}, {2026, 7, 31, "2026-06-30 08:09:10"},
      {2026, 10, 30, "2026-09-30 08:09:10"}, {2026, 12, 31, "2026-11-30 08:09:10"},
  };
  for (const auto& c : cases) {
    host::Clock::Freeze(LocalInstant(c.y, c.m, c.d, 8, 9, 10));
    EXPECT_EQ(get_last_month_time(), c.expected) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST_F(TimeHelpersTest, StoredFormsOfNow) {
  host::Clock::Freeze(LocalInstant(2026, 12, 20, 9, 5, 3));
  EXPECT_EQ(get_current_time(), "2026-12-20 09:05:03");
  EXPECT_EQ(GetCurrentDay(), "2026-12-20");
}

// Two minutes past midnight on January 1 less 3 minutes crosses the day, month and year. 24 * 60 =
// 1440 minutes before March 1, 2028 lands on the leap day, a negative count moves forward, and a
// text that is no date gives an empty text.
TEST_F(TimeHelpersTest, SubtractingMinutes) {
  std::string text = "2026-01-01 00:02:00";
  EXPECT_EQ(GetSubtractionTime(text, 3), "2025-12-31 23:59:00");
  text = "2028-03-01 00:30:00";
  EXPECT_EQ(GetSubtractionTime(text, 24 * 60), "2028-02-29 00:30:00");
  text = "2026-06-10 12:00:00";
  EXPECT_EQ(GetSubtractionTime(text, -90), "2026-06-10 13:30:00");
  text = "not a date";
  EXPECT_EQ(GetSubtractionTime(text, 3), "");
}

TEST_F(TimeHelpersTest, DisplayFormatAndBack) {
  InChild([] {
    struct {
      int option;
      const char* shown;
    } cases[] = {
        {0, "2025-02-07 08:09:10"},
        {1, "02-07-2025 08:09:10"},
        {2, "07-02-2025 08:09:10"},
    };
    for (const auto& c : cases) {
      SetFormat(c.option);
      EXPECT_EQ(translate_cur_tmformat("2025-02-07 08:09:10"), c.shown) << c.option;
      // The way back depends on the same option still being current: "02-07-2025" is a valid date
      // with either month or day first, so the text alone cannot tell which is meant.
      EXPECT_EQ(translate_default_tmformat(c.shown), "2025-02-07 08:09:10") << c.option;
    }
    SetFormat(1);
    // A day of 20 cannot be a month, so a mix-up of the two fields shows here, which 02-07 could
    // hide.
    EXPECT_EQ(translate_cur_tmformat("2026-12-20 10:30:00"), "12-20-2026 10:30:00");
    EXPECT_EQ(translate_default_tmformat("12-20-2026 10:30:00"), "2026-12-20 10:30:00");
  });
}

TEST_F(TimeHelpersTest, TextsTheFormatsCannotReadPassUnchanged) {
  InChild([] {
    for (int option : {0, 1, 2}) {
      SetFormat(option);
      EXPECT_EQ(translate_cur_tmformat(""), "") << option;
      EXPECT_EQ(translate_default_tmformat(""), "") << option;
    }
    SetFormat(2);
    // The odd texts are a date without a time, a date without leading zeros, plain junk, and a
    // time without a date. Both directions hand them back as they came rather than emptying them.
    for (const char* odd : {"2025-02-07", "2025-2-7 08:09:10", "junk", " 08:09:10"}) {
      EXPECT_EQ(translate_cur_tmformat(odd), odd);
      EXPECT_EQ(translate_default_tmformat(odd), odd);
    }
  });
}

TEST_F(TimeHelpersTest, OtherFormatsShowTheRealWeekdayAndMonth) {
  InChild([] {
    SetFormat(3);
    // The stored text has no weekday, so "Fri" has to be worked out from the date.
    EXPECT_EQ(translate_cur_tmformat("2025-02-07 08:09:10"), "Fri 07 February 2025 08:09:10");
    // A format whose text would not fit leaves the stored text as it is.
    YOZ::CYozSingleton<SysSetup>::Instance()->SetStringNodeValue("System|TimeFormat|Opt3",
                                                                 std::string(100, 'x') + "%B%B%B%B");
    EXPECT_EQ(translate_cur_tmformat("2025-02-07 08:09:10"), "2025-02-07 08:09:10");
  });
}

TEST_F(TimeHelpersTest, SystemId) {
  InChild([] { EXPECT_EQ(GetSystemID(), "Q73-0042"); });
}

TEST(TimeHelpersNoSettings, DefaultFormatAndEmptySystemId) {
  quvo_test::TempRoot root;
  InChild([] {
    EXPECT_EQ(translate_cur_tmformat("2025-02-07 08:09:10"), "2025-02-07 08:09:10");
    // Without a settings document a year-first text keeps its form, and a day-first text is not
    // turned round but handed back unchanged.
    EXPECT_EQ(translate_default_tmformat("07-02-2025 08:09:10"), "07-02-2025 08:09:10");
    EXPECT_EQ(GetSystemID(), "");
  });
}

}  // namespace
