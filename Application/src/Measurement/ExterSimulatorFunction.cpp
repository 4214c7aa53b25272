/*
 * Drives the external simulator check from the entry button to a stored and printed record. The
 * entry callback asks the board for a measurement, and messages 129 to 134 then reach one handler
 * that changes screens, keeps the result or ends the check. A result is first staged under
 * "SimulatorDB" in TempData; the list row and the report are read back from there, so staging has
 * to come before both. The accession comes from the counter shared with the internal check and is
 * staged before the insert.
 */
#include "ExterSimulatorFunction.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "CaliChangeFunction.h"
#include "InterSimulatorFunction.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "PrintPack.h"
#include "PrinterManager.h"
#include "QuvoMwBrowser.h"
#include "Reports.h"
#include "RunRefusals.h"
#include "SampleFunction.h"
#include "SimulatorDatabase.h"
#include "UIManager.h"
#include "WarningWidget.h"
#include "WindowElements.h"
#include "XmlDocuments.h"
#include "XmlUI.h"
#include "YozShortcuts.h"

namespace function {

SimulatorReport cSimulator;
int exter_simulator_width[3] = {300, 420, 0};
int iAutoPrint = 0;

bool ExterSimulatorFunction::_m_bMeasureStart = false;
bool ExterSimulatorFunction::_m_bQueryCal = false;
widget::WidgetRef<widget::QuvoMwBrowser> ExterSimulatorFunction::_m_pBrowserResult;

namespace {

// The constructor and destructor both walk this list, so subscriptions stay paired. An id added
// here also needs a case in ThreadMessageHandle, or it falls into the default and is dropped.
const int kMessages[] = {129, 130, 131, 132, 133, 134};
const char kInsertScreen[] = "/home/quvo/etc/GUIxml/Simulator/InsertSimulator.xml";
const char kMeasureScreen[] = "/home/quvo/etc/GUIxml/Simulator/MeasureSimulator.xml";
const char kResultScreen[] = "/home/quvo/etc/GUIxml/Simulator/ExSimulatorResult.xml";
const char kSampleMain[] = "/home/quvo/etc/GUIxml/Sample/MainUI.xml";

using YOZ::shortcuts::Sample;
using YOZ::shortcuts::Temp;
using YOZ::shortcuts::Setup;

using YOZ::shortcuts::Post;
using YOZ::shortcuts::PostText;

// The box is modal and runs its own event loop, so other messages can be handled before this
// returns. State that those handlers read must be settled before the call.
void Box(const std::string& text, int kind) {
  WarningWidget box(text, "", YOZ::CLanguageManager::GetStringByID("OK"), kind);
}

std::string Staged(const char* column) {
  std::string v;
  Temp()->GetStringNodeValue(std::string("SimulatorDB|") + column, v);
  return v;
}

// The verdict as the board link stored it: "1" pass, "0" fail.
std::string Verdict() {
  std::string v;
  Sample()->GetStringNodeValue("SimulatorResult|Result", v);
  return v;
}

// Stages the record's columns but its accession.
void StageRecord(const std::string& date) {
  std::string op;
  Setup()->GetStringNodeValue("Security|Login|OperatorID", op);
  TempData* temp = Temp();
  temp->LockedSave(true);
  temp->SetStringNodeValue("SimulatorDB|OperatorID", op);
  temp->SetStringNodeValue("SimulatorDB|Date", date);
  // The external check reports failure as "0", while the internal one uses "2". The staged text
  // "Pass" or "Fail" is a string id that is translated only when shown or printed, so the record
  // does not depend on the language.
  temp->SetStringNodeValue("SimulatorDB|Pf", SimulatorVerdictText(Verdict(), "1", "0"));
  temp->SetStringNodeValue("SimulatorDB|Type", "Exter");
  temp->LockedSave(false);
  temp->SaveFile();
}

void AddRow(widget::QuvoMwBrowser* list) {
  if (list == nullptr) return;
  char row[256];
  std::snprintf(row, sizeof row, "@c%s\t@c%s\t", translate_cur_tmformat(Staged("Date")).c_str(),
                YOZ::CLanguageManager::GetStringByID(Staged("Pf")).c_str());
  list->add(row);
}

// Finds the list by position: it has to stay the second child of the result window in the screen
// file. A window with fewer children, or another widget type in that place, gives null, which the
// callers accept.
widget::QuvoMwBrowser* ResultList() {
  if (window::win == nullptr || window::win->children() < 2) return nullptr;
  return dynamic_cast<widget::QuvoMwBrowser*>(window::win->child(1));
}

// Both report parts are filled from the staged record before the print task starts, so the record
// must be complete by then, accession included.
void PrintReport() {
  Post(275);
  ExterSimulatorFunction::_SimulatorResultPrint(1);
  ExterSimulatorFunction::_SimulatorResultPrint(3);
  cSimulator.PrintTaskHandle();
}

}  // namespace

ExterSimulatorFunction::ExterSimulatorFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

ExterSimulatorFunction::~ExterSimulatorFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void ExterSimulatorFunction::ThreadMessageHandle(YOZ::CYozMessage* message) {
  if (message == nullptr) return;
  // A modal box below runs later messages in its own loop: the payload is
  // read before anything else happens.
  const unsigned int length = message->GetData() ? message->GetLength() : 0;
  std::vector<unsigned char> payload(length);
  // An empty payload is skipped because memcpy must not be given a null pointer, even for zero
  // bytes.
  if (length > 0) std::memcpy(payload.data(), message->GetData(), length);
  switch (message->GetId()) {
    // Besides coming from the board, 129 is posted by _LoadResultUI after a failed check. During a
    // measurement it clears the start flag and leaves the query flag alone; otherwise it clears
    // the query flag.
    case 129:
      Post(172);
      if (_m_bMeasureStart)
        _m_bMeasureStart = false;
      else
        _m_bQueryCal = false;
      CaliChangeFunction::DisplayCalInfo();
      XmlUI::load_QC(nullptr, nullptr);
      break;
    // The state arrives low byte first: bytes 2 and 1 make 2 + 256 * 1 = 258.
    case 130:
      // A state report without its two bytes says nothing.
      if (payload.size() >= 2) _AnalyzeInstrumentState(payload[0] + 256 * payload[1]);
      break;
    case 131:
      // Kept until the result arrives: _SimulatorResultDisplay dates the record with this start
      // time.
      measure_start_time = get_current_time();
      _LoadMeasuringUI();
      break;
    case 132:
      // Printing comes second because the report reads the record and accession that _LoadResultUI
      // stages.
      _LoadResultUI();
      _AutoPrintInRun();
      break;
    case 133:
      _SimulatorResultSave();
      _PrintOutsideRun();
      break;
    case 134: _m_bQueryCal = true; break;
    default: break;
  }
}

void ExterSimulatorFunction::SimulatorEnterCB(Fl_Widget*, void*) {
  _m_bQueryCal = false;
  _m_bMeasureStart = false;
  int modeErr = 0, card = 0;
  Sample()->GetNumericalNodeValue<int>("AnalogModeErr", modeErr);
  Sample()->GetNumericalNodeValue<int>("CardInsert", card);
  if (g_bLowPowerAlarm)
    return Box(YOZ::CLanguageManager::GetStringByID("LowPowerDisableMeasure"), WarningWidget::kError);
  if (modeErr == 1) return Box(YOZ::CLanguageManager::GetStringByID("AnalogModeErr"), WarningWidget::kError);
  if (card != 0) return Box(YOZ::CLanguageManager::GetStringByID("InsertSimulatorLater"), WarningWidget::kWarn);
  const char type = 5;
  YOZ::CYozMessageCenter::SendMessage(177, 1, const_cast<char*>(&type));
}

void ExterSimulatorFunction::ExSimulatorResultHomeCB(Fl_Widget*, void*) {
  SampleFunction::SampleTypeInit();
  PostText(50, kSampleMain);
  Post(172);
  Post(150);
}

void ExterSimulatorFunction::_LoadInsertUI() {
  Post(171);
  Post(161);
  PostText(50, kInsertScreen);
}

void ExterSimulatorFunction::_LoadMeasuringUI() {
  _m_bMeasureStart = true;
  PostText(50, kMeasureScreen);
  Post(162);
  // 162 and 163 keep their meaning for the other subscribers; the status bar
  // then names the simulator, not a test card, which is not in.
  PostText(160, YOZ::CLanguageManager::GetStringByID("SimulatorInUse"));
}

void ExterSimulatorFunction::_AnalyzeInstrumentState(int state) {
  if (state == 0) return _LoadInsertUI();
  // Set before the box opens, since the box's loop can already run handlers that look at this
  // flag.
  g_bSelect_Sim = true;
  const StateRefusal r = InstrumentStateRefusal(state);
  Box(YOZ::CLanguageManager::GetStringByID(r.id), r.kind);
}

void ExterSimulatorFunction::_SimulatorResultDisplay() {
  // AddRow reads the date and verdict back from the staged record, so the order matters. With no
  // list the record is still staged and can be stored.
  StageRecord(measure_start_time);
  AddRow(_m_pBrowserResult);
}

void ExterSimulatorFunction::_LoadResultUI() {
  Post(163);
  PostText(160, YOZ::CLanguageManager::GetStringByID("SimulatorMayOut"));
  // The old screen is saved here and deleted only after the insert, once the new screen has taken
  // its place.
  UIManager::save_old_ui();
  // Without its screen the list would be some other screen's child.
  _m_pBrowserResult = UIManager::load_new_ui(kResultScreen) ? ResultList() : nullptr;
  if (_m_pBrowserResult != nullptr) _m_pBrowserResult->column_widths(exter_simulator_width);
  _SimulatorResultDisplay();
  // Draws the new screen and gives FLTK up to 0.01 s for pending events, so the result is visible
  // before the database work begins.
  if (window::win != nullptr) window::win->flush();
  Fl::wait(0.01);
  // The row shows no accession, so the number can wait until now, but it must be staged before the
  // insert. StageRecord leaves that column alone.
  SimulatorNextAccession();
  const bool stored = database::SimulatorDatabase::Simulator_insert();
  UIManager::delete_old_ui();
  if (!stored) Box(YOZ::CLanguageManager::GetStringByID("ResultNotStored"), WarningWidget::kError);
  // On a failure the start flag stays set until the posted 129 is handled, which then takes its
  // measurement branch. With any other verdict there is no 129, so the flag is cleared here.
  if (Verdict() == "0") {
    Post(201);
    Box(YOZ::CLanguageManager::GetStringByID("ExterSimulatorFailWarning"), WarningWidget::kError);
    // Taken once this handler has returned: the automatic print comes first.
    Post(129);
  } else {
    _m_bMeasureStart = false;
  }
  _m_bQueryCal = false;
  PostText(316, "Simulator");
  SetCurrentProceduce("Unkown");
  Post(197);
}

void ExterSimulatorFunction::_SimulatorResultSave() {
  // Numbered as in the run, so no stored accession and no report file is
  // given twice after the counter fell behind the table.
  SimulatorNextAccession();
  // No start of this measurement was seen: the record is dated by its
  // arrival, not by whatever run set the start time last.
  const std::string date = get_current_time();
  // If the result screen is already open, its list is looked up again and its old row replaced by
  // this result. On any other screen the record is staged and stored without touching the display.
  if (UIManager::get_cur_ui_file() == kResultScreen) {
    _m_pBrowserResult = ResultList();
    if (_m_pBrowserResult != nullptr) {
      _m_pBrowserResult->clear();
      _m_pBrowserResult->column_widths(exter_simulator_width);
    }
    StageRecord(date);
    AddRow(_m_pBrowserResult);
  } else {
    StageRecord(date);
  }
  if (!database::SimulatorDatabase::Simulator_insert())
    Box(YOZ::CLanguageManager::GetStringByID("ResultNotStored"), WarningWidget::kError);
}

void ExterSimulatorFunction::_AutoPrintInRun() {
  Setup()->GetNumericalNodeValue<int>("Printer|AutoPrint", iAutoPrint);
  if (iAutoPrint != 1) return;
  const int status = MxPrinterGetStatus();
  // The status is a set of bits and the connection is tested first: status 3 has both bits set and
  // reports the missing connection, not the paper.
  if (status & 1) return Box(YOZ::CLanguageManager::GetStringByID("PrtUnconnect"), WarningWidget::kWarn);
  if (status & 2) return Box(YOZ::CLanguageManager::GetStringByID("PrtShortPaper"), WarningWidget::kWarn);
  PrintReport();
}

void ExterSimulatorFunction::_PrintOutsideRun() {
  if (MxPrinterGetStatus() & 1) return Box(YOZ::CLanguageManager::GetStringByID("PrtUnconnect"), WarningWidget::kWarn);
  Setup()->GetNumericalNodeValue<int>("Printer|AutoPrint", iAutoPrint);
  if (iAutoPrint == 1) PrintReport();
}

void ExterSimulatorFunction::_SimulatorResultPrint(int part) {
  const std::string pf = Staged("Pf"), date = Staged("Date"), op = Staged("OperatorID"), accession = Staged("Accession");
  if (MxPrinterGetStatus() & 1) return Box(YOZ::CLanguageManager::GetStringByID("PrtUnconnect"), WarningWidget::kWarn);
  auto tr = [](const char* id) { return YOZ::CLanguageManager::GetStringByID(id); };
  // Part 1 fills the head and part 3 the verdict; other numbers change nothing. Fields that a
  // simulator record lacks, such as patient and lot, are passed as not visible.
  if (part == 1) {
    HeadPrintPack* head = cSimulator.GetHeadPack();
    head->Visible(true);
    head->SetReportTime(tr("CurTime").c_str(), translate_cur_tmformat(get_current_time()).c_str(), true);
    head->SetMeasureTime(tr("TestTime").c_str(), translate_cur_tmformat(date).c_str(), true);
    head->SetReportType(tr("ReportType").c_str(), tr("ExterSimulatorReport").c_str(), true);
    head->SetAccession(tr("Accession").c_str(), accession.c_str(), true);
    head->SetPatientID("", "", false);
    head->SetOperatorID(tr("ReportOperatorID").c_str(), op.c_str(), true);
    head->SetSampleType("", "", false);
    head->SetQCLot("", "", false);
  } else if (part == 3) {
    SimulatorPrintPack* pack = cSimulator.GetSimulatorPack();
    pack->Visible(true);
    pack->SetResult(tr("Simulator").c_str(), YOZ::CLanguageManager::GetStringByID(pf).c_str(), true);
  }
}

}  // namespace function
