// The calibration-verification and liquid-QC runs on the GUI side: the QC
// menu, the start checks and their boxes, the one-shot barcode gate, the
// instrument-state answer, the stage table with its refusals and the screens
// of both twins. Each case runs in a child on a fresh root, in real windows,
// with boxes answered by the hook.
#include "PatientTabFixture.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/time.h>

#include <atomic>
#include <thread>

#include "CLanguageManager.h"
#include "ClockTicker.h"
#include "CSystemInit.h"
#include "CYozMessageCenter.h"
#include "CaliDatabase.h"
#include "CalverFunction.h"
#include "HexText.h"
#include "LogInUI.h"
#include "MeasureCommon.h"
#include "QcRunCommon.h"
#include "ExterSimulatorFunction.h"
#include "LiquidFunction.h"
#include "ProficiencyFunction.h"
#include "MwInput.h"
#include "StatusUI.h"
#include "UIManager.h"
#include "WidgetCallBack.h"
#include "WindowElements.h"
#include "XmlUI.h"

namespace {

using namespace tab_test;
using quvo_test::InChild;
using CV = function::CalverFunction;
using LQ = function::LiquidFunction;

std::string Tr(const std::string& id) { return YOZ::CLanguageManager::GetStringByID(id); }

SampleData* Sample() { return YOZ::CYozSingleton<SampleData>::Instance(); }
void SetSample(const std::string& node, const std::string& v) { Sample()->SetStringNodeValue(node, v); }

const std::string kGui = "/home/quvo/etc/GUIxml/";
// Message 50 as the recorder writes it.
std::string Shown(const std::string& file) { return "50{" + quvo_test::TextHex(kGui + file) + "}"; }

void Send(int id, std::vector<unsigned char> bytes = {}) {
  YOZ::CYozMessageCenter::SendMessage(id, static_cast<unsigned int>(bytes.size()),
                                      bytes.empty() ? nullptr : reinterpret_cast<char*>(bytes.data()));
  YOZ::CYozMessageCenter::DispatchPending();
}
void Drain(int ms = 60) { quvo_test::WaitFor([] { return false; }, ms); }

// What differs between the twins, as a test sees it.
struct Twin {
  const char* name;
  int stage0;       // first stage message
  int barcode;      // scanner: code accepted
  int wrongCard;    // card for human use
  std::string bg;   // 177 byte of a blood-gas run, in hex
  std::string hct;  // of an Hct run
  const char* folder;
  const char* info;
  const char* mix;
  const char* absorbing;
  const char* calibrating;
  const char* sampling;
  const char* measuring;
  void (*enterBG)(Fl_Widget*, void*);
  void (*enterHct)(Fl_Widget*, void*);
  void (*scanCard)(Fl_Widget*, void*);
  void (*scanMaterial)(Fl_Widget*, void*);
  void (*home)(Fl_Widget*, void*);
  char* type;
  bool* ack;
  bool* measureStart;
  bool* queryCal;
  char bgCode, hctCode;
};

const Twin kCalver = {"calver", 99, 235, 247, "03", "08", "Calver/", "Calver/InputCalverInfor.xml",
                      "Calver/MixInsertCalver.xml", "Calver/CalverCalAbsorbing.xml", "Calver/CalibrationCalver.xml",
                      "Calver/CalverSampling.xml", "Calver/MeasureCalver.xml", CV::CalverBGEnterCB,
                      CV::CalverHctEnterCB, CV::CalverScanCartridgeBarCodeCB, CV::CalverScanQCBarCodeCB,
                      CV::CalverResultHomeCB, &CV::_m_cCalverType, &CV::_m_bRcvAck, &CV::_m_bMeasureStart,
                      &CV::_m_bQueryCal, 2, 4};
const Twin kLiquid = {"liquid", 83, 234, 248, "02", "07", "Liquid/", "Liquid/InputLiquidInfor.xml",
                      "Liquid/MixInsertLiquid.xml", "Liquid/LiquidCalAbsorbing.xml", "Liquid/CalibrationLiquid.xml",
                      "Liquid/LiquidSampling.xml", "Liquid/MeasureLiquid.xml", LQ::LiquidBGEnterCB,
                      LQ::LiquidHctEnterCB, LQ::LiquidScanCartridgeBarCodeCB, LQ::LiquidScanQCBarCodeCB,
                      LQ::LiquidResultHomeCB, &LQ::_m_cLiquidType, &LQ::_m_bRcvAck, &LQ::_m_bMeasureStart,
                      &LQ::_m_bQueryCal, 1, 3};

// The widget of a window whose label is the given text.
Fl_Widget* Labelled(Fl_Group* g, const std::string& label, int nth = 0) {
  if (g == nullptr) return nullptr;
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* w = g->child(i);
    if (w->label() != nullptr && label == w->label() && nth-- == 0) return w;
  }
  return nullptr;
}

const std::vector<int> kPosted = {50, 70, 150, 160, 161, 162, 166, 171, 172, 175, 177, 179, 180, 191, 228, 246};

class QcRunTest : public ::testing::Test {
 protected:
  QcRunTest() : root_(true) {}
  // A fresh root with both workflow objects, a passing instrument and a valid,
  // installed pack.
  void Begin() {
    Start(root_);
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '/'));
    Operator("op1");
    widget::LogInUI::cur_opr = "op1";
    InstalledPack();
    calver_.reset(new CV());
    liquid_.reset(new LQ());
    rec_.reset(new quvo_test::MessageRecorder(kPosted));
  }
  void Reset() {
    hook_.Clear();
    rec_->Clear();
  }
  // "text/kind" of the only box, or how many there were.
  std::string OneBox() const {
    if (hook_.boxes().size() != 1) return "<" + std::to_string(hook_.boxes().size()) + " boxes>";
    return hook_.boxes()[0].text + "/" + std::to_string(hook_.boxes()[0].kind);
  }
  quvo_test::TempRoot root_;
  quvo_test::BoxHook hook_;
  std::unique_ptr<CV> calver_;
  std::unique_ptr<LQ> liquid_;
  std::unique_ptr<quvo_test::MessageRecorder> rec_;
};

