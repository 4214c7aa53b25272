// A proficiency test end to end: the QC menu's button, the workflow, the
// measuring-board link on the root's "/dev/ttyS1" with the simulated board on
// the pty's master, and the serial scanner on "/dev/ttyS3" whose line the test
// types when the trigger is pulsed. The run goes from the menu to the stored
// and automatically printed record; then a failed calibration starts the card
// scan again without the entry checks.
#include "PatientTabFixture.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "BoardSim.h"
#include "BusPump.h"
#include "CFdDevice.h"
#include "CLanguageManager.h"
#include "CSystemInit.h"
#include "CYozMessageCenter.h"
#include "CaliDatabase.h"
#include "ClockTicker.h"
#include "DemoBarcodes.h"
#include "HexText.h"
#include "LogInUI.h"
#include "MeasureCommon.h"
#include "MwInput.h"
#include "NetConfig.h"
#include "PrinterManager.h"
#include "ProficiencyDatabase.h"
#include "ProficiencyFunction.h"
#include "QuvoMwBrowser.h"
#include "RunLinks.h"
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
using PF = function::ProficiencyFunction;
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

Fl_Widget* Labelled(Fl_Group* g, const std::string& label) {
  if (g == nullptr) return nullptr;
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* w = g->child(i);
    if (w->label() != nullptr && label == w->label()) return w;
  }
  return nullptr;
}

// Every screen that became the current one, in order.
std::vector<std::string>* g_shown = nullptr;
void RecordShown(const std::string& path) {
  if (g_shown != nullptr) g_shown->push_back(path);
}

class ProficiencyEndToEnd : public ::testing::Test {
 protected:
  ProficiencyEndToEnd() : root_(true) {}
  ~ProficiencyEndToEnd() override {
    UIManager::RemoveScreenHook(RecordShown);
    g_shown = nullptr;
  }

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
    SetSample("BoardVersion|AnalogBoard|SoftWare", "V1.70");
    SetSample("CalibrationInformation|RemainTimesOpen", "10");
    SetSample("CalibrationInformation|RemainDay", "30");
    SetSample("CalibrationInformation|RemainDaysOpen", "2881");
    SetSample("CalibrationInformation|Barcode", "PACK0000000000000000000000000001");
    database::CaliDatabase::Cali_insert("PACK0000000000000000000000000001", 10, 30);
    MxPrinterSetType(0);
    Settings()->SetNumericalNodeValue<int>("Printer|AutoPrint", 1);
    Settings()->SetCurOptIndex("Printer|NumberCopies", 0);
    Settings()->SetNumericalNodeValue<int>("Printer|CalibrationReport", 1);
    Settings()->SetNumericalNodeValue<int>("Printer|RangeReport", 1);
    // Export on and the link up: a proficiency record still asks for none.
    Settings()->SetCurOptIndex("Communications|Export", 0);
    NetConfig::Net_DM_OK = 1;
    host::Unlink(strProtocolDataTempFile);

    screens_.reset(new UIManager());
    g_shown = &shown_;
    UIManager::AddScreenHook(RecordShown);
    store_.reset(new database::ProficiencyDatabase());
    workflow_.reset(new PF());

