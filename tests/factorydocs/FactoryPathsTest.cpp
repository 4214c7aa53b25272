// Every element the program writes (and the settings it reads) must stand in
// the factory documents: the settings store never creates an element, so a key
// the factory copy lacks is lost at the next save. One table per document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CXmlConfig.h"
#include "CXmlEditor.h"
#include "MeasureCommon.h"
#include "TempRoot.h"
#include "UnitTranslate.h"

namespace {

// Joins head, name and tail for the first count entries of names, in array order. Head
// "CorrelationFactors|", a name X and tail "|Slope" give "CorrelationFactors|X|Slope"; an empty
// tail makes the name itself the end of the path. The pointer carries no length, so count must not
// exceed the array behind it, or the loop reads past its end. A count of zero gives an empty list.
std::vector<std::string> PerParameter(const std::string& head, const std::string* names, int count,
                                      const std::string& tail) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(head + names[i] + tail);
  return out;
}

// Keeps order and duplicates. The two arguments must be different vectors, because inserting a
// vector's own range into itself is not allowed; the callers here pass a temporary or a separate
// list.
void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Settings: plain values.
std::vector<std::string> SysSetupValues() {
  // Paths are element names joined with '|', starting below the root element, as "Here" does under
  // Doc in the last test. An entry belongs in this list when the program uses the element's text;
  // elements used through their CurrentOption attribute go into SysSetupOptions.
  std::vector<std::string> p = {
      "Version",
      "SystemInfor|SystemID",
      "SystemInfor|SwVersion",
      "SysConfig|Mac",
      "System|GrabSCreenSwitch",
      "System|HelpVideoPlayer",
      "PowerSetup|BackLightMode",
      "ReferenceRanges|current_set_animal",
      "Printer|CalibrationReport",
      "Printer|AutoPrint",
      "LiquidLockout|EnableLock",
      "Printer|USBPrinter",
      "Printer|PatientReport",
      "Printer|RangeReport",
      "Printer|CalculatePrint|SelectAll",
      "Security|Login|SysPassword",
      "Security|Login|LoginEnable",
      "Security|Login|OperatorID",
      "Security|Login|Password",
      "Security|Login|LoginInit",
      "InterSimulator|Time",
      "InterSimulator|Select",
      "CalibrateFailSetup|SelectAll",
      "HL7Socket|LocalAddress",
      "HL7Socket|ServerAddress",
      "HL7Socket|PrintMessages",
  };
  // Reverted from the factory copy at each version refresh.
  for (const char* r : {"tHbest", "BEecf", "BEB", "BBB", "RI", "pO2FIO2", "Ca74", "AnGap", "RIT", "pO2TFIO2"})
    p.push_back(std::string("ReferenceRanges|") + r);
  // Patient-information switches forced or counted at every start.
  for (const char* f : {"OperatorID", "PatientID", "Sex", "Temperature", "tHb", "FIO2", "RQ", "SampleID",
                        "DateOfBirth", "MCHC", "AnimalType", "Info1All", "HbType", "PunctureSite", "Bypass",
                        "O2Mode", "IERatio", "MVol", "LiterFlow", "TVol", "PS", "Pplat", "PEEP", "Rate", "CPAP",
                        "BiLevelPressure", "PIP", "VentMode"})
    p.push_back(std::string("PatientInforSelect|") + f);
  // The literal 13 is the number of measured names taken from measure_para, here and in the lists
  // below. A name added to that array stays unchecked until these literals grow with it.
  Append(p, PerParameter("CalibrateFailSetup|", measure_para, 13, ""));
  // Which calculated values the sample reports print.
  Append(p, PerParameter("Printer|CalculatePrint|", calculate_para, 24, ""));
  // Correlation factors of the measured parameters, staged for the board.
  Append(p, PerParameter("CorrelationFactors|", measure_para, 13, "|Slope"));
  // Slope and Offset are separate child elements of the same parameter, so both lists are needed:
  // 13 names give 26 paths.
  Append(p, PerParameter("CorrelationFactors|", measure_para, 13, "|Offset"));
  // Limits of the patient tab's numeric entries, in the default unit.
  for (const char* f : {"Temperature", "RQ", "tHb", "LiterFlow", "MCHC", "PEEP", "CPAP", "Rate", "TVol", "MVol",
                        "PIP", "Pplat", "PS", "BiLevelPressure", "IERatio"})
    for (const char* bound : {"Value|Low", "Value|High"}) p.push_back(std::string("PatientInforSelect|") + f + bound);
  // The four configured addresses, octet by octet, the server's port and the
  // default address that stands in for a missing octet.
  for (const char* a : {"Net|IP", "Net|Mask", "Net|Gate", "Net|DMIP|IP"})
    for (int n = 1; n <= 4; ++n) p.push_back(a + std::to_string(n));
  // The loop above appends the octet number straight to the name, with no separator: "Net|IP"
  // gives Net|IP1 to Net|IP4 and "Net|DMIP|IP" gives Net|DMIP|IP1 to Net|DMIP|IP4, sixteen paths
  // in total. They are separate elements from Net|IP itself, which is checked as an option list.
  p.push_back("Net|DMIP|Port");
  p.push_back("Net|DefaultIP");
  // The TFTP server the service screen fetches board firmware from.
  p.push_back("Net|TftpServer");
  // The Wi-Fi network last joined by hand, and the older typed-network save
  // (its pass phrase kept only as a salted hash).
  for (const char* k : {"Net|ConnectWifi|ssid", "Net|ConnectWifi|psk", "Net|ConnectWifi|security", "Net|WiFi|ssid",
                        "Net|WiFi|psk"})
    p.push_back(k);
  // The Wi-Fi module found at start and the older module's built-in
  // parameters.
  p.push_back("wifimodule");
  for (const char* k : {"PassPhrase", "IP", "Gateway", "DNS", "HostName"}) p.push_back(std::string("Net|RS9110|") + k);
  // The touch calibration program the service screen runs.
  p.push_back("System|TouchCalibrate");
  // Default unit of every parameter the unit service knows.
  Append(p, PerParameter("Unit|", UnitTranslate::_tr_name_list, UnitTranslate::kNameCount, "Default"));
  // Measuring limits and the twelve reference rows of every measured and
  // calculated parameter, in the default unit.
  for (const std::string* names : {measure_para, calculate_para}) {
    // The comparison is by address: both arrays reach the loop as bare pointers, so the length has
    // to be chosen from which array it is. A third array added to the loop would silently get 24.
    int count = names == measure_para ? 13 : 24;
    // Four limits for 13 + 24 = 37 parameters make 148 paths.
    for (const char* limit : {"|MeasureLow", "|MeasureHigh", "|WaterMeasureLow", "|WaterMeasureHigh"})
      Append(p, PerParameter("ReferenceRanges|", names, count, limit));
    // Rows count from 1, so the paths run from "|Range1|RefLow" to "|Range12|RefHigh". Twelve rows
    // with two bounds for 37 parameters make 888 paths.
    for (int row = 1; row <= 12; ++row)
      for (const char* bound : {"|RefLow", "|RefHigh"})
        Append(p, PerParameter("ReferenceRanges|", names, count, "|Range" + std::to_string(row) + bound));
  }
  // The reference-range page: the blood type of the editor built last, and the
  // limits that replace a rejected entry.
  p.push_back("ReferenceRanges|current_set_bloodtype");
  for (const char* d : {"|DefaultHigh", "|DefaultLow"}) Append(p, PerParameter("ReferenceRanges|", measure_para, 13, d));
  // A path may appear more than once in the list; the test then just looks it up again.
  return p;
}