TEST_F(QcRunTest, MenuOffersTheSixRunsAndReturns) {
  InChild([this] {
    Start(root_);
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '/'));
    CSystemInit::_LogInUICBRegister();
    CSystemInit::_FunctionUICBRegister();
    ASSERT_TRUE(UIManager::load_new_ui("/home/quvo/etc/GUIxml/QC/QC.xml"));
    window::win->show();
    quvo_test::Settle();
    quvo_test::SaveScreenshot("qc_menu");
    using Cb = widget::WidgetCallBack::Callback;
    struct Entry {
      const char* label;
      int nth;
      Cb cb;
    };
    const std::vector<Entry> entries = {
        {"QCMenuBG", 0, CV::CalverBGEnterCB},
        {"QCMenuHct", 0, CV::CalverHctEnterCB},
        {"QCMenuBG", 1, LQ::LiquidBGEnterCB},
        {"QCMenuHct", 1, LQ::LiquidHctEnterCB},
        {"ProficiencyReport", 0, function::ProficiencyFunction::ProficiencyEnterCB},
        {"ExterSimulatorReport", 0, function::ExterSimulatorFunction::SimulatorEnterCB},
        {"ReturnHome", 0, XmlUI::home_up},
    };
    for (const Entry& e : entries) {
      Fl_Widget* w = Labelled(window::win, Tr(e.label), e.nth);
      ASSERT_NE(w, nullptr) << e.label << " " << e.nth;
      EXPECT_EQ(reinterpret_cast<void*>(w->callback()), reinterpret_cast<void*>(e.cb)) << e.label << " " << e.nth;
    }
    // The two columns of runs stand under their headings.
    Fl_Widget* calver = Labelled(window::win, Tr("CalverReport"));
    Fl_Widget* liquid = Labelled(window::win, Tr("LiquidReport"));
    ASSERT_NE(calver, nullptr);
    ASSERT_NE(liquid, nullptr);
    EXPECT_LT(calver->x(), Labelled(window::win, Tr("QCMenuBG"), 0)->x() + 1);
    EXPECT_LT(liquid->x(), Labelled(window::win, Tr("QCMenuBG"), 1)->x() + 1);
    EXPECT_LT(Labelled(window::win, Tr("QCMenuBG"), 0)->x() + 200, Labelled(window::win, Tr("QCMenuBG"), 1)->x());
  });
}

TEST_F(QcRunTest, EntryChecksRefuseInOrderThenTheScanCardScreenAnnouncesTheRun) {
  InChild([this] {
    Begin();
    struct Case {
      std::function<void()> set;
      const char* id;
      int kind;
    };
    const std::vector<Case> refusals = {
        {[] { g_bLowPowerAlarm = true; }, "LowPowerDisableMeasure", 3},
        {[] { g_bLowPowerAlarm = false; SetSample("AnalogModeErr", "1"); }, "AnalogModeErr", 3},
        {[] { SetSample("AnalogModeErr", "0"); SetSample("SimulatorLockout", "1"); }, "InterSimulatorFailWarning", 3},
        {[] { SetSample("SimulatorLockout", "2"); }, "ExterSimulatorFailWarning", 3},
        {[] { SetSample("SimulatorLockout", "3"); SetSample("CaliOutAbnormal", "1"); }, "CaliOutAbnormal", 2},
        {[] { SetSample("CaliOutAbnormal", "0"); SetSample("CaliDoorOpenAbnormal", "1"); }, "CaliDoorOpenAbnormal", 2},
    };
    for (const Twin* t : {&kCalver, &kLiquid}) {
      for (bool hct : {false, true}) {
        SetSample("SimulatorLockout", "0");
        SetSample("CaliDoorOpenAbnormal", "0");
        for (const Case& c : refusals) {
          c.set();
          Reset();
          *t->measureStart = true;
          *t->queryCal = true;
          (hct ? t->enterHct : t->enterBG)(nullptr, nullptr);
          Drain(20);
          EXPECT_EQ(OneBox(), Tr(c.id) + "/" + std::to_string(c.kind)) << t->name << " " << c.id;
          EXPECT_EQ(rec_->Count(), 0u) << t->name << " " << c.id;
          EXPECT_FALSE(*t->measureStart);
          EXPECT_FALSE(*t->queryCal);
        }
        // A lock-out of 3 is no failed check.
        SetSample("CaliDoorOpenAbnormal", "0");
        SetSample("SimulatorLockout", "3");
        Reset();
        *t->ack = true;
        (hct ? t->enterHct : t->enterBG)(nullptr, nullptr);
        Drain(20);
        EXPECT_TRUE(hook_.boxes().empty());
        const std::string measure = hct ? t->hct : t->bg;
        // No scan yet: the board's state is asked once it has reported the pack.
        EXPECT_EQ(rec_->Joined(), Shown(std::string(t->folder) + "InputBarcode.xml") + ", 177{" + measure +
                                      "}, 171, 161")
            << t->name << " hct " << hct;
        EXPECT_EQ(*t->type, hct ? t->hctCode : t->bgCode);
        EXPECT_FALSE(*t->ack) << "a new run waits for the pack report";
      }
    }
    // The twins keep their own type codes.
    EXPECT_EQ(CV::_m_cCalverType, 4);
    EXPECT_EQ(LQ::_m_cLiquidType, 3);
  });
}

