// Dispatch, number formatting, unit views and ranges of the unit service. The
// converters themselves are in UnitConverters.cpp.
#include "UnitTranslate.h"

#include <cstdio>
#include <cstdlib>

#include "CYozSingleton.h"
#include "XmlDocuments.h"

namespace {

// Shared access point for the settings document: the lookups of units, limits and resolution in
// this code go through this one instance.
SysSetup* Setup() { return YOZ::CYozSingleton<SysSetup>::Instance(); }

// First match by whole-byte comparison; -1 for a name outside the table.
int NameIndex(const std::string& name) {
  // The index found here is used unchecked in both converter tables, so the name list and the two
  // tables must keep the same order and length. Moving one entry in only one of them would
  // silently convert a parameter with another one's formula.
  for (int i = 0; i < UnitTranslate::kNameCount; ++i)
    if (UnitTranslate::_tr_name_list[i] == name) return i;
  return -1;
}

// The text starts out empty, so a lookup that writes nothing yields "", which _string_to_float
// later turns into 0.
std::string ReadSetup(const std::string& key) {
  std::string text;
  Setup()->GetStringNodeValue(key, text);
  return text;
}

// Builds the node name of a reference row, so row 3 becomes "Range3".
std::string RowName(int row) { return "Range" + std::to_string(row); }

// A limit stored in the default unit, formatted at the converter's default
// resolution for that unit (no conversion: the unit is both target and source).
std::string DefaultUnitLimit(const std::string& name, const std::string& key) {
  // Passing the same unit as target and source leaves only the formatting to the converter, and
  // the empty resolution asks for its own default.
  std::string def = UnitTranslate::get_default_unit(name);
  return UnitTranslate::unit_tr(name, ReadSetup(key), def, def, "");
}

// A limit stored per display unit, in the current unit at three decimals.
std::string CurrentUnitLimit(const std::string& name, const std::string& tail) {
  // The unit is part of the path here, unlike in DefaultUnitLimit. With Glu shown in mg/dL and the
  // tail "MeasureLow", the key is "ReferenceRanges|Glu|mgdL|MeasureLow". Switching the display
  // unit therefore selects another stored limit instead of converting one.
  std::string unit = UnitTranslate::get_current_unit(name);
  std::string key = "ReferenceRanges|" + name + "|" + UnitTranslate::unit_format_xml(unit) + "|" + tail;
  return UnitTranslate::unit_tr(name, ReadSetup(key), unit, unit, "0.001");
}

// Picks the reference row from the options currently selected in the settings. Sample option 0
// uses rows from 1 and option 1 rows from 7, so animal option 2 gives row 3 or row 9. Any other
// sample option falls back to row 4, whatever the animal.
int SelectedReferenceRow() {
  int sample = 0;
  int animal = 0;
  Setup()->GetCurOptIndex("PatientInforSelect|SampleTypeValue", sample);
  Setup()->GetCurOptIndex("PatientInforSelect|AnimalTypeValue", animal);
  if (sample == 0) return animal + 1;
  if (sample == 1) return animal + 7;
  return 4;
}

int ThreeWay(float value, float low, float high) {
  if (value > high) return 1;
  if (value < low) return -1;
  return 0;
}

}  // namespace

// The comparison is on the text, so the marker is recognised only with exactly three decimals.
// Parsed to float and printed at "0.001" it comes back as "-9999.999", but at "0.01" it rounds to
// "-10000.00" and no longer matches. Test the text before reformatting it.
bool IsNoValue(const std::string& text) { return text == "-9999.999"; }

// The position in this list is the parameter's index into both converter tables below. The
// spelling must match the names used in the settings keys, because the same name is used to build
// them.
const std::string UnitTranslate::_tr_name_list[UnitTranslate::kNameCount] = {
    "pH",          "pO2",       "pCO2",  "Na",      "K",       "Ca",     "Cl",      "Glu",     "Lac",
    "Hct",         "Cre",       "BUN",   "TCO2",    "tHbest",  "cH",     "HCO3act", "HCO3std", "BEecf",
    "BEB",         "BBB",       "ctCO2", "sO2est",  "pO2A_a",  "pO2aA",  "RI",      "pO2FIO2", "Ca74",
    "AnGap",       "cHT",       "pHT",   "pCO2T",   "pO2T",    "pO2A_aT", "pO2aAT", "RIT",     "pO2TFIO2",
    "mOsm",        "Temperature", "FIO2", "tHb",    "MCHC",    "RQ",     "LiterFlow", "PS",    "PEEP",
    "CPAP",        "Rate",      "TVol",  "MVol",    "PIP",     "Pplat",  "IERatio", "BiLevelPressure"};

