/*
 * Runs the internal simulator check and supplies the accession numbers and verdict texts that both
 * simulator checks use. Message 135 asks the board to measure, and 136 brings the verdict, which
 * is staged in TempData, inserted as a record and announced with 316. The accession is staged
 * first, because the insert takes no arguments and works on what was staged.
 */
#include "InterSimulatorFunction.h"

#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "SimulatorDatabase.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

namespace {

const int kMessages[] = {136, 135};

using YOZ::shortcuts::Sample;
using YOZ::shortcuts::Temp;

}  // namespace

int SimulatorNextAccession() {
  int acc = 0;
  Sample()->GetNumericalNodeValue<int>("Accession|Simulator", acc);
  // The cast makes the order numeric; sorted as text, "9" would stand above "10" and a used number
  // could be given again.
  YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT Accession  FROM SimulatorDB ORDER BY CAST(Accession AS INT) DESC LIMIT 1");
  int highest = 0;
  if (t.GetRowCount() > 0 && t.GetColCount() > 0) {
    t.GoRow(0);
    highest = t.GetIntValue("Accession");
  }
  // With the counter at 5 and a highest stored number of 9, the record gets 10 and the counter
  // moves to 11. With an empty table and a counter of 0 it gets 1.
  if (acc <= highest) acc = highest + 1;
  TempData* temp = Temp();
  temp->LockedSave(true);
  temp->SetNumericalNodeValue<int>("SimulatorDB|Accession", acc);
  temp->LockedSave(false);
  temp->SaveFile();
  Sample()->LockedSave(true);
  // The counter is saved before the caller inserts, so a failed insert leaves a gap in the numbers
  // rather than a number used twice.
  Sample()->SetNumericalNodeValue<int>("Accession|Simulator", acc + 1);
  Sample()->LockedSave(false);
  Sample()->SaveFile();
  return acc;
}

// The codes are parameters because the checks differ: "0" is a failure for the external check but
// gives an empty text for the internal one, whose failure code is "2".
std::string SimulatorVerdictText(const std::string& verdict, const char* passCode, const char* failCode) {
  if (verdict == failCode) return "Fail";
  if (verdict == passCode) return "Pass";
  return "";
}

InterSimulatorFunction::InterSimulatorFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

InterSimulatorFunction::~InterSimulatorFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void InterSimulatorFunction::ThreadMessageHandle(YOZ::CYozMessage* message) {
  if (message == nullptr) return;
  switch (message->GetId()) {
    case 135:
      _start_measure();
      measure_start_time = get_current_time();
      break;
    case 136: _result_save(); break;
    default: break;
  }
}

void InterSimulatorFunction::_start_measure() { YOZ::CYozMessageCenter::SendMessage(257, 0, nullptr); }

void InterSimulatorFunction::_result_save() {
  SimulatorNextAccession();
  std::string verdict;
  Sample()->GetStringNodeValue("SimulatorResult|Result", verdict);
  std::string op;
  YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue("Security|Login|OperatorID", op);
  // One reading of the clock serves both date nodes below, so they cannot fall on different days
  // around midnight.
  const std::string date = get_current_time();
  TempData* temp = Temp();
  temp->LockedSave(true);
  temp->SetStringNodeValue("SimulatorDB|Date", date);
  temp->SetStringNodeValue("SimulatorDB|Pf", SimulatorVerdictText(verdict, "1", "2"));
  temp->SetStringNodeValue("SimulatorDB|OperatorID", op);
  temp->SetStringNodeValue("SimulatorDB|Type", "Inter");
  // The sample workflow asks for the day's check while this is not today.
  temp->SetStringNodeValue("InterSimulatorDB|Date", date);
  temp->LockedSave(false);
  temp->SaveFile();
  if (!database::SimulatorDatabase::Simulator_insert()) {
    WarningWidget box(YOZ::CLanguageManager::GetStringByID("SimulatorNotStored"), "",
                      YOZ::CLanguageManager::GetStringByID("OK"), WarningWidget::kError);
  }
  // sizeof counts the closing zero, so 10 bytes are sent for the 9 letters.
  static const char kCloud[] = "Simulator";
  YOZ::CYozMessageCenter::SendMessage(316, sizeof kCloud, const_cast<char*>(kCloud));
  SetCurrentProceduce("Unkown");
  // The alarm and its modal box come last, so the record has been handled and the request sent
  // before the operator has to answer.
  if (verdict != "2") return;
  YOZ::CYozMessageCenter::SendMessage(201, 0, nullptr);
  WarningWidget box(YOZ::CLanguageManager::GetStringByID("InterSimulatorFailWarning"), "",
                    YOZ::CLanguageManager::GetStringByID("OK"), WarningWidget::kError);
}

}  // namespace function
