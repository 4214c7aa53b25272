// The converters of the unit service, one per parameter. Each takes the target
// unit, the source unit, the value in the source unit and a resolution; equal
// units leave the value as it is; an empty resolution asks for the
// converter's default for the target unit ("0.001" for a unit it does not know).
//
// Factor steps widen to double and narrow the result to float; the few steps
// that the instrument has always done in single precision (x 10, x 100, x 0.5,
// doubling, minus 32) stay float so that shown values do not move.
#include <initializer_list>

#include "UnitTranslate.h"

namespace {

// Turns one parameter value into display text in two steps: a shared helper does the arithmetic
// for a family of units, then Format rounds it at the caller's resolution or at a default picked
// for the target unit. The UnitTranslate members at the end are thin bindings that give a helper
// its factor and default resolutions. Helpers that link two units let the source unit alone choose
// the direction, while the calcium, haemoglobin and oxygen index helpers need a known pair. No
// state is kept, so a result depends on nothing but the arguments.
typedef UnitTranslate UT;

// Spelled as bytes, so the match does not depend on the encoding of the source file. The escape
// \xBC ends at "m" because that is no hex digit; a letter from a to f there would be read into the
// escape.
const char* const kMicromol = "\xCE\xBCmol/L";   // U+03BC, not the micro sign
const char* const kCelsius = "\xE2\x84\x83";     // U+2103
const char* const kFahrenheit = "\xE2\x84\x89";  // U+2109

// One row of a default table: a target unit and the resolution text that _resolution understands.
struct UnitDefault {
  const char* unit;
  const char* resolution;
};

// The fallback replaces an empty resolution and nothing else. A non-empty text goes through as
// given, so one that _resolution does not list, such as "0.5", gives six decimals and not the
// converter's default.
std::string Format(float value, const std::string& resolution, const std::string& fallback) {
  return UT::_resolution(value, resolution.empty() ? fallback : resolution);
}

// The default resolution for the target unit; "0.001" for any other unit.
std::string DefaultFor(const std::string& to, std::initializer_list<UnitDefault> table) {
  // The comparison is by content, as the target is a std::string, and the first matching row wins.
  for (const UnitDefault& d : table)
    if (to == d.unit) return d.resolution;
  return "0.001";
}

// The product is rounded to float once, at the end. Keeping the factor in double matters because
// the last digit shown may hang on it.
float Times(float value, double factor) { return static_cast<float>(static_cast<double>(value) * factor); }
float Over(float value, double factor) { return static_cast<float>(static_cast<double>(value) / factor); }

// Two units linked by a factor, the direction chosen by the source unit alone:
// a known source converts into the other unit whatever the target says.
float ByFactor(const std::string& to, const std::string& from, float value, const char* unitA, const char* unitB,
               double aToB) {
  // Testing equality first also covers two equal units that the converter does not know. Without
  // it a value already in unitA would be multiplied although no change of unit was asked for.
  if (to == from) return value;
  // With the glucose factor 18.02, 5.5 mmol/L gives 99.11 mg/dL, and the division below brings
  // 99.11 back to 5.5.
  if (from == unitA) return Times(value, aToB);
  if (from == unitB) return Over(value, aToB);
  // An unknown source leaves the number alone, yet the caller still formats it at the default of
  // the target unit.
  return value;
}

// "x.xx" and "%": percent to fraction x 0.01, fraction to percent x 100 (float).
float Ratio(const std::string& to, const std::string& from, float value) {
  // As in ByFactor, the source decides: 45 with source "%" becomes 0.45, and 0.45 with source
  // "x.xx" becomes 45.
  if (to == from) return value;
  if (from == "%") return Times(value, 0.01);
  if (from == "x.xx") return value * 100.0f;
  return value;
}

// The fraction default is fixed at "0.01", which shows whole percents: 45 % appears as "0.45".
std::string RatioFormatted(const std::string& to, const std::string& from, float value, const std::string& r,
                           const char* percentDefault) {
  return Format(Ratio(to, from, value), r, DefaultFor(to, {{"%", percentDefault}, {"x.xx", "0.01"}}));
}

// The two defaults are separate because one kPa is about 7.5 mmHg, so the same number of decimals
// is much coarser in kPa.
std::string Pressure(const std::string& to, const std::string& from, float value, const std::string& r,
                     const char* kPaDefault, const char* mmHgDefault) {
  // 40 mmHg becomes 5.332 kPa, shown as "5.3" with a kPa default of "0.1" and as "5.33" with
  // "0.01".
  return Format(UT::_BarometricPressure_tr(to, from, value), r,
                DefaultFor(to, {{"kPa", kPaDefault}, {"mmHg", mmHgDefault}}));
}

// Calcium in "mmol/L", "mg/dL" and "mEq/L": only the six pairs convert.
float Calcium(const std::string& to, const std::string& from, float value) {
  // Unlike ByFactor, both units must be known here, since three units leave the target open once
  // the source is given.
  if (to == from) return value;
  if (from == "mmol/L") {
    if (to == "mg/dL") return Times(value, 4.008);
    // One mmol of calcium carries two mEq, so this step doubles and the mg/dL factor per mEq is
    // half of 4.008. Keep the factors in step: 1.25 mmol/L is 2.5 mEq/L, and both lead to 5.01
    // mg/dL.
    if (to == "mEq/L") return value + value;
  } else if (from == "mg/dL") {
    if (to == "mmol/L") return Over(value, 4.008);
    if (to == "mEq/L") return Over(value, 2.004);
  } else if (from == "mEq/L") {
    if (to == "mmol/L") return value * 0.5f;
    if (to == "mg/dL") return Times(value, 2.004);
  }
  // Reached for an unknown source and also for a known source with an unknown target; the value
  // stays in its source unit.
  return value;
}

std::string CalciumFormatted(const std::string& to, const std::string& from, float value, const std::string& r) {
  return Format(Calcium(to, from, value), r, DefaultFor(to, {{"mg/dL", "0.1"}, {"mmol/L", "0.01"}, {"mEq/L", "0.01"}}));
}

// Haemoglobin in "g/dL", "g/L" and "mmol/L": only the six pairs convert.
float Haemoglobin(const std::string& to, const std::string& from, float value) {
  if (to == from) return value;
  if (from == "g/dL") {
    // The g/L factor to mmol/L is a tenth of the g/dL one, so both routes agree: 15 g/dL is 150
    // g/L, and each gives 9.309 mmol/L. A change to one factor needs the same change in the other.
    if (to == "g/L") return value * 10.0f;
    if (to == "mmol/L") return Times(value, 0.6206);
  } else if (from == "g/L") {
    if (to == "g/dL") return Times(value, 0.1);
    if (to == "mmol/L") return Times(value, 0.06206);
  } else if (from == "mmol/L") {
    if (to == "g/dL") return Over(value, 0.6206);
    if (to == "g/L") return Over(value, 0.06206);
  }
  // An unknown unit on either side ends here with the value unchanged.
  return value;
}

std::string HaemoglobinFormatted(const std::string& to, const std::string& from, float value, const std::string& r) {
  return Format(Haemoglobin(to, from, value), r, DefaultFor(to, {{"g/dL", "0.1"}, {"g/L", "1"}, {"mmol/L", "0.1"}}));
}

// pO2 over FIO2: "mmHg" and "kPa" take FIO2 as a fraction, "mmHg/%" and
// "kPa/%" in percent; every pair of the four converts.
float OxygenIndex(const std::string& to, const std::string& from, float value) {
  // All factors come from 0.1333 kPa per mmHg and from 100 between the two FIO2 forms. Dividing by
  // a percent figure, which is 100 times the fraction, makes the index 100 times smaller. So 300
  // mmHg is 3 mmHg/%, 39.99 kPa and 0.3999 kPa/%.
  if (to == from) return value;
  if (from == "mmHg") {
    if (to == "mmHg/%") return Times(value, 0.01);
    if (to == "kPa") return Times(value, 0.1333);
    if (to == "kPa/%") return Times(value, 0.001333);
  } else if (from == "mmHg/%") {
    if (to == "mmHg") return value * 100.0f;
    // This step changes both pressure unit and FIO2 form: 0.1333 x 100 = 13.33, so 3 mmHg/% gives
    // 39.99 kPa.
    if (to == "kPa") return Times(value, 13.33);
    if (to == "kPa/%") return Times(value, 0.1333);
  } else if (from == "kPa") {
    if (to == "mmHg") return Over(value, 0.1333);
    if (to == "mmHg/%") return Over(value, 13.33);
    if (to == "kPa/%") return Times(value, 0.01);
  } else if (from == "kPa/%") {
    if (to == "mmHg") return Over(value, 0.001333);
    if (to == "mmHg/%") return Over(value, 0.1333);
    if (to == "kPa") return value * 100.0f;
  }
  return value;
}

std::string OxygenIndexFormatted(const std::string& to, const std::string& from, float value, const std::string& r) {
  // The defaults follow the size of the numbers: the example of 300 mmHg shows as "300", "3.00",
  // "40.0" or "0.400".
  return Format(OxygenIndex(to, from, value), r,
                DefaultFor(to, {{"mmHg", "1"}, {"mmHg/%", "0.01"}, {"kPa", "0.1"}, {"kPa/%", "0.001"}}));
}

// Glucose: the default for "mmol/L" depends on the source too. A source the
// converter does not know leaves the value and takes the same-unit default.
std::string Glucose(const std::string& to, const std::string& from, float value, const std::string& r,
                    const char* mmolSameUnit) {
  // The value and its default resolution are chosen apart: the factor follows the source, the
  // resolution follows the target first.
  float v = ByFactor(to, from, value, "mmol/L", "mg/dL", 18.02);
  std::string fallback = "0.001";
  // A converted 100 mg/dL is 5.549 mmol/L and shows as "5.55", while 5.549 that was already in
  // mmol/L shows as "5.5" when mmolSameUnit is "0.1".
  if (to == "mg/dL")
    fallback = "1";
  else if (to == "mmol/L")
    fallback = from == "mg/dL" ? "0.01" : mmolSameUnit;
  return Format(v, r, fallback);
}

}  // namespace

