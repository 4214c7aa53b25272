// Result marks: why a value is missing, withheld or unusual. Every stored result
// carries a one-digit code in its "|Lock" field (measured 0..9, calculated
// 0..6); the live screen, the result lists, the report and the history screens
// turn codes and values into the same texts.
#pragma once

#include <string>

// Mark texts, UTF-8.
namespace result_mark {
constexpr const char kLockedOut[] = "xxx";   // withheld by the QC lock-out (switched on)
constexpr const char kCaliFail[] = "---";    // calibration of the parameter failed
constexpr const char kLockOff[] = "***";     // lock-out applies but is switched off
constexpr const char kNoResult[] = "......"; // the board gave no result
constexpr const char kBelow[] = "<";         // below the measuring range
constexpr const char kAbove[] = ">";         // above the measuring range
constexpr const char kDown[] = "\xE2\x86\x93";  // U+2193, below the reference range
constexpr const char kUp[] = "\xE2\x86\x91";    // U+2191, above the reference range
// The board's text for "no value"; compared as text, never as a number.
constexpr const char kNoValue[] = "-9999.999";
}  // namespace result_mark

// Measured codes, stored as "0".."9".
enum MeasuredMarkCode {
  kMeasuredPlain = 0,
  kMeasuredNotOnCard = 1,
  kMeasuredLockedOut = 2,
  kMeasuredCaliFail = 3,
  kMeasuredLockOff = 4,
  kMeasuredNoResult = 5,
  kMeasuredBelowRange = 6,
  kMeasuredAboveRange = 7,
  kMeasuredBelowRef = 8,
  kMeasuredAboveRef = 9,
};

// Calculated codes, stored as "0".."6".
enum CalculatedMarkCode {
  kCalculatedPlain = 0,
  kCalculatedNotOnCard = 1,
  kCalculatedLockOff = 2,
  kCalculatedBelowRange = 3,
  kCalculatedAboveRange = 4,
  kCalculatedLockedOut = 5,
  kCalculatedNoResult = 6,
};

// Writes the texts of a stored measured code: 2, 3, 5, 6, 7 replace valueText
// ("<" and ">" stand alone, no limit); 4, 8, 9 set markText. Code 1 (not on the
// card) answers false and changes nothing; every other code answers true.
bool measure_para_flag(int code, std::string& valueText, std::string& markText);

// True when a measured input of calculated parameter name (row of
// calculate_related_list; an unknown name answers for tHbest) has a non-zero
// entry in flags (13, measured order); true for null flags.
bool calculate_err(std::string name, int* flags);

namespace function {
// Footnote symbols of the sample report: ",r", "---", "xxx", "***", "......",
// up arrow, down arrow, ">", "<", then eleven empty texts.
extern std::string comment_name[20];
}  // namespace function

// What a sample's mark decisions need besides the value.
struct MarkContext {
  bool lockoutOn = false;  // SysSetup "LiquidLockout|EnableLock" non-zero
  bool aqueous = false;    // sample type 6 (QA): aqueous measuring ranges
};

// The measured rules for a parameter on the card (QC lock, calibration, no
// result, measuring range with the crossed limit in the display unit, lock-out
// switched off, reference range). Limits are read in the default unit;
// comparisons are strict and in double. valueText comes in as the board wrote
// it and leaves as shown: a number still standing is converted into the
// display unit. Returns the code (0, 2..9).
int DecideMeasuredMark(const std::string& name, int qcLock, int caliFail, const MarkContext& ctx,
                       std::string& valueText, std::string& markText);

// The calculated rules for a parameter on the card: lock-out of an input
// (through calculate_err over qcLockList), no result, measuring range ("<" or
// ">" alone), lock-out switched off. Returns the code (0, 2..6).
int DecideCalculatedMark(const std::string& name, int* qcLockList, const MarkContext& ctx,
                         std::string& valueText, std::string& markText);

// The context of the current run: the lock-out switch from the settings and
// the aqueous flag from the selected sample type.
MarkContext CurrentMarkContext(unsigned char bloodType);
