/*
 * Turns one sample's value texts and mark codes into shown or hidden items in the packs of a
 * SampleReport. PlaceMeasured and PlaceCalculated each take one parameter through the same path:
 * the text function settles value and mark, the code picks a footnote, and the setter writes the
 * item to its packs. Footnotes are only switched on along that path, so a report that is reused
 * needs HideFootnotes first. Group visibility is separate: it comes from the counts in
 * para_assort_flag, which must be filled before the two Decide...Groups functions run.
 */
#include "SampleReportFill.h"

#include <cstdio>

#include "CLanguageManager.h"
#include "MeasureCommon.h"
#include "PrintPack.h"
#include "Reports.h"
#include "ResultMarks.h"
#include "UnitTranslate.h"
#include "YozShortcuts.h"

namespace sample_report {

namespace {

using YOZ::shortcuts::Tr;

// Text ids of footnote items 2..10.
const char* const kFootnoteText[11] = {nullptr,
                                       nullptr,
                                       "CalculateValueComment",
                                       "CalibrateFailComment",
                                       "OutControlLockComment",
                                       "OutControlUnlockComment",
                                       "InvalidValueComment",
                                       "UpRefRangeComment",
                                       "DownRefRangeComment",
                                       "UpMeasureComment",
                                       "DownMeasureComment"};

// Matched as whole names. The temperature forms do not share one pattern: "pO2A_aT" ends in T
// while "pO2TFIO2" carries it in the middle, so a suffix test would miss one.
const char* const kOxygenation[8] = {"pO2A_a", "pO2aA", "RI", "pO2FIO2", "pO2A_aT", "pO2aAT", "RIT", "pO2TFIO2"};

// The heading is a text id, translated here. With a count below 1 the pack is hidden and its
// heading stays as it was.
void Decide(CYozTablePrintData* pack, int count, const char* heading) {
  if (count >= 1) {
    pack->Visible(true);
    pack->SetHead(Tr(heading).c_str(), true);
  } else {
    pack->Visible(false);
  }
}

}  // namespace

// The length test comes first, so "7" gives 7 while "10", "-1" and "" all give 0.
int MarkCode(const std::string& text) {
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') return text[0] - '0';
  return 0;
}

// An item outside the enum changes nothing.
void SetFootnote(CommentPrintPack* pack, int item, const char* symbol, const char* text, bool visible) {
  switch (item) {
    case kFootEmpty: pack->DispCommentEmpty(symbol, text, visible); break;
    case kFootHeading: pack->DispCommentHead(symbol, text, visible); break;
    case kFootCalculated: pack->DispCalculateValue(symbol, text, visible); break;
    case kFootCaliFail: pack->DispCalibrateFail(symbol, text, visible); break;
    case kFootLockedOut: pack->DispOutControlLock(symbol, text, visible); break;
    case kFootLockOff: pack->DispOutControlUnlock(symbol, text, visible); break;
    case kFootNoResult: pack->DispInvalidValue(symbol, text, visible); break;
    case kFootAboveRef: pack->DispUpRefRange(symbol, text, visible); break;
    case kFootBelowRef: pack->DispDownRefRange(symbol, text, visible); break;
    case kFootAboveRange: pack->DispUpMeasureRange(symbol, text, visible); break;
    case kFootBelowRange: pack->DispDownMeasureRange(symbol, text, visible); break;
    default: break;
  }
}

void ShowFootnote(CommentPrintPack* pack, int item, const std::string* symbols) {
  // The -1 that the two code-to-footnote functions return for "no footnote" ends here, so callers
  // pass their result on unchecked. The same test keeps the index below within 0..8: item 10 reads
  // symbols[8], so the table needs at least nine entries.
  if (item < kFootCalculated || item > kFootBelowRange) return;
  SetFootnote(pack, item, symbols[item - 2].c_str(), Tr(kFootnoteText[item]).c_str(), true);
}

void HideFootnotes(CommentPrintPack* pack) {
  // Starts at the empty line and the heading, so the whole block goes, not just the items that
  // ShowFootnote can reach.
  for (int item = kFootEmpty; item <= kFootBelowRange; ++item) SetFootnote(pack, item, "", "", false);
}

// The Place functions do not call this; showing an item does not bring the heading with it.
void ShowFootnoteHeading(CommentPrintPack* pack) {
  pack->DispCommentEmpty("", "", true);
  pack->DispCommentHead(Tr("CommentHead").c_str(), "", true);
}

int MeasuredFootnote(int code) {
  switch (code) {
    case kMeasuredLockedOut: return kFootLockedOut;
    case kMeasuredCaliFail: return kFootCaliFail;
    case kMeasuredLockOff: return kFootLockOff;
    case kMeasuredNoResult: return kFootNoResult;
    case kMeasuredBelowRange: return kFootBelowRange;
    case kMeasuredAboveRange: return kFootAboveRange;
    case kMeasuredBelowRef: return kFootBelowRef;
    case kMeasuredAboveRef: return kFootAboveRef;
    default: return -1;
  }
}

// Calibration failure and the reference range have no case here, so a calculated value never
// brings up those footnotes.
int CalculatedFootnote(int code) {
  switch (code) {
    case kCalculatedLockOff: return kFootLockOff;
    case kCalculatedBelowRange: return kFootBelowRange;
    case kCalculatedAboveRange: return kFootAboveRange;
    case kCalculatedLockedOut: return kFootLockedOut;
    case kCalculatedNoResult: return kFootNoResult;
    default: return -1;
  }
}

void HideEveryValue(SampleReport& report) {
  for (const std::string& c : calculate_para) SetCalculated(report, c, "", "", "", "", "Arterial", false);
  for (const std::string& p : measure_para) {
    SetMeasured(report, p, "", "", "", "", "Arterial", false);
    // Range lines are cleared for measured names only.
    report.GetRangePack()->SetRangeData(p.c_str(), "", "", "", false);
  }
}

// Visible and hidden calls reach the same five packs, so hiding a name clears it wherever an
// earlier call could have shown it. Only the AS pack also takes the sample type.
void SetMeasured(SampleReport& report, const std::string& name, const std::string& label, const std::string& value,
                 const std::string& mark, const std::string& unit, const std::string& sampleType, bool visible) {
  const char* k = name.c_str();
  const char* l = label.c_str();
  const char* v = value.c_str();
  const char* m = mark.c_str();
  const char* u = unit.c_str();
  report.GetMeasureBGPack()->SetMeasureData(k, l, v, m, u, visible);
  report.GetMeasureBOPack()->SetMeasureData(k, l, v, m, u, visible);
  report.GetMeasureEVPack()->SetMeasureData(k, l, v, m, u, visible);
  report.GetMeasureMVPack()->SetMeasureData(k, l, v, m, u, visible);
  report.GetMeasureASPack()->SetMeasureData(k, l, v, m, u, sampleType, visible);
}

void SetCalculated(SampleReport& report, const std::string& name, const std::string& label,
                   const std::string& value, const std::string& mark, const std::string& unit,
                   const std::string& sampleType, bool visible) {
  const char* k = name.c_str();
  const char* l = label.c_str();
  const char* v = value.c_str();
  const char* m = mark.c_str();
  const char* u = unit.c_str();
  report.GetMeasureBOPack()->SetMeasureData(k, l, v, m, u, visible);
  report.GetMeasureEVPack()->SetMeasureData(k, l, v, m, u, visible);
  report.GetMeasureTFPack()->SetMeasureData(k, l, v, m, u, sampleType, visible);
  report.GetMeasureASPack()->SetMeasureData(k, l, v, m, u, sampleType, visible);
}

bool MeasuredTexts(const std::string& name, int code, const std::string& sampleType, std::string& valueText,
                   std::string& markText) {
  markText.clear();
  // Runs before the limits are looked up, because for "<" and ">" the mark it leaves is replaced
  // by the limit below.
  if (!measure_para_flag(code, valueText, markText)) return false;
  const bool aqueous = sampleType == "QA";
  if (code == kMeasuredBelowRange) {
    markText = UnitTranslate::unit_tr(name, aqueous ? UnitTranslate::measure_water_low_default_unit(name)
                                                    : UnitTranslate::measure_low_default_unit(name));
  } else if (code == kMeasuredAboveRange) {
    markText = UnitTranslate::unit_tr(name, aqueous ? UnitTranslate::measure_water_high_default_unit(name)
                                                    : UnitTranslate::measure_high_default_unit(name));
  }
  // A text that stands for the value is printed as it is; only a number
  // still standing is converted.
  const bool replaced = code == kMeasuredLockedOut || code == kMeasuredCaliFail || code == kMeasuredNoResult ||
                        code == kMeasuredBelowRange || code == kMeasuredAboveRange;
  // Codes for a value outside the reference range or with the lock off still carry a number, so it
  // is converted here and keeps its mark.
  if (!replaced) valueText = UnitTranslate::unit_tr(name, valueText);
  return true;
}

bool CalculatedTexts(const std::string& name, int code, std::string& valueText, std::string& markText) {
  markText.clear();
  switch (code) {
    case kCalculatedNotOnCard: return false;
    // Leaves by break, not return: the number is still valid text to convert, and only the mark is
    // added. The cases that return have replaced the number with a symbol that must not reach
    // unit_tr.
    case kCalculatedLockOff: markText = result_mark::kLockOff; break;
    case kCalculatedBelowRange: valueText = result_mark::kBelow; return true;
    case kCalculatedAboveRange: valueText = result_mark::kAbove; return true;
    case kCalculatedLockedOut: valueText = result_mark::kLockedOut; return true;
    case kCalculatedNoResult: valueText = result_mark::kNoResult; return true;
    default: break;
  }
  valueText = UnitTranslate::unit_tr(name, valueText);
  return true;
}

bool IsOxygenationIndex(const std::string& name) {
  for (const char* o : kOxygenation)
    if (name == o) return true;
  return false;
}

bool IsVenousType(const std::string& sampleType) { return sampleType == "Venous" || sampleType == "Mix"; }

std::string RangeText(const std::string& low, const std::string& high) {
  // The brackets and hyphen take three of the 31 characters, leaving 28 for both limits together.
  // "7.35" and "7.45" give "[7.35-7.45]"; longer input is cut at the end, the closing bracket
  // first.
  char text[32];
  std::snprintf(text, sizeof text, "[%s-%s]", low.c_str(), high.c_str());
  return text;
}

void DecideMeasuredGroups(SampleReport& report) {
  Decide(report.GetMeasureBGPack(), para_assort_flag[0], "BloodGasValue");
  Decide(report.GetMeasureEVPack(), para_assort_flag[2], "ElectronicValue");
  Decide(report.GetMeasureMVPack(), para_assort_flag[3], "MetabliteValue");
}

void DecideDerivedGroups(SampleReport& report, int tempFlag) {
  Decide(report.GetMeasureBOPack(), para_assort_flag[1], "OxygenValue");
  // Any flag other than 1 passes a count of 0, which hides the group however many corrected
  // parameters were counted.
  Decide(report.GetMeasureTFPack(), tempFlag == 1 ? para_assort_flag[4] : 0, "TemperatureFixValue");
  Decide(report.GetMeasureASPack(), para_assort_flag[5], "AcidStatus");
}

void PlaceMeasured(SampleReport& report, const std::string& name, std::string valueText, int code,
                   const std::string& sampleType, const std::string* symbols) {
  std::string mark;
  // valueText is this function's own copy, so rewriting it leaves the caller's text alone. A false
  // result returns before the footnote step, so a hidden parameter adds no footnote.
  if (!MeasuredTexts(name, code, sampleType, valueText, mark)) {
    SetMeasured(report, name, "", "", "", "", sampleType, false);
    return;
  }
  ShowFootnote(report.GetCommentPack(), MeasuredFootnote(code), symbols);
  SetMeasured(report, name, Tr(name), valueText, mark, UnitTranslate::DisplayCurUnit(name), sampleType, true);
}

void PlaceCalculated(SampleReport& report, const std::string& name, int printSwitch, std::string valueText,
                     int code, const std::string& sampleType, const std::string* symbols) {
  if (printSwitch != 1) {
    SetCalculated(report, name, "", "", "", "", sampleType, false);
    return;
  }
  // Shown before the card and sample type are checked, so a parameter that is switched on brings
  // up this footnote even if its value ends up hidden.
  ShowFootnote(report.GetCommentPack(), kFootCalculated, symbols);
  // Overwriting the code sends the parameter down the normal hiding path: "RI" with switch 1 on a
  // "Venous" sample makes CalculatedTexts return false, whatever its stored code.
  if (IsVenousType(sampleType) && IsOxygenationIndex(name)) code = kCalculatedNotOnCard;
  std::string mark;
  if (!CalculatedTexts(name, code, valueText, mark)) {
    SetCalculated(report, name, "", "", "", "", sampleType, false);
    return;
  }
  ShowFootnote(report.GetCommentPack(), CalculatedFootnote(code), symbols);
  SetCalculated(report, name, Tr(name) + ",r", valueText, mark, UnitTranslate::DisplayCurUnit(name), sampleType,
                true);
}

std::string PatientFieldValue(const std::string& field, const std::string& text, const std::string& second) {
  // Only these two fields use the second text, and they skip unit conversion: "12" and "5" print
  // as "12/5".
  if (field == "BiLevelPressure" || field == "IERatio") {
    if (text == "NUL" || second == "NUL") return "";
    return text + "/" + second;
  }
  if (text == "NUL") return "";
  // These texts are ids or plain text, not quantities, so they must branch off before unit_tr.
  if (IsListBoxPatientInfo(field) || field == "SampleID" || field == "DateOfBirth") return Tr(text);
  return UnitTranslate::unit_tr(field, text);
}

int TemperatureFlag(const std::string& temperature) {
  // Only the presence of a text counts, not its number: "0" also gives 1, the value
  // DecideDerivedGroups needs to show the TF group.
  return temperature.empty() || temperature == "NUL" ? 0 : 1;
}

}  // namespace sample_report
