// The internal and the external simulator checks. The internal check stores
// its verdicts on a real record database and feeds the sample workflow's
// once-a-day trigger. The external check runs end to end in real windows: the
// QC menu's entry, the measuring-board link on the root's "/dev/ttyS1" with
// the simulated board on the pty's master, the insert, measuring and result
// screens, the stored record, the alarm and the print on the test printer.
// Each case runs in a child on a fresh root.
#include "PatientTabFixture.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "BoardSim.h"
#include "BusPump.h"
#include "CFdDevice.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "ExterSimulatorFunction.h"
#include "HexText.h"
#include "InterSimulatorFunction.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "PatientDatDatabase.h"
#include "PrinterManager.h"
#include "QuvoMwBrowser.h"
#include "RunLinks.h"
#include "SampleFunction.h"
#include "SimulatorDatabase.h"
#include "TestPrinter.h"
#include "UIManager.h"
#include "WidgetCallBack.h"
#include "WindowElements.h"
#include "YozMessageId.h"

namespace {

using namespace tab_test;
using quvo_test::InChild;
using quvo_test::ScreensUnder;
using boardsim::Bytes;
using boardsim::Report;
using quvo_test::bus::PumpWithin;
using ES = function::ExterSimulatorFunction;
using IS = function::InterSimulatorFunction;
using SF = function::SampleFunction;

const std::string kSim = "/home/quvo/etc/GUIxml/Simulator/";
const std::string kQcMenu = "/home/quvo/etc/GUIxml/QC/QC.xml";

SampleData* Sample() { return YOZ::CYozSingleton<SampleData>::Instance(); }
std::string Tr(const std::string& id) { return YOZ::CLanguageManager::GetStringByID(id); }
void SetSample(const std::string& node, const std::string& v) { ASSERT_TRUE(Sample()->SetStringNodeValue(node, v)) << node; }
std::string SampleText(const std::string& node) {
  std::string v = "<missing>";
  Sample()->GetStringNodeValue(node, v);
  return v;
}

// One stored simulator record by accession: Date, OperatorID, Type, Pf.
struct Stored {
  int rows = 0;
  std::string date, op, type, pf;
};
Stored Record(int accession) {
  Stored s;
  YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT Date, OperatorID, Type, Pf FROM SimulatorDB WHERE Accession = ?1",
                                         {std::to_string(accession)});
  s.rows = t.GetRowCount();
  if (s.rows < 1) return s;
  t.GoRow(0);
  auto cell = [&](int c) {
    const char* v = t.GetStringValue(c);
    return std::string(v ? v : "");
  };
  s.date = cell(0);
  s.op = cell(1);
  s.type = cell(2);
  s.pf = cell(3);
  return s;
}
int RecordCount() {
  YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT COUNT(*) FROM SimulatorDB");
  return t.GetRowCount() > 0 ? t.GetIntValue(0) : -1;
}
void StoreAccession(const std::string& acc) {
  ASSERT_EQ(objDB.ExecSQL("INSERT INTO SimulatorDB (Date, Accession, Type, Pf) VALUES (?1, ?2, 'Inter', 'Pass')",
                          {"2025-06-01 08:00:00", acc}),
            0);
}

std::vector<std::string> Rows(widget::QuvoMwBrowser* list) {
  std::vector<std::string> rows;
  if (list == nullptr) return rows;
  for (int i = 1; i <= list->size(); ++i) rows.push_back(list->text(i) ? list->text(i) : "");
  return rows;
}

// The widget of a screen labelled with a text, searched through its groups.
Fl_Widget* Labelled(Fl_Group* g, const std::string& label) {
  if (g == nullptr) return nullptr;
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* w = g->child(i);
    if (w->label() != nullptr && label == w->label()) return w;
    if (Fl_Widget* inner = Labelled(w->as_group(), label)) return inner;
  }
  return nullptr;
}

// Called for every message of its id, on the dispatch.
class Probe : public YOZ::CYozThreadDev {
 public:
  Probe(int id, std::function<void()> fn) : id_(id), fn_(std::move(fn)) { YOZ::CYozMessageCenter::SubscribeMessage(*this, id_); }
  ~Probe() override { YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id_); }
  void ThreadMessageHandle(YOZ::CYozMessage*) override { fn_(); }

 private:
  int id_;
  std::function<void()> fn_;
};

