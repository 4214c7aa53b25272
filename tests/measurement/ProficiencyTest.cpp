// The proficiency-test workflow step by step on the real screens: the entry
// refusals, the card-scan step, the state answer, the card and lot codes, the
// lot rule, the day identifiers and accessions on a real database, the prime
// information, the four-column display, the stage messages and the print-out
// through the recording printer. Each case runs in a child on a fresh root.
#include "QcTestHelpers.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CaliChangeFunction.h"
#include "CaliDatabase.h"
#include "HexText.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "MwInput.h"
#include "PrinterManager.h"
#include "ProficiencyDatabase.h"
#include "ProficiencyFunction.h"
#include "QuvoMwBrowser.h"
#include "Reports.h"
#include "TestPrinter.h"
#include "UIManager.h"
#include "UnitTranslate.h"
#include "WarningWidget.h"
#include "WindowElements.h"
#include "YozMessageId.h"

namespace {

using namespace tab_test;
using namespace qc_test;
using quvo_test::InChild;
using PF = function::ProficiencyFunction;

const std::string kDir = "/home/quvo/etc/GUIxml/Proficiency/";

std::string Screen(const std::string& name) { return "50{" + quvo_test::TextHex(kDir + name) + "}"; }

void Seed(const std::vector<std::vector<std::string>>& rows) {  // Date, Accession, QCID
  database::DataAbstract store;
  store.creat_table("ProficiencyMeasureDB");
  for (const auto& r : rows)
    objDB.ExecSQL("INSERT INTO ProficiencyMeasureDB (Date, Accession, QCID) VALUES (?1, ?2, ?3)", {r[0], r[1], r[2]});
}

// A usable pack as the calibrant-pack module keeps it.
void PackUsable() {
  CaliChangeFunction::_m_iCalRemainTimes = 10;
  CaliChangeFunction::_m_iCalRemainDaysAfterFactory = 20;
  CaliChangeFunction::_m_iCalRemainMinsOpen = 1000;
}

// A 282-character card code (the used-card register keeps such cards).
std::string LongCardCode(char seed) {
  std::string s;
  for (int i = 0; i < 282; ++i) s.push_back(static_cast<char>('0' + (i * 3 + seed) % 10));
  return s;
}

void Pump() {
  for (int i = 0; i < 5; ++i) {
    YOZ::CYozMessageCenter::DispatchPending();
    Fl::wait(0.001);
  }
}

widget::MwInput* LotField() {
  return window::win != nullptr && window::win->children() > 1 ? dynamic_cast<widget::MwInput*>(window::win->child(1))
                                                              : nullptr;
}

class ProficiencyTest : public QcScreenTest {
 protected:
  void Begin() {
    ASSERT_NO_FATAL_FAILURE(QcScreenTest::Begin());
    PF::_m_bRcvAck = false;
    PF::_m_bMeasureStart = false;
    PF::_m_bQueryCal = false;
  }
};

TEST_F(ProficiencyTest, EntryRefusesInOrderThenWaitsForTheBoard) {
  InChild([this] {
    Begin();
    PF workflow;
    UIManager screens;
    quvo_test::MessageRecorder rec({50, 161, 171, 177, 228});
    struct Case {
      const char* what;
      std::function<void()> arrange;
      const char* text;
      int kind;
    };
    const std::vector<Case> cases = {
        {"low battery", [] { g_bLowPowerAlarm = true; }, "LowPowerDisableMeasure", WarningWidget::kError},
        {"mode error", [] { Set("AnalogModeErr", "1"); }, "AnalogModeErr", WarningWidget::kError},
        {"internal check failed", [] { Set("SimulatorLockout", "1"); }, "InterSimulatorFailWarning",
         WarningWidget::kError},
        {"external check failed", [] { Set("SimulatorLockout", "2"); }, "ExterSimulatorFailWarning",
         WarningWidget::kError},
        {"pack out", [] { Set("CaliOutAbnormal", "1"); }, "CaliOutAbnormal", WarningWidget::kWarn},
        {"door open", [] { Set("CaliDoorOpenAbnormal", "1"); }, "CaliDoorOpenAbnormal", WarningWidget::kWarn},
    };
    // Each check comes before the ones below it: all conditions hold at once
    // and are lifted one by one.
    for (const Case& c : cases) c.arrange();
    const std::function<void()> lift[] = {
        [] { g_bLowPowerAlarm = false; }, [] { Set("AnalogModeErr", "0"); }, [] { Set("SimulatorLockout", "2"); },
        [] { Set("SimulatorLockout", "3"); }, [] { Set("CaliOutAbnormal", "0"); }, [] { Set("CaliDoorOpenAbnormal", "0"); }};
    Set("SimulatorLockout", "1");
    for (size_t i = 0; i < cases.size(); ++i) {
      hook_.Clear();
      PF::_m_bMeasureStart = true;
      PF::_m_bQueryCal = true;
      PF::ProficiencyEnterCB(nullptr, nullptr);
      Pump();
      ASSERT_EQ(hook_.boxes().size(), 1u) << cases[i].what;
      EXPECT_EQ(hook_.boxes()[0].text, Tr(cases[i].text)) << cases[i].what;
      EXPECT_EQ(hook_.boxes()[0].kind, cases[i].kind) << cases[i].what;
      EXPECT_FALSE(PF::_m_bMeasureStart);
      EXPECT_FALSE(PF::_m_bQueryCal);
      EXPECT_EQ(rec.Count(), 0u) << cases[i].what << ": the screen stays, nothing is sent";
      lift[i]();
    }
    // A lock-out of 3 is none of the two: the run starts.
    hook_.Clear();
    PF::ProficiencyEnterCB(nullptr, nullptr);
    Pump();
    EXPECT_TRUE(hook_.boxes().empty());
    // No scan yet: the board's state is asked once it has reported the pack.
    EXPECT_EQ(rec.Joined(), Screen("InputProficiencyBarcode.xml") + ", 177{04}, 171, 161");
    EXPECT_EQ(UIManager::get_cur_ui_file(), kDir + "InputProficiencyBarcode.xml");
  });
}

TEST_F(ProficiencyTest, ScanAgainChecksTheCardAndThePackThenAsksTheState) {
  InChild([this] {
    Begin();
    PF workflow;
    UIManager screens;
    quvo_test::MessageRecorder rec({50, 150, 172, 191, 228});
    PackUsable();
    // Before the pack report nothing happens.
    PF::ProficiencyScanCartridgeBarCodeCB(nullptr, nullptr);
    Pump();
    EXPECT_EQ(rec.Count(), 0u);
    EXPECT_TRUE(hook_.boxes().empty());
    // The pack report arms it; a card in refuses and stays.
    Set("CalibrationInformation|RemainTimes", "10");
    Set("CalibrationInformation|RemainTimesOpen", "10");
    Set("CalibrationInformation|RemainDay", "20");
    YOZ::CYozMessageCenter::SendMessage(117, 0, nullptr);
    Pump();
    EXPECT_TRUE(PF::_m_bRcvAck);
    PackUsable();
    Set("CardInsert", "1");
    PF::ProficiencyScanCartridgeBarCodeCB(nullptr, nullptr);
    Pump();
    ASSERT_EQ(Texts(hook_), std::vector<std::string>{Tr("InsertCardLater")});
    EXPECT_EQ(rec.Joined(), "228{00 00}") << "nothing but the end of the scan";
    Set("CardInsert", "0");
    rec.Clear();
    PF::ProficiencyScanCartridgeBarCodeCB(nullptr, nullptr);
    Pump();
    EXPECT_EQ(rec.Joined(), "191");
    // State answers: ready scans; 3 shows ErrorData's text; 256 (low byte
    // first) has no ErrorData node and shows its own key.
    rec.Clear();
    hook_.Clear();
    const char ready[2] = {0, 0}, three[2] = {3, 0}, high[2] = {0, 1};
    YOZ::CYozMessageCenter::SendMessage(118, 2, const_cast<char*>(ready));
    YOZ::CYozMessageCenter::SendMessage(118, 2, const_cast<char*>(three));
    YOZ::CYozMessageCenter::SendMessage(118, 2, const_cast<char*>(high));
    Pump();
    EXPECT_EQ(rec.Joined(), "228{04 01}, 228{00 00}, 228{00 00}") << "each refused state ends the scan";
    ASSERT_EQ(hook_.boxes().size(), 2u);
    std::string error3;
    YOZ::CYozSingleton<ErrorData>::Instance()->GetStringNodeValue("Error3", error3);
    EXPECT_EQ(hook_.boxes()[0].text, Tr(error3));
    EXPECT_EQ(hook_.boxes()[0].kind, WarningWidget::kError);
    EXPECT_EQ(hook_.boxes()[1].text, "Error256");
    // A spent pack: the box, then home (main screen, idle, pack query).
    rec.Clear();
    hook_.Clear();
    CaliChangeFunction::_m_iCalRemainTimes = 0;
    PF::ProficiencyScanCartridgeBarCodeCB(nullptr, nullptr);
    Pump();
    EXPECT_EQ(Texts(hook_), std::vector<std::string>{Tr("CalibrationUsedUp")});
    // The scan ends before the box, and once more as the run is left.
    EXPECT_EQ(rec.Joined(), "228{00 00}, 228{00 00}, 50{" +
                                quvo_test::TextHex("/home/quvo/etc/GUIxml/Sample/MainUI.xml") + "}, 172, 150");
    EXPECT_FALSE(PF::_m_bRcvAck);
    // An invalid pack at the report: the box only, the run stays armed.
    hook_.Clear();
    Set("CalibrationInformation|RemainDay", "0");
    YOZ::CYozMessageCenter::SendMessage(117, 0, nullptr);
    Pump();
    EXPECT_EQ(Texts(hook_), std::vector<std::string>{Tr("CalibrationInvalid")});
    EXPECT_TRUE(PF::_m_bRcvAck);
  });
}

TEST_F(ProficiencyTest, CardCodeIsTakenOnceAndTheLotLandsAsScanned) {
  InChild([this] {
    Begin();
    PF workflow;
    UIManager screens;
    quvo_test::MessageRecorder rec({50, 175, 179, 228});
    const std::string used = LongCardCode(1);
    Set("CartridgeInformation|Barcode", used);
    database::CaliDatabase::TestCardDB_insert();
    ASSERT_EQ(database::CaliDatabase::TestCardID_query(), 1);
    const char card = 1, lot = 8;
    // A used card is refused whether the gate is open or not; it stays as it was.
    // Each refusal is answered before the next scan: one made while its box is
    // still up would be the same box again, taken in by it.
    YOZ::CYozMessageCenter::SendMessage(236, 1, const_cast<char*>(&card));
    Pump();
    PF::_m_bRcvAck = true;
    YOZ::CYozMessageCenter::SendMessage(236, 1, const_cast<char*>(&card));
    Pump();
    EXPECT_EQ(Texts(hook_), (std::vector<std::string>{Tr("TestCardOveruse"), Tr("TestCardOveruse")}));
    EXPECT_TRUE(PF::_m_bRcvAck);
    // Nothing goes to the board; each refusal ends the scan before its box.
    EXPECT_EQ(rec.Joined(), "228{00 00}, 228{00 00}");
    rec.Clear();
    // A fresh card goes to the board, the information screen opens, and a
    // second later the lot scan is asked for; a second code is dropped.
    const std::string fresh = LongCardCode(4);
    Set("CartridgeInformation|Barcode", fresh);
    Set("CaliDoorOpenAbnormal", "1");
    YOZ::CYozMessageCenter::SendMessage(236, 1, const_cast<char*>(&card));
    YOZ::CYozMessageCenter::SendMessage(236, 1, const_cast<char*>(&card));
    // The second's wait runs on the program's clock, frozen here: it ends
    // when the clock is moved on.
    const time_t before = host::Clock::Now();
    std::thread mover([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      host::Clock::Advance(1);
    });
    Pump();
    mover.join();
    EXPECT_EQ(host::Clock::Now(), before + 1);
    EXPECT_FALSE(PF::_m_bRcvAck);
    EXPECT_EQ(rec.Joined(), "179{" + quvo_test::TextHex(fresh).substr(0, quvo_test::TextHex(fresh).size() - 3) +
                                "}, " + Screen("InputProficiencyInfor.xml") + ", 228{04 08}, 175")
        << "the code without its NUL; the door is open: cancel";
    EXPECT_EQ(UIManager::get_cur_ui_file(), kDir + "InputProficiencyInfor.xml");
    // The scanned lot lands in the field unchanged, whatever it holds.
    Set("QCInformation|Lot", "AB-12");
    YOZ::CYozMessageCenter::SendMessage(236, 1, const_cast<char*>(&lot));
    Pump();
    ASSERT_NE(LotField(), nullptr);
    EXPECT_STREQ(LotField()->value(), "AB-12");
    EXPECT_EQ(hook_.boxes().size(), 2u) << "no test before confirm";
    // The scan button asks for the lot again.
    rec.Clear();
    PF::ProficiencyScanQCBarcodeCB(nullptr, nullptr);
    Pump();
    EXPECT_EQ(rec.Joined(), "228{04 08}");
  });
}

TEST_F(ProficiencyTest, LotRuleAtConfirm) {
  InChild([this] {
    Begin();
    PF workflow;
    UIManager screens;
    ASSERT_TRUE(UIManager::load_new_ui((kDir + "InputProficiencyInfor.xml").c_str()));
    window::win->show();
    quvo_test::Settle();
    ASSERT_NE(LotField(), nullptr);
    quvo_test::MessageRecorder rec({50, 180});
    struct Case {
      std::string lot;
      bool valid;
    };
    const std::vector<Case> cases = {
        {"", false},
        {"0", true},
        {"0000000000000000", true},
        {"12345678901234567", false},
        {"1234 5678", false},
        {"+12", false},
        {"-12", false},
        {"1.5", false},
        {"12a", false},
        {"\xd9\xa1\xd9\xa2\xd9\xa3", false},  // Arabic-Indic digits
        {"AB-12", false},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(PF::_CheckLotValid(c.lot), c.valid) << "'" << c.lot << "'";
    }
    EXPECT_EQ(hook_.boxes().size(), 9u);
    for (const auto& b : hook_.boxes()) {
      EXPECT_EQ(b.text, Tr("Input1To16NumChar"));
      EXPECT_EQ(b.kind, WarningWidget::kWarn);
    }
    // At confirm: a refused lot empties the field and stages nothing.
    Staging()->SetStringNodeValue("ProficiencyMeasureDB|QCLot", "before");
    for (const Case& c : cases) {
      if (c.valid) continue;
      PF::_m_bRcvAck = true;
      LotField()->value(c.lot.c_str());
      PF::ProficiencyInputConfirmCB(nullptr, nullptr);
      Pump();
      EXPECT_STREQ(LotField()->value(), "") << "'" << c.lot << "'";
      EXPECT_TRUE(PF::_m_bRcvAck);
    }
    EXPECT_EQ(Staged("ProficiencyMeasureDB|QCLot"), "before");
    EXPECT_EQ(rec.Count(), 0u);
    // Without the card information nothing happens at all.
    hook_.Clear();
    PF::_m_bRcvAck = false;
    LotField()->value("12");
    PF::ProficiencyInputConfirmCB(nullptr, nullptr);
    EXPECT_TRUE(hook_.boxes().empty());
    EXPECT_STREQ(LotField()->value(), "12");
    // A card in: refused, the lot kept in the field, nothing staged.
    PF::_m_bRcvAck = true;
    Set("CardInsert", "1");
    PF::ProficiencyInputConfirmCB(nullptr, nullptr);
    Pump();
    EXPECT_EQ(Texts(hook_), std::vector<std::string>{Tr("InsertCardAfterInputQC")});
    EXPECT_STREQ(LotField()->value(), "12");
    EXPECT_EQ(Staged("ProficiencyMeasureDB|QCLot"), "before");
    EXPECT_EQ(rec.Count(), 0u);
    EXPECT_TRUE(PF::_m_bRcvAck);
    // Sixteen zeros: staged, 180 without a payload, the mix-and-insert screen.
    Set("CardInsert", "0");
    LotField()->value("0000000000000000");
    quvo_test::Settle();
    quvo_test::SaveScreenshot("proficiency_lot");
    PF::ProficiencyInputConfirmCB(nullptr, nullptr);
    Pump();
    EXPECT_EQ(Staged("ProficiencyMeasureDB|QCLot"), "0000000000000000");
    EXPECT_FALSE(PF::_m_bRcvAck);
    ASSERT_EQ(rec.Messages().size(), 2u);
    EXPECT_EQ(rec.Messages()[0].id, 180);
    EXPECT_EQ(rec.Messages()[0].payload, "");
    EXPECT_EQ(rec.Log()[1], Screen("MixInsertProficiency.xml"));
  });
}

// Confirm ends the lot scan, whether the lot was typed or scanned and
// whether the rule takes it: a code read later (a card by mistake) must not
// land in the field unasked; Scan Lot asks for a lot again.
TEST_F(ProficiencyTest, ConfirmEndsTheLotScan) {
  InChild([this] {
    Begin();
    PF workflow;
    UIManager screens;
    ASSERT_TRUE(UIManager::load_new_ui((kDir + "InputProficiencyInfor.xml").c_str()));
    window::win->show();
    quvo_test::Settle();
    ASSERT_NE(LotField(), nullptr);
    quvo_test::MessageRecorder rec({180, 228});
    struct Case {
      const char* lot;
      const char* posted;
      size_t boxes;
    };
    const Case cases[] = {{"AB-12", "228{00 00}", 1}, {"", "228{00 00}", 1}, {"2024030512", "228{00 00}, 180", 0}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.lot);
      hook_.Clear();
      rec.Clear();
      PF::ProficiencyScanQCBarcodeCB(nullptr, nullptr);
      Pump();
      EXPECT_EQ(rec.Joined(), "228{04 08}");
      rec.Clear();
      PF::_m_bRcvAck = true;
      LotField()->value(c.lot);
      PF::ProficiencyInputConfirmCB(nullptr, nullptr);
      Pump();
      EXPECT_EQ(rec.Joined(), c.posted);
      EXPECT_EQ(hook_.boxes().size(), c.boxes);
    }
  });
}