// Pastes the short name into a member function pointer, so QUVO_TR(pH) becomes
// &UnitTranslate::_pH_tr. Two converters drop the underscore of their list name: "pO2A_a" is
// served by _pO2Aa_tr and "pO2A_aT" by _pO2AaT_tr.
#define QUVO_TR(n) &UnitTranslate::_##n##_tr
const UnitTranslate::Converter UnitTranslate::_tr_func_list[UnitTranslate::kNameCount] = {
    QUVO_TR(pH),       QUVO_TR(pO2),         QUVO_TR(pCO2),   QUVO_TR(Na),      QUVO_TR(K),
    QUVO_TR(Ca),       QUVO_TR(Cl),          QUVO_TR(Glu),    QUVO_TR(Lac),     QUVO_TR(Hct),
    QUVO_TR(Cre),      QUVO_TR(BUN),         QUVO_TR(TCO2),   QUVO_TR(tHbest),  QUVO_TR(cH),
    QUVO_TR(HCO3act),  QUVO_TR(HCO3std),     QUVO_TR(BEecf),  QUVO_TR(BEB),     QUVO_TR(BBB),
    QUVO_TR(ctCO2),    QUVO_TR(sO2est),      QUVO_TR(pO2Aa),  QUVO_TR(pO2aA),   QUVO_TR(RI),
    QUVO_TR(pO2FIO2),  QUVO_TR(Ca74),        QUVO_TR(AnGap),  QUVO_TR(cHT),     QUVO_TR(pHT),
    QUVO_TR(pCO2T),    QUVO_TR(pO2T),        QUVO_TR(pO2AaT), QUVO_TR(pO2aAT),  QUVO_TR(RIT),
    QUVO_TR(pO2TFIO2), QUVO_TR(mOsm),        QUVO_TR(Temperature), QUVO_TR(FIO2), QUVO_TR(tHb),
    QUVO_TR(MCHC),     QUVO_TR(RQ),          QUVO_TR(LiterFlow), QUVO_TR(PS),   QUVO_TR(PEEP),
    QUVO_TR(CPAP),     QUVO_TR(Rate),        QUVO_TR(TVol),   QUVO_TR(MVol),    QUVO_TR(PIP),
    QUVO_TR(Pplat),    QUVO_TR(IERatio),     QUVO_TR(BiLevelPressure)};

// Same order as the name list, with separate converters only for pO2, Na, K, Cl and Glu. The other
// entries share the ordinary converter, so a change to one of those affects control results as
// well.
const UnitTranslate::Converter UnitTranslate::_qc_tr_func_list[UnitTranslate::kNameCount] = {
    QUVO_TR(pH),       &UnitTranslate::_pO2_tr_qc, QUVO_TR(pCO2), &UnitTranslate::_Na_tr_qc,
    &UnitTranslate::_K_tr_qc, QUVO_TR(Ca),  &UnitTranslate::_Cl_tr_qc, &UnitTranslate::_Glu_tr_qc,
    QUVO_TR(Lac),      QUVO_TR(Hct),         QUVO_TR(Cre),    QUVO_TR(BUN),     QUVO_TR(TCO2),
    QUVO_TR(tHbest),   QUVO_TR(cH),          QUVO_TR(HCO3act), QUVO_TR(HCO3std), QUVO_TR(BEecf),
    QUVO_TR(BEB),      QUVO_TR(BBB),         QUVO_TR(ctCO2),  QUVO_TR(sO2est),  QUVO_TR(pO2Aa),
    QUVO_TR(pO2aA),    QUVO_TR(RI),          QUVO_TR(pO2FIO2), QUVO_TR(Ca74),   QUVO_TR(AnGap),
    QUVO_TR(cHT),      QUVO_TR(pHT),         QUVO_TR(pCO2T),  QUVO_TR(pO2T),    QUVO_TR(pO2AaT),
    QUVO_TR(pO2aAT),   QUVO_TR(RIT),         QUVO_TR(pO2TFIO2), QUVO_TR(mOsm),  QUVO_TR(Temperature),
    QUVO_TR(FIO2),     QUVO_TR(tHb),         QUVO_TR(MCHC),   QUVO_TR(RQ),      QUVO_TR(LiterFlow),
    QUVO_TR(PS),       QUVO_TR(PEEP),        QUVO_TR(CPAP),   QUVO_TR(Rate),    QUVO_TR(TVol),
    QUVO_TR(MVol),     QUVO_TR(PIP),         QUVO_TR(Pplat),  QUVO_TR(IERatio), QUVO_TR(BiLevelPressure)};
#undef QUVO_TR