class SimulatorCheckTest : public ::testing::Test {
 protected:
  SimulatorCheckTest() : root_(true) {}
  // Bus, documents, frozen clock (10 June 2025, 10:00), the record store the
  // database menu makes, operator "op7".
  void Begin() {
    Start(root_);
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '/'));
    Operator("op7");
    widget::LogInSession::cur_opr = "op7";
    store_.reset(new database::SimulatorDatabase());
    ASSERT_EQ(store_->creat_table("SimulatorDB"), 0);
    host::MkdirP("/home/quvo/database/SimulatorReport", 0700);
  }
  // The board link on ttyS1 with the simulated board playing `s`.
  void Board(const boardsim::Scenario& s) {
    quvo_test::StartBusAndDevices();
    ASSERT_NO_FATAL_FAILURE(board_.Open(&s));
  }
  void EndBoard() {
    if (!board_.open()) return;
    board_.Detach();
    quvo_test::BoardLink::Settle();
    sim_.Stop();
  }
  // The commands the board received (acknowledgements left out), as codes.
  std::string Codes() {
    std::string codes;
    for (const std::string& b : sim_.Commands()) {
      if (b.size() < 2) continue;
      char buf[8];
      std::snprintf(buf, sizeof buf, "%s%02X", codes.empty() ? "" : " ", static_cast<unsigned char>(b[1]));
      codes += buf;
    }
    return codes;
  }
  bool Sent(const std::string& body) {
    for (const std::string& b : sim_.Commands())
      if (b == body) return true;
    return false;
  }
  quvo_test::TempRoot root_;
  quvo_test::BoxHook hook_;
  std::unique_ptr<database::SimulatorDatabase> store_;
  boardsim::BoardSim sim_;
  quvo_test::BoardLink board_{sim_};
};

// ---- Internal check -----------------------------------------------------------

TEST_F(SimulatorCheckTest, InternalVerdictsAreStoredWithTheirAlarm) {
  InChild([this] {
    Begin();
    IS check;
    quvo_test::MessageRecorder rec({201, 316});
    struct Case {
      const char* verdict;
      const char* pf;
      bool alarm;
    };
    const Case cases[] = {{"1", "Pass", false}, {"2", "Fail", true}, {"7", "", false}, {"", "", false}};
    int accession = 1;
    for (const Case& c : cases) {
      rec.Clear();
      hook_.Clear();
      SetSample("SimulatorResult|Result", c.verdict);
      SetSample("RemoteCloudInfo|CurrentProceduce", "Simulator");
      YOZ::CYozMessageCenter::SendMessage(136, 0, nullptr);
      YOZ::CYozMessageCenter::DispatchPending();
      const Stored s = Record(accession);
      ASSERT_EQ(s.rows, 1) << c.verdict;
      EXPECT_EQ(s.type, "Inter");
      EXPECT_EQ(s.pf, c.pf) << c.verdict;
      EXPECT_EQ(s.date, "2025-06-10 10:00:00");
      EXPECT_EQ(s.op, "op7");
      EXPECT_EQ(Staged("InterSimulatorDB|Date"), "2025-06-10 10:00:00") << "the day's check is recorded";
      EXPECT_EQ(SampleText("RemoteCloudInfo|CurrentProceduce"), "Unkown");
      // The cloud request: "Simulator" with its NUL, ten bytes.
      const std::string cloud("Simulator", 10);
      if (c.alarm) {
        EXPECT_EQ(rec.Joined(), "316{" + quvo_test::Hex(cloud) + "}, 201") << c.verdict;
        ASSERT_EQ(hook_.boxes().size(), 1u);
        EXPECT_EQ(hook_.boxes()[0].text, Tr("InterSimulatorFailWarning"));
        EXPECT_EQ(hook_.boxes()[0].kind, WarningWidget::kError);
        EXPECT_FALSE(hook_.boxes()[0].hasExit);
        EXPECT_EQ(hook_.boxes()[0].okText, Tr("OK"));
      } else {
        EXPECT_EQ(rec.Joined(), "316{" + quvo_test::Hex(cloud) + "}") << c.verdict;
        EXPECT_TRUE(hook_.boxes().empty()) << c.verdict;
      }
      ++accession;
    }
    EXPECT_EQ(RecordCount(), 4);
    // The report file of each record is written as it is stored.
    for (int a = 1; a <= 4; ++a)
      EXPECT_TRUE(host::Exists("/home/quvo/database/SimulatorReport/SimulatorReport_" + std::to_string(a) + ".xml")) << a;
  });
}

TEST_F(SimulatorCheckTest, InternalAccessionTakesTheCounterOrOnePastTheTable) {
  InChild([this] {
    Begin();
    IS check;
    SetSample("SimulatorResult|Result", "1");
    struct Case {
      const char* counter;
      std::vector<std::string> stored;
      int accession;
    };
    const Case cases[] = {
        {"5", {"9"}, 10},        // the table is ahead
        {"12", {"9"}, 12},       // the counter is ahead
        {"0", {}, 1},            // a new instrument
        {"4", {}, 4},            // an empty table keeps the counter
        {"1", {"9", "10"}, 11},  // ordered as numbers, not as texts
    };
    for (const Case& c : cases) {
      ASSERT_EQ(objDB.ExecSQL("DELETE FROM SimulatorDB"), 0);
      for (const std::string& s : c.stored) StoreAccession(s);
      SetSample("Accession|Simulator", c.counter);
      YOZ::CYozMessageCenter::SendMessage(136, 0, nullptr);
      YOZ::CYozMessageCenter::DispatchPending();
      EXPECT_EQ(Staged("SimulatorDB|Accession"), std::to_string(c.accession)) << c.counter;
      EXPECT_EQ(SampleText("Accession|Simulator"), std::to_string(c.accession + 1)) << c.counter;
      EXPECT_EQ(Record(c.accession).type, "Inter") << c.counter;
    }
  });
}

