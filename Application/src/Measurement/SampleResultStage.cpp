// The live measuring screen and the result stage of a patient-sample run: the
// values as the board delivers them, then the result screen, the numbering,
// the store and the hand-off of the finished sample.
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "MeasureCommon.h"
#include "NetConfig.h"
#include "PatientDatDatabase.h"
#include "QuvoMwBrowser.h"
#include "ResultMarks.h"
#include "RunRefusals.h"
#include "SampleFunction.h"
#include "UIManager.h"
#include "UnitTranslate.h"
#include "WaitingWidget.h"
#include "WarningWidget.h"
#include "WindowElements.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

namespace {

const std::string kMeasuringUI = "/home/quvo/etc/GUIxml/Sample/MeasuringSample.xml";
const std::string kResultUI = "/home/quvo/etc/GUIxml/Sample/SampleResult.xml";

using YOZ::shortcuts::Sample;
using YOZ::shortcuts::Setup;
using YOZ::shortcuts::Temp;
using YOZ::shortcuts::Tr;
using YOZ::shortcuts::Post;
using YOZ::shortcuts::PostText;
using YOZ::shortcuts::SetDefaultFont;

widget::QuvoMwBrowser* ListAt(Fl_Group* group, int index) {
  if (group == nullptr || group->children() <= index) return nullptr;
  return dynamic_cast<widget::QuvoMwBrowser*>(group->child(index));
}

Fl_Group* GroupAt(Fl_Group* group, int index) {
  if (group == nullptr || group->children() <= index) return nullptr;
  return dynamic_cast<Fl_Group*>(group->child(index));
}

void SetUpLiveList(widget::QuvoMwBrowser* list) {
  list->column_widths(width_measureing);
  list->textsize(25);
  list->item_height(25);
  list->has_scrollbar(0);
  list->showrowsepornot(true);
  list->rowsepcolor(255);
}

// The highest stored accession, read as its leading digits (0 for none).
long HighestStoredAccession() {
  YOZ::CSqlite3Table t =
      objDB.QuerySQL("SELECT Accession  FROM PatientMeasureDB ORDER BY CAST(Accession AS INT) DESC LIMIT 1");
  if (t.GetColCount() <= 0 || t.GetRowCount() <= 0) return 0;
  t.GoRow(0);
  const char* v = t.GetStringValue("Accession");
  return v != nullptr ? std::strtol(v, nullptr, 10) : 0;
}

}  // namespace

// ---- Live measuring screen ----------------------------------------------------

void SampleFunction::_LoadMeasuringUI() {
  if (!_m_bConfirmInfo) return _SetStageText("Measuring");
  if (UIManager::get_cur_ui_file() != kMeasuringUI) {
    SetDefaultFont(YOZ::FONT_ARIAL);
    UIManager::save_old_ui();
    UIManager::load_new_ui(kMeasuringUI.c_str());
    // Only this screen is built in its own face: a run that leaves it other
    // than by its results must not leave the next screens (the next patient
    // tab) in it.
    SetDefaultFont(YOZ::FONT_YAHEI);
  }
  Fl_Group* group = GroupAt(window::win, 2);
  widget::QuvoMwBrowser* lists[2] = {ListAt(group, 0), ListAt(group, 1)};
  if (lists[0] == nullptr || lists[1] == nullptr) {
    // Nothing to fill; the screen that was shown before goes all the same.
    UIManager::delete_old_ui();
    return;
  }
  for (widget::QuvoMwBrowser* list : lists) SetUpLiveList(list);

  MarkContext ctx = CurrentMarkContext(_m_cBloodType);
  int type = 0;
  Sample()->GetNumericalNodeValue<int>("CartridgeInformation|Type", type);
  int onCard[13] = {0};
  measure_para_in_card(type, onCard);
  const uint32_t mask = _Measuring_RealTimeResult;
  int k = 0;
  for (int i = 0; i < 13; ++i) {
    if (onCard[i] == 0) continue;
    const std::string& name = measure_para[i];
    std::string value;
    std::string arrow;
    std::string low, high, refLow, refHigh;
    if ((mask & (1u << i)) != 0) {
      Sample()->GetStringNodeValue("MeasureResult|" + name + "|Result", value);
      refLow = UnitTranslate::refer_low_default_unit(name);
      refHigh = UnitTranslate::refer_high_default_unit(name);
      low = ctx.aqueous ? UnitTranslate::measure_water_low_default_unit(name)
                        : UnitTranslate::measure_low_default_unit(name);
      high = ctx.aqueous ? UnitTranslate::measure_water_high_default_unit(name)
                         : UnitTranslate::measure_high_default_unit(name);
    }
    const std::string copy = value;
    auto cmp = [&](const std::string& limit) { return UnitTranslate::compare_shown(name, copy, limit); };
    if (_m_arrQCLockList[i] != 0 && ctx.lockoutOn) {
      value = result_mark::kLockedOut;
    } else if (_m_arrCaliFailList[i] != 0) {
      value = result_mark::kCaliFail;
    } else if (value.empty()) {
      // not delivered yet
    } else if (value == result_mark::kNoValue) {
      value = result_mark::kNoResult;
    } else if (cmp(low) < 0) {
      value = result_mark::kBelow;
    } else if (cmp(high) > 0) {
      value = result_mark::kAbove;
    } else if (_m_arrQCLockList[i] != 0) {
      arrow = result_mark::kLockOff;
    } else if (cmp(refLow) < 0) {
      arrow = result_mark::kDown;
    } else if (cmp(refHigh) > 0) {
      arrow = result_mark::kUp;
    }
    if (value == copy && !value.empty()) value = UnitTranslate::unit_tr(name, value);
    const std::string unit = UnitTranslate::DisplayCurUnit(name);
    char row[512];
    if (value == result_mark::kLockedOut || value == result_mark::kCaliFail) {
      std::snprintf(row, sizeof row, "@c%s\t@c%s\t@c%s\t", Tr(name).c_str(), value.c_str(), unit.c_str());
    } else {
      std::snprintf(row, sizeof row, "@c%s\t@c@i@.%s\t@c%s\t", Tr(name).c_str(), (value + arrow).c_str(),
                    unit.c_str());
    }
    widget::QuvoMwBrowser* list = lists[k % 2];
    if (lists[0]->size() + lists[1]->size() > k) {
      if (!value.empty()) list->text(k / 2 + 1, row);
    } else {
      list->add(row);
    }
    ++k;
  }
  for (widget::QuvoMwBrowser* list : lists) list->redraw();
  UIManager::delete_old_ui();
}

