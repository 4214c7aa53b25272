// The unit service over a settings document: unit views, the short forms that
// convert a stored value into the current unit, QC values, and the measuring
// and reference ranges with the row chosen for the sample.
#include <gtest/gtest.h>

#include <string>

#include "CYozSingleton.h"
#include "InChild.h"
#include "TempRoot.h"
#include "UnitTranslate.h"
#include "XmlDocuments.h"

namespace {

using quvo_test::InChild;
typedef UnitTranslate UT;

// Builds one option list as the settings store it, with the chosen index in CurrentOption and the
// units as Opt0, Opt1 and so on. The default unit goes into a sibling element, as in
// "pCO2Default", and is left out when def is empty, as for pH.
std::string Options(const std::string& name, int current, std::initializer_list<const char*> units,
                    const std::string& def) {
  std::string xml = "<" + name + " CurrentOption=\"" + std::to_string(current) + "\">";
  int i = 0;
  for (const char* u : units) {
    xml += "<Opt" + std::to_string(i) + ">" + u + "</Opt" + std::to_string(i) + ">";
    ++i;
  }
  xml += "</" + name + ">";
  if (!def.empty()) xml += "<" + name + "Default>" + def + "</" + name + "Default>";
  return xml;
}

// pH has reference rows whose limits name the row: Range<n> holds n and n.5.
std::string PhRanges() {
  std::string xml = "<pH><MeasureLow>6.5</MeasureLow><MeasureHigh>7.8</MeasureHigh>"
                    "<WaterMeasureLow>6.8</WaterMeasureLow><WaterMeasureHigh>7.7</WaterMeasureHigh>";
  for (int r = 1; r <= 12; ++r) {
    std::string n = std::to_string(r);
    xml += "<Range" + n + "><RefLow>" + n + "</RefLow><RefHigh>" + n + ".5</RefHigh></Range" + n + ">";
  }
  return xml + "</pH>";
}

class UnitSettingsTest : public quvo_test::RootTest {
 protected:
  // The document makes the cases differ on purpose. pCO2, Glu and Hct have a current unit other
  // than their default, so a conversion shows. The limits directly under pCO2 (5 to 250) differ
  // from those under its mmHg key (6.5 to 7.8), so a result tells which pair was read. Na lacks
  // its upper limit, and pO2 has no ranges at all.
  void SetUp() override {
    std::string unit = "<Unit>" + Options("pH", 0, {""}, "") + Options("pCO2", 1, {"mmHg", "kPa"}, "mmHg") +
                       Options("pO2", 0, {"mmHg", "kPa"}, "mmHg") +
                       Options("Glu", 1, {"mmol/L", "mg/dL"}, "mmol/L") + Options("Hct", 1, {"%", "x.xx"}, "%") +
                       Options("Na", 0, {"mmol/L"}, "mmol/L") +
                       "<Resolution CurrentOption=\"2\"><Opt0>1</Opt0><Opt1>0.1</Opt1><Opt2>0.01</Opt2>"
                       "<Opt3>0.001</Opt3></Resolution></Unit>";
    std::string ranges =
        "<ReferenceRanges>" + PhRanges() +
        "<pCO2><MeasureLow>5</MeasureLow><MeasureHigh>250</MeasureHigh>"
        "<mmHg><MeasureLow>6.5</MeasureLow><MeasureHigh>7.8</MeasureHigh>"
        "<Range1><RefLow>35</RefLow><RefHigh>45</RefHigh></Range1>"
        "<Range8><RefLow>33</RefLow><RefHigh>45</RefHigh></Range8></mmHg></pCO2>"
        "<Glu><MeasureLow>1.1</MeasureLow><MeasureHigh>33.3</MeasureHigh>"
        "<mgdL><MeasureLow>20</MeasureLow><MeasureHigh>700</MeasureHigh></mgdL></Glu>"
        "<Na><MeasureLow>85</MeasureLow></Na></ReferenceRanges>";
    std::string select =
        "<PatientInforSelect><SampleTypeValue><Opt0>Arterial</Opt0><Opt1>Venous</Opt1><Opt2>Mix</Opt2>"
        "</SampleTypeValue><AnimalTypeValue><Opt0>Dog</Opt0><Opt1>Cat</Opt1><Opt2>Horse</Opt2>"
        "<Opt3>Others</Opt3><Opt4>Cattle</Opt4><Opt5>Rabbit</Opt5></AnimalTypeValue></PatientInforSelect>";
    root_.Write("/home/quvo/data/SysSetup.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<SysSetup>" + unit +
                                                    ranges + select + "</SysSetup>\n");
    root_.Write("/home/quvo/data/TempData.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<TempData><PatientInforDB><SampleType></SampleType>"
                "<AnimalType><Result></Result></AnimalType></PatientInforDB></TempData>\n");
  }
};

SysSetup* Settings() { return YOZ::CYozSingleton<SysSetup>::Instance(); }

// Sets the sample and animal in the TempData singleton without saving, so it has to run in the
// same child as the code that reads them.
void Stage(const char* sample, const char* animal) {
  TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
  temp->SetStringNodeValue("PatientInforDB|SampleType", sample);
  temp->SetStringNodeValue("PatientInforDB|AnimalType|Result", animal);
}

TEST_F(UnitSettingsTest, UnitViews) {
  InChild([] {
    EXPECT_EQ(UT::get_current_unit("Hct"), "x.xx");
    // The unit "x.xx" is a stored option but is shown as an empty text, while get_current_unit
    // still returns it as stored.
    EXPECT_EQ(UT::DisplayCurUnit("Hct"), "");
    EXPECT_EQ(UT::get_default_unit("Hct"), "%");
    EXPECT_EQ(UT::DisplayCurUnit("pCO2"), "kPa");
    EXPECT_EQ(UT::ExportDefaultUnit("pH"), "NUL");
    EXPECT_EQ(UT::ExportDefaultUnit("Glu"), "mmol/L");
    EXPECT_EQ(UT::get_current_unit("Lac"), "");  // no option list
    EXPECT_EQ(UT::ExportDefaultUnit("Lac"), "NUL");
  });
}

TEST_F(UnitSettingsTest, ShortFormsShowTheStoredValueInTheCurrentUnit) {
  InChild([] {
    // The expected texts follow a factor of 0.1333: 40 * 0.1333 = 5.332, printed as 5.33 for kPa.
    // A factor of 0.133322 would give 5.333 at three decimals.
    EXPECT_EQ(UT::unit_tr("pCO2", 40.0f), "5.33");
    EXPECT_EQ(UT::unit_tr("pCO2", std::string("40")), "5.33");
    EXPECT_EQ(UT::unit_tr("pCO2", 40.0f, "0.001"), "5.332");
    // 46 % becomes 0.46, which the given resolution of one decimal prints as 0.5.
    EXPECT_EQ(UT::unit_tr("Hct", std::string("46"), std::string("0.1")), "0.5");
    // 5.5 * 18 = 99, and mg/dL is printed without decimals here.
    EXPECT_EQ(UT::unit_tr("Glu", std::string("5.5")), "99");
    // A name without units is not converted and prints three decimals, unless the caller gives a
    // resolution.
    EXPECT_EQ(UT::unit_tr("Xyz", 1.23456f), "1.235");
    EXPECT_EQ(UT::unit_tr("Xyz", 1.23456f, "0.1"), "1.2");
    Settings()->SetCurOptIndex("Unit|pCO2", 0);
    EXPECT_EQ(UT::unit_tr("pCO2", 40.0f), "40.0");
    // Glucose stored in mg/dL and shown in mmol/L.
    Settings()->SetStringNodeValue("Unit|GluDefault", "mg/dL");
    Settings()->SetCurOptIndex("Unit|Glu", 0);
    // 100 / 18 = 5.556 would print as 5.56, so the expected 5.55 pins the converter's own factor
    // for this direction.
    EXPECT_EQ(UT::unit_tr("Glu", std::string("100")), "5.55");
    Settings()->SetStringNodeValue("Unit|GluDefault", "mmol/L");
    // With the default and the current unit equal nothing is converted, and the value prints with
    // one decimal, not the two of the case above.
    EXPECT_EQ(UT::unit_tr("Glu", std::string("5.55")), "5.6");
  });
}

// Units are read afresh after the document is loaded again (a restore, a
// settings pack), not kept from before.
TEST_F(UnitSettingsTest, ShortFormsFollowADocumentLoadedAgain) {
  InChild([this] {
    EXPECT_EQ(UT::unit_tr("pCO2", 40.0f), "5.33");
    root_.Write("/home/quvo/data/Other.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<SysSetup><Unit>" +
                    Options("pCO2", 0, {"mmHg", "kPa"}, "mmHg") + "</Unit></SysSetup>\n");
    // The other document makes mmHg current. The same call that gave 5.33 must now give 40.0,
    // which a unit kept from the first call would prevent.
    ASSERT_TRUE(Settings()->LoadFromOtherFile("/home/quvo/data/Other.xml"));
    EXPECT_EQ(UT::get_current_unit("pCO2"), "mmHg");
    EXPECT_EQ(UT::unit_tr("pCO2", 40.0f), "40.0");
  });
}

TEST_F(UnitSettingsTest, QcValuesUseTheTwins) {
  InChild([] {
    // QC values can keep more decimals than the short forms: 5.55 mmol/L of Glu stays 5.55 here,
    // where unit_tr prints 5.6. An unknown name gives an empty text, not an unconverted number.
    EXPECT_EQ(UT::unit_tr_qc("pO2", "95"), "95.0");
    EXPECT_EQ(UT::unit_tr_qc("Na", "145.4"), "145.4");
    EXPECT_EQ(UT::unit_tr_qc("pCO2", "40"), "5.33");
    EXPECT_EQ(UT::unit_tr_qc("Xyz", "5"), "");
    Settings()->SetCurOptIndex("Unit|Glu", 0);
    EXPECT_EQ(UT::unit_tr_qc("Glu", "5.55"), "5.55");
  });
}

TEST_F(UnitSettingsTest, ResolutionSetting) {
  InChild([] {
    EXPECT_EQ(UT::_resolution(1.234f), "1.23");
    // A small negative value that rounds to zero must lose its minus sign.
    EXPECT_EQ(UT::_resolution(std::string("-0.001")), "0.00");
    Settings()->SetCurOptIndex("Unit|Resolution", 0);
    EXPECT_EQ(UT::_resolution(1.5f), "2");
  });
}

// No settings are written, so the missing resolution counts as a text outside the known four and
// prints six decimals, and a missing limit reads as zero in the format of its parameter.
TEST(UnitSettingsNoDocument, MissingSettingsGiveEmptyUnitsAndSixDecimals) {
  quvo_test::TempRoot root;
  InChild([] {
    EXPECT_EQ(UT::get_current_unit("pCO2"), "");
    EXPECT_EQ(UT::ExportDefaultUnit("pCO2"), "NUL");
    EXPECT_EQ(UT::_resolution(1.5f), "1.500000");
    EXPECT_EQ(UT::unit_tr("pCO2", 40.0f), "40.000");  // two empty units: unconverted, other target
    EXPECT_EQ(UT::measure_high_default_unit("Na"), "0");
    EXPECT_EQ(UT::refer_low_default_unit("pH"), "0.000");
  });
}

TEST_F(UnitSettingsTest, MeasuringLimitsInTheDefaultUnit) {
  InChild([] {
    EXPECT_EQ(UT::measure_low_default_unit("pCO2"), "5.0");
    EXPECT_EQ(UT::measure_high_default_unit("pCO2"), "250.0");
    EXPECT_EQ(UT::measure_high_default_unit("Glu"), "33.3");
    EXPECT_EQ(UT::measure_high_default_unit("pH"), "7.800");
    EXPECT_EQ(UT::measure_water_low_default_unit("pH"), "6.800");
    EXPECT_EQ(UT::measure_water_high_default_unit("pH"), "7.700");
    EXPECT_EQ(UT::measure_low_default_unit("Na"), "85");
    EXPECT_EQ(UT::measure_high_default_unit("Na"), "0");  // missing key
    // The default unit decides how the limit is printed, not its value: the stored 5 changes from
    // "5.0" to "5.00" and is not converted.
    Settings()->SetStringNodeValue("Unit|pCO2Default", "kPa");
    EXPECT_EQ(UT::measure_low_default_unit("pCO2"), "5.00");
  });
}

// The row is the animal's place in the option list plus 1 for arterial samples and plus 7 for
// venous ones: Cat at index 1 gives 2 or 8, Cattle at index 4 gives 11 when venous. An animal not
// in the list counts as Others, giving 4 or 10. Another sample type gives 4 whatever the animal,
// and the match is case-sensitive, so "arterial" with Dog gives 4, not 1.
TEST_F(UnitSettingsTest, ReferenceRowFollowsTheStagedSample) {
  InChild([] {
    struct {
      const char* sample;
      const char* animal;
      int row;
    } cases[] = {
        {"Arterial", "Rabbit", 6}, {"Arterial", "Cat", 2},  {"Arterial", "NUL", 4},  {"Arterial", "Mouse", 4},
        {"Venous", "Horse", 9},    {"Venous", "Cat", 8},    {"Venous", "NUL", 10},   {"Venous", "Cattle", 11},
        {"Mix", "Dog", 4},         {"Capillary", "Cat", 4}, {"QA", "Horse", 4},      {"arterial", "Dog", 4},
    };
    for (const auto& c : cases) {
      Stage(c.sample, c.animal);
      EXPECT_EQ(UT::StagedReferenceRow(), c.row) << c.sample << " " << c.animal;
      std::string n = std::to_string(c.row);
      // The pH rows were built so that the printed limit names the row: row 8 prints 8.000 and
      // 8.500.
      EXPECT_EQ(UT::refer_low_default_unit("pH"), n + ".000") << c.sample << " " << c.animal;
      EXPECT_EQ(UT::refer_high_default_unit("pH"), n + ".500") << c.sample << " " << c.animal;
    }
  });
}

TEST(UnitSettingsNoStaging, MissingStagedSampleReadsRowFour) {
  quvo_test::TempRoot root;
  root.Write("/home/quvo/data/TempData.xml", "<?xml version=\"1.0\" ?>\n<TempData><Version>1</Version></TempData>\n");
  // The two calls need a child each: the second must load the rewritten file, not the TempData
  // singleton made by the first.
  InChild([] { EXPECT_EQ(UT::StagedReferenceRow(), 4); });
  // A venous sample without an animal key reads the venous row of "Others".
  root.Write("/home/quvo/data/TempData.xml",
             "<?xml version=\"1.0\" ?>\n<TempData><PatientInforDB><SampleType>Venous</SampleType>"
             "</PatientInforDB></TempData>\n");
  InChild([] { EXPECT_EQ(UT::StagedReferenceRow(), 10); });
}

// These getters read the keys under the current unit's name, and take the reference row from the
// current options of the two selection lists, not from the staged sample.
TEST_F(UnitSettingsTest, LimitsPerDisplayUnit) {
  InChild([] {
    Settings()->SetCurOptIndex("Unit|pCO2", 0);  // mmHg
    EXPECT_EQ(UT::get_measure_low("pCO2"), "6.500");
    EXPECT_EQ(UT::get_measure_high("pCO2"), "7.800");
    // No current option on either list: arterial, Dog, row 1.
    EXPECT_EQ(UT::get_refer_low("pCO2"), "35.000");
    EXPECT_EQ(UT::get_refer_high("pCO2"), "45.000");
    Settings()->SetCurOptIndex("PatientInforSelect|SampleTypeValue", 1);
    Settings()->SetCurOptIndex("PatientInforSelect|AnimalTypeValue", 1);
    EXPECT_EQ(UT::get_refer_low("pCO2"), "33.000");  // venous Cat, row 8
    // Both limits belong to the range, here 33 to 45: 45 is inside, 45.01 above and 32.9 below.
    EXPECT_EQ(UT::in_refer_range("pCO2", "32.9"), -1);
    EXPECT_EQ(UT::in_refer_range("pCO2", "45"), 0);
    EXPECT_EQ(UT::in_refer_range("pCO2", "45.01"), 1);
    // The slash is dropped from "mg/dL" to form the key, as an XML element name cannot contain
    // one.
    EXPECT_EQ(UT::get_measure_low("Glu"), "20.000");  // current mg/dL reads the mgdL key
    EXPECT_EQ(UT::get_measure_high("Glu"), "700.000");
    struct {
      const char* value;
      int expected;
    } cases[] = {{"7.800", 0}, {"7.801", 1}, {"6.5", 0}, {"6.499", -1}, {"-9999.999", -1}, {"", -1}};
    // The value is compared unrounded against 6.5 and 7.8, so 7.801 is already above. An empty
    // text counts as below the range.
    for (const auto& c : cases) EXPECT_EQ(UT::in_measure_range("pCO2", c.value), c.expected) << c.value;
  });
}

TEST_F(UnitSettingsTest, WithoutPerUnitKeysBothLimitsAreZero) {
  InChild([] {
    EXPECT_EQ(UT::get_measure_low("pO2"), "0.000");
    EXPECT_EQ(UT::get_measure_high("pO2"), "0.000");
    // With both limits at zero, zero itself is the one value inside: 0.5 is above and -0.5 below.
    EXPECT_EQ(UT::in_measure_range("pO2", "0.5"), 1);
    EXPECT_EQ(UT::in_measure_range("pO2", "0"), 0);
    EXPECT_EQ(UT::in_measure_range("pO2", "-0.5"), -1);
  });
}

}  // namespace
