// The error handler in real windows: board error frames become error-log rows,
// boxes answered by the hook, alarm beeps recorded with their times, and the
// messages it posts. Each case runs in a child process on a fresh root (the
// data documents are process-wide singletons).
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BoxHook.h"
#include "BusPump.h"
#include "BusRecorder.h"
#include "CLanguageManager.h"
#include "CSoundManager.h"
#include "CSqlite3DB.h"
#include "CYozMessageCenter.h"
#include "CaliChangeFunction.h"
#include "CalverFunction.h"
#include "CYozSingleton.h"
#include "ErrorDatabase.h"
#include "ErrorFunction.h"
#include "HostFile.h"
#include "InChild.h"
#include "LiquidFunction.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "TempRoot.h"
#include "SampleFunction.h"
#include "ServiceHooks.h"
#include "UIManager.h"
#include "XmlDocuments.h"

namespace {

using quvo_test::bus::Pump;
using quvo_test::bus::PumpUntil;
using quvo_test::InChild;
using Strings = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

const char kTempData[] =
    "<?xml version=\"1.0\" ?>\n<TempData><Version>1</Version><ErrorDB><tablehead><Opt0>Date</Opt0>"
    "<Opt1>Code</Opt1><Opt2>Level</Opt2><Opt3>Accession</Opt3></tablehead><tablename></tablename>"
    "<tableparas></tableparas><Date></Date><Code></Code><Level></Level><Accession></Accession></ErrorDB>"
    "</TempData>\n";

std::string SampleXml(int card_in, int clean) {
  return "<?xml version=\"1.0\" ?>\n<SampleData><Version>1</Version><Accession><Error>1</Error></Accession>"
         "<ErrorInMeasure>0</ErrorInMeasure><ErrorInfo>0</ErrorInfo><CardInsert>" +
         std::to_string(card_in) +
         "</CardInsert><CaliOutAbnormal>0</CaliOutAbnormal><CalibrationInformation><SysCleanFlag>" +
         std::to_string(clean) + "</SysCleanFlag></CalibrationInformation></SampleData>\n";
}

// The error table of the cases: one text for 2051, one text for two level-1
// codes, a level-2 code with a text and one with an empty text.
const char kTable[] =
    "<?xml version=\"1.0\" ?>\n<ErrorTable><Error2051>TxtPack</Error2051><Error2064>TxtPump</Error2064>"
    "<Error2065>TxtPump</Error2065><Error2600>TxtLate</Error2600><Error2601></Error2601>"
    "<Error2602>TxtLate2</Error2602></ErrorTable>\n";

// Every sound request with its time since the recorder was made.
struct SoundLog {
  Clock::time_point start = Clock::now();
  std::vector<std::pair<int, double>> requests;
  SoundLog() { YOZ::MxSetSoundRequestHook(&SoundLog::Hook, this); }
  ~SoundLog() { YOZ::MxSetSoundRequestHook(nullptr, nullptr); }
  static void Hook(int id, void* data) {
    auto* self = static_cast<SoundLog*>(data);
    self->requests.emplace_back(id, std::chrono::duration<double>(Clock::now() - self->start).count());
  }
  int Count(int id) const {
    int n = 0;
    for (const auto& r : requests) n += r.first == id;
    return n;
  }
};

struct Rows {
  Strings codes, levels, dates, accessions;
};

Rows ErrorRows() {
  Rows r;
  YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT Code, Level, Date, Accession FROM ErrorDB ORDER BY rowid");
  for (int i = 0; i < t.GetRowCount(); ++i) {
    t.GoRow(i);
    r.codes.push_back(t.GetStringValue(0));
    r.levels.push_back(t.GetStringValue(1));
    r.dates.push_back(t.GetStringValue(2));
    r.accessions.push_back(t.GetStringValue(3));
  }
  return r;
}

Strings Texts(const quvo_test::BoxHook& hook) {
  Strings out;
  for (const auto& b : hook.boxes()) out.push_back(b.text);
  return out;
}

void Send(int id, const std::string& payload) {
  YOZ::CYozMessageCenter::SendMessage(id, static_cast<unsigned int>(payload.size()), payload.data());
}

// "text/kind" of the one box a code (246's payload) scanned on the screen
// while no scan was asked for gets, or how many boxes came.
std::string UnaskedAnswer(quvo_test::BoxHook& hook, const std::string& screen, const std::string& code) {
  hook.Clear();
  UIManager::_cur_ui_file = screen;
  Send(246, code);
  quvo_test::bus::PumpIdle();
  if (hook.boxes().size() != 1) return "<" + std::to_string(hook.boxes().size()) + " boxes>";
  return hook.boxes()[0].text + "/" + std::to_string(hook.boxes()[0].kind);
}

std::string Frame(const std::vector<unsigned int>& codes) {
  std::string f(1, static_cast<char>(codes.size()));
  for (unsigned int c : codes) {
    f += static_cast<char>(c & 0xFF);
    f += static_cast<char>(c >> 8);
  }
  return f;
}

// A pack in place with uses and days left, as the board last reported it, and
// its counters loaded: nothing about the pack refuses a run.
void ValidPack() {
  auto* sample = YOZ::CYozSingleton<SampleData>::Instance();
  for (const auto& kv : {std::make_pair("Barcode", "PACK-1"), std::make_pair("RemainDay", "12"),
                         std::make_pair("RemainTimes", "100"), std::make_pair("RemainTimesOpen", "100"),
                         std::make_pair("RemainDaysOpen", "17280")})
    sample->SetStringNodeValue(std::string("CalibrationInformation|") + kv.first, kv.second);
  CaliChangeFunction::QueryCalInfo();
}

class ErrorFunctionTest : public quvo_test::RootTest {
 protected:
  void Stage(int card_in = 0, int clean = 0, bool table = true) {
    root_.Write("/home/quvo/data/TempData.xml", kTempData);
    root_.Write("/home/quvo/data/SampleData.xml", SampleXml(card_in, clean));
    if (table) root_.Write("/home/quvo/etc/ErrorData.xml", kTable);
    root_.Write("/home/quvo/etc/En.xml",
                "<?xml version=\"1.0\" ?>\n<Language><OK>OK</OK><BarcodeScanError>Read xxx, want XXX.</BarcodeScanError>"
                "<TestCartridge>card</TestCartridge><CalibrantFluidPack>pack</CalibrantFluidPack>"
                "<BGControlLiquid>BG</BGControlLiquid><HCTControlLiquid>HCT</HCTControlLiquid>"
                "<TestCartridgeHuman>human</TestCartridgeHuman><TestCartridgeVet>vet</TestCartridgeVet>"
                "<Error5009>door opened with a card</Error5009></Language>\n");
  }
  // The common start of a case in its child.
  static void Begin() {
    YOZ::YozInit("");
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|'));
    host::MkdirP("/home/quvo/data");
    ASSERT_EQ(objDB.Open("/home/quvo/data/information.db"), 0);
  }
};

TEST(ErrorLevel, FollowsTheCodeAlone) {
  struct Case {
    unsigned int code, level;
  };
  for (const Case& c : {Case{1, 1}, Case{499, 1}, Case{500, 2}, Case{750, 2}, Case{1500, 3}, Case{2000, 3},
                        Case{2001, 1}, Case{2100, 1}, Case{2600, 2}, Case{2750, 2}, Case{3500, 3}, Case{65535, 3}}) {
    EXPECT_EQ(function::ErrorFunction::_GetErrLevel(c.code), c.level) << c.code;
  }
  EXPECT_EQ(function::ErrorFunction::_GetErrInfo(5007), "Error5007");
}

TEST_F(ErrorFunctionTest, PowerBitsGiveRowsInOrderOneDateAndFiveBeepsWithoutABox) {
  Stage();
  InChild([] {
    Begin();
    database::ErrorDatabase store;
    quvo_test::BoxHook hook;
    SoundLog sounds;
    function::ErrorFunction f;
    for (unsigned char byte : {0x20, 0x80, 0xA0}) Send(198, std::string(1, static_cast<char>(byte)));
    Pump(0.2);
    EXPECT_TRUE(ErrorRows().codes.empty());
    Pump(1.2);
    EXPECT_TRUE(sounds.requests.empty()) << "bits 5 and 7 are not errors";
    Send(198, std::string(1, '\x1F'));
    Pump(0.2);
    Rows r = ErrorRows();
    EXPECT_EQ(r.codes, (Strings{"7005", "7004", "7003", "7002", "7001"}));
    EXPECT_EQ(r.levels, Strings(5, "1"));
    ASSERT_EQ(r.dates.size(), 5u);
    EXPECT_EQ(r.dates, Strings(5, r.dates[0]));
    EXPECT_EQ(r.accessions, (Strings{"1", "2", "3", "4", "5"}));
    // The beeps come a second apart: waited for, then no sixth comes.
    EXPECT_TRUE(PumpUntil([&] { return sounds.Count(4) >= 5; }, 60));
    Pump(1.2);
    EXPECT_EQ(sounds.Count(4), 5);
    EXPECT_TRUE(hook.boxes().empty());
    Send(198, std::string(1, '\x41'));
    Pump(0.2);
    r = ErrorRows();
    ASSERT_EQ(r.codes.size(), 7u);
    EXPECT_EQ(r.codes[5], "7005");
    EXPECT_EQ(r.codes[6], "7006");
    int next = 0;
    YOZ::CYozSingleton<SampleData>::Instance()->GetNumericalNodeValue<int>("Accession|Error", next);
    EXPECT_EQ(next, 8);
  });
}

TEST_F(ErrorFunctionTest, MainBoardRemovedPackWithNobodyLoggedInAsksForAPack) {
  Stage(0, 1);
  InChild([] {
    Begin();
    database::ErrorDatabase store;
    quvo_test::BoxHook hook;
    function::ErrorFunction f;
    widget::LogInSession::cur_opr.clear();
    Send(196, std::string("\x00\x00", 2));
    Pump(0.1);
    EXPECT_TRUE(ErrorRows().codes.empty());
    Send(196, std::string("\x8F\x13", 2));
    Pump(0.2);
    Rows r = ErrorRows();
    EXPECT_EQ(r.codes, Strings{"5007"});
    EXPECT_EQ(r.levels, Strings{"3"});
    EXPECT_EQ(Texts(hook), Strings{"InstallCalPack"});
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].kind, 2);
  });
}

