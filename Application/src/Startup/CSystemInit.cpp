#include "CSystemInit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "BarcodeScannerInterface.h"
#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "CTinyXmlParser.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "CaliDatabase.h"
#include "CaliChangeFunction.h"
#include "ConfigFunction.h"
#include "DataStatisticsFun.h"
#include "DatabaseUI.h"
#include "DiagnoseFunction.h"
#include "ErrorFunction.h"
#include "HelpFunction.h"
#include "HostClock.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "HostPath.h"
#include "CalverFunction.h"
#include "ExterSimulatorFunction.h"
#include "InterSimulatorFunction.h"
#include "LiquidFunction.h"
#include "ProficiencyFunction.h"
#include "SampleFunction.h"
#include "SetUIParameter.h"
#include "StartupHooks.h"
#include "TarSocket.h"
#include "UIManager.h"
#include "XmlDocuments.h"

std::string CSystemInit::sQ73Instru = "q73VET";
std::string CSystemInit::sQ73Dept = "00";

namespace {

const char kDataDir[] = "/home/quvo/data/";
const char kEtcDir[] = "/home/quvo/etc/";
const char kMacConf[] = "/home/quvo/data/macconf";
const char kCmdline[] = "/proc/cmdline";
const char kFlash[] = "/dev/mtdblock5";
const char kTestCardBackup[] = "/home/quvo/data/TestCardBackup.txt";

// Bus ids these steps post: the board's insert and mode queries, and the
// calibrant pack's refresh.
const int kMsgAnalogInsertQuery = 187;
const int kMsgAnalogModeQuery = 215;
const int kMsgCaliPackQuery = 150;

const char* const kRangeReverted[] = {"tHbest", "BEecf", "BEB", "BBB", "RI", "pO2FIO2", "Ca74", "AnGap", "RIT",
                                      "pO2TFIO2"};
const char* const kPatientFieldsOff[] = {"HbType", "PunctureSite", "Bypass", "O2Mode", "IERatio", "MVol",
                                         "LiterFlow", "TVol", "PS", "Pplat", "PEEP", "Rate",
                                         "CPAP", "BiLevelPressure", "PIP", "VentMode"};
const char* const kPatientFirstGroup[] = {"OperatorID", "PatientID", "Sex", "Temperature", "tHb", "FIO2",
                                          "RQ", "SampleID", "DateOfBirth", "MCHC", "AnimalType"};
const char* const kSerialCounters[] = {"Accession|Sample", "Accession|Calver", "Accession|LiquidControl",
                                       "Accession|Proficiency", "Accession|Simulator", "Accession|Error",
                                       "Accession|Note"};

bool FileExists(const std::string& logical) {
  struct stat st;
  return host::Stat(logical, &st) == 0;
}

// A working copy that does not load is moved aside, owner-only, under a name
// with the time, so that the factory copy that follows does not wipe out the
// calibrant-pack and card state service may still recover from it.
void KeepAsideIfUnreadable(const char* path) {
  if (!FileExists(path)) return;
  YOZ::CTinyXmlParser probe('|');
  if (probe.LoadFromFile(path)) return;
  struct tm tm {};
  host::Clock::LocalTime(host::Clock::Now(), &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &tm);
  const std::string aside = std::string(path) + ".unreadable-" + stamp;
  if (host::Rename(path, aside) != 0) {
    std::fprintf(stderr, "start-up: %s does not load and could not be moved aside\n", path);
    return;
  }
  host::Chmod(aside, 0600);
  std::fprintf(stderr, "start-up: %s does not load; kept as %s, the factory copy takes its place\n", path,
               aside.c_str());
}

// After a first copy: a document whose singleton was made before its file
// existed is loaded from the copy now.
template <typename Doc>
Doc* Reopened(const char* path) {
  Doc* doc = YOZ::CYozSingleton<Doc>::Instance();
  if (!doc->IsLoaded()) doc->LoadFromOtherFile(path);
  return doc;
}

// After a first copy, for a document the log-in screen does not read: one
// made before its file existed is loaded from the copy now, one not made yet
// loads the copy at its first use. The stale save copies its load would clear
// are cleared now, as the load at start-up always did.
template <typename Doc>
void ReopenedWhenMade(const char* path) {
  Doc* doc = YOZ::CYozSingleton<Doc>::IfMade();
  if (doc == nullptr) {
    host::RemoveStaleTemporaries(path);
    return;
  }
  if (!doc->IsLoaded()) doc->LoadFromOtherFile(path);
}

// Factory "Version" against the working copy's; true when a refresh is due.
// A factory default without a readable Version disables the refresh.
template <typename Bak, typename Doc>
bool VersionDiffers(std::string& factoryVersion) {
  if (!YOZ::CYozSingleton<Bak>::Instance()->GetStringNodeValue("Version", factoryVersion)) return false;
  std::string working;
  if (!YOZ::CYozSingleton<Doc>::Instance()->GetStringNodeValue("Version", working)) working.clear();
  return working != factoryVersion;
}

// The merge of a new factory default with the user's values: the factory
// structure wins, the old texts and attributes are carried into it.
void MergeRefresh(YOZ::CXmlEditor* doc, const std::string& name, const std::string& factoryVersion,
                  bool revertRanges) {
  const std::string working = std::string(kDataDir) + name + ".xml";
  const std::string factory = std::string(kEtcDir) + name + ".xml";
  const std::string old = std::string(kDataDir) + name + "_tmp.xml";
  host::CommandSeam::Run("cp -rf " + working + " " + old);
  doc->LoadFromOtherFile(factory);
  doc->ReplaceElement(old, name);
  if (revertRanges) {
    for (const char* p : kRangeReverted) doc->ReplaceElement(factory, std::string("SysSetup|ReferenceRanges|") + p);
    doc->SaveFile();
  }
  doc->LockedSave(true);
  doc->SetStringNodeValue("Version", factoryVersion);
  doc->LockedSave(false);
  doc->SaveFile();
  host::Unlink(old);
}

void SetOneInt(YOZ::CXmlEditor* doc, const std::string& path, int value) {
  doc->LockedSave(true);
  doc->SetNumericalNodeValue<int>(path, value);
  doc->LockedSave(false);
  doc->SaveFile();
}

}  // namespace