TEST_F(QcRunTest, OneBarcodeThroughPerAcknowledgementAndTheStateAnswer) {
  InChild([this] {
    Begin();
    const Twin& t = kCalver;
    CV::CalverBGEnterCB(nullptr, nullptr);
    Drain(20);
    Reset();
    // Before the pack report the scan buttons do nothing.
    CV::CalverScanCartridgeBarCodeCB(nullptr, nullptr);
    CV::CalverScanQCBarCodeCB(nullptr, nullptr);
    SetSample("CartridgeInformation|Barcode", "KBA123456");
    Send(t.barcode, {1});
    Drain(20);
    EXPECT_EQ(rec_->Count(), 0u);
    EXPECT_TRUE(hook_.boxes().empty());

    // 101 opens the gate; a pack that cannot be used says so, and the card
    // scanned before it does not go out: it is dropped and the scan ends.
    SetSample("CalibrationInformation|RemainDaysOpen", "0");
    Send(101);
    EXPECT_TRUE(CV::_m_bRcvAck);
    EXPECT_EQ(OneBox(), Tr("CalibrationInvalid") + "/2");
    EXPECT_EQ(rec_->Joined(), "228{00 00}");
    EXPECT_EQ(UIManager::get_cur_ui_file(), "") << "the run stays on its screen";
    SetSample("CalibrationInformation|RemainDaysOpen", "2881");
    Reset();
    Send(101);
    EXPECT_TRUE(hook_.boxes().empty());
    EXPECT_EQ(rec_->Count(), 0u) << "the dropped card is not sent later";

    // The card-scan button: a card in first, else the state query. The
    // refusal ends the scan before its box, whose loop dispatches it.
    Reset();
    SetSample("CardInsert", "1");
    CV::CalverScanCartridgeBarCodeCB(nullptr, nullptr);
    EXPECT_EQ(OneBox(), Tr("InsertCardLater") + "/2");
    EXPECT_EQ(rec_->Joined(), "228{00 00}");
    SetSample("CardInsert", "0");
    Reset();
    CV::CalverScanCartridgeBarCodeCB(nullptr, nullptr);
    Drain(20);
    EXPECT_EQ(rec_->Joined(), "191");
    // 102: low byte first; only 0 scans; others show the error document's text.
    Reset();
    Send(102, {0x00, 0x00});
    Send(102, {0x03, 0x00});
    Send(102, {0x00, 0x01});
    Send(102, {0x00});
    Send(102, {0xDA, 0x07});
    Send(102, {0x3D, 0x00});
    Drain(20);
    // Each refused state ends the scan.
    EXPECT_EQ(rec_->Joined(), "228{03 01}, 228{00 00}, 228{00 00}, 228{00 00}, 228{00 00}");
    ASSERT_EQ(hook_.boxes().size(), 4u);
    EXPECT_EQ(hook_.boxes()[0].text, Tr("BoardPressureFault"));
    EXPECT_EQ(hook_.boxes()[1].text, "Error256") << "a state the error document lacks is its own id";
    EXPECT_EQ(hook_.boxes()[2].text, Tr("ErrHint2010")) << "still warming up";
    EXPECT_EQ(hook_.boxes()[3].text, Tr("CalPackDataUnreadable")) << "no Scan button here to take another pack";
    // The icons the main menu shows the same states with: a fault an error,
    // the warming up a warning.
    std::vector<int> kinds;
    for (const auto& b : hook_.boxes()) kinds.push_back(b.kind);
    EXPECT_EQ(kinds, (std::vector<int>{3, 3, 2, 3}));
    EXPECT_TRUE(CV::_m_bRcvAck) << "the state answer does not touch the gate";

    // The card's code goes out once, and the material is asked for; a second
    // scan is dropped.
    Reset();
    Send(t.barcode, {1});
    Send(t.barcode, {1});
    Drain(20);
    EXPECT_EQ(rec_->Joined(), "179{" + quvo_test::Hex("KBA123456") + "}, 228{03 03}");
    EXPECT_FALSE(CV::_m_bRcvAck);
    // With the gate clear the buttons are silent too.
    Reset();
    CV::CalverScanCartridgeBarCodeCB(nullptr, nullptr);
    CV::CalverScanQCBarCodeCB(nullptr, nullptr);
    Drain(20);
    EXPECT_EQ(rec_->Count(), 0u);
    // The door open when the code went out cancels.
    SetSample("CaliDoorOpenAbnormal", "1");
    Send(101);
    Send(t.barcode, {1});
    Drain(20);
    EXPECT_EQ(rec_->Joined(), "179{" + quvo_test::Hex("KBA123456") + "}, 175");
    SetSample("CaliDoorOpenAbnormal", "0");

    // A used card is refused whether or not the gate is open, the scan ended
    // before its box, and the gate keeps its value.
    std::string card(282, '3');
    card.replace(262, 5, "00001");
    card.replace(269, 12, "SERIAL000777");
    SetSample("CartridgeInformation|Barcode", card);
    database::CaliDatabase::TestCardDB_insert();
    for (bool open : {true, false}) {
      CV::_m_bRcvAck = open;
      Reset();
      Send(t.barcode, {1});
      Drain(20);
      EXPECT_EQ(OneBox(), Tr("TestCardOveruse") + "/2") << open;
      EXPECT_EQ(rec_->Joined(), "228{00 00}");
      EXPECT_EQ(CV::_m_bRcvAck, open);
    }

    // The material's code: the kind names the stored code; once per gate.
    SetSample("QCInformation|CommonBarcode", "BG77");
    SetSample("QCInformation|HctBarcode", "HCT55");
    Reset();
    CV::_m_bRcvAck = true;
    Send(t.barcode, {2});
    Send(t.barcode, {4});
    Send(t.barcode, {3});
    CV::_m_bRcvAck = true;
    Send(t.barcode, {3});
    Drain(20);
    // Each material that goes out ends the scan.
    EXPECT_EQ(rec_->Joined(),
              "180{" + quvo_test::Hex("HCT55") + "}, 228{00 00}, 180{" + quvo_test::Hex("BG77") + "}, 228{00 00}");

    // The material-scan button: a card in first, else the run's material.
    CV::_m_bRcvAck = true;
    Reset();
    SetSample("CardInsert", "1");
    CV::CalverScanQCBarCodeCB(nullptr, nullptr);
    EXPECT_EQ(OneBox(), Tr("InsertCardAfterScanQC") + "/2");
    EXPECT_EQ(rec_->Joined(), "228{00 00}") << "the scan ends before the box";
    SetSample("CardInsert", "0");
    Reset();
    CV::CalverScanQCBarCodeCB(nullptr, nullptr);
    CV::_m_cCalverType = 4;
    CV::CalverScanQCBarCodeCB(nullptr, nullptr);
    CV::_m_cCalverType = 1;  // the other workflow's code: neither requester nor kind
    CV::CalverScanQCBarCodeCB(nullptr, nullptr);
    CV::_m_cCalverType = 2;
    Drain(20);
    EXPECT_EQ(rec_->Joined(), "228{03 03}, 228{08 04}, 228{00 00}");
    EXPECT_TRUE(CV::_m_bRcvAck) << "a request uses no acknowledgement";

    // A pack used up at the card-scan button: back to the sample main screen.
    SetSample("CalibrationInformation|RemainTimesOpen", "0");
    Send(101);
    Reset();
    CV::CalverScanCartridgeBarCodeCB(nullptr, nullptr);
    Drain(20);
    EXPECT_EQ(OneBox(), Tr("CalibrationUsedUp") + "/2");
    // The scan ends before the box, and once more as the run is left; the
    // board link is told there is no run before the pack is refreshed.
    EXPECT_EQ(rec_->Joined(), "228{00 00}, 228{00 00}, " + Shown("Sample/MainUI.xml") + ", 177{00}, 172, 150");
    EXPECT_FALSE(CV::_m_bRcvAck);
    // The liquid twin's gate was never opened by any of this.
    EXPECT_FALSE(LQ::_m_bRcvAck);
  });
}