// Settings: option lists ("CurrentOption" and Opt0..).
std::vector<std::string> SysSetupOptions() {
  // Entries here are elements that carry a CurrentOption attribute and a list of options, which
  // the test checks in three steps. A parameter's current unit is the option list "Unit|X", while
  // its default is the plain value "Unit|XDefault" in SysSetupValues, so the two lists use the
  // same names with different tails.
  std::vector<std::string> p = {
      "System|Language",       "System|TimeFormat",   "System|Audio|KeySound", "System|Audio|VolumeLevel",
      "System|ProtectedMode|Mode", "PowerSetup|SaveMode", "Net|IP",            "Communications|port",
      "Communications|mode",   "Communications|format", "Communications|Export", "InterSimulator|QCMode", "Unit|Resolution",
      "PatientInforSelect|SampleTypeValue", "PatientInforSelect|AnimalTypeValue",
      // The option lists of the patient tab's list fields.
      "PatientInforSelect|SexValue", "PatientInforSelect|HbTypeValue", "PatientInforSelect|PunctureSiteValue",
      "PatientInforSelect|VentModeValue", "PatientInforSelect|O2ModeValue", "PatientInforSelect|BypassValue",
      // Written by the settings pages.
      "HctSetting|Type", "Printer|NumberCopies", "PowerSetup|SaveMode",
      // Read by the reference-range page's select row.
      "ReferenceRanges|rangeselect",
  };
  // Current unit of every parameter the unit service knows.
  Append(p, PerParameter("Unit|", UnitTranslate::_tr_name_list, UnitTranslate::kNameCount, ""));
  return p;
}


