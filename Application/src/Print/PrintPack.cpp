/*
 * Fills the packs that the reports print, in two ways. A table pack looks the caller's key up in
 * its class table and uses the index found as the slot, with the last slot kept for the heading; a
 * fixed-slot pack has the slot and key written into each setter. Both store the common fields
 * through _SetSlot and the value in their own vector, at the same index. The group packs also add
 * to the shared para_assort_flag, so filling them has an effect outside the pack.
 */
#include "PrintPack.h"

#include "MeasureCommon.h"

namespace {

// Not listed in any key table, so an item setter cannot store under it.
const char* const kHeadKey = "m_ustrHead";

// Lets callers pass null for a text they do not have; it is stored as empty.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// The arterial-type sample types, compared exactly.
bool TakesTableA(const std::string& sampleType) {
  // The comparison is case-sensitive, so "arterial" or an empty type takes table B.
  return sampleType == "Arterial" || sampleType == "Capillary" || sampleType == "CPB" || sampleType == "QA";
}

}  // namespace

// Key tables, in slot order; the entries after the listed keys stay empty.
const std::string QCStatePrintPack::_m_ustrCaliName[14] = {"pH", "pO2", "pCO2", "Na",  "K",   "Ca",  "Cl",
                                                           "Glu", "Lac", "Hct", "Cre", "BUN", "TCO2"};
// The array length and the count given to the constructor must agree, because _SetItem reads one
// table entry per slot. Thirteen keys leave entry 13 empty; a key listed there would share slot 13
// with the heading.
const std::string CalibratePrintPack::_m_ustrCaliName[14] = {"pH", "pO2", "pCO2", "Na",  "K",   "Ca",  "Cl",
                                                             "Glu", "Lac", "Hct", "Cre", "BUN", "TCO2"};
const std::string RangePrintPack::_m_ustrRangeName[14] = {"pH", "pO2", "pCO2", "Na",  "K",   "Ca",  "Cl",
                                                          "Glu", "Lac", "Hct", "Cre", "BUN", "TCO2"};
const std::string MeasurePrintPack::_m_ustrMeasureName[40] = {"pH", "pO2", "pCO2", "Na",  "K",   "Ca",  "Cl",
                                                              "Glu", "Lac", "Hct", "Cre", "BUN", "TCO2"};
// The order differs from the full measure table, which changes the slots but not the lookups, as
// those go by key. A key of another group, such as "Na", is neither stored nor counted here.
const std::string MeasureBGPrintPack::_m_ustrMeasureName[40] = {"pH", "pCO2", "pO2"};
const std::string MeasureBOPrintPack::_m_ustrMeasureName[40] = {"Hct", "sO2est", "tHbest"};
const std::string MeasureEVPrintPack::_m_ustrMeasureName[40] = {"Na", "K", "Ca", "Ca74", "Cl"};
const std::string MeasureMVPrintPack::_m_ustrMeasureName[40] = {"Glu", "Lac", "Cre", "BUN"};
const std::string MeasureTFPrintPack::_m_ustrMeasureName_A[40] = {"pHT",    "pCO2T", "pO2T", "pO2A_aT",
                                                                  "pO2aAT", "cHT",   "RIT",  "pO2TFIO2"};
// "cHT" is entry 3 here but entry 5 in table A, while the three keys before it have the same index
// in both.
const std::string MeasureTFPrintPack::_m_ustrMeasureName_B[40] = {"pHT", "pCO2T", "pO2T", "cHT"};
const std::string MeasureASPrintPack::_m_ustrMeasureName_A[40] = {
    "HCO3act", "HCO3std", "BEecf",   "BEB", "BBB",    "ctCO2", "AnGap",
    "cH",      "mOsm",    "pO2FIO2", "RI",  "pO2A_a", "pO2aA", "TCO2"};
