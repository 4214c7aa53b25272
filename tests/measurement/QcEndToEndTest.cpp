// QC runs end to end: the QC menu's buttons, the workflows, the measuring-board
// link on the root's "/dev/ttyS1" with the simulated board on the pty's
// master, and the serial scanner on "/dev/ttyS3" whose line the test types
// when the trigger is pulsed. A liquid QC with blood-gas material and a
// calibration verification with Hct material run from the menu to the stored,
// printed and exported record; then the refusals, each from the menu.
#include "PatientTabFixture.h"

#include <FL/Fl_Box.H>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "BoardSim.h"
#include "CFdDevice.h"
#include "CLanguageManager.h"
#include "BusPump.h"
#include "ClockTicker.h"
#include "CSystemInit.h"
#include "CaliChangeFunction.h"
#include "CYozMessageCenter.h"
#include "CaliDatabase.h"
#include "CalverDatabase.h"
#include "CalverFunction.h"
#include "DemoBarcodes.h"
#include "HexText.h"
#include "LiquidCtlDatabase.h"
#include "LiquidFunction.h"
#include "LogInUI.h"
#include "MeasureCommon.h"
#include "NetConfig.h"
#include "PrinterManager.h"
#include "ProficiencyFunction.h"
#include "QuvoMwBrowser.h"
#include "RunLinks.h"
#include "SampleFunction.h"
#include "StatusUI.h"
#include "TestPrinter.h"
#include "UIManager.h"
#include "WindowElements.h"
#include "YozMessageId.h"

namespace {

using namespace tab_test;
using quvo_test::FirstPayload;
using quvo_test::InChild;
using quvo_test::IdsAmong;
using quvo_test::IdsWithout;
using quvo_test::ScreensUnder;
using CV = function::CalverFunction;
using LQ = function::LiquidFunction;
using boardsim::Bytes;
using boardsim::Report;
using quvo_test::CommandCodes;
using quvo_test::HeldInsert;
using quvo_test::LongCard;
using quvo_test::bus::PumpWithin;

const std::string kGui = "/home/quvo/etc/GUIxml/";

SampleData* Sample() { return YOZ::CYozSingleton<SampleData>::Instance(); }
std::string Tr(const std::string& id) { return YOZ::CLanguageManager::GetStringByID(id); }
void SetSample(const std::string& node, const std::string& v) { Sample()->SetStringNodeValue(node, v); }

void Drain(int ms) {
  PumpWithin([] { return false; }, ms);
}

// n digits whose last is the sum of the `checked` before it, mod 10.
std::string Code(int n, int checked, int seed) {
  std::string s;
  int sum = 0;
  for (int i = 0; i < n - 1; ++i) {
    const int d = (i * 7 + seed) % 10;
    s.push_back(static_cast<char>('0' + d));
    if (i < checked) sum += d;
  }
  s.push_back(static_cast<char>('0' + sum % 10));
  return s;
}

Fl_Widget* Labelled(Fl_Group* g, const std::string& label, int nth = 0) {
  if (g == nullptr) return nullptr;
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* w = g->child(i);
    if (w->label() != nullptr && label == w->label() && nth-- == 0) return w;
  }
  return nullptr;
}

class QcEndToEnd : public ::testing::Test {
 protected:
  QcEndToEnd() : root_(true) {}