    ASSERT_NO_FATAL_FAILURE(board_.Open());
    ASSERT_NO_FATAL_FAILURE(scanner_.Open(root_));
  }
  void End() {
    scanner_.Detach();
    board_.Detach();
    Drain(100);
    sim_.Stop();
  }
  void Menu() {
    ASSERT_TRUE(UIManager::load_new_ui((kGui + "QC/QC.xml").c_str()));
    window::win->show();
    quvo_test::Settle();
  }
  void Press(const std::string& label) {
    Fl_Widget* w = Labelled(window::win, Tr(label));
    ASSERT_NE(w, nullptr) << label << " on " << UIManager::get_cur_ui_file();
    w->do_callback();
  }
  bool On(const std::string& file, int ms = 8000) {
    return PumpWithin([&] { return UIManager::get_cur_ui_file() == kGui + file; }, ms);
  }
  // The screens shown since the first showing of the file, under the GUI folder.
  std::vector<std::string> ShownFrom(const std::string& file) const {
    std::vector<std::string> out;
    for (const std::string& path : shown_) {
      if (out.empty() && path != kGui + file) continue;
      out.push_back(path.compare(0, kGui.size(), kGui) == 0 ? path.substr(kGui.size()) : path);
    }
    return out;
  }
  // True when every screen shown is one of the stages' screens, in their order.
  static bool InStageOrder(const std::vector<std::string>& shown, const std::vector<std::string>& stages) {
    auto at = stages.begin();
    for (const std::string& s : shown) {
      at = std::find(at, stages.end(), s);
      if (at == stages.end()) return false;
      ++at;
    }
    return true;
  }
  void Scan(int kind, const std::string& code) {
    ASSERT_TRUE(PumpWithin([&] { return scanner_.Kind() == kind; }, 8000)) << "no scan request of kind " << kind;
    ASSERT_TRUE(scanner_.Type(code));
  }
  std::string Shot(const std::string& name) {
    window::win->show();
    quvo_test::Settle();
    return quvo_test::SaveScreenshot(name);
  }
  widget::MwInput* LotField() {
    return window::win != nullptr && window::win->children() > 1
               ? dynamic_cast<widget::MwInput*>(window::win->child(1))
               : nullptr;
  }

  quvo_test::TempRoot root_;
  quvo_test::BoxHook hook_;
  quvo_test::TestPrinters printers_{};
  boardsim::BoardSim sim_;
  std::unique_ptr<UIManager> screens_;
  std::unique_ptr<database::ProficiencyDatabase> store_;
  std::unique_ptr<PF> workflow_;
  quvo_test::BoardLink board_{sim_};
  quvo_test::ScannerLine scanner_;
  std::vector<std::string> shown_;
};