// The first nine keys match table A; "TCO2" is entry 9 here and entry 13 there.
const std::string MeasureASPrintPack::_m_ustrMeasureName_B[40] = {
    "HCO3act", "HCO3std", "BEecf", "BEB", "BBB", "ctCO2", "AnGap", "cH", "mOsm", "TCO2"};
// The 24 keys fill entries 0 to 23, which leaves entry 24 for the heading. One more key needs a
// longer array and a larger count in the constructor.
const std::string CalculatePrintPack::_m_ustrCalculateName[25] = {
    "tHbest",  "cH",     "HCO3act", "HCO3std", "BEecf", "BEB",  "BBB",     "ctCO2",
    "sO2est",  "pO2A_a", "pO2aA",   "RI",      "pO2FIO2", "Ca74", "AnGap", "cHT",
    "pHT",     "pCO2T",  "pO2T",    "pO2A_aT", "pO2aAT",  "RIT",  "pO2TFIO2", "mOsm"};
// Full up to entry 24, with entry 25 left for the heading, so a new key needs a larger array and
// constructor count here too.
const std::string PatientInfoPrintPack::_m_ustrInfoName[26] = {
    "SampleID", "Temperature", "Sex",  "AnimalType", "tHb",  "FIO2",      "MCHC",     "RQ",   "HbType",
    "PunctureSite", "Bypass",  "O2Mode", "IERatio",  "VentMode", "Pplat", "MVol",     "PIP",  "LiterFlow",
    "TVol",     "PS",          "PEEP", "Rate",       "CPAP", "BiLevelPressure", "DateOfBirth"};

// ---- table packs

CYozTablePrintData::CYozTablePrintData(int count) : CYozPrintData(count), _m_ustrValue(_m_iCount) {}

// Until this is called the last slot has an empty key, so a template element "m_ustrHead" finds
// nothing and stays hidden. The heading does not pass through _SetGroupItem and so never counts as
// an item of its group.
void CYozTablePrintData::SetHead(const char* text, bool visible) {
  if (_m_iCount < 1) return;
  _SetSlot(_m_iCount - 1, kHeadKey, "", "", "", visible);
  _m_ustrHead = Text(text);
}

std::string CYozTablePrintData::GetData(std::string key) const {
  int i = _Find(key);
  if (i < 0) return std::string();
  // The heading text is kept in _m_ustrHead, so the last element of _m_ustrValue is not what a
  // lookup returns. In a 14-slot pack, index 13 gives the heading and indexes 0 to 12 give values.
  return i == _m_iCount - 1 ? _m_ustrHead : _m_ustrValue[i];
}

// Setting a key again replaces all its texts and its flag, so the last call wins. In the full
// measure table "Na" is entry 3 and goes to slot 3, whichever items were set before it.
bool CYozTablePrintData::_SetItem(const std::string* table, const char* key, const char* name,
                                  const char* value, const char* symbol, const char* unit, bool visible) {
  if (key == nullptr || *key == '\0') return false;
  for (int i = 0; i < _m_iCount; ++i) {
    if (table[i] != key) continue;
    _SetSlot(i, table[i], name, symbol, unit, visible);
    _m_ustrValue[i] = Text(value);
    return true;
  }
  return false;
}

QCStatePrintPack::QCStatePrintPack() : CYozTablePrintData(14) {}
QCStatePrintPack::~QCStatePrintPack() {}
// The result of _SetItem is dropped, so an unknown key passes without a sign to the caller. Symbol
// and unit are stored empty, and a template item asking for either gets no text.
void QCStatePrintPack::SetCaliData(const char* key, const char* name, const char* value, bool visible) {
  _SetItem(_m_ustrCaliName, key, name, value, "", "", visible);
}

CalibratePrintPack::CalibratePrintPack() : CYozTablePrintData(14) {}
CalibratePrintPack::~CalibratePrintPack() {}
void CalibratePrintPack::SetCaliData(const char* key, const char* name, const char* value, bool visible) {
  _SetItem(_m_ustrCaliName, key, name, value, "", "", visible);
}

