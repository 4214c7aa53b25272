// The calibrant pack on the GUI side: validity and counters, the status
// text, the days in use and the note ring; the pack and door watch outside a
// change; scripted changes on the real screens, with the board's reports
// posted as the board link posts them and boxes answered by the hook. Each
// case runs in a child on a fresh root.
#include "PatientTabFixture.h"

#include <FL/Fl_Box.H>

#include <string>
#include <vector>

#include "CLanguageManager.h"
#include "HostFault.h"
#include "CYozMessageCenter.h"
#include "CaliChangeFunction.h"
#include "CaliDatabase.h"
#include "HexText.h"
#include "LogInSession.h"
#include "QuvoWindow.h"
#include "UIManager.h"
#include "WidgetCallBack.h"
#include "WindowElements.h"

namespace {

using namespace tab_test;
using quvo_test::InChild;
using CC = CaliChangeFunction;

const std::string kDir = "/home/quvo/etc/GUIxml/CaliChange/";
const std::string kMain = "/home/quvo/etc/GUIxml/Sample/MainUI.xml";
const std::vector<int> kPosted = {50, 73, 149, 150, 160, 171, 172, 177, 187, 195, 196, 228};
// A 36-character pack barcode; index 31 decides whether it is supported.
const std::string kNewPack = "CP12345678901234567890123456789" "1" "4321";
const std::string kOldPack = "CP00000000000000000000000000000" "0" "1111";

SampleData* Sample() { return YOZ::CYozSingleton<SampleData>::Instance(); }
std::string Tr(const char* id) { return YOZ::CLanguageManager::GetStringByID(id); }
std::string Get(const std::string& node) {
  std::string v = "<missing>";
  Sample()->GetStringNodeValue(node, v);
  return v;
}
void Set(const std::string& node, const std::string& v) { Sample()->SetStringNodeValue(node, v); }
void Set(const std::string& node, int v) { Sample()->SetNumericalNodeValue<int>(node, v); }

void Send(int id, std::vector<unsigned char> bytes = {}) {
  YOZ::CYozMessageCenter::SendMessage(id, static_cast<unsigned int>(bytes.size()),
                                      bytes.empty() ? nullptr : reinterpret_cast<char*>(bytes.data()));
  YOZ::CYozMessageCenter::DispatchPending();
  YOZ::CYozMessageCenter::DispatchPending();
}

std::vector<std::string> Texts(const quvo_test::BoxHook& hook) {
  std::vector<std::string> out;
  for (const auto& b : hook.boxes()) out.push_back(b.text);
  return out;
}

class CaliChangeTest : public ::testing::Test {
 protected:
  CaliChangeTest() : root_(true) {}
  void Begin(const std::string& op = "op1") {
    Start(root_);
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '/'));
    widget::WidgetCallBack::add_xml_widget_cb("start_scan_calibration", CC::ScanCalBarcodeCB);
    widget::WidgetCallBack::add_xml_widget_cb("CancelOpenDoorCB", CC::CancelOpenDoorCB);
    widget::WidgetCallBack::add_xml_widget_cb("CancelRemovePackCB", CC::CancelRemovePackCB);
    widget::WidgetCallBack::add_xml_widget_cb("CancelSwipCaliCB", CC::CancelSwipCaliCB);
    widget::LogInSession::cur_opr = op;
    Operator(op);
    // The installed pack, known to the register.
    Set("CalibrationInformation|Barcode", kOldPack);
    Set("CalibrationInformation|RemainTimesOpen", 40);
    Set("CalibrationInformation|RemainDay", 100);
    Set("CalibrationInformation|RemainDaysOpen", 20 * 1440);
    Set("CalibrationInformation|OpenMaxDays", 30);
    database::CaliDatabase::Cali_insert(kOldPack, 40, 100);
    screens_.reset(new UIManager());
    workflow_.reset(new CC());
    rec_.reset(new quvo_test::MessageRecorder(kPosted));
  }
  // The first pack and door reports after start are behind us.
  void PastStart() {
    Send(144);
    Send(140);
    Send(145);
    rec_->Clear();
    hook_.Clear();
  }
  std::string Shown() { return UIManager::get_cur_ui_file(); }
  // Runs a change up to the barcode screen (state 3).
  void ToSwipe() {
    Send(139);
    Send(140);
    Send(141);
    ASSERT_EQ(CC::_m_iCaliState, 3);
  }
  // The board's answer to the pack query, as the board link stores it.
  void PackData(int uses, int days, int open) {
    Set("CalibrationInformation|RemainTimes", uses);
    Set("CalibrationInformation|RemainDay", days);
    Set("CalibrationInformation|OpenMaxDays", open);
    Send(143);
  }
  std::vector<std::string> StatusTexts() {
    std::vector<std::string> out;
    for (const auto& m : rec_->Messages())
      if (m.id == 160) out.push_back(m.payload.substr(0, m.payload.find('\0')));
    return out;
  }
  quvo_test::TempRoot root_;
  quvo_test::BoxHook hook_;
  std::unique_ptr<UIManager> screens_;
  std::unique_ptr<CC> workflow_;
  std::unique_ptr<quvo_test::MessageRecorder> rec_;
};