TEST_F(ProficiencyEndToEnd, FromTheMenuToTheStoredAndPrintedRecord) {
  InChild([this] {
    Begin();
    quvo_test::ClockTicker ticker;
    sim_.SetScenario(HeldInsert(boardsim::scenario::ProficiencyRun()));
    quvo_test::MessageRecorder rec({50, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 236, 249,
                                    161, 162, 163, 166, 171, 172, 175, 177, 179, 180, 191, 197, 228, 246, 285, 316});
    quvo_test::MessageRecorder printed({YOZ::MSG_PRINT_FINISHED});
    printers_.thermal->Reset();
    Menu();
    Press("ProficiencyReport");
    ASSERT_TRUE(On("Proficiency/InputProficiencyBarcode.xml"));
    ASSERT_TRUE(PumpWithin([] { return PF::_m_bRcvAck; }, 8000)) << rec.Joined();
    Shot("proficiency_e2e_scan_card");
    const std::string card = LongCard(3);
    Scan(1, card);
    // The board takes the card; the information screen asks for the lot.
    ASSERT_TRUE(On("Proficiency/InputProficiencyInfor.xml")) << rec.Joined();
    ASSERT_TRUE(PumpWithin([] { return PF::_m_bRcvAck; }, 8000)) << "the card information: " << rec.Joined();
    // A scanned code that cannot be a lot is told so and stays out of the
    // field; one typed is refused at Confirm, which ends the lot scan.
    Scan(8, "AB-12");
    ASSERT_TRUE(PumpWithin([&] { return rec.Count(246) == 1; }, 5000)) << rec.Joined();
    EXPECT_EQ(quvo_test::Hex(FirstPayload(rec, 246)), "00 08") << "refused under the lot scan";
    ASSERT_NE(LotField(), nullptr);
    EXPECT_STREQ(LotField()->value(), "");
    LotField()->value("AB-12");
    Shot("proficiency_e2e_typed_lot");
    Press("Confirm");
    ASSERT_EQ(hook_.boxes().size(), 1u);
    EXPECT_EQ(hook_.boxes()[0].text, Tr("Input1To16NumChar"));
    EXPECT_STREQ(LotField()->value(), "");
    // Scanned again, a lot of digits.
    Press("ScanLot");
    Scan(8, "2024030512");
    ASSERT_TRUE(PumpWithin([&] { return std::string(LotField()->value()) == "2024030512"; }, 5000));
    Shot("proficiency_e2e_lot");
    Press("Confirm");
    ASSERT_TRUE(On("Proficiency/MixInsertProficiency.xml")) << rec.Joined();
    Shot("proficiency_e2e_mix_insert");
    EXPECT_EQ(hook_.boxes().size(), 1u);
    // The card goes in: primed, calibrated, sampled, measured; the result.
    ASSERT_TRUE(sim_.WaitForCommand(0x07, 1, 3000));
    sim_.SendReport(Report(0x81, Bytes({0x03})));
    // The stage screens pass as fast as the board reports, and one the next
    // stage overtook is not shown at all: what was shown is checked for order,
    // not caught on the way.
    ASSERT_TRUE(On("Proficiency/ProficiencyResult.xml", 10000)) << rec.Joined();
    const std::vector<std::string> shown = ShownFrom("Proficiency/MixInsertProficiency.xml");
    EXPECT_TRUE(InStageOrder(shown, {"Proficiency/MixInsertProficiency.xml", "Proficiency/ProficiencyCalAbsorbing.xml",
                                     "Proficiency/CalibrationProficiency.xml", "Proficiency/ProficiencySampling.xml",
                                     "Proficiency/MeasureProficiency.xml", "Proficiency/ProficiencyResult.xml"}))
        << ::testing::PrintToString(shown);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Proficiency/ProficiencyResult.xml") << "the result screen stays";
    ASSERT_TRUE(PumpWithin([&] { return rec.Count(197) == 1; }, 5000)) << rec.Joined();
    Shot("proficiency_e2e_result");
    EXPECT_EQ(hook_.boxes().size(), 1u) << hook_.boxes().back().text;
    EXPECT_TRUE(sim_.WaitAcknowledged(3000)) << sim_.AckProblems();
    EXPECT_EQ(sim_.AckProblems(), "");

    // The run on the bus, in order: no export request. The lot scan is asked
    // for a second after the card code, before the board's card information
    // is handled. 162 is posted as the start (120) is handled while the board
    // goes on with its stages, so it is checked between what it follows from
    // and what follows from it, not among the stages.
    EXPECT_EQ(IdsWithout(rec, {50, 162}), (std::vector<int>{177, 171, 161, 117, 191, 118, 228, 236, 179, 228, 119, 246, 228, 228, 236, 228,
                                                      180, 120, 121, 126, 122, 123, 127, 124, 163, 316, 197}))
        << rec.Joined();
    EXPECT_EQ(IdsAmong(rec, {120, 162, 163}), (std::vector<int>{120, 162, 163})) << rec.Joined();
    EXPECT_EQ(ScreensUnder(rec, kGui), (std::vector<std::string>{
                                "Proficiency/InputProficiencyBarcode.xml", "Proficiency/InputProficiencyInfor.xml",
                                "Proficiency/MixInsertProficiency.xml", "Proficiency/ProficiencyCalAbsorbing.xml",
                                "Proficiency/CalibrationProficiency.xml", "Proficiency/ProficiencySampling.xml",
                                "Proficiency/MeasureProficiency.xml"}));
    EXPECT_EQ(quvo_test::Hex(FirstPayload(rec, 177)), "04");
    EXPECT_EQ(FirstPayload(rec, 179), card);
    EXPECT_EQ(FirstPayload(rec, 180), "") << "no material code";
    EXPECT_EQ(FirstPayload(rec, 316), std::string("Proficiency") + '\0');
    std::vector<std::string> requests;
    for (const quvo_test::Posted& m : rec.Messages())
      if (m.id == 228) requests.push_back(quvo_test::Hex(m.payload));
    // The card, the lot, its end at each Confirm and the lot again at Scan Lot.
    EXPECT_EQ(requests, (std::vector<std::string>{"04 01", "04 08", "00 00", "04 08", "00 00"}));
    // The board got: date, measure type, pack, card, the empty QC step,
    // sample id, start.
    EXPECT_EQ(CommandCodes(sim_.Commands()), "0B 01 02 6A 03 07 11 05:01");
    for (const std::string& b : sim_.Commands()) {
      if (b.size() >= 2 && static_cast<unsigned char>(b[1]) == 0x07) {
        EXPECT_EQ(b.size(), 2u) << "without data";
      }
    }

    // The result list: every parameter of the KBA card, judged by calibration.
    ASSERT_NE(PF::_m_pBrowserResult, nullptr);
    int flags[13] = {0};
    ASSERT_EQ(measure_para_in_card(1, flags), 1);
    int onCard = 0;
    for (int f : flags) onCard += f;
    ASSERT_EQ(PF::_m_pBrowserResult->size(), onCard);
    for (int i = 1; i <= PF::_m_pBrowserResult->size(); ++i) {
      const std::string row = PF::_m_pBrowserResult->text(i);
      EXPECT_NE(row.find("\t@c" + Tr("Pass") + "\t"), std::string::npos) << row;
      EXPECT_EQ(row.find('['), std::string::npos) << "no control limits: " << row;
    }
    // The stored record.
    YOZ::CSqlite3Table t =
        objDB.QuerySQL("SELECT Accession, QCID, QCLot, OperatorID, pHResult, pHCaliRt, pHLock, Date FROM ProficiencyMeasureDB");
    ASSERT_EQ(t.GetRowCount(), 1);
    t.GoRow(0);
    const std::vector<std::string> expect = {"1", "250610001", "2024030512", "op1", "7.40000010", "Pass", "0"};
    for (int c = 0; c < 7; ++c) {
      const char* v = t.GetStringValue(c);
      EXPECT_EQ(std::string(v ? v : "<null>"), expect[static_cast<size_t>(c)]) << "column " << c;
    }
    EXPECT_EQ(std::string(t.GetStringValue(7)).substr(0, 10), "2025-06-10") << "the run's start time";
    std::string counter, procedure;
    Sample()->GetStringNodeValue("Accession|Proficiency", counter);
    Sample()->GetStringNodeValue("RemoteCloudInfo|CurrentProceduce", procedure);
    EXPECT_EQ(counter, "2");
    EXPECT_EQ(procedure, "Unkown");
    // The card is in the used-card register from its calibration on.
    SetSample("CartridgeInformation|Barcode", card);
    EXPECT_EQ(database::CaliDatabase::TestCardID_query(), 1);
    // The protocol file: the prime information, then the raw sections.
    std::string protocol;
    ASSERT_TRUE(host::ReadFile(strProtocolDataTempFile, &protocol));
    EXPECT_EQ(protocol.find("System Info\r\nSystemID: SYS42,\r\n"), 0u) << protocol;
    EXPECT_NE(protocol.find("\r\nProficiency Prime Info\r\nCardBarcode:" + card + ",\r\n"
                            "CalipackBarcode:PACK0000000000000000000000000001,\r\nCardType:" + CartridgeType[1] +
                            ",\r\n\r\n"),
              std::string::npos)
        << protocol;
    EXPECT_NE(protocol.find("\r\nCalibrate Data\r\npH:Pass, "), std::string::npos);
    EXPECT_NE(protocol.find("\r\nMeasure Data\r\npH:7.400000, "), std::string::npos);
    // Printed once, automatically: head with the lot, calibration, results;
    // no QC-state or range section although the range switch is on.
    ASSERT_TRUE(PumpWithin([&] { return printed.Count() >= 1 && MxCheckTaskEmpty(); }, 8000));
    std::vector<std::string> texts;
    for (const std::string& r : printers_.thermal->Received())
      if (r.compare(0, 7, "render:") == 0) texts.push_back(r.substr(7));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(Tr("ProficiencyReport")), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("2024030512"), std::string::npos);
    EXPECT_NE(texts[0].find(Tr("CalibrateResult")), std::string::npos);
    EXPECT_NE(texts[0].find(Tr("ProficiencyResultReport")), std::string::npos);
    EXPECT_EQ(texts[0].find(Tr("UnderControl")), std::string::npos);
    EXPECT_EQ(texts[0].find('['), std::string::npos);

    // The Print button prints the same record again.
    printed.Clear();
    printers_.thermal->Reset();
    Press("Print");
    ASSERT_TRUE(PumpWithin([&] { return printed.Count() >= 1 && MxCheckTaskEmpty(); }, 8000));
    std::vector<std::string> again;
    for (const std::string& r : printers_.thermal->Received())
      if (r.compare(0, 7, "render:") == 0) again.push_back(r.substr(7));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again[0].find("2024030512"), std::string::npos);
    // Return leaves for the sample main screen: no scan left asked for, no
    // run on the board link, idle, pack query.
    rec.Clear();
    Press("Return");
    ASSERT_TRUE(On("Sample/MainUI.xml"));
    EXPECT_EQ(IdsWithout(rec, 50), (std::vector<int>{228, 177, 172}));
    EXPECT_EQ(quvo_test::Hex(FirstPayload(rec, 177)), "00");
    EXPECT_FALSE(PF::_m_bRcvAck);
    End();
  });
}