// Returns the bare number, not text, so it does not fit the Converter type. Pressure takes its
// conversion from here, so a change of factor moves every pressure converter; OxygenIndex holds
// its own factors derived from 0.1333 and must be changed with it. 760 mmHg gives 101.308 kPa.
float UnitTranslate::_BarometricPressure_tr(std::string to, std::string from, float value) {
  return ByFactor(to, from, value, "mmHg", "kPa", 0.1333);
}

// Pass-through converters: the units are ignored, only the default differs.
#define QUVO_PASS(name, fallback)                                                                  \
  std::string UnitTranslate::name(std::string, std::string, float value, std::string resolution) { \
    return Format(value, resolution, fallback);                                                    \
  }

// The unused unit parameters keep the Converter signature, which lets these stand in the dispatch
// tables. A given resolution still overrides the default: 140 with an empty one gives "140" from
// _Na_tr and "140.0" from _Na_tr_qc.
QUVO_PASS(_pH_tr, "0.001")
QUVO_PASS(_Na_tr, "1")
QUVO_PASS(_Na_tr_qc, "0.1")
QUVO_PASS(_K_tr, "0.1")
QUVO_PASS(_K_tr_qc, "0.01")
QUVO_PASS(_Cl_tr, "1")
QUVO_PASS(_Cl_tr_qc, "0.1")
QUVO_PASS(_TCO2_tr, "1")
QUVO_PASS(_cH_tr, "0.1")
QUVO_PASS(_HCO3act_tr, "0.1")
QUVO_PASS(_HCO3std_tr, "0.1")
QUVO_PASS(_BEecf_tr, "0.1")
QUVO_PASS(_BEB_tr, "0.1")
QUVO_PASS(_BBB_tr, "0.1")
QUVO_PASS(_ctCO2_tr, "1")
QUVO_PASS(_AnGap_tr, "1")
QUVO_PASS(_cHT_tr, "0.1")
QUVO_PASS(_pHT_tr, "0.001")
QUVO_PASS(_mOsm_tr, "0.1")
QUVO_PASS(_RQ_tr, "0.01")
QUVO_PASS(_LiterFlow_tr, "1")
QUVO_PASS(_PS_tr, "0.1")
QUVO_PASS(_PEEP_tr, "1")
QUVO_PASS(_CPAP_tr, "1")
QUVO_PASS(_Rate_tr, "1")
QUVO_PASS(_TVol_tr, "1")
QUVO_PASS(_MVol_tr, "1")
QUVO_PASS(_PIP_tr, "1")
QUVO_PASS(_Pplat_tr, "1")
QUVO_PASS(_IERatio_tr, "0.1")
QUVO_PASS(_BiLevelPressure_tr, "0.1")
#undef QUVO_PASS

