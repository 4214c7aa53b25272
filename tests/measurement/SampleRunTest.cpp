// The sample run on the GUI side: the start checks and their boxes, the pack,
// state and barcode steps, the sample type sent on insertion, the count-down
// settings and screens, the main-screen step, the patient stage with its
// time-out, and the protocol and raw-data files. Each case runs in a child on
// a fresh root, in real windows, with boxes answered by the hook.
#include "PatientTabFixture.h"

#include <FL/Fl_Box.H>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "CLanguageManager.h"
#include "CSystemInit.h"
#include "CYozMessageCenter.h"
#include "BusPump.h"
#include "CaliDatabase.h"
#include "HostFault.h"
#include "LogInUI.h"
#include "MeasureCommon.h"
#include "MwLabel.h"
#include "PatientInfoEdit.h"
#include "QuvoProgress.h"
#include "QuvoWindow.h"
#include "SaveModeUI.h"
#include "HexText.h"
#include "SampleFunction.h"
#include "StartupHooks.h"
#include "UIManager.h"
#include "WidgetCallBack.h"
#include "WindowElements.h"

namespace {

using namespace tab_test;
using quvo_test::InChild;
using SF = function::SampleFunction;

const std::string kDir = "/home/quvo/etc/GUIxml/Sample/";
const std::vector<int> kPosted = {50, 150, 161, 162, 166, 171, 172, 175, 177, 179, 182, 184, 191, 193, 228};

SampleData* Sample() { return YOZ::CYozSingleton<SampleData>::Instance(); }
std::string Tr(const char* id) { return YOZ::CLanguageManager::GetStringByID(id); }

void Send(int id, std::vector<unsigned char> bytes = {}) {
  YOZ::CYozMessageCenter::SendMessage(id, static_cast<unsigned int>(bytes.size()),
                                      bytes.empty() ? nullptr : reinterpret_cast<char*>(bytes.data()));
  YOZ::CYozMessageCenter::DispatchPending();
}
void Drain(int ms = 100) { quvo_test::WaitFor([] { return false; }, ms); }

// Runs the toolkit's loop (its timers) and the bus until f() holds.
template <typename F>
bool Pump(F f, int ms) {
  return quvo_test::bus::PumpWithin(f, ms, 0.01);
}

// One calibration tick by hand, with no real one left pending.
void Tick() {
  Fl::remove_timeout(SF::_CalibratCntDownTimer, nullptr);
  SF::_CalibratCntDownTimer(nullptr);
  Fl::remove_timeout(SF::_CalibratCntDownTimer, nullptr);
}

std::string SampleText(const std::string& node) {
  std::string v = "<missing>";
  Sample()->GetStringNodeValue(node, v);
  return v;
}
void SetSample(const std::string& node, const std::string& v) { Sample()->SetStringNodeValue(node, v); }

// A fresh root with the workflow object, the language, the screen callbacks
// the sample screens name, a passing instrument and a valid pack.
class SampleRunTest : public ::testing::Test {
 protected:
  SampleRunTest() : root_(true) {}
  void Begin(const std::function<void(std::string&)>& edit = nullptr) {
    Start(root_, edit);
    // The start checks read the instrument type and the board version check,
    // and a press on a window re-arms the time-out, through the hooks
    // start-up registers.
    RegisterStartupHooks();
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '/'));
    widget::WidgetCallBack::add_xml_widget_cb("InputPatientInfo", PatientInfoEdit::InputPatientInfo);
    widget::WidgetCallBack::add_xml_widget_cb("SampleConfirmInfoCB", SF::SampleConfirmInfoCB);
    widget::WidgetCallBack::add_xml_widget_cb("cancel_sample", SF::CancelMeasure);
    widget::WidgetCallBack::add_xml_widget_cb("swipe_barcode_login", SF::SampleScanCartridgeBarCodeCB);
    Operator("op1");
    InstalledPack();
    workflow_.reset(new SF());
    rec_.reset(new quvo_test::MessageRecorder(kPosted));
  }
  void Screen(const std::string& file) {
    ASSERT_TRUE(UIManager::load_new_ui((kDir + file).c_str()));
    window::win->show();
    quvo_test::Settle();
  }
  quvo_test::TempRoot root_;
  quvo_test::BoxHook hook_;
  std::unique_ptr<SF> workflow_;
  std::unique_ptr<quvo_test::MessageRecorder> rec_;
};

TEST_F(SampleRunTest, SubscribesTheRunMessagesAndIgnoresOthers) {
  InChild([this] {
    Begin();
    Send(69);
    Send(71);
    Drain();
    EXPECT_EQ(rec_->Joined(), "");
    // 63 keeps the upper half and takes two bytes; 62 and 64 set the whole word.
    SF::_Measuring_RealTimeResult = 0xABCD0000u;
    Send(63, {0x05, 0x10});
    EXPECT_EQ(SF::_Measuring_RealTimeResult, 0xABCD1005u);
    EXPECT_TRUE(SF::_m_bEnterMeasuring);
    Send(63);
    EXPECT_EQ(SF::_Measuring_RealTimeResult, 0xABCD1005u) << "no payload keeps the mask";
    Send(66, {1});
    EXPECT_TRUE(SF::_m_bCalibrateFail.load());
    Send(66, {0});
    EXPECT_FALSE(SF::_m_bCalibrateFail.load());
  });
}

