// Dispatch, number formatting, unit views and ranges of the unit service. The
// converters themselves are in UnitConverters.cpp.
#include "UnitTranslate.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "CYozSingleton.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace {

// Finds a parameter by name and sends its value through the converter at the same index, with
// units and limits read from the settings document. The unit_tr overloads parse text if needed,
// look up the index and call the table entry; the short forms fetch the default unit as source and
// the current unit as target. Units are cached per thread until the settings generation changes.
// Limits pass through the same converters, so they come out formatted like values, and the range
// checks and comparisons are built on those texts.
typedef UnitTranslate UT;

using YOZ::shortcuts::Setup;

// First match by whole-byte comparison; -1 for a name outside the table.
int NameIndex(const std::string& name) {
  // The index found here addresses the name list, both converter tables and the unit cache, so
  // callers must rule out -1 before they use it.
  for (int i = 0; i < UnitTranslate::kNameCount; ++i)
    if (UnitTranslate::_tr_name_list[i] == name) return i;
  return -1;
}

std::string ReadSetup(const std::string& key) {
  // Starts empty, so if the lookup leaves it untouched the callers get "", which _string_to_float
  // reads as 0.
  std::string text;
  Setup()->GetStringNodeValue(key, text);
  return text;
}

std::string RowName(int row) { return "Range" + std::to_string(row); }

// A limit stored in the default unit, formatted at the converter's default
// resolution for that unit (no conversion: the unit is both target and source).
std::string DefaultUnitLimit(const std::string& name, const std::string& key) {
  // An unknown name has no converter to supply a default, so the empty resolution then ends in six
  // decimals.
  std::string def = UnitTranslate::get_default_unit(name);
  return UnitTranslate::unit_tr(name, ReadSetup(key), def, def, "");
}

// A limit stored per display unit, in the current unit at three decimals.
std::string CurrentUnitLimit(const std::string& name, const std::string& tail) {
  // The unit is part of the key, so the stored limit is already in the current unit and is not
  // converted. For "Glu" in mg/dL and the tail "MeasureLow" the key is
  // "ReferenceRanges|Glu|mgdL|MeasureLow".
  std::string unit = UnitTranslate::get_current_unit(name);
  std::string key = "ReferenceRanges|" + name + "|" + UnitTranslate::unit_format_xml(unit) + "|" + tail;
  return UnitTranslate::unit_tr(name, ReadSetup(key), unit, unit, "0.001");
}

int SelectedReferenceRow() {
  // Both indexes start at 0, so options that are left untouched select row 1.
  int sample = 0;
  int animal = 0;
  Setup()->GetCurOptIndex("PatientInforSelect|SampleTypeValue", sample);
  Setup()->GetCurOptIndex("PatientInforSelect|AnimalTypeValue", animal);
  // Option indexes count from 0 and rows from 1: animal 2 is row 3 for sample 0 and row 9 for
  // sample 1. Any other sample takes row 4 and ignores the animal.
  if (sample == 0) return animal + 1;
  if (sample == 1) return animal + 7;
  return 4;
}

int ThreeWay(float value, float low, float high) {
  // Strict comparisons put a value equal to a limit inside. A NaN fails both tests and also gives
  // 0.
  if (value > high) return 1;
  if (value < low) return -1;
  return 0;
}

}  // namespace

// Test the stored text, before any formatting: at "0.1" the marker would become "-10000.0" and no
// longer match.
bool IsNoValue(const std::string& text) { return text == "-9999.999"; }