TEST_F(SimulatorCheckTest, InternalStartAsksTheBoardAndStampsTheStart) {
  InChild([this] {
    Begin();
    IS check;
    quvo_test::MessageRecorder rec({257, 316});
    measure_start_time = "2025-06-01 00:00:00";
    YOZ::CYozMessageCenter::SendMessage(135, 0, nullptr);
    YOZ::CYozMessageCenter::DispatchPending();
    EXPECT_EQ(rec.Joined(), "257") << "no payload, nothing stored";
    EXPECT_EQ(measure_start_time, "2025-06-10 10:00:00");
    EXPECT_EQ(RecordCount(), 0);
  });
}

// Through the board link and the simulated board: the check's start reaches
// the board as its diagnose code 4, and the service screen's simulator test
// (diagnose code 3) is kept as an internal check as well.
TEST_F(SimulatorCheckTest, InternalCheckThroughTheBoardAndFromTheServiceScreen) {
  InChild([this] {
    Begin();
    Board(boardsim::scenario::VersionAndDiagnose());
    IS check;
    quvo_test::MessageRecorder rec({136, 257, 258});
    YOZ::CYozMessageCenter::SendMessage(135, 0, nullptr);
    ASSERT_TRUE(quvo_test::WaitFor([&] { return RecordCount() == 1; }, 5000)) << rec.Joined();
    EXPECT_TRUE(Sent(Bytes({0x12, 0x6F, 0x04})));
    EXPECT_EQ(Record(1).type, "Inter");
    EXPECT_EQ(Record(1).pf, "Pass");
    YOZ::CYozMessageCenter::SendMessage(258, 0, nullptr);
    ASSERT_TRUE(quvo_test::WaitFor([&] { return RecordCount() == 2; }, 5000)) << rec.Joined();
    EXPECT_TRUE(Sent(Bytes({0x12, 0x6F, 0x03})));
    EXPECT_EQ(Record(2).type, "Inter");
    EXPECT_EQ(Record(2).pf, "Pass");
    EXPECT_EQ(rec.Joined(), "257, 136, 258, 136");
    EXPECT_TRUE(hook_.boxes().empty());
    EndBoard();
  });
}

// The sample result screen asks for the check (135) only when the last check
// recorded was not today.
TEST_F(SimulatorCheckTest, SampleResultAsksForTheCheckWhenTheLastWasNotToday) {
  InChild([this] {
    Begin();
    ASSERT_TRUE(Staging()->SetStringNodeValue("PatientInforDB|SampleType", "Arterial"));
    SF::_m_cBloodType = 1;
    SF::_m_bConfirmInfo = true;
    SF::_DynamicUI_Flag = true;
    SF sample;
    database::PatientDatDatabase patients;
    for (const char* t : {"PatientMeasureDB", "PatientCalculateDB"}) ASSERT_EQ(patients.creat_table(t), 0);
    host::MkdirP("/home/quvo/database/SampleReport/", 0700);
    SetSample("CartridgeInformation|Type", "8");
    for (const std::string& p : measure_para) {
      SetSample("MeasureResult|" + p + "|Result", "5.000");
      SetSample("CalibrateResult|" + p + "|Result", "1");
    }
    IS check;
    quvo_test::MessageRecorder rec({135});
    auto sampleResult = [&] {
      SF::_LoadResultUI(nullptr, nullptr);
      quvo_test::WaitFor([] { return false; }, 100);
    };
    // No check recorded yet (the factory's empty date): the day's check is due.
    sampleResult();
    EXPECT_EQ(rec.Count(135), 1) << "a new instrument checks at its first sample";
    rec.Clear();
    // A check of yesterday.
    host::Clock::Freeze(quvo_test::LocalInstant(2025, 6, 9, 18, 0, 0));
    SetSample("SimulatorResult|Result", "1");
    YOZ::CYozMessageCenter::SendMessage(136, 0, nullptr);
    YOZ::CYozMessageCenter::DispatchPending();
    host::Clock::Freeze(quvo_test::LocalInstant(2025, 6, 10, 9, 0, 0));
    rec.Clear();
    sampleResult();
    EXPECT_EQ(rec.Count(135), 1) << "yesterday's check: today's is due";
    // Today's check.
    YOZ::CYozMessageCenter::SendMessage(136, 0, nullptr);
    YOZ::CYozMessageCenter::DispatchPending();
    EXPECT_EQ(Staged("InterSimulatorDB|Date"), "2025-06-10 09:00:00");
    rec.Clear();
    sampleResult();
    EXPECT_EQ(rec.Count(135), 0) << "today's check done";
  });
}

