#include "DataStatisticsFun.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "HostClock.h"
#include "MeasureCommon.h"
#include "XmlDocuments.h"

namespace function {

unsigned char g_ucStatMeasureType = 0;
int g_iStatErrorCount = 0;

namespace {

const int kMessages[] = {202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214};

const char* const kCounters[] = {"UsedCardNumber",      "KBAUsedCardNumber",    "KBCUsedCardNumber",
                                 "KBHUsedCardNumber",   "OtherUsedCardNumber",  "PumpCaliErr",
                                 "CaliResultFail",      "CartridgeCheckErrIB",  "CartridgeCheckErrALERT",
                                 "CartridgeCheckErr",   "KBAErrorNumber",       "KBCErrorNumber",
                                 "KBHErrorNumber",      "OtherCardErrorNumber", "OverAlert",
                                 "SampleClot",          "SampleBubble",         "CartAbnormalEject",
                                 "TotalErr"};

YOZ::CXmlEditor* Doc() { return YOZ::CYozSingleton<DataStatistics>::Instance(); }

std::string Read(const std::string& path, const std::string& fallback = std::string()) {
  std::string v = fallback;
  Doc()->GetStringNodeValue(path, v);
  return v;
}

// The number after a slot's prefix ("Month3" -> 3); 0 when there is none.
int SlotNumber(const std::string& slot, const char* prefix) {
  const std::string p(prefix);
  if (slot.compare(0, p.size(), p) != 0) return 0;
  return std::atoi(slot.c_str() + p.size());
}

// The bucket of the card in the instrument: types 1, 3 and 8 have their own.
std::string Bucket(const char* other) {
  int type = 0;
  YOZ::CYozSingleton<SampleData>::Instance()->GetNumericalNodeValue<int>("CartridgeInformation|Type", type);
  switch (type & 0xFF) {
    case 1:
      return "KBA";
    case 3:
      return "KBC";
    case 8:
      return "KBH";
    default:
      return other;
  }
}

void Set(const std::string& path, const std::string& value) { Doc()->SetStringNodeValue(path, value); }

}  // namespace

DataStatisticsFun::DataStatisticsFun() {
  _m_bCardInUse = false;
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

DataStatisticsFun::~DataStatisticsFun() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void DataStatisticsFun::ThreadMessageHandle(YOZ::CYozMessage* m) {
  const int id = m->GetId();
  if (id == 213) {
    _StatisticsInsertCard();
    _m_bCardInUse = true;
    return;
  }
  if (id == 214) {
    _m_bCardInUse = false;
    return;
  }
  if (id == 202) {
    // A start without its type byte opens a run that counts nothing.
    g_ucStatMeasureType = (m->GetData() != nullptr && m->GetLength() >= 1) ? static_cast<unsigned char>(m->GetData()[0]) : 0;
    g_iStatErrorCount = 0;
    return;
  }
  if (id < 203 || id > 212) return;
  if (g_iStatErrorCount == 1) return;
  switch (g_ucStatMeasureType) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
    case 8:
      break;
    default:
      return;
  }
  // The run's one error slot is taken, even when nothing is counted below.
  ++g_iStatErrorCount;
  switch (id) {
    case 203:
      _StatisticsPumpCaliErr();
      break;
    case 204:
      if (_m_bCardInUse) _StatisticsCartridgeCheckErr();
      break;
    case 205:
      _StatisticsCartridgeCheckErrIB();
      break;
    case 206:
      _StatisticsCartridgeCheckErrALERT();
      break;
    case 207:
      _StatisticsOverAlert();
      break;
    case 208:
      _StatisticsCaliResultFail();
      break;
    case 209:
      _StatisticsSampleClot();
      break;
    case 210:
      _StatisticsSampleBubble();
      break;
    case 211:
      if (_m_bCardInUse) _StatisticsCartAbnormalEject();
      break;
    default:
      break;
  }
}

void DataStatisticsFun::_TimeProcess() {
  YOZ::CXmlEditor* doc = Doc();
  const std::string now = get_current_time();
  const std::string m = Read("CurrentMonth");
  const std::string ms = Read(m + "|TimeStart");
  const std::string y = Read("CurrentYear");
  const std::string ys = Read(y + "|TimeStart");
  if (ys == "0") {
    doc->LockedSave(true);
    Set(y + "|TimeStart", now);
    doc->LockedSave(false);
    doc->SaveFile();
  }
  if (ms == "0") {
    doc->LockedSave(true);
    Set(m + "|TimeStart", now);
    doc->LockedSave(false);
    doc->SaveFile();
    return;
  }
  // A start time without its month field cannot be compared: leave the slot.
  if (ms.size() < 7 || m.empty()) return;
  struct tm t;
  if (!host::Clock::LocalNow(&t)) return;
  if (t.tm_mon + 1 == std::atoi(ms.c_str() + 5)) return;
  int n = SlotNumber(m, "Month") + 1;
  int month_count = 0;
  doc->GetNumericalNodeValue<int>("MonthCount", month_count);
  if (n > month_count) {
    n = 1;
    const std::string next = "Year" + std::to_string(SlotNumber(y, "Year") + 1);
    std::string probe;
    // The document lays out a fixed number of year slots; writes past the
    // last one are dropped by the document.
    if (!doc->GetStringNodeValue(next + "|TimeStart", probe)) {
      std::fprintf(stderr, "usage statistics: the document has no slot %s; its counts are not stored\n",
                   next.c_str());
    }
    doc->LockedSave(true);
    Set(y + "|TimeEnd", now);
    Set("CurrentYear", next);
    Set(next + "|TimeStart", now);
    Set(next + "|TimeEnd", "0");
    doc->LockedSave(false);
    doc->SaveFile();
  }
  const std::string slot = "Month" + std::to_string(n);
  doc->LockedSave(true);
  Set(m + "|TimeEnd", now);
  Set(y + "|TimeEnd", now);
  Set("CurrentMonth", slot);
  Set(slot + "|TimeStart", now);
  Set(slot + "|TimeEnd", "0");
  for (const char* c : kCounters) Set(slot + "|" + c, "0");
  doc->LockedSave(false);
  doc->SaveFile();
}

void DataStatisticsFun::_Raise(const std::string* paths, int count) {
  YOZ::CXmlEditor* doc = Doc();
  int values[4] = {0, 0, 0, 0};
  for (int i = 0; i < count; ++i) doc->GetNumericalNodeValue<int>(paths[i], values[i]);
  doc->LockedSave(true);
  for (int i = 0; i < count; ++i) Set(paths[i], std::to_string(values[i] + 1));
  doc->LockedSave(false);
  // Kept in memory: the next save that succeeds writes it too.
  if (!doc->SaveFile()) std::fprintf(stderr, "usage statistics: count %s not saved\n", count > 0 ? paths[0].c_str() : "");
}

void DataStatisticsFun::_StatisticsUsedCard() {
  _TimeProcess();
  const std::string bucket = Bucket("Other") + "UsedCardNumber";
  const std::string y = Read("CurrentYear"), m = Read("CurrentMonth");
  const std::string paths[] = {m + "|UsedCardNumber", y + "|UsedCardNumber", y + "|" + bucket, m + "|" + bucket};
  _Raise(paths, 4);
}

void DataStatisticsFun::_StatisticsInsertCard() { _StatisticsUsedCard(); }

void DataStatisticsFun::_CountError(const char* counter, bool card_bucket) {
  _TimeProcess();
  const std::string y = Read("CurrentYear"), m = Read("CurrentMonth");
  if (card_bucket) {
    const std::string bucket = Bucket("OtherCard") + "ErrorNumber";
    const std::string paths[] = {y + "|" + counter, m + "|" + counter, y + "|" + bucket, m + "|" + bucket};
    _Raise(paths, 4);
  } else {
    const std::string paths[] = {y + "|" + counter, m + "|" + counter};
    _Raise(paths, 2);
  }
  _StatisticsTotalErr();
}

void DataStatisticsFun::_StatisticsTotalErr() {
  const std::string y = Read("CurrentYear"), m = Read("CurrentMonth");
  const std::string paths[] = {y + "|TotalErr", m + "|TotalErr"};
  _Raise(paths, 2);
}

void DataStatisticsFun::_StatisticsPumpCaliErr() { _CountError("PumpCaliErr", true); }
void DataStatisticsFun::_StatisticsCaliResultFail() { _CountError("CaliResultFail", true); }
void DataStatisticsFun::_StatisticsCartridgeCheckErrIB() { _CountError("CartridgeCheckErrIB", true); }
void DataStatisticsFun::_StatisticsCartridgeCheckErrALERT() { _CountError("CartridgeCheckErrALERT", true); }
void DataStatisticsFun::_StatisticsCartridgeCheckErr() { _CountError("CartridgeCheckErr", true); }
void DataStatisticsFun::_StatisticsOverAlert() { _CountError("OverAlert", false); }
void DataStatisticsFun::_StatisticsSampleClot() { _CountError("SampleClot", false); }
void DataStatisticsFun::_StatisticsSampleBubble() { _CountError("SampleBubble", false); }
void DataStatisticsFun::_StatisticsCartAbnormalEject() { _CountError("CartAbnormalEject", false); }

}  // namespace function