TEST_F(SampleRunTest, StartChecksRefuseInOrderAndPassWith177) {
  InChild([this] {
    Begin();
    Fl_Double_Window win(0, 0, 100, 100);
    Fl_Button button(0, 0, 10, 10);
    win.end();
    auto press = [&] {
      hook_.Clear();
      rec_->Clear();
      SF::SampleScanCartridgeBarCodeCB(&button, &win);
      Drain(50);
    };
    auto box = [&]() -> std::string {
      if (hook_.boxes().size() != 1) return "<" + std::to_string(hook_.boxes().size()) + " boxes>";
      return hook_.boxes()[0].text + "/" + std::to_string(hook_.boxes()[0].kind);
    };
    SF::SampleScanCartridgeBarCodeCB(nullptr, &win);
    SF::SampleScanCartridgeBarCodeCB(&button, nullptr);
    Drain(50);
    EXPECT_TRUE(hook_.boxes().empty());
    EXPECT_EQ(rec_->Count(), 0u);

    struct Case {
      std::function<void()> set;
      const char* id;
      int kind;
    };
    const std::vector<Case> cases = {
        {[] { CSystemInit::sQ73Instru = "q73HUM"; }, "AppUnMatch", 3},
        {[] { CSystemInit::sQ73Instru = "q73VET"; g_bLowPowerAlarm = true; }, "LowPowerDisableMeasure", 3},
        {[] { g_bLowPowerAlarm = false; SetSample("AnalogModeErr", "1"); }, "AnalogModeErr", 3},
        {[] { SetSample("AnalogModeErr", "0"); SetSample("SimulatorLockout", "1"); }, "InterSimulatorFailWarning", 3},
        {[] { SetSample("SimulatorLockout", "2"); }, "ExterSimulatorFailWarning", 3},
        {[] { SetSample("SimulatorLockout", "3"); SetSample("CaliOutAbnormal", "1"); }, "CaliOutAbnormal", 2},
        {[] { SetSample("CaliOutAbnormal", "0"); SetSample("CaliDoorOpenAbnormal", "1"); }, "CaliDoorOpenAbnormal", 2},
        {[] { SetSample("CaliDoorOpenAbnormal", "0"); SetSample("CardInsert", "1"); }, "InsertCardLater", 2},
    };
    for (const Case& c : cases) {
      c.set();
      press();
      EXPECT_EQ(box(), Tr(c.id) + "/" + std::to_string(c.kind)) << c.id;
      // No start; the scan an earlier press armed ends.
      EXPECT_EQ(rec_->Joined(), "228{00 00}") << c.id;
    }
    SetSample("CardInsert", "0");
    // 998 samples today pass; the 999th uses the day's numbers up.
    ASSERT_EQ(objDB.ExecSQL("BEGIN"), 0);
    for (int i = 1; i <= 999; ++i)
      objDB.ExecSQL("INSERT INTO PatientInforDB (Date, Accession, SampleIDResult) VALUES (?1, ?2, ?3)",
                    {"2025-06-10 08:00:00", std::to_string(i), "20250610" + std::to_string(1000 + i).substr(1)});
    ASSERT_EQ(objDB.ExecSQL("COMMIT"), 0);
    press();
    EXPECT_EQ(box(), Tr("TodaySampleIDAllUsed") + "/2");
    objDB.ExecSQL("DELETE FROM PatientInforDB WHERE Accession = '999'");
    // The board software is checked last.
    SetSample("BoardVersion|AnalogBoard|SoftWare", "V1.60");
    press();
    EXPECT_EQ(box(), Tr("PleaseUpdateAnalogSoftWare") + "/2");
    EXPECT_EQ(rec_->Joined(), "228{00 00}");
    SetSample("BoardVersion|AnalogBoard|SoftWare", "V1.70");
    press();
    EXPECT_TRUE(hook_.boxes().empty());
    EXPECT_EQ(rec_->Joined(), "177{01}");
  });
}

TEST_F(SampleRunTest, PackStateAndBarcodeSteps) {
  InChild([this] {
    Begin();
    // 55: pack refusals end the scan; a valid pack asks for the state.
    SetSample("CalibrationInformation|RemainDaysOpen", "0");
    Send(55);
    ASSERT_EQ(hook_.boxes().size(), 1u);
    EXPECT_EQ(hook_.boxes()[0].text, Tr("CalibrationInvalid"));
    EXPECT_FALSE(SF::_m_bRcvAck);
    SetSample("CalibrationInformation|RemainDaysOpen", "100");
    SetSample("CalibrationInformation|RemainTimesOpen", "0");
    Send(55);
    EXPECT_EQ(hook_.boxes().back().text, Tr("CalibrationUsedUp"));
    SetSample("CalibrationInformation|RemainTimesOpen", "5");
    Send(55);
    Send(55);
    Drain();
    EXPECT_EQ(rec_->Joined(), "228{00 00}, 228{00 00}, 191, 191");
    EXPECT_TRUE(SF::_m_bRcvAck);
    rec_->Clear();
    hook_.Clear();

    // 56: ready asks for a scan; 2010 and the error document's states refuse,
    // with the icon every run shows them with: the warming up a warning, a
    // fault of the board an error; state 61 tells to change the pack (the
    // pack change's own text asks for its Scan button, which is not here).
    Send(56, {0x00, 0x00});
    Send(56, {0xDA, 0x07});
    Send(56, {0x01, 0x00});
    Send(56, {0x09, 0x00});
    Send(56, {0x03, 0x00});
    Send(56, {0x3D, 0x00});
    Drain();
    // Each refused state ends the scan.
    EXPECT_EQ(rec_->Joined(), "228{01 01}, 228{00 00}, 228{00 00}, 228{00 00}, 228{00 00}, 228{00 00}");
    EXPECT_EQ(Texts(hook_), (std::vector<std::string>{Tr("ErrHint2010"), Tr("BoardNotReady"), "Error9",
                                                      Tr("BoardPressureFault"), Tr("CalPackDataUnreadable")}));
    std::vector<int> kinds;
    for (const auto& b : hook_.boxes()) kinds.push_back(b.kind);
    EXPECT_EQ(kinds, (std::vector<int>{2, 3, 3, 3, 3}));
    EXPECT_FALSE(SF::_m_bRcvAck);
    Send(55);
    Send(56, {0x00, 0x00});
    Drain();
    rec_->Clear();
    hook_.Clear();

    // 232: only cartridges, once per armed scan.
    SetSample("CartridgeInformation|Barcode", "KBA123456");
    Send(232, {2});
    Drain();
    EXPECT_EQ(rec_->Count(), 0u) << "kind 2 is not the workflow's";
    Send(232, {1});
    Send(232, {1});
    Drain();
    EXPECT_EQ(rec_->Joined(), "179{4B 42 41 31 32 33 34 35 36}");
    EXPECT_FALSE(SF::_m_bRcvAck);
    rec_->Clear();
    // 70 disarms; the door reported open cancels right after the barcode.
    Send(55);
    Send(70);
    Send(232, {1});
    SetSample("CaliDoorOpenAbnormal", "1");
    Send(55);
    Send(232, {1});
    Drain();
    EXPECT_EQ(rec_->Joined(), "191, 228{00 00}, 191, 179{4B 42 41 31 32 33 34 35 36}, 175");
    rec_->Clear();
    // A used card is refused, armed or not (only the 282-character card
    // code carries an id).
    std::string card(282, '3');
    card.replace(262, 5, "00001");
    card.replace(269, 12, "SERIAL000777");
    SetSample("CartridgeInformation|Barcode", card);
    database::CaliDatabase::TestCardDB_insert();
    ASSERT_EQ(
        objDB.QuerySQL("SELECT TestCardID FROM TestCardDB WHERE TestCardID = ?1", {"SERIAL00077700001"}).GetRowCount(),
        1);
    Send(232, {1});
    Drain();
    EXPECT_EQ(Texts(hook_), (std::vector<std::string>{Tr("TestCardOveruse")}));
    EXPECT_EQ(rec_->Joined(), "228{00 00}");
    // The manufacturer's operator may reuse cards.
    Operator("mfrs");
    EXPECT_EQ(database::CaliDatabase::TestCardID_query(), 0);
  });
}