TEST_F(ProficiencyEndToEnd, FailedCalibrationStartsTheCardScanAgain) {
  InChild([this] {
    Begin();
    quvo_test::ClockTicker ticker;
    boardsim::Scenario s = HeldInsert(boardsim::scenario::ProficiencyRun());
    // Every parameter's calibration fails; the cancel is acknowledged.
    for (boardsim::Rule& r : s.rules) {
      if (r.code != 0x05) continue;
      r.play = [](const std::string&) {
        return std::vector<boardsim::Timed>{{50, Report(0xEC, boardsim::U16LE(0) + Bytes({3}))},
                                            {50, Report(0x82, std::string(13, '\x02'))}};
      };
    }
    sim_.SetScenario(s);
    quvo_test::MessageRecorder rec({50, 115, 116, 120, 121, 125, 126, 166, 171, 175, 177, 161, 228});
    Menu();
    Press("ProficiencyReport");
    ASSERT_TRUE(PumpWithin([] { return PF::_m_bRcvAck; }, 8000)) << rec.Joined();
    Scan(1, LongCard(5));
    ASSERT_TRUE(On("Proficiency/InputProficiencyInfor.xml")) << rec.Joined();
    ASSERT_TRUE(PumpWithin([] { return PF::_m_bRcvAck; }, 8000));
    Scan(8, "777");
    ASSERT_TRUE(PumpWithin([&] { return std::string(LotField()->value()) == "777"; }, 5000));
    Press("Confirm");
    ASSERT_TRUE(On("Proficiency/MixInsertProficiency.xml"));
    ASSERT_TRUE(sim_.WaitForCommand(0x07, 1, 3000));
    sim_.SendReport(Report(0x81, Bytes({0x03})));
    // 125: cancel and the box; the board acknowledges the cancel with 116,
    // which deletes the protocol file and shows the card-scan step again.
    ASSERT_TRUE(PumpWithin([&] { return rec.Count(116) == 1; }, 10000)) << rec.Joined();
    ASSERT_TRUE(On("Proficiency/InputProficiencyBarcode.xml"));
    Drain(200);
    ASSERT_EQ(hook_.boxes().size(), 1u);
    EXPECT_EQ(hook_.boxes()[0].text, Tr("CalibrationFailAndTestAgain"));
    EXPECT_FALSE(host::Exists(strProtocolDataTempFile));
    EXPECT_EQ(rec.Count(115), 0);
    std::vector<int> after;
    bool seen = false;
    // (The recorder hears 125 only after its box was answered, which the
    // cancel's acknowledgement, 116, does not wait for.)
    for (int id : rec.Ids()) {
      if (id == 116) seen = true;
      if (seen && id != 50 && id != 125) after.push_back(id);
    }
    EXPECT_EQ(rec.Count(125), 1);
    EXPECT_EQ(after, (std::vector<int>{116, 177, 171, 161})) << "no entry checks and no scan request: " << rec.Joined();
    EXPECT_EQ(CommandCodes(sim_.Commands()).substr(0, 29), "0B 01 02 6A 03 07 11 05:01 05") << CommandCodes(sim_.Commands());
    EXPECT_FALSE(PF::_m_bMeasureStart || PF::_m_bQueryCal);
    End();
  });
}