std::string UnitTranslate::_pO2_tr(std::string to, std::string from, float value, std::string resolution) {
  return Pressure(to, from, value, resolution, "0.1", "1");
}

// Differs from _pO2_tr in the mmHg default alone: 80 mmHg shows as "80.0" here and as "80" there,
// while kPa has one decimal in both.
std::string UnitTranslate::_pO2_tr_qc(std::string to, std::string from, float value, std::string resolution) {
  return Pressure(to, from, value, resolution, "0.1", "0.1");
}

std::string UnitTranslate::_pCO2_tr(std::string to, std::string from, float value, std::string resolution) {
  return Pressure(to, from, value, resolution, "0.01", "0.1");
}

std::string UnitTranslate::_Ca_tr(std::string to, std::string from, float value, std::string resolution) {
  return CalciumFormatted(to, from, value, resolution);
}

// The "0.1" applies when the target is mmol/L and the source is not mg/dL; a value converted from
// mg/dL gets two decimals here as in the QC twin.
std::string UnitTranslate::_Glu_tr(std::string to, std::string from, float value, std::string resolution) {
  return Glucose(to, from, value, resolution, "0.1");
}

std::string UnitTranslate::_Glu_tr_qc(std::string to, std::string from, float value, std::string resolution) {
  return Glucose(to, from, value, resolution, "0.01");
}