// The scanner starts with the scan-card screen, the gate opens with the
// board's pack report: a card scanned in between is taken once the report has
// come, never dropped. Only the scan the screen asked for is kept: a second
// card after the forwarded one, or one from a run that has ended, is not.
// The three runs as the entry and the low battery see them.
struct EntryRun {
  const char* name;
  void (*enter)(Fl_Widget*, void*);
  void (*home)(Fl_Widget*, void*);
  int stage0, barcode;
  const char* requester;  // hex
  const char* scanCard;   // its screen under kGui
  bool* ack;
  int cardTaken;         // the board's answer that it took the card
  const char* material;  // the material's (lot's) scan request, hex
  unsigned char materialKind;
  bool lot;  // the material is a lot, sent by Confirm
};
using PF = function::ProficiencyFunction;
const EntryRun kEntryRuns[] = {
    {"calver", CV::CalverBGEnterCB, CV::CalverResultHomeCB, 99, 235, "03", "Calver/InputBarcode.xml", &CV::_m_bRcvAck,
     104, "03 03", 3, false},
    {"liquid", LQ::LiquidBGEnterCB, LQ::LiquidResultHomeCB, 83, 234, "02", "Liquid/InputBarcode.xml", &LQ::_m_bRcvAck,
     88, "02 03", 3, false},
    {"proficiency", PF::ProficiencyEnterCB, PF::ProficiencyResultHomeCB, 115, 236, "04",
     "Proficiency/InputProficiencyBarcode.xml", &PF::_m_bRcvAck, 119, "04 08", 8, true},
};

// The entry arms no scan of its own: once the board reported the pack it asks
// the board's state, and only a ready board arms the card scan; any other
// state shows its box and leaves nothing armed, so a card scanned then reaches
// nothing.
TEST_F(QcRunTest, TheEntryArmsTheCardScanOnlyOnAReadyBoard) {
  InChild([this] {
    Begin();
    PF proficiency;
    SetSample("CartridgeInformation|Barcode", "KBA123456");
    struct State {
      std::vector<unsigned char> bytes;
      const char* id;  // null: ready
      int kind;
    };
    const State states[] = {{{0x00, 0x00}, nullptr, 0},
                            {{0x03, 0x00}, "BoardPressureFault", 3},
                            {{0x00, 0x01}, "Error256", 3},
                            {{0xDA, 0x07}, "ErrHint2010", 2}};
    for (const EntryRun& r : kEntryRuns) {
      for (const State& st : states) {
        SCOPED_TRACE(std::string(r.name) + " " + (st.id ? st.id : "ready"));
        Reset();
        r.enter(nullptr, nullptr);
        Drain(20);
        EXPECT_EQ(rec_->Joined(), Shown(r.scanCard) + ", 177{" + r.requester + "}, 171, 161");
        // A card before the pack report is dropped: nothing asked for it.
        Send(r.barcode, {1});
        Reset();
        Send(r.stage0 + 2);
        Drain(20);
        EXPECT_EQ(rec_->Joined(), "191");
        Reset();
        Send(r.stage0 + 3, st.bytes);
        Drain(20);
        if (st.id == nullptr) {
          EXPECT_TRUE(hook_.boxes().empty());
          EXPECT_EQ(rec_->Joined(), std::string("228{") + r.requester + " 01}");
        } else {
          EXPECT_EQ(OneBox(), (st.id == std::string("Error256") ? std::string(st.id) : Tr(st.id)) + "/" +
                                  std::to_string(st.kind));
          EXPECT_EQ(rec_->Joined(), "228{00 00}") << "nothing armed";
          // Scan Card asks the state again, as it always did.
          Reset();
          Send(r.stage0 + 2);
          Drain(20);
          EXPECT_EQ(rec_->Count(191), 0) << "only the entry asks by itself";
        }
        r.home(nullptr, nullptr);
        Drain(20);
      }
    }
  });
}