TEST_F(ProficiencyTest, DayIdentifiersAndAccessionsOfStoredRecords) {
  InChild([this] {
    Begin();
    quvo_test::StartBus();
    UIManager screens;
    database::ProficiencyDatabase store;
    measure_start_time = "2024-03-05 09:00:00";
    Set("CartridgeInformation|Type", "1");
    for (const std::string& p : measure_para) {
      Set("MeasureResult|" + p + "|Result", "4.00000000");
      Set("CalibrateResult|" + p + "|Result", "1");
    }
    YOZ::CYozSingleton<SysSetup>::Instance()->SetNumericalNodeValue<int>("Printer|AutoPrint", 0);
    YOZ::CYozSingleton<SysSetup>::Instance()->SetCurOptIndex("Communications|Export", 0);
    Staging()->SetStringNodeValue("ProficiencyMeasureDB|QCLot", "20240305");
    EXPECT_EQ(PF::_Get_Current_QCID(), "240305001");
    quvo_test::MessageRecorder rec({163, 197, 275, 285, 316});
    // The first two records of the day.
    Set("Accession|Proficiency", "1");
    PF::_LoadResultUI();
    Pump();
    EXPECT_EQ(rec.Joined(), "163, 316{" + quvo_test::TextHex("Proficiency") + "}, 197")
        << "no export request, no print with automatic printing off";
    EXPECT_TRUE(hook_.boxes().empty());
    EXPECT_EQ(Get("RemoteCloudInfo|CurrentProceduce"), "Unkown");
    EXPECT_EQ(UIManager::get_cur_ui_file(), kDir + "ProficiencyResult.xml");
    ASSERT_NE(PF::_m_pBrowserResult, nullptr);
    EXPECT_EQ(PF::_m_pBrowserResult->column_widths(), function::proficiency_width);
    EXPECT_EQ(function::proficiency_width[0], 140);
    EXPECT_EQ(function::proficiency_width[3], 180);
    EXPECT_EQ(function::proficiency_width[4], 0);
    window::win->show();
    quvo_test::Settle();
    quvo_test::SaveScreenshot("proficiency_result");
    PF::_LoadResultUI();
    YOZ::CSqlite3Table rows =
        objDB.QuerySQL("SELECT Accession, QCID, QCLot, OperatorID, Date FROM ProficiencyMeasureDB ORDER BY Accession");
    ASSERT_EQ(rows.GetRowCount(), 2);
    rows.GoRow(0);
    EXPECT_STREQ(rows.GetStringValue(0), "1");
    EXPECT_STREQ(rows.GetStringValue(1), "240305001");
    EXPECT_STREQ(rows.GetStringValue(2), "20240305");
    EXPECT_STREQ(rows.GetStringValue(3), "op7");
    EXPECT_STREQ(rows.GetStringValue(4), "2024-03-05 09:00:00");
    rows.GoRow(1);
    EXPECT_STREQ(rows.GetStringValue(0), "2");
    EXPECT_STREQ(rows.GetStringValue(1), "240305002");
    EXPECT_EQ(Get("Accession|Proficiency"), "3");
    // The walk after the latest by accession; malformed and taken numbers.
    objDB.ExecSQL("DELETE FROM ProficiencyMeasureDB");
    const std::string d = "2024-03-05 08:00:00";
    Seed({{d, "1", "240305001"}, {d, "2", "240305003"}, {d, "3", "240305004"}, {d, "4", "240305005"},
          {d, "5", "240305002"}});
    EXPECT_EQ(PF::_Get_Last_QCID("2024-03-05"), "240305002");
    EXPECT_EQ(PF::_Get_Current_QCID(), "240305006") << "003 taken: the walk skips to the first free number";
    EXPECT_EQ(PF::JudgeQCIDExsit("240305004"), 1);
    EXPECT_EQ(PF::JudgeQCIDExsit("\" OR 1=1 --"), 0) << "the identifier is only a value";
    objDB.ExecSQL("DELETE FROM ProficiencyMeasureDB");
    Seed({{d, "1", "240305001"}, {d, "2", "2403051"}});
    EXPECT_EQ(PF::_Get_Current_QCID(), "240305002") << "a malformed latest starts again at 001";
    // Accessions: the counter below the table's highest, and above it.
    objDB.ExecSQL("DELETE FROM ProficiencyMeasureDB");
    Seed({{"2024-03-01 10:00:00", "12", "240301001"}});
    Set("Accession|Proficiency", "5");
    PF::_LoadResultUI();
    EXPECT_EQ(Staged("ProficiencyMeasureDB|Accession"), "13");
    EXPECT_EQ(Get("Accession|Proficiency"), "14");
    objDB.ExecSQL("DELETE FROM ProficiencyMeasureDB WHERE Accession = '13'");
    Set("Accession|Proficiency", "20");
    PF::_LoadResultUI();
    EXPECT_EQ(Staged("ProficiencyMeasureDB|Accession"), "20");
    EXPECT_EQ(Get("Accession|Proficiency"), "21");
    EXPECT_EQ(Staged("ProficiencyMeasureDB|QCID"), "240305001");
    EXPECT_EQ(objDB.QuerySQL("SELECT * FROM ProficiencyMeasureDB WHERE Accession = '20' AND QCID = '240305001'")
                  .GetRowCount(),
              1);
    Pump();
    EXPECT_EQ(rec.Count(285), 0);
    EXPECT_EQ(rec.Count(275), 0);
  });
}

