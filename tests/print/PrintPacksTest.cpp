// Print packs: slots found by exact key in each pack's key table, the heading
// slot, the fixed-slot packs and the group counters of the sample report.
#include <gtest/gtest.h>

#include <cstring>

#include "MeasureCommon.h"
#include "PrintPack.h"

namespace {

// Checks the print packs, which hold a name, value, symbol, unit and visibility under a key for
// the report composer. A table pack's setter looks the key up in the pack's own key table to
// choose the slot, and the getters then search the filled slots for the exact key. The packs of
// the six sample report groups also raise a counter in the global para_assort_flag when a value is
// set as visible. That array is shared by all packs, so the fixture zeroes it before each test;
// otherwise the counts would depend on what ran before.
class PacksTest : public ::testing::Test {
 protected:
  void SetUp() override { std::memset(para_assort_flag, 0, sizeof para_assort_flag); }
};

// Slot of key in a pack: -1 when absent. The table packs keep no slot index
// outside; the pack count and the lookups say it through the value.
TEST_F(PacksTest, FreshPackAnswersEmptyAndHidden) {
  // A pack as a whole starts visible while its entries do not. The count is the number of slots,
  // not of filled ones, so it is 40 before anything is set.
  MeasureBGPrintPack pack;
  EXPECT_TRUE(pack.Visible());
  EXPECT_EQ(pack.GetNumberOfData(), 40);
  // An absent key is not an error: the text getters answer with an empty string and the visibility
  // with false. The empty key and the heading key must not match a slot that was never filled.
  for (const char* key : {"pH", "", "m_ustrHead", "nothing"}) {
    EXPECT_EQ(pack.GetData(key), "") << key;
    EXPECT_EQ(pack.GetNameOfData(key), "") << key;
    EXPECT_EQ(pack.GetUnitOfData(key), "") << key;
    EXPECT_EQ(pack.GetSymbol(key), "") << key;
    EXPECT_FALSE(pack.GetDataVisibility(key)) << key;
  }
}

TEST_F(PacksTest, SlotCounts) {
  // The number is fixed by the type of pack. The 14 of this pack are more than the 13 keys of
  // measure_para, so a loop over the parameters does not cover all slots. The head and comment
  // packs have 11 slots, one for each of their 11 setters.
  EXPECT_EQ(QCStatePrintPack().GetNumberOfData(), 14);
  EXPECT_EQ(CalibratePrintPack().GetNumberOfData(), 14);
  EXPECT_EQ(RangePrintPack().GetNumberOfData(), 14);
  EXPECT_EQ(PatientInfoPrintPack().GetNumberOfData(), 26);
  EXPECT_EQ(MeasurePrintPack().GetNumberOfData(), 40);
  EXPECT_EQ(MeasureBOPrintPack().GetNumberOfData(), 40);
  EXPECT_EQ(MeasureASPrintPack().GetNumberOfData(), 40);
  EXPECT_EQ(CalculatePrintPack().GetNumberOfData(), 25);
  EXPECT_EQ(HeadPrintPack().GetNumberOfData(), 11);
  EXPECT_EQ(CommentPrintPack().GetNumberOfData(), 11);
  EXPECT_EQ(SimulatorPrintPack().GetNumberOfData(), 1);
}

TEST_F(PacksTest, KeyOutsideTheGroupChangesNothing) {
  MeasureBOPrintPack bo;
  // A starting value other than 0 shows both kinds of mistake: a refused key must neither raise
  // the counter nor reset it.
  para_assort_flag[1] = 3;
  bo.SetMeasureData("pH", "pH", "7.40", "", "", true);
  EXPECT_EQ(bo.GetData("pH"), "");
  EXPECT_FALSE(bo.GetDataVisibility("pH"));
  EXPECT_EQ(para_assort_flag[1], 3);
}

TEST_F(PacksTest, ArterialOnlyValuesNeedTableA) {
  MeasureTFPrintPack tf;
  // The sample type chooses the key table. "Venous" leads to table B, which has no such key, so
  // the value is dropped and the counter of this group, element 4, stays at 0.
  tf.SetMeasureData("pO2A_aT", "pO2(A-a)(T)", "12", "", "mmHg", "Venous", true);
  EXPECT_EQ(tf.GetData("pO2A_aT"), "");
  EXPECT_EQ(para_assort_flag[4], 0);

  // The same call with "Arterial" uses table A, where the key exists, so all fields are stored and
  // the counter goes to 1.
  tf.SetMeasureData("pO2A_aT", "pO2(A-a)(T)", "12", "*", "mmHg", "Arterial", true);
  EXPECT_EQ(tf.GetData("pO2A_aT"), "12");
  EXPECT_EQ(tf.GetNameOfData("pO2A_aT"), "pO2(A-a)(T)");
  EXPECT_EQ(tf.GetSymbol("pO2A_aT"), "*");
  EXPECT_EQ(tf.GetUnitOfData("pO2A_aT"), "mmHg");
  EXPECT_TRUE(tf.GetDataVisibility("pO2A_aT"));
  EXPECT_EQ(para_assort_flag[4], 1);
}

// The slot a key lands in shows when an earlier slot holds the same key: the
// lowest slot wins the lookup. With table B "cHT" is slot 3, with table A slot
// 5, so a pack filled under both answers with whichever slot is lower.
TEST_F(PacksTest, SlotDependsOnTheTable) {
  MeasureTFPrintPack tf;
  tf.SetMeasureData("cHT", "cH(T)", "A5", "", "", "Arterial", false);  // slot 5
  tf.SetMeasureData("cHT", "cH(T)", "B3", "", "", "Venous", false);    // slot 3
  EXPECT_EQ(tf.GetData("cHT"), "B3");
  // The slot follows from the table and not from what is free. This call therefore overwrites the
  // entry "B3", and the older "A5" in slot 5, hidden behind it until now, is found again.
  tf.SetMeasureData("pO2A_aT", "", "A3", "", "", "Arterial", false);  // slot 3 of table A
  EXPECT_EQ(tf.GetData("pO2A_aT"), "A3");
  EXPECT_EQ(tf.GetData("cHT"), "A5") << "slot 3 now holds pO2A_aT, so cHT is found in slot 5";
}

TEST_F(PacksTest, SampleTypeComparedExactly) {
  // The key exists in table A but not in table B, so whether the value can be read back tells
  // which table was used. Four spellings lead to table A; another case or a trailing blank, as in
  // "QA ", falls through to table B.
  struct Case {
    const char* sampleType;
    bool tableA;
  } cases[] = {{"Arterial", true}, {"Capillary", true}, {"CPB", true},   {"QA", true},
               {"arterial", false}, {"Venous", false},  {"Mix", false}, {"", false}, {"QA ", false}};
  for (const Case& c : cases) {
    MeasureASPrintPack as;
    as.SetMeasureData("pO2FIO2", "pO2/FIO2", "400", "", "", c.sampleType, true);
    EXPECT_EQ(as.GetData("pO2FIO2") == "400", c.tableA) << "'" << c.sampleType << "'";
  }
}

TEST_F(PacksTest, EveryVisibleSetCounts) {
  MeasureBGPrintPack bg;
  MeasureEVPrintPack ev;
  // The counter counts calls and not keys: setting pH twice as visible gives 2, although the
  // second call only replaces the first value. The hidden pCO2 and Na add nothing.
  bg.SetMeasureData("pH", "pH", "7.40", "", "", true);
  bg.SetMeasureData("pH", "pH", "7.41", "", "", true);
  bg.SetMeasureData("pCO2", "pCO2", "40", "", "mmHg", false);
  ev.SetMeasureData("Na", "Na", "140", "", "mmol/L", false);
  EXPECT_EQ(para_assort_flag[0], 2);
  EXPECT_EQ(para_assort_flag[2], 0);
  EXPECT_EQ(bg.GetData("pH"), "7.41");
}

TEST_F(PacksTest, CountersOfTheSixGroups) {
  MeasureBGPrintPack bg;
  MeasureBOPrintPack bo;
  MeasureEVPrintPack ev;
  MeasureMVPrintPack mv;
  MeasureTFPrintPack tf;
  MeasureASPrintPack as;
  // The packs are filled in the order of their counters: bg raises element 0, bo 1, ev 2, mv 3, tf
  // 4 and as 5. For the last two the key must exist in table B, because the sample type is
  // "Venous".
  bg.SetMeasureData("pO2", "", "1", "", "", true);
  bo.SetMeasureData("tHbest", "", "1", "", "", true);
  ev.SetMeasureData("Ca74", "", "1", "", "", true);
  mv.SetMeasureData("BUN", "", "1", "", "", true);
  tf.SetMeasureData("pHT", "", "1", "", "", "Venous", true);
  as.SetMeasureData("TCO2", "", "1", "", "", "Venous", true);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(para_assort_flag[i], 1) << i;
  // Other packs never count.
  MeasurePrintPack m;
  CalculatePrintPack c;
  // These packs accept both keys but have no group counter, so all six elements must still be 1
  // afterwards.
  m.SetMeasureData("pH", "", "1", "", "", true);
  c.SetCalculateData("cH", "", "1", "", "", true);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(para_assort_flag[i], 1) << i;
}

TEST_F(PacksTest, HeadingSlot) {
  RangePrintPack range;
  EXPECT_EQ(range.GetData("m_ustrHead"), "");
  // The heading is stored under a fixed key with a text and a visibility but no name, so
  // GetNameOfData stays empty for it.
  range.SetHead("Reference ranges", true);
  EXPECT_EQ(range.GetData("m_ustrHead"), "Reference ranges");
  EXPECT_EQ(range.GetNameOfData("m_ustrHead"), "");
  EXPECT_TRUE(range.GetDataVisibility("m_ustrHead"));
  // Clears and hides the heading, so that the table setter called next would be noticed if it
  // stored its text or made the slot visible.
  range.SetHead("", false);
  EXPECT_FALSE(range.GetDataVisibility("m_ustrHead"));
  // A table setter cannot reach the heading slot.
  range.SetRangeData("m_ustrHead", "x", "y", "z", true);
  EXPECT_EQ(range.GetData("m_ustrHead"), "");
  EXPECT_FALSE(range.GetDataVisibility("m_ustrHead"));
}

TEST_F(PacksTest, EmptyKeyChangesNothing) {
  MeasureBGPrintPack bg;
  bg.SetHead("Blood gases", true);
  // An empty key is refused before any slot is touched. If it were taken as a match, this call
  // could replace the heading or raise the group's counter.
  bg.SetMeasureData("", "name", "value", "s", "u", true);
  EXPECT_EQ(bg.GetData("m_ustrHead"), "Blood gases");
  EXPECT_EQ(bg.GetData(""), "");
  EXPECT_FALSE(bg.GetDataVisibility(""));
  EXPECT_EQ(para_assort_flag[0], 0);
}

TEST_F(PacksTest, KeysAreCaseSensitive) {
  MeasurePrintPack m;
  m.SetMeasureData("pH", "pH", "7.40", "", "", true);
  EXPECT_EQ(m.GetData("pH"), "7.40");
  EXPECT_EQ(m.GetData("ph"), "");
  EXPECT_FALSE(m.GetDataVisibility("ph"));
  // The setter compares the case too: "ph" is not in the key table, so the value is dropped and no
  // second entry appears next to "pH".
  m.SetMeasureData("ph", "ph", "1", "", "", true);
  EXPECT_EQ(m.GetData("ph"), "");
}

TEST_F(PacksTest, SettersStoreTheirFields) {
  QCStatePrintPack qc;
  // This setter takes no symbol or unit, and the getters for them must answer with empty strings.
  qc.SetCaliData("Glu", "Glu", "In control", true);
  EXPECT_EQ(qc.GetData("Glu"), "In control");
  EXPECT_EQ(qc.GetSymbol("Glu"), "");
  EXPECT_EQ(qc.GetUnitOfData("Glu"), "");

  RangePrintPack range;
  // Takes a unit but no symbol, so only the symbol stays empty.
  range.SetRangeData("K", "K", "[3.5-5.8]", "mmol/L", true);
  EXPECT_EQ(range.GetUnitOfData("K"), "mmol/L");
  EXPECT_EQ(range.GetSymbol("K"), "");

  PatientInfoPrintPack info;
  info.SetInfoData("DateOfBirth", "Born", "2020-02-02", "", true);
  info.SetInfoData("Temperature", "Temp.", "38.5", "\xC2\xB0" "C", true);
  EXPECT_EQ(info.GetData("DateOfBirth"), "2020-02-02");
  EXPECT_EQ(info.GetUnitOfData("Temperature"), "\xC2\xB0" "C");

  CalculatePrintPack calc;
  calc.SetCalculateData("mOsm", "mOsm", "290", ",r", "mmol/kg", true);
  EXPECT_EQ(calc.GetSymbol("mOsm"), ",r");
  // pH is a measured parameter and not in the table of calculated ones, so the pack ignores it.
  calc.SetCalculateData("pH", "pH", "7", "", "", true);
  EXPECT_EQ(calc.GetData("pH"), "");

  // The caller's buffer may be reused at once.
  char buffer[16] = "7.35";
  MeasurePrintPack m;
  m.SetMeasureData("pH", "pH", buffer, "", "", true);
  // Overwrites the caller's text after the call. The pack must hold its own copy, or GetData would
  // now give "9.99".
  std::strcpy(buffer, "9.99");
  EXPECT_EQ(m.GetData("pH"), "7.35");
}

TEST_F(PacksTest, VisibilityOperations) {
  MeasureMVPrintPack mv;
  mv.SetMeasureData("Glu", "Glu", "5.5", "", "mmol/L", true);
  mv.SetMeasureData("Lac", "Lac", "1.1", "", "mmol/L", true);
  // Changes the one entry found by its key; the entry of Lac keeps its own flag.
  mv.SetDataVisibilty("Glu", false);
  EXPECT_FALSE(mv.GetDataVisibility("Glu"));
  EXPECT_TRUE(mv.GetDataVisibility("Lac"));
  mv.SetDataVisibilty("Cre", true);  // never set: absent
  EXPECT_FALSE(mv.GetDataVisibility("Cre"));
  // The flag of the whole pack is separate from those of the entries. Hiding the pack changes
  // neither their visibility nor their values, so code that prints has to ask for both.
  mv.Visible(false);
  EXPECT_FALSE(mv.Visible());
  EXPECT_TRUE(mv.GetDataVisibility("Lac"));
  EXPECT_EQ(mv.GetData("Lac"), "1.1");
  // Sets the flag of the stored entries together, including Glu, which was hidden on its own
  // before.
  mv.SetAllDataVisibility(true);
  EXPECT_TRUE(mv.GetDataVisibility("Glu"));
  mv.SetAllDataVisibility(false);
  EXPECT_FALSE(mv.GetDataVisibility("Lac"));
}

TEST_F(PacksTest, HeadSlots) {
  HeadPrintPack head;
  EXPECT_EQ(head.GetData("m_ustrCDLot"), "") << "a key is found only after its setter ran";
  // Each setter is paired with the key under which its text must be found. A setter that wrote to
  // another's slot would fail the second loop, which reads only after all of them have run.
  struct Case {
    void (HeadPrintPack::*set)(const char*, const char*, bool);
    const char* key;
  } cases[] = {{&HeadPrintPack::SetMachineName, "m_ustrMachineName"},
               {&HeadPrintPack::SetSystemID, "m_ustrSystemID"},
               {&HeadPrintPack::SetReportTime, "m_ustrReportTime"},
               {&HeadPrintPack::SetMeasureTime, "m_ustrMeasureTime"},
               {&HeadPrintPack::SetReportType, "m_ustrReportType"},
               {&HeadPrintPack::SetAccession, "m_ustrAccession"},
               {&HeadPrintPack::SetPatientID, "m_ustrPatientID"},
               {&HeadPrintPack::SetCDLot, "m_ustrCDLot"},
               {&HeadPrintPack::SetOperatorID, "m_ustrOperatorID"},
               {&HeadPrintPack::SetSampleType, "m_ustrSampleType"},
               {&HeadPrintPack::SetQCLot, "m_ustrQCLot"}};
  int n = 0;
  for (const Case& c : cases) {
    // The number is raised here, before the visibility is worked out from it: the first setter
    // stores "v0" with n already 1, so it is hidden, and the second stores "v1" and is visible.
    std::string value = "v" + std::to_string(n++);
    (head.*c.set)(c.key + 6, value.c_str(), n % 2 == 0);
  }
  n = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(head.GetData(c.key), "v" + std::to_string(n)) << c.key;
    // Adding 6 skips the prefix "m_ustr", so "m_ustrCDLot" gives the name "CDLot", the same text
    // that was passed to the setter.
    EXPECT_EQ(head.GetNameOfData(c.key), std::string(c.key + 6)) << c.key;
    EXPECT_EQ(head.GetSymbol(c.key), "") << c.key;
    EXPECT_EQ(head.GetUnitOfData(c.key), "") << c.key;
    // Raised between the two checks to follow the first loop, where the value used the old number
    // and the visibility the new one.
    ++n;
    EXPECT_EQ(head.GetDataVisibility(c.key), n % 2 == 0) << c.key;
  }
  // A second call replaces the entry in place; the key then answers with the new value.
  head.SetCDLot("Lot", "K2301", true);
  EXPECT_EQ(head.GetData("m_ustrCDLot"), "K2301");
}

