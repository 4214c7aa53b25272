// Usage and error statistics over the factory document on a frozen clock: the
// run gate (one error per run, measure types, the card-in-use gate), the card
// type buckets and the month and year roll-over. Each case runs in a child
// process on a fresh root (the documents are process-wide singletons).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "BusRecorder.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "DataStatisticsFun.h"
#include "HostFault.h"
#include "HostClock.h"
#include "InChild.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

namespace {

using quvo_test::InChild;

time_t At(int y, int mo, int d, int h, int mi, int s) {
  struct tm t = {};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

YOZ::CXmlEditor* Doc() { return YOZ::CYozSingleton<DataStatistics>::Instance(); }

std::string Text(const std::string& path) {
  std::string v = "(missing)";
  Doc()->GetStringNodeValue(path, v);
  return v;
}

int Num(const std::string& path) {
  int v = -1;
  Doc()->GetNumericalNodeValue<int>(path, v);
  return v;
}

// Reads the saved file again, not the cache.
int Saved(const std::string& path) {
  CXmlConfig file("/home/quvo/data/DataStatistics.xml");
  std::string v;
  if (!file.GetStringNodeValue(path, v)) return -1;
  return std::atoi(v.c_str());
}

void Send(int id, int byte = -1) {
  if (byte < 0) {
    YOZ::CYozMessageCenter::SendMessage(id);
  } else {
    const char b = static_cast<char>(byte);
    YOZ::CYozMessageCenter::SendMessage(id, 1, &b);
  }
}

void Drain() {
  for (int i = 0; i < 5; ++i) YOZ::CYozMessageCenter::DispatchPending();
}

void CardType(int type) {
  auto* s = YOZ::CYozSingleton<SampleData>::Instance();
  s->SetNumericalNodeValue<int>("CartridgeInformation|Type", type);
}

class DataStatisticsTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    root_.Stage("/home/quvo/etc/DataStatistics.xml");
    root_.Write("/home/quvo/data/DataStatistics.xml", root_.Read("/home/quvo/etc/DataStatistics.xml"));
    root_.Write("/home/quvo/data/SampleData.xml",
                "<?xml version=\"1.0\" ?>\n<SampleData><Version>1</Version><CartridgeInformation><Type>1</Type>"
                "</CartridgeInformation></SampleData>\n");
  }
  void TearDown() override { host::Clock::Reset(); }
  // Moves the document's current slots as a test wants them.
  void Slots(const std::string& month, const std::string& month_start, const std::string& year,
             const std::string& year_start) {
    std::string x = root_.Read("/home/quvo/data/DataStatistics.xml");
    auto set = [&](const std::string& open_tag, const std::string& value) {
      const size_t at = x.find(open_tag);
      ASSERT_NE(at, std::string::npos) << open_tag;
      const size_t from = at + open_tag.size();
      const size_t to = x.find('<', from);
      x.replace(from, to - from, value);
    };
    set("<CurrentMonth>", month);
    set("<CurrentYear>", year);
    // The first TimeStart after the slot's own tag.
    for (const auto& kv : {std::make_pair(month, month_start), std::make_pair(year, year_start)}) {
      const size_t slot = x.find("<" + kv.first + ">");
      ASSERT_NE(slot, std::string::npos);
      const size_t ts = x.find("<TimeStart>", slot) + 11;
      x.replace(ts, x.find('<', ts) - ts, kv.second);
    }
    root_.Write("/home/quvo/data/DataStatistics.xml", x);
  }
};