TEST(CaliChangeRules, ValidityTableAndCompletionMinutes) {
  struct V {
    int uses, days, minutes, expect;
  };
  const std::vector<V> validity = {
      {5, 2, -3, 3},  {-3, 7, 100, 2}, {0, 0, 10, 3},  {2, -2, 1, 0}, {1, 1, 0, 3},  {1, 1, 1, 0},
      {0, 5, 10, 2},  {-1, 5, 10, 3},  {-2, 5, 10, 2}, {10, -1, 10, 3}, {10, -5, 10, 0},
  };
  for (const V& v : validity) {
    CC::_m_iCalRemainTimes = v.uses;
    CC::_m_iCalRemainDaysAfterFactory = v.days;
    CC::_m_iCalRemainMinsOpen = v.minutes;
    EXPECT_EQ(CC::CheckCalInfoValid(), v.expect) << v.uses << ", " << v.days << ", " << v.minutes;
  }
  const int open[][3] = {{10, 30, 14400},  {0, 30, 0},     {50, 30, 43200},   {25, 0, 36000},  {-3, 0, 43200},
                         {700, 600, 43200}, {200, 90, 129600}, {20, 30, 28800}, {45, 0, 43200}};
  for (const auto& o : open) EXPECT_EQ(CC::OpenMinutes(o[0], o[1]), o[2]) << o[0] << ", " << o[1];
  EXPECT_EQ(CC::DaysOf(2881), 3);
  EXPECT_EQ(CC::DaysOf(1441), 2);
  EXPECT_EQ(CC::DaysOf(1440), 1);
  EXPECT_EQ(CC::DaysOf(1), 1);
  EXPECT_EQ(CC::DaysOf(0), 0);
}

TEST_F(CaliChangeTest, CountersOfKnownAndUnknownPacks) {
  InChild([this] {
    Begin();
    // An unknown pack counts as fresh and is registered outside a change.
    Set("CalibrationInformation|Barcode", kNewPack);
    Set("CalibrationInformation|RemainTimes", 50);
    Set("CalibrationInformation|RemainTimesOpen", 7);
    for (auto rd : {std::make_pair(29, 41760), std::make_pair(30, 43200), std::make_pair(45, 43200),
                    std::make_pair(12, 17280)}) {
      database::CaliDatabase::Cali_delDB();
      Set("CalibrationInformation|RemainDay", rd.first);
      CC::QueryCalInfo();
      EXPECT_EQ(CC::_m_iCalRemainMinsOpen, rd.second) << rd.first;
      EXPECT_EQ(CC::_m_iCalRemainTimes, 50);
      EXPECT_EQ(CC::_m_iCalRemainDaysAfterFactory, rd.first);
    }
    int t = 0, d = 0;
    ASSERT_EQ(database::CaliDatabase::Cali_query(kNewPack, t, d), 1) << "registered with the pack's counters";
    EXPECT_EQ(t, 7);
    EXPECT_EQ(d, 12);
    // Known now: the open minutes are the stored ones.
    Set("CalibrationInformation|RemainDaysOpen", 999);
    CC::QueryCalInfo();
    EXPECT_EQ(CC::_m_iCalRemainTimes, 7);
    EXPECT_EQ(CC::_m_iCalRemainMinsOpen, 999);
    // Offered as new during the barcode check, it is refused as used...
    CC::_m_iCaliState = 4;
    CC::QueryCalInfo();
    EXPECT_EQ(CC::CheckCalInfoValid(), 2);
    // ... but not for the demonstration operator.
    widget::LogInSession::cur_opr = "demo";
    CC::QueryCalInfo();
    EXPECT_EQ(CC::CheckCalInfoValid(), 0);
    widget::LogInSession::cur_opr = "op1";
    // During a change the register is left alone.
    Set("CalibrationInformation|RemainTimesOpen", 3);
    CC::QueryCalInfo();
    database::CaliDatabase::Cali_query(kNewPack, t, d);
    EXPECT_EQ(t, 7);
    CC::_m_iCaliState = 0;

    // 143's clamp of the open minutes to the days to expiry.
    struct C {
      int day, minutes, expect;
    };
    for (const C& c : {C{2, 5000, 2880}, C{2, 2879, 2879}, C{0, 100, 0}, C{3, 10000, 4320}}) {
      Set("CalibrationInformation|RemainDay", c.day);
      Set("CalibrationInformation|RemainDaysOpen", c.minutes);
      CC::_CheckCaliValidData();
      EXPECT_EQ(Get("CalibrationInformation|RemainDaysOpen"), std::to_string(c.expect)) << c.day << ", " << c.minutes;
    }
    // Days in use, never negative.
    for (auto c : {std::make_tuple(90, 60 * 1440, "30"), std::make_tuple(30, 25 * 1440, "5"),
                   std::make_tuple(30, 31 * 1440, "0")}) {
      Set("CalibrationInformation|OpenMaxDays", std::get<0>(c));
      Set("CalibrationInformation|RemainDaysOpen", std::get<1>(c));
      CC::_ProcessCaliDate();
      EXPECT_EQ(Get("CalibrationInformation|CaliUsedDays"), std::get<2>(c));
    }
  });
}