// Covers the state document's plain values; its row in Documents() has no option lists. The same
// file is checked a second time against PackStateValues, which overlaps this list in part.
std::vector<std::string> SampleDataValues() {
  std::vector<std::string> p = {
      "Version",
      "Accession|AutoUpdateBit",
      "CalibrationInformation|Barcode",
      "CalibrationInformation|Lot",
      "CalibrationInformation|RemainTimes",
      "CalibrationInformation|RemainDay",
      "CalibrationInformation|CaliUsedDays",
      "CalibrationInformation|OpenMaxDays",
      "CalibrationInformation|RemainTimesOpen",
      "CalibrationInformation|SysCleanFlag",
      "CalibrationInformation|SysUpdateFlag",
      "CalibrationInformation|RemainDays",
      "CalibrationInformation|RemainDaysOpen",
      "CalibrationInformation|ShutDownTime",
      "CalibrationInformation|ChangeCalTime",
      "CartridgeInformation|Barcode",
      "CartridgeInformation|Lot",
      "CartridgeInformation|Type",
      "CartridgeInformation|HumanOrAnimal",
      "CartridgeInformation|Manufacturer",
      "CartridgeInformation|CartridgeVersion",
      "CartridgeInformation|CartridgeSerialNum",
      "CartridgeInformation|CartridgeCapacity",
      "CartridgeInformation|RemainDay",
      "CartridgeInformation|Lot2",
      "QCInformation|CommonBarcode",
      "QCInformation|HctBarcode",
      "QCInformation|Lot",
      "QCInformation|Type",
      "QCInformation|Level",
      "QCInformation|ExpireYear",
      "QCInformation|ExpireMonth",
      "ExSimulatorInformation|Barcode",
      "ExSimulatorInformation|Lot",
      "BoardVersion|MainBoard|HardWare",
      "BoardVersion|MainBoard|SoftWare",
      "BoardVersion|MainBoard|SoftWareSVN",
      "BoardVersion|AnalogBoard|SoftWare",
      "BoardVersion|AnalogBoard|SoftWareDate",
      "BoardVersion|AnalogBoard|SoftWareSVN",
      "BoardVersion|AnalogBoard|FrontBoardID",
      "BoardVersion|AnalogBoard|HardWare",
      "BoardVersion|FrontBoard|HardWare",
      "BoardVersion|PowerBoard|SoftWare",
      "Accession|Sample",
      "Accession|Calver",
      "Accession|LiquidControl",
      "Accession|Proficiency",
      "Accession|Simulator",
      "Accession|Error",
      "Accession|Note",
      "Accession|SampleMaxNum",
      "ErrorInMeasure",
      "ErrorInfo",
      "AnalogModeErr",
      "CardInsert",
      "SimulatorLockout",
      "SimulatorResult|Result",
      "CaliOutAbnormal",
      "CaliDoorOpenAbnormal",
      "InstructureCheck|Valve",
      "InstructureCheck|Pump",
      "SystemStatus|Status",
      "RemoteCloudInfo|CurrentProceduce",
      "RemoteCloudInfo|DynamicPwdKey",
      "RemoteCloudInfo|OneNetDeviceID",
      "RemoteCloudInfo|ProductID",
      "RemoteCloudInfo|APIKey",
      "RemoteCloudInfo|RegisterKey",
      "RemoteCloudInfo|LocationHost",
      "RemoteCloudInfo|LocationFallback",
      "RemoteCloudInfo|RegisterHost",
      "RemoteCloudInfo|RegisterFallback",
      "RemoteCloudInfo|BrokerAddress",
      "RemoteCloudInfo|BrokerPort",
      "RemoteCloudInfo|HttpPort",
      "RemoteCloudInfo|LocationApiKey",
      "Environment|AnalogBoard|Temperature",
      "Environment|AnalogBoard|Pressure",
      "Environment|AnalogBoard|Heater1",
      "Environment|AnalogBoard|Heater2",
  };
  // The ring of the pack's daily notes.
  for (const char* n : {"Barcode", "CurrentCaliRemainDay", "currentIndex"})
    p.push_back(std::string("CaliInfoUpdateNote|") + n);
  // Notes are numbered from 1, CaliNote1 to CaliNote30, unlike the bar code backups in
  // TempDataValues, which start at 0.
  for (int i = 1; i <= 30; ++i) p.push_back("CaliInfoUpdateNote|CaliNote" + std::to_string(i));
  // The results sit one level down, in a Result element under the parameter, so the tail is
  // "|Result" and not empty.
  Append(p, PerParameter("MeasureResult|", measure_para, 13, "|Result"));
  Append(p, PerParameter("CalibrateResult|", measure_para, 13, "|Result"));
  Append(p, PerParameter("CalculateResult|", calculate_para, 24, "|Result"));
  // Kept by the QC workflows, read into the sample run's lock-out list.
  Append(p, PerParameter("QCLockout|", measure_para, 13, "|Lock"));
  // The first five names of key_patient_info are leaf elements directly under PatientInfoPara. The
  // measured parameters share that parent but have Slope and Offset children, hence the different
  // tails.
  Append(p, PerParameter("PatientInfoPara|", key_patient_info, 5, ""));
  Append(p, PerParameter("PatientInfoPara|", measure_para, 13, "|Slope"));
  Append(p, PerParameter("PatientInfoPara|", measure_para, 13, "|Offset"));
  // The quality-control card carries limits for the first twelve parameters.
  Append(p, PerParameter("QCInformation|", measure_para, 12, "|Low"));
  // Both bounds must use the same count of 12, so that a parameter with a Low path also has its
  // High path checked.
  Append(p, PerParameter("QCInformation|", measure_para, 12, "|High"));
  return p;
}