RangePrintPack::RangePrintPack() : CYozTablePrintData(14) {}
RangePrintPack::~RangePrintPack() {}
// Takes a unit but no symbol; a template item with the tag "symbol" gets an empty text from this
// pack.
void RangePrintPack::SetRangeData(const char* key, const char* name, const char* value, const char* unit,
                                  bool visible) {
  _SetItem(_m_ustrRangeName, key, name, value, "", unit, visible);
}

PatientInfoPrintPack::PatientInfoPrintPack() : CYozTablePrintData(26) {}
PatientInfoPrintPack::~PatientInfoPrintPack() {}
void PatientInfoPrintPack::SetInfoData(const char* key, const char* name, const char* value, const char* unit,
                                       bool visible) {
  _SetItem(_m_ustrInfoName, key, name, value, "", unit, visible);
}

MeasurePrintPack::MeasurePrintPack() : CYozTablePrintData(40) {}
MeasurePrintPack::~MeasurePrintPack() {}
void MeasurePrintPack::SetMeasureData(const char* key, const char* name, const char* value, const char* symbol,
                                      const char* unit, bool visible) {
  _SetItem(_m_ustrMeasureName, key, name, value, symbol, unit, visible);
}

CalculatePrintPack::CalculatePrintPack() : CYozTablePrintData(25) {}
CalculatePrintPack::~CalculatePrintPack() {}
void CalculatePrintPack::SetCalculateData(const char* key, const char* name, const char* value,
                                          const char* symbol, const char* unit, bool visible) {
  _SetItem(_m_ustrCalculateName, key, name, value, symbol, unit, visible);
}

// ---- group packs

CYozGroupPrintData::CYozGroupPrintData(int group) : CYozTablePrintData(40), _m_iGroup(group) {}

// _SetItem has to stand first in the condition: with visible tested first, a hidden item would not
// be stored at all. Hiding an item later does not lower the count, so the entry tells how many
// visible sets were made, not how many items show now. Two visible sets of "pH" add 2.
void CYozGroupPrintData::_SetGroupItem(const std::string* table, const char* key, const char* name,
                                       const char* value, const char* symbol, const char* unit, bool visible) {
  // Counted on every visible set, also when the same key is set again.
  if (_SetItem(table, key, name, value, symbol, unit, visible) && visible) ++para_assort_flag[_m_iGroup];
}

// The number passed on is the index into para_assort_flag. The six group packs use 0 to 5, one
// each, so the array needs at least six entries and a new group needs an index of its own.
MeasureBGPrintPack::MeasureBGPrintPack() : CYozGroupPrintData(0) {}
MeasureBGPrintPack::~MeasureBGPrintPack() {}
void MeasureBGPrintPack::SetMeasureData(const char* key, const char* name, const char* value,
                                        const char* symbol, const char* unit, bool visible) {
  _SetGroupItem(_m_ustrMeasureName, key, name, value, symbol, unit, visible);
}

MeasureBOPrintPack::MeasureBOPrintPack() : CYozGroupPrintData(1) {}
MeasureBOPrintPack::~MeasureBOPrintPack() {}
void MeasureBOPrintPack::SetMeasureData(const char* key, const char* name, const char* value,
                                        const char* symbol, const char* unit, bool visible) {
  _SetGroupItem(_m_ustrMeasureName, key, name, value, symbol, unit, visible);
}

MeasureEVPrintPack::MeasureEVPrintPack() : CYozGroupPrintData(2) {}
MeasureEVPrintPack::~MeasureEVPrintPack() {}
void MeasureEVPrintPack::SetMeasureData(const char* key, const char* name, const char* value,
                                        const char* symbol, const char* unit, bool visible) {
  _SetGroupItem(_m_ustrMeasureName, key, name, value, symbol, unit, visible);
}