  // Fresh root, the bus and devices, the screen callbacks of start-up, both
  // workflows and their record stores, the board on ttyS1 and the scanner on
  // ttyS3.
  void Begin() {
    printers_ = quvo_test::StartTestPrinters();
    Start(root_);
    quvo_test::StartBusAndDevices();
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '/'));
    CSystemInit::_LogInUICBRegister();
    CSystemInit::_FunctionUICBRegister();
    Operator("op1");
    widget::LogInUI::cur_opr = "op1";
    Settings()->SetStringNodeValue("SystemInfor|SystemID", "SYS42");
    InstalledPack();
    MxPrinterSetType(0);
    Settings()->SetNumericalNodeValue<int>("Printer|AutoPrint", 1);
    Settings()->SetCurOptIndex("Printer|NumberCopies", 0);
    Settings()->SetCurOptIndex("Communications|Export", 0);
    NetConfig::Net_DM_OK = 1;
    host::Unlink(strProtocolDataTempFile);

    screens_.reset(new UIManager());
    liquidStore_.reset(new database::LiquidCtlDatabase());
    calverStore_.reset(new database::CalverDatabase());
    liquid_.reset(new LQ());
    calver_.reset(new CV());

    ASSERT_NO_FATAL_FAILURE(board_.Open());
    ASSERT_NO_FATAL_FAILURE(scanner_.Open(root_));
  }
  void End() {
    scanner_.Detach();
    board_.Detach();
    Drain(100);
    sim_.Stop();
  }
  // The QC menu on screen.
  void Menu() {
    ASSERT_TRUE(UIManager::load_new_ui((kGui + "QC/QC.xml").c_str()));
    window::win->show();
    quvo_test::Settle();
  }
  void Press(const std::string& label, int nth = 0) {
    Fl_Widget* w = Labelled(window::win, Tr(label), nth);
    ASSERT_NE(w, nullptr) << label << " on " << UIManager::get_cur_ui_file();
    w->do_callback();
  }
  bool On(const std::string& file, int ms = 8000) {
    return PumpWithin([&] { return UIManager::get_cur_ui_file() == kGui + file; }, ms);
  }
  // Types a code once the scanner was asked for this kind.
  void Scan(int kind, const std::string& code) {
    ASSERT_TRUE(PumpWithin([&] { return scanner_.Kind() == kind; }, 8000)) << "no scan request of kind " << kind;
    ASSERT_TRUE(scanner_.Type(code));
  }
  std::string Shot(const std::string& name) {
    window::win->show();
    quvo_test::Settle();
    return quvo_test::SaveScreenshot(name);
  }

  quvo_test::TempRoot root_;
  quvo_test::BoxHook hook_;
  quvo_test::TestPrinters printers_{};
  boardsim::BoardSim sim_;
  std::unique_ptr<UIManager> screens_;
  std::unique_ptr<database::LiquidCtlDatabase> liquidStore_;
  std::unique_ptr<database::CalverDatabase> calverStore_;
  std::unique_ptr<LQ> liquid_;
  std::unique_ptr<CV> calver_;
  quvo_test::BoardLink board_{sim_};
  quvo_test::ScannerLine scanner_;
};