TEST_F(PacksTest, CommentSlots) {
  CommentPrintPack comments;
  using Set = void (CommentPrintPack::*)(const char*, const char*, bool);
  struct Case {
    Set set;
    const char* key;
  } cases[] = {{&CommentPrintPack::DispCommentEmpty, "m_ustrCommentEmpty"},
               {&CommentPrintPack::DispCommentHead, "m_ustrCommentHead"},
               {&CommentPrintPack::DispCalculateValue, "m_ustrCalculateValueComment"},
               {&CommentPrintPack::DispCalibrateFail, "m_ustrCalibrateFailComment"},
               {&CommentPrintPack::DispOutControlLock, "m_ustrOutControlLockComment"},
               {&CommentPrintPack::DispOutControlUnlock, "m_ustrOutControlUnlockComment"},
               {&CommentPrintPack::DispInvalidValue, "m_ustrInvalidValueComment"},
               {&CommentPrintPack::DispUpRefRange, "m_ustrUpRefRangeComment"},
               {&CommentPrintPack::DispDownRefRange, "m_ustrDownRefRangeComment"},
               {&CommentPrintPack::DispUpMeasureRange, "m_ustrUpMeasureRangeComment"},
               {&CommentPrintPack::DispDownMeasureRange, "m_ustrDownMeasureRangeComment"}};
  // The first argument is kept as the name and the second as the value. Passing the key as the
  // value makes each text different, so two setters sharing a slot would be noticed.
  for (const Case& c : cases) (comments.*c.set)("mark", c.key, true);
  for (const Case& c : cases) {
    EXPECT_EQ(comments.GetData(c.key), c.key);
    EXPECT_EQ(comments.GetNameOfData(c.key), "mark");
    EXPECT_TRUE(comments.GetDataVisibility(c.key));
  }
}

