// The unit service: every parameter value is held in its default unit and shown
// in the unit chosen on the units page. This class knows both units of each
// parameter (from the settings document), converts a value between them through
// the parameter's own converter, formats numbers at a display resolution, and
// hands out the measuring and reference ranges.
//
// Values travel as text and are held as single-precision floats; the factors
// are doubles and every converted value is narrowed back to float before it is
// formatted. Results depend on that, so there is deliberately no double form.
//
// Units are UTF-8 byte strings compared whole: "μmol/L" starts with U+03BC,
// "℃" and "℉" are U+2103 and U+2109. "x.xx" is the unit of a ratio shown as a
// plain fraction and has no label on screen.
//
// No converter looks at the value: the no-result marker "-9999.999" is
// converted like any number, so callers test IsNoValue first.
#pragma once

#include <string>

// True only for the exact no-result marker text "-9999.999".
bool IsNoValue(const std::string& text);

class UnitTranslate {
 public:
  // Target unit, source unit, value in the source unit, resolution ("" asks
  // the converter for its default for the target unit).
  typedef std::string (*Converter)(std::string to, std::string from, float value, std::string resolution);

  static const int kNameCount = 53;
  // Parameter names: 13 measured, 24 calculated, 16 patient and ventilation
  // inputs. Entry i of each converter table serves name i.
  static const std::string _tr_name_list[kNameCount];
  static const Converter _tr_func_list[kNameCount];
  // Quality-control values: the same converters except five twins that show
  // one decimal more (pO2, Na, K, Cl, Glu).
  static const Converter _qc_tr_func_list[kNameCount];

  // Long forms: from `from` to `to` by the converter of name; an unknown name
  // gives the value unconverted at the given resolution.
  static std::string unit_tr(std::string name, float value, std::string to, std::string from, std::string resolution);
  static std::string unit_tr(std::string name, std::string valueText, std::string to, std::string from,
                             std::string resolution);
  // Short forms: a value in the default unit shown in the current unit, at the
  // converter's default resolution (unknown name: unconverted at "0.001") or
  // at the given one.
  static std::string unit_tr(std::string name, float value);
  static std::string unit_tr(std::string name, std::string valueText);
  static std::string unit_tr(std::string name, float value, std::string resolution);
  static std::string unit_tr(std::string name, std::string valueText, std::string resolution);
  // A QC value in the default unit as text in the current unit through the QC
  // table; "" for an unknown name.
  static std::string unit_tr_qc(std::string name, std::string valueText);

  // Unit views. Current: the chosen option of "Unit|<name>". Default: the text
  // of "Unit|<name>Default". Display: the current unit, "x.xx" as "". Export:
  // the default unit, "" as "NUL".
  static std::string get_current_unit(std::string name);
  static std::string get_default_unit(std::string name);
  static std::string DisplayCurUnit(std::string name);
  // A unit text as a screen shows it: the degree units in the words of the
  // units page ("UnitC", "UnitF": a degree sign and a letter), as not every
  // face of the screens draws "℃" and "℉"; other units as they are. Stored
  // and exported units keep their own text.
  static std::string ScreenUnit(const std::string& unit);
  static std::string ExportDefaultUnit(std::string name);
  // The unit as it stands inside settings element names ("mmol/L" -> "mmolL",
  // "mg/dL" -> "mgdL", "μmol/L" -> "umolL", "%" -> "PCT"; others unchanged).
  static std::string unit_format_xml(std::string unit);

  // "1", "0.1", "0.01", "0.001" give 0 to 3 decimals, anything else six; a
  // value that rounds to zero at 0 to 3 decimals shows no minus sign.
  static std::string _resolution(float value, std::string resolution);
  static std::string _resolution(std::string valueText, std::string resolution);
  // At the current option of "Unit|Resolution" ("" when unreadable).
  static std::string _resolution(float value);
  static std::string _resolution(std::string valueText);
  // strtod of the text narrowed to float (no digits give 0).
  static float _string_to_float(std::string text);
  static std::string _float_to_string(float value);
  static float _BarometricPressure_tr(std::string to, std::string from, float value);

  // Measuring ranges and reference ranges in the default unit, formatted at
  // the converter's default resolution. The reference row follows the staged
  // sample's type and animal.
  static std::string measure_low_default_unit(std::string name);
  static std::string measure_high_default_unit(std::string name);
  static std::string measure_water_low_default_unit(std::string name);
  static std::string measure_water_high_default_unit(std::string name);
  static std::string refer_low_default_unit(std::string name);
  static std::string refer_high_default_unit(std::string name);
  // Reference row 1..12 of the staged sample: "Arterial" the animal's row (1
  // Dog .. 6 Rabbit, 4 without animal), "Venous" that row + 6 (10 without
  // animal), any other sample type 4.
  static int StagedReferenceRow();

  // Ranges stored per display unit, in the current unit with three decimals;
  // the reference row follows the selected sample type and animal options.
  static std::string get_measure_low(std::string name);
  static std::string get_measure_high(std::string name);
  static std::string get_refer_low(std::string name);
  static std::string get_refer_high(std::string name);
  // 1 above the high limit, -1 below the low one, else 0 (bounds inclusive,
  // high tested first). The value must be in the current unit.
  static int in_measure_range(std::string name, std::string valueText);
  static int in_refer_range(std::string name, std::string valueText);

  // -1, 0 or 1: a value against a limit, both in the default unit, compared
  // as the operator sees them (each in the current unit at the shown
  // resolution), so a value that shows as the limit is at the limit and
  // inside. The board's single floats carry noise below that resolution. The
  // QC form rounds at the QC resolution, the one its limits are shown at.
  static int compare_shown(std::string name, std::string valueText, std::string limitText);
  static int compare_shown_qc(std::string name, std::string valueText, std::string limitText);

  // Converters of the measured parameters.
  static std::string _pH_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _pO2_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _pO2_tr_qc(std::string to, std::string from, float value, std::string resolution);
  static std::string _pCO2_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _Na_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _Na_tr_qc(std::string to, std::string from, float value, std::string resolution);
  static std::string _K_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _K_tr_qc(std::string to, std::string from, float value, std::string resolution);
  static std::string _Ca_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _Cl_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _Cl_tr_qc(std::string to, std::string from, float value, std::string resolution);
  static std::string _Glu_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _Glu_tr_qc(std::string to, std::string from, float value, std::string resolution);
  static std::string _Lac_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _Hct_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _Cre_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _BUN_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _TCO2_tr(std::string to, std::string from, float value, std::string resolution);

  // Converters of the calculated parameters.
  static std::string _tHbest_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _cH_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _HCO3act_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _HCO3std_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _BEecf_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _BEB_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _BBB_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _ctCO2_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _sO2est_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _pO2Aa_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _pO2aA_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _RI_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _pO2FIO2_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _Ca74_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _AnGap_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _cHT_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _pHT_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _pCO2T_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _pO2T_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _pO2AaT_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _pO2aAT_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _RIT_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _pO2TFIO2_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _mOsm_tr(std::string to, std::string from, float value, std::string resolution);

  // Converters of the patient and ventilation inputs.
  static std::string _Temperature_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _FIO2_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _tHb_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _MCHC_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _RQ_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _LiterFlow_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _PS_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _PEEP_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _CPAP_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _Rate_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _TVol_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _MVol_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _PIP_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _Pplat_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _IERatio_tr(std::string to, std::string from, float value, std::string resolution);
  static std::string _BiLevelPressure_tr(std::string to, std::string from, float value, std::string resolution);
};