// Builds the list for the staging document. Most of it is generated from the table descriptions
// below, so a new column is added there and its paths follow from the expansion loop.
std::vector<std::string> TempDataValues() {
  std::vector<std::string> p = {
      "Version",
      "CalibrationInfoBackups|CalibrationCount",
  };
  // Ten entries counted from 0: BarCode0 to BarCode9.
  for (int i = 0; i < 10; ++i) p.push_back("CalibrationInfoBackups|BarCodeBak|BarCode" + std::to_string(i));
  // The installed pack, kept over a data clearing.
  for (const char* n : {"Barcode", "Lot", "RemainTimes", "RemainDay", "CaliUsedDays", "OpenMaxDays",
                        "RemainTimesOpen", "SysCleanFlag", "SysUpdateFlag", "RemainDays", "RemainDaysOpen",
                        "ShutDownTime", "ChangeCalTime", "CaliOutAbnormal"})
    p.push_back(std::string("CalibrationInfoBackups|Installed|") + n);
  // The patient tables: their definitions and every staged column key, in
  // the stored column order (start-up adds LotID and DateOfBirth last).
  struct Table {
    // Name of the table's element and first part of the paths built for it.
    std::string name;
    // The heads are columns with one element of their own. The names are crossed with the
    // suffixes, so each name has one child per suffix. Either of the last two may be empty, as in
    // the log tables, and then adds nothing.
    std::vector<std::string> heads, names, suffixes;
  };
  // LotID joins the 13 measured names as a fourteenth, so it gets the same suffixes as they do,
  // for example PatientMeasureDB|LotID|Result. The copy is needed because measure_para itself must
  // stay as it is for the other tables.
  std::vector<std::string> measured(measure_para, measure_para + 13);
  measured.push_back("LotID");
  // The counts behind the array pointers (29, 13 and 24) must stay within the arrays, as these
  // ranges are copied unchecked.
  const std::vector<Table> tables = {
      {"PatientInforDB",
       {"Date", "Accession", "SampleType"},
       std::vector<std::string>(patient_infor_para, patient_infor_para + 29),
       {"Result", "Lock"}},
      {"PatientMeasureDB",
       {"Date", "PatientID", "OperatorID", "Accession", "SampleType"},
       measured,
       {"Result", "ReferHigh", "ReferLow", "Pf", "Lock"}},
      {"PatientCalculateDB", {"Accession"}, std::vector<std::string>(calculate_para, calculate_para + 24),
       {"Result", "Lock"}},
      // The QC and log tables: QCID is the QC tables' last head entry.
      {"LiquidCtlDB",
       {"Date", "OperatorID", "Level", "QCType", "QCLot", "Accession", "QCID"},
       std::vector<std::string>(measure_para, measure_para + 13),
       {"Result", "High", "Low", "Pf", "Lock", "CaliRt"}},
      {"CalverDB",
       {"Date", "OperatorID", "Level", "QCType", "QCLot", "Accession", "QCID"},
       std::vector<std::string>(measure_para, measure_para + 13),
       {"Result", "High", "Low", "Pf", "Lock", "CaliRt"}},
      {"ProficiencyMeasureDB",
       {"Date", "OperatorID", "Accession", "QCLot", "QCID"},
       std::vector<std::string>(measure_para, measure_para + 13),
       {"Result", "Lock", "CaliRt"}},
      {"SimulatorDB", {"Date", "OperatorID", "Accession", "Type", "Pf"}, {}, {}},
      {"ErrorDB", {"Date", "Code", "Level", "Accession"}, {}, {}},
      {"NoteDB", {"Date", "OperatorID", "Event", "Accession"}, {}, {}},
      {"SecurityDB", {"OperatorID", "Password"}, {}, {}},
      // The pack and used-card registers.
      {"CaliDB", {"Barcode", "Times", "Days"}, {}, {}},
      {"TestCardDB", {"TestCardID"}, {}, {}},
  };
  // Turns one table description into its definition paths and its column paths. SecurityDB has two
  // heads and nothing else: tablehead|Opt0, tablehead|Opt1, OperatorID and Password, four paths.
  // CalverDB has 7 heads, 13 names and 6 suffixes: 26 Opt paths, 7 head paths and 13 x 6 = 78
  // crossed paths, 111 in total.
  for (const Table& t : tables) {
    // Pairs the definition element with the list that decides how many options it needs. The
    // pointers refer into the table held by the outer loop and are used within that pass only.
    const std::pair<const char*, const std::vector<std::string>*> lists[] = {
        {"|tablehead|Opt", &t.heads}, {"|tablename|Opt", &t.names}, {"|tableparas|Opt", &t.suffixes}};
    // Options count from 0. Only the length of a list reaches these paths: the test proves that
    // the OptN elements exist, not that they name the column at that position.
    for (const auto& l : lists)
      for (size_t i = 0; i < l.second->size(); ++i) p.push_back(t.name + l.first + std::to_string(i));
    // A head column is a direct child of the table element, with no suffix, for example
    // NoteDB|Event.
    for (const std::string& h : t.heads) p.push_back(t.name + "|" + h);
    // The crossed columns: PatientInforDB with 29 names and the suffixes Result and Lock gives 58
    // paths.
    for (const std::string& n : t.names)
      for (const std::string& x : t.suffixes) p.push_back(t.name + "|" + n + "|" + x);
  }
  // The record lists of the patient tables: one option per list column.
  for (const auto& list : {std::make_pair("PatientMeasureDB", 6), std::make_pair("PatientInforDB", 7),
                            std::make_pair("LiquidCtlDB", 6), std::make_pair("CalverDB", 6),
                            std::make_pair("ProficiencyMeasureDB", 5), std::make_pair("SimulatorDB", 6),
                            std::make_pair("ErrorDB", 5), std::make_pair("NoteDB", 5),
                            std::make_pair("SecurityDB", 2)}) {
    // The number in the pair is the count of list columns and is kept by hand; it is not derived
    // from the heads above. NoteDB, for example, has four heads but five list columns.
    for (int i = 0; i < list.second; ++i) {
      // A list column needs an entry in both Browserview and Browser|Width under the same number.
      // The nine tables have 48 columns together, which makes 96 paths.
      p.push_back(std::string(list.first) + "|Browserview|Opt" + std::to_string(i));
      p.push_back(std::string(list.first) + "|Browser|Width|Opt" + std::to_string(i));
    }
  }
  // The date of the last internal simulator check, for the once-a-day check.
  p.push_back("InterSimulatorDB|Date");
  return p;
}

