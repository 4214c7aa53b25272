// The rules that turn one sample's values and mark codes into the print packs
// of a sample report. The live result print (from the staged record) and the
// stored-record print (from the patient tables) both fill their report through
// these, so a mark prints the same way on both; each composition keeps its own
// order of steps and its own choice of when a group is decided.
#pragma once

#include <string>

class CommentPrintPack;
class SampleReport;

namespace sample_report {

// Footnote items, in pack order.
enum Footnote {
  kFootEmpty = 0,
  kFootHeading = 1,
  kFootCalculated = 2,
  kFootCaliFail = 3,
  kFootLockedOut = 4,
  kFootLockOff = 5,
  kFootNoResult = 6,
  kFootAboveRef = 7,
  kFootBelowRef = 8,
  kFootAboveRange = 9,
  kFootBelowRange = 10,
};

// A stored mark code: a single digit reads as its value, anything else
// (empty, unreadable, longer text) as 0, a plain value.
int MarkCode(const std::string& text);

// Sets one footnote item. The symbol tables hold the marks from entry 0 (",r")
// to entry 8 ("<"), item n explaining entry n - 2.
void SetFootnote(CommentPrintPack* pack, int item, const char* symbol, const char* text, bool visible);
// Shows item 2..10 with its mark from symbols and the text of its text id.
void ShowFootnote(CommentPrintPack* pack, int item, const std::string* symbols);
void HideFootnotes(CommentPrintPack* pack);
// The empty line and the heading line ("CommentHead") that open the block.
void ShowFootnoteHeading(CommentPrintPack* pack);
// The footnote item a measured (2..9) or calculated (2..6) code calls for;
// -1 for codes that need none.
int MeasuredFootnote(int code);
int CalculatedFootnote(int code);

// Hides every item that any sample could have set in the value groups and
// the range lines (sample type "Arterial": table A holds every key).
void HideEveryValue(SampleReport& report);

// A measured parameter in the groups BG, BO, EV, MV and AS; only the group
// whose table holds it keeps it.
void SetMeasured(SampleReport& report, const std::string& name, const std::string& label, const std::string& value,
                 const std::string& mark, const std::string& unit, const std::string& sampleType, bool visible);
// A calculated parameter in the groups BO, EV, TF and AS.
void SetCalculated(SampleReport& report, const std::string& name, const std::string& label,
                   const std::string& value, const std::string& mark, const std::string& unit,
                   const std::string& sampleType, bool visible);

// The printed texts of a measured value under its code: valueText comes in
// in the default unit, leaves as printed ("xxx", "---", "......", "<", ">"
// unconverted, else the number in the display unit); markText gets "***",
// an arrow, or for "<" / ">" the crossed measuring limit in the display unit
// (the aqueous limits for sample type "QA"). False for code 1 (not on the
// card): nothing is printed for it.
bool MeasuredTexts(const std::string& name, int code, const std::string& sampleType, std::string& valueText,
                   std::string& markText);
// The same for a calculated value (codes 0..6, "<" and ">" alone).
bool CalculatedTexts(const std::string& name, int code, std::string& valueText, std::string& markText);

// pO2A_a, pO2aA, RI, pO2FIO2 and their temperature-corrected forms: never
// printed for a "Venous" or "Mix" sample.
bool IsOxygenationIndex(const std::string& name);
bool IsVenousType(const std::string& sampleType);

// "[low-high]", at most 31 characters.
std::string RangeText(const std::string& low, const std::string& high);

// Group headings from the counts in para_assort_flag: BG, EV and MV (counts
// 0, 2, 3), and BO, TF and AS (1, 4, 5; TF only with a temperature).
void DecideMeasuredGroups(SampleReport& report);
void DecideDerivedGroups(SampleReport& report, int tempFlag);

// One measured parameter of a composition, from its value text in the
// default unit and its code: hidden in every group for code 1, else placed
// in its group with its marks and its footnote (symbols from a mark table).
void PlaceMeasured(SampleReport& report, const std::string& name, std::string valueText, int code,
                   const std::string& sampleType, const std::string* symbols);
// One calculated parameter: printed only when its switch is exactly 1 (which
// also shows the ",r" footnote), it is on the card, and it is not an
// oxygenation index of a venous sample; named with ",r" after its text.
void PlaceCalculated(SampleReport& report, const std::string& name, int printSwitch, std::string valueText,
                     int code, const std::string& sampleType, const std::string* symbols);

// The printed value of a patient field from its stored text: "NUL" prints
// empty; BiLevelPressure and IERatio join their two numbers with "/" as
// stored (empty when either is "NUL"); list fields, SampleID and DateOfBirth
// print the text of the stored id (unchanged when it is none); every other
// field its number in the display unit.
std::string PatientFieldValue(const std::string& field, const std::string& text, const std::string& second);

// The temperature rule of the patient section: empty or "NUL" is none.
int TemperatureFlag(const std::string& temperature);

}  // namespace sample_report