TEST_F(CaliChangeTest, StatusTextsAndTheNoteRing) {
  InChild([this] {
    Begin();
    host::Clock::Freeze(quvo_test::LocalInstant(2025, 6, 10, 10, 0, 0));
    const long now = static_cast<long>(host::Clock::Now());
    CC::_m_iCalPackInsert = 1;
    struct S {
      int uses, minutes, abnormal, packIn;
      std::string text;
    };
    const std::vector<S> cases = {
        {45, 2881, 0, 1, Tr("CalibrationRemainTimes") + ":45 " + Tr("CalibrationRemainDay") + ":3"},
        {45, 1, 0, 1, Tr("CalibrationRemainTimes") + ":45 " + Tr("CalibrationRemainDay") + ":1"},
        {45, 0, 0, 1, Tr("CalPackInvalidForOverdue")},
        {0, 2881, 0, 1, Tr("CalibrationUsedUp")},
        {45, 0, 1, 1, Tr("CalPackInvalidForRemoved")},
        {0, 2881, 1, 1, Tr("CalibrationUsedUp")},
        {45, 2881, 1, 0, Tr("CalPackOut")},
    };
    for (const S& s : cases) {
      Set("CalibrationInformation|RemainTimesOpen", s.uses);
      Set("CalibrationInformation|RemainDaysOpen", s.minutes);
      Set("CaliOutAbnormal", s.abnormal);
      CC::_m_iCalPackInsert = s.packIn;
      rec_->Clear();
      CC::DisplayCalInfo();
      YOZ::CYozMessageCenter::DispatchPending();
      EXPECT_EQ(StatusTexts(), std::vector<std::string>{s.text});
    }
    EXPECT_EQ(Get("CalibrationInformation|ShutDownTime"), std::to_string(now)) << "the first life text stamps it";
    host::Clock::Freeze(quvo_test::LocalInstant(2025, 6, 10, 11, 0, 0));
    Set("CaliOutAbnormal", 0);
    Set("CalibrationInformation|RemainDaysOpen", 2881);
    CC::DisplayCalInfo();
    EXPECT_EQ(Get("CalibrationInformation|ShutDownTime"), std::to_string(now)) << "only once after start";

    // The ring as a completed change leaves it.
    Set("CaliInfoUpdateNote|currentIndex", 1);
    Set("CaliInfoUpdateNote|CurrentCaliRemainDay", 0);
    Set("CalibrationInformation|RemainDaysOpen", 10 * 1440);
    CC::DisplayCalInfo();
    EXPECT_EQ(Get("CaliInfoUpdateNote|CaliNote1"), "2025-06-10 11:00:00 UpdateCali:10");
    EXPECT_EQ(Get("CaliInfoUpdateNote|currentIndex"), "2");
    EXPECT_EQ(Get("CaliInfoUpdateNote|Barcode"), kOldPack);
    CC::DisplayCalInfo();
    EXPECT_EQ(Get("CaliInfoUpdateNote|currentIndex"), "2") << "the same days write no note";
    // Slot 29 is followed by slot 1; 30 stays as it is.
    Set("CaliInfoUpdateNote|currentIndex", 29);
    Set("CalibrationInformation|RemainDaysOpen", 9 * 1440);
    CC::DisplayCalInfo();
    EXPECT_EQ(Get("CaliInfoUpdateNote|CaliNote29"), "2025-06-10 11:00:00 UpdateCali:9");
    EXPECT_EQ(Get("CaliInfoUpdateNote|currentIndex"), "1");
    EXPECT_EQ(Get("CaliInfoUpdateNote|CaliNote30"), "unwritten");
    // One note per abnormal episode.
    Set("CaliOutAbnormal", 1);
    CC::DisplayCalInfo();
    CC::DisplayCalInfo();
    EXPECT_EQ(Get("CaliInfoUpdateNote|CaliNote1"), "2025-06-10 11:00:00 UpdateCali:CaliOutAbnormal ");
    EXPECT_EQ(Get("CaliInfoUpdateNote|currentIndex"), "2");
    EXPECT_EQ(Get("CaliInfoUpdateNote|CurrentCaliRemainDay"), "-1");
  });
}

TEST_F(CaliChangeTest, RefreshUseAndBoardErrorsOutsideAChange) {
  InChild([this] {
    Begin();
    PastStart();
    // 150 with a pack in asks the board; with none it shows the text.
    Send(150);
    EXPECT_EQ(rec_->Joined(), "150, 177{09}");
    rec_->Clear();
    CC::_m_iCalPackInsert = 0;
    Set("CaliOutAbnormal", 1);
    Send(150);
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{Tr("CalPackOut")});
    CC::_m_iCalPackInsert = 1;
    Set("CaliOutAbnormal", 0);
    // Not during a change, not for the demonstration operator.
    rec_->Clear();
    CC::_m_iCaliState = 2;
    Send(150);
    CC::_m_iCaliState = 0;
    widget::LogInSession::cur_opr = "demo";
    Send(150);
    Send(146);
    EXPECT_EQ(rec_->Joined(), "150, 150");
    EXPECT_EQ(Get("CalibrationInformation|RemainTimesOpen"), "40");
    widget::LogInSession::cur_opr = "op1";
    // One use consumed: stored and registered.
    CC::QueryCalInfo();
    Send(146);
    EXPECT_EQ(Get("CalibrationInformation|RemainTimesOpen"), "39");
    int t = 0, d = 0;
    database::CaliDatabase::Cali_query(kOldPack, t, d);
    EXPECT_EQ(t, 39);
    EXPECT_EQ(d, 100);
    // 148 outside a change: the pack is treated as expired, the errors go on.
    rec_->Clear();
    Send(148, {1, 0x03, 0x08});
    EXPECT_EQ(rec_->Joined(), "160{" + quvo_test::TextHex(Tr("CalPackInvalidForOverdue")) +
                                  "}, 195{01 03 08}");
    EXPECT_EQ(Get("CalibrationInformation|RemainDaysOpen"), "0");
    rec_->Clear();
    Set("CalibrationInformation|RemainDaysOpen", 500);
    Set("CaliOutAbnormal", 1);
    Send(148);
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{Tr("CalPackInvalidForRemoved")});
    EXPECT_EQ(rec_->Count(195), 1);
    EXPECT_EQ(Get("CalibrationInformation|RemainDaysOpen"), "500");
  });
}