// The battery going low while a run waits for its card or for its material
// (the proficiency test's lot) refuses the run as the entry check would: the
// armed scan ends, the board is told to cancel, "LowPowerDisableMeasure" and
// no material or card goes to the board afterwards. Once the material went,
// the status bar's own box is all.
TEST_F(QcRunTest, ALowBatteryRefusesARunWaitingForItsCardOrMaterial) {
  InChild([this] {
    Begin();
    quvo_test::ClockTicker ticker;  // the proficiency test waits a second after a card
    PF proficiency;
    widget::StatusUI bar(0, 430, 800, 50);
    g_bSystemReady = true;
    auto battery = [&](bool low) { bar._analyze_power_status(0x00, static_cast<char>(low ? 0xA2 : 0x22)); };
    SetSample("CartridgeInformation|Type", "1");
    SetSample("QCInformation|CommonBarcode", std::string(76, '1'));
    for (const EntryRun& r : kEntryRuns) {
      for (bool material : {false, true}) {
        SCOPED_TRACE(std::string(r.name) + (material ? " at the material" : " at the card"));
        SetSample("CartridgeInformation|Barcode", "KBA123456");
        r.enter(nullptr, nullptr);
        Send(r.stage0 + 2);
        Send(r.stage0 + 3, {0x00, 0x00});
        Drain(20);
        if (material) {
          Send(r.barcode, {1});
          Send(r.cardTaken);
          Drain(20);
          ASSERT_EQ(rec_->Log().back(), std::string("228{") + r.material + "}");
          ASSERT_TRUE(*r.ack);
        }
        Reset();
        battery(true);
        Drain(20);
        EXPECT_EQ(OneBox(), Tr("LowPowerDisableMeasure") + "/3");
        EXPECT_EQ(rec_->Joined(), "228{00 00}, 175, 166");
        EXPECT_FALSE(*r.ack);
        // What is scanned now reaches nothing.
        Reset();
        Send(r.barcode, {material ? r.materialKind : static_cast<unsigned char>(1)});
        if (material && r.lot) {
          // A lot typed on the information screen, then Confirm.
          widget::QuvoWindow screen(0, 0, 800, 430);
          Fl_Box head(0, 0, 10, 10);
          widget::MwInput field(100, 100, 200, 40);
          screen.end();
          window::win = &screen;
          field.value("123");
          PF::ProficiencyInputConfirmCB(nullptr, nullptr);
          window::win = nullptr;
        }
        Drain(20);
        EXPECT_EQ(rec_->Count(179) + rec_->Count(180), 0) << rec_->Joined();
        // The board's end of the run: nothing waits any more.
        Send(r.stage0);
        battery(false);
        Reset();
        hook_.Clear();
        battery(true);
        Drain(20);
        EXPECT_EQ(rec_->Count(175), 0) << "no run waits: only the bar's box";
        EXPECT_EQ(hook_.boxes().size(), 1u);
        battery(false);
        Drain(20);
      }
    }
    // A run past its material is not refused by it.
    const EntryRun& r = kEntryRuns[0];
    r.enter(nullptr, nullptr);
    Send(r.stage0 + 2);
    Send(r.stage0 + 3, {0x00, 0x00});
    Send(r.barcode, {1});
    Send(r.cardTaken);
    Send(r.barcode, {3});
    Drain(20);
    ASSERT_EQ(rec_->Count(180), 1);
    Reset();
    battery(true);
    Drain(20);
    EXPECT_EQ(rec_->Count(175), 0);
    EXPECT_EQ(rec_->Count(180), 0);
    battery(false);
    r.home(nullptr, nullptr);
    Drain(20);
    g_bSystemReady = false;
  });
}