TEST_F(ErrorFunctionTest, DoorOpenedWithACardInCancelsAnEnteredRun) {
  Stage(1, 0);
  InChild([] {
    Begin();
    database::ErrorDatabase store;
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder posted({175});
    SoundLog sounds;
    function::ErrorFunction f;
    widget::LogInSession::cur_opr.clear();
    YOZ::CYozMessageCenter::SendMessage(161);
    Pump(0.1);
    ASSERT_TRUE(function::bEnterMeasure);
    Send(196, std::string("\x90\x13", 2));  // 5008
    EXPECT_TRUE(PumpUntil([&] { return sounds.Count(4) >= 3 && posted.Count(175) >= 1; }, 60));
    Pump(1.2);
    EXPECT_EQ(posted.Count(175), 1);
    EXPECT_FALSE(function::bEnterMeasure);
    EXPECT_EQ(ErrorRows().codes, Strings{"5008"});
    EXPECT_EQ(Texts(hook), Strings{"door opened with a card"});
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].kind, 3);
    EXPECT_EQ(sounds.Count(4), 3);
    // Measuring: only the row.
    hook.Clear();
    YOZ::CYozMessageCenter::SendMessage(161);
    YOZ::CYozMessageCenter::SendMessage(162);
    Pump(0.1);
    Send(196, std::string("\x90\x13", 2));
    Pump(0.2);
    EXPECT_EQ(ErrorRows().codes.size(), 2u);
    EXPECT_TRUE(hook.boxes().empty());
    EXPECT_EQ(posted.Count(175), 1);
    YOZ::CYozMessageCenter::SendMessage(166);
    Pump(0.1);
    EXPECT_FALSE(function::bEnterMeasure);
    EXPECT_FALSE(function::bMeasuring);
  });
}