TEST_F(CaliChangeTest, PackAndDoorWatchReportsOncePerEpisode) {
  InChild([this] {
    Begin();
    // The first reports after start always go to the error module.
    Set("CaliDoorOpenAbnormal", 1);
    Send(140);
    EXPECT_EQ(rec_->Joined(), "196{90 13}");
    rec_->Clear();
    Send(140);
    EXPECT_EQ(rec_->Count(196), 0) << "no close between: one 5008";
    Send(145);
    EXPECT_EQ(Get("CaliDoorOpenAbnormal"), "0");
    Send(140);
    EXPECT_EQ(rec_->Count(196), 1) << "a new episode after the close";
    Send(145);
    // A pack-out report before its door report waits for it.
    Send(144);
    rec_->Clear();
    Send(141);
    EXPECT_EQ(rec_->Count(), 0u);
    EXPECT_EQ(CC::_m_iCalPackOutFlag, 1);
    EXPECT_EQ(Get("CaliOutAbnormal"), "0");
    Send(140);
    EXPECT_EQ(Get("CaliOutAbnormal"), "1");
    EXPECT_EQ(CC::_m_iCalPackInsert, 0);
    std::vector<std::string> errors;
    for (const auto& m : rec_->Messages())
      if (m.id == 196) errors.push_back(quvo_test::Hex(m.payload));
    EXPECT_EQ(errors, (std::vector<std::string>{"8F 13", "90 13"}));
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{Tr("CalPackOut")});
    // Out again without a completed change: no second 5007.
    Send(145);
    Send(144);
    rec_->Clear();
    Send(140);
    Send(141);
    EXPECT_EQ(rec_->Count(196), 1) << "only the door's";
  });
}

TEST_F(CaliChangeTest, CompletedChangeStoresThePackAndWritesTheEvent) {
  InChild([this] {
    Begin();
    PastStart();
    Send(139);
    EXPECT_EQ(rec_->Joined(), "149, 171, 187{04}");
    EXPECT_EQ(CC::_m_iCaliState, 1);
    rec_->Clear();
    Send(145);
    EXPECT_EQ(Shown(), kDir + "OpenCover.xml");
    Send(140);
    EXPECT_EQ(CC::_m_iCaliState, 2);
    EXPECT_EQ(rec_->Log().back(), "187{03}");
    Send(144);
    EXPECT_EQ(Shown(), kDir + "RemovePack.xml");
    rec_->Clear();
    Send(141);
    EXPECT_EQ(CC::_m_iCaliState, 3);
    EXPECT_EQ(Shown(), kDir + "SwipeCalibration.xml");
    EXPECT_EQ(rec_->Count(160), 1);
    EXPECT_EQ(rec_->Log().back(), "228{00 02}");
    // The scanner stored the new barcode.
    Set("CalibrationInformation|Barcode", kNewPack);
    rec_->Clear();
    Send(142);
    EXPECT_EQ(rec_->Joined(), "177{09}");
    EXPECT_EQ(CC::_m_iCaliState, 4);
    // The board's pack report; the barcode screen shows what was scanned.
    // (The switcher is held back so the screen can be looked at first: it
    // does not hear the 50 the workflow posts.)
    Set("CalibrationInformation|RemainTimes", 50);
    Set("CalibrationInformation|RemainDay", 200);
    Set("CalibrationInformation|OpenMaxDays", 90);
    YOZ::CYozMessageCenter::UnsubscribeMessage(*screens_, YOZ::MSG_LOAD_SCREEN);
    rec_->Clear();
    Send(143);
    auto* box = dynamic_cast<Fl_Box*>(window::win->child(1));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::string(box->label()), kNewPack);
    window::win->show();
    quvo_test::Settle();
    quvo_test::SaveScreenshot("cali_change_swipe");
    EXPECT_EQ(CC::_m_iCaliState, 5);
    EXPECT_EQ(rec_->Log().back(), "50{" + quvo_test::TextHex(kDir + "InsertPack.xml") + "}");
    YOZ::CYozMessageCenter::SubscribeMessage(*screens_, YOZ::MSG_LOAD_SCREEN);
    const std::string insert = kDir + "InsertPack.xml";
    YOZ::CYozMessageCenter::SendMessage(50, static_cast<unsigned int>(insert.size() + 1),
                                        const_cast<char*>(insert.c_str()));
    YOZ::CYozMessageCenter::DispatchPending();
    EXPECT_EQ(Shown(), insert);
    Send(144);
    EXPECT_EQ(CC::_m_iCaliState, 6);
    EXPECT_EQ(Shown(), kDir + "CloseCover.xml");
    window::win->show();
    quvo_test::Settle();
    quvo_test::SaveScreenshot("cali_change_close");
    host::Clock::Freeze(quvo_test::LocalInstant(2025, 6, 10, 12, 0, 0));
    rec_->Clear();
    Send(145);
    EXPECT_EQ(CC::_m_iCaliState, 0);
    ASSERT_EQ(hook_.boxes().size(), 1u);
    EXPECT_EQ(hook_.boxes()[0].text, Tr("CaliChangeSucceed"));
    EXPECT_EQ(hook_.boxes()[0].kind, 0);
    EXPECT_EQ(Shown(), kMain);
    EXPECT_EQ(rec_->Count(172), 1);
    EXPECT_GE(rec_->Count(150), 1);
    // The register, the counters and the event log.
    int t = 0, d = 0;
    ASSERT_EQ(database::CaliDatabase::Cali_query(kNewPack, t, d), 1);
    EXPECT_EQ(t, 50);
    EXPECT_EQ(d, 200);
    const std::string now = std::to_string(static_cast<long>(host::Clock::Now()));
    EXPECT_EQ(Get("CalibrationInformation|RemainDaysOpen"), std::to_string(90 * 1440));
    EXPECT_EQ(Get("CalibrationInformation|RemainTimesOpen"), "50");
    EXPECT_EQ(Get("CalibrationInformation|ChangeCalTime"), now);
    EXPECT_EQ(Get("CalibrationInformation|ShutDownTime"), now);
    EXPECT_EQ(Get("CalibrationInformation|SysCleanFlag"), "0");
    EXPECT_EQ(Get("CaliOutAbnormal"), "0");
    EXPECT_EQ(Get("CaliDoorOpenAbnormal"), "0");
    YOZ::CSqlite3Table note = objDB.QuerySQL("SELECT Date, OperatorID, Event FROM NoteDB");
    ASSERT_EQ(note.GetRowCount(), 1);
    note.GoRow(0);
    EXPECT_STREQ(note.GetStringValue(0), "2025-06-10 12:00:00");
    EXPECT_STREQ(note.GetStringValue(1), "op1");
    EXPECT_STREQ(note.GetStringValue(2), "4");
    for (int i = 1; i <= 30; ++i) EXPECT_EQ(Get("CaliInfoUpdateNote|CaliNote" + std::to_string(i)), "unwritten");
    // The next refresh writes slot 1.
    CC::DisplayCalInfo();
    EXPECT_EQ(Get("CaliInfoUpdateNote|CaliNote1"), "2025-06-10 12:00:00 UpdateCali:90");
    // The refreshed pack is valid for runs.
    CC::QueryCalInfo();
    EXPECT_EQ(CC::CheckCalInfoValid(), 0);
  });
}