TEST_F(QcEndToEnd, LiquidQcFromTheMenuToTheStoredPrintedAndExportedRecord) {
  InChild([this] {
    Begin();
    quvo_test::ClockTicker ticker;
    sim_.SetScenario(HeldInsert(boardsim::scenario::QcRun(1, 1)));
    quvo_test::MessageRecorder rec({50, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 234, 248, 161,
                                    162, 163, 166, 171, 175, 177, 179, 180, 191, 197, 228, 285, 316});
    quvo_test::MessageRecorder printed({YOZ::MSG_PRINT_FINISHED});
    printers_.thermal->Reset();
    Menu();
    Shot("qc_e2e_menu");
    // The liquid QC column's blood-gas button.
    Press("QCMenuBG", 1);
    ASSERT_TRUE(On("Liquid/InputBarcode.xml"));
    // The pack report opens the gate; the card is scanned.
    ASSERT_TRUE(PumpWithin([] { return LQ::_m_bRcvAck; }, 8000)) << rec.Joined();
    Shot("qc_e2e_liquid_scan_card");
    const std::string card = LongCard(1);
    Scan(1, card);
    // The board takes the card: the information screen, then the material.
    ASSERT_TRUE(On("Liquid/InputLiquidInfor.xml")) << rec.Joined();
    Shot("qc_e2e_liquid_scan_material");
    const std::string material = Code(76, 75, 3);
    Scan(3, material);
    ASSERT_TRUE(On("Liquid/MixInsertLiquid.xml")) << rec.Joined();
    Shot("qc_e2e_liquid_mix_insert");
    ASSERT_TRUE(hook_.boxes().empty()) << hook_.boxes()[0].text;
    // The card goes in: primed, calibrated, sampled, measured; the result.
    sim_.SendReport(Report(0x81, Bytes({0x03})));
    ASSERT_TRUE(On("Liquid/LiquidResult.xml", 10000)) << rec.Joined();
    ASSERT_TRUE(PumpWithin([&] { return rec.Count(285) == 1; }, 5000)) << rec.Joined();
    const std::string shot = Shot("qc_e2e_liquid_result");
    EXPECT_FALSE(shot.empty());
    EXPECT_TRUE(hook_.boxes().empty()) << hook_.boxes()[0].text;
    EXPECT_TRUE(sim_.WaitAcknowledged(3000)) << sim_.AckProblems();
    EXPECT_EQ(sim_.AckProblems(), "");

    // The run on the bus, in order, and the screens it asked for. 162 is
    // posted as the start (90) is handled while the board goes on with its
    // stages: it is checked between what it follows from and what follows
    // from it.
    EXPECT_EQ(IdsWithout(rec, {50, 162}), (std::vector<int>{177, 171, 161, 85, 191, 86, 228, 234, 179, 228, 88, 228, 234, 180, 228,
                                                      89, 90, 91, 96, 92, 93, 97, 94, 163, 197, 316, 285}))
        << rec.Joined();
    EXPECT_EQ(IdsAmong(rec, {90, 162, 163}), (std::vector<int>{90, 162, 163})) << rec.Joined();
    EXPECT_EQ(ScreensUnder(rec, kGui), (std::vector<std::string>{"Liquid/InputBarcode.xml", "Liquid/InputLiquidInfor.xml",
                                                      "Liquid/MixInsertLiquid.xml", "Liquid/LiquidCalAbsorbing.xml",
                                                      "Liquid/CalibrationLiquid.xml", "Liquid/LiquidSampling.xml",
                                                      "Liquid/MeasureLiquid.xml"}));
    EXPECT_EQ(quvo_test::Hex(FirstPayload(rec, 177)), "02");
    EXPECT_EQ(FirstPayload(rec, 179), card);
    EXPECT_EQ(FirstPayload(rec, 180), material);
    EXPECT_EQ(FirstPayload(rec, 285), std::string("2,1") + '\0');
    EXPECT_EQ(FirstPayload(rec, 316), std::string("Liquid") + '\0');
    std::vector<std::string> requests;
    for (const quvo_test::Posted& m : rec.Messages())
      if (m.id == 228) requests.push_back(quvo_test::Hex(m.payload));
    // The card; the material as soon as the card's code went out and again
    // with the information screen; the scan's end once the material went out.
    EXPECT_EQ(requests, (std::vector<std::string>{"02 01", "02 03", "02 03", "00 00"}));
    // The board got: date, measure type, pack, card, material, sample id,
    // start.
    EXPECT_EQ(CommandCodes(sim_.Commands()), "0B 01 02 6A 03 07 11 05:01");

    // The result list: the blood-gas parameters of a KBA card, K out of control.
    ASSERT_NE(LQ::_m_pBrowserResult, nullptr);
    ASSERT_EQ(LQ::_m_pBrowserResult->size(), 9) << "pH to Lac; Hct is not part of a blood-gas control";
    for (int i = 1; i <= LQ::_m_pBrowserResult->size(); ++i) {
      const std::string row = LQ::_m_pBrowserResult->text(i);
      const bool k = row.find("@c" + Tr("K") + "\t") == 0;
      EXPECT_NE(row.find(Tr(k ? "OutControl" : "UnderControl")), std::string::npos) << row;
    }
    // The stored record.
    YOZ::CSqlite3Table t = objDB.QuerySQL(
        "SELECT Accession, QCID, QCType, Level, QCLot, OperatorID, KPf, pHPf, HctLock, pHCaliRt FROM LiquidCtlDB");
    ASSERT_EQ(t.GetRowCount(), 1);
    t.GoRow(0);
    const std::vector<std::string> expect = {"1", "250610001", "CommonQC", "2", "20260615", "op1",
                                             "OutControl", "UnderControl", "1", "Pass"};
    for (int c = 0; c < 10; ++c) {
      const char* v = t.GetStringValue(c);
      EXPECT_EQ(std::string(v ? v : "<null>"), expect[static_cast<size_t>(c)]) << "column " << c;
    }
    // The lock-out and status the sample workflow obeys.
    std::string lock, status;
    Sample()->GetStringNodeValue("QCLockout|K|Lock", lock);
    Sample()->GetStringNodeValue("QCStatus|K|status", status);
    EXPECT_EQ(lock, "1");
    EXPECT_EQ(status, "2");
    // The card is in the used-card register from its calibration on.
    SetSample("CartridgeInformation|Barcode", card);
    EXPECT_EQ(database::CaliDatabase::TestCardID_query(), 1);
    // The protocol file: prime information, then the raw sections.
    std::string protocol;
    ASSERT_TRUE(host::ReadFile(strProtocolDataTempFile, &protocol));
    EXPECT_EQ(protocol.find("System Info\r\nSystemID: SYS42, "), 0u) << protocol;
    EXPECT_NE(protocol.find("LiquidBarcode: " + material + ",\r\n"), std::string::npos);
    EXPECT_NE(protocol.find("LiquidType: Liquid_Common,\r\n"), std::string::npos);
    EXPECT_NE(protocol.find("\r\nCalibrate Data\r\npH:Pass, "), std::string::npos);
    EXPECT_NE(protocol.find("\r\nMeasure Data\r\npH:7.400000, "), std::string::npos);
    // Printed once, automatically.
    ASSERT_TRUE(PumpWithin([&] { return printed.Count() >= 1 && MxCheckTaskEmpty(); }, 8000));
    std::vector<std::string> texts;
    for (const std::string& r : printers_.thermal->Received())
      if (r.compare(0, 7, "render:") == 0) texts.push_back(r.substr(7));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(Tr("LiquidReport")), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("20260615"), std::string::npos);
    EXPECT_NE(texts[0].find(Tr("OutControl")), std::string::npos);

    // The result screen's Print button prints again; Return leaves for the
    // sample main screen.
    printed.Clear();
    Press("Print");
    ASSERT_TRUE(PumpWithin([&] { return printed.Count() >= 1 && MxCheckTaskEmpty(); }, 8000));
    rec.Clear();
    Press("Return");
    ASSERT_TRUE(On("Sample/MainUI.xml"));
    EXPECT_FALSE(LQ::_m_bRcvAck);
    End();
  });
}

