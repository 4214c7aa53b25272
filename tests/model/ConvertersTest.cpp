// Every converter of the unit service once, through the dispatch: the value
// converted and formatted at the converter's default resolution (or the one
// given). Expected texts are worked out by hand in single precision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "UnitTranslate.h"

namespace {

// Spelled with the Greek mu, bytes CE BC. Units are compared as bytes, so the look-alike micro
// sign, C2 B5, does not match. These strings must stay above the case tables, which copy them
// during static initialization, and that runs in order of definition.
const std::string kMicromol = "\xCE\xBCmol/L";
const std::string kCelsius = "\xE2\x84\x83";
const std::string kFahrenheit = "\xE2\x84\x89";

// The target unit stands before the source unit, in the argument order of unit_tr: 95, "kPa",
// "mmHg" means 95 mmHg turned into kPa.
struct Case {
  const char* name;
  float value;
  std::string to;
  std::string from;
  const char* resolution;
  const char* expected;
};

// The number of decimals follows the target unit: pO2 95 mmHg * 0.1333 = 12.66 prints as 12.7,
// while 12.7 kPa / 0.1333 = 95.27 prints as 95. A given resolution overrides this, so pCO2 40 mmHg
// gives 5.33 by default and 5.332 at 0.001. The no-value number -9999.999 is converted like any
// other, to -1333.00 for pCO2 in kPa, so it has to be recognised before conversion.
const Case kPatient[] = {
    {"pH", 7.4f, "", "", "", "7.400"},
    {"pH", -0.0001f, "", "", "", "0.000"},
    {"pH", -9999.999f, "", "", "", "-9999.999"},
    {"pO2", 95, "kPa", "mmHg", "", "12.7"},
    {"pO2", 12.7f, "mmHg", "kPa", "", "95"},
    {"pCO2", 40, "kPa", "mmHg", "", "5.33"},
    {"pCO2", 5.33f, "mmHg", "kPa", "", "40.0"},
    {"pCO2", 40, "kPa", "mmHg", "0.001", "5.332"},
    {"pCO2", -9999.999f, "kPa", "mmHg", "", "-1333.00"},
    {"Na", 145.4f, "mmol/L", "mEq/L", "", "145"},
    {"Na", -9999.999f, "", "", "", "-10000"},
    {"K", 4.35f, "", "", "", "4.3"},
    {"Ca", 1.25f, "mg/dL", "mmol/L", "", "5.0"},
    {"Ca", 1.25f, "mEq/L", "mmol/L", "", "2.50"},
    {"Ca", 5.0f, "mmol/L", "mg/dL", "", "1.25"},
    {"Ca", 5.0f, "mEq/L", "mg/dL", "", "2.50"},
    {"Ca", 2.5f, "mmol/L", "mEq/L", "", "1.25"},
    {"Ca", 2.5f, "mg/dL", "mEq/L", "", "5.0"},
    {"Ca", 1.26f, "mg/dL", "g/L", "", "1.3"},  // pair it does not know: unchanged
    {"Cl", 110.4f, "", "", "", "110"},
    {"Glu", 5.5f, "mg/dL", "mmol/L", "", "99"},
    {"Glu", 100, "mmol/L", "mg/dL", "", "5.55"},
    {"Glu", 5.55f, "mmol/L", "mmol/L", "", "5.6"},
    {"Glu", 5.5f, "mg/dL", "mmol", "", "6"},
    {"Glu", 5.5f, "mmol/L", "", "", "5.5"},  // unknown source to mmol/L
    {"Lac", 2.0f, "mg/dL", "mmol/L", "", "18.0"},
    {"Lac", 18, "mmol/L", "mg/dL", "", "2.00"},
    {"Hct", 45, "x.xx", "%", "", "0.45"},
    {"Hct", 0.45f, "%", "x.xx", "", "45"},
    {"Cre", 100, "mg/dL", kMicromol, "", "1.1"},
    {"Cre", 1.0f, kMicromol, "mg/dL", "", "88"},
    {"Cre", 100, "mg/dL", "\xC2\xB5mol/L", "", "100.0"},  // the micro sign is another unit
    {"BUN", 10, "mg/dL", "mmol/L", "", "28"},
    {"BUN", 28, "mmol/L", "mg/dL", "", "10.0"},
    {"BUN", 10, "mg", "mmol/L", "", "28.010"},
    {"TCO2", 25.4f, "", "", "", "25"},
    {"tHbest", 12.3f, "g/L", "g/dL", "", "123"},
    {"cH", 39.81f, "", "", "", "39.8"},
    {"HCO3act", 24.04f, "", "", "", "24.0"},
    {"HCO3std", 24.06f, "", "", "", "24.1"},
    {"BEecf", -0.04f, "", "", "", "0.0"},
    {"BEB", 1.26f, "", "", "", "1.3"},
    {"BBB", 48, "", "", "", "48.0"},
    {"ctCO2", 25.6f, "", "", "", "26"},
    {"sO2est", 97, "x.xx", "%", "", "0.97"},
    {"pO2A_a", 10, "kPa", "mmHg", "", "1.3"},
    {"pO2aA", 0.85f, "%", "x.xx", "", "85"},
    {"RI", 25, "x.xx", "%", "", "0.25"},
    {"pO2FIO2", 400, "kPa", "mmHg", "", "53.3"},
    {"pO2FIO2", 400, "kPa/%", "mmHg", "", "0.533"},
    {"pO2FIO2", 400, "mmHg/%", "mmHg", "", "4.00"},
    {"Ca74", 1.25f, "mg/dL", "mmol/L", "", "5.0"},
    {"AnGap", 15.6f, "", "", "", "16"},
    {"cHT", 40.04f, "", "", "", "40.0"},
    {"pHT", 7.4f, "", "", "", "7.400"},
    {"pCO2T", 40, "kPa", "mmHg", "", "5.33"},
    {"pO2T", 95, "kPa", "mmHg", "", "12.7"},
    {"pO2A_aT", 10, "kPa", "mmHg", "", "1.3"},
    {"pO2aAT", 85, "x.xx", "%", "", "0.85"},
    {"RIT", 0.3f, "%", "x.xx", "", "30"},
    {"pO2TFIO2", 4, "mmHg", "mmHg/%", "", "400"},
    {"mOsm", 300.04f, "", "", "", "300.0"},
    {"Temperature", 37.0f, kFahrenheit, kCelsius, "", "98.6"},
    {"Temperature", 98.6f, kCelsius, kFahrenheit, "", "37.0"},
    {"FIO2", 0.21f, "%", "x.xx", "", "21"},
    {"FIO2", 21, "x.xx", "%", "", "0.21"},
    {"tHb", 12.3f, "g/L", "g/dL", "", "123"},
    {"tHb", 12.3f, "mmol/L", "g/dL", "", "7.6"},
    {"tHb", 12.3f, "mg/dL", "g/dL", "", "12.300"},
    {"tHb", 12.3f, "g/L", "g/dL", "0.1", "123.0"},
    {"tHb", 7.6f, "g/L", "mmol/L", "", "122"},
    {"tHb", 7.6f, "g/dL", "mmol/L", "", "12.2"},
    {"tHb", 12.34f, "g/L", "g/L", "", "12"},
    {"tHb", -9999.999f, "g/L", "g/dL", "", "-100000"},
    {"MCHC", 33, "g/L", "g/dL", "", "330"},
    {"MCHC", 33, "mmol/L", "g/dL", "", "330.000"},
    {"RQ", 0.8f, "", "", "", "0.80"},
    {"LiterFlow", 2.4f, "", "", "", "2"},
    {"PS", 10.04f, "", "", "", "10.0"},
    {"PEEP", 5, "cmH2O", "mbar", "", "5"},
    {"CPAP", 5, "", "", "", "5"},
    {"Rate", 12.6f, "", "", "", "13"},
    {"TVol", 350.4f, "", "", "", "350"},
    {"MVol", 6.4f, "", "", "", "6"},
    {"PIP", 20, "", "", "", "20"},
    {"Pplat", 18, "", "", "", "18"},
    {"IERatio", 0.5f, "", "", "", "0.5"},
    {"BiLevelPressure", 12.26f, "", "", "", "12.3"},
};

// The five QC twins and a converter the QC table shares.
const Case kQc[] = {
    {"pO2", 95, "mmHg", "mmHg", "", "95.0"},
    {"pO2", 12.7f, "mmHg", "kPa", "", "95.3"},
    {"Na", 145.4f, "", "", "", "145.4"},
    {"K", 4.35f, "", "", "", "4.35"},
    {"Cl", 110.4f, "", "", "", "110.4"},
    {"Glu", 5.55f, "mmol/L", "mmol/L", "", "5.55"},
    {"Glu", 5.5f, "mmol/L", "", "", "5.50"},  // unknown source to mmol/L
    {"Glu", 5.5f, "mg/dL", "mmol/L", "", "99"},
    {"pCO2", 40, "kPa", "mmHg", "", "5.33"},
};

// The position found here serves both function tables, which run parallel to the name list. It is
// -1 for a name not in the list.
int Index(const std::string& name) {
  for (int i = 0; i < UnitTranslate::kNameCount; ++i)
    if (UnitTranslate::_tr_name_list[i] == name) return i;
  return -1;
}

TEST(ConvertersTest, PatientValues) {
  // Rows sharing a name are told apart on failure by the value and units in the message.
  for (const Case& c : kPatient)
    EXPECT_EQ(UnitTranslate::unit_tr(c.name, c.value, c.to, c.from, c.resolution), c.expected)
        << c.name << " " << c.value << " " << c.from << " -> " << c.to;
}

TEST(ConvertersTest, EveryNameHasACaseAndConvertersSitAtTheirNames) {
  for (int i = 0; i < UnitTranslate::kNameCount; ++i) {
    bool covered = false;
    // Walks from the name list to the cases, so a name added to the service without a row in
    // kPatient fails here.
    for (const Case& c : kPatient) covered = covered || UnitTranslate::_tr_name_list[i] == c.name;
    EXPECT_TRUE(covered) << UnitTranslate::_tr_name_list[i];
  }
  // Compares the pointers themselves for names whose spelling differs from their function's or is
  // easily confused, such as pO2A_a and pO2aA.
  EXPECT_EQ(UnitTranslate::_tr_func_list[Index("pO2A_a")], &UnitTranslate::_pO2Aa_tr);
  EXPECT_EQ(UnitTranslate::_tr_func_list[Index("pO2A_aT")], &UnitTranslate::_pO2AaT_tr);
  EXPECT_EQ(UnitTranslate::_tr_func_list[Index("BiLevelPressure")], &UnitTranslate::_BiLevelPressure_tr);
  EXPECT_EQ(Index("pH"), 0);
  // The positions mark the blocks of the list: 13 measured values at 0 to 12, 24 calculated ones
  // at 13 to 36, then the entered values from Temperature on.
  EXPECT_EQ(Index("TCO2"), 12);
  EXPECT_EQ(Index("mOsm"), 36);
  EXPECT_EQ(Index("Temperature"), 37);
}

TEST(ConvertersTest, QcTableDiffersOnlyAtItsFiveTwins) {
  for (const Case& c : kQc) {
    int i = Index(c.name);
    // Must be an ASSERT, since the next statement uses i as a subscript.
    ASSERT_GE(i, 0) << c.name;
    // Table entries take target, source, value, resolution, whereas unit_tr takes the value before
    // the units.
    EXPECT_EQ(UnitTranslate::_qc_tr_func_list[i](c.to, c.from, c.value, c.resolution), c.expected)
        << c.name << " " << c.value << " " << c.from << " -> " << c.to;
  }
  // The rows above show different results for the same input, such as pO2 12.7 kPa giving 95.3
  // here and 95 for patients. The count then makes sure that no further converter has drifted
  // apart.
  int differing = 0;
  for (int i = 0; i < UnitTranslate::kNameCount; ++i)
    if (UnitTranslate::_qc_tr_func_list[i] != UnitTranslate::_tr_func_list[i]) ++differing;
  EXPECT_EQ(differing, 5);
  EXPECT_EQ(UnitTranslate::_qc_tr_func_list[Index("Glu")], &UnitTranslate::_Glu_tr_qc);
}

TEST(ConvertersTest, TextValuesParseLikeStrtod) {
  // Leading blanks are skipped and trailing characters ignored. Text without a number reads as 0,
  // so the result alone does not tell it from a real zero.
  EXPECT_EQ(UnitTranslate::unit_tr("pH", std::string(" 7.4x"), "", "", ""), "7.400");
  EXPECT_EQ(UnitTranslate::unit_tr("pH", std::string("abc"), "", "", ""), "0.000");
  EXPECT_EQ(UnitTranslate::unit_tr("pCO2", std::string("40"), "kPa", "mmHg", ""), "5.33");
  EXPECT_FLOAT_EQ(UnitTranslate::_string_to_float("5.55"), 5.55f);
}

// The resolution is matched against the steps 1, 0.1, 0.01 and 0.001. Another step, such as 0.5,
// falls back to six decimals. A result that rounds to zero loses its minus sign at the four steps,
// so -0.004 at 0.01 gives 0.00, but keeps it with six decimals. Exact ties go to the even digit:
// 2.5 at 1 gives 2.
TEST(ConvertersTest, ResolutionRule) {
  struct {
    float value;
    const char* resolution;
    const char* expected;
  } cases[] = {
      {-0.004f, "0.01", "0.00"},  {-0.4f, "1", "0"},        {-0.00004f, "0.001", "0.000"},
      {-0.0000001f, "", "-0.000000"}, {7.4f, "0.5", "7.400000"}, {2.5f, "1", "2"},
      {-0.04f, "0.1", "0.0"},     {-0.6f, "1", "-1"},       {1.23456f, "0.001", "1.235"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UnitTranslate::_resolution(c.value, c.resolution), c.expected) << c.value << " @" << c.resolution;
  // The text overload parses the value first and then follows the same rule.
  EXPECT_EQ(UnitTranslate::_resolution(std::string("-0.0004"), std::string("0.01")), "0.00");
  EXPECT_EQ(UnitTranslate::_float_to_string(-1.5f), "-1.500");
}

// The formatting and parsing shortcuts read and write exactly what printf
// and strtod do, over a spread of values, signs, magnitudes and odd texts.
TEST(ConvertersTest, FormattingAndParsingMatchPrintfAndStrtod) {
  // formats[f] is the printf equivalent of resolutions[f], so the two arrays must stay aligned and
  // keep the length used by the loop below.
  const char* formats[] = {"%.0f", "%.1f", "%.2f", "%.3f", "%f"};
  const char* resolutions[] = {"1", "0.1", "0.01", "0.001", ""};
  // Hand-picked edges: both zeros, halves that are exact ties in binary, decimals that are not,
  // and magnitudes near the largest and smallest normal float.
  std::vector<float> values = {0.0f, -0.0f, 0.5f, 1.5f, 2.5f, -2.5f, 0.0005f, 0.0015f, 7.4f, 7.3995f,
                               -9999.999f, 1e-8f, 123456.789f, 3.0e38f, -3.0e38f, 1.17549435e-38f};
  // A fixed seed gives the same values on every run, so a failure can be repeated. The arithmetic
  // is unsigned because its overflow wraps, where signed overflow would be undefined.
  unsigned seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The remainder is cast to int before 12 is subtracted, as an unsigned result would wrap below
    // zero. Exponents run from -12 to 11.
    const int exponent = static_cast<int>((seed >> 8) % 24) - 12;
    // Gives 0 to 9.9999 in steps of 0.0001.
    const float mantissa = static_cast<float>((seed >> 4) % 100000) / 10000.0f;
    values.push_back(((seed & 1) ? -1.0f : 1.0f) * mantissa * std::pow(10.0f, static_cast<float>(exponent)));
  }
  for (float v : values) {
    for (int f = 0; f < 5; ++f) {
      // The longest text, -3.0e38 with six decimals, takes a sign, 39 digits, a point and 6
      // digits: 47 characters.
      char expected[96];
      std::snprintf(expected, sizeof expected, formats[f], static_cast<double>(v));
      std::string want = expected;
      // printf keeps the minus of a value rounded to zero, but the service drops it at the four
      // fixed steps. "-0.000000" is left out because the six-decimal form keeps its sign.
      if (want == "-0" || want == "-0.0" || want == "-0.00" || want == "-0.000") want.erase(0, 1);
      // ASSERT ends the test at the first mismatch instead of reporting thousands of them.
      ASSERT_EQ(UnitTranslate::_resolution(v, resolutions[f]), want) << v << " " << formats[f];
    }
    char text[64];
    // Writes 0 to 6 decimals, and the seed moves on after each value so that the precision varies.
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(seed % 7), static_cast<double>(v));
    seed = seed * 1103515245u + 12345u;
    ASSERT_EQ(UnitTranslate::_string_to_float(text), static_cast<float>(std::strtod(text, nullptr))) << text;
  }
  // Texts a plain digit loop could get wrong: missing digits, signs, blanks, exponents, hex
  // floats, special values and trailing characters. The expected number comes from strtod itself,
  // not from a written constant.
  for (const char* text : {"", "-", ".", "-.", "-.5", "5.", "+7.4", " 7.4", "7.4 ", "7.4x", "1e3", "0x1p3", "inf",
                           "nan", "1.2.3", "--1", "00012.50", "7,4",
                           "100000000000000000000000000000000000000000000000000000000000000000000000"}) {
    const float want = static_cast<float>(std::strtod(text, nullptr));
    const float got = UnitTranslate::_string_to_float(text);
    // NaN compares unequal even to itself, so it needs its own check.
    if (std::isnan(want))
      EXPECT_TRUE(std::isnan(got)) << text;
    else
      EXPECT_EQ(got, want) << "\"" << text << "\"";
  }
}