MeasureMVPrintPack::MeasureMVPrintPack() : CYozGroupPrintData(3) {}
MeasureMVPrintPack::~MeasureMVPrintPack() {}
void MeasureMVPrintPack::SetMeasureData(const char* key, const char* name, const char* value,
                                        const char* symbol, const char* unit, bool visible) {
  _SetGroupItem(_m_ustrMeasureName, key, name, value, symbol, unit, visible);
}

MeasureTFPrintPack::MeasureTFPrintPack() : CYozGroupPrintData(4) {}
MeasureTFPrintPack::~MeasureTFPrintPack() {}
void MeasureTFPrintPack::SetMeasureData(const char* key, const char* name, const char* value,
                                        const char* symbol, const char* unit, std::string sampleType,
                                        bool visible) {
  // Use one sample type for all items of a pack. If "cHT" is set for a table B type and then for
  // "Arterial", it sits in slots 3 and 5, and lookups return the older one in slot 3. A key found
  // only in table A, such as "RIT", is dropped for other sample types.
  _SetGroupItem(TakesTableA(sampleType) ? _m_ustrMeasureName_A : _m_ustrMeasureName_B, key, name, value, symbol,
                unit, visible);
}

MeasureASPrintPack::MeasureASPrintPack() : CYozGroupPrintData(5) {}
MeasureASPrintPack::~MeasureASPrintPack() {}
void MeasureASPrintPack::SetMeasureData(const char* key, const char* name, const char* value,
                                        const char* symbol, const char* unit, std::string sampleType,
                                        bool visible) {
  // The same rule holds here for "TCO2", which goes to slot 13 by table A and to slot 9 by table
  // B. For a table B type, "RI" and the "pO2" keys are neither stored nor counted.
  _SetGroupItem(TakesTableA(sampleType) ? _m_ustrMeasureName_A : _m_ustrMeasureName_B, key, name, value, symbol,
                unit, visible);
}

// ---- fixed-slot packs

CYozFixedPrintData::CYozFixedPrintData(int count) : CYozPrintData(count), _m_ustrValue(_m_iCount) {}

// A slot whose setter has not run has an empty key, so asking for its usual key gives the empty
// text.
std::string CYozFixedPrintData::GetData(std::string key) const {
  int i = _Find(key);
  return i < 0 ? std::string() : _m_ustrValue[i];
}

void CYozFixedPrintData::_SetFixed(int slot, const char* key, const char* name, const char* value, bool visible) {
  // _SetSlot checks the range only for its own vectors; the value is written here, so the same
  // check is needed before it.
  if (slot < 0 || slot >= _m_iCount) return;
  _SetSlot(slot, key, name, "", "", visible);
  _m_ustrValue[slot] = Text(value);
}

// The count must cover the highest slot number used by the setters below, here 10. A setter with a
// slot past the end would be ignored without notice.
HeadPrintPack::HeadPrintPack() : CYozFixedPrintData(11) {}
HeadPrintPack::~HeadPrintPack() {}
// Each setter needs a slot of its own, or the later call would replace the earlier item; the order
// of the calls is free. With the value "X1" set visible, a visible head piece "m_ustrMachineName"
// with the tag "value" and colPosition "3" prints as "((3))X1".
void HeadPrintPack::SetMachineName(const char* n, const char* v, bool s) { _SetFixed(0, "m_ustrMachineName", n, v, s); }
void HeadPrintPack::SetSystemID(const char* n, const char* v, bool s) { _SetFixed(1, "m_ustrSystemID", n, v, s); }
void HeadPrintPack::SetReportTime(const char* n, const char* v, bool s) { _SetFixed(2, "m_ustrReportTime", n, v, s); }
void HeadPrintPack::SetMeasureTime(const char* n, const char* v, bool s) {
  _SetFixed(3, "m_ustrMeasureTime", n, v, s);
}
void HeadPrintPack::SetReportType(const char* n, const char* v, bool s) { _SetFixed(4, "m_ustrReportType", n, v, s); }
void HeadPrintPack::SetAccession(const char* n, const char* v, bool s) { _SetFixed(5, "m_ustrAccession", n, v, s); }
void HeadPrintPack::SetPatientID(const char* n, const char* v, bool s) { _SetFixed(6, "m_ustrPatientID", n, v, s); }
void HeadPrintPack::SetCDLot(const char* n, const char* v, bool s) { _SetFixed(7, "m_ustrCDLot", n, v, s); }
void HeadPrintPack::SetOperatorID(const char* n, const char* v, bool s) { _SetFixed(8, "m_ustrOperatorID", n, v, s); }
void HeadPrintPack::SetSampleType(const char* n, const char* v, bool s) { _SetFixed(9, "m_ustrSampleType", n, v, s); }
void HeadPrintPack::SetQCLot(const char* n, const char* v, bool s) { _SetFixed(10, "m_ustrQCLot", n, v, s); }