// The usage statistics: every slot's times and counters, the ring of month
// slots and the year slots the roll-over moves through.
std::vector<std::string> DataStatisticsValues() {
  // These five stand alone; the rest of the list is the product of slots and children built below.
  std::vector<std::string> p = {"Version", "MonthCount", "CurrentMonth", "CurrentYear",
                                "SystemInfor|RecentExportTime"};
  // The same 21 children are expected in month slots and year slots alike, so one table serves
  // both.
  const char* const children[] = {"TimeStart",
                                  "TimeEnd",
                                  "UsedCardNumber",
                                  "KBAUsedCardNumber",
                                  "KBCUsedCardNumber",
                                  "KBHUsedCardNumber",
                                  "OtherUsedCardNumber",
                                  "PumpCaliErr",
                                  "CaliResultFail",
                                  "CartridgeCheckErrIB",
                                  "CartridgeCheckErrALERT",
                                  "CartridgeCheckErr",
                                  "KBAErrorNumber",
                                  "KBCErrorNumber",
                                  "KBHErrorNumber",
                                  "OtherCardErrorNumber",
                                  "OverAlert",
                                  "SampleClot",
                                  "SampleBubble",
                                  "CartAbnormalEject",
                                  "TotalErr"};
  // Collecting both kinds of slot in one list first lets a single loop cross them with the
  // children.
  std::vector<std::string> slots;
  // Slots are numbered from 1. Twelve months and thirty years make 42 slots, and with 21 children
  // each 882 paths.
  for (int i = 1; i <= 12; ++i) slots.push_back("Month" + std::to_string(i));
  for (int i = 1; i <= 30; ++i) slots.push_back("Year" + std::to_string(i));
  for (const std::string& slot : slots)
    for (const char* c : children) p.push_back(slot + "|" + c);
  // 882 slot paths and the five single ones make 887 entries.
  return p;
}

// The data-manager packs: every section the instrument fills, and the settings
// and state keys the packs copy and the received sections set.
const char* const kPackParameters[13] = {"pH", "pO2", "pCO2", "Na", "K", "Ca", "Cl",
                                         "Glu", "Lac", "Hct", "Cre", "BUN", "TCO2"};
// The declared size must match the number of names, here and in the arrays below. Too many names
// do not compile, but too few leave null pointers at the end, and building a std::string from one
// of those is undefined.
const char* const kPackPatientFields[27] = {
    "PatientID", "OperatorID", "SampleID", "Sex", "Temperature", "FIO2", "RQ", "tHb", "MCHC",
    "AnimalType", "DateOfBirth", "HbType", "PunctureSite", "Bypass", "O2Mode", "IERatio", "MVol", "LiterFlow",
    "TVol", "PS", "Pplat", "PEEP", "Rate", "CPAP", "BiLevelPressure", "PIP", "VentMode"};
// Used twice: as DATA fields of section 10 and as keys under Printer in the settings.
const char* const kPackPrinterKeys[5] = {"PatientReport", "RangeReport", "ThermoPrinter", "USBPrinter", "AutoPrint"};
// Spelled out as literals instead of taken from calculate_para, so the pack lists stand on their
// own; a renamed or added value has to be changed in both places.
const char* const kPackCalculated[24] = {"tHbest", "cH",    "HCO3act", "HCO3std", "BEecf",   "BEB",
                                         "BBB",    "ctCO2", "sO2est",  "pO2A_a",  "pO2aA",   "RI",
                                         "pO2FIO2", "Ca74", "AnGap",   "pHT",     "cHT",     "pCO2T",
                                         "pO2T",   "pO2A_aT", "pO2aAT", "RIT",    "pO2TFIO2", "mOsm"};
// Looked up under Unit as option lists, not as plain values, since the selected unit is the
// element's CurrentOption.
const char* const kPackUnits[28] = {"pCO2", "pO2",  "pO2A_a", "pCO2T", "pO2T",    "pO2A_aT", "BarometricPressure",
                                    "Ca",   "Ca74", "Temperature", "Glu", "Lac", "Hct", "Cre", "BUN", "tHb",
                                    "tHbest", "RI", "RIT", "pO2FIO2", "pO2TFIO2", "pO2aA", "pO2aAT", "FIO2",
                                    "sO2est", "K", "Na", "Cl"};