// ---- Result stage -------------------------------------------------------------

void SampleFunction::_LoadResultUI(Fl_Widget*, void*) {
  UIManager::save_old_ui();
  SetDefaultFont(YOZ::FONT_YAHEI);
  Post(163);
  UIManager::load_new_ui(kResultUI.c_str());
  Fl::remove_timeout(_MearsureCntDownTimer, nullptr);

  Fl_Group* tabs = GroupAt(window::win, 1);
  _m_pTest = ListAt(GroupAt(tabs, 0), 0);
  _m_pBrowserCalibrate = ListAt(GroupAt(tabs, 1), 0);
  if (_m_pTest == nullptr || _m_pBrowserCalibrate == nullptr) {
    // Unstored: without its lists the screen cannot show what would be kept.
    _m_pTest = nullptr;
    _m_pBrowserCalibrate = nullptr;
    UIManager::delete_old_ui();
    return;
  }
  _m_pBrowserCalibrate->column_widths(width_calibrate);
  _CalibrateResultDisplay();
  _m_pTest->column_widths(width_test);
  _MeasureResultNewDisplay();
  window::win->flush();
  Fl::wait(0.01);

  // The day's internal simulator check is due when the last one was not today
  // (an empty date: none recorded yet, so it is due as well).
  std::string simulated;
  if (Temp()->GetStringNodeValue("InterSimulatorDB|Date", simulated) &&
      simulated.substr(0, 10) != get_current_time().substr(0, 10))
    Post(135);

  // Numbering only ever rises: a store restored with higher numbers moves it on.
  // The counter is saved before the insert, so a power cut leaves a gap, never
  // a number given twice.
  int acc = 1;
  Sample()->GetNumericalNodeValue<int>("Accession|Sample", acc);
  const long highest = HighestStoredAccession();
  if (acc <= highest) acc = static_cast<int>(highest + 1);
  TempData* temp = Temp();
  temp->LockedSave(true);
  for (const char* table : {"PatientInforDB", "PatientMeasureDB", "PatientCalculateDB"})
    temp->SetNumericalNodeValue<int>(std::string(table) + "|Accession", acc);
  temp->LockedSave(false);
  temp->SaveFile();
  SampleData* sample = Sample();
  sample->LockedSave(true);
  sample->SetNumericalNodeValue<int>("Accession|Sample", acc + 1);
  sample->LockedSave(false);
  sample->SaveFile();

  int autoPrint = 0;
  Setup()->GetNumericalNodeValue<int>("Printer|AutoPrint", autoPrint);
  if (autoPrint == 1) SampleResultPrintCB(nullptr, nullptr);

  // The rows are committed here, before anyone is told the sample is stored.
  const bool stored = database::PatientDatDatabase::patientdat_insert();
  if (!stored) {
    // The result stays on its screen and can be printed; it is no record:
    // its number goes to the next stored run, its sample ID to none.
    sample->LockedSave(true);
    sample->SetNumericalNodeValue<int>("Accession|Sample", acc);
    sample->LockedSave(false);
    sample->SaveFile();
    std::string sampleId;
    temp->GetStringNodeValue("PatientInforDB|SampleID|Result", sampleId);
    database::PatientDatDatabase::KeepUnstoredSampleID(sampleId);
    std::fprintf(stderr, "patient run: result of sample %s not stored\n", sampleId.c_str());
  }
  RunResultStored();
  Post(197);
  PostText(316, "Sample");
  SetCurrentProceduce("Unkown");
  if (!stored) {
    { WarningWidget box(Tr("ResultNotStored"), "", Tr("OK"), WarningWidget::kError); }
    UIManager::delete_old_ui();
    return;
  }

  int exportOption = -1;
  Setup()->GetCurOptIndex("Communications|Export", exportOption);
  if (exportOption == 0) {
    if (NetConfig::Net_DM_OK) {
      WaitingWidget::OpenForWorker(Tr("TransWait"));
      std::string accession;
      temp->GetStringNodeValue("PatientMeasureDB|Accession", accession);
      char request[64];
      std::snprintf(request, sizeof request, "%d,%s", 0, accession.c_str());
      PostText(285, request);
    } else {
      WarningWidget box(Tr("NetSetErr"), "", Tr("OK"), WarningWidget::kWarn);
    }
  }
  UIManager::delete_old_ui();
}

}  // namespace function
