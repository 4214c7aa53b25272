// The card and parameter tables: what each card type carries, what each
// calculated value is derived from, and the lookups over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MeasureCommon.h"

namespace {

// Keeps the names whose flag is exactly 1, in table order, so the expected lists below check order
// as well as content. Both arrays must hold at least count entries.
std::vector<std::string> Ones(const int* flags, const std::string* names, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i)
    if (flags[i] == 1) out.push_back(names[i]);
  return out;
}

typedef std::vector<std::string> Names;

TEST(CardTablesTest, CardTypeNamesByNumber) {
  // The card number is the index itself, with no offset. The lookups further down refuse 0 and 23,
  // so cards run from 1 to 22.
  EXPECT_EQ(CartridgeType[0], "");
  EXPECT_EQ(CartridgeType[1], "KBA");
  EXPECT_EQ(CartridgeType[8], "KBH");
  EXPECT_EQ(CartridgeType[14], "ACTc");
  EXPECT_EQ(CartridgeType[18], "CK-MB");
  EXPECT_EQ(CartridgeType[19], "NT-proBNP");
  EXPECT_EQ(CartridgeType[22], "KBJ");
}

TEST(CardTablesTest, MeasuredParametersOfACard) {
  // Left unset on purpose of no default: the ASSERT on each return value stops the test before
  // flags that a failed lookup did not fill could be read.
  int flags[13];
  ASSERT_EQ(measure_para_in_card(8, flags), 1);
  EXPECT_EQ(Ones(flags, measure_para, 13), (Names{"pH", "pO2", "pCO2"}));
  ASSERT_EQ(measure_para_in_card(22, flags), 1);
  EXPECT_EQ(Ones(flags, measure_para, 13), (Names{"pH", "pO2", "pCO2", "Na", "K", "Ca", "Cl", "Lac", "Hct"}));
  ASSERT_EQ(measure_para_in_card(9, flags), 1);
  EXPECT_EQ(Ones(flags, measure_para, 13),
            (Names{"Na", "K", "Ca", "Cl", "Glu", "Hct", "Cre", "BUN", "TCO2"}));
  // A known card with nothing to measure still returns 1, while an unknown card returns 0, so
  // callers can tell the two apart.
  ASSERT_EQ(measure_para_in_card(16, flags), 1);  // PT: an immunoassay card
  EXPECT_TRUE(Ones(flags, measure_para, 13).empty());
}

TEST(CardTablesTest, CalculatedValuesOfACard) {
  int flags[24];
  ASSERT_EQ(calculate_para_in_card(9, flags), 1);  // reported although KCA measures no pH
  EXPECT_EQ(Ones(flags, calculate_para, 24), (Names{"tHbest", "cH", "HCO3act", "BEecf", "BEB", "BBB", "Ca74",
                                                      "AnGap", "cHT", "pHT", "pCO2T", "mOsm"}));
  ASSERT_EQ(calculate_para_in_card(10, flags), 1);
  EXPECT_EQ(Ones(flags, calculate_para, 24), (Names{"tHbest", "mOsm"}));
  ASSERT_EQ(calculate_para_in_card(6, flags), 1);
  Names kbf = Ones(flags, calculate_para, 24);
  // 22 of the 24 flags are set, and the loop below shows which two are missing, so together the
  // checks fix the whole set.
  EXPECT_EQ(kbf.size(), 22u);
  for (const char* absent : {"Ca74", "AnGap"})
    EXPECT_EQ(std::find(kbf.begin(), kbf.end(), absent), kbf.end()) << absent;
  ASSERT_EQ(calculate_para_in_card(7, flags), 1);
  // Fixed subscripts also pin the table order: tHbest comes first and mOsm last.
  EXPECT_EQ(flags[0], 0);   // tHbest
  EXPECT_EQ(flags[23], 0);  // mOsm
  EXPECT_EQ(Ones(flags, calculate_para, 24).size(), 20u);
  ASSERT_EQ(calculate_para_in_card(17, flags), 1);
  EXPECT_TRUE(Ones(flags, calculate_para, 24).empty());
  ASSERT_EQ(calculate_para_in_card(22, flags), 1);
  EXPECT_EQ(Ones(flags, calculate_para, 24).size(), 24u);
}

TEST(CardTablesTest, MeasuringStages) {
  int flags[13];
  ASSERT_EQ(measure_para_get_stage(1, flags), 1);
  EXPECT_EQ(Ones(flags, measure_para, 13), (Names{"Ca", "Cl"}));
  ASSERT_EQ(measure_para_get_stage(2, flags), 1);
  // Stages overlap: Ca and Cl belong to stage 1 and appear again here.
  EXPECT_EQ(Ones(flags, measure_para, 13), (Names{"pO2", "Na", "K", "Ca", "Cl", "Hct"}));
}

TEST(CardTablesTest, LookupsOutsideTheirRangeLeaveTheFlags) {
  struct Case {
    const char* what;
    int (*lookup)(int, int*);
    int arg;
  } cases[] = {
      {"card 0", measure_para_in_card, 0},      {"card 23", measure_para_in_card, 23},
      {"card -1", measure_para_in_card, -1},    {"calc card 0", calculate_para_in_card, 0},
      {"calc card 23", calculate_para_in_card, 23}, {"stage 0", measure_para_get_stage, 0},
      {"stage 3", measure_para_get_stage, 3},
  };
  for (const Case& c : cases) {
    int flags[24];
    // The lookups write 0 or 1, so 7 shows up any write made before the argument was refused. The
    // array has 24 entries to suit the longest table.
    for (int& f : flags) f = 7;
    EXPECT_EQ(c.lookup(c.arg, flags), 0) << c.what;
    for (int f : flags) EXPECT_EQ(f, 7) << c.what;
    // 1 is a valid card and a valid stage, so only the null pointer can cause this 0.
    EXPECT_EQ(c.lookup(1, nullptr), 0) << c.what;
  }
}

TEST(CardTablesTest, DerivationInputs) {
  auto row = [](const std::string& name) {
    for (int i = 0; i < 24; ++i)
      if (calculate_para[i] == name) return Ones(calculate_related_list[i], measure_para, 13);
    // A name absent from the table gives "?", which matches no expected list, so a misspelt name
    // fails instead of looking like a row without inputs.
    return Names{"?"};
  };
  EXPECT_EQ(row("tHbest"), (Names{"Hct"}));
  EXPECT_EQ(row("HCO3std"), (Names{"pH", "pO2", "pCO2"}));
  EXPECT_EQ(row("Ca74"), (Names{"pH", "Ca"}));
  EXPECT_EQ(row("AnGap"), (Names{"pH", "pCO2", "Na", "K", "Cl"}));
  EXPECT_EQ(row("pO2TFIO2"), (Names{"pO2"}));
  EXPECT_EQ(row("mOsm"), (Names{"Na", "K"}));
}

TEST(CardTablesTest, PatientFieldsInRecordOrder) {
  // Spot checks spread over the table: a field inserted or removed before index 28 moves
  // DateOfBirth and fails here.
  EXPECT_EQ(patient_infor_para[0], "SampleID");
  EXPECT_EQ(patient_infor_para[7], "AnimalType");
  EXPECT_EQ(patient_infor_para[20], "BiLevelPressure2");
  EXPECT_EQ(patient_infor_para[28], "DateOfBirth");
}

}  // namespace