TEST_F(PacksTest, SimulatorResult) {
  SimulatorPrintPack sim;
  EXPECT_EQ(sim.GetData("m_ustrResult"), "");
  sim.SetResult("Simulator", "Pass", true);
  EXPECT_EQ(sim.GetData("m_ustrResult"), "Pass");
  EXPECT_EQ(sim.GetNameOfData("m_ustrResult"), "Simulator");
  // This pack has a single slot and answers to its full key alone: neither the heading key nor
  // "Result" without the prefix finds anything.
  EXPECT_EQ(sim.GetData("m_ustrHead"), "");
  EXPECT_EQ(sim.GetData("Result"), "");
}

TEST_F(PacksTest, KeyTablesInSlotOrder) {
  // A key's place in the table is its slot number, so the order matters and not just the contents.
  // SlotDependsOnTheTable relies on slot 3 being pO2A_aT in table A and cHT in table B.
  EXPECT_EQ(MeasureBGPrintPack::_m_ustrMeasureName[2], "pO2");
  EXPECT_EQ(MeasureBGPrintPack::_m_ustrMeasureName[3], "");
  EXPECT_EQ(MeasureTFPrintPack::_m_ustrMeasureName_A[3], "pO2A_aT");
  EXPECT_EQ(MeasureTFPrintPack::_m_ustrMeasureName_B[3], "cHT");
  EXPECT_EQ(MeasureASPrintPack::_m_ustrMeasureName_A[13], "TCO2");
  EXPECT_EQ(MeasureASPrintPack::_m_ustrMeasureName_B[9], "TCO2");
  EXPECT_EQ(CalculatePrintPack::_m_ustrCalculateName[23], "mOsm");
  EXPECT_EQ(CalculatePrintPack::_m_ustrCalculateName[24], "");
  EXPECT_EQ(PatientInfoPrintPack::_m_ustrInfoName[24], "DateOfBirth");
  EXPECT_EQ(PatientInfoPrintPack::_m_ustrInfoName[25], "");
  // These four packs must list the 13 measured parameters in the order of measure_para, so that
  // one index means the same parameter in all of them.
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(MeasurePrintPack::_m_ustrMeasureName[i], measure_para[i]);
    EXPECT_EQ(RangePrintPack::_m_ustrRangeName[i], measure_para[i]);
    EXPECT_EQ(CalibratePrintPack::_m_ustrCaliName[i], measure_para[i]);
    EXPECT_EQ(QCStatePrintPack::_m_ustrCaliName[i], measure_para[i]);
  }
  // The same holds for the 24 calculated parameters and calculate_para.
  for (int i = 0; i < 24; ++i) EXPECT_EQ(CalculatePrintPack::_m_ustrCalculateName[i], calculate_para[i]);
}

}  // namespace