bool CSystemInit::_Exec(const std::string& line) {
  if (tf) return tf->Cmd_Exec(line);
  return host::CommandSeam::Run(line);
}

void CSystemInit::SystemConfigFileInit() {
  KeepAsideIfUnreadable(xmlfile::kSystemConfig);
  if (!FileExists(xmlfile::kSystemConfig)) {
    _Exec("cp -rf /home/quvo/etc/SystemConfig.xml  /home/quvo/data/SystemConfig.xml");
    Reopened<SystemConfig>(xmlfile::kSystemConfig);
  }
}

void CSystemInit::DmsConfigInit() {
  _Exec("mkdir -p /home/quvo/data/dms_config/");
  // The factory packs replace their working twins at every start. The copy is
  // done here, entry by entry, rather than by a shell expanding a glob.
  const std::string from = "/home/quvo/etc/dms_config/";
  const std::string to = "/home/quvo/data/dms_config/";
  for (const std::string& entry : host::ListDir(from)) host::CopyPath(from + entry, to, true);
}

// ---------------------------------------------------------------------------
// Data documents

void CSystemInit::SysSetupFileInit() {
  KeepAsideIfUnreadable(xmlfile::kSysSetup);
  SysSetup* doc = nullptr;
  if (!FileExists(xmlfile::kSysSetup)) {
    _Exec("cp -rf /home/quvo/etc/SysSetup.xml /home/quvo/data/SysSetup.xml");
    doc = Reopened<SysSetup>(xmlfile::kSysSetup);
  } else {
    std::string factoryVersion;
    bool differs = VersionDiffers<SysSetupBak, SysSetup>(factoryVersion);
    doc = YOZ::CYozSingleton<SysSetup>::Instance();
    if (differs) MergeRefresh(doc, "SysSetup", factoryVersion, true);
  }
  // Settings forced at every start.
  for (const char* f : kPatientFieldsOff) SetOneInt(doc, std::string("PatientInforSelect|") + f, 0);
  int count = 0;
  int value = 0;
  for (const char* f : kPatientFirstGroup) {
    // A missing field keeps the reading of the one before it.
    doc->GetNumericalNodeValue<int>(std::string("PatientInforSelect|") + f, value);
    if (value == 1) ++count;
  }
  SetOneInt(doc, "PatientInforSelect|Info1All", count == 11 ? 1 : 0);
  SetOneInt(doc, "Printer|CalibrationReport", 0);
}