// ---- External check -----------------------------------------------------------

class ExterSimulatorTest : public SimulatorCheckTest {
 protected:
  // The QC menu's world: screens, callbacks, the workflow, and the test
  // printers (automatic printing on).
  void BeginExter() {
    printers_ = quvo_test::StartTestPrinters();
    Begin();
    quvo_test::StartBusAndDevices();
    MxPrinterSetType(0);
    printer()->Reset();
    widget::WidgetCallBack::add_xml_widget_cb("ExterSimulator_login", ES::SimulatorEnterCB);
    widget::WidgetCallBack::add_xml_widget_cb("ExSimulatorResultHomeCB", ES::ExSimulatorResultHomeCB);
    widget::WidgetCallBack::add_xml_widget_cb("cancel_sample", SF::CancelMeasure);
    SetSample("BoardVersion|AnalogBoard|SoftWare", "V1.70");
    ASSERT_TRUE(Settings()->SetNumericalNodeValue<int>("Printer|AutoPrint", 1));
    screens_.reset(new UIManager());
    workflow_.reset(new ES());
    ES::_m_bMeasureStart = ES::_m_bQueryCal = false;
    g_bSelect_Sim = false;
  }
  void QcMenu() {
    ASSERT_TRUE(UIManager::load_new_ui(kQcMenu.c_str()));
    window::win->show();
    quvo_test::Settle();
  }
  void Shot(const std::string& name) {
    if (window::win != nullptr) window::win->show();
    quvo_test::Settle();
    quvo_test::SaveScreenshot(name);
  }
  std::vector<std::string> Printed() {
    std::vector<std::string> texts;
    for (const std::string& r : printer()->Received())
      if (r.compare(0, 7, "render:") == 0) texts.push_back(r.substr(7));
    return texts;
  }
  bool PrintsDone(size_t n) {
    return quvo_test::WaitFor([&] { return Printed().size() >= n && MxCheckTaskEmpty(); }, 5000);
  }
  quvo_test::TestPrinter* printer() { return printers_.thermal; }

  quvo_test::TestPrinters printers_{};
  std::unique_ptr<UIManager> screens_;
  std::unique_ptr<ES> workflow_;
};

TEST_F(ExterSimulatorTest, EntryRefusalsComeInTheirOrder) {
  InChild([this] {
    BeginExter();
    quvo_test::MessageRecorder rec({177});
    struct Case {
      const char* what;
      bool lowPower;
      const char* modeErr;
      const char* card;
      const char* text;  // "" when the check starts
      int kind;
    };
    const Case cases[] = {
        {"low battery before everything", true, "1", "1", "LowPowerDisableMeasure", WarningWidget::kError},
        {"board mode error", false, "1", "1", "AnalogModeErr", WarningWidget::kError},
        {"a card is in", false, "0", "1", "InsertSimulatorLater", WarningWidget::kWarn},
        {"mode error 2 is not 1", false, "2", "0", "", 0},
        {"ready", false, "0", "0", "", 0},
    };
    // A failed check never stops the next one.
    SetSample("SimulatorLockout", "2");
    for (const Case& c : cases) {
      rec.Clear();
      hook_.Clear();
      g_bLowPowerAlarm = c.lowPower;
      SetSample("AnalogModeErr", c.modeErr);
      SetSample("CardInsert", c.card);
      ES::_m_bMeasureStart = ES::_m_bQueryCal = true;
      ES::SimulatorEnterCB(nullptr, nullptr);
      YOZ::CYozMessageCenter::DispatchPending();
      EXPECT_FALSE(ES::_m_bMeasureStart) << c.what;
      EXPECT_FALSE(ES::_m_bQueryCal) << c.what;
      if (*c.text) {
        ASSERT_EQ(hook_.boxes().size(), 1u) << c.what;
        EXPECT_EQ(hook_.boxes()[0].text, Tr(c.text)) << c.what;
        EXPECT_EQ(hook_.boxes()[0].kind, c.kind) << c.what;
        EXPECT_FALSE(hook_.boxes()[0].hasExit) << c.what;
        EXPECT_EQ(rec.Count(), 0u) << c.what;
      } else {
        EXPECT_TRUE(hook_.boxes().empty()) << c.what;
        EXPECT_EQ(rec.Joined(), "177{05}") << c.what;
      }
    }
    g_bLowPowerAlarm = false;
  });
}