// A change whose new pack cannot be recorded is not made: the register
// would not know the pack, which would come back later as new with every use.
// The old pack stays on record (flagged removed, as after a failed change),
// its counters as they were, and no change event is logged.
TEST_F(CaliChangeTest, APackThatCannotBeRecordedIsNotChanged) {
  InChild([this] {
    Begin();
    PastStart();
    ToSwipe();
    Set("CalibrationInformation|Barcode", kNewPack);
    Send(142);
    PackData(50, 200, 90);
    Send(144);
    ASSERT_EQ(CC::_m_iCaliState, 6);
    hook_.ScreenshotEach("cali_change_not_recorded");
    host::fault::Arm("record-write", 1, 1000);
    Send(145);
    host::fault::Clear();
    EXPECT_EQ(CC::_m_iCaliState, 0);
    EXPECT_EQ(Texts(hook_), std::vector<std::string>{Tr("PackNotRecorded")});
    EXPECT_EQ(Shown(), kMain);
    EXPECT_EQ(Get("CalibrationInformation|Barcode"), kOldPack);
    EXPECT_EQ(Get("CalibrationInformation|RemainTimesOpen"), "40");
    EXPECT_EQ(Get("CalibrationInformation|RemainDaysOpen"), std::to_string(20 * 1440));
    EXPECT_EQ(Get("CaliOutAbnormal"), "1") << "no run on a pack the register does not hold";
    int t = 0, d = 0;
    EXPECT_EQ(database::CaliDatabase::Cali_query(kNewPack, t, d), 0);
    EXPECT_EQ(objDB.QuerySQL("SELECT * FROM NoteDB").GetRowCount(), 0);
    // The event log alone failing: the change holds and says the event is lost.
    hook_.Clear();
    hook_.ScreenshotEach("cali_change_event_lost");
    ToSwipe();
    Set("CalibrationInformation|Barcode", kNewPack);
    Send(142);
    PackData(50, 200, 90);
    Send(144);
    ASSERT_EQ(CC::_m_iCaliState, 6);
    host::fault::Arm("record-write", 2, 1000);  // the pack's row goes in, the event's does not
    Send(145);
    host::fault::Clear();
    EXPECT_EQ(Texts(hook_), (std::vector<std::string>{Tr("CaliChangeSucceed"), Tr("PackEventNotStored")}));
    EXPECT_EQ(database::CaliDatabase::Cali_query(kNewPack, t, d), 1);
    EXPECT_EQ(Get("CalibrationInformation|Barcode"), kNewPack);
  });
}