void CSystemInit::TempDataFileInit() {
  KeepAsideIfUnreadable(xmlfile::kTempData);
  if (!FileExists(xmlfile::kTempData)) {
    _Exec("cp -rf /home/quvo/etc/TempData.xml /home/quvo/data/TempData.xml");
    Reopened<TempData>(xmlfile::kTempData);
    return;
  }
  std::string factoryVersion;
  if (VersionDiffers<TempDataBak, TempData>(factoryVersion))
    // Replaced in memory only; the first save by any user writes it whole.
    YOZ::CYozSingleton<TempData>::Instance()->LoadFromOtherFile(xmlfile::kTempDataBak);
}

void CSystemInit::SampleDataFileInit() {
  if (FileExists(kTestCardBackup)) database::CaliDatabase::TestCardData2TestCardDB();
  KeepAsideIfUnreadable(xmlfile::kSampleData);
  if (!FileExists(xmlfile::kSampleData)) {
    _Exec("cp -rf /home/quvo/etc/SampleData.xml /home/quvo/data/SampleData.xml");
    Reopened<SampleData>(xmlfile::kSampleData);
    database::CaliDatabase::XmlCaliInfo2CaliDB();
    return;
  }
  std::string factoryVersion;
  if (!VersionDiffers<SampleDataBak, SampleData>(factoryVersion)) return;
  SampleData* doc = YOZ::CYozSingleton<SampleData>::Instance();
  MergeRefresh(doc, "SampleData", factoryVersion, false);
  std::string barcode;
  if (!doc->GetStringNodeValue("CalibrationInformation|Barcode", barcode)) barcode.clear();
  int times = 0;
  int days = 0;
  database::CaliDatabase::Cali_query(barcode, times, days);
  SetOneInt(doc, "CalibrationInformation|RemainTimesOpen", times);
}

void CSystemInit::DataStatisticsFileInit() {
  KeepAsideIfUnreadable(xmlfile::kDataStatistics);
  if (!FileExists(xmlfile::kDataStatistics)) {
    _Exec("cp -rf /home/quvo/etc/DataStatistics.xml /home/quvo/data/DataStatistics.xml");
    ReopenedWhenMade<DataStatistics>(xmlfile::kDataStatistics);
    return;
  }
  std::string factoryVersion;
  if (VersionDiffers<DataStatisticsBak, DataStatistics>(factoryVersion))
    MergeRefresh(YOZ::CYozSingleton<DataStatistics>::Instance(), "DataStatistics", factoryVersion, false);
}

// ---------------------------------------------------------------------------
// MAC table and MAC assignment

void CSystemInit::MacTableInit() {
  static const char kCopy[] = "cp -rf /home/quvo/etc/MacTable.xml /home/quvo/data/MacTable.xml";
  KeepAsideIfUnreadable(xmlfile::kMacTable);
  if (!FileExists(xmlfile::kMacTable)) {
    _Exec(kCopy);
    Reopened<MacTable>(xmlfile::kMacTable);
    return;
  }
  std::string factoryVersion;
  if (!VersionDiffers<MacTableBak, MacTable>(factoryVersion)) return;
  // A new table replaces the old one wholesale, on disk and in memory.
  _Exec(kCopy);
  YOZ::CYozSingleton<MacTable>::Instance()->LoadFromOtherFile(xmlfile::kMacTable);
  SystemConfig* cfg = YOZ::CYozSingleton<SystemConfig>::Instance();
  int flag = -1;
  if (!cfg->GetNumericalNodeValue<int>("Net|SetMACFlag", flag)) flag = -1;
  if (flag != 1) SetOneInt(cfg, "Net|SetMACFlag", 0);
}