TEST_F(ExterSimulatorTest, PassingCheckFromTheMenuToThePrintedRecord) {
  InChild([this] {
    BeginExter();
    Board(boardsim::scenario::ExternalSimulator(0, true));
    SetSample("Accession|Simulator", "3");
    StoreAccession("9");
    quvo_test::MessageRecorder rec({50, 129, 130, 131, 132, 133, 161, 162, 163, 171, 172, 177, 197, 201, 275, 316});
    quvo_test::MessageRecorder status({160, 162, 163});
    QcMenu();
    Shot("exter_simulator_qc_menu");
    Fl_Widget* entry = Labelled(window::win, Tr("ExterSimulatorReport"));
    ASSERT_NE(entry, nullptr) << "the QC menu's entry";
    entry->do_callback();
    // 177 {5}: the board gets the date and the measure type, and its state
    // answer (ready) opens the insert screen.
    ASSERT_TRUE(PumpWithin([&] { return UIManager::get_cur_ui_file() == kSim + "InsertSimulator.xml"; }, 8000)) << rec.Joined();
    Shot("exter_simulator_insert");
    EXPECT_TRUE(hook_.boxes().empty());
    // The operator puts the simulator in; the link starts the measurement.
    sim_.SendReport(Report(0x81, Bytes({0x03})));
    ASSERT_TRUE(PumpWithin([&] { return UIManager::get_cur_ui_file() == kSim + "MeasureSimulator.xml"; }, 5000)) << rec.Joined();
    EXPECT_TRUE(ES::_m_bMeasureStart);
    EXPECT_EQ(measure_start_time, "2025-06-10 10:00:00");
    Shot("exter_simulator_measuring");
    // The verdict (pass) ends the run on the result screen.
    ASSERT_TRUE(PumpWithin([&] { return rec.Count(132) >= 1 && rec.Count(197) >= 1; }, 5000)) << rec.Joined();
    EXPECT_EQ(UIManager::get_cur_ui_file(), kSim + "ExSimulatorResult.xml");
    ASSERT_NE(ES::_m_pBrowserResult, nullptr);
    EXPECT_EQ(ES::_m_pBrowserResult, dynamic_cast<widget::QuvoMwBrowser*>(window::win->child(1)));
    EXPECT_EQ(ES::_m_pBrowserResult->column_widths(), function::exter_simulator_width);
    EXPECT_EQ(function::exter_simulator_width[0], 300);
    EXPECT_EQ(function::exter_simulator_width[1], 420);
    EXPECT_EQ(function::exter_simulator_width[2], 0);
    EXPECT_EQ(Rows(ES::_m_pBrowserResult),
              (std::vector<std::string>{"@c" + translate_cur_tmformat("2025-06-10 10:00:00") + "\t@c" + Tr("Pass") + "\t"}));
    EXPECT_FALSE(ES::_m_bMeasureStart) << "a passing result ends the measurement";
    // Stored under one past the table's highest; the counter one past that.
    const Stored s = Record(10);
    ASSERT_EQ(s.rows, 1);
    EXPECT_EQ(s.type, "Exter");
    EXPECT_EQ(s.pf, "Pass");
    EXPECT_EQ(s.op, "op7");
    EXPECT_EQ(s.date, "2025-06-10 10:00:00");
    EXPECT_EQ(SampleText("Accession|Simulator"), "11");
    EXPECT_EQ(SampleText("SimulatorLockout"), "0");
    EXPECT_EQ(SampleText("RemoteCloudInfo|CurrentProceduce"), "Unkown");
    // Printed once, with the record's head and verdict.
    ASSERT_TRUE(PrintsDone(1));
    const std::vector<std::string> texts = Printed();
    ASSERT_EQ(texts.size(), 1u);
    auto has = [&](const std::string& piece) { return texts[0].find(piece) != std::string::npos; };
    EXPECT_TRUE(has(Tr("ExterSimulatorReport"))) << texts[0];
    EXPECT_TRUE(has(Tr("Simulator")));
    EXPECT_TRUE(has(Tr("Pass")));
    EXPECT_TRUE(has("op7"));
    EXPECT_TRUE(has("10"));
    EXPECT_FALSE(has(Tr("Fail")));
    Shot("exter_simulator_result_pass");
    EXPECT_TRUE(hook_.boxes().empty()) << hook_.boxes()[0].text;
    // The run on the bus, and the screens it asked for. 162 is posted as the
    // start (131) is handled while the board measures on: it is checked
    // between what it follows from and what follows from it.
    EXPECT_EQ(quvo_test::IdsWithout(rec, {50, 162}), (std::vector<int>{177, 130, 171, 161, 131, 132, 163, 316, 197, 275}))
        << rec.Joined();
    EXPECT_EQ(quvo_test::IdsAmong(rec, {131, 162, 163}), (std::vector<int>{131, 162, 163})) << rec.Joined();
    EXPECT_EQ(ScreensUnder(rec, kSim), (std::vector<std::string>{"InsertSimulator.xml", "MeasureSimulator.xml"}));
    // The status bar's line names the simulator, not a test card: each text
    // comes after the card message the error handler still needs.
    EXPECT_EQ(status.Ids(), (std::vector<int>{162, 160, 163, 160})) << status.Joined();
    const std::vector<std::string> said = status.Payloads();
    ASSERT_EQ(said.size(), 4u);
    EXPECT_EQ(said[1], Tr("SimulatorInUse") + std::string(1, '\0'));
    EXPECT_EQ(said[3], Tr("SimulatorMayOut") + std::string(1, '\0'));
    // The board: calibration-verification date, measure type 5, state
    // query, the sample ID that follows every insertion, start of the
    // measurement.
    EXPECT_EQ(Codes(), "0B 01 6A 11 05");
    EXPECT_TRUE(Sent(Bytes({0x12, 0x05, 0x01})));
    EXPECT_TRUE(sim_.WaitAcknowledged(3000)) << sim_.AckProblems();
    EXPECT_EQ(sim_.AckProblems(), "");
    // Home: the sample main screen, idle, pack query.
    rec.Clear();
    widget::WidgetCallBack::get_xml_widget_cb("ExSimulatorResultHomeCB")(nullptr, nullptr);
    ASSERT_TRUE(PumpWithin([&] { return UIManager::get_cur_ui_file() == "/home/quvo/etc/GUIxml/Sample/MainUI.xml"; }, 3000));
    EXPECT_EQ(rec.Count(172), 1);
    EndBoard();
  });
}