std::string UnitTranslate::_Lac_tr(std::string to, std::string from, float value, std::string resolution) {
  // 2 mmol/L becomes 18.018 mg/dL and shows as "18.0".
  return Format(ByFactor(to, from, value, "mmol/L", "mg/dL", 9.009), resolution,
                DefaultFor(to, {{"mg/dL", "0.1"}, {"mmol/L", "0.01"}}));
}

std::string UnitTranslate::_Hct_tr(std::string to, std::string from, float value, std::string resolution) {
  return RatioFormatted(to, from, value, resolution, "1");
}

std::string UnitTranslate::_Cre_tr(std::string to, std::string from, float value, std::string resolution) {
  // The factor runs from the micromole unit to mg/dL, so 100 gives 1.131, shown as "1.1", and 1
  // mg/dL gives about 88.4, shown as "88".
  return Format(ByFactor(to, from, value, kMicromol, "mg/dL", 0.01131), resolution,
                DefaultFor(to, {{"mg/dL", "0.1"}, {kMicromol, "1"}}));
}

std::string UnitTranslate::_BUN_tr(std::string to, std::string from, float value, std::string resolution) {
  // 5 mmol/L becomes 14.005 mg/dL and shows as "14".
  return Format(ByFactor(to, from, value, "mmol/L", "mg/dL", 2.801), resolution,
                DefaultFor(to, {{"mg/dL", "1"}, {"mmol/L", "0.1"}}));
}