bool CSystemInit::_IsValidMac(const std::string& mac) {
  // The one MAC rule of the system.
  return function::DiagnoseFunction::Check_Mac_Valid(mac) == 1;
}

void CSystemInit::CheckMac() {
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  SystemConfig* cfg = YOZ::CYozSingleton<SystemConfig>::Instance();
  std::string systemID;
  if (!setup->GetStringNodeValue("SystemInfor|SystemID", systemID)) systemID.clear();
  int flag = -1;
  if (!cfg->GetNumericalNodeValue<int>("Net|SetMACFlag", flag)) flag = -1;
  if (flag == 0) {
    MacTable* table = YOZ::CYozSingleton<MacTable>::Instance();
    int total = 0;
    if (!table->GetNumericalNodeValue<int>("MAINROOT|MacTotal", total)) total = 0;
    std::string entry;
    bool found = false;
    for (int n = 1; n <= total && !systemID.empty(); ++n) {
      // An unreadable entry leaves the one before it in force.
      table->GetStringNodeValue("MAINROOT|ROOT" + YOZ::ToString<int>(n), entry);
      std::string id = entry.substr(0, entry.find(';'));
      if (id == systemID) {
        found = true;
        break;
      }
    }
    std::string mac;
    int newFlag;
    if (found) {
      size_t semi = entry.find(';');
      mac = semi == std::string::npos ? std::string() : entry.substr(semi + 1, 17);
      newFlag = 2;
    } else {
      mac = function::DiagnoseFunction::_CreatRandomMac(systemID);
      newFlag = 3;
    }
    // macconf is a shell fragment the boot scripts run: a MAC that is not
    // twelve hex digits never reaches it, nor the settings; the old file stays.
    if (!_IsValidMac(mac)) {
      std::fprintf(stderr, "start-up: MAC table entry for the system ID is not a MAC; kept the old one\n");
    } else {
      // Other accepted forms become the six pairs the interface command takes.
      mac = function::DiagnoseFunction::_MacPairs(mac);
      cfg->LockedSave(true);
      cfg->SetStringNodeValue("Net|MAC", mac);
      cfg->SetNumericalNodeValue<int>("Net|SetMACFlag", newFlag);
      cfg->LockedSave(false);
      cfg->SaveFile();
      char text[128];
      int len = std::snprintf(text, sizeof text, "MONITOR_MAC=%s\n ifconfig eth0 hw ether $MONITOR_MAC \n", mac.c_str());
      int fd = host::Open(kMacConf, O_WRONLY | O_CREAT | O_TRUNC, 0755);
      if (fd < 0) return;
      ssize_t w = ::write(fd, text, static_cast<size_t>(len));
      (void)w;
      ::fchmod(fd, 0755);
      ::close(fd);
    }
  }
  std::string mac;
  if (!cfg->GetStringNodeValue("Net|MAC", mac)) mac.clear();
  setup->LockedSave(true);
  setup->SetStringNodeValue("SysConfig|Mac", mac);
  setup->LockedSave(false);
  setup->SaveFile();
}

// ---------------------------------------------------------------------------
// Language

void CSystemInit::LanguageInit() {
  // Start-up loads the language as the system page does when it changes.
  function::ConfigFunction::_set_language();
}

void CSystemInit::CallBackRegister() {
  RegisterStartupHooks();
  _LogInUICBRegister();
  _MainUICBRegister();
  _ConfigUICBRegister();
  _FunctionUICBRegister();
  _DatabaseUICBRegister();
}

