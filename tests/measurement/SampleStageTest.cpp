// The live measuring screen and the result stage of a patient-sample run, in
// real windows on a fresh root: rows as values arrive, the result screen and
// its lists, numbering against a real record database, the stored rows and
// report files, the hand-off messages and the export to a data-manager
// stand-in on loopback.
#include "PatientTabFixture.h"

#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <chrono>
#include <functional>
#include <cstring>
#include <thread>

#include "AnalogBoardModule.h"
#include "BoardSim.h"
#include "BusPump.h"
#include "CFdDevice.h"
#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "DatabaseUI.h"
#include "DmServer.h"
#include "HostFault.h"
#include "HostFile.h"
#include "LogInSession.h"
#include "MwLabel.h"
#include "MeasureCommon.h"
#include "NetConfig.h"
#include "NetworkHooks.h"
#include "NetThread.h"
#include "PatientInfoEdit.h"
#include "PatientDatDatabase.h"
#include "PrinterManager.h"
#include "QuvoMwBrowser.h"
#include "SampleFunction.h"
#include "StatusUI.h"
#include "TestPrinter.h"
#include "UIManager.h"
#include "UnitTranslate.h"
#include "WaitingWidget.h"
#include "WidgetCallBack.h"
#include "WindowElements.h"

namespace {

using namespace tab_test;
using quvo_test::InChild;
using SF = function::SampleFunction;

const std::string kDir = "/home/quvo/etc/GUIxml/Sample/";
const std::string kReports = "/home/quvo/database/SampleReport/";
const std::string kDown = "\xE2\x86\x93";

SampleData* Sample() { return YOZ::CYozSingleton<SampleData>::Instance(); }
std::string Tr(const std::string& id) { return YOZ::CLanguageManager::GetStringByID(id); }
void SetSample(const std::string& node, const std::string& v) { ASSERT_TRUE(Sample()->SetStringNodeValue(node, v)) << node; }
void SetSetting(const std::string& node, const std::string& v) { ASSERT_TRUE(Settings()->SetStringNodeValue(node, v)) << node; }
std::string SampleText(const std::string& node) {
  std::string v = "<missing>";
  Sample()->GetStringNodeValue(node, v);
  return v;
}

void Send(int id, std::vector<unsigned char> bytes = {}) {
  YOZ::CYozMessageCenter::SendMessage(id, static_cast<unsigned int>(bytes.size()),
                                      bytes.empty() ? nullptr : reinterpret_cast<char*>(bytes.data()));
  YOZ::CYozMessageCenter::DispatchPending();
}

std::vector<std::string> Rows(widget::QuvoMwBrowser* list) {
  std::vector<std::string> rows;
  if (list == nullptr) return rows;
  for (int i = 1; i <= list->size(); ++i) rows.push_back(list->text(i) ? list->text(i) : "");
  return rows;
}

widget::QuvoMwBrowser* LiveList(int side) {
  Fl_Group* group = window::win && window::win->children() > 2 ? dynamic_cast<Fl_Group*>(window::win->child(2)) : nullptr;
  return group && group->children() > side ? dynamic_cast<widget::QuvoMwBrowser*>(group->child(side)) : nullptr;
}

std::string LiveRow(const std::string& name, const std::string& value, const std::string& unit) {
  return "@c" + Tr(name) + "\t@c@i@." + value + "\t@c" + unit + "\t";
}

int IndexOf(const std::vector<int>& ids, int id) {
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == id) return static_cast<int>(i);
  return -1;
}

int Rows(const std::string& table, int accession) {
  YOZ::CSqlite3Table t = objDB.QuerySQL(("SELECT COUNT(*) FROM " + table + " WHERE Accession = ?1").c_str(),
                                         {std::to_string(accession)});
  return t.GetRowCount() > 0 ? t.GetIntValue(0) : -1;
}

class SampleStageTest : public ::testing::Test {
 protected:
  SampleStageTest() : root_(true) {}
  void Begin(const std::string& tempDataEdit = "") {
    if (!tempDataEdit.empty()) {
      std::string temp = root_.Read("/home/quvo/etc/TempData.xml");
      temp.insert(temp.rfind("</TempData>"), tempDataEdit);
      root_.Write("/home/quvo/etc/TempData.xml", temp);
    }
    Start(root_);
    // The export goes through the link the network layer gives the store.
    RegisterNetworkHooks();
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '/'));
    widget::WidgetCallBack::add_xml_widget_cb("cancel_sample", SF::CancelMeasure);
    widget::WidgetCallBack::add_xml_widget_cb("print_sample_report", SF::SampleResultPrintCB);
    widget::WidgetCallBack::add_xml_widget_cb("SampleResultHomeCB", SF::SampleResultHomeCB);
    ASSERT_TRUE(Staging()->SetStringNodeValue("PatientInforDB|SampleType", "Arterial"));
    SF::_m_cBloodType = 1;
    SF::_m_bConfirmInfo = true;
    SF::_DynamicUI_Flag = true;
    for (int i = 0; i < 13; ++i) SF::_m_arrQCLockList[i] = SF::_m_arrCaliFailList[i] = 0;
    workflow_.reset(new SF());
    rec_.reset(new quvo_test::MessageRecorder({50, 135, 163, 197, 285, 316}));
  }
  // The record store with its three tables and its report folder.
  void Store() {
    store_.reset(new database::PatientDatDatabase());
    for (const char* t : {"PatientMeasureDB", "PatientCalculateDB"}) ASSERT_EQ(store_->creat_table(t), 0);
    host::MkdirP(kReports, 0700);
  }
  void Results(int cardType) {
    SetSample("CartridgeInformation|Type", std::to_string(cardType));
    const char* values[13] = {"7.400", "90.000", "40.000", "140.000", "4.000", "1.200", "105.000",
                              "5.000", "1.000",  "40.000", "80.000",  "5.000", "25.000"};
    for (int i = 0; i < 13; ++i) SetSample("MeasureResult|" + measure_para[i] + "|Result", values[i]);
    for (const std::string& p : measure_para) SetSample("CalibrateResult|" + p + "|Result", "1");
    for (const std::string& c : calculate_para) SetSample("CalculateResult|" + c + "|Result", "-9999.999");
    SetSample("CalculateResult|HCO3act|Result", "24.000");
  }
  void StoredAccession(const std::string& acc) {
    ASSERT_EQ(objDB.ExecSQL("INSERT INTO PatientMeasureDB (Date, Accession) VALUES (?1, ?2)",
                            {"2025-06-09 08:00:00", acc}),
              0);
  }
  quvo_test::TempRoot root_;
  quvo_test::BoxHook hook_;
  std::unique_ptr<SF> workflow_;
  std::unique_ptr<database::PatientDatDatabase> store_;
  std::unique_ptr<quvo_test::MessageRecorder> rec_;
};