std::string UnitTranslate::_tHbest_tr(std::string to, std::string from, float value, std::string resolution) {
  return HaemoglobinFormatted(to, from, value, resolution);
}

std::string UnitTranslate::_sO2est_tr(std::string to, std::string from, float value, std::string resolution) {
  return RatioFormatted(to, from, value, resolution, "1");
}

std::string UnitTranslate::_pO2Aa_tr(std::string to, std::string from, float value, std::string resolution) {
  return Pressure(to, from, value, resolution, "0.1", "1");
}

std::string UnitTranslate::_pO2aA_tr(std::string to, std::string from, float value, std::string resolution) {
  return RatioFormatted(to, from, value, resolution, "1");
}

std::string UnitTranslate::_RI_tr(std::string to, std::string from, float value, std::string resolution) {
  return RatioFormatted(to, from, value, resolution, "1");
}

std::string UnitTranslate::_pO2FIO2_tr(std::string to, std::string from, float value, std::string resolution) {
  return OxygenIndexFormatted(to, from, value, resolution);
}

std::string UnitTranslate::_Ca74_tr(std::string to, std::string from, float value, std::string resolution) {
  return CalciumFormatted(to, from, value, resolution);
}

std::string UnitTranslate::_pCO2T_tr(std::string to, std::string from, float value, std::string resolution) {
  return Pressure(to, from, value, resolution, "0.01", "0.1");
}

std::string UnitTranslate::_pO2T_tr(std::string to, std::string from, float value, std::string resolution) {
  return Pressure(to, from, value, resolution, "0.1", "1");
}

std::string UnitTranslate::_pO2AaT_tr(std::string to, std::string from, float value, std::string resolution) {
  return Pressure(to, from, value, resolution, "0.1", "1");
}

std::string UnitTranslate::_pO2aAT_tr(std::string to, std::string from, float value, std::string resolution) {
  return RatioFormatted(to, from, value, resolution, "1");
}

std::string UnitTranslate::_RIT_tr(std::string to, std::string from, float value, std::string resolution) {
  return RatioFormatted(to, from, value, resolution, "1");
}

std::string UnitTranslate::_pO2TFIO2_tr(std::string to, std::string from, float value, std::string resolution) {
  return OxygenIndexFormatted(to, from, value, resolution);
}

std::string UnitTranslate::_Temperature_tr(std::string to, std::string from, float value, std::string resolution) {
  float v = value;
  if (to != from) {
    if (from == kCelsius) {
      // The whole expression is in double and narrowed once: 37 gives 98.6. A known source
      // converts whatever the target is, as in ByFactor.
      v = static_cast<float>(static_cast<double>(value) * 1.8 + 32.0);
    } else if (from == kFahrenheit) {
      // The offset has to go before the division: 98.6 - 32 = 66.6, and 66.6 / 1.8 = 37.
      float shifted = value - 32.0f;
      v = Over(shifted, 1.8);
    }
  }
  return Format(v, resolution, DefaultFor(to, {{kFahrenheit, "0.1"}, {kCelsius, "0.1"}}));
}

std::string UnitTranslate::_FIO2_tr(std::string to, std::string from, float value, std::string resolution) {
  return RatioFormatted(to, from, value, resolution, "1");
}

std::string UnitTranslate::_tHb_tr(std::string to, std::string from, float value, std::string resolution) {
  return HaemoglobinFormatted(to, from, value, resolution);
}

std::string UnitTranslate::_MCHC_tr(std::string to, std::string from, float value, std::string resolution) {
  // The source alone picks the direction, so 33 g/dL becomes 330 even for an unknown target, where
  // Haemoglobin would leave it at 33. There is no mmol/L branch.
  float v = value;
  if (to != from) {
    if (from == "g/dL")
      v = value * 10.0f;
    else if (from == "g/L")
      v = Times(value, 0.1);
  }
  return Format(v, resolution, DefaultFor(to, {{"g/L", "1"}, {"g/dL", "0.1"}}));
}