// ---------------------------------------------------------------------------
// Long-lived objects; each constructor subscribes its bus messages, so the
// order is the order of subscription. They live for the whole process, held
// here: one that listens to no message (the data-manager parameters) is held
// by nothing else.

namespace {
std::vector<YOZ::CYozThreadDev*>& Held() {
  static auto* objects = new std::vector<YOZ::CYozThreadDev*>;
  return *objects;
}
}  // namespace

const std::vector<YOZ::CYozThreadDev*>& CSystemInit::LongLivedObjects() { return Held(); }

void CSystemInit::FunctionInit() {
  std::vector<YOZ::CYozThreadDev*>& held = Held();
  held.push_back(new function::SampleFunction());
  held.push_back(new function::LiquidFunction());
  held.push_back(new function::CalverFunction());
  held.push_back(new function::ProficiencyFunction());
  held.push_back(new function::ExterSimulatorFunction());
  held.push_back(new function::InterSimulatorFunction());
  held.push_back(new function::ErrorFunction());
  held.push_back(new function::DataStatisticsFun());
  held.push_back(new function::SetUIParameter());
  held.push_back(new CaliChangeFunction());
  held.push_back(new function::DiagnoseFunction());
  held.push_back(new HelpFunction());
  held.push_back(new function::SampleDemo());
  held.push_back(new BarcodeScannerInterface());
  UIManager::AddScreenHook(&BarcodeScannerInterface::ScreenShown);
}

void CSystemInit::DatabaseInit() { Held().push_back(new ui::DatabaseUI()); }

void CSystemInit::QueryAnalogState() {
  const char slot = 1, pack = 3, cover = 4;
  YOZ::CYozMessageCenter::SendMessage(kMsgAnalogInsertQuery, 1, &slot);
  YOZ::CYozMessageCenter::SendMessage(kMsgAnalogInsertQuery, 1, &pack);
  YOZ::CYozMessageCenter::SendMessage(kMsgAnalogInsertQuery, 1, &cover);
  YOZ::CYozMessageCenter::SendMessage(kMsgAnalogModeQuery);
}

void CSystemInit::SysConfigInit() {
  function::ConfigFunction::config_init();
  CheckMac();
}

void CSystemInit::UpdateCalibrationInfoStart() {
  SampleData* doc = YOZ::CYozSingleton<SampleData>::Instance();
  long now = static_cast<long>(host::Clock::Now());
  long shutdown = 0;
  if (!doc->GetNumericalNodeValue<long>("CalibrationInformation|ShutDownTime", shutdown)) shutdown = 0;
  long minutes = (now - shutdown) / 60;
  // A clock set back must not lengthen the pack's open life.
  if (minutes < 0) minutes = 0;
  int remain = 0;
  if (!doc->GetNumericalNodeValue<int>("CalibrationInformation|RemainDaysOpen", remain)) remain = 0;
  if (remain <= 0) return;
  long left = remain - minutes;
  if (left < 0) left = 0;
  doc->LockedSave(true);
  doc->SetNumericalNodeValue<int>("CalibrationInformation|RemainDaysOpen", static_cast<int>(left));
  doc->SetNumericalNodeValue<long>("CalibrationInformation|ShutDownTime", now);
  doc->LockedSave(false);
  doc->SaveFile();
  YOZ::CYozMessageCenter::SendMessage(kMsgCaliPackQuery);
}

// ---------------------------------------------------------------------------
// Kernel command line

bool CSystemInit::_ReadCmdline(std::string& out) {
  char buf[512];
  std::memset(buf, 0, sizeof buf);
  int fd = host::Open(kCmdline, O_RDONLY);
  if (fd < 0) return false;
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n < 0) return false;
  out.assign(buf);
  return true;
}