TEST_F(ProficiencyTest, PrimeInformationBlock) {
  InChild([this] {
    Begin();
    YOZ::CYozSingleton<SysSetup>::Instance()->SetStringNodeValue("SystemInfor|SystemID", "SYS42");
    Set("BoardVersion|MainBoard|HardWare", "MH1");
    Set("BoardVersion|MainBoard|SoftWare", "MS2");
    Set("BoardVersion|AnalogBoard|HardWare", "AH3");
    Set("BoardVersion|AnalogBoard|SoftWare", "AS4");
    Set("BoardVersion|AnalogBoard|FrontBoardID", "FB5");
    Set("CartridgeInformation|Barcode", "CARD123");
    Set("CalibrationInformation|Barcode", "PACK9");
    Set("QCInformation|Lot", "99999999");
    const std::string file = "/tmp/ProtocolDataTemp";
    host::Unlink(file);
    Set("CartridgeInformation|Type", "3");
    PF::_ProficiencySavePrimeInfo();
    Set("CartridgeInformation|Type", "30");
    PF::_ProficiencySavePrimeInfo();
    const std::string head =
        "System Info\r\nSystemID: SYS42,\r\nMainHardVersion:MH1,SoftwareVersion:MS2,"
        "\r\nAnalogHardVersion:AH3,FirmwareVersion:AS4,FrontBoardID:FB5,"
        "\r\nProficiency Prime Info\r\nCardBarcode:CARD123,\r\nCalipackBarcode:PACK9,\r\n";
    EXPECT_EQ(root_.Read(file), head + "CardType:" + CartridgeType[3] + ",\r\n\r\n" + head + "CardType:,\r\n\r\n")
        << "no material, lot or level; a card type above 22 has no name";
  });
}

