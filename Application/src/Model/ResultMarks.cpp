// The mark rules of measured and calculated results, and the texts of stored
// mark codes.
#include "ResultMarks.h"

#include <cstdlib>

#include "CYozSingleton.h"
#include "MeasureCommon.h"
#include "UnitTranslate.h"
#include "XmlDocuments.h"

namespace function {
// Only the first nine entries are given; the rest of the array is default-constructed as empty
// strings, so an index from 9 to 19 is valid and yields no text.
std::string comment_name[20] = {",r", result_mark::kCaliFail, result_mark::kLockedOut, result_mark::kLockOff,
                                result_mark::kNoResult, result_mark::kUp, result_mark::kDown,
                                result_mark::kAbove, result_mark::kBelow};
}  // namespace function

// Turns a stored measured code back into its text. For 6 and 7 only the sign returns, not the
// limit that DecideMeasuredMark also put into markText. Strings a code does not concern keep the
// caller's content, so an old markText survives a plain result.
bool measure_para_flag(int code, std::string& valueText, std::string& markText) {
  switch (code) {
    case kMeasuredNotOnCard:
      return false;
    case kMeasuredLockedOut:
      valueText = result_mark::kLockedOut;
      break;
    case kMeasuredCaliFail:
      valueText = result_mark::kCaliFail;
      break;
    case kMeasuredNoResult:
      valueText = result_mark::kNoResult;
      break;
    case kMeasuredBelowRange:
      valueText = result_mark::kBelow;
      break;
    case kMeasuredAboveRange:
      valueText = result_mark::kAbove;
      break;
    case kMeasuredLockOff:
      markText = result_mark::kLockOff;
      break;
    case kMeasuredBelowRef:
      markText = result_mark::kDown;
      break;
    case kMeasuredAboveRef:
      markText = result_mark::kUp;
      break;
    default:
      break;
  }
  return true;
}

bool calculate_err(std::string name, int* flags) {
  if (flags == nullptr) return true;
  int row = 0;
  for (int r = 0; r < 24; ++r) {
    if (calculate_para[r] == name) {
      row = r;
      break;
    }
  }
  // Only inputs marked in the parameter's row count: a lock on an unrelated measured parameter
  // leaves the result false.
  for (int j = 0; j < 13; ++j)
    if (calculate_related_list[row][j] != 0 && flags[j] != 0) return true;
  return false;
}

// The first matching rule wins, so the branch order is the priority of the marks. Codes 0, 2, 3
// and 5 leave markText as it came in.
int DecideMeasuredMark(const std::string& name, int qcLock, int caliFail, const MarkContext& ctx,
                       std::string& valueText, std::string& markText) {
  const std::string low = ctx.aqueous ? UnitTranslate::measure_water_low_default_unit(name)
                                      : UnitTranslate::measure_low_default_unit(name);
  const std::string high = ctx.aqueous ? UnitTranslate::measure_water_high_default_unit(name)
                                       : UnitTranslate::measure_high_default_unit(name);
  // Compared as shown, so the board's float noise cannot cross a limit.
  auto cmp = [&](const std::string& limit) { return UnitTranslate::compare_shown(name, valueText, limit); };
  int code = kMeasuredPlain;
  // With the lock-out switched off, a locked value goes on through the chain: below the low limit
  // it gets code 6, and only within the measuring range does it get code 4, which then hides any
  // reference-range mark.
  if (qcLock != 0 && ctx.lockoutOn) {
    valueText = result_mark::kLockedOut;
    code = kMeasuredLockedOut;
  } else if (caliFail != 0) {
    valueText = result_mark::kCaliFail;
    code = kMeasuredCaliFail;
  } else if (valueText == result_mark::kNoValue) {
    valueText = result_mark::kNoResult;
    code = kMeasuredNoResult;
  } else if (cmp(low) < 0) {
    valueText = result_mark::kBelow;
    markText = UnitTranslate::unit_tr(name, low);
    code = kMeasuredBelowRange;
  } else if (cmp(high) > 0) {
    valueText = result_mark::kAbove;
    markText = UnitTranslate::unit_tr(name, high);
    code = kMeasuredAboveRange;
  } else if (qcLock != 0) {
    markText = result_mark::kLockOff;
    code = kMeasuredLockOff;
  } else if (cmp(UnitTranslate::refer_low_default_unit(name)) < 0) {
    markText = result_mark::kDown;
    code = kMeasuredBelowRef;
  } else if (cmp(UnitTranslate::refer_high_default_unit(name)) > 0) {
    markText = result_mark::kUp;
    code = kMeasuredAboveRef;
  }
  // Conversion waits until here because the limits above are in the default unit. The remaining
  // codes have already replaced the number with a symbol.
  if (code == kMeasuredPlain || code == kMeasuredLockOff || code == kMeasuredBelowRef || code == kMeasuredAboveRef)
    valueText = UnitTranslate::unit_tr(name, valueText);
  return code;
}

// The numbering differs from the measured codes: 3 means below range here but failed calibration
// there, so these codes must not go through measure_para_flag. A crossed limit is not written to
// markText, and ctx.aqueous has no effect.
int DecideCalculatedMark(const std::string& name, int* qcLockList, const MarkContext& ctx, std::string& valueText,
                         std::string& markText) {
  const bool err = calculate_err(name, qcLockList);
  auto cmp = [&](const std::string& limit) { return UnitTranslate::compare_shown(name, valueText, limit); };
  int code = kCalculatedPlain;
  if (err && ctx.lockoutOn) {
    valueText = result_mark::kLockedOut;
    code = kCalculatedLockedOut;
  } else if (valueText == result_mark::kNoValue) {
    valueText = result_mark::kNoResult;
    code = kCalculatedNoResult;
  } else if (cmp(UnitTranslate::measure_low_default_unit(name)) < 0) {
    valueText = result_mark::kBelow;
    code = kCalculatedBelowRange;
  } else if (cmp(UnitTranslate::measure_high_default_unit(name)) > 0) {
    valueText = result_mark::kAbove;
    code = kCalculatedAboveRange;
  } else if (err) {
    markText = result_mark::kLockOff;
    code = kCalculatedLockOff;
  }
  if (code == kCalculatedPlain || code == kCalculatedLockOff) valueText = UnitTranslate::unit_tr(name, valueText);
  return code;
}

MarkContext CurrentMarkContext(unsigned char bloodType) {
  MarkContext ctx;
  // Starting from 0 keeps the lock-out off if the read leaves the variable untouched.
  int lock = 0;
  YOZ::CYozSingleton<SysSetup>::Instance()->GetNumericalNodeValue<int>("LiquidLockout|EnableLock", lock);
  ctx.lockoutOn = lock != 0;
  // Compares the numeric value 6, not the character '6'.
  ctx.aqueous = bloodType == 6;
  return ctx;
}