// The used-card register down: a card whose check cannot be read is refused
// as a used one is, and a card that cannot be entered when it starts to be
// used ends its run (once the store is back it would run again).
TEST_F(SampleRunTest, ACardTheRegisterCannotCheckOrTakeDoesNotRun) {
  InChild([this] {
    Begin();
    std::string card(282, '3');
    card.replace(262, 5, "00001");
    card.replace(269, 12, "SERIAL000778");
    SetSample("CartridgeInformation|Barcode", card);
    Send(55);
    Send(232, {1});
    Drain();
    ASSERT_EQ(rec_->Joined(), "191, 179{" + quvo_test::Hex(card) + "}") << "a fresh card runs";
    rec_->Clear();
    Send(55);
    host::fault::Arm("record-read", 1, 1000);
    Send(232, {1});
    Drain();
    host::fault::Clear();
    EXPECT_EQ(Texts(hook_), (std::vector<std::string>{Tr("CardCheckUnread")}));
    EXPECT_EQ(hook_.boxes()[0].kind, WarningWidget::kError);
    EXPECT_EQ(rec_->Joined(), "191, 228{00 00}") << "no card to the board, the scan ended";
    rec_->Clear();
    hook_.Clear();
    // At its calibration the card cannot be entered: the run is cancelled.
    Screen("MainUI.xml");
    const std::string before = UIManager::get_cur_ui_file();
    host::fault::Arm("record-write", 1, 1000);
    Send(59);
    Drain();
    host::fault::Clear();
    EXPECT_EQ(Texts(hook_), (std::vector<std::string>{Tr("CardNotRegistered")}));
    EXPECT_EQ(rec_->Joined(), "175, 166");
    EXPECT_FALSE(SF::_m_bEnterCalibrate);
    EXPECT_EQ(UIManager::get_cur_ui_file(), before);
    EXPECT_EQ(database::CaliDatabase::TestCardID_query(), 0) << "not taken as used";
  });
}

// A refused run stays refused: whatever refuses it (at the pack report, the
// state answer, a second press of the scan button, or once the card's code
// has come) ends the scan an earlier press armed, so no card reaches the
// board until a new start passes the checks.
TEST_F(SampleRunTest, EveryRefusalEndsTheArmedScan) {
  InChild([this] {
    Begin();
    Fl_Double_Window win(0, 0, 100, 100);
    Fl_Button button(0, 0, 10, 10);
    win.end();
    SetSample("CartridgeInformation|Barcode", "KBA123456");
    const std::string card = "179{" + quvo_test::Hex("KBA123456") + "}";
    // The scan button, the board's pack report and ready state: armed.
    auto arm = [&] {
      rec_->Clear();
      hook_.Clear();
      SF::SampleScanCartridgeBarCodeCB(&button, &win);
      Send(55);
      Send(56, {0x00, 0x00});
      Drain(50);
      ASSERT_TRUE(SF::_m_bRcvAck);
      ASSERT_EQ(rec_->Joined(), "177{01}, 191, 228{01 01}");
      rec_->Clear();
      hook_.Clear();
    };
    std::string used(282, '3');
    used.replace(262, 5, "00001");
    used.replace(269, 12, "SERIAL000777");
    struct Case {
      const char* what;
      std::function<void()> set, clear;
      std::function<void()> refuse;  // what brings the box
      const char* id;
    };
    auto press = [&] { SF::SampleScanCartridgeBarCodeCB(&button, &win); };
    auto scan = [] { Send(232, {1}); };
    auto sample = [](const char* node, const char* on, const char* off) {
      return std::make_pair(std::function<void()>([=] { SetSample(node, on); }),
                            std::function<void()>([=] { SetSample(node, off); }));
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, std::pair<std::function<void()>, std::function<void()>> cond,
                   std::function<void()> refuse, const char* id) {
      cases.push_back({what, cond.first, cond.second, refuse, id});
    };
    add("pack invalid at its report", sample("CalibrationInformation|RemainDaysOpen", "0", "2881"), [] { Send(55); },
        "CalibrationInvalid");
    add("uses spent at its report", sample("CalibrationInformation|RemainTimesOpen", "0", "10"), [] { Send(55); },
        "CalibrationUsedUp");
    add("board not ready", {[] {}, [] {}}, [] { Send(56, {0xDA, 0x07}); }, "ErrHint2010");
    add("battery low at the button", {[] { g_bLowPowerAlarm = true; }, [] { g_bLowPowerAlarm = false; }}, press,
        "LowPowerDisableMeasure");
    add("mode error at the button", sample("AnalogModeErr", "1", "0"), press, "AnalogModeErr");
    add("internal lock-out at the button", sample("SimulatorLockout", "1", "0"), press, "InterSimulatorFailWarning");
    add("external lock-out at the button", sample("SimulatorLockout", "2", "0"), press, "ExterSimulatorFailWarning");
    add("pack out at the button", sample("CaliOutAbnormal", "1", "0"), press, "CaliOutAbnormal");
    add("door open at the button", sample("CaliDoorOpenAbnormal", "1", "0"), press, "CaliDoorOpenAbnormal");
    add("card in at the button", sample("CardInsert", "1", "0"), press, "InsertCardLater");
    add("board software too old at the button", sample("BoardVersion|AnalogBoard|SoftWare", "V1.60", "V1.70"), press,
        "PleaseUpdateAnalogSoftWare");
    // What arose while the scan waited refuses the card itself.
    add("battery low at the card", {[] { g_bLowPowerAlarm = true; }, [] { g_bLowPowerAlarm = false; }}, scan,
        "LowPowerDisableMeasure");
    add("lock-out at the card", sample("SimulatorLockout", "2", "0"), scan, "ExterSimulatorFailWarning");
    add("pack out at the card", sample("CaliOutAbnormal", "1", "0"), scan, "CaliOutAbnormal");
    add("mode error at the card", sample("AnalogModeErr", "1", "0"), scan, "AnalogModeErr");
    add("used card", {[&] {
                        SetSample("CartridgeInformation|Barcode", used);
                        database::CaliDatabase::TestCardDB_insert();
                      },
                      [] { SetSample("CartridgeInformation|Barcode", "KBA123456"); }},
        scan, "TestCardOveruse");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      arm();
      c.set();
      // The box runs the GUI loop until it is answered: by the time it is up
      // the scan has ended, and a new card scanned then stays off the board.
      bool underBox = false, armedUnderBox = true, endedUnderBox = false;
      hook_.WhileUp([&](const quvo_test::BoxHook::Record&) {
        if (underBox) return;
        underBox = true;
        YOZ::CYozMessageCenter::DispatchPending();
        armedUnderBox = SF::_m_bRcvAck;
        const std::vector<std::string> log = rec_->Log();
        endedUnderBox = std::find(log.begin(), log.end(), "228{00 00}") != log.end();
        SetSample("CartridgeInformation|Barcode", "KBA123456");
        scan();
      });
      c.refuse();
      Drain(50);
      hook_.WhileUp(nullptr);
      EXPECT_TRUE(underBox);
      EXPECT_FALSE(armedUnderBox);
      EXPECT_TRUE(endedUnderBox) << rec_->Joined();
      EXPECT_EQ(rec_->Count(179), 0) << "a card scanned under the box: " << rec_->Joined();
      EXPECT_EQ(Texts(hook_), std::vector<std::string>{Tr(c.id)});
      EXPECT_FALSE(SF::_m_bRcvAck);
      // The scanner is told the scan is over.
      const std::vector<std::string> log = rec_->Log();
      EXPECT_NE(std::find(log.begin(), log.end(), "228{00 00}"), log.end()) << rec_->Joined();
      // A card read afterwards does not reach the board, not even once the
      // reason has gone.
      rec_->Clear();
      scan();
      c.clear();
      scan();
      Drain(50);
      EXPECT_EQ(rec_->Count(179), 0) << rec_->Joined();
    }
    // A new start that passes the checks takes the card.
    arm();
    scan();
    Drain(50);
    EXPECT_EQ(rec_->Joined(), card);
    EXPECT_TRUE(hook_.boxes().empty());
  });
}