TEST_F(ErrorFunctionTest, MeasuringFrameRowsCarryTheRunStartAndOneStatisticsMessage) {
  Stage(0, 0, false);  // no error table
  InChild([] {
    Begin();
    database::ErrorDatabase store;
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder posted({148, 166, 175, 203, 204, 205, 206, 207, 209, 210, 211});
    function::ErrorFunction f;
    measure_start_time = "2020-09-16";
    Send(195, Frame({2070, 0, 2051}));
    Pump(0.3);
    Rows r = ErrorRows();
    EXPECT_EQ(r.codes, (Strings{"2070", "2051"}));
    EXPECT_EQ(r.levels, (Strings{"1", "1"}));
    EXPECT_EQ(measure_start_time.size(), 19u) << "renewed from its start value";
    EXPECT_EQ(r.dates, Strings(2, measure_start_time));
    EXPECT_EQ(posted.Joined(), "207, 148");
    std::string abnormal;
    YOZ::CYozSingleton<SampleData>::Instance()->GetStringNodeValue("CaliOutAbnormal", abnormal);
    EXPECT_EQ(abnormal, "1");
    EXPECT_TRUE(hook.boxes().empty()) << "without the table no code has a text";
    // A kept start time dates the next frame; 2068 before 2050 counts only 209.
    posted.Clear();
    measure_start_time = "2024-01-02 03:04:05";
    Send(195, Frame({2068, 2050}));
    Send(195, Frame({}));
    Pump(0.3);
    r = ErrorRows();
    ASSERT_EQ(r.codes.size(), 4u);
    EXPECT_EQ(r.dates[3], "2024-01-02 03:04:05");
    EXPECT_EQ(posted.Joined(), "209");
    std::string info;
    YOZ::CYozSingleton<SampleData>::Instance()->GetStringNodeValue("ErrorInfo", info);
    EXPECT_EQ(info, "0") << "an empty frame writes no list";
  });
}

TEST_F(ErrorFunctionTest, LevelOneTextsEndTheRunAndShowEachTextOnce) {
  Stage();
  InChild([] {
    Begin();
    database::ErrorDatabase store;
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder posted({166, 175, 203});
    function::ErrorFunction f;
    widget::LogInSession::cur_opr = "op7";
    YOZ::CYozMessageCenter::SendMessage(161);
    Pump(0.1);
    hook.ScreenshotEach("service_errors_level1");
    Send(195, Frame({2064, 2065, 2051}));
    PumpUntil([&] { return hook.boxes().size() >= 2 && posted.Count(166) >= 1; }, 30);
    Pump(0.2);
    EXPECT_EQ(Texts(hook), (Strings{"TxtPump", "TxtPack"})) << "two codes of one text: one box";
    EXPECT_EQ(posted.Joined(), "203, 175, 166");
    EXPECT_FALSE(function::bEnterMeasure);
    // Two frames queued together: the second is handled inside the first
    // one's first box; the text still waiting (TxtPack) is not shown twice,
    // the one already taken off (TxtPump) comes again.
    hook.Clear();
    posted.Clear();
    Send(195, Frame({2064, 2051}));
    Send(195, Frame({2051, 2065}));
    PumpUntil([&] { return hook.boxes().size() >= 3 && posted.Count(166) >= 2; }, 30);
    Pump(0.2);
    EXPECT_EQ(Texts(hook), (Strings{"TxtPump", "TxtPack", "TxtPump"}));
    EXPECT_EQ(posted.Count(175), 0) << "no run entered";
    EXPECT_EQ(posted.Count(166), 2);
    EXPECT_EQ(posted.Count(203), 2) << "one statistics message per frame";
    EXPECT_TRUE(function::_errA_display.empty());
    for (const auto& b : hook.boxes()) EXPECT_EQ(b.kind, 3);
  });
}