// The board a person uses on a PC (the run command's), sped up: the lot is
// scanned, the board takes the empty material step, puts the card in by
// itself and measures plausible venous values.
TEST_F(ProficiencyEndToEnd, OnTheInteractiveBoard) {
  InChild([this] {
    Begin();
    quvo_test::ClockTicker ticker;
    Settings()->SetNumericalNodeValue<int>("Printer|AutoPrint", 0);
    sim_.SetScenario(boardsim::scenario::Interactive(400.0));
    quvo_test::MessageRecorder rec({50, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 236, 249,
                                    175, 177, 179, 180});
    Menu();
    Press("ProficiencyReport");
    ASSERT_TRUE(On("Proficiency/InputProficiencyBarcode.xml"));
    ASSERT_TRUE(PumpWithin([] { return PF::_m_bRcvAck; }, 8000)) << rec.Joined();
    Scan(1, demobarcodes::CardBarcode(2));  // KBB
    ASSERT_TRUE(On("Proficiency/InputProficiencyInfor.xml")) << rec.Joined();
    ASSERT_TRUE(PumpWithin([] { return PF::_m_bRcvAck; }, 8000)) << "the card information: " << rec.Joined();
    Scan(8, "2024030512");
    ASSERT_TRUE(PumpWithin([&] { return LotField() != nullptr && std::string(LotField()->value()) == "2024030512"; }, 5000));
    Press("Confirm");
    ASSERT_TRUE(On("Proficiency/MixInsertProficiency.xml")) << rec.Joined();
    ASSERT_TRUE(On("Proficiency/ProficiencyResult.xml", 20000)) << rec.Joined();
    Shot("proficiency_e2e_interactive_result");
    EXPECT_TRUE(hook_.boxes().empty()) << hook_.boxes()[0].text;
    EXPECT_EQ(ScreensUnder(rec, kGui), (std::vector<std::string>{
                                "Proficiency/InputProficiencyBarcode.xml", "Proficiency/InputProficiencyInfor.xml",
                                "Proficiency/MixInsertProficiency.xml", "Proficiency/ProficiencyCalAbsorbing.xml",
                                "Proficiency/CalibrationProficiency.xml", "Proficiency/ProficiencySampling.xml",
                                "Proficiency/MeasureProficiency.xml"}));
    EXPECT_EQ(rec.Count(125), 0) << "every calibration passes";
    EXPECT_EQ(rec.Count(175), 0);
    ASSERT_TRUE(PumpWithin([] {
      std::string in;
      Sample()->GetStringNodeValue("CardInsert", in);
      return in == "0";
    }, 8000)) << "the card comes out after the result";
    ASSERT_TRUE(sim_.WaitAcknowledged(3000)) << sim_.AckProblems();
    Drain(100);
    EXPECT_EQ(CommandCodes(sim_.Commands()), "0B 01 02 6A 03 07 11 05:01 11");
    EXPECT_EQ(sim_.AckProblems(), "");
    // Every parameter of the card passed calibration; the record holds the
    // lot and plausible values.
    ASSERT_NE(PF::_m_pBrowserResult, nullptr);
    int flags[13] = {0};
    ASSERT_EQ(measure_para_in_card(2, flags), 1);
    int onCard = 0;
    for (int f : flags) onCard += f;
    ASSERT_EQ(PF::_m_pBrowserResult->size(), onCard);
    for (int i = 1; i <= PF::_m_pBrowserResult->size(); ++i)
      EXPECT_NE(std::string(PF::_m_pBrowserResult->text(i)).find("\t@c" + Tr("Pass") + "\t"), std::string::npos)
          << PF::_m_pBrowserResult->text(i);
    YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT QCLot, pHResult, NaResult FROM ProficiencyMeasureDB");
    ASSERT_EQ(t.GetRowCount(), 1);
    t.GoRow(0);
    EXPECT_STREQ(t.GetStringValue(0), "2024030512");
    const double ph = std::stod(t.GetStringValue(1)), na = std::stod(t.GetStringValue(2));
    EXPECT_GT(ph, 7.30);
    EXPECT_LT(ph, 7.45);
    EXPECT_GT(na, 138.0);
    EXPECT_LT(na, 155.0);
    Press("Return");
    ASSERT_TRUE(On("Sample/MainUI.xml"));
    End();
  });
}

}  // namespace