TEST_F(SampleRunTest, InsertedCardSendsTheSampleTypeAndTakesTheStartTime) {
  InChild([this] {
    Begin();
    struct Case {
      void (*cb)(Fl_Widget*, void*);
      const char* name;
      int option;
      const char* frame;
    };
    const std::vector<Case> cases = {
        {nullptr, "Arterial", 0, "182{31}"},  // type 0 at 57 is sent as type 1
        {SF::SampleTypeVenousCB, "Venous", 1, "182{32}"},
        {SF::SampleTypeMixCB, "Mix", 2, "182{33}"},
        {SF::SampleTypeCapillaryCB, "Capillary", 3, "182{34}"},
        {SF::SampleTypeCPBCB, "CPB", 4, "182{35}"},
        {SF::SampleTypeQACB, "QA", 5, "182{36}"},
        {SF::SampleTypeArtericalCB, "Arterial", 0, "182{31}"},
    };
    for (const Case& c : cases) {
      rec_->Clear();
      if (c.cb) {
        c.cb(nullptr, nullptr);
      } else {
        SF::_m_cBloodType = 0;
      }
      measure_start_time.clear();
      Send(57);
      Drain(50);
      EXPECT_EQ(rec_->Joined(), c.frame) << c.name;
      EXPECT_EQ(Result("SampleType").substr(0, 0) + Staged("PatientInforDB|SampleType"), c.name);
      int option = -1;
      Settings()->GetCurOptIndex("PatientInforSelect|SampleTypeValue", option);
      EXPECT_EQ(option, c.option) << c.name;
      EXPECT_EQ(measure_start_time, "2025-06-10 10:00:00");
    }
    std::string onDisk;
    ASSERT_TRUE(host::ReadFile("/home/quvo/data/TempData.xml", &onDisk));
    EXPECT_NE(onDisk.find("Arterial"), std::string::npos);
    rec_->Clear();
    SF::CancelMeasure(nullptr, nullptr);
    Drain(50);
    EXPECT_EQ(rec_->Joined(), "175, 166") << "cancel works with no run";
  });
}