TEST(ConvertersTest, LargeValuesAreNotCut) {
  float big = 3.0e38f;
  char expected[64];
  std::snprintf(expected, sizeof expected, "%f", static_cast<double>(big));
  std::string text = UnitTranslate::_resolution(big, "");
  EXPECT_EQ(text, expected);
  // The full text has 39 digits, a point and six decimals, 46 characters in all. This check holds
  // even if the expected text were cut too.
  EXPECT_GT(text.size(), 19u);
}

TEST(ConvertersTest, UnknownNamesAndBarometricPressure) {
  // An unknown name is formatted but not converted, whatever units are given: 1.26 at 0.1 gives
  // 1.3.
  EXPECT_EQ(UnitTranslate::unit_tr("Xyz", 1.26f, "mg/dL", "mmol/L", "0.1"), "1.3");
  EXPECT_EQ(UnitTranslate::unit_tr("ph", 7.4f, "", "", ""), "7.400000");  // names are case-sensitive
  // Called directly because it has no entry in the name list, and it returns a number instead of
  // text. The product is formed in double and narrowed once, 760 * 0.1333 = 101.308, and the
  // expected values repeat that order.
  EXPECT_FLOAT_EQ(UnitTranslate::_BarometricPressure_tr("kPa", "mmHg", 760), static_cast<float>(760 * 0.1333));
  EXPECT_FLOAT_EQ(UnitTranslate::_BarometricPressure_tr("mmHg", "kPa", 101.3f),
                  static_cast<float>(static_cast<double>(101.3f) / 0.1333));
  EXPECT_FLOAT_EQ(UnitTranslate::_BarometricPressure_tr("kPa", "kPa", 101.3f), 101.3f);
  // A source unit it does not know leaves the value unchanged.
  EXPECT_FLOAT_EQ(UnitTranslate::_BarometricPressure_tr("kPa", "atm", 1.0f), 1.0f);
}