TEST_F(CaliChangeTest, ChangeStepsThatDoNotComplete) {
  InChild([this] {
    Begin();
    PastStart();
    // A card in: no change.
    Set("CardInsert", 1);
    Send(139);
    EXPECT_EQ(Texts(hook_), std::vector<std::string>{Tr("CardOutandChangeCaliOnceagain")});
    EXPECT_EQ(rec_->Count(), 0u);
    EXPECT_EQ(CC::_m_iCaliState, 0);
    Set("CardInsert", 0);
    hook_.Clear();

    // The door already open: straight to the pack query.
    Send(139);
    Send(140);
    EXPECT_EQ(CC::_m_iCaliState, 2);
    // Cancel on RemovePack asks to close the door, which ends the change.
    Send(144);
    CC::CancelRemovePackCB(nullptr, nullptr);
    YOZ::CYozMessageCenter::DispatchPending();
    EXPECT_EQ(Shown(), kDir + "CloseCover.xml");
    rec_->Clear();
    Send(145);
    EXPECT_EQ(CC::_m_iCaliState, 0);
    EXPECT_EQ(rec_->Joined(), "172, 50{" + quvo_test::TextHex(kMain) + "}");

    // 141 before 140: nothing until the door report, which then takes the
    // pack out and asks for the pack; the board's answer moves on.
    Send(139);
    Send(141);
    EXPECT_EQ(CC::_m_iCaliState, 1);
    EXPECT_EQ(CC::_m_iCalPackInsert, 1);
    rec_->Clear();
    Send(140);
    EXPECT_EQ(CC::_m_iCalPackInsert, 0);
    EXPECT_EQ(Get("CaliOutAbnormal"), "1");
    EXPECT_EQ(CC::_m_iCaliState, 2);
    EXPECT_EQ(rec_->Log().back(), "187{03}");
    Send(141);
    EXPECT_EQ(CC::_m_iCaliState, 3);
    EXPECT_EQ(Shown(), kDir + "SwipeCalibration.xml");
    // Unsupported barcodes are no failed attempt.
    for (const std::string& b : {kNewPack.substr(0, 31), std::string(kNewPack).replace(31, 1, "2")}) {
      Set("CalibrationInformation|Barcode", b);
      Send(142);
    }
    EXPECT_EQ(Texts(hook_), std::vector<std::string>(2, Tr("UnsupportedCaliBarcode")));
    EXPECT_EQ(CC::_m_iFailCnt, 0);
    EXPECT_EQ(CC::_m_iCaliState, 3);
    // A card inserted mid-change ends it.
    rec_->Clear();
    Send(151);
    EXPECT_EQ(CC::_m_iCaliState, 0);
    EXPECT_EQ(Shown(), kMain);
    EXPECT_EQ(rec_->Count(172), 1);

    // The new pack removed again before the door is closed.
    hook_.Clear();
    Set("CalibrationInformation|Barcode", kOldPack);
    ToSwipe();
    Set("CalibrationInformation|Barcode", kNewPack);
    Send(142);
    PackData(50, 200, 90);
    EXPECT_EQ(CC::_m_iCaliState, 5);
    Send(144);
    EXPECT_EQ(CC::_m_iCaliState, 6);
    Send(141);
    EXPECT_EQ(CC::_m_iCaliState, 0);
    EXPECT_EQ(Get("CalibrationInformation|Barcode"), kOldPack);
    EXPECT_EQ(Texts(hook_), std::vector<std::string>{Tr("CaliChangeFail")});
    EXPECT_EQ(CC::_m_iFailCnt, 0) << "no attempt counted";
    EXPECT_EQ(Shown(), kMain);
  });
}