// The position of a name is its key everywhere else. A new name needs its converter at the same
// position in both tables and a higher kNameCount; a table left short still compiles, with null
// pointers at its end.
const std::string UnitTranslate::_tr_name_list[UnitTranslate::kNameCount] = {
    // 0-12 measured
    "pH",         "pO2",        "pCO2",       "Na",         "K",          "Ca",         "Cl",         "Glu",
    "Lac",        "Hct",        "Cre",        "BUN",        "TCO2",
    // 13-36 calculated
    "tHbest",     "cH",         "HCO3act",    "HCO3std",    "BEecf",      "BEB",        "BBB",        "ctCO2",
    "sO2est",     "pO2A_a",     "pO2aA",      "RI",         "pO2FIO2",    "Ca74",       "AnGap",      "cHT",
    "pHT",        "pCO2T",      "pO2T",       "pO2A_aT",    "pO2aAT",     "RIT",        "pO2TFIO2",   "mOsm",
    // 37-52 patient and ventilation inputs
    "Temperature", "FIO2",       "tHb",        "MCHC",       "RQ",         "LiterFlow",  "PS",         "PEEP",
    "CPAP",       "Rate",       "TVol",       "MVol",       "PIP",        "Pplat",      "IERatio",    "BiLevelPressure"
};

// The compiler cannot check that an entry belongs to its name, as all converters share one
// signature. A swapped pair would show up as wrong units or decimals and not as an error.
const UnitTranslate::Converter UnitTranslate::_tr_func_list[UnitTranslate::kNameCount] = {
    // 0-12 measured
    &UT::_pH_tr,               &UT::_pO2_tr,              &UT::_pCO2_tr,             &UT::_Na_tr,
    &UT::_K_tr,                &UT::_Ca_tr,               &UT::_Cl_tr,               &UT::_Glu_tr,
    &UT::_Lac_tr,              &UT::_Hct_tr,              &UT::_Cre_tr,              &UT::_BUN_tr,
    &UT::_TCO2_tr,
    // 13-36 calculated
    &UT::_tHbest_tr,           &UT::_cH_tr,               &UT::_HCO3act_tr,          &UT::_HCO3std_tr,
    &UT::_BEecf_tr,            &UT::_BEB_tr,              &UT::_BBB_tr,              &UT::_ctCO2_tr,
    &UT::_sO2est_tr,           &UT::_pO2Aa_tr,            &UT::_pO2aA_tr,            &UT::_RI_tr,
    &UT::_pO2FIO2_tr,          &UT::_Ca74_tr,             &UT::_AnGap_tr,            &UT::_cHT_tr,
    &UT::_pHT_tr,              &UT::_pCO2T_tr,            &UT::_pO2T_tr,             &UT::_pO2AaT_tr,
    &UT::_pO2aAT_tr,           &UT::_RIT_tr,              &UT::_pO2TFIO2_tr,         &UT::_mOsm_tr,
    // 37-52 patient and ventilation inputs
    &UT::_Temperature_tr,      &UT::_FIO2_tr,             &UT::_tHb_tr,              &UT::_MCHC_tr,
    &UT::_RQ_tr,               &UT::_LiterFlow_tr,        &UT::_PS_tr,               &UT::_PEEP_tr,
    &UT::_CPAP_tr,             &UT::_Rate_tr,             &UT::_TVol_tr,             &UT::_MVol_tr,
    &UT::_PIP_tr,              &UT::_Pplat_tr,            &UT::_IERatio_tr,          &UT::_BiLevelPressure_tr
};

