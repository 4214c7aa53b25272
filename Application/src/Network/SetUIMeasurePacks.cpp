// Reference ranges, display units and correlation factors exchanged with the
// data manager: the packs ROOT1 to ROOT8 and the readers of setting codes
// "22_1" to "22_6" and 24.
#include <cstdlib>
#include <cstring>
#include <string>

#include "MeasureCommon.h"
#include "SetUIPackCommon.h"
#include "SetUIParameter.h"

namespace function {

namespace {

// Unit groups of the pack: the first name of a row is the one sent; a
// received index goes to every name of the row. Not the unit page's rows.
const char* const kUnitGroups[17][7] = {
    {"pCO2", "pO2", "pO2A_a", "pCO2T", "pO2T", "pO2A_aT", "BarometricPressure"},
    {"Ca", "Ca74"},
    {"Temperature"},
    {"Glu"},
    {"Lac"},
    {"Hct"},
    {"Cre"},
    {"BUN"},
    {"tHb", "tHbest"},
    {"RI", "RIT"},
    {"pO2FIO2", "pO2TFIO2"},
    {"pO2aA", "pO2aAT"},
    {"FIO2"},
    {"sO2est"},
    {"K"},
    {"Na"},
    {"Cl"},
};

std::string RangeKey(const std::string& p, int n, const char* limit) {
  return "ReferenceRanges|" + p + "|Range" + std::to_string(n) + "|" + limit;
}

// A limit counts only when it reads as a number greater than 0.
// A limit from the server is a plain decimal above 0 and nothing else: a text
// with anything after its number would be stored as it came.
bool PositiveNumber(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && v > 0.0;
}

}  // namespace

void SetUIParameter::SendRangeSettingPack() {
  SysSetup* setup = dms::Setup();
  DMSDataSettingPack* pack = dms::Pack();
  dms::SaveFrame frame(pack);
  for (int n = 1; n <= 6; ++n) {
    const std::string section = "ROOT" + std::to_string(n);
    for (const std::string& p : measure_para) {
      const std::string low = dms::Text(setup, RangeKey(p, n, "RefLow"));
      const std::string high = dms::Text(setup, RangeKey(p, n, "RefHigh"));
      pack->SetStringNodeValue(section + "|DATA|" + p, low + "-" + high);
    }
  }
}

void SetUIParameter::SendUnitSettingPack() {
  SysSetup* setup = dms::Setup();
  DMSDataSettingPack* pack = dms::Pack();
  dms::SaveFrame frame(pack);
  for (int k = 1; k <= 17; ++k) {
    int index = 0;
    if (!setup->GetCurOptIndex(std::string("Unit|") + kUnitGroups[k - 1][0], index)) index = 0;
    pack->SetNumericalNodeValue<int>("ROOT7|DATA|Group" + std::to_string(k), index);
  }
}

void SetUIParameter::SendCorrelationSettingPack() {
  SysSetup* setup = dms::Setup();
  DMSDataSettingPack* pack = dms::Pack();
  dms::SaveFrame frame(pack);
  for (int i = 0; i < 12; ++i) {
    const std::string& p = measure_para[i];
    const std::string slope = dms::Text(setup, "CorrelationFactors|" + p + "|Slope");
    const std::string offset = dms::Text(setup, "CorrelationFactors|" + p + "|Offset");
    pack->SetStringNodeValue("ROOT8|DATA|" + p, slope + ";" + offset);
  }
}

void SetUIParameter::RangeSettingPackage() {
  SetInstrumentData* received = dms::Received();
  const std::string code = dms::Text(received, root_num_cfg + "|HDR|Command");
  if (code.size() != 4 || code.compare(0, 3, "22_") != 0 || code[3] < '1' || code[3] > '6') return;
  const int n = code[3] - '0';
  SysSetup* setup = dms::Setup();
  dms::SaveFrame frame(setup);
  for (const std::string& p : measure_para) {
    const std::string text = dms::Text(received, root_num_cfg + "|DATA|" + p);
    if (text.empty() || text.size() > kMaxRangeText) continue;
    // A sign in front belongs to no limit: the split is at the first "-"
    // after the leading ones.
    const size_t start = text.find_first_not_of('-');
    if (start == std::string::npos) continue;
    const size_t dash = text.find('-', start);
    const std::string low = text.substr(start, dash == std::string::npos ? std::string::npos : dash - start);
    const std::string high = dash == std::string::npos ? std::string() : text.substr(dash + 1);
    if (!PositiveNumber(low) || !PositiveNumber(high)) continue;
    setup->SetStringNodeValue(RangeKey(p, n, "RefLow"), low);
    setup->SetStringNodeValue(RangeKey(p, n, "RefHigh"), high);
  }
  setup->SetCurOptIndex("ReferenceRanges|rangeselect", n - 1);
}

void SetUIParameter::UnitSettingPackage() {
  SetInstrumentData* received = dms::Received();
  SysSetup* setup = dms::Setup();
  dms::SaveFrame frame(setup);
  for (int k = 1; k <= 17; ++k) {
    const int index = dms::Int(received, root_num_cfg + "|DATA|Group" + std::to_string(k));
    for (const char* name : kUnitGroups[k - 1]) {
      if (name == nullptr || name[0] == '\0') continue;
      setup->SetCurOptIndex(std::string("Unit|") + name, index);
    }
  }
}

void SetUIParameter::CorrelationSettingPackage() {
  SetInstrumentData* received = dms::Received();
  SysSetup* setup = dms::Setup();
  dms::SaveFrame frame(setup);
  for (int i = 0; i < 12; ++i) {
    const std::string& p = measure_para[i];
    const std::string text = dms::Text(received, root_num_cfg + "|DATA|" + p);
    const size_t semi = text.find(';');
    if (semi == std::string::npos) continue;
    setup->SetStringNodeValue("CorrelationFactors|" + p + "|Slope", text.substr(0, semi));
    setup->SetStringNodeValue("CorrelationFactors|" + p + "|Offset", text.substr(semi + 1));
  }
}

}  // namespace function