TEST_F(SampleRunTest, CountDownSettingsAndScreens) {
  InChild([this] {
    Begin();
    struct Case {
      std::vector<unsigned char> bytes;
      int measure, calibrate;
      bool live;
    };
    for (const Case& c : std::vector<Case>{{{30, 45, 1}, 31, 46, true},
                                            {{10, 60, 2}, 20, 20, false},
                                            {{11, 59, 0}, 12, 60, true},
                                            {{40}, 12, 60, true}}) {
      SF::_DynamicUI_Flag = true;
      Send(60, c.bytes);
      EXPECT_EQ(SF::_SampleSetting_MesurDataSecondsRemain, c.measure);
      EXPECT_EQ(SF::_SampleSetting_CalibrateSecondsRemain, c.calibrate);
      EXPECT_EQ(SF::_DynamicUI_Flag, c.live);
      EXPECT_TRUE(SF::_m_bEnterCaliCntDown);
    }

    // Patient tab in front: stage texts only.
    Send(58);
    Drain();
    EXPECT_EQ(rec_->Log()[0], "162");
    EXPECT_EQ(rec_->Payloads()[1], kDir + "InputPatientInfo.xml" + '\0');
    Screen("InputPatientInfo.xml");
    Fl_Box* stage = dynamic_cast<Fl_Box*>(window::win->child(window::win->children() - 1));
    ASSERT_NE(stage, nullptr);
    Send(59);
    EXPECT_STREQ(stage->label(), Tr("Calibrating").c_str());
    EXPECT_TRUE(SF::_m_bEnterCalibrate);
    Send(60, {19, 19, 1});
    ASSERT_TRUE(Fl::has_timeout(SF::_CalibratCntDownTimer, nullptr));
    EXPECT_EQ(UIManager::get_cur_ui_file(), kDir + "InputPatientInfo.xml");
    // Five ticks: 20 s left at the first, counted 5 after the fifth.
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(function::CalibraUIWaitTime, 5);
    quvo_test::SaveScreenshot("sample_patient_stage_calibrating");

    // Confirming now shows the count-down where it stands.
    rec_->Clear();
    SF::SampleConfirmInfoCB(nullptr, nullptr);
    EXPECT_TRUE(SF::_m_bConfirmInfo);
    EXPECT_EQ(UIManager::get_cur_ui_file(), kDir + "CalibrateCountDown.xml");
    ASSERT_NE(function::_SampleCalibra_Label, nullptr);
    EXPECT_STREQ(function::_SampleCalibra_Label->label(), "15s");
    QuvoProgress* bar = dynamic_cast<QuvoProgress*>(window::win->child(2));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->value(), 5.0f / 19.0f * 100.0f);
    EXPECT_FLOAT_EQ(bar->Get_Velocity(), 100.0f / 20.0f);
    window::win->show();
    quvo_test::Settle();
    quvo_test::SaveScreenshot("sample_calibrate_countdown");
    Tick();
    EXPECT_STREQ(function::_SampleCalibra_Label->label(), "15s");
    Tick();
    EXPECT_STREQ(function::_SampleCalibra_Label->label(), "14s");
    Fl::add_timeout(1.0, SF::_CalibratCntDownTimer, nullptr);

    // Sampling ends the calibration count-down; 62 builds the measure screen.
    Send(61);
    Drain();
    EXPECT_FALSE(Fl::has_timeout(SF::_CalibratCntDownTimer, nullptr));
    EXPECT_EQ(rec_->Payloads().back(), kDir + "SampleSampling.xml" + '\0');
    Send(62);
    EXPECT_EQ(UIManager::get_cur_ui_file(), kDir + "MeasureSample.xml");
    ASSERT_NE(function::_SampleMeasure_Label, nullptr);
    EXPECT_STREQ(function::_SampleMeasure_Label->label(), "20s");
    EXPECT_TRUE(Fl::has_timeout(SF::_MearsureCntDownTimer, nullptr));
    EXPECT_EQ(SF::_Measuring_RealTimeResult, 0u);

    // 54 away from the main screen: timers gone, main screen asked for.
    rec_->Clear();
    SF::_m_cBloodType = 4;
    Send(54);
    Drain();
    EXPECT_FALSE(Fl::has_timeout(SF::_MearsureCntDownTimer, nullptr));
    EXPECT_EQ(function::_SampleMeasure_Label, nullptr);
    EXPECT_EQ(rec_->Log().size(), 3u);
    EXPECT_EQ(rec_->Ids(), (std::vector<int>{150, 172, 50}));
    EXPECT_EQ(SF::_m_cBloodType, 1);
  });
}

TEST_F(SampleRunTest, MainScreenStepOnTheMainScreenKeepsScreenAndType) {
  InChild([this] {
    Begin();
    Screen("MainUI.xml");
    quvo_test::SaveScreenshot("sample_main_screen");
    SF::_m_bRcvAck = true;
    SF::_m_cBloodType = 3;
    Fl::add_timeout(30.0, SF::_CalibratCntDownTimer, nullptr);
    Fl::add_timeout(30.0, SF::_MearsureCntDownTimer, nullptr);
    Fl::add_timeout(30.0, SF::SampleInputTimeOutTimer, nullptr);
    Send(54);
    Drain();
    // The armed scan ends with the run.
    EXPECT_EQ(rec_->Joined(), "228{00 00}, 150, 172");
    EXPECT_EQ(SF::_m_cBloodType, 3);
    EXPECT_FALSE(SF::_m_bRcvAck);
    EXPECT_FALSE(Fl::has_timeout(SF::_CalibratCntDownTimer, nullptr));
    EXPECT_FALSE(Fl::has_timeout(SF::_MearsureCntDownTimer, nullptr));
    EXPECT_FALSE(Fl::has_timeout(SF::SampleInputTimeOutTimer, nullptr));
    // The screen binds the six types and the scan; no dead log-out button.
    std::string file = root_.Read(kDir + "MainUI.xml");
    for (const char* cb : {"sample_type_arterical_cb", "sample_type_venous_cb", "sample_type_mix_cb",
                           "sample_type_capillary_cb", "sample_type_cpb_cb", "sample_type_qa_cb", "swipe_barcode_login"})
      EXPECT_NE(file.find(cb), std::string::npos) << cb;
    EXPECT_EQ(file.find("log_out"), std::string::npos);
  });
}

