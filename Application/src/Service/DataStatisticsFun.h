// Usage and error statistics: counts used test cards by card type and the one
// error of each run by kind, per month slot (a ring) and per year slot, in the
// statistics document. It has no screen; the bus runs it on the GUI thread.
#pragma once

#include <string>

#include "CYozThread.h"

namespace function {

// The run state: the measure type that 202 gave and the errors taken in the
// run (0 or 1).
extern unsigned char g_ucStatMeasureType;
extern int g_iStatErrorCount;

class DataStatisticsFun : public YOZ::CYozThreadDev {
 public:
  DataStatisticsFun();
  ~DataStatisticsFun() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  // Writes the scrambled error-statistics report into the raw-data tree's
  // "Statistics" folder (emptied first) and records the export time; the
  // current slots' "TimeEnd" become now. Runs on the caller's thread.
  static void StatisticsDataExport();
  // Each byte XOR the key's byte at its position modulo the key's length; the
  // same call restores the text.
  static std::string _StatisticsDataEncrypt(std::string text);
  // The 15-character key ("Statistics|ReportKey" of the system configuration);
  // "" when it is not 15 letters or digits.
  static std::string ReportKey();

 private:
  static std::string _ExportYearData();
  static std::string _ExportMonthData();
  static std::string _StatisticsSum();
  // Moves the current month slot, and after the last one the year slot, on
  // when the calendar month differs from the slot's start month.
  void _TimeProcess();
  void _StatisticsUsedCard();
  void _StatisticsInsertCard();
  void _StatisticsPumpCaliErr();
  void _StatisticsCaliResultFail();
  void _StatisticsCartridgeCheckErrIB();
  void _StatisticsCartridgeCheckErrALERT();
  void _StatisticsCartridgeCheckErr();
  void _StatisticsOverAlert();
  void _StatisticsSampleClot();
  void _StatisticsSampleBubble();
  void _StatisticsCartAbnormalEject();
  void _StatisticsTotalErr();
  // One error step: its own counter, the card bucket when asked, then the total.
  void _CountError(const char* counter, bool card_bucket);
  // Adds 1 to each path in one suspended save.
  static void _Raise(const std::string* paths, int count);

  bool _m_bCardInUse = false;
};

}  // namespace function