// ---- Live measuring screen ----------------------------------------------------

TEST_F(SampleStageTest, LiveRowsAlternateAndA63ReplacesOnlyItsParameter) {
  InChild([this] {
    Begin();
    SetSample("CartridgeInformation|Type", "5");  // pH, pO2, pCO2, Na, K, Cl, Hct
    Results(5);
    SF::_Measuring_RealTimeResult = 0;
    SF::_LoadMeasuringUI();
    EXPECT_EQ(UIManager::get_cur_ui_file(), kDir + "MeasuringSample.xml");
    widget::QuvoMwBrowser* left = LiveList(0);
    widget::QuvoMwBrowser* right = LiveList(1);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(Rows(left), (std::vector<std::string>{LiveRow("pH", "", ""), LiveRow("pCO2", "", "mmHg"),
                                                    LiveRow("K", "", "mmol/L"), LiveRow("Hct", "", "%")}));
    EXPECT_EQ(Rows(right), (std::vector<std::string>{LiveRow("pO2", "", "mmHg"), LiveRow("Na", "", "mmol/L"),
                                                     LiveRow("Cl", "", "mmol/L")}));
    EXPECT_EQ(left->textsize(), 25);
    EXPECT_EQ(left->has_scrollbar(), 0);
    // Na's value arrives (bit 3).
    Send(63, {0x08, 0x00});
    EXPECT_EQ(LiveList(0), left) << "refreshed in place";
    EXPECT_EQ(Rows(right), (std::vector<std::string>{LiveRow("pO2", "", "mmHg"), LiveRow("Na", "140", "mmol/L"),
                                                     LiveRow("Cl", "", "mmol/L")}));
    EXPECT_EQ(Rows(left)[0], LiveRow("pH", "", ""));
    // 64: every value of the card.
    SetSample("MeasureResult|pH|Result", "7.300");
    Send(64);
    Fl::remove_timeout(SF::SampleInputTimeOutTimer, nullptr);
    EXPECT_EQ(Rows(left)[0], LiveRow("pH", "7.300" + kDown, ""));
    EXPECT_EQ(Rows(right)[0], LiveRow("pO2", "90", "mmHg"));
    EXPECT_EQ(left->size() + right->size(), 7);
    window::win->show();
    quvo_test::Settle();
    quvo_test::SaveScreenshot("sample_live_values");
  });
}

TEST_F(SampleStageTest, LiveMarksAndUprightWithheldValues) {
  InChild([this] {
    Begin();
    Results(8);  // pH, pO2, pCO2
    SF::_Measuring_RealTimeResult = 0xFFFF;
    struct Case {
      const char* value;
      int qcLock;
      int caliFail;
      bool lockoutOn;
      std::string row;
    };
    const Case cases[] = {
        {"6.000", 0, 0, false, LiveRow("pH", "<", "")},  // no arrow below the measuring range
        {"7.300", 0, 0, false, LiveRow("pH", "7.300" + kDown, "")},
        {"7.34999990", 0, 0, false, LiveRow("pH", "7.350", "")},  // the board's float of the 7.35 limit
        {"7.34899998", 0, 0, false, LiveRow("pH", "7.349" + kDown, "")},
        {"7.400", 1, 0, false, LiveRow("pH", "7.400***", "")},
        {"6.000", 1, 0, true, "@c" + Tr("pH") + "\t@cxxx\t@c\t"},
        {"7.400", 0, 1, false, "@c" + Tr("pH") + "\t@c---\t@c\t"},
        {"-9999.999", 0, 0, false, LiveRow("pH", "......", "")},
        {"8.500", 0, 0, false, LiveRow("pH", ">", "")},
    };
    for (const Case& c : cases) {
      SetSample("MeasureResult|pH|Result", c.value);
      SF::_m_arrQCLockList[0] = c.qcLock;
      SF::_m_arrCaliFailList[0] = c.caliFail;
      SetSetting("LiquidLockout|EnableLock", c.lockoutOn ? "1" : "0");
      SF::_LoadMeasuringUI();
      ASSERT_NE(LiveList(0), nullptr);
      EXPECT_EQ(Rows(LiveList(0))[0], c.row) << c.value << " lock " << c.qcLock;
    }
    // Not confirmed yet: only the stage text, no screen.
    SF::_m_bConfirmInfo = false;
    ASSERT_TRUE(UIManager::load_new_ui((kDir + "MainUI.xml").c_str()));
    SF::_LoadMeasuringUI();
    EXPECT_EQ(UIManager::get_cur_ui_file(), kDir + "MainUI.xml");
    // A card without a table row: empty lists.
    SF::_m_bConfirmInfo = true;
    SetSample("CartridgeInformation|Type", "0");
    SF::_LoadMeasuringUI();
    EXPECT_EQ(UIManager::get_cur_ui_file(), kDir + "MeasuringSample.xml");
    EXPECT_EQ(LiveList(0)->size() + LiveList(1)->size(), 0);
  });
}