// Confirmed with no field on: inputs staged as no value, 184 about 2 s after
// 64; a later confirmation posts 184 again.
TEST_F(SampleRunTest, NoFieldOnConfirmsAtOnceAndSendsTwoSecondsAfterTheEnd) {
  InChild([this] {
    Begin([](std::string& setup) {
      const std::string from = "<Slope>1.000</Slope>\n            <Offset>0.000</Offset>\n        </pH>";
      size_t at = setup.find(from);
      if (at != std::string::npos)
        setup.replace(at, from.size(), "<Slope>1.05</Slope>\n            <Offset>0.000</Offset>\n        </pH>");
      const std::string na = "<Na>\n            <Slope>1.000</Slope>\n            <Offset>0.000</Offset>";
      at = setup.find(na);
      if (at != std::string::npos) setup.replace(at, na.size(), "<Na>\n            <Slope>0.98</Slope>");
    });
    Switch({});
    Screen("MainUI.xml");
    Send(58);
    Drain();
    EXPECT_TRUE(SF::_m_bConfirmInfo);
    EXPECT_EQ(rec_->Joined(), "162, 50{" + quvo_test::TextHex(kDir + "SampleCalAbsorbing.xml") + "}");
    EXPECT_EQ(SampleText("PatientInfoPara|pH|Slope"), "1.05");
    EXPECT_EQ(SampleText("PatientInfoPara|Na|Slope"), "0.98");
    EXPECT_EQ(SampleText("PatientInfoPara|Na|Offset"), "0.000");
    float v = 0;
    for (const std::string& k : key_patient_info) {
      ASSERT_TRUE(Sample()->GetNumericalNodeValue<float>("PatientInfoPara|" + k, v));
      EXPECT_FLOAT_EQ(v, -9999.999f) << k;
    }
    rec_->Clear();
    Send(59);
    Send(60, {19, 19, 1});
    Send(61);
    Send(62);
    Send(63, {1, 0});
    Send(64);
    const auto end = std::chrono::steady_clock::now();
    ASSERT_TRUE(Pump([&] { return rec_->Count(184) >= 1; }, 6000));
    const double after = std::chrono::duration<double>(std::chrono::steady_clock::now() - end).count();
    EXPECT_GT(after, 1.8);
    EXPECT_LT(after, 4.0);
    SF::SampleConfirmInfoCB(nullptr, nullptr);
    Drain();
    EXPECT_EQ(rec_->Count(184), 2) << "a late confirmation sends again";
  });
}

TEST_F(SampleRunTest, StagedInputsAndTheTimeOutThatSendsTheDefaults) {
  InChild([this] {
    Begin();
    Switch({"Temperature"});
    struct Case {
      const char* text;
      float value;
    };
    for (const Case& c : std::vector<Case>{{"37.5", 37.5f}, {"NUL", -9999.999f}, {"", -9999.999f},
                                           {"abc", 0.0f}, {"  36.6x", 36.6f}}) {
      Staging()->SetStringNodeValue("PatientInforDB|Temperature|Result", c.text);
      SF::_SaveParaPatientInfo();
      float v = 1;
      Sample()->GetNumericalNodeValue<float>("PatientInfoPara|Temperature", v);
      EXPECT_FLOAT_EQ(v, c.value) << c.text;
    }
    SF::_SaveParaKBModify();
    EXPECT_EQ(SampleText("PatientInfoPara|TCO2|Slope"), "1.000");
    EXPECT_EQ(SampleText("PatientInfoPara|TCO2|Offset"), "0.000");

    // Unconfirmed: the time-out stages what the tab staged when built.
    Send(58);
    Drain();
    Screen("InputPatientInfo.xml");
    Send(59);
    Send(60, {19, 19, 1});
    Send(61);
    Send(62);
    Send(63, {1, 0});
    Fl::remove_timeout(SF::_CalibratCntDownTimer, nullptr);
    Fl::remove_timeout(SF::_MearsureCntDownTimer, nullptr);
    EXPECT_EQ(UIManager::get_cur_ui_file(), kDir + "InputPatientInfo.xml");
    rec_->Clear();
    Send(64);
    EXPECT_TRUE(Fl::has_timeout(SF::SampleInputTimeOutTimer, nullptr));
    SF::SampleInputTimeOutTimer(nullptr);  // as when it runs out
    Drain();
    EXPECT_EQ(rec_->Count(184), 1);
    EXPECT_FALSE(Fl::has_timeout(SF::SampleInputTimeOutTimer, nullptr));
    float v = 0;
    Sample()->GetNumericalNodeValue<float>("PatientInfoPara|Temperature", v);
    EXPECT_FLOAT_EQ(v, -9999.999f);
    Fl_Box* stage = dynamic_cast<Fl_Box*>(window::win->child(window::win->children() - 1));
    ASSERT_NE(stage, nullptr);
    EXPECT_STREQ(stage->label(), Tr("Measuring").c_str());
    quvo_test::Settle();
    quvo_test::SaveScreenshot("sample_patient_screen_measuring");
    // Then the operator confirms: entries staged, 184 again.
    SF::SampleConfirmInfoCB(window::win->child(2), nullptr);
    Drain();
    EXPECT_EQ(rec_->Count(184), 2);
    EXPECT_FALSE(window::win->child(2)->active());
  });
}

TEST_F(SampleRunTest, PressAfterTheEndReArmsTheTimeOutToTenSeconds) {
  InChild([this] {
    Begin();
    Switch({});
    Screen("MainUI.xml");
    Send(58);
    Send(59);
    Send(60, {19, 19, 1});
    Send(61);
    Send(62);
    Send(63, {1, 0});
    Drain();
    rec_->Clear();
    Send(64);
    const auto end = std::chrono::steady_clock::now();
    Pump([] { return false; }, 1000);
    EXPECT_EQ(rec_->Count(184), 0);
    SaveModeUI::ResetSampleTimeOutTimer();  // what a press on a window does
    ASSERT_TRUE(Pump([&] { return rec_->Count(184) >= 1; }, 14000));
    const double after = std::chrono::duration<double>(std::chrono::steady_clock::now() - end).count();
    EXPECT_GT(after, 10.5);
    EXPECT_LT(after, 13.0);
  });
}

// ---- Protocol and raw-data files -------------------------------------------

std::string Floats(const std::vector<float>& v) {
  std::string s(v.size() * 4, '\0');
  std::memcpy(&s[0], v.data(), s.size());
  return s;
}