// The QC twins stand at 1 (pO2), 3 (Na), 4 (K), 6 (Cl) and 7 (Glu).
const UnitTranslate::Converter UnitTranslate::_qc_tr_func_list[UnitTranslate::kNameCount] = {
    // 0-12 measured
    &UT::_pH_tr,               &UT::_pO2_tr_qc,           &UT::_pCO2_tr,             &UT::_Na_tr_qc,
    &UT::_K_tr_qc,             &UT::_Ca_tr,               &UT::_Cl_tr_qc,            &UT::_Glu_tr_qc,
    &UT::_Lac_tr,              &UT::_Hct_tr,              &UT::_Cre_tr,              &UT::_BUN_tr,
    &UT::_TCO2_tr,
    // 13-36 calculated
    &UT::_tHbest_tr,           &UT::_cH_tr,               &UT::_HCO3act_tr,          &UT::_HCO3std_tr,
    &UT::_BEecf_tr,            &UT::_BEB_tr,              &UT::_BBB_tr,              &UT::_ctCO2_tr,
    &UT::_sO2est_tr,           &UT::_pO2Aa_tr,            &UT::_pO2aA_tr,            &UT::_RI_tr,
    &UT::_pO2FIO2_tr,          &UT::_Ca74_tr,             &UT::_AnGap_tr,            &UT::_cHT_tr,
    &UT::_pHT_tr,              &UT::_pCO2T_tr,            &UT::_pO2T_tr,             &UT::_pO2AaT_tr,
    &UT::_pO2aAT_tr,           &UT::_RIT_tr,              &UT::_pO2TFIO2_tr,         &UT::_mOsm_tr,
    // 37-52 patient and ventilation inputs
    &UT::_Temperature_tr,      &UT::_FIO2_tr,             &UT::_tHb_tr,              &UT::_MCHC_tr,
    &UT::_RQ_tr,               &UT::_LiterFlow_tr,        &UT::_PS_tr,               &UT::_PEEP_tr,
    &UT::_CPAP_tr,             &UT::_Rate_tr,             &UT::_TVol_tr,             &UT::_MVol_tr,
    &UT::_PIP_tr,              &UT::_Pplat_tr,            &UT::_IERatio_tr,          &UT::_BiLevelPressure_tr
};

std::string UnitTranslate::unit_tr(std::string name, float value, std::string to, std::string from,
                                   std::string resolution) {
  // The lookup comes first because -1 must not reach the table. For an unknown name the units are
  // ignored, and an empty resolution gives six decimals: 12.5 becomes "12.500000".
  int i = NameIndex(name);
  if (i < 0) return _resolution(value, resolution);
  return _tr_func_list[i](to, from, value, resolution);
}

std::string UnitTranslate::unit_tr(std::string name, std::string valueText, std::string to, std::string from,
                                   std::string resolution) {
  // Text without a leading number parses as 0 and is converted as 0, so empty results must be
  // caught by the caller.
  return unit_tr(name, _string_to_float(valueText), to, from, resolution);
}

std::string UnitTranslate::unit_tr(std::string name, float value) {
  int i = NameIndex(name);
  if (i < 0) return _resolution(value, "0.001");
  // The empty resolution hands the choice of decimals to the converter. With "Glu" held in mmol/L
  // and shown in mg/dL, 5.5 becomes 99.11 and then "99".
  return _tr_func_list[i](get_current_unit(name), get_default_unit(name), value, "");
}

std::string UnitTranslate::unit_tr(std::string name, std::string valueText) {
  return unit_tr(name, _string_to_float(valueText));
}

std::string UnitTranslate::unit_tr(std::string name, float value, std::string resolution) {
  int i = NameIndex(name);
  if (i < 0) return _resolution(value, resolution);
  // The given resolution replaces the converter's default whatever the current unit is, so the
  // decimals do not follow a change of unit here.
  return _tr_func_list[i](get_current_unit(name), get_default_unit(name), value, resolution);
}

std::string UnitTranslate::unit_tr(std::string name, std::string valueText, std::string resolution) {
  return unit_tr(name, _string_to_float(valueText), resolution);
}

std::string UnitTranslate::unit_tr_qc(std::string name, std::string valueText) {
  float value = _string_to_float(valueText);
  int i = NameIndex(name);
  // Unlike the unit_tr forms, an unknown name yields no number at all; compare_shown_qc relies on
  // testing the name itself before it comes here.
  if (i < 0) return std::string();
  return _qc_tr_func_list[i](get_current_unit(name), get_default_unit(name), value, "");
}