TEST_F(QcEndToEnd, CalibrationVerificationWithHctMaterial) {
  InChild([this] {
    Begin();
    quvo_test::ClockTicker ticker;
    Settings()->SetNumericalNodeValue<int>("Printer|AutoPrint", 0);
    sim_.SetScenario(HeldInsert(boardsim::scenario::QcRun(4, 1)));
    quvo_test::MessageRecorder rec({50, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114,
                                    235, 247, 177, 179, 180, 228, 285, 316});
    Menu();
    Press("QCMenuHct", 0);
    ASSERT_TRUE(On("Calver/InputBarcode.xml"));
    ASSERT_TRUE(PumpWithin([] { return CV::_m_bRcvAck; }, 8000)) << rec.Joined();
    const std::string card = LongCard(2);
    Scan(1, card);
    ASSERT_TRUE(On("Calver/InputCalverInfor.xml")) << rec.Joined();
    const std::string material = Code(16, 15, 5);
    Scan(4, material);
    ASSERT_TRUE(On("Calver/MixInsertCalver.xml")) << rec.Joined();
    Shot("qc_e2e_calver_mix_insert");
    sim_.SendReport(Report(0x81, Bytes({0x03})));
    ASSERT_TRUE(On("Calver/CalverResult.xml", 10000)) << rec.Joined();
    ASSERT_TRUE(PumpWithin([&] { return rec.Count(285) == 1; }, 5000)) << rec.Joined();
    Shot("qc_e2e_calver_result");
    EXPECT_TRUE(hook_.boxes().empty()) << hook_.boxes()[0].text;
    EXPECT_EQ(IdsWithout(rec, 50), (std::vector<int>{177, 101, 102, 228, 235, 179, 228, 103, 228, 235, 180, 228, 105, 106, 107,
                                               112, 108, 109, 113, 110, 316, 285}))
        << rec.Joined();
    EXPECT_EQ(quvo_test::Hex(FirstPayload(rec, 177)), "08");
    EXPECT_EQ(FirstPayload(rec, 180), material);
    EXPECT_EQ(FirstPayload(rec, 285), std::string("1,1") + '\0');
    std::vector<std::string> requests;
    for (const quvo_test::Posted& m : rec.Messages())
      if (m.id == 228) requests.push_back(quvo_test::Hex(m.payload));
    EXPECT_EQ(requests, (std::vector<std::string>{"08 01", "08 04", "08 04", "00 00"}));
    // Only Hct is judged in an Hct run; its level stays as the board gave it.
    ASSERT_NE(CV::_m_pBrowserResult, nullptr);
    ASSERT_EQ(CV::_m_pBrowserResult->size(), 1);
    EXPECT_EQ(std::string(CV::_m_pBrowserResult->text(1)).find("@c" + Tr("Hct") + "\t"), 0u);
    YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT Accession, QCID, QCType, Level, HctPf, pHLock FROM CalverDB");
    ASSERT_EQ(t.GetRowCount(), 1);
    t.GoRow(0);
    const std::vector<std::string> expect = {"1", "250610001", "HctQC", "2", "UnderControl", "1"};
    for (int c = 0; c < 6; ++c) {
      const char* v = t.GetStringValue(c);
      EXPECT_EQ(std::string(v ? v : "<null>"), expect[static_cast<size_t>(c)]) << "column " << c;
    }
    EXPECT_EQ(objDB.QuerySQL("SELECT * FROM LiquidCtlDB").GetRowCount(), 0) << "the liquid twin stored nothing";
    End();
  });
}

