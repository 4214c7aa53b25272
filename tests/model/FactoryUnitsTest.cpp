// The factory settings as the unit service reads them: every parameter has a
// default unit among its options that its converter knows, every option
// converts there and back, and every reference row lies inside the measuring
// range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "CYozSingleton.h"
#include "InChild.h"
#include "MeasureCommon.h"
#include "TempRoot.h"
#include "UnitTranslate.h"
#include "XmlDocuments.h"

namespace {

using quvo_test::InChild;
typedef UnitTranslate UT;

class FactoryUnitsTest : public quvo_test::RootTest {
 protected:
  // The factory settings go in at their etc path and are then copied to the data path, so the
  // working document holds the same text. This must happen before a test body first asks for the
  // SysSetup singleton.
  void SetUp() override {
    root_.Stage("/home/quvo/etc/SysSetup.xml");
    root_.Write("/home/quvo/data/SysSetup.xml", root_.Read("/home/quvo/etc/SysSetup.xml"));
  }
};

SysSetup* Settings() { return YOZ::CYozSingleton<SysSetup>::Instance(); }

// The result of GetOptionList is not looked at here, so a caller has to test for an empty list, as
// the first test does before it searches the list.
std::vector<std::string> UnitOptions(const std::string& name) {
  std::vector<std::string> list;
  Settings()->GetOptionList("Unit|" + name, list);
  return list;
}

TEST_F(FactoryUnitsTest, EveryOptionConvertsToTheDefaultUnitAndBack) {
  InChild([] {
    for (int i = 0; i < UT::kNameCount; ++i) {
      const std::string name = UT::_tr_name_list[i];
      std::vector<std::string> units = UnitOptions(name);
      // ASSERT returns from the lambda, so a name without options ends the run at that name, while
      // the EXPECT lines below let the loop go on.
      ASSERT_FALSE(units.empty()) << name;
      const std::string def = UT::get_default_unit(name);
      EXPECT_NE(std::find(units.begin(), units.end(), def), units.end()) << name << " default " << def;
      EXPECT_EQ(UT::get_current_unit(name), def) << name << ": the factory shows the default unit";
      for (const std::string& unit : units) {
        // unit_tr takes the target unit before the source unit: the first call turns 12.5 from the
        // default unit into the option, the second turns the result back. Six decimals lose at
        // most 0.0000005 on the way out, and a factor of 18 on the way back makes that 0.000009,
        // far inside the 0.001 allowed.
        const float x = 12.5f;
        // A resolution text outside the four prints six decimals.
        float there = UT::_string_to_float(UT::unit_tr(name, x, unit, def, "all"));
        float back = UT::_string_to_float(UT::unit_tr(name, there, def, unit, "all"));
        EXPECT_NEAR(back, x, 0.001) << name << " " << def << " -> " << unit;
      }
    }
  });
}

TEST_F(FactoryUnitsTest, DefaultUnitsAreKnownToTheirConverters) {
  InChild([] {
    // A unit the converter does not know formats at "0.001"; these defaults
    // have other resolutions, so reading them proves the unit text matched.
    struct {
      const char* name;
      const char* low;
    } cases[] = {{"pO2", "5"},       {"pCO2", "5.0"}, {"Ca", "0.25"},    {"Glu", "1.1"},   {"Lac", "0.30"},
                 {"Hct", "10"},      {"Cre", "18"},   {"BUN", "1.0"},    {"tHbest", "3.4"}, {"sO2est", "0"},
                 {"pO2FIO2", "5"},   {"Ca74", "0.25"}, {"pCO2T", "5.0"}, {"pO2aA", "0"},   {"pH", "6.500"}};
    for (const auto& c : cases) EXPECT_EQ(UT::measure_low_default_unit(c.name), c.low) << c.name;
    EXPECT_EQ(UT::get_default_unit("Cre"), "\xCE\xBCmol/L");
    EXPECT_EQ(UT::get_default_unit("Temperature"), "\xE2\x84\x83");
    // 37.0 * 1.8 + 32 = 98.6: the value is read in the default unit, the last of the two units
    // given, and the empty resolution text yields one decimal here.
    EXPECT_EQ(UT::unit_tr("Temperature", 37.0f, "\xE2\x84\x89", UT::get_default_unit("Temperature"), ""), "98.6");
  });
}

TEST_F(FactoryUnitsTest, ReferenceRowsLieInsideTheMeasuringRange) {
  InChild([] {
    for (const std::string* names : {measure_para, calculate_para}) {
      // The arrays have become plain pointers, so their lengths are lost and the address tells
      // which count applies. A name added to either array is not checked until its count is raised
      // here.
      int count = names == measure_para ? 13 : 24;
      for (int i = 0; i < count; ++i) {
        const std::string& name = names[i];
        // The limits are stored as text and must be compared as numbers, because as text "10"
        // sorts before "5".
        float low = UT::_string_to_float(UT::measure_low_default_unit(name));
        float high = UT::_string_to_float(UT::measure_high_default_unit(name));
        EXPECT_LT(low, high) << name;
        EXPECT_LE(UT::_string_to_float(UT::measure_water_low_default_unit(name)),
                  UT::_string_to_float(UT::measure_water_high_default_unit(name)))
            << name;
        for (int row = 1; row <= 12; ++row) {
          std::string base = "ReferenceRanges|" + name + "|Range" + std::to_string(row);
          std::string lo, hi;
          ASSERT_TRUE(Settings()->GetStringNodeValue(base + "|RefLow", lo)) << base;
          ASSERT_TRUE(Settings()->GetStringNodeValue(base + "|RefHigh", hi)) << base;
          float l = UT::_string_to_float(lo), h = UT::_string_to_float(hi);
          EXPECT_LE(l, h) << base;
          EXPECT_GE(l, low) << base;
          EXPECT_LE(h, high) << base;
        }
      }
    }
  });
}

TEST_F(FactoryUnitsTest, DateFormatsAndSelections) {
  InChild([] {
    std::vector<std::string> formats;
    Settings()->GetOptionList("System|TimeFormat", formats);
    // The order matters as much as the content, because settings choose a format by its index:
    // option 1 is "%m-%d-%Y".
    EXPECT_EQ(formats, (std::vector<std::string>{"%Y-%m-%d", "%m-%d-%Y", "%d-%m-%Y"}));
    std::vector<std::string> animals;
    Settings()->GetOptionList("PatientInforSelect|AnimalTypeValue", animals);
    EXPECT_EQ(animals, (std::vector<std::string>{"Dog", "Cat", "Horse", "Others", "Cattle", "Rabbit"}));
    std::vector<std::string> samples;
    Settings()->GetOptionList("PatientInforSelect|SampleTypeValue", samples);
    ASSERT_GE(samples.size(), 2u);
    EXPECT_EQ(samples[0], "Arterial");
    EXPECT_EQ(samples[1], "Venous");
    EXPECT_EQ(UT::_resolution(1.0f), "1.000");  // "Unit|Resolution" chooses 0.001
  });
}

}  // namespace