// Lists the pack document's own header and its numbered sections ROOT1 to ROOT22. The section
// numbers are part of the element names, so the order of the calls does not matter, but the number
// given with a field list does. The result holds 256 paths.
std::vector<std::string> PackSectionValues() {
  std::vector<std::string> p = {"ROOT|DATA", "HDR|Command"};
  // Adds one section to p, which is captured by reference: its command header and then its fields
  // under DATA. section(16, {"Temperature", "Pressure"}) gives ROOT16|HDR|Command,
  // ROOT16|DATA|Temperature and ROOT16|DATA|Pressure.
  auto section = [&p](int n, std::vector<std::string> fields) {
    const std::string s = "ROOT" + std::to_string(n);
    p.push_back(s + "|HDR|Command");
    for (const std::string& f : fields) p.push_back(s + "|DATA|" + f);
  };
  const std::vector<std::string> params(kPackParameters, kPackParameters + 13);
  // Sections 1 to 6 share one layout with the 13 parameters, 14 paths each with the header.
  for (int n = 1; n <= 6; ++n) section(n, params);
  std::vector<std::string> groups;
  // The fields of section 7 are numbered from 1, Group1 to Group17.
  for (int k = 1; k <= 17; ++k) groups.push_back("Group" + std::to_string(k));
  section(7, groups);
  // Takes the first twelve names and so leaves out TCO2. This relies on TCO2 standing last in
  // kPackParameters.
  section(8, std::vector<std::string>(kPackParameters, kPackParameters + 12));
  section(9, std::vector<std::string>(kPackPatientFields, kPackPatientFields + 27));
  section(10, std::vector<std::string>(kPackPrinterKeys, kPackPrinterKeys + 5));
  section(11, std::vector<std::string>(kPackCalculated, kPackCalculated + 24));
  section(12, {"QCLockout"});
  section(13, params);
  section(14, {"UserID", "Password", "Level"});
  section(15, {"Present", "Day", "Times"});
  section(16, {"Temperature", "Pressure"});
  section(17, params);
  section(18, params);
  section(19, {"Main", "Analog", "Power", "ControlID"});
  section(20, {"Valve", "Pump"});
  // Section 21 has a field of its own ahead of the 13 parameters, so the list is built separately
  // and params stays unchanged for other sections.
  std::vector<std::string> simulator = {"Result"};
  Append(simulator, params);
  section(21, simulator);
  section(22, {"Status"});
  return p;
}

// A second list for the settings document, seen from the packs. It overlaps SysSetupValues but
// also names keys which that list lacks, such as Printer|ThermoPrinter and the limits and defaults
// of the correlation factors. ReferenceRanges|rangeselect is here for its text and in
// PackSetupOptions for its options.
std::vector<std::string> PackSetupValues() {
  std::vector<std::string> p = {"ReferenceRanges|rangeselect", "LiquidLockout|EnableLock",
                                "Security|Login|SysPassword", "PatientInforSelect|Info1All",
                                "Printer|CalculatePrint|SelectAll", "CalibrateFailSetup|SelectAll"};
  for (const char* m : kPackParameters) {
    // Six rows are asked for here, a subset of the twelve in SysSetupValues. With two bounds for
    // 13 parameters they make 156 paths.
    for (int n = 1; n <= 6; ++n)
      for (const char* x : {"|RefLow", "|RefHigh"})
        p.push_back(std::string("ReferenceRanges|") + m + "|Range" + std::to_string(n) + x);
    p.push_back(std::string("CalibrateFailSetup|") + m);
  }
  // The correction-factor page also reads each factor's limits and defaults.
  for (int i = 0; i < 12; ++i)
    for (const char* x : {"|Slope", "|Offset", "|SlopeHigh", "|SlopeLow", "|DefaultSlope", "|OffsetHigh", "|OffsetLow",
                          "|DefaultOffset"})
      p.push_back(std::string("CorrelationFactors|") + kPackParameters[i] + x);
  // The loop above stops at 12 and so skips TCO2, the last parameter; the field, printer and
  // calculated-value loops from here on take their whole arrays.
  for (const char* f : kPackPatientFields) p.push_back(std::string("PatientInforSelect|") + f);
  for (const char* k : kPackPrinterKeys) p.push_back(std::string("Printer|") + k);
  for (const char* c : kPackCalculated) p.push_back(std::string("Printer|CalculatePrint|") + c);
  return p;
}

// Option lists the packs rely on: the range selection and 28 units. They are checked in the same
// way as SysSetupOptions.
std::vector<std::string> PackSetupOptions() {
  std::vector<std::string> p = {"ReferenceRanges|rangeselect"};
  for (const char* u : kPackUnits) p.push_back(std::string("Unit|") + u);
  return p;
}

// State keys used by the packs, checked against SampleData.xml in addition to SampleDataValues.
std::vector<std::string> PackStateValues() {
  std::vector<std::string> p = {"Accession|AutoUpdateBit",
                                "CaliOutAbnormal",
                                "CalibrationInformation|RemainDaysOpen",
                                "CalibrationInformation|RemainTimesOpen",
                                "Environment|AnalogBoard|Temperature",
                                "Environment|AnalogBoard|Pressure",
                                "BoardVersion|MainBoard|SoftWare",
                                "BoardVersion|AnalogBoard|SoftWare",
                                "BoardVersion|PowerBoard|SoftWare",
                                "InstructureCheck|Valve",
                                "InstructureCheck|Pump",
                                "SimulatorResult|Result",
                                "SystemStatus|Status"};
  for (const char* m : kPackParameters) {
    // The last part is lower-case "status", unlike SystemStatus|Status above. XML names are
    // case-sensitive, so the spelling has to be kept.
    p.push_back(std::string("QCStatus|") + m + "|status");
    // Here the parameter is itself the leaf, next to SimulatorResult|Result; in MeasureResult the
    // value sits in a Result child instead.
    p.push_back(std::string("SimulatorResult|") + m);
  }
  return p;
}