TEST_F(ProficiencyTest, DisplayJudgesByCalibrationOnly) {
  InChild([this] {
    Begin();
    measure_start_time = "2024-03-05 09:00:00";
    const int card = CardWithKAndHct();
    ASSERT_GT(card, 0);
    Set("CartridgeInformation|Type", std::to_string(card));
    for (const std::string& p : measure_para) {
      Set("MeasureResult|" + p + "|Result", "4.00000000");
      Set("CalibrateResult|" + p + "|Result", "1");
      Set("QCLockout|" + p + "|Lock", "0");
      Set("QCStatus|" + p + "|status", "1");
    }
    Set("QCInformation|K|Low", "5.0000");
    Set("QCInformation|K|High", "6.0000");
    Set("CalibrateResult|Na|Result", "2");
    Set("MeasureResult|Cl|Result", "-9999.999");
    Staging()->SetStringNodeValue("ProficiencyMeasureDB|QCLot", "LOT1");
    Fl_Double_Window win(0, 0, 800, 430);
    widget::QuvoMwBrowser list(10, 10, 780, 400);
    win.end();
    PF::_m_pBrowserResult = &list;
    PF::_ProficiencyResultDisplay();
    std::vector<std::string> rows;
    for (int i = 1; i <= list.size(); ++i) rows.push_back(list.text(i));
    int flags[13] = {0};
    measure_para_in_card(card, flags);
    int expected = 0;
    for (int f : flags) expected += f;
    EXPECT_EQ(static_cast<int>(rows.size()), expected) << "every parameter of the card, Hct too";
    auto row = [&](const std::string& p, const std::string& shown, const std::string& cali) {
      return "@c" + Tr(p) + "\t@c" + shown + "\t@c" + UnitTranslate::DisplayCurUnit(p) + "\t@c" + Tr(cali) + "\t";
    };
    auto has = [&](const std::string& r) { return std::find(rows.begin(), rows.end(), r) != rows.end(); };
    EXPECT_TRUE(has(row("K", UnitTranslate::unit_tr("K", "4.00000000"), "Pass"))) << "no control limits";
    EXPECT_TRUE(has(row("Hct", UnitTranslate::unit_tr("Hct", "4.00000000"), "Pass")));
    ASSERT_TRUE(flags[3] && flags[6]) << "the card measures Na and Cl";
    EXPECT_TRUE(has(row("Na", "---", "Fail")));
    EXPECT_TRUE(has(row("Cl", "......", "Pass")));
    EXPECT_EQ(Staged("ProficiencyMeasureDB|K|Lock"), "0");
    EXPECT_EQ(Staged("ProficiencyMeasureDB|K|CaliRt"), "Pass");
    EXPECT_EQ(Staged("ProficiencyMeasureDB|K|Result"), "4.00000000");
    EXPECT_EQ(Staged("ProficiencyMeasureDB|Na|Lock"), "2");
    EXPECT_EQ(Staged("ProficiencyMeasureDB|Cl|Lock"), "3");
    for (int i = 0; i < 13; ++i) {
      if (!flags[i]) {
        EXPECT_EQ(Staged("ProficiencyMeasureDB|" + measure_para[i] + "|Lock"), "1") << measure_para[i];
      }
    }
    EXPECT_EQ(Staged("ProficiencyMeasureDB|Date"), "2024-03-05 09:00:00");
    EXPECT_EQ(Staged("ProficiencyMeasureDB|OperatorID"), "op7");
    EXPECT_EQ(Staged("ProficiencyMeasureDB|QCLot"), "LOT1") << "the confirmed lot stays staged";
    // No lock-out or status is written by a proficiency test.
    EXPECT_EQ(Get("QCLockout|K|Lock"), "0");
    EXPECT_EQ(Get("QCStatus|Na|status"), "1");
  });
}