TEST(ConvertersTest, NoValueMarker) {
  // The marker is compared as text, not as a number: one more zero or a leading blank is enough to
  // miss it. A marker already formatted with other decimals, such as the -10000 that Na gives, is
  // no longer recognised either.
  EXPECT_TRUE(IsNoValue("-9999.999"));
  EXPECT_FALSE(IsNoValue("-9999.9990"));
  EXPECT_FALSE(IsNoValue(" -9999.999"));
  EXPECT_FALSE(IsNoValue(""));
  EXPECT_FALSE(IsNoValue("7.400"));
}

TEST(ConvertersTest, UnitKeysForElementNames) {
  // XML element names cannot contain a slash or a percent sign, so units with a known key are
  // replaced by it. Other texts come back as they were, like kPa and the micro-sign spelling.
  EXPECT_EQ(UnitTranslate::unit_format_xml("mmol/L"), "mmolL");
  EXPECT_EQ(UnitTranslate::unit_format_xml("mg/dL"), "mgdL");
  EXPECT_EQ(UnitTranslate::unit_format_xml(kMicromol), "umolL");
  EXPECT_EQ(UnitTranslate::unit_format_xml("%"), "PCT");
  EXPECT_EQ(UnitTranslate::unit_format_xml("kPa"), "kPa");
  EXPECT_EQ(UnitTranslate::unit_format_xml("\xC2\xB5mol/L"), "\xC2\xB5mol/L");
}

}  // namespace