// Every key the demonstration run and its report read.
std::vector<std::string> DemoDataValues() {
  // The demonstration document uses the same table names as the staging document, but its entries
  // also have children such as Name and Unit, so it needs its own list. In total 250 paths are
  // built.
  std::vector<std::string> p = {"Version", "PatientMeasureDB|Date", "PatientMeasureDB|PatientID",
                                "PatientMeasureDB|Accession", "PatientMeasureDB|SampleType"};
  const char* measured[] = {"pH", "pO2", "pCO2", "Na", "K", "Ca", "Cl", "Glu", "Lac", "Hct", "Cre", "BUN", "TCO2"};
  const char* calculated[] = {"tHbest", "cH",      "HCO3act", "HCO3std", "BEecf",  "BEB",     "BBB",    "ctCO2",
                              "sO2est", "pO2A_a",  "pO2aA",   "RI",      "pO2FIO2", "Ca74",   "AnGap",  "cHT",
                              "pHT",    "pCO2T",   "pO2T",    "pO2A_aT", "pO2aAT", "RIT",     "pO2TFIO2", "mOsm"};
  // These 23 fields are the ones looked up with Result, Unit and Lock. PatientID is not among
  // them; it is a head of PatientMeasureDB in this document.
  const char* fields[] = {"SampleID", "Temperature", "FIO2", "tHb",   "Sex",    "LiterFlow", "MCHC",
                          "RQ",       "PEEP",        "CPAP", "Rate",  "TVol",   "MVol",      "PIP",
                          "Pplat",    "PS",          "BiLevelPressure", "IERatio", "HbType", "PunctureSite",
                          "VentMode", "O2Mode",      "Bypass"};
  // A measured parameter appears in two tables: five children under PatientMeasureDB and three
  // under PatientCalibrationDB, so 13 parameters give 104 paths.
  for (const char* m : measured) {
    for (const char* k : {"Name", "Result", "ReferLow", "ReferHigh", "Lock"})
      p.push_back(std::string("PatientMeasureDB|") + m + "|" + k);
    for (const char* k : {"Name", "Pf", "Lock"}) p.push_back(std::string("PatientCalibrationDB|") + m + "|" + k);
  }
  // Calculated values have no reference limits in this list, just Name, Result and Lock: 24 x 3 =
  // 72 paths.
  for (const char* c : calculated)
    for (const char* k : {"Name", "Result", "Lock"}) p.push_back(std::string("PatientCalculateDB|") + c + "|" + k);
  for (const char* f : fields)
    for (const char* k : {"Result", "Unit", "Lock"}) p.push_back(std::string("PatientInforDB|") + f + "|" + k);
  return p;
}

struct Document {
  const char* file;  // logical path of the factory copy
  // Paths whose element must be found; the text it holds is not compared.
  std::vector<std::string> values;
  // Paths that must hold an option list with a valid current choice. Empty for documents without
  // such lists.
  std::vector<std::string> options;
};

// One row per set of expectations, not per file: SysSetup.xml and SampleData.xml appear twice,
// once for the program's own keys and once for those of the packs. A new key goes into the row
// whose list describes its use.
std::vector<Document> Documents() {
  return {
      {"/home/quvo/etc/SysSetup.xml", SysSetupValues(), SysSetupOptions()},
      {"/home/quvo/etc/SampleData.xml", SampleDataValues(), {}},
      {"/home/quvo/etc/TempData.xml", TempDataValues(), {}},
      {"/home/quvo/etc/SystemConfig.xml", {"Version", "Net|MAC", "Net|SetMACFlag", "Statistics|ReportKey"}, {}},
      {"/home/quvo/etc/MacTable.xml", {"Version", "MAINROOT|MacTotal"}, {}},
      {"/home/quvo/etc/DataStatistics.xml", DataStatisticsValues(), {}},
      {"/home/quvo/etc/DemoData.xml", DemoDataValues(), {}},
      {"/home/quvo/etc/ErrorData.xml", {"Version", "Error1", "Error2", "Error3", "Error4"}, {}},
      {"/home/quvo/etc/dms_config/DMSSettingPack.xml", PackSectionValues(), {}},
      {"/home/quvo/etc/dms_config/SetInstrumentData.xml", {"ROOT|DATA", "HDR|Command", "ROOT|DATA|Type", "ROOT|DATA|Mode"}, {}},
      {"/home/quvo/etc/dms_config/SystemIDPack.xml", {"ROOT|DATA", "HDR|Command", "ROOT1|HDR|Command", "ROOT1|DATA|ControlID"}, {}},
      {"/home/quvo/etc/dms_config/temp.xml", {"HDR|Command"}, {}},
      {"/home/quvo/etc/dms_config/DMSTransBeginPack.xml", {"HDR|Command"}, {}},
      {"/home/quvo/etc/dms_config/DMSTransEndPack.xml", {"HDR|Command"}, {}},
      {"/home/quvo/etc/SysSetup.xml", PackSetupValues(), PackSetupOptions()},
      {"/home/quvo/etc/SampleData.xml", PackStateValues(), {}},
      {"/home/quvo/etc/dms_config/SampleReportAuto.xml", {"ROOT|DATA|Type", "ROOT|DATA|Mode"}, {}},
  };
}

// Adds nothing to the base fixture; the name groups the tests, and root_ comes from RootTest.
class FactoryPathsTest : public quvo_test::RootTest {};