TEST_F(ExterSimulatorTest, FailedCheckAlarmsPrintsAndThenOpensTheQcMenu) {
  InChild([this] {
    BeginExter();
    Board(boardsim::scenario::ExternalSimulator(0, false));
    quvo_test::MessageRecorder rec({129, 172, 197, 201, 275});
    // When the QC menu is asked for (129), the report must be on its way.
    int heldAt129 = -1;
    printer()->HoldNextStatus();
    Probe at129(129, [&] { heldAt129 = printer()->WaitHeld(3000) ? 1 : 0; });
    hook_.ScreenshotEach("exter_simulator_fail_box");
    QcMenu();
    ES::SimulatorEnterCB(nullptr, nullptr);
    ASSERT_TRUE(PumpWithin([&] { return UIManager::get_cur_ui_file() == kSim + "InsertSimulator.xml"; }, 8000)) << rec.Joined();
    sim_.SendReport(Report(0x81, Bytes({0x03})));
    ASSERT_TRUE(PumpWithin([&] { return rec.Count(129) >= 1; }, 8000)) << rec.Joined();
    printer()->Release();
    EXPECT_EQ(heldAt129, 1) << "the automatic print comes before the QC menu";
    ASSERT_TRUE(PumpWithin([&] { return UIManager::get_cur_ui_file() == kQcMenu; }, 3000)) << UIManager::get_cur_ui_file();
    // The alarm, then the box; 129 came after the result step had ended.
    ASSERT_EQ(hook_.boxes().size(), 1u);
    EXPECT_EQ(hook_.boxes()[0].text, Tr("ExterSimulatorFailWarning"));
    EXPECT_EQ(hook_.boxes()[0].kind, WarningWidget::kError);
    EXPECT_EQ(rec.Joined(), "201, 129, 197, 275, 172") << "alarm, back to the menu, result shown, printing, idle";
    EXPECT_FALSE(ES::_m_bMeasureStart) << "cleared by 129";
    const Stored s = Record(1);
    ASSERT_EQ(s.rows, 1);
    EXPECT_EQ(s.pf, "Fail");
    EXPECT_EQ(s.type, "Exter");
    EXPECT_EQ(SampleText("SimulatorLockout"), "2") << "patient and QC runs stay locked";
    ASSERT_TRUE(PrintsDone(1));
    const std::vector<std::string> texts = Printed();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(Tr("Fail")), std::string::npos) << texts[0];
    Shot("exter_simulator_failed_qc_menu");
    EndBoard();
  });
}

TEST_F(ExterSimulatorTest, CancelOnTheInsertScreenReturnsToTheQcMenu) {
  InChild([this] {
    BeginExter();
    Board(boardsim::scenario::ExternalSimulator(0, true));
    quvo_test::MessageRecorder rec({129, 172, 175});
    QcMenu();
    ES::SimulatorEnterCB(nullptr, nullptr);
    ASSERT_TRUE(PumpWithin([&] { return UIManager::get_cur_ui_file() == kSim + "InsertSimulator.xml"; }, 8000));
    Fl_Widget* cancel = Labelled(window::win, Tr("Cancel"));
    ASSERT_NE(cancel, nullptr);
    cancel->do_callback();
    // The board acknowledges the cancel; the link answers with 129.
    ASSERT_TRUE(PumpWithin([&] { return UIManager::get_cur_ui_file() == kQcMenu; }, 5000)) << rec.Joined();
    EXPECT_TRUE(Sent(Bytes({0x12, 0x05, 0x03})));
    EXPECT_EQ(rec.Joined(), "175, 129, 172");
    EXPECT_TRUE(hook_.boxes().empty());
    EXPECT_EQ(RecordCount(), 0);
    EndBoard();
  });
}

