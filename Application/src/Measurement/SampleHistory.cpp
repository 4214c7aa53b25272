// History result editing: a stored sample whose patient information was
// edited gets its derived values recalculated by the board (80 -> 186 ->
// board -> 81) and its marks decided again against the edited animal.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "MeasureCommon.h"
#include "PatientDatDatabase.h"
#include "ResultMarks.h"
#include "SampleFunction.h"
#include "UnitTranslate.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

// Two steps share the staged temporary document and this accession. The first step fixes the
// accession, stages the patient inputs and sends the stored measured values to the board. Once the
// board has answered, the measured marks have to be staged before the calculated ones, because the
// calculated step reads the measured Lock codes back from the document. That last step alone
// touches the stored rows, then exports the sample under the same accession.
std::string SampleFunction::_m_strHistoryAccession;

namespace {

using YOZ::shortcuts::Temp;

// The text of a key, "" when the document lacks it.
template <class Doc>
std::string Text(Doc* doc, const std::string& key) {
  std::string out;
  if (!doc->GetStringNodeValue(key, out)) out.clear();
  return out;
}

// Empty or non-numeric text gives 0, so a missing Lock reads as unmarked.
int Integer(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// The order is part of the row numbering: an entry's index is its arterial row, and index 0 also
// stands for an unknown animal.
const char* const kAnimals[7] = {"NUL", "Dog", "Cat", "Horse", "Others", "Cattle", "Rabbit"};

}  // namespace

// Venous rows lie six above the arterial ones, so a venous Horse (index 3) gives "Range9". NUL or
// an unlisted animal takes the Others rows, 4 or 10. Any other sample type gets "Range4" whatever
// the animal.
std::string SampleFunction::HistoryReferenceRow(const std::string& animal, const std::string& sampleType) {
  int a = 0;
  for (int i = 0; i < 7; ++i)
    if (animal == kAnimals[i]) a = i;
  if (sampleType == "Arterial") return a == 0 ? "Range4" : "Range" + std::to_string(a);
  if (sampleType == "Venous") return a == 0 ? "Range10" : "Range" + std::to_string(a + 6);
  return "Range4";
}

void SampleFunction::_GetHistoryMeasureResult() {
  _m_strHistoryAccession = Text(Temp(), "PatientInforDB|Accession");
  _SaveParaPatientInfo();
  float values[13] = {0};
  database::PatientDatDatabase::patientmeasure_query(_m_strHistoryAccession, values);
  // 13 little-endian single floats, the board's byte order.
  unsigned char payload[52];
  for (int i = 0; i < 13; ++i) {
    uint32_t bits = 0;
    std::memcpy(&bits, &values[i], 4);
    // Shifting the bits out, lowest byte first, keeps the payload order independent of the host's
    // own byte order.
    for (int b = 0; b < 4; ++b) payload[4 * i + b] = static_cast<unsigned char>(bits >> (8 * b));
  }
  YOZ::CYozMessageCenter::SendMessage(186, sizeof payload, reinterpret_cast<const char*>(payload));
}

void SampleFunction::_UpdateHistoryMeasureResult() {
  TempData* temp = Temp();
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  const std::string row =
      HistoryReferenceRow(Text(temp, "PatientInforDB|AnimalType|Result"), Text(temp, "PatientInforDB|SampleType"));
  temp->LockedSave(true);
  temp->SetStringNodeValue("PatientMeasureDB|Accession", _m_strHistoryAccession);
  for (const std::string& p : measure_para) {
    const std::string key = "ReferenceRanges|" + p + "|" + row;
    // A missing limit or value is empty and marks nothing.
    const std::string high = Text(setup, key + "|RefHigh");
    const std::string low = Text(setup, key + "|RefLow");
    const std::string staged = "PatientMeasureDB|" + p;
    const std::string value = Text(temp, staged + "|Result");
    int lock = Integer(Text(temp, staged + "|Lock"));
    // Only the range marks are decided again: 0 in range, 8 below, 9 above. Any other code is
    // kept, though its limits are still restaged. A value equal to a limit stays 0.
    if (lock == 0 || lock == 8 || lock == 9) {
      lock = 0;
      if (!value.empty() && !low.empty() && UnitTranslate::compare_shown(p, value, low) < 0) {
        lock = 8;
      } else if (!value.empty() && !high.empty() && UnitTranslate::compare_shown(p, value, high) > 0) {
        lock = 9;
      }
    }
    temp->SetStringNodeValue(staged + "|ReferHigh", high);
    temp->SetStringNodeValue(staged + "|ReferLow", low);
    temp->SetNumericalNodeValue<int>(staged + "|Lock", lock);
  }
  temp->LockedSave(false);
  temp->SaveFile();
  // Stored with the calculated row, by _UpdateHistoryCalculateResult.
}

void SampleFunction::_UpdateHistoryCalculateResult() {
  TempData* temp = Temp();
  SampleData* sample = YOZ::CYozSingleton<SampleData>::Instance();
  int flags[13];
  bool lockedOut = false;
  for (int i = 0; i < 13; ++i) {
    const int lock = Integer(Text(temp, "PatientMeasureDB|" + measure_para[i] + "|Lock"));
    // Codes 2 and 4 both flag a measured input for calculate_err; code 2 on any parameter also
    // sets lockedOut for the whole sample.
    flags[i] = lock == 2 || lock == 4 ? 1 : 0;
    lockedOut = lockedOut || lock == 2;
  }
  temp->LockedSave(true);
  temp->SetStringNodeValue("PatientCalculateDB|Accession", _m_strHistoryAccession);
  for (const std::string& c : calculate_para) {
    const std::string staged = "PatientCalculateDB|" + c;
    const std::string old = Text(temp, staged + "|Lock");
    const std::string value = Text(sample, "CalculateResult|" + c + "|Result");
    temp->SetStringNodeValue(staged + "|Result", value);
    // Marks 1 and 5 survive the recalculation; only the value is replaced.
    if (old == "1" || old == "5") continue;
    const std::string high = UnitTranslate::measure_high_default_unit(c);
    const std::string low = UnitTranslate::measure_low_default_unit(c);
    const bool err = calculate_err(c, flags);
    std::string mark;
    // Tested as text before the limits, since as a number it would fall below an ordinary low
    // limit and get mark 3.
    if (value == "-9999.999") {
      mark = "6";
    } else if (!low.empty() && UnitTranslate::compare_shown(c, value, low) < 0) {
      mark = "3";
    } else if (!high.empty() && UnitTranslate::compare_shown(c, value, high) > 0) {
      // Reached only when neither limit is crossed. With err true and old mark 0, a lone measured
      // code 4 gives mark 2, but if another parameter has code 2 the mark stays 0. An old 2 is
      // kept here either way.
      mark = "4";
    } else if (!err || lockedOut) {
      mark = old == "2" ? "2" : "0";
    } else {
      mark = "2";
    }
    temp->SetStringNodeValue(staged + "|Lock", mark);
  }
  temp->LockedSave(false);
  temp->SaveFile();
  // The measured row staged by _UpdateHistoryMeasureResult and this one
  // replace the stored pair together, or neither does.
  database::PatientDatDatabase::patientresult_replace(_m_strHistoryAccession);
  // Owns a database object only when no shared one exists, and frees it on return; store itself
  // never owns.
  std::unique_ptr<database::PatientDatDatabase> made;
  database::PatientDatDatabase* store = database::PatientDatDatabase::self;
  if (store == nullptr) {
    made.reset(new database::PatientDatDatabase());
    store = made.get();
  }
  store->export_insert_data(_m_strHistoryAccession);
}

}  // namespace function