// Slots 0 to 10 again belong to one setter each, so the count rises with every added comment line.
CommentPrintPack::CommentPrintPack() : CYozFixedPrintData(11) {}
CommentPrintPack::~CommentPrintPack() {}
void CommentPrintPack::DispCommentEmpty(const char* n, const char* t, bool s) {
  _SetFixed(0, "m_ustrCommentEmpty", n, t, s);
}
void CommentPrintPack::DispCommentHead(const char* n, const char* t, bool s) {
  _SetFixed(1, "m_ustrCommentHead", n, t, s);
}
void CommentPrintPack::DispCalculateValue(const char* n, const char* t, bool s) {
  _SetFixed(2, "m_ustrCalculateValueComment", n, t, s);
}
void CommentPrintPack::DispCalibrateFail(const char* n, const char* t, bool s) {
  _SetFixed(3, "m_ustrCalibrateFailComment", n, t, s);
}
void CommentPrintPack::DispOutControlLock(const char* n, const char* t, bool s) {
  _SetFixed(4, "m_ustrOutControlLockComment", n, t, s);
}
void CommentPrintPack::DispOutControlUnlock(const char* n, const char* t, bool s) {
  _SetFixed(5, "m_ustrOutControlUnlockComment", n, t, s);
}
void CommentPrintPack::DispInvalidValue(const char* n, const char* t, bool s) {
  _SetFixed(6, "m_ustrInvalidValueComment", n, t, s);
}
// Mark and explanation share one key, so a template can print both in one group. With the mark
// "H", the text "above range", base column 0 and two visible items, tag "name" at offset 0 and tag
// "value" at offset 4, the composer gives "((0))H((4))above range".
void CommentPrintPack::DispUpRefRange(const char* n, const char* t, bool s) {
  _SetFixed(7, "m_ustrUpRefRangeComment", n, t, s);
}
void CommentPrintPack::DispDownRefRange(const char* n, const char* t, bool s) {
  _SetFixed(8, "m_ustrDownRefRangeComment", n, t, s);
}
void CommentPrintPack::DispUpMeasureRange(const char* n, const char* t, bool s) {
  _SetFixed(9, "m_ustrUpMeasureRangeComment", n, t, s);
}
void CommentPrintPack::DispDownMeasureRange(const char* n, const char* t, bool s) {
  _SetFixed(10, "m_ustrDownMeasureRangeComment", n, t, s);
}

SimulatorPrintPack::SimulatorPrintPack() : CYozFixedPrintData(1) {}
SimulatorPrintPack::~SimulatorPrintPack() {}
// The text is stored whole, line feeds included. The composer puts one column mark before it, so
// the further lines of a longer text carry no mark of their own.
void SimulatorPrintPack::SetResult(const char* n, const char* t, bool s) { _SetFixed(0, "m_ustrResult", n, t, s); }