TEST_F(DataStatisticsTest, OneErrorPerCountedRunAndTheCardGate) {
  InChild([] {
    YOZ::YozInit("");
    host::Clock::Freeze(At(2024, 3, 10, 12, 0, 0));
    function::DataStatisticsFun f;
    Send(203);  // before any 202
    Drain();
    EXPECT_EQ(Num("Month1|TotalErr"), 0);
    EXPECT_EQ(Text("Month1|TimeStart"), "0") << "nothing counted: no roll-over either";
    for (int type : {5, 6}) {
      Send(202, type);
      Send(203);
      Send(209);
    }
    Drain();
    EXPECT_EQ(Num("Month1|TotalErr"), 0) << "simulator runs count nothing";
    // Two errors in one run: only the first, with its total and bucket.
    Send(202, 1);
    Send(203);
    Send(207);
    Drain();
    EXPECT_EQ(Num("Month1|PumpCaliErr"), 1);
    EXPECT_EQ(Num("Year1|PumpCaliErr"), 1);
    EXPECT_EQ(Num("Month1|KBAErrorNumber"), 1);
    EXPECT_EQ(Num("Month1|OverAlert"), 0);
    EXPECT_EQ(Num("Month1|TotalErr"), 1);
    EXPECT_EQ(Text("Month1|TimeStart"), "2024-03-10 12:00:00");
    EXPECT_EQ(Text("Year1|TimeStart"), "2024-03-10 12:00:00");
    // 204 with no card in use takes the run's slot: a later 203 counts nothing.
    Send(202, 2);
    Send(204);
    Send(203);
    Drain();
    EXPECT_EQ(Num("Month1|CartridgeCheckErr"), 0);
    EXPECT_EQ(Num("Month1|PumpCaliErr"), 1);
    EXPECT_EQ(Num("Month1|TotalErr"), 1);
    // A used card of type 2, then its eject error: the Other buckets.
    CardType(2);
    Send(213);
    Send(213);
    Send(202, 7);
    Send(211);
    Drain();
    EXPECT_EQ(Num("Month1|UsedCardNumber"), 2);
    EXPECT_EQ(Num("Year1|OtherUsedCardNumber"), 2);
    EXPECT_EQ(Num("Month1|CartAbnormalEject"), 1);
    EXPECT_EQ(Num("Month1|OtherCardErrorNumber"), 0) << "an eject has no card bucket";
    Send(202, 8);
    Send(208);
    Drain();
    EXPECT_EQ(Num("Month1|CaliResultFail"), 1);
    EXPECT_EQ(Num("Month1|OtherCardErrorNumber"), 1);
    EXPECT_EQ(Num("Month1|TotalErr"), 3);
    // Card type buckets of the used-card step.
    struct Case {
      int type;
      const char* counter;
    };
    for (const Case& c : {Case{1, "KBAUsedCardNumber"}, Case{3, "KBCUsedCardNumber"}, Case{8, "KBHUsedCardNumber"},
                          Case{0, "OtherUsedCardNumber"}}) {
      const int before = Num(std::string("Month1|") + c.counter);
      CardType(c.type);
      Send(213);
      Drain();
      EXPECT_EQ(Num(std::string("Month1|") + c.counter), before + 1) << c.type;
    }
    Send(214);
    Send(202, 1);
    Send(211);
    Drain();
    EXPECT_EQ(Num("Month1|CartAbnormalEject"), 1) << "the card was pulled out";
    EXPECT_EQ(Saved("Month1|TotalErr"), 3);
    EXPECT_EQ(Saved("Year1|UsedCardNumber"), 6);
  });
}