TEST_F(CaliChangeTest, FailedAttemptsAndTheirWarnings) {
  InChild([this] {
    Begin();
    PastStart();
    ToSwipe();
    // Scan errors: the names of both kinds, then a wrong check digit.
    Send(147, {3, 2});
    std::string text = Tr("BarcodeScanError");
    text.replace(text.find("XXX"), 3, Tr("CalibrantFluidPack"));
    text.replace(text.find("xxx"), 3, Tr("BGControlLiquid"));
    EXPECT_EQ(Texts(hook_), std::vector<std::string>{text});
    EXPECT_EQ(CC::_m_iFailCnt, 1);
    EXPECT_EQ(CC::BarcodeErrorText(5, 2), Tr("BarcodeUnrecognized"));
    EXPECT_EQ(CC::BarcodeErrorText(0x81, 0x82).find(Tr("TestCartridge")) != std::string::npos, true);
    Set("CalibrationInformation|Barcode", kNewPack);
    Send(147, {0x8C, 0x13});
    EXPECT_EQ(hook_.boxes().size(), 3u);
    // The second failed attempt ends the change: its box asks for no new scan.
    EXPECT_EQ(hook_.boxes()[1].text, Tr("CaliRefusedChecksum"));
    EXPECT_EQ(hook_.boxes()[2].text, Tr("CaliChangeFail"));
    EXPECT_EQ(CC::_m_iCaliState, 0);
    EXPECT_EQ(Get("CalibrationInformation|Barcode"), kOldPack) << "the old pack is back on record";
    EXPECT_EQ(Get("CaliOutAbnormal"), "1");
    EXPECT_EQ(Get("CaliDoorOpenAbnormal"), "1");
    EXPECT_EQ(Shown(), kMain);
    // Pack data outside a change count nothing.
    hook_.Clear();
    Send(147, {3, 2});
    EXPECT_EQ(CC::_m_iFailCnt, 0);
    Set("CaliOutAbnormal", 0);
    Set("CaliDoorOpenAbnormal", 0);

    // Board error 22 during the check, then a pack installed before.
    hook_.Clear();
    Set("CalibrationInformation|Barcode", kOldPack);
    ToSwipe();
    Set("CalibrationInformation|Barcode", kNewPack);
    Set("CalibrationInformation|RemainDay", 40);
    Send(142);
    Send(148, {1, 22, 0});
    EXPECT_EQ(Texts(hook_), std::vector<std::string>{Tr("ErrHint22")});
    EXPECT_EQ(Get("CalibrationInformation|RemainDay"), "0");
    EXPECT_EQ(CC::_m_iCaliState, 3) << "SwipeCalibration stays";
    EXPECT_EQ(CC::_m_iErrCodes, 0);
    Set("CalibrationInformation|Barcode", kOldPack);
    Send(142);
    PackData(50, 80, 90);
    EXPECT_EQ(Texts(hook_),
              (std::vector<std::string>{Tr("ErrHint22"), Tr("CaliRefusedForBeUsed"), Tr("CaliChangeFail")}));
    EXPECT_EQ(CC::_m_iCaliState, 0);

    // Error 61, then an expired pack and one the board does not know.
    struct F {
      std::vector<unsigned char> error;
      int day, open;
      const char* text;
    };
    for (const F& f : {F{{1, 61, 0}, 40, 90, "Error61"}, F{{}, 0, 90, "SwipeCaliAgainForOverdue"},
                       F{{}, 0, 0, "UnsupportedCaliBarcode"}}) {
      hook_.Clear();
      Set("CaliOutAbnormal", 0);
      Set("CalibrationInformation|Barcode", kOldPack);
      ToSwipe();
      Set("CalibrationInformation|Barcode", kNewPack);
      Send(142);
      if (!f.error.empty()) {
        Set("CalibrationInformation|OpenMaxDays", f.open);
        Send(148, f.error);
      } else {
        PackData(50, f.day, f.open);
      }
      ASSERT_EQ(hook_.boxes().size(), 1u) << f.text;
      EXPECT_EQ(hook_.boxes()[0].text, Tr(f.text));
      EXPECT_EQ(CC::_m_iCaliState, 3);
      EXPECT_EQ(CC::_m_iFailCnt, 1);
      CC::CancelSwipCaliCB(nullptr, nullptr);
      YOZ::CYozMessageCenter::DispatchPending();
      EXPECT_EQ(CC::_m_iCaliState, 0);
    }
  });
}

// After a refusal the next pack is asked for only when Scan is tapped, so
// each refusal of the barcode step says to tap Scan (a wrong check digit's
// too, not the scanner's generic "scan again"); tapped, Scan asks again.
TEST_F(CaliChangeTest, EveryRefusalOfThePackSaysToTapScan) {
  InChild([this] {
    Begin();
    PastStart();
    const std::string tapScan = "Tap " + Tr("CaliChangeScan") + ",";
    struct R {
      const char* what;
      std::string barcode;
      std::vector<unsigned char> error;  // a board error, or a scan error (147)
      bool scanError;
      int day, open;
      const char* text;
    };
    const std::string unsupported = std::string(kNewPack).replace(31, 1, "2");
    for (const R& r : {R{"unsupported barcode", unsupported, {}, false, -1, 90, "UnsupportedCaliBarcode"},
                       R{"expired", kNewPack, {}, false, 0, 90, "SwipeCaliAgainForOverdue"},
                       R{"installed before", kOldPack, {}, false, 80, 90, "SwipeCaliAgainForBeUsed"},
                       R{"unknown to the board", kNewPack, {}, false, 0, 0, "UnsupportedCaliBarcode"},
                       R{"board error 61", kNewPack, {1, 61, 0}, false, -1, 90, "Error61"},
                       R{"board error 22", kNewPack, {1, 22, 0}, false, -1, 90, "ErrHint22"},
                       R{"check digit", kNewPack, {0x8C, 0x13}, true, -1, 90, "SwipeCaliAgainForChecksum"}}) {
      SCOPED_TRACE(r.what);
      hook_.Clear();
      Set("CaliOutAbnormal", 0);
      Set("CalibrationInformation|Barcode", kOldPack);
      ToSwipe();
      Set("CalibrationInformation|Barcode", r.barcode);
      Set("CalibrationInformation|OpenMaxDays", r.open);
      rec_->Clear();
      if (r.scanError) {
        Send(147, r.error);
      } else {
        Send(142);
        if (!r.error.empty()) Send(148, r.error);
        else if (r.day >= 0) PackData(50, r.day, r.open);
      }
      ASSERT_EQ(Texts(hook_), std::vector<std::string>{Tr(r.text)});
      EXPECT_NE(hook_.boxes()[0].text.find(tapScan), std::string::npos) << hook_.boxes()[0].text;
      EXPECT_EQ(CC::_m_iCaliState, 3);
      EXPECT_EQ(Shown(), kDir + "SwipeCalibration.xml");
      EXPECT_EQ(rec_->Count(228), 0) << "no scan asked for before Scan is tapped";
      CC::ScanCalBarcodeCB(nullptr, nullptr);
      YOZ::CYozMessageCenter::DispatchPending();
      EXPECT_EQ(rec_->Log().back(), "228{00 02}");
      CC::CancelSwipCaliCB(nullptr, nullptr);
      YOZ::CYozMessageCenter::DispatchPending();
    }
  });
}