void CSystemInit::GetManufacturer() {
  std::string line;
  if (!_ReadCmdline(line)) return;
  size_t at = line.find("pic=");
  if (at == std::string::npos) return;
  std::string rest = line.substr(at);
  if (rest.size() <= 6) return;
  std::string code;
  code += static_cast<char>(rest[5] - 0x31);
  code += static_cast<char>(rest[6] - 0x31);
  sQ73Dept = code;
}

void CSystemInit::GetInstru() {
  // Clear what a root authorisation left at the start of the flash partition:
  // eight '0' characters, no line end, written in place (never truncated).
  // Under a root prefix the partition is a plain file of the root that
  // records what was written; on the instrument the node must exist.
  int flags = O_WRONLY;
  if (host::HasRoot()) {
    host::MkdirP("/dev");
    flags |= O_CREAT;
  }
  int fd = host::Open(kFlash, flags, 0644);
  if (fd >= 0) {
    ssize_t w = ::pwrite(fd, "00000000", 8, 0);
    (void)w;
    ::close(fd);
  }
  std::string line;
  if (!_ReadCmdline(line)) return;
  size_t at = line.find("instru=");
  if (at == std::string::npos) return;
  std::string value = line.substr(at + 7);
  // The value runs to the first blank, or to the line end (a trailing
  // newline of the kernel's line is not part of it).
  size_t end = value.find_first_of(" \n");
  if (end != std::string::npos) value.resize(end);
  sQ73Instru = value.substr(0, 15);
}

void CSystemInit::DatabaseCompatibility() {
  YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT * FROM PatientInforDB LIMIT 1");
  int cols = t.GetColCount();
  if (cols >= 1 && cols <= 59) {
    objDB.ExecSQL("ALTER TABLE PatientInforDB ADD  COLUMN DateOfBirthResult TEXT DEFAULT 'NULL' ");
    objDB.ExecSQL("ALTER TABLE PatientInforDB ADD  COLUMN DateOfBirthLock TEXT DEFAULT 'NULL' ");
  }
  YOZ::CSqlite3Table m = objDB.QuerySQL("SELECT * FROM PatientMeasureDB LIMIT 1");
  cols = m.GetColCount();
  if (cols >= 1 && cols <= 70) {
    objDB.ExecSQL("ALTER TABLE PatientMeasureDB ADD  COLUMN LotIDResult TEXT DEFAULT 'NULL' ");
    objDB.ExecSQL("ALTER TABLE PatientMeasureDB ADD  COLUMN LotIDReferHigh TEXT DEFAULT 'NULL' ");
    objDB.ExecSQL("ALTER TABLE PatientMeasureDB ADD  COLUMN LotIDReferLow TEXT DEFAULT 'NULL' ");
    objDB.ExecSQL("ALTER TABLE PatientMeasureDB ADD  COLUMN LotIDPf TEXT DEFAULT 'NULL' ");
    objDB.ExecSQL("ALTER TABLE PatientMeasureDB ADD  COLUMN LotIDLock TEXT DEFAULT 'NULL' ");
  }
}

// ---------------------------------------------------------------------------
// Record serial counters

void CSystemInit::_StoreSerialNo(int& sample, int& calver, int& liquidControl, int& proficiency, int& simulator,
                                 int& error, int& note) {
  SampleData* doc = YOZ::CYozSingleton<SampleData>::Instance();
  int* out[] = {&sample, &calver, &liquidControl, &proficiency, &simulator, &error, &note};
  for (int i = 0; i < 7; ++i) doc->GetNumericalNodeValue<int>(kSerialCounters[i], *out[i]);
}

void CSystemInit::_RestoreSerialNo(int sample, int calver, int liquidControl, int proficiency, int simulator,
                                   int error, int note) {
  SampleData* doc = YOZ::CYozSingleton<SampleData>::Instance();
  const int in[] = {sample, calver, liquidControl, proficiency, simulator, error, note};
  doc->LockedSave(true);
  for (int i = 0; i < 7; ++i) doc->SetNumericalNodeValue<int>(kSerialCounters[i], in[i]);
  doc->LockedSave(false);
  doc->SaveFile();
}