namespace {

// The two units of each parameter as last read, per thread, valid while the
// settings document's generation stands: list pages and reports convert
// thousands of values between two settings changes.
struct UnitViews {
  // A start value meant to differ from the first generation seen. Should they be equal, the
  // cleared flags below still force a read.
  unsigned long generation = ~0ul;
  // Separate flags are needed because an empty unit is a valid cached answer and could not be told
  // from a slot not yet read. The first index is 0 for the current unit and 1 for the default
  // unit.
  bool have[2][UnitTranslate::kNameCount] = {};
  std::string unit[2][UnitTranslate::kNameCount];
};

std::string ReadUnit(const std::string& name, int which) {
  std::string unit;
  // The current unit is the chosen option of a list, the default unit is plain text under its own
  // key, hence the two kinds of read.
  if (which == 0)
    Setup()->GetCurOptStrValue("Unit|" + name, unit);
  else
    Setup()->GetStringNodeValue("Unit|" + name + "Default", unit);
  return unit;
}

std::string CachedUnit(const std::string& name, int which) {
  const int i = NameIndex(name);
  // A name outside the table has no slot, so it is read from the settings on each call.
  if (i < 0) return ReadUnit(name, which);
  // Each thread owns its copy, so the cache itself needs no lock; the price is that each thread
  // fills its own.
  thread_local UnitViews views;
  // Taken before the units are read. If the settings change during a read, the entry stays under
  // the older number and the next call drops it; a number taken afterwards could mark an old unit
  // as current.
  const unsigned long generation = Setup()->Generation();
  if (views.generation != generation) {
    // Flags and texts are reset together, so no unit from the former generation survives next to a
    // new one.
    views = UnitViews();
    views.generation = generation;
  }
  // Slots fill on first use, so a page that shows a few parameters reads the units of those alone.
  if (!views.have[which][i]) {
    views.unit[which][i] = ReadUnit(name, which);
    views.have[which][i] = true;
  }
  return views.unit[which][i];
}

}  // namespace

std::string UnitTranslate::get_current_unit(std::string name) { return CachedUnit(name, 0); }

std::string UnitTranslate::get_default_unit(std::string name) { return CachedUnit(name, 1); }

// For labels only: converters match "x.xx" as a unit, so a conversion needs the text from
// get_current_unit.
std::string UnitTranslate::DisplayCurUnit(std::string name) {
  std::string unit = get_current_unit(name);
  return unit == "x.xx" ? std::string() : unit;
}

std::string UnitTranslate::ScreenUnit(const std::string& unit) {
  // These bytes must stay equal to kCelsius and kFahrenheit in the converters, or a unit would
  // convert and yet miss its screen text.
  if (unit == "\xE2\x84\x83") return YOZ::shortcuts::Tr("UnitC");
  if (unit == "\xE2\x84\x89") return YOZ::shortcuts::Tr("UnitF");
  return unit;
}

std::string UnitTranslate::ExportDefaultUnit(std::string name) {
  std::string unit = get_default_unit(name);
  return unit.empty() ? std::string("NUL") : unit;
}

// CurrentUnitLimit builds its settings keys from this, so a changed spelling here would miss the
// limits already stored under the old one.
std::string UnitTranslate::unit_format_xml(std::string unit) {
  if (unit == "mmol/L") return "mmolL";
  if (unit == "mg/dL") return "mgdL";
  if (unit == "\xCE\xBCmol/L") return "umolL";
  if (unit == "%") return "PCT";
  return unit;
}

std::string UnitTranslate::_resolution(float value, std::string resolution) {
  // The resolution is matched as text and not as a number, so "0.10" is not "0.1" and keeps these
  // six decimals.
  int precision = 6;
  if (resolution == "1")
    precision = 0;
  else if (resolution == "0.1")
    precision = 1;
  else if (resolution == "0.01")
    precision = 2;
  else if (resolution == "0.001")
    precision = 3;
  // The same text as printf's "%.<precision>f" (both are exact), at a
  // fraction of its cost. Room for any float at six decimals (FLT_MAX has 39
  // digits), so large values are never cut.
  char buf[64];
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed, precision);
  // On a failed conversion the range is empty, so the text is "" and not the unset buffer.
  std::string text(buf, r.ec == std::errc() ? r.ptr : buf);
  // The test has to follow the rounding, since only then is it known that nothing but zeros is
  // left: -0.04 at "0.1" becomes "-0.0" and then "0.0".
  if (text == "-0" || text == "-0.0" || text == "-0.00" || text == "-0.000") text.erase(0, 1);
  return text;
}