// The patient tab a run shows has one layout, whichever way the run before
// left its live measuring screen (by its results, or by an error or a
// cancel): labels in the language's face, FiO2 as written and the
// temperature's unit drawn beside its field.
TEST_F(SampleStageTest, PatientTabHasOneLayoutWhateverTheRunBeforeLeft) {
  InChild([this] {
    Begin();
    YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->SetDefaultFont(YOZ::FONT_YAHEI);
    const int face = YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetFont(YOZ::FONT_YAHEI);
    Switch({"Temperature", "FIO2"});
    widget::WidgetCallBack::add_xml_widget_cb("InputPatientInfo", PatientInfoEdit::InputPatientInfo);
    struct Look {
      int font = -1, size = -1, unitFont = -1;
      std::string fio2, unit;
      bool inked = false;
    };
    auto look = [&](const std::string& name) {
      Look l;
      if (!UIManager::load_new_ui((kDir + "InputPatientInfo.xml").c_str())) return l;
      Fl_Widget* fio2 = Field("FIO2");
      Fl_Widget* unit = After("Temperature", 1);
      if (fio2 == nullptr || unit == nullptr) return l;
      l.font = fio2->labelfont();
      l.size = fio2->labelsize();
      l.fio2 = fio2->label() ? fio2->label() : "";
      l.unitFont = unit->labelfont();
      l.unit = unit->label() ? unit->label() : "";
      window::win->show();
      quvo_test::Settle();
      // The unit's box holds ink: its words were drawn, not a blank glyph.
      quvo_test::ScreenPixels px;
      if (px.Load(quvo_test::SaveScreenshot(name))) {
        for (int y = unit->y(); y < unit->y() + unit->h() && !l.inked; ++y)
          for (int x = unit->x(); x < unit->x() + unit->w() && !l.inked; ++x) {
            const unsigned int c = px.At(x, y);
            l.inked = ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 300;
          }
      }
      return l;
    };
    const Look fresh = look("patient_tab_fresh");
    EXPECT_EQ(fresh.font, face);
    EXPECT_EQ(fresh.fio2, "FiO2");
    EXPECT_EQ(fresh.unit, Tr("UnitC"));
    EXPECT_EQ(fresh.unit, "\xC2\xB0" "C");
    EXPECT_TRUE(fresh.inked) << "no unit drawn beside Temperature";
    // A run that reached the live screen and ended there, without results.
    Results(5);
    SF::_LoadMeasuringUI();
    ASSERT_EQ(UIManager::get_cur_ui_file(), kDir + "MeasuringSample.xml");
    const Look after = look("patient_tab_after_a_cancelled_run");
    EXPECT_EQ(after.font, fresh.font);
    EXPECT_EQ(after.size, fresh.size);
    EXPECT_EQ(after.unitFont, fresh.unitFont);
    EXPECT_EQ(after.fio2, fresh.fio2);
    EXPECT_EQ(after.unit, fresh.unit);
    EXPECT_TRUE(after.inked);
  });
}

// ---- Result stage ---------------------------------------------------------------