// A refused run keeps nothing for later: the card scanned before a pack
// report that refuses the pack is dropped, and the refusals of the pack, the
// state, the card and the instrument end the scanner's request, so a code
// read afterwards never reaches the board.
TEST_F(QcRunTest, ARefusalKeepsNoCodeAndEndsTheScan) {
  InChild([this] {
    Begin();
    const Twin& t = kLiquid;
    const std::string card = "179{" + quvo_test::Hex("KBA123456") + "}";
    SetSample("CartridgeInformation|Barcode", "KBA123456");
    auto enter = [&] {
      t.enterBG(nullptr, nullptr);
      Drain(20);
      Reset();
    };
    // Each box runs the GUI loop until it is answered: by the time it is up
    // the scan's end has been dispatched, so no card scanned then goes out.
    std::vector<bool> ended;
    hook_.WhileUp([&](const quvo_test::BoxHook::Record&) {
      YOZ::CYozMessageCenter::DispatchPending();
      const std::vector<std::string> log = rec_->Log();
      ended.push_back(std::find(log.begin(), log.end(), "228{00 00}") != log.end());
    });
    auto endedUnderBox = [&] {
      const bool all = !ended.empty() && std::find(ended.begin(), ended.end(), false) == ended.end();
      ended.clear();
      return all;
    };
    // The pack refused at its report: the card before it was dropped, nothing
    // is asked.
    enter();
    Send(t.barcode, {1});
    SetSample("CalibrationInformation|RemainDaysOpen", "0");
    Send(t.stage0 + 2);
    Drain(20);
    EXPECT_EQ(OneBox(), Tr("CalibrationInvalid") + "/2");
    EXPECT_TRUE(endedUnderBox());
    EXPECT_EQ(rec_->Joined(), "228{00 00}");
    // A card code that comes all the same is refused with the pack.
    Reset();
    Send(t.barcode, {1});
    Drain(20);
    EXPECT_EQ(OneBox(), Tr("CalibrationInvalid") + "/2");
    EXPECT_TRUE(endedUnderBox());
    EXPECT_EQ(rec_->Joined(), "228{00 00}");
    SetSample("CalibrationInformation|RemainDaysOpen", "2881");
    // What arose while the scan waited refuses the card.
    struct Case {
      const char* node;
      const char* on;
      const char* id;
    };
    for (const Case& c : {Case{"AnalogModeErr", "1", "AnalogModeErr"},
                          Case{"SimulatorLockout", "1", "InterSimulatorFailWarning"},
                          Case{"CaliOutAbnormal", "1", "CaliOutAbnormal"}}) {
      enter();
      Send(t.stage0 + 2);
      SetSample(c.node, c.on);
      Reset();
      Send(t.barcode, {1});
      Drain(20);
      EXPECT_EQ(Texts(hook_), std::vector<std::string>{Tr(c.id)}) << c.node;
      EXPECT_TRUE(endedUnderBox()) << c.node;
      EXPECT_EQ(rec_->Joined(), "228{00 00}") << c.node;
      SetSample(c.node, "0");
    }
    enter();
    Send(t.stage0 + 2);
    g_bLowPowerAlarm = true;
    Reset();
    Send(t.barcode, {1});
    Drain(20);
    EXPECT_EQ(OneBox(), Tr("LowPowerDisableMeasure") + "/3");
    EXPECT_TRUE(endedUnderBox());
    EXPECT_EQ(rec_->Joined(), "228{00 00}");
    g_bLowPowerAlarm = false;
    // The board not ready: the request of the entry ends.
    Reset();
    Send(t.stage0 + 3, {0x03, 0x00});
    Drain(20);
    EXPECT_EQ(OneBox(), Tr("BoardPressureFault") + "/3");
    EXPECT_TRUE(endedUnderBox());
    EXPECT_EQ(rec_->Joined(), "228{00 00}");
    // A card for human use, and an Hct run's card without Hct: no material is
    // asked for or kept.
    Send(t.barcode, {1});
    Send(t.barcode, {3});
    Reset();
    Send(t.wrongCard, {1, 1});
    Drain(20);
    EXPECT_EQ(rec_->Joined(), "228{00 00}, 175, 166, 246{01 01}");
    *t.type = t.hctCode;
    *t.ack = false;
    t.home(nullptr, nullptr);
    t.enterHct(nullptr, nullptr);
    Send(t.stage0 + 2);
    Send(t.barcode, {1});
    Send(t.barcode, {4});
    SetSample("CartridgeInformation|Type", "7");
    Reset();
    Send(t.stage0 + 4);
    Drain(20);
    EXPECT_EQ(OneBox(), Tr("Error3") + "/2");
    EXPECT_TRUE(endedUnderBox());
    EXPECT_EQ(rec_->Joined(), "228{00 00}, 175, 166");
    t.home(nullptr, nullptr);
    Drain(20);
  });
}

// A card whose code is refused (used before, or what arose while the scan
// waited) ends the scans and shuts the gate before its box: the box runs the
// GUI loop until it is answered, and a card read meanwhile, taken or kept for
// the pack report, would go to the board under it. Once the box is answered
// the run still waits for a card, as it did: Scan Card asks for another.
TEST_F(QcRunTest, ARefusedCardShutsTheGateWhileItsBoxIsUp) {
  InChild([this] {
    Begin();
    quvo_test::ClockTicker ticker;  // the proficiency test waits a second after a card
    using PF = function::ProficiencyFunction;
    PF proficiency;
    struct Run {
      const char* name;
      void (*enter)(Fl_Widget*, void*);
      void (*scan)(Fl_Widget*, void*);
      void (*home)(Fl_Widget*, void*);
      int barcode, pack;
      bool* ack;
    };
    const Run runs[] = {
        {"calver", CV::CalverBGEnterCB, CV::CalverScanCartridgeBarCodeCB, CV::CalverResultHomeCB, 235, 101,
         &CV::_m_bRcvAck},
        {"liquid", LQ::LiquidBGEnterCB, LQ::LiquidScanCartridgeBarCodeCB, LQ::LiquidResultHomeCB, 234, 85,
         &LQ::_m_bRcvAck},
        {"proficiency", PF::ProficiencyEnterCB, PF::ProficiencyScanCartridgeBarCodeCB, PF::ProficiencyResultHomeCB,
         236, 117, &PF::_m_bRcvAck},
    };
    std::string used(282, '3');
    used.replace(262, 5, "00001");
    used.replace(269, 12, "SERIAL000777");
    SetSample("CartridgeInformation|Barcode", used);
    database::CaliDatabase::TestCardDB_insert();
    struct Case {
      const char* what;
      bool packFirst;                // the pack report opened the gate before the card
      std::function<void()> set;     // what refuses the card
      std::function<void()> lifted;  // its reason gone while the box is up
      const char* id;
    };
    const Case cases[] = {
        {"used card", true, [&] { SetSample("CartridgeInformation|Barcode", used); }, [] {}, "TestCardOveruse"},
        {"used card before the pack report", false, [&] { SetSample("CartridgeInformation|Barcode", used); },
         [] {}, "TestCardOveruse"},
        {"battery low at the card", true, [] { g_bLowPowerAlarm = true; }, [] { g_bLowPowerAlarm = false; },
         "LowPowerDisableMeasure"},
    };
    for (const Run& r : runs) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(r.name) + ": " + c.what);
        SetSample("CartridgeInformation|Barcode", "KBA123456");
        r.enter(nullptr, nullptr);
        if (c.packFirst) Send(r.pack);
        Drain(20);
        ASSERT_EQ(*r.ack, c.packFirst);
        Reset();
        c.set();
        bool underBox = false, ended = false, gateUnderBox = true;
        hook_.WhileUp([&](const quvo_test::BoxHook::Record&) {
          if (underBox) return;
          underBox = true;
          YOZ::CYozMessageCenter::DispatchPending();
          const std::vector<std::string> log = rec_->Log();
          ended = std::find(log.begin(), log.end(), "228{00 00}") != log.end();
          gateUnderBox = *r.ack;
          // Another card read while the box is up, the reason gone meanwhile.
          c.lifted();
          SetSample("CartridgeInformation|Barcode", "KBA123456");
          Send(r.barcode, {1});
        });
        Send(r.barcode, {1});
        Drain(20);
        hook_.WhileUp(nullptr);
        EXPECT_EQ(Texts(hook_), std::vector<std::string>{Tr(c.id)});
        EXPECT_TRUE(ended) << rec_->Joined();
        EXPECT_FALSE(gateUnderBox);
        // Not sent under the box, nor kept for the pack report.
        if (!c.packFirst) Send(r.pack);
        Drain(20);
        EXPECT_EQ(rec_->Count(179), 0) << rec_->Joined();
        // The run still waits for a card: its Scan Card asks the board's state.
        EXPECT_TRUE(*r.ack);
        Reset();
        r.scan(nullptr, nullptr);
        Drain(20);
        EXPECT_EQ(rec_->Joined(), "191");
        r.home(nullptr, nullptr);
        Drain(20);
      }
    }
  });
}