std::string UnitTranslate::_resolution(std::string valueText, std::string resolution) {
  return _resolution(_string_to_float(valueText), resolution);
}

std::string UnitTranslate::_resolution(float value) {
  std::string resolution;
  Setup()->GetCurOptStrValue("Unit|Resolution", resolution);
  return _resolution(value, resolution);
}

std::string UnitTranslate::_resolution(std::string valueText) { return _resolution(_string_to_float(valueText)); }

float UnitTranslate::_string_to_float(std::string text) {
  // Plain decimals ("-12.5", "7.400") take the fast exact parse; anything
  // else (blanks, signs, exponents, hex, trailing text) goes to strtod, whose
  // reading the callers rely on. Both round to the same double.
  const char* p = text.c_str();
  const char* end = p + text.size();
  // The scan steps over one leading minus, but the parse below starts at p again, so the sign is
  // kept. A leading plus is not plain and goes to strtod.
  const char* q = p + (p != end && *p == '-' ? 1 : 0);
  bool digits = false, point = false, plain = q != end;
  for (const char* c = q; c != end && plain; ++c) {
    if (*c >= '0' && *c <= '9')
      digits = true;
    else if (*c == '.' && !point)
      point = true;
    else
      plain = false;
  }
  // The digits flag keeps out "." and "-.", which hold no number; strtod gives 0 for them. An
  // empty text or a lone "-" never counts as plain.
  if (plain && digits) {
    double v = 0;
    const std::from_chars_result r = std::from_chars(p, end, v, std::chars_format::fixed);
    // A result counts only if the whole text was used and the value fits a double; otherwise
    // strtod decides.
    if (r.ec == std::errc() && r.ptr == end) return static_cast<float>(v);
  }
  // strtod skips leading blanks and stops at the first character that does not fit: " 7.4" gives
  // 7.4 and "12.5abc" gives 12.5.
  return static_cast<float>(std::strtod(p, nullptr));
}

std::string UnitTranslate::_float_to_string(float value) {
  char buf[64];
  // Three decimals whatever the unit, and the sign of a rounded zero stays: -0.0001 gives "-0.000"
  // here but "0.000" from _resolution.
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(value));
  return buf;
}

std::string UnitTranslate::measure_low_default_unit(std::string name) {
  // No unit segment in the key, unlike CurrentUnitLimit: this limit is stored once, in the default
  // unit.
  return DefaultUnitLimit(name, "ReferenceRanges|" + name + "|MeasureLow");
}

std::string UnitTranslate::measure_high_default_unit(std::string name) {
  return DefaultUnitLimit(name, "ReferenceRanges|" + name + "|MeasureHigh");
}

std::string UnitTranslate::measure_water_low_default_unit(std::string name) {
  return DefaultUnitLimit(name, "ReferenceRanges|" + name + "|WaterMeasureLow");
}

std::string UnitTranslate::measure_water_high_default_unit(std::string name) {
  return DefaultUnitLimit(name, "ReferenceRanges|" + name + "|WaterMeasureHigh");
}

