// The on/off option packs exchanged with the data manager: patient-information
// fields, printer choices, printed calculated results, the QC lockout and the
// calibration-failure choices. One writer and one reader per group, all alike.
#include <string>

#include "MeasureCommon.h"
#include "SetUIPackCommon.h"
#include "SetUIParameter.h"

namespace function {

const std::string patient_info_parameter[27] = {
    "PatientID", "OperatorID", "SampleID",   "Sex",      "Temperature", "FIO2",          "RQ",
    "tHb",       "MCHC",       "AnimalType", "DateOfBirth", "HbType",  "PunctureSite",  "Bypass",
    "O2Mode",    "IERatio",    "MVol",       "LiterFlow", "TVol",      "PS",            "Pplat",
    "PEEP",      "Rate",       "CPAP",       "BiLevelPressure", "PIP", "VentMode"};
const std::string printer_setting_parameter[5] = {"PatientReport", "RangeReport", "ThermoPrinter", "USBPrinter",
                                                  "AutoPrint"};
const std::string Calculate_setting_parameter[24] = {
    "|tHbest", "|cH",      "|HCO3act", "|HCO3std", "|BEecf",  "|BEB",     "|BBB",  "|ctCO2",
    "|sO2est", "|pO2A_a",  "|pO2aA",   "|RI",      "|pO2FIO2", "|Ca74",   "|AnGap", "|pHT",
    "|cHT",    "|pCO2T",   "|pO2T",    "|pO2A_aT", "|pO2aAT", "|RIT",     "|pO2TFIO2", "|mOsm"};

namespace {

// One group: its entries as settings key and element suffix, the section,
// and the derived select-all flag (empty: none) over the first `counted`.
struct Group {
  const std::string* entries;
  int count;
  const char* keyHead;   // settings key = keyHead + entry
  const char* packHead;  // pack element = packHead + entry
  const char* dataHead;  // received element = section + dataHead + entry
  const char* flag;
  int counted;
};

const Group kPatient = {patient_info_parameter, 27, "PatientInforSelect|", "ROOT9|DATA|", "|DATA|",
                        "PatientInforSelect|Info1All", 11};
const Group kPrinter = {printer_setting_parameter, 5, "Printer|", "ROOT10|DATA|", "|DATA|", "", 0};
const Group kCalculated = {Calculate_setting_parameter, 24, "Printer|CalculatePrint", "ROOT11|DATA", "|DATA",
                           "Printer|CalculatePrint|SelectAll", 24};
const Group kCalibration = {measure_para, 13, "CalibrateFailSetup|", "ROOT13|DATA|", "|DATA|",
                            "CalibrateFailSetup|SelectAll", 13};

void WritePack(const Group& g) {
  SysSetup* setup = dms::Setup();
  DMSDataSettingPack* pack = dms::Pack();
  dms::SaveFrame frame(pack);
  for (int i = 0; i < g.count; ++i)
    pack->SetNumericalNodeValue<int>(g.packHead + g.entries[i], dms::Int(setup, g.keyHead + g.entries[i]));
}

void ReadSection(const Group& g) {
  SetInstrumentData* received = dms::Received();
  SysSetup* setup = dms::Setup();
  dms::SaveFrame frame(setup);
  int ones = 0;
  for (int i = 0; i < g.count; ++i) {
    // Every entry is stored on every apply, as received; a missing one is 0.
    const int v = dms::Int(received, root_num_cfg + g.dataHead + g.entries[i]);
    setup->SetNumericalNodeValue<int>(g.keyHead + g.entries[i], v);
    if (i < g.counted && v == 1) ++ones;
  }
  if (g.flag[0] != '\0') setup->SetNumericalNodeValue<int>(g.flag, ones == g.counted ? 1 : 0);
}

}  // namespace

void SetUIParameter::SendPatientInforSettingPack() { WritePack(kPatient); }
void SetUIParameter::SendPrinterSettingPack() { WritePack(kPrinter); }
void SetUIParameter::SendCalculateResultOptionSettingPack() { WritePack(kCalculated); }
void SetUIParameter::SendCaliParameterSettingPack() { WritePack(kCalibration); }

void SetUIParameter::SendLiquidLockoutSettingPack() {
  DMSDataSettingPack* pack = dms::Pack();
  dms::SaveFrame frame(pack);
  pack->SetNumericalNodeValue<int>("ROOT12|DATA|QCLockout", dms::Int(dms::Setup(), "LiquidLockout|EnableLock"));
}

void SetUIParameter::PatientInforSettingPackage() { ReadSection(kPatient); }
// Only the keys: the printer in use follows them at the next start.
void SetUIParameter::PrinterSettingPackage() { ReadSection(kPrinter); }
void SetUIParameter::CalculateResultOptionSettingPackage() { ReadSection(kCalculated); }
void SetUIParameter::CaliParameterSettingPackage() { ReadSection(kCalibration); }

void SetUIParameter::LiquidLockoutSettingPackage() {
  SysSetup* setup = dms::Setup();
  dms::SaveFrame frame(setup);
  setup->SetNumericalNodeValue<int>("LiquidLockout|EnableLock",
                                    dms::Int(dms::Received(), root_num_cfg + "|DATA|QCLockout"));
}

}  // namespace function