// The general form that the limit helpers also use: the caller names both units, target before
// source. Swapping the two compiles without complaint, since both are strings. A name outside the
// list is not converted, only formatted at the given resolution.
std::string UnitTranslate::unit_tr(std::string name, float value, std::string to, std::string from,
                                   std::string resolution) {
  int i = NameIndex(name);
  if (i < 0) return _resolution(value, resolution);
  return _tr_func_list[i](to, from, value, resolution);
}

std::string UnitTranslate::unit_tr(std::string name, std::string valueText, std::string to, std::string from,
                                   std::string resolution) {
  return unit_tr(name, _string_to_float(valueText), to, from, resolution);
}

// Takes a value in the parameter's default unit and shows it in the currently selected one. The
// empty resolution leaves the number of decimals to the converter, while an unlisted name gets
// three decimals and no conversion.
std::string UnitTranslate::unit_tr(std::string name, float value) {
  int i = NameIndex(name);
  if (i < 0) return _resolution(value, "0.001");
  return _tr_func_list[i](get_current_unit(name), get_default_unit(name), value, "");
}

std::string UnitTranslate::unit_tr(std::string name, std::string valueText) {
  return unit_tr(name, _string_to_float(valueText));
}

// Also converts from the default to the current unit, but with the caller's resolution in place of
// the converter's own.
std::string UnitTranslate::unit_tr(std::string name, float value, std::string resolution) {
  int i = NameIndex(name);
  if (i < 0) return _resolution(value, resolution);
  return _tr_func_list[i](get_current_unit(name), get_default_unit(name), value, resolution);
}

std::string UnitTranslate::unit_tr(std::string name, std::string valueText, std::string resolution) {
  return unit_tr(name, _string_to_float(valueText), resolution);
}

// Works like the two-argument unit_tr but through the control table. An unlisted name gives an
// empty text here instead of the plain formatted number.
std::string UnitTranslate::unit_tr_qc(std::string name, std::string valueText) {
  float value = _string_to_float(valueText);
  int i = NameIndex(name);
  if (i < 0) return std::string();
  return _qc_tr_func_list[i](get_current_unit(name), get_default_unit(name), value, "");
}

// Reads the selected option under "Unit|" plus the name, so the result follows the user's choice
// and can change between two calls.
std::string UnitTranslate::get_current_unit(std::string name) {
  std::string unit;
  Setup()->GetCurOptStrValue("Unit|" + name, unit);
  return unit;
}

// The default unit sits beside the selectable one under the name with "Default" appended, as in
// "Unit|GluDefault". Values handed to the short unit_tr forms are taken to be in this unit.
std::string UnitTranslate::get_default_unit(std::string name) { return ReadSetup("Unit|" + name + "Default"); }

// The setting "x.xx" stands for a parameter shown without a unit, so it must not reach the screen
// as text.
std::string UnitTranslate::DisplayCurUnit(std::string name) {
  std::string unit = get_current_unit(name);
  return unit == "x.xx" ? std::string() : unit;
}

// An empty unit is exported as the word "NUL", so the field is not left blank.
std::string UnitTranslate::ExportDefaultUnit(std::string name) {
  std::string unit = get_default_unit(name);
  return unit.empty() ? std::string("NUL") : unit;
}

// Turns a unit into a node name for the limit keys, since "/" and "%" are not allowed in XML
// element names. Units not listed pass through unchanged, so a new unit holding such a character
// needs its own line here.
std::string UnitTranslate::unit_format_xml(std::string unit) {
  if (unit == "mmol/L") return "mmolL";
  if (unit == "mg/dL") return "mgdL";
  // The two escaped bytes are the UTF-8 form of the Greek letter mu. The separate micro sign,
  // encoded as C2 B5, looks alike but would not match.
  if (unit == "\xCE\xBCmol/L") return "umolL";
  if (unit == "%") return "PCT";
  return unit;
}

std::string UnitTranslate::_resolution(float value, std::string resolution) {
  // A resolution other than the four listed, the empty text included, keeps this six-decimal
  // format: 7.4 prints as "7.400000", but as "7.40" at "0.01".
  const char* format = "%f";
  if (resolution == "1")
    format = "%.0f";
  else if (resolution == "0.1")
    format = "%.1f";
  else if (resolution == "0.01")
    format = "%.2f";
  else if (resolution == "0.001")
    format = "%.3f";
  // Room for any float at six decimals (FLT_MAX has 39 digits), so large
  // values are never cut.
  char buf[64];
  std::snprintf(buf, sizeof buf, format, static_cast<double>(value));
  std::string text = buf;
  // A small negative value can round to a zero that keeps its sign: -0.04 at "0.1" prints as
  // "-0.0" and is shown as "0.0".
  if (text == "-0" || text == "-0.0" || text == "-0.00" || text == "-0.000") text.erase(0, 1);
  return text;
}