TEST_F(ProficiencyTest, StageMessagesOfTheRun) {
  InChild([this] {
    Begin();
    PF workflow;
    UIManager screens;
    quvo_test::MessageRecorder rec({50, 161, 162, 166, 171, 172, 175, 177, 228, 246});
    // 120: prime information, the absorbing screen, card in use, start time.
    host::Unlink(strProtocolDataTempFile);
    YOZ::CYozMessageCenter::SendMessage(120, 0, nullptr);
    Pump();
    EXPECT_TRUE(PF::_m_bMeasureStart);
    EXPECT_EQ(measure_start_time, "2024-03-05 09:30:00");
    EXPECT_EQ(root_.Read(strProtocolDataTempFile).find("System Info"), 0u);
    // 121 .. 123: the stage screens; 121 registers the card as used.
    const std::string code = LongCardCode(7);
    Set("CartridgeInformation|Barcode", code);
    YOZ::CYozMessageCenter::SendMessage(121, 0, nullptr);
    YOZ::CYozMessageCenter::SendMessage(122, 0, nullptr);
    YOZ::CYozMessageCenter::SendMessage(123, 0, nullptr);
    Pump();
    EXPECT_EQ(database::CaliDatabase::TestCardID_query(), 1);
    EXPECT_EQ(rec.Joined(), Screen("ProficiencyCalAbsorbing.xml") + ", 162, " + Screen("CalibrationProficiency.xml") +
                                ", " + Screen("ProficiencySampling.xml") + ", " + Screen("MeasureProficiency.xml"));
    // 126, 127: the raw blocks.
    const std::string verdicts(13, '\x01');
    YOZ::CYozMessageCenter::SendMessage(126, 13, const_cast<char*>(verdicts.data()));
    Pump();
    EXPECT_NE(root_.Read(strProtocolDataTempFile).find("\r\nCalibrate Data\r\npH:Pass, "), std::string::npos);
    // 249: cancel and the error handler's barcode box, same payload.
    rec.Clear();
    const char human[2] = {1, 1};
    YOZ::CYozMessageCenter::SendMessage(249, 2, const_cast<char*>(human));
    Pump();
    EXPECT_EQ(rec.Joined(), "228{00 00}, 175, 166, 246{01 01}");
    // 125: cancel, then the error box.
    rec.Clear();
    YOZ::CYozMessageCenter::SendMessage(125, 0, nullptr);
    Pump();
    EXPECT_EQ(rec.Joined(), "175, 166");
    EXPECT_EQ(Texts(hook_), std::vector<std::string>{Tr("CalibrationFailAndTestAgain")});
    EXPECT_EQ(hook_.boxes()[0].kind, WarningWidget::kError);
    // 128 then 116: the protocol file goes, all flags clear, the card-scan
    // step again without entry checks and without a scan request.
    rec.Clear();
    YOZ::CYozMessageCenter::SendMessage(128, 0, nullptr);
    Pump();
    EXPECT_TRUE(PF::_m_bQueryCal);
    PF::_m_bRcvAck = true;
    g_bLowPowerAlarm = true;
    YOZ::CYozMessageCenter::SendMessage(116, 0, nullptr);
    Pump();
    g_bLowPowerAlarm = false;
    EXPECT_FALSE(host::Exists(strProtocolDataTempFile));
    EXPECT_FALSE(PF::_m_bRcvAck || PF::_m_bMeasureStart || PF::_m_bQueryCal);
    EXPECT_EQ(rec.Joined(), Screen("InputProficiencyBarcode.xml") + ", 177{04}, 171, 161");
    EXPECT_EQ(hook_.boxes().size(), 1u);
    // 115 during a measurement clears only the measurement mark; idle, QC menu.
    rec.Clear();
    Set("BoardVersion|AnalogBoard|SoftWare", "V1.70");
    PF::_m_bMeasureStart = true;
    PF::_m_bQueryCal = true;
    PF::_m_bRcvAck = true;
    YOZ::CYozMessageCenter::SendMessage(115, 0, nullptr);
    Pump();
    EXPECT_FALSE(PF::_m_bMeasureStart);
    EXPECT_TRUE(PF::_m_bQueryCal);
    EXPECT_FALSE(PF::_m_bRcvAck);
    const std::vector<int> ids = rec.Ids();
    ASSERT_GE(ids.size(), 2u) << rec.Joined();
    EXPECT_EQ(ids[0], 228) << "the run's scan ends";
    EXPECT_EQ(ids[1], 172);
    EXPECT_EQ(rec.Log().back(), "50{" + quvo_test::TextHex("/home/quvo/etc/GUIxml/QC/QC.xml") + "}");
    EXPECT_EQ(hook_.boxes().size(), 1u);
    // 124: both marks clear and the result step runs.
    PF::_m_bQueryCal = true;
    database::ProficiencyDatabase store;
    YOZ::CYozMessageCenter::SendMessage(124, 0, nullptr);
    Pump();
    EXPECT_FALSE(PF::_m_bQueryCal);
    EXPECT_EQ(UIManager::get_cur_ui_file(), kDir + "ProficiencyResult.xml");
  });
}