TEST_F(ErrorFunctionTest, LevelTwoTextsWaitForTheResultScreen) {
  Stage();
  InChild([] {
    Begin();
    database::ErrorDatabase store;
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder posted({166});
    function::ErrorFunction f;
    Send(195, Frame({2600, 2601, 2602, 2600}));
    Pump(0.2);
    EXPECT_TRUE(hook.boxes().empty());
    EXPECT_EQ(posted.Count(166), 0);
    auto* sample = YOZ::CYozSingleton<SampleData>::Instance();
    std::string info;
    sample->GetStringNodeValue("ErrorInfo", info);
    EXPECT_EQ(info, "TxtLate,TxtLate2,");
    YOZ::CYozMessageCenter::SendMessage(197);
    Pump(0.2);
    EXPECT_TRUE(hook.boxes().empty()) << "no error reported during the run";
    sample->SetStringNodeValue("ErrorInMeasure", "1");
    YOZ::CYozMessageCenter::SendMessage(197);
    Pump(0.2);
    EXPECT_EQ(Texts(hook), (Strings{"TxtLate", "TxtLate2"}));
    for (const auto& b : hook.boxes()) EXPECT_EQ(b.kind, 2);
  });
}

TEST_F(ErrorFunctionTest, WrongBarcodeNamesBothKindsOrFallsBack) {
  Stage();
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    function::ErrorFunction f;
    struct Case {
      std::string payload, text;
    };
    // The main menu, with its Scan Card button; nothing refuses a run.
    ValidPack();
    UIManager::_cur_ui_file = "/home/quvo/etc/GUIxml/Sample/MainUI.xml";
    const Case cases[] = {{std::string("\x03\x04", 2), "Read BG, want HCT."},
                          {std::string("\x84\x02", 2), "Read HCT, want pack."},
                          {std::string("\x01\x01", 2), "Read human, want vet."},
                          // A card or a control material with no scan asked for.
                          {std::string("\x01\x00", 2), "TapScanCardFirst"},
                          {std::string("\x03\x00", 2), "TapScanCardFirst"},
                          {std::string("\x84\x00", 2), "TapScanCardFirst"},
                          {std::string("\x02\x00", 2), "BarcodeUnrecognized"},
                          {std::string("\x03", 1), "BarcodeUnrecognized"},
                          {std::string("\x00\x05", 2), "BarcodeUnrecognized"},
                          {"", "BarcodeUnrecognized"}};
    for (const Case& c : cases) {
      hook.Clear();
      Send(246, c.payload);
      Pump(0.1);
      EXPECT_EQ(Texts(hook), Strings{c.text});
    }
    // Elsewhere the answer follows the screen: Scan on the pack change's
    // barcode screen, none on a screen that takes no barcode.
    const struct {
      const char* screen;
      std::string payload;
      const char* text;
    } screens[] = {
        {"/home/quvo/etc/GUIxml/CaliChange/SwipeCalibration.xml", std::string("\x02\x00", 2), "TapScanPackFirst"},
        {"/home/quvo/etc/GUIxml/CaliChange/SwipeCalibration.xml", std::string("\x01\x00", 2), "TapScanPackFirst"},
        {"/home/quvo/etc/GUIxml/CaliChange/SwipeCalibration.xml", "", "BarcodeUnrecognized"},
        {"/home/quvo/etc/GUIxml/CaliChange/InsertPack.xml", std::string("\x02\x00", 2), "NoBarcodeExpected"},
        {"/home/quvo/etc/GUIxml/Configuration/Diagnose.xml", std::string("\x01\x00", 2), "NoBarcodeExpected"},
        {"/home/quvo/etc/Database.xml", std::string("\x03\x00", 2), "NoBarcodeExpected"},
        {"/home/quvo/etc/GUIxml/Configuration/Config.xml", std::string("\x84\x00", 2), "NoBarcodeExpected"},
        {"/home/quvo/etc/GUIxml/Liquid/InputBarcode.xml", std::string("\x01\x00", 2), "TapScanCardFirst"},
        // The proficiency lot screen takes any text as the lot once Scan Lot
        // is tapped: the lot, a code of no kind of ours or of another kind.
        {"/home/quvo/etc/GUIxml/Proficiency/InputProficiencyInfor.xml", "", "TapScanLotFirst"},
        {"/home/quvo/etc/GUIxml/Proficiency/InputProficiencyInfor.xml", std::string("\x84\x00", 2), "TapScanLotFirst"},
        {"/home/quvo/etc/GUIxml/Proficiency/InputProficiencyInfor.xml", std::string("\x01\x00", 2), "TapScanLotFirst"},
        {"/home/quvo/etc/GUIxml/Proficiency/InputProficiencyBarcode.xml", "", "BarcodeUnrecognized"},
        // Under Scan Lot, what cannot be a lot: a control material, a card,
        // a text of no kind.
        {"/home/quvo/etc/GUIxml/Proficiency/InputProficiencyInfor.xml", std::string("\x03\x08", 2), "LotScanNotALot"},
        {"/home/quvo/etc/GUIxml/Proficiency/InputProficiencyInfor.xml", std::string("\x01\x08", 2), "LotScanNotALot"},
        {"/home/quvo/etc/GUIxml/Proficiency/InputProficiencyInfor.xml", std::string("\x00\x08", 2), "LotScanNotALot"},
        {"/home/quvo/etc/GUIxml/Configuration/Diagnose.xml", std::string("\x03\x04", 2), "Read BG, want HCT."},
        {"", std::string("\x01\x00", 2), "NoBarcodeExpected"},
    };
    for (const auto& c : screens) {
      hook.Clear();
      UIManager::_cur_ui_file = c.screen;
      Send(246, c.payload);
      Pump(0.1);
      EXPECT_EQ(Texts(hook), Strings{c.text}) << c.screen;
    }
    hook.Clear();
    YOZ::CYozMessageCenter::SendMessage(245);
    YOZ::CYozMessageCenter::SendMessage(277);
    Pump(0.1);
    // The printer thread names why a print-out did not come; a text that is
    // no printer box's gives the paper box as before. One at a time: a drop
    // told while its box is up gives no second box.
    for (const std::string& why :
         {std::string("PrtUnconnect\0", 13), std::string("PrtShortPaper\0", 14), std::string("RestartPopupCard\0", 17)}) {
      Send(277, why);
      Pump(0.1);
    }
    Send(199, std::string("RestartPopupCard\0", 17));
    Pump(0.2);
    EXPECT_EQ(Texts(hook), (Strings{"BarcodeChecksumErr", "PrtShortPaper", "PrtUnconnect", "PrtShortPaper",
                                    "PrtShortPaper", "RestartPopupCard"}));
  });
}