// The second failed attempt ends the change, its failure box right after the
// refusal's: that refusal says what is wrong with the pack and asks for no
// other one, whichever refusal it is; the first one still asks to tap Scan,
// and so does a barcode of no supported pack, which is no attempt.
TEST_F(CaliChangeTest, TheRefusalThatEndsAChangeAsksForNoOtherPack) {
  InChild([this] {
    Begin();
    PastStart();
    const std::string scan = Tr("CaliChangeScan");
    struct R {
      const char* what;
      std::string barcode;
      std::vector<unsigned char> error;  // a board error, or a scan error (147)
      bool scanError;
      int day, open;
      const char* again;
      const char* last;
    };
    const std::string unsupported = std::string(kNewPack).replace(31, 1, "2");
    for (const R& r :
         {R{"expired", kNewPack, {}, false, 0, 90, "SwipeCaliAgainForOverdue", "CaliRefusedForOverdue"},
          R{"installed before", kOldPack, {}, false, 80, 90, "SwipeCaliAgainForBeUsed", "CaliRefusedForBeUsed"},
          R{"unknown to the board", kNewPack, {}, false, 0, 0, "UnsupportedCaliBarcode", "CaliRefusedUnsupported"},
          R{"board error 61", kNewPack, {1, 61, 0}, false, -1, 90, "Error61", "CaliRefusedError61"},
          R{"board error 22", kNewPack, {1, 22, 0}, false, -1, 90, "ErrHint22", "CaliRefusedErrHint22"},
          R{"check digit", kNewPack, {0x8C, 0x13}, true, -1, 90, "SwipeCaliAgainForChecksum", "CaliRefusedChecksum"}}) {
      SCOPED_TRACE(r.what);
      hook_.Clear();
      Set("CaliOutAbnormal", 0);
      Set("CalibrationInformation|Barcode", kOldPack);
      ToSwipe();
      auto attempt = [&] {
        Set("CalibrationInformation|Barcode", r.barcode);
        Set("CalibrationInformation|OpenMaxDays", r.open);
        if (r.scanError) return Send(147, r.error);
        Send(142);
        if (!r.error.empty()) Send(148, r.error);
        else PackData(50, r.day, r.open);
      };
      attempt();
      ASSERT_EQ(Texts(hook_), std::vector<std::string>{Tr(r.again)});
      EXPECT_EQ(CC::_m_iCaliState, 3);
      // No supported pack: not an attempt, so the change goes on and asks
      // for the next one.
      Set("CalibrationInformation|Barcode", unsupported);
      Send(142);
      EXPECT_EQ(Texts(hook_), (std::vector<std::string>{Tr(r.again), Tr("UnsupportedCaliBarcode")}));
      CC::ScanCalBarcodeCB(nullptr, nullptr);
      YOZ::CYozMessageCenter::DispatchPending();
      attempt();
      EXPECT_EQ(Texts(hook_), (std::vector<std::string>{Tr(r.again), Tr("UnsupportedCaliBarcode"), Tr(r.last),
                                                        Tr("CaliChangeFail")}));
      EXPECT_EQ(CC::_m_iCaliState, 0);
      EXPECT_EQ(Shown(), kMain);
      // What the first refusal asks for (the Scan button), the last one
      // does not.
      EXPECT_NE(Tr(r.again).find(scan), std::string::npos) << Tr(r.again);
      EXPECT_EQ(Tr(r.last).find(scan), std::string::npos) << Tr(r.last);
      EXPECT_NE(Tr(r.last), Tr(r.again));
    }
  });
}

TEST_F(CaliChangeTest, DemonstrationChangeRunsOnTheTwinsWithoutStoredEffects) {
  InChild([this] {
    Begin("demo");
    PastStart();
    const std::string before = root_.Read("/home/quvo/data/SampleData.xml");
    Send(139);
    Send(145);
    EXPECT_EQ(Shown(), kDir + "OpenCoverDemo.xml");
    Send(140);
    Send(144);
    EXPECT_EQ(Shown(), kDir + "RemovePackDemo.xml");
    rec_->Clear();
    Send(141);
    EXPECT_EQ(Shown(), kDir + "SwipeCalibrationDemo.xml");
    EXPECT_EQ(rec_->Log().back(), "228{0A 02}");
    window::win->show();
    quvo_test::Settle();
    quvo_test::SaveScreenshot("cali_change_swipe_demo");
    // The scanner answers a demonstration scan with 143 at once.
    rec_->Clear();
    Send(143);
    EXPECT_EQ(rec_->Ids().front(), 73);
    EXPECT_EQ(Shown(), kDir + "InsertPackDemo.xml");
    Send(144);
    EXPECT_EQ(Shown(), kDir + "CloseCoverDemo.xml");
    Send(145);
    EXPECT_EQ(Texts(hook_), std::vector<std::string>{Tr("CaliChangeSucceed")});
    EXPECT_EQ(Shown(), "/home/quvo/etc/GUIxml/Demo/SampleDemo/MainUIDemo.xml");
    EXPECT_EQ(objDB.QuerySQL("SELECT * FROM NoteDB").GetRowCount(), 0);
    EXPECT_EQ(Get("CalibrationInformation|Barcode"), kOldPack);
    EXPECT_EQ(Get("CalibrationInformation|RemainDaysOpen"), std::to_string(20 * 1440));
    EXPECT_EQ(Get("CaliInfoUpdateNote|CaliNote5"), "unwritten");
  });
}

}  // namespace