// The board a person uses on a PC puts the simulator in, passes it and takes
// it out again, so the next check can start.
TEST_F(ExterSimulatorTest, InteractiveBoardPlaysTheWholeCheck) {
  InChild([this] {
    BeginExter();
    Board(boardsim::scenario::Interactive(20.0));
    QcMenu();
    ES::SimulatorEnterCB(nullptr, nullptr);
    ASSERT_TRUE(PumpWithin([&] { return UIManager::get_cur_ui_file() == kSim + "ExSimulatorResult.xml"; }, 10000))
        << UIManager::get_cur_ui_file();
    EXPECT_EQ(Record(1).pf, "Pass");
    ASSERT_TRUE(PumpWithin([&] { return SampleText("CardInsert") == "0"; }, 5000));
    hook_.Clear();
    ES::SimulatorEnterCB(nullptr, nullptr);
    EXPECT_TRUE(hook_.boxes().empty()) << "the simulator is out: a new check starts";
    EndBoard();
  });
}

TEST_F(ExterSimulatorTest, InstrumentNotReadyShowsItsStateAndCancelsTheInsertion) {
  InChild([this] {
    BeginExter();
    // A state ErrorData names, and one it lacks (the key is shown as its id).
    struct Case {
      std::vector<unsigned char> bytes;
      std::string text;
    };
    const Case cases[] = {{{0x01, 0x00}, Tr("BoardNotReady")}, {{0x00, 0x01}, "Error256"}};
    for (const Case& c : cases) {
      hook_.Clear();
      g_bSelect_Sim = false;
      YOZ::CYozMessageCenter::SendMessage(130, 2, reinterpret_cast<char*>(const_cast<unsigned char*>(c.bytes.data())));
      YOZ::CYozMessageCenter::DispatchPending();
      ASSERT_EQ(hook_.boxes().size(), 1u) << c.text;
      EXPECT_EQ(hook_.boxes()[0].text, c.text);
      EXPECT_EQ(hook_.boxes()[0].kind, WarningWidget::kError);
      EXPECT_TRUE(g_bSelect_Sim);
    }
    // Through the board: state 256 on the query, then the simulator goes in
    // and the link cancels that measurement.
    hook_.Clear();
    g_bSelect_Sim = false;
    Board(boardsim::scenario::ExternalSimulator(256, true));
    quvo_test::MessageRecorder rec({50, 130, 131, 171});
    QcMenu();
    ES::SimulatorEnterCB(nullptr, nullptr);
    ASSERT_TRUE(PumpWithin([&] { return hook_.boxes().size() >= 1; }, 8000)) << rec.Joined();
    EXPECT_EQ(hook_.boxes()[0].text, "Error256");
    EXPECT_EQ(rec.Joined(), "130{00 01}") << "no insert screen";
    EXPECT_TRUE(g_bSelect_Sim);
    sim_.SendReport(Report(0x81, Bytes({0x03})));
    ASSERT_TRUE(PumpWithin([&] { return Sent(Bytes({0x12, 0x05, 0x03})); }, 5000)) << Codes();
    EXPECT_FALSE(g_bSelect_Sim) << "the link took the mark";
    EXPECT_FALSE(Sent(Bytes({0x12, 0x05, 0x01}))) << "no measurement started";
    EXPECT_EQ(rec.Count(131), 0);
    EndBoard();
  });
}

