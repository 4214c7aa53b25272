// The error-statistics report: identity, versions, every year and month slot
// and the month sums as "\r\n" lines, scrambled with the report key so that
// only service reads it.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "CYozSingleton.h"
#include "DataStatisticsFun.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "MeasureCommon.h"
#include "TarSocket.h"
#include "XmlDocuments.h"

namespace function {

namespace {

const char kFolder[] = "/home/quvo/database/q73Data/Statistics";

// Slot counters in the order of a slot block; the pack check's third counter
// is printed under a name of its own.
const char* const kBlock[] = {"UsedCardNumber",      "KBAUsedCardNumber",    "KBCUsedCardNumber",
                              "KBHUsedCardNumber",   "OtherUsedCardNumber",  "PumpCaliErr",
                              "CaliResultFail",      "CartridgeCheckErrIB",  "CartridgeCheckErrALERT",
                              "CartridgeCheckErr",   "KBAErrorNumber",       "KBCErrorNumber",
                              "KBHErrorNumber",      "OtherCardErrorNumber", "OverAlert",
                              "SampleClot",          "SampleBubble",         "CartAbnormalEject",
                              "TotalErr"};
// The summed counters in their printed order.
const char* const kSummed[] = {"PumpCaliErr",    "CaliResultFail", "CartridgeCheckErrIB", "CartridgeCheckErrALERT",
                               "CartridgeCheckErr", "KBAErrorNumber", "KBCErrorNumber", "KBHErrorNumber",
                               "OtherCardErrorNumber", "OverAlert", "SampleClot", "SampleBubble",
                               "CartAbnormalEject", "TotalErr"};

std::string Label(const std::string& counter) {
  return counter == "CartridgeCheckErr" ? "CartridgeCheckErrHCT" : counter;
}

YOZ::CXmlEditor* Doc() { return YOZ::CYozSingleton<DataStatistics>::Instance(); }

std::string Read(YOZ::CXmlEditor* doc, const std::string& path) {
  std::string v;
  if (!doc->GetStringNodeValue(path, v)) v.clear();
  return v;
}

int Number(YOZ::CXmlEditor* doc, const std::string& path) {
  int v = 0;
  if (!doc->GetNumericalNodeValue<int>(path, v)) v = 0;
  return v;
}

int SlotNumber(const std::string& slot, const char* prefix) {
  const std::string p(prefix);
  if (slot.compare(0, p.size(), p) != 0) return 0;
  return std::atoi(slot.c_str() + p.size());
}

void SetNow(const std::string& path) {
  YOZ::CXmlEditor* doc = Doc();
  doc->LockedSave(true);
  doc->SetStringNodeValue(path, get_current_time());
  doc->LockedSave(false);
  doc->SaveFile();
}

std::string Block(const std::string& slot) {
  YOZ::CXmlEditor* doc = Doc();
  std::string out = "\tTimeStart : " + Read(doc, slot + "|TimeStart") + "\r\n";
  out += "\tTimeEnd : " + Read(doc, slot + "|TimeEnd") + "\r\n";
  for (const char* c : kBlock) {
    out += "\t" + Label(c) + " : " + Read(doc, slot + "|" + c);
    out += std::string(c) == "TotalErr" ? "\r\n\r\n" : "\r\n";
  }
  return out;
}

std::string Section(const char* prefix, int count) {
  std::string out = " ";
  for (int i = 1; i <= count; ++i) out += "\r" + std::string(prefix) + std::to_string(i) + "\r\n" + Block(prefix + std::to_string(i));
  return out;
}

bool RunCommand(const std::string& line) {
  if (tf != nullptr) return tf->Cmd_Exec(line);
  return host::CommandSeam::Run(line);
}

}  // namespace

std::string DataStatisticsFun::ReportKey() {
  std::string key;
  if (!YOZ::CYozSingleton<SystemConfig>::Instance()->GetStringNodeValue("Statistics|ReportKey", key)) key.clear();
  if (key.size() != 15) return "";
  for (unsigned char c : key)
    if (c >= 0x80 || std::isalnum(c) == 0) return "";
  return key;
}

std::string DataStatisticsFun::_StatisticsDataEncrypt(std::string text) {
  const std::string key = ReportKey();
  if (key.empty()) return text;
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(text[i] ^ key[i % key.size()]);
  return text;
}

std::string DataStatisticsFun::_ExportYearData() {
  const std::string current = Read(Doc(), "CurrentYear");
  const int count = SlotNumber(current, "Year");
  SetNow(current + "|TimeEnd");
  return Section("Year", count);
}

std::string DataStatisticsFun::_ExportMonthData() {
  const int count = Number(Doc(), "MonthCount");
  SetNow(Read(Doc(), "CurrentMonth") + "|TimeEnd");
  return Section("Month", count);
}

std::string DataStatisticsFun::_StatisticsSum() {
  YOZ::CXmlEditor* doc = Doc();
  const int months = Number(doc, "MonthCount");
  long long sums[sizeof kSummed / sizeof kSummed[0]] = {};
  for (int i = 1; i <= months; ++i)
    for (size_t k = 0; k < sizeof kSummed / sizeof kSummed[0]; ++k)
      sums[k] += Number(doc, "Month" + std::to_string(i) + "|" + kSummed[k]);
  std::string out = "\r\n\r\nIn recent year,the sum of error statistics : \r\n";
  for (size_t k = 0; k < sizeof kSummed / sizeof kSummed[0]; ++k)
    out += "\t" + Label(kSummed[k]) + " : " + std::to_string(sums[k]) + "\r\n";
  return out;
}

void DataStatisticsFun::StatisticsDataExport() {
  const std::string now = get_current_time();
  std::string stamp = now;
  for (char& c : stamp)
    if (c == ':') c = '-';
  const size_t blank = stamp.find(' ');
  if (blank != std::string::npos) stamp[blank] = '_';
  const std::string path = std::string(kFolder) + "/ErrorStatistics_" + stamp + ".txt";

  std::string id, main, analog;
  if (!YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue("SystemInfor|SystemID", id)) id.clear();
  SampleData* sample = YOZ::CYozSingleton<SampleData>::Instance();
  if (!sample->GetStringNodeValue("BoardVersion|MainBoard|SoftWare", main)) main.clear();
  if (!sample->GetStringNodeValue("BoardVersion|AnalogBoard|SoftWare", analog)) analog.clear();
  std::string text = "Basic Information  \r\n";
  text += "\tSystemID : " + id + "\r\n";
  text += "\tInstrument Type : q73VET \r\n";
  text += "\tMainSoftwareVersion : " + main + "\r\n";
  text += "\tAnalogSoftVersion : " + analog + "\r\n";
  const std::string previous = Read(Doc(), "SystemInfor|RecentExportTime");
  text += previous == "0" ? "\tRecentExportTime : First export\r\n" : "\tRecentExportTime : " + previous + "\r\n";
  text += _ExportYearData();
  text += _ExportMonthData();
  text += _StatisticsSum();

  RunCommand(std::string("mkdir -p ") + kFolder);
  RunCommand(std::string("rm -rf ") + kFolder + "/*");
  const std::string key = ReportKey();
  if (key.empty()) {
    std::fprintf(stderr, "statistics: no valid report key; the report is not written\n");
  } else {
    const std::string scrambled = _StatisticsDataEncrypt(text);
    const int fd = host::Open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      const ssize_t w = ::write(fd, scrambled.data(), scrambled.size());
      (void)w;
      ::close(fd);
    }
  }
  YOZ::CXmlEditor* doc = Doc();
  doc->LockedSave(true);
  doc->SetStringNodeValue("SystemInfor|RecentExportTime", now);
  doc->LockedSave(false);
  doc->SaveFile();
}

}  // namespace function