// A wrong check digit spends the scan that read it: on a screen whose Scan
// Card or Scan control asks for the code the answer names that button, as
// the pack change's does; elsewhere it says to scan again.
TEST_F(ErrorFunctionTest, ACheckDigitRefusalNamesTheButtonThatAsksAgain) {
  Stage();
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    function::ErrorFunction f;
    const std::string gui = "/home/quvo/etc/GUIxml/";
    const struct {
      std::string screen;
      const char* text;
    } cases[] = {
        {gui + "Sample/MainUI.xml", "CardChecksumTapScanCard"},
        {gui + "Liquid/InputBarcode.xml", "CardChecksumTapScanCard"},
        {gui + "Calver/InputBarcode.xml", "CardChecksumTapScanCard"},
        {gui + "Proficiency/InputProficiencyBarcode.xml", "CardChecksumTapScanCard"},
        {gui + "Liquid/InputLiquidInfor.xml", "QCChecksumTapScanQC"},
        {gui + "Calver/InputCalverInfor.xml", "QCChecksumTapScanQC"},
        {gui + "Configuration/Diagnose.xml", "BarcodeChecksumErr"},
        {"", "BarcodeChecksumErr"},
    };
    for (const auto& c : cases) {
      hook.Clear();
      UIManager::_cur_ui_file = c.screen;
      YOZ::CYozMessageCenter::SendMessage(245);
      Pump(0.1);
      EXPECT_EQ(Texts(hook), Strings{c.text}) << c.screen;
      EXPECT_EQ(function::ErrorFunction::CheckDigitText(c.screen), c.text) << c.screen;
    }
  });
}

// A card (or a control material) scanned before Scan Card while a refusal
// stands that Scan Card would give at once gets that refusal, text and icon,
// not the advice to tap Scan Card, which would only bring the refusal back:
// on the main menu its start checks and the pack, on a QC run's and the
// proficiency test's card screen a card in, the pack, and what the card would
// meet, on the demonstration's main screen its own two checks. Where nothing
// stands, or where no Scan Card is, the answer stays. A material on a QC
// run's information screen meets only what its Scan control refuses.
TEST_F(ErrorFunctionTest, AnUnaskedCardMeetsTheRefusalThatStands) {
  Stage();
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    function::ErrorFunction f;
    auto* sample = YOZ::CYozSingleton<SampleData>::Instance();
    const std::string gui = "/home/quvo/etc/GUIxml/";
    const std::string main = gui + "Sample/MainUI.xml";
    const std::vector<std::string> qc = {gui + "Liquid/InputBarcode.xml", gui + "Calver/InputBarcode.xml",
                                         gui + "Proficiency/InputProficiencyBarcode.xml"};
    const std::string material = gui + "Liquid/InputLiquidInfor.xml";
    const std::string tap = "TapScanCardFirst/2";
    // The information screen's Scan control refuses only a card in.
    const std::string tapQc = "TapScanQCFirst/2";
    struct Case {
      const char* what;
      std::function<void()> raise, clear;
      std::string onMain, onQc;
      // The demonstration's Scan Card checks the mode error and a card in.
      std::string onDemo;
      std::string onMaterial;
    };
    auto set = [sample](const char* node, const char* v) {
      return [=] { sample->SetStringNodeValue(node, v); };
    };
    auto pack = [sample](const char* node, const char* v) {
      return [=] {
        sample->SetStringNodeValue(std::string("CalibrationInformation|") + node, v);
        CaliChangeFunction::QueryCalInfo();
      };
    };
    const Case cases[] = {
        {"nothing", [] {}, [] {}, tap, tap, tap, tapQc},
        {"battery low", [] { g_bLowPowerAlarm = true; }, [] { g_bLowPowerAlarm = false; },
         "LowPowerDisableMeasure/3", "LowPowerDisableMeasure/3", tap, tapQc},
        {"mode error", set("AnalogModeErr", "1"), set("AnalogModeErr", "0"), "AnalogModeErr/3", "AnalogModeErr/3",
         "AnalogModeErr/3", tapQc},
        {"internal lock-out", set("SimulatorLockout", "1"), set("SimulatorLockout", "0"),
         "InterSimulatorFailWarning/3", "InterSimulatorFailWarning/3", tap, tapQc},
        {"external lock-out", set("SimulatorLockout", "2"), set("SimulatorLockout", "0"),
         "ExterSimulatorFailWarning/3", "ExterSimulatorFailWarning/3", tap, tapQc},
        {"pack out", set("CaliOutAbnormal", "1"), set("CaliOutAbnormal", "0"), "CaliOutAbnormal/2",
         "CaliOutAbnormal/2", tap, tapQc},
        {"pack used up", pack("RemainTimes", "0"), pack("RemainTimes", "100"), "CalibrationUsedUp/2",
         "CalibrationUsedUp/2", tap, tapQc},
        {"pack expired", pack("RemainDay", "0"), pack("RemainDay", "12"), "CalibrationInvalid/2",
         "CalibrationInvalid/2", tap, tapQc},
        // A QC run's Scan Card does not refuse the open door (the board is
        // told to cancel once the card's code went out).
        {"door open", set("CaliDoorOpenAbnormal", "1"), set("CaliDoorOpenAbnormal", "0"),
         "CaliDoorOpenAbnormal/2", tap, tap, tapQc},
        {"card in", set("CardInsert", "1"), set("CardInsert", "0"), "InsertCardLater/2", "InsertCardLater/2",
         "InsertCardLater/2", "InsertCardAfterScanQC/2"},
        // The main menu's Scan Card checks the board's software after its
        // start checks; the QC runs' Scan Card does not.
        {"board software too old", set("BoardVersion|AnalogBoard|SoftWare", "V1.50"),
         set("BoardVersion|AnalogBoard|SoftWare", "V1.67"), "PleaseUpdateAnalogSoftWare/2", tap, tap, tapQc},
    };
    auto answer = [&](const std::string& screen, const std::string& code) { return UnaskedAnswer(hook, screen, code); };
    const std::string card("\x01\x00", 2), bg("\x03\x00", 2);
    ValidPack();
    function::RegisterServiceHooks();
    sample->SetStringNodeValue("BoardVersion|AnalogBoard|SoftWare", "V1.67");
    // The information screen stands with the gate open, its material asked
    // for, as the board's answer to the card leaves it.
    function::LiquidFunction::_m_bRcvAck = true;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      c.raise();
      EXPECT_EQ(answer(main, card), c.onMain);
      EXPECT_EQ(answer(main, bg), c.onMain) << "a control material scanned there";
      for (const std::string& screen : qc) EXPECT_EQ(answer(screen, card), c.onQc) << screen;
      EXPECT_EQ(answer(gui + "Demo/SampleDemo/MainUIDemo.xml", card), c.onDemo) << "the demonstration";
      // Where the button asks for the material, what that button would do;
      // where nothing is scanned, that no barcode is expected.
      EXPECT_EQ(answer(material, bg), c.onMaterial);
      EXPECT_EQ(answer(gui + "Configuration/Diagnose.xml", card), "NoBarcodeExpected/2");
      c.clear();
    }
    // On the main menu the answer is the box Scan Card itself shows.
    Fl_Window win(0, 0, 10, 10);
    win.end();
    for (const Case& c : cases) {
      if (c.onMain == tap || c.onMain.rfind("Calibration", 0) == 0) continue;  // the pack: at the board's report
      SCOPED_TRACE(c.what);
      c.raise();
      hook.Clear();
      function::SampleFunction::SampleScanCartridgeBarCodeCB(&win, &win);
      quvo_test::bus::PumpIdle();
      ASSERT_EQ(hook.boxes().size(), 1u);
      EXPECT_EQ(hook.boxes()[0].text + "/" + std::to_string(hook.boxes()[0].kind), c.onMain);
      c.clear();
    }
  });
}