// The control material scanned right after the card, while the board is still
// reading the card: it is kept and goes out once the board took the card. The
// run's busy state ends when its result is stored and its card is out.
TEST_F(QcEndToEnd, AMaterialScannedBeforeTheBoardTookTheCardGoesOnWithIt) {
  InChild([this] {
    Begin();
    quvo_test::ClockTicker ticker;
    Settings()->SetNumericalNodeValue<int>("Printer|AutoPrint", 0);
    Settings()->SetCurOptIndex("Communications|Export", 1);
    // The board's answer to the card's code is held until the test sends it.
    boardsim::Scenario s = HeldInsert(boardsim::scenario::QcRun(1, 1));
    std::string cardInfo;
    for (boardsim::Rule& r : s.rules)
      if (r.code == 0x03) {
        cardInfo = r.reports.at(0);
        r.reports.clear();
      }
    sim_.SetScenario(s);
    // The sample workflow takes the board link's card-removal message for
    // every run, as in the program.
    function::SampleFunction sample;
    quvo_test::MessageRecorder rec({50, 88, 89, 163, 172, 179, 180, 214, 228, 234, 246});
    Menu();
    Press("QCMenuBG", 1);
    ASSERT_TRUE(On("Liquid/InputBarcode.xml"));
    ASSERT_TRUE(PumpWithin([] { return LQ::_m_bRcvAck; }, 8000)) << rec.Joined();
    const std::string card = LongCard(3);
    Scan(1, card);
    ASSERT_TRUE(PumpWithin([&] { return rec.Count(179) == 1; }, 8000)) << rec.Joined();
    // The material at once: the scanner already asks for it.
    const std::string material = Code(76, 75, 3);
    Scan(3, material);
    ASSERT_TRUE(PumpWithin([&] { return rec.Count(234) == 2; }, 8000)) << rec.Joined();
    Drain(100);
    EXPECT_EQ(rec.Count(180), 0) << "kept until the board took the card";
    EXPECT_EQ(rec.Count(246), 0) << "no refusal of the material";
    EXPECT_TRUE(hook_.boxes().empty()) << hook_.boxes()[0].text;
    sim_.SendReport(cardInfo);
    ASSERT_TRUE(On("Liquid/MixInsertLiquid.xml")) << rec.Joined();
    EXPECT_EQ(FirstPayload(rec, 180), material);
    EXPECT_TRUE(hook_.boxes().empty()) << hook_.boxes()[0].text;
    std::vector<std::string> requests;
    for (const quvo_test::Posted& m : rec.Messages())
      if (m.id == 228) requests.push_back(quvo_test::Hex(m.payload));
    EXPECT_EQ(requests, (std::vector<std::string>{"02 01", "02 03", "00 00"}));
    EXPECT_EQ(CommandCodes(sim_.Commands()), "0B 01 02 6A 03 07");

    // The run to its result with the card still in: busy until it comes out,
    // and the status bar tells to take it out until then; once it is out the
    // bar shows the pack's state again (the installed pack's).
    widget::StatusUI bar(0, 430, 800, 50);
    auto info = [] {
      const char* label = widget::StatusUI::_infor->label();
      return std::string(label != nullptr ? label : "");
    };
    sim_.SendReport(Report(0x81, Bytes({0x03})));
    ASSERT_TRUE(On("Liquid/LiquidResult.xml", 10000)) << rec.Joined();
    ASSERT_TRUE(PumpWithin([] { return objDB.QuerySQL("SELECT * FROM LiquidCtlDB").GetRowCount() == 1; }, 5000));
    Drain(100);
    EXPECT_EQ(rec.Count(172), 0) << rec.Joined();
    EXPECT_EQ(info(), Tr("EnableCardOut"));
    sim_.SendReport(Report(0x81, Bytes({0x02})));
    ASSERT_TRUE(PumpWithin([&] { return rec.Count(172) == 1; }, 5000)) << rec.Joined();
    EXPECT_EQ(UIManager::get_cur_ui_file(), kGui + "Liquid/LiquidResult.xml") << "the result stays";
    ASSERT_TRUE(PumpWithin([&] { return info() != Tr("EnableCardOut"); }, 3000)) << "the card is out";
    EXPECT_EQ(info(), Tr("CalibrationRemainTimes") + ":10 " + Tr("CalibrationRemainDay") + ":3");
    Shot("qc_e2e_card_out_status_bar");
    End();
  });
}

