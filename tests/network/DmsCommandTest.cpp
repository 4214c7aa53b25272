// The data-manager command documents: the dispatcher of received commands, the
// status packs and the setting packs it writes and reads, on a staged
// instrument tree. Each case runs in a child of its own (the documents are
// process-wide singletons).
#include <gtest/gtest.h>

#include <string>

#include "CYozSingleton.h"
#include "InChild.h"
#include "SetUIParameter.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

using quvo_test::InChild;
using quvo_test::TempRoot;

namespace {

const char* kSampleDoc =
    "<?xml version=\"1.0\" ?>\n<SampleData><CalibrationInformation><RemainDaysOpen>0</RemainDaysOpen>"
    "<RemainTimesOpen>0</RemainTimesOpen></CalibrationInformation><CaliOutAbnormal>0</CaliOutAbnormal>"
    "</SampleData>\n";

TEST(CalibrationRemainDays, MinutesBecomeStartedDaysAndAnAbnormalPackGivesNone) {
  InChild([] {
    TempRoot root;
    root.Write("/home/quvo/data/SampleData.xml", kSampleDoc);
    SampleData* sample = YOZ::CYozSingleton<SampleData>::Instance();
    struct Case {
      const char* minutes;
      const char* abnormal;
      int days;
    } cases[] = {
        {"0", "0", 0},    {"1", "0", 1},    {"1440", "0", 1},  {"1441", "0", 2}, {"2880", "0", 2},
        {"2881", "0", 3}, {"4320", "0", 3}, {"-1", "0", 1},    {"-1440", "0", -1}, {"-1441", "0", -0},
        {"abc", "0", 0},  {"4320", "1", 0}, {"1441", "1", 0},  {"1441", "2", 2}, {"1441", "x", 2},
    };
    for (const Case& c : cases) {
      sample->SetStringNodeValue("CalibrationInformation|RemainDaysOpen", c.minutes);
      sample->SetStringNodeValue("CaliOutAbnormal", c.abnormal);
      EXPECT_EQ(function::SetUIParameter::GetCalibrationRemainDays(), c.days)
          << "minutes " << c.minutes << ", abnormal " << c.abnormal;
    }
  });
}

TEST(CalibrationRemainDays, MissingKeysReadAsZero) {
  InChild([] {
    TempRoot root;
    root.Write("/home/quvo/data/SampleData.xml", "<?xml version=\"1.0\" ?>\n<SampleData></SampleData>\n");
    EXPECT_EQ(function::SetUIParameter::GetCalibrationRemainDays(), 0);
  });
}

}  // namespace