// On a QC run's information screen the board has the card and Scan control
// asks for the control material: a material scanned before it is tapped is
// told to tap it, a card that it is scanned already and a pack that none is
// expected, each with what to tap. Where Scan control would refuse (a card
// in) that refusal is the answer, and while the material it took is with the
// board (its run's gate shut: the button does nothing) that the card and the
// material are both scanned. A text of no kind is not recognised. Each run
// answers by its own gate.
TEST_F(ErrorFunctionTest, AnUnaskedBarcodeOnTheInformationScreenGetsWhatScanControlWouldDo) {
  Stage();
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    function::ErrorFunction f;
    auto* sample = YOZ::CYozSingleton<SampleData>::Instance();
    ValidPack();
    const std::string gui = "/home/quvo/etc/GUIxml/";
    struct Screen {
      std::string path;
      bool* gate;   // its run's
      bool* other;  // the other run's
    };
    const Screen screens[] = {
        {gui + "Liquid/InputLiquidInfor.xml", &function::LiquidFunction::_m_bRcvAck,
         &function::CalverFunction::_m_bRcvAck},
        {gui + "Calver/InputCalverInfor.xml", &function::CalverFunction::_m_bRcvAck,
         &function::LiquidFunction::_m_bRcvAck},
    };
    struct Case {
      const char* what;
      std::function<void(const Screen&)> raise;
      std::string material, card, pack;
    };
    const std::string tap = "TapScanQCFirst/2", taken = "QCAllScanned/2", cardIn = "InsertCardAfterScanQC/2";
    const Case cases[] = {
        {"the material asked for by Scan control", [](const Screen&) {}, tap, "QCCardScanned/2",
         "QCNoPackExpected/2"},
        {"the other run's gate shut", [](const Screen& s) { *s.other = false; }, tap, "QCCardScanned/2",
         "QCNoPackExpected/2"},
        // Scan Card's refusals that Scan control does not make.
        {"battery low", [](const Screen&) { g_bLowPowerAlarm = true; }, tap, "QCCardScanned/2",
         "QCNoPackExpected/2"},
        {"a card in", [sample](const Screen&) { sample->SetStringNodeValue("CardInsert", "1"); }, cardIn, cardIn,
         cardIn},
        {"the material with the board", [](const Screen& s) { *s.gate = false; }, taken, taken, taken},
    };
    auto answer = [&](const std::string& screen, const std::string& code) { return UnaskedAnswer(hook, screen, code); };
    for (const Screen& screen : screens) {
      for (const Case& c : cases) {
        SCOPED_TRACE(screen.path + ": " + c.what);
        function::LiquidFunction::_m_bRcvAck = function::CalverFunction::_m_bRcvAck = true;
        g_bLowPowerAlarm = false;
        sample->SetStringNodeValue("CardInsert", "0");
        c.raise(screen);
        EXPECT_EQ(answer(screen.path, std::string("\x03\x00", 2)), c.material) << "a blood-gas material";
        EXPECT_EQ(answer(screen.path, std::string("\x04\x00", 2)), c.material) << "an Hct material";
        EXPECT_EQ(answer(screen.path, std::string("\x01\x00", 2)), c.card) << "a card";
        EXPECT_EQ(answer(screen.path, std::string("\x02\x00", 2)), c.pack) << "a pack";
        EXPECT_EQ(answer(screen.path, ""), "BarcodeUnrecognized/2") << "a text of no kind";
      }
    }
  });
}