TEST_F(FactoryPathsTest, EveryWrittenPathStandsInItsFactoryDocument) {
  for (const Document& d : Documents()) {
    // Staging comes before the constructor, because the document is opened from the same logical
    // path on the next line.
    root_.Stage(d.file);
    CXmlConfig doc(d.file);
    // An assertion, so the run stops at a document that did not load instead of reporting its
    // whole list as missing. The lookups below are expectations, so one run names every absent key
    // of the documents it reaches.
    ASSERT_TRUE(doc.IsLoaded()) << d.file;
    // Just the return value counts: an element that is found passes whatever its text is.
    for (const std::string& path : d.values) {
      std::string text;
      EXPECT_TRUE(doc.GetStringNodeValue(path, text)) << path << " missing in " << d.file;
    }
    for (const std::string& path : d.options) {
      std::string current;
      // Both parts are needed: the attribute has to exist and to hold something, since an empty
      // CurrentOption selects nothing.
      EXPECT_TRUE(doc.GetStringAttribute(path, "CurrentOption", current) && !current.empty())
          << path << " has no CurrentOption in " << d.file;
      EXPECT_GT(doc.GetCurOptCount(path), 0) << path << " has no options in " << d.file;
      // Starts outside the valid range, so an index that was not set cannot pass. With three
      // options, 0 to 2 are accepted, while -1 and 3 fail.
      int index = -1;
      EXPECT_TRUE(doc.GetCurOptIndex(path, index) && index >= 0 && index < doc.GetCurOptCount(path))
          << path << " chooses no option of its list in " << d.file;
    }
  }
}

// The working copies are made from the factory copies and share one Version
// each; the backups of settings and state must never read as newer.
TEST_F(FactoryPathsTest, EveryFactoryDocumentCarriesAVersion) {
  // Covers the six documents by name; the dms_config packs, DemoData and ErrorData are not part of
  // this check.
  for (const char* f : {"SysSetup", "SampleData", "TempData", "SystemConfig", "MacTable", "DataStatistics"}) {
    const std::string file = std::string("/home/quvo/etc/") + f + ".xml";
    root_.Stage(file);
    // The separator is given explicitly here; it must be the '|' that the path lists use.
    YOZ::CXmlEditor doc(file, '|');
    std::string version;
    // Stricter than the path test, which accepts an element without looking at its text: here an
    // empty version fails as well.
    EXPECT_TRUE(doc.GetStringNodeValue("Version", version) && !version.empty()) << file;
  }
}

// A write the document has no element for is named on standard error
// by path and file, without its value, and stays readable from the cache.
TEST_F(FactoryPathsTest, DroppedWriteIsNamedWithoutItsValue) {
  // A minimal document with one element for a text write and one for an attribute write. Missing
  // and Gone are left out on purpose, so that two of the four writes below have no place to go.
  root_.Write("/home/quvo/data/Doc.xml", "<?xml version=\"1.0\" ?>\n<Doc><Here>1</Here><Opt a=\"x\"/></Doc>\n");
  YOZ::CXmlEditor doc("/home/quvo/data/Doc.xml", '|');
  ASSERT_TRUE(doc.IsLoaded());
  // Writes alternate between a target that exists and one that does not, for text first and then
  // for an attribute. They must come before the capture and the save, as the drops are reported by
  // SaveFile.
  doc.SetStringNodeValue("Here", "2");
  doc.SetStringNodeValue("Missing|Key", "secret-value");
  doc.SetStringAttribute("Opt", "a", "y");
  doc.SetStringAttribute("Gone", "CurrentOption", "secret-attr");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The save still returns true although two of its writes were dropped, so a caller cannot learn
  // of a drop from the result.
  EXPECT_TRUE(doc.SaveFile());
  const std::string out = testing::internal::GetCapturedStderr();
  // Standard output stays free for what the program itself prints.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The two messages differ in form: a text write is named by its path, an attribute write by
  // path, colon and attribute name. The line ending is part of the match, so nothing may follow
  // the file name.
  EXPECT_NE(out.find("xml: dropped write to Missing|Key in /home/quvo/data/Doc.xml\n"), std::string::npos) << out;
  EXPECT_NE(out.find("xml: dropped write to Gone:CurrentOption in /home/quvo/data/Doc.xml\n"), std::string::npos)
      << out;
  // Both dropped values begin with "secret", so one search covers the text and the attribute.
  EXPECT_EQ(out.find("secret"), std::string::npos) << out;
  // A write that found its element must not be reported.
  EXPECT_EQ(out.find("Here"), std::string::npos) << out;
  // The dropped text can still be read from the open document, while the file checks below show it
  // did not reach the disk. Code that reads back its own write therefore does not notice the loss.
  std::string cached;
  EXPECT_TRUE(doc.GetStringNodeValue("Missing|Key", cached));
  EXPECT_EQ(cached, "secret-value");
  // Reads the saved file itself, past the cache: the text and attribute writes with a target have
  // landed, and no Missing element was created.
  const std::string file = root_.Read("/home/quvo/data/Doc.xml");
  EXPECT_NE(file.find("<Here>2</Here>"), std::string::npos) << file;
  EXPECT_NE(file.find("a=\"y\""), std::string::npos) << file;
  EXPECT_EQ(file.find("Missing"), std::string::npos) << file;
  // Nothing pending: a second save names nothing.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(doc.SaveFile());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