TEST_F(SampleStageTest, ResultStageListsNumbersStoresAndHandsOn) {
  InChild([this] {
    // A data document without the simulator date: no check is asked for.
    std::string temp = root_.Read("/home/quvo/etc/TempData.xml");
    const size_t from = temp.find("<InterSimulatorDB>");
    ASSERT_NE(from, std::string::npos);
    const std::string end = "</InterSimulatorDB>";
    temp.erase(from, temp.find(end, from) + end.size() - from);
    root_.Write("/home/quvo/etc/TempData.xml", temp);
    Begin();
    Store();
    Results(8);
    measure_start_time = "2025-06-10 09:58:00";
    ASSERT_TRUE(UIManager::load_new_ui((kDir + "MainUI.xml").c_str()));
    Send(65);
    EXPECT_EQ(UIManager::get_cur_ui_file(), kDir + "SampleResult.xml");
    ASSERT_NE(SF::_m_pTest, nullptr);
    ASSERT_NE(SF::_m_pBrowserCalibrate, nullptr);
    EXPECT_EQ(Rows(SF::_m_pTest)[0], Tr("BloodGasValue") + "\t\t\t\t\t");
    EXPECT_EQ(Rows(SF::_m_pBrowserCalibrate).size(), 3u);
    // New instrument: accession 1, counter 2.
    EXPECT_EQ(Staged("PatientMeasureDB|Accession"), "1");
    EXPECT_EQ(Staged("PatientInforDB|Accession"), "1");
    EXPECT_EQ(Staged("PatientCalculateDB|Accession"), "1");
    EXPECT_EQ(SampleText("Accession|Sample"), "2");
    for (const char* t : {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"}) EXPECT_EQ(Rows(t, 1), 1) << t;
    YOZ::CSqlite3Table m = objDB.QuerySQL("SELECT Date, pHResult, pHLock, LotIDPf FROM PatientMeasureDB WHERE Accession = '1'");
    ASSERT_EQ(m.GetRowCount(), 1);
    EXPECT_STREQ(m.GetStringValue(0), "2025-06-10 09:58:00");
    EXPECT_STREQ(m.GetStringValue(1), "7.400");
    EXPECT_STREQ(m.GetStringValue(2), "0");
    // The store writes the reports plain; they are compressed when exported.
    EXPECT_TRUE(host::Exists(kReports + "SampleReport_1.xml"));
    EXPECT_TRUE(host::Exists(kReports + "PatientInforReport_1.xml"));
    EXPECT_EQ(SampleText("RemoteCloudInfo|CurrentProceduce"), "Unkown");
    quvo_test::WaitFor([] { return false; }, 100);
    EXPECT_EQ(rec_->Joined(), "163, 197, 316{53 61 6D 70 6C 65 00}") << "no 135 without the simulator date; export off";
    window::win->show();
    quvo_test::Settle();
    quvo_test::SaveScreenshot("sample_result_screen");
    // The next sample takes the next number.
    rec_->Clear();
    Send(65);
    EXPECT_EQ(Staged("PatientMeasureDB|Accession"), "2");
    EXPECT_EQ(SampleText("Accession|Sample"), "3");
    EXPECT_EQ(Rows("PatientMeasureDB", 2), 1);
  });
}

// The status bar's card line says what is true: "take it out" while the
// result's card is in, the pack's state again once it is out, whichever of the
// result and the card's removal (the board link writes "CardInsert" 0, then
// posts 214) comes first.
TEST_F(SampleStageTest, TheCardHintStaysOnlyWhileTheCardIsIn) {
  InChild([this] {
    Begin();
    Store();
    Results(8);
    SetSample("CalibrationInformation|RemainTimesOpen", "9");
    SetSample("CalibrationInformation|RemainDaysOpen", "2881");
    SetSample("CaliOutAbnormal", "0");
    widget::StatusUI bar(0, 430, 800, 50);
    auto info = [] {
      const char* label = widget::StatusUI::_infor->label();
      return std::string(label != nullptr ? label : "");
    };
    auto cardOut = [] {
      SetSample("CardInsert", "0");
      Send(214);
    };
    const std::string pack = Tr("CalibrationRemainTimes") + ":9 " + Tr("CalibrationRemainDay") + ":3";
    const struct {
      const char* what;
      bool inAtResult;
    } cases[] = {{"taken out on the result screen", true}, {"taken out before the result", false}};
    for (const auto& c : cases) {
      SetSample("CardInsert", "1");
      Send(162);
      ASSERT_EQ(info(), Tr("DisableCardOut")) << c.what;
      ASSERT_TRUE(UIManager::load_new_ui((kDir + "MainUI.xml").c_str()));
      if (!c.inAtResult) cardOut();
      Send(65);
      ASSERT_EQ(UIManager::get_cur_ui_file(), kDir + "SampleResult.xml");
      quvo_test::WaitFor([] { return false; }, 50);
      if (c.inAtResult) {
        EXPECT_EQ(info(), Tr("EnableCardOut")) << c.what;
        window::win->show();
        quvo_test::Settle();
        quvo_test::SaveScreenshot("sample_result_card_in_status_bar");
        cardOut();
        quvo_test::WaitFor([] { return false; }, 50);
      }
      EXPECT_EQ(info(), pack) << c.what;
    }
    window::win->show();
    bar.redraw();
    quvo_test::Settle();
    quvo_test::SaveScreenshot("sample_result_card_out_status_bar");
  });
}

// A group heading stands in the result list's first column: in every
// language it fits that column in the list's own font and size.
TEST_F(SampleStageTest, GroupHeadingsFitTheFirstColumnInEveryLanguage) {
  InChild([this] {
    Begin();
    Store();
    Results(1);
    SF::_LoadResultUI(nullptr, nullptr);
    ASSERT_NE(SF::_m_pTest, nullptr);
    const int column = function::width_test[0];
    std::string over;
    for (const char* lang : {"En", "Ch", "French", "German", "Italian", "Russian", "Spanish", "Portuguese", "Turkish",
                             "Polish"}) {
      ASSERT_TRUE(YOZ::CLanguageManager::LoadString(std::string("/home/quvo/etc/") + lang + ".xml", "", '/'));
      fl_font(SF::_m_pTest->textfont(), SF::_m_pTest->textsize());
      for (const char* id : {"BloodGasValue", "OxygenValue", "ElectronicValue", "MetabliteValue",
                             "TemperatureFixValue", "AcidStatus"}) {
        const int w = static_cast<int>(fl_width(Tr(id).c_str()));
        if (w > column - 4) over += std::string(lang) + " " + id + " (" + std::to_string(w) + "px); ";
      }
    }
    EXPECT_EQ(over, "");
  });
}

// Automatic printing: the report is composed after the numbering, so the
// printed sample carries the accession it is stored under.
TEST_F(SampleStageTest, AutomaticPrintCarriesTheStoredAccession) {
  InChild([this] {
    Begin();
    Store();
    Results(8);
    quvo_test::TestPrinter* printer = quvo_test::StartTestPrinters().thermal;
    MxPrinterSetType(0);
    SetSetting("Printer|AutoPrint", "1");
    SetSample("Accession|Sample", "4711");
    quvo_test::MessageRecorder done{YOZ::MSG_PRINT_FINISHED};
    printer->Reset();
    printer->HoldNextStatus();
    SF::_LoadResultUI(nullptr, nullptr);
    ASSERT_TRUE(printer->WaitHeld());
    printer->Release();
    ASSERT_TRUE(quvo_test::WaitFor([&] { return done.Count() >= 1 && MxCheckTaskEmpty(); }));
    std::vector<std::string> texts;
    for (const std::string& r : printer->Received())
      if (r.compare(0, 7, "render:") == 0) texts.push_back(r.substr(7));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("4711"), std::string::npos) << texts[0];
    EXPECT_EQ(Rows("PatientMeasureDB", 4711), 1);
    EXPECT_TRUE(hook_.boxes().empty());
  });
}

TEST_F(SampleStageTest, NumberingMovesPastTheHighestStoredAccession) {
  InChild([this] {
    Begin();
    Store();
    Results(8);
    struct Case {
      const char* counter;
      std::vector<std::string> stored;
      int accession;
    };
    const Case cases[] = {
        {"5", {"9"}, 10},         // the store is ahead: past its highest
        {"12", {"9"}, 12},        // the counter is ahead
        {"1", {"9", "10"}, 11},   // ordered as numbers, not as texts
        {"1", {"12abc"}, 13},     // a stored text counts by its leading digits
    };
    for (const Case& c : cases) {
      ASSERT_EQ(objDB.ExecSQL("DELETE FROM PatientMeasureDB"), 0);
      for (const std::string& s : c.stored) StoredAccession(s);
      SetSample("Accession|Sample", c.counter);
      SF::_LoadResultUI(nullptr, nullptr);
      EXPECT_EQ(Staged("PatientMeasureDB|Accession"), std::to_string(c.accession)) << c.counter;
      EXPECT_EQ(SampleText("Accession|Sample"), std::to_string(c.accession + 1)) << c.counter;
      EXPECT_EQ(Rows("PatientMeasureDB", c.accession), 1) << c.counter;
    }
  });
}

TEST_F(SampleStageTest, SimulatorCheckIsDueWhenItsDateIsNotToday) {
  InChild([this] {
    Begin();
    ASSERT_TRUE(Staging()->SetStringNodeValue("InterSimulatorDB|Date", "2025-06-09 08:00:00"));
    Store();
    Results(8);
    SF::_LoadResultUI(nullptr, nullptr);
    quvo_test::WaitFor([] { return false; }, 100);
    EXPECT_EQ(rec_->Joined(), "163, 135, 197, 316{53 61 6D 70 6C 65 00}");
    // Every later sample asks again while the date stays.
    SF::_LoadResultUI(nullptr, nullptr);
    quvo_test::WaitFor([] { return false; }, 100);
    EXPECT_EQ(rec_->Count(135), 2);
    // Today's date (the clock stands at 2025-06-10 10:00): not due.
    ASSERT_TRUE(Staging()->SetStringNodeValue("InterSimulatorDB|Date", "2025-06-10 07:00:00"));
    SF::_LoadResultUI(nullptr, nullptr);
    quvo_test::WaitFor([] { return false; }, 100);
    EXPECT_EQ(rec_->Count(135), 2);
  });
}

TEST_F(SampleStageTest, ScreenWithoutItsListsEndsTheStageUnstored) {
  InChild([this] {
    Begin();
    Store();
    Results(8);
    root_.Write(kDir + "SampleResult.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<application><R type=\"window\" x=\"0\" y=\"0\" "
                "width=\"800\" height=\"430\"><T type=\"box\" text=\"SampleResultTitle\" x=\"0\" y=\"0\" "
                "width=\"800\" height=\"50\"/></R></application>\n");
    SetSample("Accession|Sample", "4");
    SF::_LoadResultUI(nullptr, nullptr);
    quvo_test::WaitFor([] { return false; }, 100);
    EXPECT_EQ(rec_->Joined(), "163");
    EXPECT_EQ(SampleText("Accession|Sample"), "4");
    EXPECT_EQ(Rows("PatientMeasureDB", 4), 0);
    EXPECT_EQ(SF::_m_pTest, nullptr);
  });
}

// A result the record store cannot take (a flash that refuses writes) is
// said to be unstored; it stays on its screen, printable; its accession goes
// to the next stored run and its sample ID to none.
TEST_F(SampleStageTest, AResultThatCannotBeStoredSaysSoAndSpendsNoNumber) {
  InChild([this] {
    Begin();
    Store();
    Results(8);
    ASSERT_TRUE(Settings()->SetCurOptIndex("Communications|Export", 0));
    NetConfig::Net_DM_OK = 1;
    const std::string id = database::PatientDatDatabase::Get_Current_SampleID();
    ASSERT_TRUE(Staging()->SetStringNodeValue("PatientInforDB|SampleID|Result", id));
    SetSample("Accession|Sample", "7");
    hook_.ScreenshotEach("sample_result_not_stored");
    host::fault::Arm("record-write", 1, 1000);
    SF::_LoadResultUI(nullptr, nullptr);
    host::fault::Clear();
    ASSERT_EQ(hook_.boxes().size(), 1u);
    EXPECT_EQ(hook_.boxes()[0].text, Tr("ResultNotStored"));
    EXPECT_EQ(UIManager::get_cur_ui_file(), kDir + "SampleResult.xml");
    ASSERT_NE(SF::_m_pTest, nullptr);
    EXPECT_EQ(Rows(SF::_m_pTest)[0], Tr("BloodGasValue") + "\t\t\t\t\t");
    for (const char* t : {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"}) EXPECT_EQ(Rows(t, 7), 0) << t;
    EXPECT_FALSE(host::Exists(kReports + "SampleReport_7.xml"));
    EXPECT_EQ(SampleText("Accession|Sample"), "7") << "no number spent";
    quvo_test::WaitFor([] { return false; }, 100);
    EXPECT_EQ(rec_->Count(285), 0) << "no record to export";
    EXPECT_EQ(rec_->Count(197), 1);
    // The next run's proposed sample ID is another one; a typed one is taken.
    EXPECT_NE(database::PatientDatDatabase::Get_Current_SampleID(), id);
    EXPECT_EQ(database::PatientDatDatabase::JudgeSampleIDExsit(id), 1);
    // The next result that is stored takes the number.
    ASSERT_TRUE(Settings()->SetCurOptIndex("Communications|Export", 1));
    ASSERT_TRUE(Staging()->SetStringNodeValue("PatientInforDB|SampleID|Result",
                                              database::PatientDatDatabase::Get_Current_SampleID()));
    hook_.Clear();
    SF::_LoadResultUI(nullptr, nullptr);
    EXPECT_TRUE(hook_.boxes().empty());
    EXPECT_EQ(Rows("PatientMeasureDB", 7), 1);
    EXPECT_EQ(SampleText("Accession|Sample"), "8");
    YOZ::CSqlite3Table ids = objDB.QuerySQL("SELECT SampleIDResult FROM PatientInforDB");
    ASSERT_EQ(ids.GetRowCount(), 1);
    EXPECT_NE(ids.GetStringValue(0), id);
  });
}

// The export box sees the stored rows: the hook runs while the box is up.
int g_rowsWhenBoxShown = -1;
std::string g_boxText;
int g_boxKind = -1;
int CountRowsAtBox(const WarningWidget::BoxRecord& box, void*) {
  g_rowsWhenBoxShown = Rows("PatientMeasureDB", 1);
  g_boxText = box.text;
  g_boxKind = box.kind;
  return 1;
}

TEST_F(SampleStageTest, ExportWithTheLinkDownWarnsAfterStoring) {
  InChild([this] {
    Begin();
    Store();
    Results(8);
    ASSERT_TRUE(Settings()->SetCurOptIndex("Communications|Export", 0));
    NetConfig::Net_DM_OK = 0;
    WarningWidget::SetAnswerHook(CountRowsAtBox, nullptr);
    SF::_LoadResultUI(nullptr, nullptr);
    WarningWidget::SetAnswerHook(nullptr, nullptr);
    EXPECT_EQ(g_boxText, Tr("NetSetErr"));
    EXPECT_EQ(g_boxKind, 2);
    EXPECT_EQ(g_rowsWhenBoxShown, 1);
    quvo_test::WaitFor([] { return false; }, 100);
    EXPECT_EQ(rec_->Count(285), 0);
    EXPECT_EQ(rec_->Count(197), 1);
  });
}

TEST_F(SampleStageTest, ExportWithTheLinkUpSendsTheSampleToTheDataManager) {
  InChild([this] {
    Begin();
    Store();
    Results(8);
    quvo_test::DmServer server(quvo_test::DmServer::kFileReceiver);
    ASSERT_TRUE(server.Listening());
    for (const char* o : {"Communications|port", "Communications|mode", "Communications|format"})
      ASSERT_TRUE(Settings()->SetCurOptIndex(o, 0));
    const char* ip[4] = {"127", "0", "0", "1"};
    for (int i = 0; i < 4; ++i) SetSetting("Net|DMIP|IP" + std::to_string(i + 1), ip[i]);
    SetSetting("Net|DMIP|Port", std::to_string(server.Port()));
    ASSERT_TRUE(Settings()->SetCurOptIndex("Communications|Export", 0));
    database::DataAbstract::SetTransferWaits(1, 1);
    ui::DatabaseUI::PDDB = store_.get();
    NetThread* net = new NetThread();  // lives until the child ends, as on the instrument
    net->StartThread();
    NetConfig::Net_DM_OK = 1;
    SetSample("Accession|Sample", "57");
    SF::_LoadResultUI(nullptr, nullptr);
    EXPECT_TRUE(WaitingWidget::TimeoutArmed());
    ASSERT_TRUE(quvo_test::WaitFor([&] { return rec_->Count(285) == 1; }));
    for (const quvo_test::Posted& m : rec_->Messages())
      if (m.id == 285) {
        EXPECT_EQ(m.payload, std::string("0,57\0", 5));
      }
    EXPECT_LT(IndexOf(rec_->Ids(), 197), IndexOf(rec_->Ids(), 285)) << "stored before it is sent";
    // The network thread sends the stored sample's report files and ends the wait.
    ASSERT_TRUE(quvo_test::WaitFor([&] { return server.Files().size() == 1; }, 10000));
    EXPECT_FALSE(server.Files()[0].empty());
    EXPECT_TRUE(quvo_test::WaitFor([] { return !WaitingWidget::TimeoutArmed(); }, 5000));
  });
}

// The measuring-board module on the root's port with the simulated board on
// its pty; the test stands in only for the barcode scanner.
class SimulatedBoard {
 public:
  explicit SimulatedBoard(const boardsim::Scenario& run) : scanner_({228}) {
    quvo_test::StartBusAndDevices();
    EXPECT_TRUE(sim_.Open("/dev/ttyS1"));
    sim_.SetScenario(run);
    module_ = new device::analog::AnalogBoardModule(16384);
    EXPECT_TRUE(module_->FdOpen());
    _fd_device->AddFd(*module_, 0);
    sim_.Start();
  }
  ~SimulatedBoard() {
    _fd_device->RemoveFd(*module_);
    for (int i = 0; i < 20; ++i) {
      YOZ::CYozMessageCenter::DispatchPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    sim_.Stop();
  }
  // The scan button's request, then the toolkit's loop and the bus until done().
  template <typename F>
  bool Run(F done, int seconds = 30) {
    const char start = 0x01;
    YOZ::CYozMessageCenter::SendMessage(177, 1, const_cast<char*>(&start));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      YOZ::CYozMessageCenter::DispatchPending();
      if (!scanned_ && scanner_.Count(228) > 0) {
        SetSample("CartridgeInformation|Barcode", std::string(227, '4') + "7");
        YOZ::CYozMessageCenter::SendMessage(232, 1, const_cast<char*>(&start));
        scanned_ = true;
      }
      Fl::wait(0.01);
    }
    return done();
  }
  boardsim::BoardSim& sim() { return sim_; }

  static boardsim::Scenario PatientRun() { return boardsim::scenario::PatientRun(); }

 private:
  boardsim::BoardSim sim_;
  device::analog::AnalogBoardModule* module_ = nullptr;
  quvo_test::MessageRecorder scanner_;
  bool scanned_ = false;
};

void ReadyPack() {
  SetSample("CalibrationInformation|RemainTimesOpen", "10");
  SetSample("CalibrationInformation|RemainDays", "30");
  SetSample("CalibrationInformation|RemainDaysOpen", "2881");
}

// ---- Screens replaced during a run -------------------------------------------

// True when w is the screen window or inside it; compares addresses only, so
// a pointer to a freed widget is safely "not on the screen".
bool OnScreen(const void* w) {
  std::vector<Fl_Widget*> todo;
  if (window::win != nullptr) todo.push_back(window::win);
  while (!todo.empty()) {
    Fl_Widget* at = todo.back();
    todo.pop_back();
    if (at == w) return true;
    if (Fl_Group* g = at->as_group())
      for (int i = 0; i < g->children(); ++i) todo.push_back(g->child(i));
  }
  return false;
}

// Every widget the workflow keeps is on the screen in front, or null.
std::string KeptOffScreen() {
  std::string off;
  auto check = [&off](const char* name, const void* w) {  // the address only
    if (w != nullptr && !OnScreen(w)) off += std::string(off.empty() ? "" : ", ") + name;
  };
  check("calibration count-down", function::_SampleCalibra_Label);
  check("measure count-down", function::_SampleMeasure_Label);
  check("result list", SF::_m_pTest);
  check("calibration list", SF::_m_pBrowserCalibrate);
  return off;
}

Fl_Widget* ConfirmButton() {
  if (window::win == nullptr) return nullptr;
  for (int i = 0; i < window::win->children(); ++i)
    if (window::win->child(i)->callback() == SF::SampleConfirmInfoCB) return window::win->child(i);
  return nullptr;
}

// A simulated run with the patient screen up: the screen switcher handles
// the posted screens, as on the instrument.
class ReplacedScreensTest : public SampleStageTest {
 protected:
  void Run(const std::function<void(int elapsedMs)>& step) {
    Begin();
    // One root for the whole table of cases: each starts with empty tables.
    for (const char* t : {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"})
      objDB.ExecSQL((std::string("DROP TABLE IF EXISTS ") + t).c_str());
    Store();
    Switch({"Temperature"});
    ReadyPack();
    SetSample("Accession|Sample", "41");
    SF::_m_bConfirmInfo = false;
    widget::WidgetCallBack::add_xml_widget_cb("InputPatientInfo", PatientInfoEdit::InputPatientInfo);
    widget::WidgetCallBack::add_xml_widget_cb("SampleConfirmInfoCB", SF::SampleConfirmInfoCB);
    UIManager screens;
    quvo_test::MessageRecorder stages({58, 65, 197});
    SimulatedBoard board(boardsim::scenario::Interactive(20));
    std::chrono::steady_clock::time_point scanned{};
    std::string off;
    const bool done = board.Run([&] {
      if (stages.Count(58) > 0 && scanned == std::chrono::steady_clock::time_point{})
        scanned = std::chrono::steady_clock::now();
      if (scanned != std::chrono::steady_clock::time_point{})
        step(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - scanned).count()));
      if (off.empty()) off = KeptOffScreen();
      return stages.Count(197) > 0;
    }, 60);
    EXPECT_TRUE(done) << stages.Joined();
    EXPECT_EQ(off, "") << "kept after its screen went";
    EXPECT_EQ(UIManager::get_cur_ui_file(), kDir + "SampleResult.xml");
    EXPECT_EQ(Rows("PatientMeasureDB", 41), 1);
  }
};

// Confirm tapped on the patient screen at moments from the card to the end
// of the calibration (and after): the run goes on to its stored result, and
// no count-down ever draws on a screen that is gone.
TEST_F(ReplacedScreensTest, ConfirmAtAnyMomentOfTheCalibration) {
  for (int at : {200, 600, 1000, 1500, 2000, 2700, 3500, 5000}) {
    SCOPED_TRACE(at);
    InChild([&] {
      bool tapped = false;
      Run([&](int ms) {
        if (tapped || ms < at) return;
        if (Fl_Widget* confirm = ConfirmButton()) {
          confirm->do_callback();
          tapped = true;
        }
      });
      EXPECT_TRUE(SF::_m_bConfirmInfo);
    });
  }
}

// Another screen put up at each stage of a confirmed run (as the status bar,
// a box or a late message may): whatever screen the workflow then builds, no
// widget of a replaced screen is kept.
TEST_F(ReplacedScreensTest, AnyScreenChangeDuringARun) {
  for (int stage : {59, 60, 61, 62, 63, 64}) {
    SCOPED_TRACE(stage);
    InChild([&] {
      quvo_test::MessageRecorder seen({stage});
      bool confirmed = false, changed = false;
      Run([&](int) {
        if (!confirmed) {
          if (Fl_Widget* confirm = ConfirmButton()) {
            confirm->do_callback();
            confirmed = true;
          }
        }
        if (confirmed && !changed && seen.Count(stage) > 0) {
          const std::string other = kDir + "MainUI.xml";
          YOZ::CYozMessageCenter::SendMessage(50, static_cast<unsigned int>(other.size() + 1), other.c_str());
          changed = true;
        }
      });
      EXPECT_TRUE(changed);
    });
  }
}

// ---- The patient stage to the stored record -----------------------------------

// Samples run by their stage messages in one process: 58 puts the patient
// screen up through the screen switcher, the test fills the tab (or leaves
// it) and confirms (or not), and 65 stores the sample.
class PatientToRecordTest : public SampleStageTest {
 protected:
  void Begin(const std::vector<std::string>& fields) {
    SampleStageTest::Begin();
    // One root for a table of cases: each starts with empty tables.
    for (const char* t : {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"})
      objDB.ExecSQL((std::string("DROP TABLE IF EXISTS ") + t).c_str());
    Store();
    Switch(fields);
    Operator("op1");
    SF::_m_bConfirmInfo = false;
    widget::WidgetCallBack::add_xml_widget_cb("InputPatientInfo", PatientInfoEdit::InputPatientInfo);
    widget::WidgetCallBack::add_xml_widget_cb("SampleConfirmInfoCB", SF::SampleConfirmInfoCB);
    screens_.reset(new UIManager());
  }
  // One sample under accession: fill(tab) with the tab built (null when the
  // screen holds none), then the confirm button when confirm is true.
  void Run(int accession, const std::function<void(PIW*)>& fill, bool confirm) {
    SetSample("Accession|Sample", std::to_string(accession));
    Results(8);
    Send(58);
    ASSERT_TRUE(quvo_test::bus::PumpWithin(
        [] { return UIManager::get_cur_ui_file() == kDir + "InputPatientInfo.xml"; }, 5000));
    PIW* tab = window::win->children() > 1 ? dynamic_cast<PIW*>(window::win->child(1)) : nullptr;
    if (fill) fill(tab);
    if (confirm) SF::SampleConfirmInfoCB(ConfirmButton(), nullptr);
    measure_start_time = "2025-06-10 09:5" + std::to_string(accession % 10) + ":00";
    Send(65);
    ASSERT_EQ(Rows("PatientMeasureDB", accession), 1);
  }
  static std::string Stored(const std::string& table, const std::string& column, int accession) {
    YOZ::CSqlite3Table t = objDB.QuerySQL(
        ("SELECT " + column + " FROM " + table + " WHERE Accession = ?1").c_str(), {std::to_string(accession)});
    if (t.GetRowCount() < 1) return "<no row>";
    t.GoRow(0);
    return t.GetStringValue(0) != nullptr ? t.GetStringValue(0) : "<null>";
  }
  std::unique_ptr<UIManager> screens_;
};

// Two samples in one process; the second's patient ID is a text the staging
// document refuses (bytes that are no UTF-8, as a field can hold them past
// its check), and a third comes on a patient screen that builds no tab. No
// sample is stored under the patient or sample ID of the one before it: the
// refused field is empty, the screen without a tab gives "NUL", and each
// keeps its own results.
TEST_F(PatientToRecordTest, NoSampleIsStoredUnderTheIdentityOfTheOneBefore) {
  InChild([this] {
    Begin({"PatientID", "SampleID"});
    Run(201, [](PIW* tab) {
      ASSERT_NE(tab, nullptr);
      Field<widget::MwInput>("PatientID")->value("Rex42");
    }, true);
    EXPECT_EQ(Stored("PatientInforDB", "PatientIDResult", 201), "Rex42");
    EXPECT_EQ(Stored("PatientMeasureDB", "PatientID", 201), "Rex42");
    const std::string first = Stored("PatientInforDB", "SampleIDResult", 201);
    EXPECT_EQ(first, "20250610001");

    Run(202, [](PIW* tab) {
      ASSERT_NE(tab, nullptr);
      Field<widget::MwInput>("PatientID")->value("Rex\xFF" "43");
    }, true);
    EXPECT_EQ(Stored("PatientInforDB", "PatientIDResult", 202), "");
    EXPECT_EQ(Stored("PatientMeasureDB", "PatientID", 202), "");
    EXPECT_EQ(Stored("PatientInforDB", "SampleIDResult", 202), "20250610002");
    EXPECT_EQ(Stored("PatientMeasureDB", "pHResult", 202), "7.400") << "the results are kept";

    // A screen file whose tab element is gone: nothing restages the patient.
    std::string screen = root_.Read(kDir + "InputPatientInfo.xml");
    const size_t at = screen.find("<InputPatientInfo ");
    ASSERT_NE(at, std::string::npos);
    screen.erase(at, screen.find("/>", at) + 2 - at);
    root_.Write(kDir + "InputPatientInfo.xml", screen);
    Staging()->SetStringNodeValue("PatientInforDB|PatientID|Result", "Rex42");
    Run(203, [](PIW* tab) { EXPECT_EQ(tab, nullptr); }, true);
    for (const char* f : {"PatientIDResult", "SampleIDResult", "OperatorIDResult"})
      EXPECT_EQ(Stored("PatientInforDB", f, 203), "NUL") << f;
    EXPECT_EQ(Stored("PatientMeasureDB", "PatientID", 203), "NUL");
    EXPECT_EQ(Stored("PatientInforDB", "PatientIDResult", 201), "Rex42") << "the first sample keeps its own";
  });
}

// What the patient form shows is what the record gets: a run nobody confirms
// is stored with the animal the form showed (the list's first option, Dog)
// and judged against the dog's ranges, not as no animal against the general
// ones; a run confirmed with Cat gets the cat's.
TEST_F(PatientToRecordTest, TheAnimalTheFormShowsIsStoredAndJudged) {
  struct Case {
    const char* what;
    int option;  // -1: never confirmed
    const char* animal;
    const char* ph[2];
    const char* hct[2];
  } cases[] = {
      {"never confirmed", -1, "Dog", {"7.360", "7.440"}, {"37", "55"}},
      {"confirmed with Cat", 1, "Cat", {"7.310", "7.460"}, {"30", "45"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InChild([this, &c] {
      Begin({"PatientID", "AnimalType"});
      Run(301, [&c](PIW* tab) {
        ASSERT_NE(tab, nullptr);
        widget::MwComboList* animal = Field<widget::MwComboList>("AnimalType");
        ASSERT_NE(animal, nullptr);
        EXPECT_EQ(animal->get_string(animal->get_index()), Tr("Dog")) << "the form shows";
        if (c.option >= 0) animal->set_index(c.option);
      }, c.option >= 0);
      EXPECT_EQ(Stored("PatientInforDB", "AnimalTypeResult", 301), c.animal);
      EXPECT_EQ(Stored("PatientMeasureDB", "pHReferLow", 301), c.ph[0]);
      EXPECT_EQ(Stored("PatientMeasureDB", "pHReferHigh", 301), c.ph[1]);
      EXPECT_EQ(Stored("PatientMeasureDB", "HctReferLow", 301), c.hct[0]);
      EXPECT_EQ(Stored("PatientMeasureDB", "HctReferHigh", 301), c.hct[1]);
    });
  }
}

// The whole road on the GUI side: the simulated board plays a patient run and
// the workflow answers every stage itself. The run ends stored under the new
// accession.
TEST_F(SampleStageTest, SimulatedPatientRunEndsStoredUnderTheNextAccession) {
  InChild([this] {
    Begin();
    Store();
    Switch({});  // no patient field: the data count as confirmed at once
    ReadyPack();
    SetSample("Accession|Sample", "41");
    quvo_test::MessageRecorder stages({55, 56, 57, 58, 59, 60, 61, 62, 64, 65, 67, 68, 184, 197});
    SimulatedBoard board(SimulatedBoard::PatientRun());
    ASSERT_TRUE(board.Run([&] { return stages.Count(197) > 0; })) << stages.Joined();
    std::vector<int> ids;
    for (int id : stages.Ids())
      if (id != 63) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{55, 56, 57, 58, 59, 60, 67, 61, 62, 68, 64, 184, 65, 197}));
    EXPECT_TRUE(hook_.boxes().empty()) << (hook_.boxes().empty() ? "" : hook_.boxes()[0].text);
    EXPECT_FALSE(SF::_m_bCalibrateFail.load());
    for (int i = 0; i < 12; ++i) EXPECT_EQ(SF::_m_arrCaliFailList[i], 0) << i;
    EXPECT_EQ(UIManager::get_cur_ui_file(), kDir + "SampleResult.xml");
    EXPECT_EQ(Staged("PatientMeasureDB|Accession"), "41");
    EXPECT_EQ(SampleText("Accession|Sample"), "42");
    for (const char* t : {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"}) EXPECT_EQ(Rows(t, 41), 1) << t;
    YOZ::CSqlite3Table m = objDB.QuerySQL("SELECT pHResult, pO2Lock FROM PatientMeasureDB WHERE Accession = '41'");
    ASSERT_EQ(m.GetRowCount(), 1);
    EXPECT_EQ(std::string(m.GetStringValue(0)), SampleText("MeasureResult|pH|Result")) << "stored as the board gave it";
    EXPECT_EQ(SampleText("MeasureResult|pO2|Result"), "-9999.999");
    EXPECT_STREQ(m.GetStringValue(1), "5") << "no result";
    EXPECT_TRUE(host::Exists(kReports + "SampleReport_41.xml"));
    EXPECT_TRUE(board.sim().WaitAcknowledged(3000)) << board.sim().AckProblems();
  });
}

// A card whose calibration fails in every parameter: the workflow ends the
// run, and the operator's OK has the board eject the sample. While the box
// tells to take the card out, the status bar under it says the same.
TEST_F(SampleStageTest, SimulatedFailedCalibrationEndsTheRunAndEjectsTheSample) {
  InChild([this] {
    Begin();
    Store();
    Switch({});
    ReadyPack();
    widget::StatusUI bar(0, 430, 800, 50);
    std::string barAtBox = "<no box>";
    hook_.WhileUp([&](const quvo_test::BoxHook::Record&) {
      YOZ::CYozMessageCenter::DispatchPending();
      const char* label = widget::StatusUI::_infor->label();
      barAtBox = label != nullptr ? label : "";
      for (int i = 0; i < 5; ++i) {
        Fl::flush();
        Fl::check();
      }
      quvo_test::SaveScreenshot("sample_calibration_failed_status_bar");
    });
    boardsim::Scenario run = SimulatedBoard::PatientRun();
    for (boardsim::Rule& r : run.rules) {
      if (r.code == 0x05) {
        r.reports = {boardsim::Report(0xEC, boardsim::U16LE(0) + boardsim::Bytes({3})),
                     boardsim::Report(0xEA, boardsim::scenario::MeasureSettingsData()),
                     boardsim::Report(0x82, std::string(13, '\x02'))};
      }
    }
    quvo_test::MessageRecorder stages({50, 54, 65, 67, 166, 192, 201});
    SimulatedBoard board(run);
    ASSERT_TRUE(board.Run([&] { return stages.Count(54) > 0; })) << stages.Joined();
    ASSERT_EQ(hook_.boxes().size(), 1u);
    EXPECT_EQ(hook_.boxes()[0].text, Tr("CaliParaAllFail") + "\n" + Tr("RemoveSample"));
    hook_.WhileUp(nullptr);
    EXPECT_EQ(barAtBox, Tr("RemoveSample"));
    // (The workflow handles 67 before this recorder hears of it.)
    EXPECT_EQ(stages.Count(67), 1);
    std::vector<int> ids;
    for (int id : stages.Ids())
      if (id != 50 && id != 67) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{201, 192, 166, 54}));
    EXPECT_EQ(stages.Count(65), 0);
    EXPECT_TRUE(board.sim().WaitForCommand(0x0E, 1, 3000)) << "the remove-sample command";
    EXPECT_FALSE(SF::_m_bCalibrateFail.load());
    EXPECT_EQ(Rows("PatientMeasureDB", 1), 0) << "nothing stored";
  });
}

}  // namespace