int UnitTranslate::StagedReferenceRow() {
  static const char* const kAnimals[] = {"NUL", "Dog", "Cat", "Horse", "Others", "Cattle", "Rabbit"};
  TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
  // The blank matches no entry of kAnimals, so a node that leaves it untouched gives index 0, the
  // same as "NUL" or an unlisted animal.
  std::string animal = " ";
  temp->GetStringNodeValue("PatientInforDB|AnimalType|Result", animal);
  int index = 0;
  for (int i = 0; i < 7; ++i) {
    if (animal == kAnimals[i]) {
      index = i;
      break;
    }
  }
  std::string sample = " ";
  temp->GetStringNodeValue("PatientInforDB|SampleType", sample);
  // Without an animal the row is that of "Others", index 4; the venous rows lie six higher, so
  // there it is 10. "Cat" is 2 for arterial and 8 for venous samples.
  if (sample == "Arterial") return index == 0 ? 4 : index;
  if (sample == "Venous") return index == 0 ? 10 : index + 6;
  return 4;
}

std::string UnitTranslate::refer_low_default_unit(std::string name) {
  // For a venous sample of a cat the key for "Glu" is "ReferenceRanges|Glu|Range8|RefLow".
  return DefaultUnitLimit(name, "ReferenceRanges|" + name + "|" + RowName(StagedReferenceRow()) + "|RefLow");
}

std::string UnitTranslate::refer_high_default_unit(std::string name) {
  return DefaultUnitLimit(name, "ReferenceRanges|" + name + "|" + RowName(StagedReferenceRow()) + "|RefHigh");
}

std::string UnitTranslate::get_measure_low(std::string name) { return CurrentUnitLimit(name, "MeasureLow"); }

std::string UnitTranslate::get_measure_high(std::string name) { return CurrentUnitLimit(name, "MeasureHigh"); }

std::string UnitTranslate::get_refer_low(std::string name) {
  // The row comes from the selected options and not from the staged sample, so it can differ from
  // the row refer_low_default_unit uses.
  return CurrentUnitLimit(name, RowName(SelectedReferenceRow()) + "|RefLow");
}

std::string UnitTranslate::get_refer_high(std::string name) {
  return CurrentUnitLimit(name, RowName(SelectedReferenceRow()) + "|RefHigh");
}

int UnitTranslate::in_measure_range(std::string name, std::string valueText) {
  // The limits are rounded to three decimals but the value is not: 5.5004 against a high limit of
  // 5.500 gives 1. Where shown equality should count as equal, compare_shown is the one to use.
  return ThreeWay(_string_to_float(valueText), _string_to_float(get_measure_low(name)),
                  _string_to_float(get_measure_high(name)));
}

int UnitTranslate::in_refer_range(std::string name, std::string valueText) {
  return ThreeWay(_string_to_float(valueText), _string_to_float(get_refer_low(name)),
                  _string_to_float(get_refer_high(name)));
}

namespace {
// Compares numbers and not strings, as "10.0" would sort before "9.5" by characters.
int Sign(const std::string& a, const std::string& b) {
  const double x = std::strtod(a.c_str(), nullptr);
  const double y = std::strtod(b.c_str(), nullptr);
  return x < y ? -1 : x > y ? 1 : 0;
}
}  // namespace

int UnitTranslate::compare_shown(std::string name, std::string valueText, std::string limitText) {
  // Both sides pass the same converter and rounding. With "Glu" in mmol/L throughout, 5.549
  // against 5.5 compares "5.5" with "5.5" and gives 0, while 5.56 shows as "5.6" and gives 1.
  return Sign(unit_tr(name, valueText), unit_tr(name, limitText));
}

int UnitTranslate::compare_shown_qc(std::string name, std::string valueText, std::string limitText) {
  // unit_tr_qc returns "" for an unknown name, and two empty texts would both read as 0 and
  // compare as equal. The plain form still compares the numbers, at three decimals.
  if (NameIndex(name) < 0) return compare_shown(name, valueText, limitText);
  // The finer QC resolution can change the verdict: 5.549 against 5.5 is "5.55" against "5.50" and
  // gives 1, where compare_shown gives 0.
  return Sign(unit_tr_qc(name, valueText), unit_tr_qc(name, limitText));
}