std::string UnitTranslate::_resolution(std::string valueText, std::string resolution) {
  return _resolution(_string_to_float(valueText), resolution);
}

// Uses the resolution selected in the settings for callers that have none of their own.
std::string UnitTranslate::_resolution(float value) {
  std::string resolution;
  Setup()->GetCurOptStrValue("Unit|Resolution", resolution);
  return _resolution(value, resolution);
}

std::string UnitTranslate::_resolution(std::string valueText) { return _resolution(_string_to_float(valueText)); }

// Reads the leading number and ignores what follows, so "7.35 abc" gives 7.35. Text without a
// number gives 0, which callers cannot tell from a real zero. The decimal sign follows the
// program's numeric locale, as it does when printing.
float UnitTranslate::_string_to_float(std::string text) {
  return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

// Fixed at three decimals whatever the settings say, and a rounded negative zero keeps its sign
// here, unlike in _resolution.
std::string UnitTranslate::_float_to_string(float value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(value));
  return buf;
}

// This limit and the next three depend on the parameter alone: neither the selected unit nor the
// animal or sample type enters their keys.
std::string UnitTranslate::measure_low_default_unit(std::string name) {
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

// Finds the reference row for the patient data staged in TempData, not for the options selected on
// screen. Arterial samples use rows 1 to 6 and venous ones 7 to 12, in the order of the animal
// list. An arterial Cat gives row 2 and a venous Cat row 8.
int UnitTranslate::StagedReferenceRow() {
  static const char* const kAnimals[] = {"NUL", "Dog", "Cat", "Horse", "Others", "Cattle", "Rabbit"};
  TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
  std::string animal = " ";
  temp->GetStringNodeValue("PatientInforDB|AnimalType|Result", animal);
  // Index 0 covers both "NUL" and an animal that matches no entry. Such a patient gets the row of
  // "Others": 4 for arterial and 4 + 6 = 10 for venous samples.
  int index = 0;
  for (int i = 0; i < 7; ++i) {
    if (animal == kAnimals[i]) {
      index = i;
      break;
    }
  }
  std::string sample = " ";
  temp->GetStringNodeValue("PatientInforDB|SampleType", sample);
  if (sample == "Arterial") return index == 0 ? 4 : index;
  if (sample == "Venous") return index == 0 ? 10 : index + 6;
  // A sample type that is neither of the two uses row 4 and disregards the animal.
  return 4;
}

// The row comes from the staged patient, while get_refer_low takes it from the selected options.
// The two can therefore answer for different animals at the same moment.
std::string UnitTranslate::refer_low_default_unit(std::string name) {
  return DefaultUnitLimit(name, "ReferenceRanges|" + name + "|" + RowName(StagedReferenceRow()) + "|RefLow");
}

std::string UnitTranslate::refer_high_default_unit(std::string name) {
  return DefaultUnitLimit(name, "ReferenceRanges|" + name + "|" + RowName(StagedReferenceRow()) + "|RefHigh");
}

std::string UnitTranslate::get_measure_low(std::string name) { return CurrentUnitLimit(name, "MeasureLow"); }

std::string UnitTranslate::get_measure_high(std::string name) { return CurrentUnitLimit(name, "MeasureHigh"); }

// Combines the selected unit and the selected row: for Glu in mg/dL with row 3 the key is
// "ReferenceRanges|Glu|mgdL|Range3|RefLow".
std::string UnitTranslate::get_refer_low(std::string name) {
  return CurrentUnitLimit(name, RowName(SelectedReferenceRow()) + "|RefLow");
}

std::string UnitTranslate::get_refer_high(std::string name) {
  return CurrentUnitLimit(name, RowName(SelectedReferenceRow()) + "|RefHigh");
}

// The limits come back in the current display unit, so the value text must be in that unit too.
// Passing a default-unit value compares numbers of different scales. The result is 1 above, -1
// below and 0 within or on a limit.
int UnitTranslate::in_measure_range(std::string name, std::string valueText) {
  return ThreeWay(_string_to_float(valueText), _string_to_float(get_measure_low(name)),
                  _string_to_float(get_measure_high(name)));
}

// Same result convention and unit rule as in_measure_range, but the limits also depend on the
// animal and sample type selected in the settings.
int UnitTranslate::in_refer_range(std::string name, std::string valueText) {
  return ThreeWay(_string_to_float(valueText), _string_to_float(get_refer_low(name)),
                  _string_to_float(get_refer_high(name)));
}