TEST_F(ProficiencyTest, PrintOutHasNoQcStateOrRangeSection) {
  InChild([this] {
    quvo_test::TestPrinters printers = quvo_test::StartTestPrinters();
    Begin();
    MxPrinterSetType(0);
    quvo_test::TestPrinter* printer = printers.thermal;
    TempData* temp = Staging();
    auto stage = [&](const std::string& key, const std::string& v) {
      temp->SetStringNodeValue("ProficiencyMeasureDB|" + key, v);
    };
    stage("Date", "2024-03-05 09:00:00");
    stage("OperatorID", "op7");
    stage("Accession", "17");
    stage("QCLot", "5566778899");
    for (const std::string& p : measure_para) {
      stage(p + "|Result", "4.00000000");
      stage(p + "|Lock", "0");
      stage(p + "|CaliRt", "Pass");
    }
    stage("pO2|Lock", "2");
    stage("pO2|CaliRt", "Fail");
    stage("Glu|Lock", "1");
    // What a liquid-QC print left in the QC-state and range packs is not printed.
    SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
    setup->SetCurOptIndex("Printer|NumberCopies", 1);
    setup->SetNumericalNodeValue<int>("Printer|CalibrationReport", 1);
    setup->SetNumericalNodeValue<int>("Printer|RangeReport", 1);
    function::cProficiency.GetQCStatePack()->Visible(true);
    function::cProficiency.GetRangePack()->Visible(true);
    quvo_test::MessageRecorder started({275});
    quvo_test::MessageRecorder done({YOZ::MSG_PRINT_FINISHED});
    printer->Reset();
    PF::ProficiencyResultPrintCB(nullptr, nullptr);
    ASSERT_TRUE(quvo_test::WaitFor([&] { return done.Count() >= 1 && MxCheckTaskEmpty(); }));
    EXPECT_EQ(started.Count(275), 1);
    std::vector<std::string> texts;
    for (const std::string& r : printer->Received())
      if (r.compare(0, 7, "render:") == 0) texts.push_back(r.substr(7));
    ASSERT_EQ(texts.size(), 2u) << "two copies";
    EXPECT_EQ(texts[0], texts[1]);
    const std::string& t = texts[0];
    auto has = [&](const std::string& piece) { return t.find(piece) != std::string::npos; };
    EXPECT_TRUE(has(Tr("ProficiencyReport"))) << t;
    EXPECT_TRUE(has(Tr("ProficiencyResultReport")));
    EXPECT_TRUE(has("5566778899")) << "the staged lot in the head";
    EXPECT_TRUE(has("17"));
    EXPECT_TRUE(has(Tr("CalibrateResult")));
    EXPECT_TRUE(has("---")) << "pO2's result";
    EXPECT_TRUE(has(Tr("Fail")));
    EXPECT_FALSE(has(Tr("UnderControl")));
    EXPECT_FALSE(has(Tr("CaliFail")));
    EXPECT_FALSE(has("[")) << "no range section";
    EXPECT_FALSE(has(Tr("Glu"))) << "a parameter off the card prints in no section";
    EXPECT_FALSE(function::cProficiency.GetQCStatePack()->Visible());
    EXPECT_FALSE(function::cProficiency.GetRangePack()->Visible());
    // Not connected: the box only.
    printer->SetStatus(1);
    started.Clear();
    PF::ProficiencyResultPrintCB(nullptr, nullptr);
    EXPECT_EQ(Texts(hook_), std::vector<std::string>{Tr("PrtUnconnect")});
    quvo_test::WaitFor([] { return false; }, 100);
    EXPECT_EQ(started.Count(275), 0);
  });
}

}  // namespace