// The control material is asked for as soon as the card's code went out: one
// scanned before the board took the card goes on with the board's answer, and
// after a material of the wrong type another is asked for at once.
TEST_F(QcRunTest, AMaterialScannedWhileTheBoardTakesTheCardGoesOnWithIt) {
  InChild([this] {
    Begin();
    quvo_test::ClockTicker ticker;
    SetSample("CartridgeInformation|Barcode", "KBA123456");
    SetSample("CartridgeInformation|Type", "1");
    SetSample("QCInformation|CommonBarcode", "BG77");
    SetSample("QCInformation|HctBarcode", "HCT55");
    const std::string card = "179{" + quvo_test::Hex("KBA123456") + "}";
    for (const Twin* tp : {&kCalver, &kLiquid}) {
      const Twin& t = *tp;
      SCOPED_TRACE(t.name);
      for (bool hct : {false, true}) {
        const std::string req = hct ? t.hct : t.bg;
        const std::string kind = hct ? "04" : "03";
        const std::string material = "180{" + quvo_test::Hex(hct ? "HCT55" : "BG77") + "}";
        (hct ? t.enterHct : t.enterBG)(nullptr, nullptr);
        Send(t.stage0 + 2);
        Drain(20);
        Reset();
        Send(t.barcode, {1});
        Drain(20);
        EXPECT_EQ(rec_->Joined(), card + ", 228{" + req + " " + kind + "}") << "hct " << hct;
        // The material comes before the board's answer: kept.
        Reset();
        Send(t.barcode, {static_cast<unsigned char>(hct ? 4 : 3)});
        Drain(20);
        EXPECT_EQ(rec_->Count(), 0u) << rec_->Joined();
        // The board took the card: the information screen, and the material
        // goes out without another scan.
        Send(t.stage0 + (hct ? 4 : 5));
        Drain(20);
        EXPECT_TRUE(hook_.boxes().empty());
        EXPECT_EQ(rec_->Joined(), Shown(t.info) + ", " + material + ", 228{00 00}") << "hct " << hct;
        EXPECT_FALSE(*t.ack);
        // A material of the wrong type: its box, and the scanner asks again.
        SetSample("QCInformation|Type", "9");
        Reset();
        Send(t.stage0 + 6);
        Drain(20);
        EXPECT_EQ(OneBox(), Tr("QCBarcodeTypeError") + "/2");
        EXPECT_EQ(rec_->Joined(), "228{" + req + " " + kind + "}");
        Reset();
        Send(t.barcode, {static_cast<unsigned char>(hct ? 4 : 3)});
        Drain(20);
        EXPECT_EQ(rec_->Joined(), material + ", 228{00 00}");
        t.home(nullptr, nullptr);
        Drain(20);
      }
    }
  });
}