TEST_F(ExterSimulatorTest, ResultOutsideTheRunIsStoredAndReplacesTheShownList) {
  InChild([this] {
    BeginExter();
    Board(boardsim::scenario::ExternalSimulator(0, true));
    // A passing check shown on the result screen.
    measure_start_time = "2025-06-10 09:50:00";
    SetSample("SimulatorResult|Result", "1");
    ES::_LoadResultUI();
    ASSERT_TRUE(PrintsDone(0));
    ASSERT_EQ(Rows(ES::_m_pBrowserResult).size(), 1u);
    EXPECT_EQ(Staged("SimulatorDB|Accession"), "1");
    // The counter fell behind the table (a restored store).
    StoreAccession("20");
    SetSample("Accession|Simulator", "3");
    host::Clock::Freeze(quvo_test::LocalInstant(2025, 6, 10, 10, 5, 0));
    printer()->Reset();
    quvo_test::MessageRecorder rec({133, 201, 275});
    // The board reports a failing simulator while no measurement runs.
    sim_.SendReport(Report(0x89, Bytes({0x00})));
    ASSERT_TRUE(PumpWithin([&] { return rec.Count(133) >= 1; }, 5000));
    const Stored s = Record(21);
    ASSERT_EQ(s.rows, 1) << "one past the table's highest, not the counter's 3";
    EXPECT_EQ(s.pf, "Fail");
    EXPECT_EQ(s.type, "Exter");
    EXPECT_EQ(s.date, "2025-06-10 10:05:00") << "dated by its arrival";
    EXPECT_EQ(Record(3).rows, 0);
    EXPECT_EQ(SampleText("Accession|Simulator"), "22");
    EXPECT_EQ(UIManager::get_cur_ui_file(), kSim + "ExSimulatorResult.xml");
    EXPECT_EQ(Rows(ES::_m_pBrowserResult),
              (std::vector<std::string>{"@c" + translate_cur_tmformat("2025-06-10 10:05:00") + "\t@c" + Tr("Fail") + "\t"}))
        << "only the new result";
    EXPECT_EQ(rec.Count(201), 0) << "no alarm outside the run";
    EXPECT_TRUE(hook_.boxes().empty());
    ASSERT_TRUE(PrintsDone(1));
    ASSERT_EQ(Printed().size(), 1u);
    EXPECT_NE(Printed()[0].find("21"), std::string::npos) << Printed()[0];
    EXPECT_EQ(rec.Count(275), 1);
    Shot("exter_simulator_result_outside_run");
    // Another screen: stored, no list touched; the printer unplugged shows
    // its box even with automatic printing off.
    QcMenu();
    ASSERT_TRUE(Settings()->SetNumericalNodeValue<int>("Printer|AutoPrint", 0));
    printer()->Reset();
    printer()->SetStatus(1);
    sim_.SendReport(Report(0x89, Bytes({0x01})));
    ASSERT_TRUE(PumpWithin([&] { return rec.Count(133) >= 2; }, 5000));
    EXPECT_EQ(Record(22).pf, "Pass");
    ASSERT_EQ(hook_.boxes().size(), 1u);
    EXPECT_EQ(hook_.boxes()[0].text, Tr("PrtUnconnect"));
    EXPECT_EQ(hook_.boxes()[0].kind, WarningWidget::kWarn);
    EXPECT_EQ(UIManager::get_cur_ui_file(), kQcMenu);
    EndBoard();
  });
}

TEST_F(ExterSimulatorTest, UnknownVerdictStoresNoPassOrFailAndNoAlarm) {
  InChild([this] {
    BeginExter();
    ASSERT_TRUE(Settings()->SetNumericalNodeValue<int>("Printer|AutoPrint", 0));
    quvo_test::MessageRecorder rec({129, 201});
    measure_start_time = "2025-06-10 09:50:00";
    ES::_m_bMeasureStart = true;
    SetSample("SimulatorResult|Result", "5");
    YOZ::CYozMessageCenter::SendMessage(132, 0, nullptr);
    YOZ::CYozMessageCenter::DispatchPending();
    EXPECT_EQ(Record(1).pf, "");
    EXPECT_EQ(Record(1).date, "2025-06-10 09:50:00");
    EXPECT_EQ(rec.Count(), 0u) << "treated as not failed";
    EXPECT_TRUE(hook_.boxes().empty());
    EXPECT_FALSE(ES::_m_bMeasureStart);
    EXPECT_EQ(Rows(ES::_m_pBrowserResult),
              (std::vector<std::string>{"@c" + translate_cur_tmformat("2025-06-10 09:50:00") + "\t@c\t"}));
    EXPECT_TRUE(Printed().empty()) << "automatic printing off";
    // Paper short in the run: its box, nothing printed.
    ASSERT_TRUE(Settings()->SetNumericalNodeValue<int>("Printer|AutoPrint", 1));
    printer()->SetStatus(2);
    SetSample("SimulatorResult|Result", "1");
    YOZ::CYozMessageCenter::SendMessage(132, 0, nullptr);
    YOZ::CYozMessageCenter::DispatchPending();
    ASSERT_EQ(hook_.boxes().size(), 1u);
    EXPECT_EQ(hook_.boxes()[0].text, Tr("PrtShortPaper"));
    quvo_test::WaitFor([] { return false; }, 100);
    EXPECT_TRUE(Printed().empty());
    // A cancel the board acknowledged (129): idle, the QC menu.
    YOZ::CYozMessageCenter::SendMessage(129, 0, nullptr);
    ASSERT_TRUE(PumpWithin([&] { return UIManager::get_cur_ui_file() == kQcMenu; }, 3000));
  });
}

}  // namespace