TEST_F(QcEndToEnd, RefusalsFromTheMenu) {
  InChild([this] {
    Begin();
    quvo_test::ClockTicker ticker;
    // A card already used, for the overuse case.
    const std::string used = LongCard(7);
    SetSample("CartridgeInformation|Barcode", used);
    database::CaliDatabase::TestCardDB_insert();
    boardsim::Scenario notReady = boardsim::scenario::QcRun(1, 1);
    for (boardsim::Rule& r : notReady.rules)
      if (r.code == 0x6A) r.reports = {Report(0xEC, boardsim::U16LE(2) + Bytes({0}))};

    struct Case {
      const char* name;
      boardsim::Scenario scenario;
      const char* entry;  // label of the menu button
      int nth;            // 0 calibration verification, 1 liquid QC
      std::function<void()> before;
      // Drives the run after the entry; empty for a refused entry.
      std::function<void()> drive;
      const char* box;  // text id of the one box
      int kind;
      const char* endScreen;
      // The board's commands of the case; a Return ends the run on the board
      // link with no measure type (0B 01).
      const char* commands;
    };
    // Waits for the twin's gate, then scans a fresh card.
    auto scanCard = [this](bool* gate, int seed) {
      return [this, gate, seed] {
        ASSERT_TRUE(PumpWithin([gate] { return *gate; }, 8000));
        Scan(1, LongCard(seed));
      };
    };
    const std::vector<Case> cases = {
        {"simulator check failed", boardsim::scenario::QcRun(1, 1), "QCMenuBG", 1,
         [] { SetSample("SimulatorLockout", "2"); }, nullptr, "ExterSimulatorFailWarning", 3, "QC/QC.xml", ""},
        {"pack door open", boardsim::scenario::QcRun(2, 1), "QCMenuBG", 0,
         [] { SetSample("SimulatorLockout", "0"); SetSample("CaliDoorOpenAbnormal", "1"); }, nullptr,
         "CaliDoorOpenAbnormal", 2, "QC/QC.xml", ""},
        {"Hct run on a KBH card", boardsim::scenario::QcRun(4, 8), "QCMenuHct", 0,
         [] { SetSample("CaliDoorOpenAbnormal", "0"); },
         [&, scan = scanCard(&CV::_m_bRcvAck, 11)] {
           scan();
           // 175 cancels; the board ends the run (99) and the QC menu returns.
           ASSERT_TRUE(PumpWithin([&] { return sim_.WaitForCommand(0x05, 1, 0); }, 8000));
         },
         "Error3", 2, "QC/QC.xml", "0B 01 02 6A 03 05:03"},
        {"liquid material in a verification", boardsim::scenario::QcRun(1, 1), "QCMenuBG", 0, nullptr,
         [&, scan = scanCard(&CV::_m_bRcvAck, 12)] {
           scan();
           ASSERT_TRUE(On("Calver/InputCalverInfor.xml"));
           Scan(3, Code(84, 83, 1));
           ASSERT_TRUE(PumpWithin([&] { return !hook_.boxes().empty(); }, 8000));
           // Another material may be scanned: the operator cancels instead.
           Drain(100);
           Press("Cancel");
         },
         "QCBarcodeTypeError", 2, "QC/QC.xml", "0B 01 02 6A 03 07 05:03"},
        {"card used before", boardsim::scenario::QcRun(1, 1), "QCMenuBG", 1, nullptr,
         [&] {
           ASSERT_TRUE(PumpWithin([] { return LQ::_m_bRcvAck; }, 8000));
           Scan(1, used);
           ASSERT_TRUE(PumpWithin([&] { return !hook_.boxes().empty(); }, 8000));
           EXPECT_TRUE(LQ::_m_bRcvAck) << "the gate stays open for another card";
           Press("Return");
         },
         "TestCardOveruse", 2, "Sample/MainUI.xml", "0B 01 02 6A 0B 01"},
        {"instrument not ready", notReady, "QCMenuBG", 1, nullptr,
         [&] {
           // The entry asks the board's state once it reported the pack: 2,
           // its box, and no card scan armed.
           ASSERT_TRUE(PumpWithin([&] { return !hook_.boxes().empty(); }, 8000));
           EXPECT_TRUE(LQ::_m_bRcvAck);
           Press("Return");
         },
         "BoardTemperatureFault", 3, "Sample/MainUI.xml", "0B 01 02 6A 0B 01"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      if (c.before) c.before();
      // The card never goes in.
      sim_.SetScenario(HeldInsert(c.scenario));
      const size_t before = sim_.Commands().size();
      hook_.Clear();
      Menu();
      Press(c.entry, c.nth);
      if (c.drive) c.drive();
      ASSERT_TRUE(On(c.endScreen)) << UIManager::get_cur_ui_file();
      Drain(200);
      ASSERT_EQ(hook_.boxes().size(), 1u);
      EXPECT_EQ(hook_.boxes()[0].text, Tr(c.box));
      EXPECT_EQ(hook_.boxes()[0].kind, c.kind);
      const std::vector<std::string> all = sim_.Commands();
      EXPECT_EQ(CommandCodes(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end())), c.commands);
    }
    EXPECT_EQ(objDB.QuerySQL("SELECT * FROM LiquidCtlDB").GetRowCount(), 0);
    EXPECT_EQ(objDB.QuerySQL("SELECT * FROM CalverDB").GetRowCount(), 0);
    End();
  });
}