// The liquid QC's and the calibration verification's road through their
// information screen: the material scan the screen asks for at once is spent
// by a barcode of another kind (its box), a material scanned then is told to
// tap Scan control; tapped, the material goes to the board, and a material or
// a card scanned while the board has it is told both are scanned; once the
// board took it, the mix-and-insert screen takes no barcode.
TEST_F(ErrorFunctionTest, TheInformationScreenAnswersAsItsRunStands) {
  Stage();
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    function::ErrorFunction f;
    function::LiquidFunction liquid;
    function::CalverFunction calver;
    quvo_test::MessageRecorder rec({50, 180, 228});
    ValidPack();
    struct Run {
      const char* name;
      int stage0, barcode;
      char* type;
      char bgCode;
      const char* request;  // its blood-gas material request
      void (*scanMaterial)(Fl_Widget*, void*);
      const char* info;
      const char* mix;
    };
    const Run runs[] = {
        {"liquid QC", 83, 234, &function::LiquidFunction::_m_cLiquidType, 1, "02 03",
         function::LiquidFunction::LiquidScanQCBarCodeCB, "Liquid/InputLiquidInfor.xml", "Liquid/MixInsertLiquid.xml"},
        {"calibration verification", 99, 235, &function::CalverFunction::_m_cCalverType, 2, "03 03",
         function::CalverFunction::CalverScanQCBarCodeCB, "Calver/InputCalverInfor.xml", "Calver/MixInsertCalver.xml"},
    };
    const std::string gui = "/home/quvo/etc/GUIxml/";
    auto boxes = [&](const std::string& code) {
      hook.Clear();
      Send(246, code);
      Pump(0.1);
      return Texts(hook);
    };
    const std::string material("\x03\x00", 2), card("\x01\x00", 2);
    for (const Run& r : runs) {
      SCOPED_TRACE(r.name);
      *r.type = r.bgCode;
      // The board took the card of a blood-gas run: the information screen,
      // and the material asked for.
      rec.Clear();
      Send(r.stage0 + 5, "");
      ASSERT_TRUE(PumpUntil([&] { return rec.Count(228) >= 1; }, 10));
      ASSERT_EQ(quvo_test::ScreensUnder(rec, gui), Strings{r.info});
      EXPECT_EQ(rec.Log().back(), std::string("228{") + r.request + "}");
      UIManager::_cur_ui_file = gui + r.info;
      // A card under that scan spends it (the scanner's refusal).
      EXPECT_EQ(boxes(std::string("\x01\x03", 2)), Strings{"Read card, want BG."});
      EXPECT_EQ(boxes(material), Strings{"TapScanQCFirst"});
      EXPECT_EQ(boxes(card), Strings{"QCCardScanned"});
      // Scan control asks again; the material goes to the board.
      rec.Clear();
      r.scanMaterial(nullptr, nullptr);
      Pump(0.1);
      EXPECT_EQ(rec.Joined(), std::string("228{") + r.request + "}");
      YOZ::CYozSingleton<SampleData>::Instance()->SetStringNodeValue("QCInformation|CommonBarcode", "BG77");
      rec.Clear();
      Send(r.barcode, std::string(1, '\x03'));
      Pump(0.1);
      EXPECT_EQ(rec.Count(180), 1) << rec.Joined();
      EXPECT_EQ(boxes(material), Strings{"QCAllScanned"});
      EXPECT_EQ(boxes(card), Strings{"QCAllScanned"});
      // Tapped meanwhile, Scan control asks for nothing.
      rec.Clear();
      r.scanMaterial(nullptr, nullptr);
      Pump(0.1);
      EXPECT_EQ(rec.Count(), 0u) << rec.Joined();
      // The board took the material: mix and insert.
      YOZ::CYozSingleton<SampleData>::Instance()->SetStringNodeValue("QCInformation|Type", std::to_string(r.bgCode));
      Send(r.stage0 + 6, "");
      ASSERT_TRUE(PumpUntil([&] { return rec.Count(50) >= 1; }, 10));
      EXPECT_EQ(quvo_test::ScreensUnder(rec, gui), Strings{r.mix});
      UIManager::_cur_ui_file = gui + r.mix;
      EXPECT_EQ(boxes(material), Strings{"NoBarcodeExpected"});
    }
  });
}