TEST_F(SampleRunTest, ProtocolBlockAndSections) {
  InChild([this] {
    Begin();
    host::Unlink(strProtocolDataTempFile);
    Settings()->SetStringNodeValue("SystemInfor|SystemID", "SYS42");
    SetSample("BoardVersion|MainBoard|HardWare", "H1");
    SetSample("BoardVersion|MainBoard|SoftWare", "S2");
    SetSample("BoardVersion|AnalogBoard|HardWare", "AH3");
    SetSample("BoardVersion|AnalogBoard|FrontBoardID", "F5");
    SetSample("CartridgeInformation|Barcode", "CARD1");
    SetSample("CartridgeInformation|Type", "1");
    SetSample("CalibrationInformation|Barcode", "PACK9");
    SetSample("CalibrationInformation|RemainDaysOpen", "1441");
    SetSample("CalibrationInformation|RemainTimesOpen", "1");
    Staging()->SetStringNodeValue("PatientInforDB|SampleType", "QA");
    SF::_Sample_SavePrimeInfo();
    std::string text;
    ASSERT_TRUE(host::ReadFile(strProtocolDataTempFile, &text));
    EXPECT_EQ(text,
              "System Info\r\nSystemID: SYS42, \r\nMainHardVersion:H1, SoftwareVersion:S2, \r\n"
              "AnalogHardVersion:AH3, FirmwareVersion:V1.70, FrontBoardID:F5, \r\n\r\n"
              "Sample Meas Info\r\nCardBarcode: CARD1\r\nCalipackBarcode: PACK9\r\nCardType: KBA\r\n"
              "SampleType: Aqueous\r\nDefault SampleID: 20250610001\r\n\r\n\r\n"
              "Calibration Meas Info\r\nRemainDaysOpen: 2\r\nRemainTimesOpen: 0\r\n\r\n");
    host::Unlink(strProtocolDataTempFile);
    SetSample("CartridgeInformation|Type", "30");
    SF::_Sample_SavePrimeInfo();
    ASSERT_TRUE(host::ReadFile(strProtocolDataTempFile, &text));
    EXPECT_NE(text.find("CardType: 30\r\n"), std::string::npos) << "a type without a name prints its number";
    host::Unlink(strProtocolDataTempFile);

    // Sections through the handler (67, 68) and the shared function.
    Send(67, {1, 1, 2, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    std::string m = Floats(std::vector<float>(13, 7.4f));
    YOZ::CYozMessageCenter::SendMessage(68, 52, &m[0]);
    YOZ::CYozMessageCenter::DispatchPending();
    ASSERT_TRUE(host::ReadFile(strProtocolDataTempFile, &text));
    EXPECT_EQ(text.substr(0, 37), "\r\nCalibrate Data\r\npH:Pass, pO2:Pass, ");
    EXPECT_NE(text.find("pCO2:Fail, K:Pass"), std::string::npos);
    EXPECT_NE(text.find("\r\nMeasure Data\r\npH:7.400000, pO2:7.400000, "), std::string::npos);
    host::Unlink(strProtocolDataTempFile);
    std::string c96 = Floats(std::vector<float>(24, 1.5f));
    SaveProtocolData(c96.data(), 96, strProtocolDataTempFile, 2);
    ASSERT_TRUE(host::ReadFile(strProtocolDataTempFile, &text));
    size_t items = 0;
    for (size_t at = text.find(", "); at != std::string::npos; at = text.find(", ", at + 1)) ++items;
    EXPECT_EQ(items, 24u);
    EXPECT_NE(text.find("mOsm:1.500000, \r\n"), std::string::npos);
    host::Unlink(strProtocolDataTempFile);
    std::string c100 = Floats(std::vector<float>(25, 1.5f));
    SaveProtocolData(c100.data(), 100, strProtocolDataTempFile, 2);
    SaveProtocolData(c100.data(), 56, strProtocolDataTempFile, 1);
    SaveProtocolData(c100.data(), 3, strProtocolDataTempFile, 0);
    SaveProtocolData(c100.data(), 8, strProtocolDataTempFile, 3);
    EXPECT_FALSE(host::Exists(strProtocolDataTempFile));
  });
}

std::string Raw(int state, int channel, const std::vector<int32_t>& samples) {
  std::string s;
  s += static_cast<char>(state);
  s += static_cast<char>(channel);
  s.append(reinterpret_cast<const char*>(samples.data()), samples.size() * 4);
  return s;
}

TEST_F(SampleRunTest, RawDataFilesBeginWithTheProtocol) {
  InChild([this] {
    Begin();
    host::Unlink(strProtocolDataTempFile);
    AppendSection(strProtocolDataTempFile, "System Info\r\nhead\r\n");
    strOriDataSaveFile = "/home/quvo/database/q73Data/Sample/SampleData_2025-06-10_10-00-00.txt";
    std::string r = Raw(1, 0, {100, -5});
    SaveOriginalData(r.data(), 5);
    EXPECT_FALSE(host::Exists(strOriDataSaveFile)) << "length 5 holds no sample";
    SaveOriginalData(r.data(), static_cast<int>(r.size()));
    r = Raw(1, 0, {7});
    SaveOriginalData(r.data(), static_cast<int>(r.size()));
    r = Raw(2, 9, {1});
    SaveOriginalData(r.data(), static_cast<int>(r.size()));
    r = Raw(2, 20, {2});
    SaveOriginalData(r.data(), static_cast<int>(r.size()));
    std::string text;
    ASSERT_TRUE(host::ReadFile(strOriDataSaveFile, &text));
    EXPECT_EQ(text,
              "System Info\r\nhead\r\n\r\n\r\npH CalibrateResult\r\n100, -5, 7, \r\n\r\npO2 MeasureResult\r\n1, "
              "\r\n\r\n20 MeasureResult\r\n2, ");
    EXPECT_FALSE(host::Exists(strProtocolDataTempFile)) << "copied, then deleted";
    // A section after the copy belongs to the run's file, not to a new
    // protocol file the next run would begin with.
    Send(68, std::vector<unsigned char>(52, 0));
    EXPECT_FALSE(host::Exists(strProtocolDataTempFile));
    ASSERT_TRUE(host::ReadFile(strOriDataSaveFile, &text));
    EXPECT_EQ(text.find("\r\n\r\nMeasure Data\r\npH:0.000000, "), text.find("20 MeasureResult\r\n2, ") + 21);

    // A file that cannot be created keeps the protocol.
    AppendSection(strProtocolDataTempFile, "System Info\r\nnext\r\n");
    root_.Write("/home/quvo/database/q73Data/Calver", "not a folder");
    strOriDataSaveFile = "/home/quvo/database/q73Data/Calver/CalverData_x.txt";
    r = Raw(1, 0, {1});
    SaveOriginalData(r.data(), static_cast<int>(r.size()));
    EXPECT_TRUE(host::Exists(strProtocolDataTempFile));

    // Housekeeping: 50 in Liquid, 200 in Sample, sub-folders untouched.
    for (int i = 0; i < 50; ++i) root_.Write("/home/quvo/database/q73Data/Liquid/LiquidData_" + std::to_string(100 + i) + ".txt", "x");
    root_.MakeDir("/home/quvo/database/q73Data/Liquid/AAA");
    strOriDataSaveFile = "/home/quvo/database/q73Data/Liquid/LiquidData_999.txt";
    SaveOriginalData(r.data(), static_cast<int>(r.size()));
    std::vector<std::string> names;
    EXPECT_EQ(GetDirectoryFiles("/home/quvo/database/q73Data/Liquid", names), 0);
    EXPECT_EQ(names.size(), 51u) << "50 files and the folder";
    EXPECT_FALSE(host::Exists("/home/quvo/database/q73Data/Liquid/LiquidData_100.txt"));
    EXPECT_TRUE(host::IsDir("/home/quvo/database/q73Data/Liquid/AAA"));
    names.clear();
    EXPECT_EQ(GetDirectoryFiles("/home/quvo/database/q73Data/Nothing", names), -1);
    EXPECT_TRUE(names.empty());
    for (int i = 0; i < 49; ++i) root_.Write("/home/quvo/database/q73Data/sample/S" + std::to_string(100 + i), "x");
    CheckFileNumber("/home/quvo/database/q73Data/sample");
    root_.Write("/home/quvo/database/q73Data/sample/S200", "x");
    root_.Write("/home/quvo/database/q73Data/sample/S201", "x");
    CheckFileNumber("/home/quvo/database/q73Data/sample");
    EXPECT_FALSE(host::Exists("/home/quvo/database/q73Data/sample/S100")) << "only \"Sample\" keeps 200";
  });
}

// Two runs in a row, each message at its moment: the information block (58)
// before the board acknowledges the start, the settings, raw records between
// the calibration verdicts (67), the measured values (68) and the calculated
// values. Each raw-data file holds its own run's whole protocol and nothing of
// the other run.
TEST_F(SampleRunTest, TwoRunsInARowEachFileHoldsItsOwnProtocol) {
  InChild([this] {
    Begin();
    host::Unlink(strProtocolDataTempFile);
    const std::string files[2] = {"/home/quvo/database/q73Data/Sample/SampleData_2025-06-10_10-00-00.txt",
                                  "/home/quvo/database/q73Data/Sample/SampleData_2025-06-10_10-20-00.txt"};
    const float ph[2] = {7.384f, 7.123f};
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      SetSample("CartridgeInformation|Barcode", "CARD" + std::to_string(run + 1));
      SF::_Sample_SavePrimeInfo();
      {
        std::lock_guard<std::mutex> lock(RawDataMutex());
        strOriDataSaveFile.clear();  // the board acknowledged the start
      }
      AppendSection(strProtocolDataTempFile, "\r\nMeasureTimes\r\n30, 60, 90, \r\n");
      strOriDataSaveFile = files[run];
      std::string r = Raw(1, 0, {100 + run});
      SaveOriginalData(r.data(), static_cast<int>(r.size()));
      Send(67, std::vector<unsigned char>(13, 1));
      r = Raw(2, 0, {200 + run});
      SaveOriginalData(r.data(), static_cast<int>(r.size()));
      std::vector<float> measured(13, 1.0f);
      measured[0] = ph[run];
      std::string m = Floats(measured);
      YOZ::CYozMessageCenter::SendMessage(68, 52, &m[0]);
      YOZ::CYozMessageCenter::DispatchPending();
      std::string c = Floats(std::vector<float>(24, 2.0f));
      SaveProtocolData(c.data(), 96, strProtocolDataTempFile, 2);
      r = Raw(2, 1, {300 + run});
      SaveOriginalData(r.data(), static_cast<int>(r.size()));
    }
    EXPECT_FALSE(host::Exists(strProtocolDataTempFile)) << "nothing left over for a third run";
    const std::string ones = [] {
      std::string s;
      for (int i = 1; i < 13; ++i) s += measure_para[i] + ":1.000000, ";
      return s;
    }();
    const std::string twos = [] {
      std::string s;
      for (int i = 0; i < 24; ++i) s += calculate_para[i] + ":2.000000, ";
      return s;
    }();
    std::string passes;
    for (int i = 0; i < 13; ++i) passes += measure_para[i] + ":Pass, ";
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      std::string text;
      ASSERT_TRUE(host::ReadFile(files[run], &text));
      const std::string card = "CardBarcode: CARD" + std::to_string(run + 1) + "\r\n";
      EXPECT_EQ(text.rfind("System Info\r\n", 0), 0u) << text;
      EXPECT_NE(text.find(card), std::string::npos) << text;
      EXPECT_EQ(text.find("CardBarcode: CARD" + std::to_string(2 - run)), std::string::npos) << text;
      EXPECT_EQ(text.find("System Info", 1), std::string::npos) << "one head only";
      char value[32], other[32];
      std::snprintf(value, sizeof value, "pH:%f, ", static_cast<double>(ph[run]));
      std::snprintf(other, sizeof other, "%f", static_cast<double>(ph[1 - run]));
      EXPECT_EQ(text.find(other), std::string::npos) << "the other run's pH";
      // After the head (ending with the settings) the run's sections in the
      // order they came, each an empty line, a header line and an item line.
      const std::string tail = "\r\nMeasureTimes\r\n30, 60, 90, \r\n"
                               "\r\n\r\npH CalibrateResult\r\n" + std::to_string(100 + run) + ", "
                               "\r\n\r\nCalibrate Data\r\n" + passes +
                               "\r\n\r\npH MeasureResult\r\n" + std::to_string(200 + run) + ", "
                               "\r\n\r\nMeasure Data\r\n" + value + ones +
                               "\r\n\r\nCalculate Data\r\n" + twos +
                               "\r\n\r\npCO2 MeasureResult\r\n" + std::to_string(300 + run) + ", ";
      ASSERT_GE(text.size(), tail.size());
      EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
      const std::string headEnd = "RemainTimesOpen: 9\r\n\r\n";
      EXPECT_EQ(text.substr(text.size() - tail.size() - headEnd.size(), headEnd.size()), headEnd);
    }
  });
}

}  // namespace