// A run left before its card, by Return or by a pack refused at Scan Card,
// ends on the board link too: the pack refresh of the leaving, and the pack
// query of a change made next, reach the board; none is taken for the left
// run's own.
TEST_F(QcEndToEnd, ARunLeftBeforeItsCardEndsOnTheBoardLink) {
  InChild([this] {
    Begin();
    quvo_test::ClockTicker ticker;
    function::ProficiencyFunction proficiency;
    CaliChangeFunction packs;
    CaliChangeFunction::_m_iCalPackInsert = 1;  // the pack is in: a refresh asks the board
    sim_.SetScenario(HeldInsert(boardsim::scenario::QcRun(1, 1)));
    // The board's commands from `from` on, the measure type with its byte.
    auto since = [this](size_t from) {
      const std::vector<std::string> all = sim_.Commands();
      return CommandCodes(std::vector<std::string>(all.begin() + static_cast<long>(from), all.end()), true);
    };
    // The pack's barcode went to the board among them: the pack was queried.
    auto queried = [&](size_t from) { return (" " + since(from) + " ").find(" 02 ") != std::string::npos; };
    struct Case {
      const char* name;
      const char* entry;  // label of the menu button
      int nth;
      bool* gate;     // opened by the run's pack report
      int packQuery;  // what the link answers a pack query with during the run
      bool usedUp;    // the pack refused at Scan Card, else Return
    };
    const Case cases[] = {
        {"liquid QC, Return", "QCMenuBG", 1, &LQ::_m_bRcvAck, 98, false},
        {"calibration verification, Return", "QCMenuHct", 0, &CV::_m_bRcvAck, 114, false},
        {"liquid QC, pack used up at Scan Card", "QCMenuHct", 1, &LQ::_m_bRcvAck, 98, true},
        {"proficiency test, pack used up at Scan Card", "ProficiencyReport", 0,
         &function::ProficiencyFunction::_m_bRcvAck, 128, true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SetSample("CalibrationInformation|RemainTimesOpen", c.usedUp ? "0" : "10");
      hook_.Clear();
      Menu();
      Press(c.entry, c.nth);
      // The pack reported: the link holds the run.
      ASSERT_TRUE(PumpWithin([&] { return *c.gate; }, 8000));
      Drain(100);
      quvo_test::MessageRecorder rec({98, 114, 128});
      const size_t left = sim_.Commands().size();
      Press(c.usedUp ? "ScanCard" : "Return");
      ASSERT_TRUE(On("Sample/MainUI.xml")) << UIManager::get_cur_ui_file();
      // No run, then the refresh's pack query with the pack's barcode.
      ASSERT_TRUE(PumpWithin([&] { return queried(left); }, 5000)) << since(left);
      Drain(200);
      EXPECT_EQ(since(left), "0B 01:00 0B 01:00 02");
      // The pack change's query, as the change sends it for a new pack.
      const size_t change = sim_.Commands().size();
      const char query = 9;
      YOZ::CYozMessageCenter::SendMessage(177, 1, &query);
      ASSERT_TRUE(PumpWithin([&] { return queried(change); }, 5000)) << since(change);
      EXPECT_EQ(since(change), "0B 01:00 02");
      Drain(100);
      EXPECT_EQ(rec.Count(c.packQuery), 0) << rec.Joined();
    }
    End();
  });
}

// The board a person uses on a PC (the run command's), sped up: a liquid QC
// with the level-1 blood-gas material scanned as scripts/scan.sh makes it;
// the board reads the material from its code, puts the card in by itself and
// measures values near the middle of that material's ranges.
TEST_F(QcEndToEnd, LiquidQcOnTheInteractiveBoard) {
  InChild([this] {
    Begin();
    quvo_test::ClockTicker ticker;
    Settings()->SetNumericalNodeValue<int>("Printer|AutoPrint", 0);
    sim_.SetScenario(boardsim::scenario::Interactive(400.0));
    quvo_test::MessageRecorder rec({50, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 234, 248, 175,
                                    177, 179, 180, 228});
    Menu();
    Press("QCMenuBG", 1);
    ASSERT_TRUE(On("Liquid/InputBarcode.xml"));
    ASSERT_TRUE(PumpWithin([] { return LQ::_m_bRcvAck; }, 8000)) << rec.Joined();
    Scan(1, demobarcodes::CardBarcode(1));
    ASSERT_TRUE(On("Liquid/InputLiquidInfor.xml")) << rec.Joined();
    const std::string material = demobarcodes::QcMaterialBarcode(1, 1);
    Scan(3, material);
    ASSERT_TRUE(On("Liquid/MixInsertLiquid.xml")) << rec.Joined();
    // Nobody puts the card in here: the board does.
    ASSERT_TRUE(On("Liquid/LiquidResult.xml", 20000)) << rec.Joined();
    Shot("qc_e2e_interactive_liquid_result");
    EXPECT_TRUE(hook_.boxes().empty()) << hook_.boxes()[0].text;
    EXPECT_EQ(ScreensUnder(rec, kGui), (std::vector<std::string>{"Liquid/InputBarcode.xml", "Liquid/InputLiquidInfor.xml",
                                                      "Liquid/MixInsertLiquid.xml", "Liquid/LiquidCalAbsorbing.xml",
                                                      "Liquid/CalibrationLiquid.xml", "Liquid/LiquidSampling.xml",
                                                      "Liquid/MeasureLiquid.xml"}));
    EXPECT_EQ(rec.Count(95), 0) << "every calibration passes";
    EXPECT_EQ(rec.Count(175), 0);
    EXPECT_EQ(FirstPayload(rec, 180), material);
    // The card comes out after the result; its report brings the sample-ID
    // command, as every insert report.
    ASSERT_TRUE(PumpWithin([] {
      std::string in;
      Sample()->GetStringNodeValue("CardInsert", in);
      return in == "0";
    }, 8000));
    ASSERT_TRUE(sim_.WaitAcknowledged(3000)) << sim_.AckProblems();
    Drain(100);
    EXPECT_EQ(CommandCodes(sim_.Commands()), "0B 01 02 6A 03 07 11 05:01 11");
    EXPECT_EQ(sim_.AckProblems(), "");

    // The record: the material the code names (level 1, its lot) and values
    // near its ranges; the list shows the level-1 (acidotic) ranges.
    YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT QCType, Level, QCLot, pHResult, NaResult, pHCaliRt FROM LiquidCtlDB");
    ASSERT_EQ(t.GetRowCount(), 1);
    t.GoRow(0);
    EXPECT_STREQ(t.GetStringValue(0), "CommonQC");
    EXPECT_STREQ(t.GetStringValue(1), "1");
    EXPECT_STREQ(t.GetStringValue(2), "20260615");
    const double ph = std::stod(t.GetStringValue(3)), na = std::stod(t.GetStringValue(4));
    EXPECT_GT(ph, 7.05);
    EXPECT_LT(ph, 7.25);
    EXPECT_GT(na, 110.0);
    EXPECT_LT(na, 130.0);
    EXPECT_STREQ(t.GetStringValue(5), "Pass");
    ASSERT_NE(LQ::_m_pBrowserResult, nullptr);
    ASSERT_EQ(LQ::_m_pBrowserResult->size(), 9);
    EXPECT_NE(std::string(LQ::_m_pBrowserResult->text(1)).find("[7.100-7.200]"), std::string::npos)
        << LQ::_m_pBrowserResult->text(1);
    Press("Return");
    ASSERT_TRUE(On("Sample/MainUI.xml"));
    End();
  });
}

}  // namespace