// Every screen of the instrument's tree gets the answer its buttons call for,
// for each kind of code (card, pack, blood-gas and Hct material) and a text
// of no kind: Scan for the pack on the pack change's barcode screen, Scan
// Card where a button asks for a card, Scan control where one asks for the
// control material (the card scanned already, no pack expected), and
// elsewhere that no barcode is expected there.
TEST(UnaskedBarcode, EachScreenAnswersAsItsButtonsSay) {
  const std::string etc = std::string(QUVO_SOURCE_INSTRUMENT_DIR) + "/home/quvo/etc";
  std::vector<std::string> files{"/MainLogin.xml", "/FirstLogin.xml", "/Database.xml"};
  for (const auto& e : std::filesystem::recursive_directory_iterator(etc + "/GUIxml"))
    if (e.is_regular_file() && e.path().extension() == ".xml") files.push_back(e.path().string().substr(etc.size()));
  ASSERT_GT(files.size(), 90u);
  const std::regex cardButton("type=\"(change)?button\" text=\"ScanCard\"");
  const std::regex materialButton("type=\"(change)?button\" text=\"ScanQC\"");
  int card = 0, material = 0, pack = 0, lot = 0;
  for (const std::string& f : files) {
    std::ifstream in(etc + f);
    std::stringstream text;
    text << in.rdbuf();
    const std::string screen = text.str();
    ASSERT_NE(screen.find("<application>"), std::string::npos) << f;
    // The answer to a text of no kind, a card, a pack, a blood-gas and an
    // Hct material.
    std::vector<std::string> want{"BarcodeUnrecognized", "NoBarcodeExpected", "NoBarcodeExpected",
                                  "NoBarcodeExpected", "NoBarcodeExpected"};
    if (screen.find("callback=\"ProficiencyScanQCBarcodeCB\"") != std::string::npos) {
      // Scan Lot takes any text: an unknown one is a lot as well.
      want.assign(5, "TapScanLotFirst");
      ++lot;
    } else if (screen.find("callback=\"start_scan_calibration\"") != std::string::npos) {
      want = {"BarcodeUnrecognized", "TapScanPackFirst", "TapScanPackFirst", "TapScanPackFirst", "TapScanPackFirst"};
      ++pack;
    } else if (std::regex_search(screen, materialButton)) {
      want = {"BarcodeUnrecognized", "QCCardScanned", "QCNoPackExpected", "TapScanQCFirst", "TapScanQCFirst"};
      ++material;
    } else if (std::regex_search(screen, cardButton)) {
      want = {"BarcodeUnrecognized", "TapScanCardFirst", "BarcodeUnrecognized", "TapScanCardFirst",
              "TapScanCardFirst"};
      ++card;
    }
    for (unsigned int kind = 0; kind <= 4; ++kind)
      EXPECT_EQ(function::ErrorFunction::UnaskedBarcodeText("/home/quvo/etc" + f, kind), want[kind])
          << f << " " << kind;
  }
  EXPECT_EQ(card, 5);
  EXPECT_EQ(material, 2);
  EXPECT_EQ(pack, 2);
  EXPECT_EQ(lot, 1);
}

// A timeout added outside a timer is shortened by the toolkit by however late
// the last timer to fire was: after a busy loop the alarm and the prompt
// still give their first beep a second after the request, and keep the beat.
TEST_F(ErrorFunctionTest, ABeatAfterALateTimerIsNotEarly) {
  Stage();
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder posted({309});
    function::ErrorFunction f;
    for (int id : {201, 320}) {
      SCOPED_TRACE(id);
      // A timer held up 0.6 s by a busy loop.
      Fl::add_timeout(0.0, [](void*) {}, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      Fl::check();
      SoundLog sounds;
      Send(id, std::string(1, '\x02'));
      ASSERT_TRUE(PumpUntil([&] { return sounds.Count(4) >= 2; }, 60));
      EXPECT_GE(sounds.requests[0].second, 1.0);
      EXPECT_GE(sounds.requests[1].second, 2.0);
    }
    EXPECT_TRUE(PumpUntil([&] { return posted.Count(309) >= 1; }, 60));
    EXPECT_TRUE(hook.boxes().empty());
  });
}

TEST_F(ErrorFunctionTest, APendingAlarmIsLeftAloneAndThePromptEndsWithItsLastBeep) {
  Stage();
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder posted({309});
    function::ErrorFunction f;
    {
      SoundLog sounds;
      YOZ::CYozMessageCenter::SendMessage(201);  // 5 beeps
      Pump(1.5);
      Send(201, std::string(1, '\x03'));
      EXPECT_TRUE(PumpUntil([&] { return sounds.Count(4) >= 5; }, 60));
      Pump(1.2);
      EXPECT_EQ(sounds.Count(4), 5) << "the second request changed nothing";
      // The beeps keep to a one-second beat from the request: a late one
      // (a busy machine) makes the next one come sooner, never the beat early.
      for (size_t i = 0; i < sounds.requests.size(); ++i) {
        EXPECT_GT(sounds.requests[i].second, 0.95 * static_cast<double>(i + 1)) << "beep " << i + 1;
      }
    }
    {
      SoundLog sounds;
      YOZ::CYozMessageCenter::SendMessage(320);
      Pump(0.3);
      YOZ::CYozMessageCenter::SendMessage(320);  // dropped whole
      Pump(4.0);
      EXPECT_EQ(posted.Count(309), 0);
      EXPECT_TRUE(PumpUntil([&] { return posted.Count(309) >= 1; }, 60));
      EXPECT_EQ(sounds.Count(4), 5);
      EXPECT_EQ(posted.Count(309), 1);
      ASSERT_EQ(sounds.requests.size(), 5u);
      EXPECT_GT(sounds.requests[0].second, 0.8);
      Pump(1.2);
      EXPECT_EQ(sounds.Count(4), 5);
    }
    EXPECT_TRUE(hook.boxes().empty());
  });
}

}  // namespace