TEST_F(QcRunTest, StageTableOfBothTwins) {
  InChild([this] {
    Begin();
    quvo_test::ClockTicker ticker;
    for (const Twin* tp : {&kCalver, &kLiquid}) {
      const Twin& t = *tp;
      const int s = t.stage0;
      const std::string who = t.name;
      *t.type = t.hctCode;
      // Stage 103 (Hct run): cards without Hct are refused.
      for (int card : {7, 8, 20}) {
        SetSample("CartridgeInformation|Type", std::to_string(card));
        Reset();
        *t.ack = false;
        Send(s + 4);
        Drain(20);
        EXPECT_EQ(OneBox(), Tr("Error3") + "/2") << who << " card " << card;
        EXPECT_EQ(rec_->Joined(), "228{00 00}, 175, 166") << who << " card " << card;
        EXPECT_TRUE(*t.ack);
      }
      // Any other card: the information screen, a second, the material scan.
      SetSample("CartridgeInformation|Type", "1");
      Reset();
      Send(s + 4);
      Drain(20);
      EXPECT_TRUE(hook_.boxes().empty());
      EXPECT_EQ(rec_->Joined(), Shown(t.info) + ", 228{" + t.hct + " 04}") << who;
      // Stage 104 (blood-gas run) takes every card type.
      *t.type = t.bgCode;
      SetSample("CartridgeInformation|Type", "8");
      Reset();
      Send(s + 5);
      Drain(20);
      EXPECT_TRUE(hook_.boxes().empty());
      EXPECT_EQ(rec_->Joined(), Shown(t.info) + ", 228{" + t.bg + " 03}") << who;
      // Stage 105: the material must be the run's.
      for (const char* type : {"", "3", "4", "2", "1"}) {
        if (*type) {
          SetSample("QCInformation|Type", type);
        } else {
          // Missing: compared as 0.
          Sample()->SetStringNodeValue("QCInformation|Type", "");
        }
        Reset();
        *t.ack = false;
        Send(s + 6);
        Drain(20);
        EXPECT_TRUE(*t.ack);
        if (std::string(type) == std::string(1, static_cast<char>('0' + t.bgCode))) {
          EXPECT_TRUE(hook_.boxes().empty()) << who << " " << type;
          EXPECT_EQ(rec_->Joined(), Shown(t.mix)) << who;
        } else {
          EXPECT_EQ(OneBox(), Tr("QCBarcodeTypeError") + "/2") << who << " type '" << type << "'";
          // Another material may be scanned at once.
          EXPECT_EQ(rec_->Joined(), "228{" + t.bg + " 03}");
        }
      }
      // 106: prime information, the absorbing screen, the start time.
      host::Unlink(strProtocolDataTempFile);
      measure_start_time.clear();
      SetSample("CartridgeInformation|Barcode", "CARD-" + who);
      Reset();
      Send(s + 7);
      Drain(20);
      EXPECT_EQ(rec_->Joined(), Shown(t.absorbing) + ", 162");
      EXPECT_TRUE(*t.measureStart);
      EXPECT_EQ(measure_start_time.size(), 19u);
      std::string protocol;
      ASSERT_TRUE(host::ReadFile(strProtocolDataTempFile, &protocol));
      EXPECT_EQ(protocol.find("System Info\r\n"), 0u);
      EXPECT_NE(protocol.find("CARD-" + who), std::string::npos);
      // 107 to 109: the stage screens; 107 registers the card as used.
      std::string card(282, '4');
      card.replace(262, 5, who == "calver" ? "00002" : "00003");
      card.replace(269, 12, "SERIAL000888");
      SetSample("CartridgeInformation|Barcode", card);
      Reset();
      Send(s + 8);
      Send(s + 9);
      Send(s + 10);
      Drain(20);
      EXPECT_EQ(rec_->Joined(), Shown(t.calibrating) + ", " + Shown(t.sampling) + ", " + Shown(t.measuring));
      EXPECT_EQ(database::CaliDatabase::TestCardID_query(), 1) << who;
      // 112, 113: the raw sections are appended.
      Send(s + 13, std::vector<unsigned char>(13, 1));
      Send(s + 14, std::vector<unsigned char>(52, 0));
      ASSERT_TRUE(host::ReadFile(strProtocolDataTempFile, &protocol));
      EXPECT_NE(protocol.find("\r\nCalibrate Data\r\npH:Pass, "), std::string::npos) << protocol;
      EXPECT_NE(protocol.find("\r\nMeasure Data\r\n"), std::string::npos);
      // 111: cancelled, then the error box.
      Reset();
      Send(s + 12);
      Drain(20);
      EXPECT_EQ(rec_->Joined(), "175, 166");
      EXPECT_EQ(OneBox(), Tr("CalibrationFailAndTestAgain") + "/3");
      // 114 marks the pack query; 99 then clears only the start mark.
      Send(s + 15);
      EXPECT_TRUE(*t.queryCal);
      *t.ack = true;
      Reset();
      Send(s);
      Drain(20);
      EXPECT_FALSE(*t.measureStart);
      EXPECT_TRUE(*t.queryCal);
      EXPECT_FALSE(*t.ack);
      const std::vector<int> ids = rec_->Ids();
      ASSERT_GE(ids.size(), 4u) << rec_->Joined();
      EXPECT_EQ(ids[0], 228) << "the run's scan ends";
      EXPECT_EQ(ids[1], 172);
      EXPECT_EQ(rec_->Log().back(), Shown("QC/QC.xml")) << "back to the QC menu";
      Reset();
      Send(s);
      EXPECT_FALSE(*t.queryCal) << "a second end clears the query mark";
      // 100: a new card for the same material; the protocol file goes.
      *t.measureStart = true;
      *t.queryCal = true;
      *t.ack = true;
      *t.type = t.hctCode;
      Reset();
      Send(s + 1);
      Drain(20);
      EXPECT_FALSE(host::Exists(strProtocolDataTempFile));
      EXPECT_FALSE(*t.measureStart);
      EXPECT_FALSE(*t.queryCal);
      EXPECT_FALSE(*t.ack);
      EXPECT_EQ(rec_->Joined(),
                Shown(std::string(t.folder) + "InputBarcode.xml") + ", 177{" + t.hct + "}, 171, 161")
          << "no scan request: the operator uses the button";
      // A type code of neither material loads nothing.
      *t.type = 9;
      Reset();
      Send(s + 1);
      Drain(20);
      EXPECT_EQ(rec_->Count(), 0u);
      // The card for human use: cancelled, the error handler told.
      Reset();
      Send(t.wrongCard, {1, 1});
      Drain(20);
      EXPECT_EQ(rec_->Joined(), "228{00 00}, 175, 166, 246{01 01}");
      // The other twin's stage ids are not this one's.
      *t.type = t.bgCode;
    }
  });
}

TEST_F(QcRunTest, TheWaitFollowsTheProgramsClock) {
  InChild([] {
    host::Clock::Freeze(1700000000);
    // The wait returns only after the other thread moved the frozen clock:
    // on a second, and on a clock set back (ended at once, not after the jump).
    for (long step : {1L, -3600L}) {
      std::atomic<bool> moved{false};
      std::thread mover([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        moved = true;
        host::Clock::Advance(step);
      });
      function::QcWaitOneSecond();
      EXPECT_TRUE(moved.load()) << step;
      mover.join();
    }
    // A running clock: a whole second of it passed.
    host::Clock::Reset();
    const struct timeval a = host::Clock::NowTimeval();
    function::QcWaitOneSecond();
    const struct timeval b = host::Clock::NowTimeval();
    EXPECT_GE((b.tv_sec - a.tv_sec) * 1000000L + (b.tv_usec - a.tv_usec), 1000000L);
  });
}

}  // namespace