TEST_F(DataStatisticsTest, RollOverMovesOneSlotByMonthNumberOnly) {
  Slots("Month3", "2023-06-30 23:59:59", "Year1", "2023-01-01 00:00:00");
  InChild([] {
    YOZ::YozInit("");
    auto* doc = Doc();
    doc->SetNumericalNodeValue<int>("Month4|UsedCardNumber", 9);  // an old count of the ring's next slot
    doc->SetNumericalNodeValue<int>("Year1|UsedCardNumber", 40);
    doc->SaveFile();
    function::DataStatisticsFun f;
    host::Clock::Freeze(At(2023, 7, 1, 0, 0, 5));
    Send(213);
    Drain();
    EXPECT_EQ(Text("CurrentMonth"), "Month4");
    EXPECT_EQ(Text("Month3|TimeEnd"), "2023-07-01 00:00:05");
    EXPECT_EQ(Text("Month4|TimeStart"), "2023-07-01 00:00:05");
    EXPECT_EQ(Text("Year1|TimeEnd"), "2023-07-01 00:00:05");
    EXPECT_EQ(Num("Month4|UsedCardNumber"), 1) << "reset before the count";
    EXPECT_EQ(Num("Year1|UsedCardNumber"), 41);
    EXPECT_EQ(Text("CurrentYear"), "Year1");
    // A year on, the same month number: nothing moves.
    host::Clock::Freeze(At(2024, 7, 15, 9, 0, 0));
    Send(213);
    Drain();
    EXPECT_EQ(Text("CurrentMonth"), "Month4");
    EXPECT_EQ(Num("Month4|UsedCardNumber"), 2);
    // Idle for months: still one slot.
    host::Clock::Freeze(At(2024, 11, 2, 9, 0, 0));
    Send(213);
    Drain();
    EXPECT_EQ(Text("CurrentMonth"), "Month5");
    EXPECT_EQ(Saved("Month5|UsedCardNumber"), 1);
  });
}

TEST_F(DataStatisticsTest, PastTheLastMonthSlotTheRingAndTheYearMoveOn) {
  Slots("Month12", "2023-12-01 08:00:00", "Year2", "2023-01-01 00:00:00");
  InChild([] {
    YOZ::YozInit("");
    function::DataStatisticsFun f;
    host::Clock::Freeze(At(2024, 1, 3, 10, 0, 0));
    Send(202, 1);
    Send(210);
    Drain();
    EXPECT_EQ(Text("CurrentMonth"), "Month1");
    EXPECT_EQ(Text("CurrentYear"), "Year3");
    EXPECT_EQ(Text("Year2|TimeEnd"), "2024-01-03 10:00:00");
    EXPECT_EQ(Text("Year3|TimeStart"), "2024-01-03 10:00:00");
    EXPECT_EQ(Text("Year3|TimeEnd"), "0");
    EXPECT_EQ(Saved("Year3|SampleBubble"), 1);
    EXPECT_EQ(Saved("Month1|SampleBubble"), 1);
    EXPECT_EQ(Saved("Year2|SampleBubble"), 0);
    EXPECT_EQ(Saved("Month1|TotalErr"), 1);
  });
}

TEST_F(DataStatisticsTest, PastTheLastYearSlotTheCountsAreNotStored) {
  Slots("Month12", "2023-12-01 08:00:00", "Year30", "2023-01-01 00:00:00");
  InChild([] {
    YOZ::YozInit("");
    function::DataStatisticsFun f;
    host::Clock::Freeze(At(2024, 1, 3, 10, 0, 0));
    testing::internal::CaptureStderr();
    Send(213);
    Drain();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Year31"), std::string::npos) << err;
    EXPECT_EQ(Saved("Month1|UsedCardNumber"), 1);
    EXPECT_EQ(Saved("Year31|UsedCardNumber"), -1);
    EXPECT_EQ(Saved("Year30|UsedCardNumber"), 0);
  });
}

// A count whose document cannot be written is not lost in silence: the
// program says so, keeps it and writes it with the next save that succeeds.
TEST_F(DataStatisticsTest, ACountThatCannotBeSavedIsSaidAndKept) {
  InChild([] {
    YOZ::YozInit("");
    host::Clock::Freeze(At(2024, 3, 10, 12, 0, 0));
    function::DataStatisticsFun f;
    host::fault::Arm("write", 1, 1000);
    testing::internal::CaptureStderr();
    Send(213);
    Drain();
    const std::string err = testing::internal::GetCapturedStderr();
    host::fault::Clear();
    EXPECT_NE(err.find("usage statistics: count"), std::string::npos) << err;
    EXPECT_EQ(Num("Month1|UsedCardNumber"), 1);
    EXPECT_EQ(Saved("Month1|UsedCardNumber"), 0);
    Send(213);
    Drain();
    EXPECT_EQ(Saved("Month1|UsedCardNumber"), 2);
  });
}

}  // namespace
