// The demonstration run in real windows on a fresh root: the run timer's
// schedule (driven tick by tick with its toolkit timer removed), the stage
// screens and the patient screen's stage label, the count-down bars, the
// result lists filled from the demonstration document, and the buttons.
#include "SampleDemoFixture.h"

#include <cmath>

#include "CFontManager.h"
#include "HexText.h"
#include "RunLinks.h"

namespace {

using namespace demo_test;

// ---- The run timer's schedule ------------------------------------------------

TEST_F(SampleDemoTest, TimerPostsEachStageOnlyAtItsTickAndFromItsStates) {
  // Begin() is not called. The timer function runs with just a bus, a display and a recorder, on a
  // time and state set by hand for each case.
  InChild([this] {
    quvo_test::StartBus();
    fl_open_display();
    rec_.reset(new quvo_test::MessageRecorder(kPosted));
    // Time and state as the tick finds them, and the id it must post, with 0 for none. For example
    // {6, 3, 74} and {6, 4, 74} say that the tick at 6 posts 74 with or without the patient
    // screen, while {6, 5, 0} says that a later state does not repeat it.
    struct Case {
      int t, state, posted;
    } cases[] = {
        {6, 3, 74},  {6, 4, 74},  {6, 5, 0},  {5, 4, 0},   {7, 4, 0},  {15, 5, 75}, {15, 4, 0}, {30, 6, 76},
        {30, 7, 0},  {35, 7, 77}, {35, 6, 0}, {66, 8, 79}, {66, 9, 79}, {66, 10, 0}, {66, 0, 0}, {65, 8, 0},
    };
    for (const Case& c : cases) {
      rec_->Clear();
      function::time = c.t;
      SD::_m_iState = c.state;
      Fl::remove_timeout(SD::_Timer, nullptr);
      SD::_Timer(nullptr);
      // The time advances in every case, even when nothing is posted or the state is 0.
      EXPECT_EQ(function::time, c.t + 1);
      // The tick that finds 65 still arms the next one; the tick that finds 66 does not and leaves
      // the time at 67. A whole run is therefore 67 ticks, from 0 to 66.
      EXPECT_EQ(Fl::has_timeout(SD::_Timer, nullptr) != 0, c.t <= 65) << "re-armed at t " << c.t;
      Fl::remove_timeout(SD::_Timer, nullptr);
      // A condition that never holds makes this a plain wait of 20 ms. It gives a wrong post time
      // to arrive, since the absence of a message cannot be waited for.
      quvo_test::WaitFor([] { return false; }, 20);
      const std::string want = c.posted ? std::to_string(c.posted) : "";
      EXPECT_EQ(rec_->Joined(), want) << "t " << c.t << " state " << c.state;
    }
  });
}

TEST_F(SampleDemoTest, CountDownLabelsFollowTheTicks) {
  InChild([] {
    fl_open_display();
    Fl_Double_Window win(0, 0, 200, 100);
    widget::MwLabel label(0, 0, 200, 50);
    label.set_label("file");
    win.end();
    // The timer writes its count-down through this global pointer. Here it points to a label on
    // the stack, so it is set back to null before the label goes.
    function::_LabelMeasure = &label;
    // In state 6 the text is 29 minus the time the tick finds, from 16 ("13s") to 29 ("00s"). In
    // state 8 it is 65 minus that time, from 36 ("29s") to 65 ("00s"). Outside these ranges, or in
    // another state, the label must stay untouched.
    struct Case {
      int t, state;
      const char* text;
    } cases[] = {{16, 6, "13s"}, {29, 6, "00s"}, {22, 6, "07s"}, {36, 8, "29s"}, {65, 8, "00s"},
                 {50, 8, "15s"}, {15, 6, "file"}, {30, 6, "file"}, {35, 8, "file"}, {20, 7, "file"}};
    for (const Case& c : cases) {
      // Put back before each case, so that "file" afterwards proves the tick wrote nothing, and
      // not that the case before left its text.
      label.set_label("file");
      function::time = c.t;
      SD::_m_iState = c.state;
      SD::_Timer(nullptr);
      Fl::remove_timeout(SD::_Timer, nullptr);
      EXPECT_STREQ(label.label(), c.text) << "t " << c.t << " state " << c.state;
    }
    function::_LabelMeasure = nullptr;
    // Pads to two digits, which keeps the count-down text at the same length below ten.
    EXPECT_EQ(function::MyToString(7), "07");
    EXPECT_EQ(function::MyToString(29), "29");
  });
}

// ---- Scan, card and stages ---------------------------------------------------

TEST_F(SampleDemoTest, ScanChecksThenAsksTheScannerForACartridge) {
  InChild([this] {
    Begin();
    Fl_Double_Window win(0, 0, 100, 100);
    Fl_Button button(0, 0, 10, 10);
    win.end();
    // With either the button or the window missing, the callback must return before it touches the
    // scanner or the state.
    SD::SampleDemoScanCardBarCodeCB(nullptr, &win);
    SD::SampleDemoScanCardBarCodeCB(&button, nullptr);
    quvo_test::WaitFor([] { return false; }, 30);
    EXPECT_EQ(rec_->Joined(), "");
    // Any state other than 0 will do: it shows that a refusal puts the demonstration back to idle.
    SD::_m_iState = 5;
    Sample()->SetNumericalNodeValue<int>("AnalogModeErr", 1);
    SD::SampleDemoScanCardBarCodeCB(&button, &win);
    ASSERT_EQ(hook_.boxes().size(), 1u);
    EXPECT_EQ(hook_.boxes()[0].text, Tr("AnalogModeErr"));
    EXPECT_EQ(hook_.boxes()[0].kind, 3);
    EXPECT_EQ(SD::_m_iState, 0);
    // The first reason is cleared before the second is set, so the second box can come only from
    // the card.
    Sample()->SetNumericalNodeValue<int>("AnalogModeErr", 0);
    Sample()->SetNumericalNodeValue<int>("CardInsert", 1);
    hook_.Clear();
    SD::SampleDemoScanCardBarCodeCB(&button, &win);
    ASSERT_EQ(hook_.boxes().size(), 1u);
    EXPECT_EQ(hook_.boxes()[0].text, Tr("InsertCardLater"));
    EXPECT_EQ(hook_.boxes()[0].kind, 2);
    quvo_test::WaitFor([] { return false; }, 30);
    // No scan request; each refusal ends the one an earlier press left.
    EXPECT_EQ(rec_->Joined(), "228{00 00}, 228{00 00}");
    Sample()->SetNumericalNodeValue<int>("CardInsert", 0);
    hook_.Clear();
    rec_->Clear();
    SD::SampleDemoScanCardBarCodeCB(&button, &win);
    EXPECT_TRUE(hook_.boxes().empty());
    quvo_test::WaitFor([] { return false; }, 30);
    // The first byte is the requester, 0A for 10, and the second the kind of scan, 1, as the next
    // test reads them back from the scanner. The 00 00 of a refusal clears both.
    EXPECT_EQ(rec_->Joined(), "228{0A 01}");
  });
}

// A refused Scan Card ends the scan an earlier one left with the scanner: the
// box runs the GUI loop until it is answered, and a card read while it is up,
// or after it, must not move the demonstration on to its insert screen.
// Played on the serial scanner, whose own rules take a card for requester 10
// whatever it holds.
TEST_F(SampleDemoTest, EveryRefusalEndsTheArmedScan) {
  InChild([this] {
    Begin();
    quvo_test::StartBusAndDevices();
    quvo_test::ScannerLine scanner;
    ASSERT_NO_FATAL_FAILURE(scanner.Open(root_));
    // A recorder of its own, because the fixture's does not keep the scanner's answers, 233 and
    // 246.
    quvo_test::MessageRecorder rec({50, 228, 233, 246});
    Fl_Double_Window win(0, 0, 100, 100);
    Fl_Button button(0, 0, 10, 10);
    win.end();
    // The message that loads the insert screen, written as the recorder prints it, with the path
    // in hex. It can be searched for in the joined record.
    const std::string insert = "50{" + quvo_test::TextHex(kDir + "InsertDemo.xml") + "}";
    auto press = [&] { SD::SampleDemoScanCardBarCodeCB(&button, &win); };
    // The scanner's answer to one card read: taken (233) or refused (246).
    auto read = [&] {
      // Counts both answers before the read and waits for one more, so an earlier answer cannot
      // pass for the answer to this card.
      const int before = rec.Count(233) + rec.Count(246);
      EXPECT_TRUE(scanner.Type(quvo_test::LongCard(1)));
      EXPECT_TRUE(quvo_test::WaitFor([&] { return rec.Count(233) + rec.Count(246) > before; }));
    };
    // Looks for either trace of an accepted card: the scanner's 233, or the insert screen being
    // loaded.
    auto took = [&] { return rec.Count(233) > 0 || rec.Joined().find(insert) != std::string::npos; };
    struct Case {
      const char* node;
      const char* id;
      int kind;
    };
    for (const Case& c : {Case{"AnalogModeErr", "AnalogModeErr", 3}, Case{"CardInsert", "InsertCardLater", 2}}) {
      SCOPED_TRACE(c.id);
      // A Scan Card that passes leaves the scanner waiting for a card.
      press();
      ASSERT_TRUE(quvo_test::WaitFor([&] { return scanner.Kind() == 1; }));
      ASSERT_EQ(scanner.module()->GetRequester(), 10);
      // Drops the messages of the press that passed, so the counts below belong to the refusal
      // alone.
      rec.Clear();
      hook_.Clear();
      Sample()->SetNumericalNodeValue<int>(c.node, 1);
      bool ended = false;
      // No state has this value, so if the box never came up the check for 0 fails.
      int stateUnderBox = -1;
      // Runs while the box is up. It waits first until the scan has ended and only then reads a
      // card; the other way round, the card could meet a scanner that is still armed. The dispatch
      // afterwards lets a wrongly accepted card change the state before the state is noted.
      hook_.WhileUp([&](const quvo_test::BoxHook::Record&) {
        ended = quvo_test::WaitFor([&] { return scanner.Kind() == 0; }, 2000);
        read();
        YOZ::CYozMessageCenter::DispatchPending();
        stateUnderBox = SD::_m_iState;
      });
      press();
      // The callback refers to locals of this pass of the loop, so it is taken off before they go
      // out of scope.
      hook_.WhileUp(nullptr);
      ASSERT_EQ(hook_.boxes().size(), 1u);
      EXPECT_EQ(hook_.boxes()[0].text, Tr(c.id));
      EXPECT_EQ(hook_.boxes()[0].kind, c.kind);
      EXPECT_TRUE(ended) << "the scan still armed under the box: " << rec.Joined();
      EXPECT_EQ(stateUnderBox, 0);
      EXPECT_FALSE(took()) << "a card read under the box: " << rec.Joined();
      // Nor afterwards, not even once the reason has gone.
      read();
      // The reason is removed between the two reads. The second read would pass if the refusal had
      // only blocked the scan for the time being instead of ending it.
      Sample()->SetNumericalNodeValue<int>(c.node, 0);
      read();
      quvo_test::WaitFor([] { return false; }, 30);
      EXPECT_EQ(SD::_m_iState, 0);
      EXPECT_FALSE(took()) << rec.Joined();
      // Three reads and three refusals: one under the box, one after it with the reason still
      // standing, one after the reason has gone.
      EXPECT_EQ(rec.Count(246), 3) << rec.Joined();
    }
    // A Scan Card that passes takes the next card.
    rec.Clear();
    // The counterpart to the refusals: the same kind of card, read after a press that passes,
    // takes the state to 2. Without it, the checks above would also hold for a scanner that never
    // accepts anything.
    press();
    ASSERT_TRUE(quvo_test::WaitFor([&] { return scanner.Kind() == 1; }));
    read();
    EXPECT_TRUE(quvo_test::WaitFor([&] { return SD::_m_iState == 2; }));
    EXPECT_TRUE(quvo_test::WaitFor([&] { return rec.Joined().find(insert) != std::string::npos; })) << rec.Joined();
    scanner.Detach();
    // Lets the device finish its queued tasks and messages, for up to two seconds, before the
    // child ends.
    quvo_test::WaitFor([] { return _fd_device->CheckTaskEmpty() && _fd_device->CheckMessageTaskEmpty(); }, 2000);
  });
}

TEST_F(SampleDemoTest, CardOnlyCountsAfterTheBarcodeAndSkipsAnEmptyPatientScreen) {
  InChild([this] {
    Begin();
    Send(72);
    EXPECT_EQ(SD::_m_iState, 0);
    EXPECT_EQ(rec_->Joined(), "") << "a card without a scan changes nothing";
    // The accepted barcode makes the difference: the same 72 that was ignored in state 0 starts
    // the run from state 2.
    Send(233);
    EXPECT_EQ(SD::_m_iState, 2);
    EXPECT_EQ(Shown(), kDir + "InsertDemo.xml");
    Show();
    quvo_test::SaveScreenshot("demo_insert");
    rec_->Clear();
    Send(72);
    // No patient field switched on: the absorbing screen at once.
    EXPECT_EQ(SD::_m_iState, 4);
    EXPECT_TRUE(function::PatientInfoDisplayingOff);
    EXPECT_EQ(Shown(), kDir + "SampleDemoCalAbsorbing.xml");
    EXPECT_NE(Fl::has_timeout(SD::_Timer, nullptr), 0);
    EXPECT_EQ(rec_->Count(162), 1);
    Show();
    quvo_test::SaveScreenshot("demo_absorbing");
    // From here the loop makes the ticks. With the real timer still armed, time spent on the
    // screenshots could add ticks of its own.
    Fl::remove_timeout(SD::_Timer, nullptr);
    // Without the patient screen: absorbing, calibrating, count-down from 13s,
    // sampling, count-down from 29s, result.
    std::vector<std::string> screens;
    std::vector<std::string> labels;
    // The last pass finds 66 and leaves 67, so the tick that brings the result is included.
    while (function::time <= 66) {
      Tick();
      if (screens.empty() || screens.back() != Shown()) screens.push_back(Shown());
      // The time is read after the tick. 17 means that the tick found 16 and wrote the first
      // count-down text, 29 - 16 = 13; 37 means that it found 36 and wrote 65 - 36 = 29.
      if (function::time == 17 || function::time == 37) {
        Show();
        labels.push_back(function::_LabelMeasure ? function::_LabelMeasure->label() : "<none>");
        quvo_test::SaveScreenshot(function::time == 17 ? "demo_calibrate_over" : "demo_measure");
      }
    }
    const std::vector<std::string> want = {kDir + "SampleDemoCalAbsorbing.xml", kDir + "SampleDemoCalibrating.xml",
                                           kDir + "SampleDemoCalibrateOver.xml", kDir + "SampleDemoSampling.xml",
                                           kDir + "SampleDemoMeasure.xml", kDir + "SampleDemoResult.xml"};
    EXPECT_EQ(screens, want);
    EXPECT_EQ(labels, (std::vector<std::string>{"13s", "29s"}));
    EXPECT_EQ(Stages(), (std::vector<int>{74, 75, 76, 77, 79}));
    EXPECT_EQ(SD::_m_iState, 10);
    EXPECT_EQ(rec_->Count(163), 1);
    EXPECT_EQ(rec_->Count(254), 1);
    EXPECT_EQ(Fl::has_timeout(SD::_Timer, nullptr), 0) << "the result screen stops the timer";
    Show();
    quvo_test::SaveScreenshot("demo_result");
  });
}

TEST_F(SampleDemoTest, NeverConfirmingThePatientScreenFollowsTheStagesOnItsLabel) {
  InChild([this] {
    // Every patient field is switched on, so the card leads to the patient screen and state 3
    // instead of the absorbing screen and state 4.
    Begin({"*"});
    CardIn();
    EXPECT_EQ(SD::_m_iState, 3);
    EXPECT_EQ(Shown(), kDir + "InputPatientInfoDemo.xml");
    EXPECT_FALSE(function::PatientInfoDisplayingOff);
    quvo_test::SaveScreenshot("demo_patient");
    std::vector<std::string> labels;
    while (function::time <= 66 && Shown() == kDir + "InputPatientInfoDemo.xml") {
      Tick();
      // The tick may have brought the result screen. Leaving here keeps that screen's last child
      // from being read as a stage label.
      if (Shown() != kDir + "InputPatientInfoDemo.xml") break;
      const std::string l = StageLabel();
      // Only changes are kept, so four entries cover the whole run. The first is empty because no
      // stage has begun.
      if (labels.empty() || labels.back() != l) labels.push_back(l);
      if (function::time == 40) {
        Show();
        quvo_test::SaveScreenshot("demo_patient_measuring");
      }
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"", Tr("Calibrating"), Tr("Sampling"), Tr("Measuring")}));
    EXPECT_EQ(Shown(), kDir + "SampleDemoResult.xml");
    // The patient screen gives way only at the last tick, the one that finds 66.
    EXPECT_EQ(function::time, 67);
    EXPECT_TRUE(function::PatientInfoDisplayingOff);
  });
}

TEST_F(SampleDemoTest, ConfirmingAtTwentyShowsTheCalibrateOverBarAdvanced) {
  InChild([this] {
    Begin({"*"});
    CardIn();
    TickTo(20);
    ASSERT_EQ(SD::_m_iState, 6);
    ASSERT_EQ(Shown(), kDir + "InputPatientInfoDemo.xml");
    // Child 2 is the confirm button on the patient screen. After the callback the same index means
    // the progress bar of the screen just loaded, so the window is read afresh below.
    Fl_Widget* confirm = window::win->child(2);
    SD::SampleDemoConfirmInfoCB(confirm, window::win);
    EXPECT_EQ(Shown(), kDir + "SampleDemoCalibrateOver.xml");
    ASSERT_GT(window::win->children(), 3);
    QuvoProgress* bar = dynamic_cast<QuvoProgress*>(window::win->child(2));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(function::_LabelMeasure, nullptr);
    EXPECT_EQ(function::_LabelMeasure, window::win->child(3));
    const float max = bar->maximum();
    // The bar must not start from empty when the stage is already under way. At 20 it stands at
    // 4/13.5 of its length, 29.6 for a maximum of 100; 4 is also the number of ticks since the
    // first count-down text, at 16.
    EXPECT_NEAR(bar->value(), 4.0f / 13.5f * max, 0.01f);
    // For a maximum of 100 the velocity is about 6.9.
    EXPECT_NEAR(bar->Get_Velocity(), max / 14.5f, 0.001f);
    EXPECT_TRUE(bar->Get_drawmode());
    // This tick finds 20, so the label reads 29 - 20 = 09.
    Tick();
    EXPECT_STREQ(function::_LabelMeasure->label(), "09s") << "the next tick's count-down";
    Show();
    quvo_test::SaveScreenshot("demo_confirm_at_20");
  });
}

TEST_F(SampleDemoTest, CancelInTheMeasureCountDownGoesHomeForGood) {
  InChild([this] {
    Begin();
    CardIn();
    // The tick that finds 35 posts 77 and opens the measure screen, so at 40 the second count-down
    // is running.
    TickTo(40);
    ASSERT_EQ(SD::_m_iState, 8);
    ASSERT_EQ(Shown(), kDir + "SampleDemoMeasure.xml");
    // The ticks by hand leave no timeout pending. One is armed here because the check that cancel
    // removed it would otherwise pass with nothing to remove.
    Fl::add_timeout(1.0, SD::_Timer, nullptr);  // as it stands in a real run
    rec_->Clear();
    Fl_Widget* cancel = window::win->child(4);
    SD::DemoLoadMainUICB(cancel, window::win);
    quvo_test::WaitFor([] { return false; }, 30);
    EXPECT_EQ(SD::_m_iState, 0);
    EXPECT_EQ(Shown(), kDir + "MainUIDemo.xml");
    EXPECT_EQ(Fl::has_timeout(SD::_Timer, nullptr), 0);
    EXPECT_EQ(rec_->Count(172), 1);
    ASSERT_EQ(rec_->Count(160), 1);
    // The status is also the last message that cancel posts, so it is taken from the end of the
    // record.
    const std::string status = rec_->Messages().back().payload;
    // The payload carries its terminating zero byte. It is added as a one-character string, since
    // appending a literal would stop at the zero.
    EXPECT_EQ(status, Tr("CalibrationRemainTimes") + ":100 " + Tr("CalibrationRemainDay") + ":20" + std::string(1, '\0'));
    // Even a tick that somehow came changes nothing: no result follows.
    TickTo(67);
    // The ticks went past 66, where a running demonstration posts 79. In state 0 the time still
    // advances, which ends the loop, but no stage is posted.
    EXPECT_EQ(Shown(), kDir + "MainUIDemo.xml");
    EXPECT_EQ(rec_->Count(79), 0);
    EXPECT_EQ(rec_->Count(254), 0);
    Show();
    quvo_test::SaveScreenshot("demo_main");
  });
}

TEST_F(SampleDemoTest, LogInPostsTheFixedCalibrationStatus) {
  // Logging in gives the same fixed status text as going home after a cancel, again with the zero
  // byte, and here it is the first message.
  InChild([this] {
    Begin();
    Send(73);
    EXPECT_EQ(SD::_m_iState, 0);
    ASSERT_EQ(rec_->Count(160), 1);
    EXPECT_EQ(rec_->Messages()[0].payload,
              Tr("CalibrationRemainTimes") + ":100 " + Tr("CalibrationRemainDay") + ":20" + std::string(1, '\0'));
  });
}

TEST_F(SampleDemoTest, ANewRunRestartsTheTimerAtZero) {
  InChild([this] {
    Begin();
    Send(233);
    Send(72);
    // Waits for two real ticks, so that the time has visibly moved before the second run starts.
    // CardIn() is not used because it removes the timer.
    ASSERT_TRUE(quvo_test::WaitFor(
        [] {
          Fl::wait(0.01);
          return function::time >= 2;
        },
        5000));
    Send(233);
    Send(72);
    // The second card sets the time back to 0 instead of carrying on from 2, and the state is that
    // of a run just begun.
    EXPECT_EQ(function::time, 0);
    EXPECT_EQ(SD::_m_iState, 4);
    Fl::remove_timeout(SD::_Timer, nullptr);
  });
}

// ---- Result lists ------------------------------------------------------------

TEST_F(SampleDemoTest, ResultListsShowTheDocumentsValuesInTheCurrentUnits) {
  InChild([this] {
    Begin();
    // The result screen is loaded directly, without a run, in the state a finished run has.
    SD::_m_iState = 10;
    SD::_LoadResultUI();
    Show();
    quvo_test::SaveScreenshot("demo_result_lists");
    const auto measured = Rows(ResultList(0));
    const auto calculated = Rows(ResultList(1));
    const auto calibration = Rows(ResultList(2));
    // Cl code 2: "xxx" unconverted, its limits converted; pCO2 code 8: the arrow.
    EXPECT_TRUE(Has(measured, "@c" + Tr("Cl") + "\t@cxxx\t@c" + UnitTranslate::DisplayCurUnit("Cl") + "\t@c[" +
                                  UnitTranslate::unit_tr("Cl", "105") + "-" + UnitTranslate::unit_tr("Cl", "122") + "]\t"))
        << testing::PrintToString(measured);
    // A row is name, value, unit and range, separated by tabs, with the browser's @c centring each
    // cell. The arrow is part of the value cell, and the value and both limits are converted
    // separately.
    EXPECT_TRUE(Has(measured, "@c" + Tr("pCO2") + "\t@c" + UnitTranslate::unit_tr("pCO2", "33.1") + kDown + "\t@cmmHg\t@c[" +
                                  UnitTranslate::unit_tr("pCO2", "35") + "-" + UnitTranslate::unit_tr("pCO2", "45") + "]\t"));
    // Tests the start of the row, so a row for the parameter would be found whatever value it
    // showed.
    EXPECT_FALSE(Begins(measured, "@c" + Tr("BUN") + "\t")) << "code 1: no row";
    EXPECT_EQ(measured.size(), 12u);
    EXPECT_TRUE(Has(calculated, "@c" + Tr("AnGap") + "\t@cxxx\t@c" + UnitTranslate::DisplayCurUnit("AnGap") + "\t"));
    EXPECT_FALSE(Begins(calculated, "@c" + Tr("RIT") + "\t")) << "Lock 1: no row";
    EXPECT_EQ(calculated.size(), 23u);
    EXPECT_TRUE(Has(calibration, "@c" + Tr("Cre") + "\t@c" + Tr("Fail") + "\t"));
    EXPECT_FALSE(Begins(calibration, "@c" + Tr("BUN") + "\t"));
    EXPECT_EQ(calibration.size(), 12u);
    EXPECT_EQ(rec_->Count(163), 1);
    EXPECT_EQ(rec_->Count(254), 1);

    // The display unit changes: the next demonstration shows kPa.
    ASSERT_TRUE(Settings()->SetCurOptIndex("Unit|pCO2", 1));
    // The lists are filled again from the same document. The value and the limits must follow the
    // new unit, and rows in the old one must not remain.
    SD::_LoadResultUI();
    const auto again = Rows(ResultList(0));
    const std::string kpa = UnitTranslate::unit_tr("pCO2", "33.1");
    // Makes sure the unit change took effect: 33.1 mmHg is about 4.41 kPa. Without this, the next
    // check could compare two unconverted values.
    EXPECT_NE(kpa, "33.1");
    EXPECT_TRUE(Begins(again, "@c" + Tr("pCO2") + "\t@c" + kpa + kDown + "\t@ckPa\t@c[" +
                                  UnitTranslate::unit_tr("pCO2", "35") + "-"))
        << testing::PrintToString(again);
  });
}

TEST_F(SampleDemoTest, AResultScreenWithoutAListIsLeftUnfilledAndTheBoardUntold) {
  InChild([this] {
    // The screen file is changed before Begin() and before anything loads it.
    std::string screen = root_.Read(kDir + "SampleDemoResult.xml");
    const size_t at = screen.find("<SampleDemoCalibrationList");
    ASSERT_NE(at, std::string::npos);
    // Cuts from the start of the tag to the end of its "/>"; the 2 covers those two characters.
    // The other two lists stay in the screen.
    screen.erase(at, screen.find("/>", at) + 2 - at);
    root_.Write(kDir + "SampleDemoResult.xml", screen);
    Begin();
    SD::_LoadResultUI();
    EXPECT_EQ(Shown(), kDir + "SampleDemoResult.xml");
    // The two lists that are still there stay empty as well: the lists are filled all together or
    // not at all.
    EXPECT_TRUE(Rows(ResultList(0)).empty());
    EXPECT_TRUE(Rows(ResultList(1)).empty());
    quvo_test::WaitFor([] { return false; }, 30);
    // Both messages go with a filled result, once each in the test before, so neither may appear
    // here.
    EXPECT_EQ(rec_->Count(163), 0);
    EXPECT_EQ(rec_->Count(254), 0);
  });
}

TEST_F(SampleDemoTest, LiveListShowsTheNamesWithoutValues) {
  InChild([this] {
    Begin();
    // Set, together with state 9, before the live screen is loaded without a run.
    function::Measuring_ReturnResult = 0;
    SD::_m_iState = 9;
    SD::_LoadMeasuringUI();
    EXPECT_EQ(Shown(), kDir + "SampleDemoMeasuring.xml");
    // Built in its own face, which the screens after it do not inherit (a
    // run left there would give the next patient tab another layout).
    auto* fonts = YOZ::CYozSingleton<YOZ::CFontManager>::Instance();
    // The default font is compared after the load, so a font changed for building this screen must
    // have been put back by then.
    EXPECT_EQ(fonts->GetDefaultFont(), fonts->GetFont(YOZ::FONT_YAHEI));
    // The live screen keeps its two lists side by side in one group, child 2 of the window.
    Fl_Group* group = dynamic_cast<Fl_Group*>(window::win->child(2));
    ASSERT_NE(group, nullptr);
    const auto left = Rows(dynamic_cast<widget::QuvoMwBrowser*>(group->child(0)));
    const auto right = Rows(dynamic_cast<widget::QuvoMwBrowser*>(group->child(1)));
    // BUN (Lock 1) is left out: 12 rows, alternating sides.
    EXPECT_EQ(left.size(), 6u);
    EXPECT_EQ(right.size(), 6u);
    ASSERT_FALSE(left.empty());
    // The name is filled in, while the value and unit cells hold only format codes. pH is first on
    // the left and pO2 first on the right, so the parameters go to the two sides in turn.
    EXPECT_EQ(left[0], "@c" + Tr("pH") + "\t@c@i@.\t@c\t");
    EXPECT_EQ(right[0], "@c" + Tr("pO2") + "\t@c@i@.\t@c\t");
    // Loaded again: the rows stay, none is added.
    SD::_LoadMeasuringUI();
    // Reads through the group found before the second load, so this relies on that load leaving
    // the group in place. Six rows, not twelve, show that the names were not added again.
    EXPECT_EQ(Rows(dynamic_cast<widget::QuvoMwBrowser*>(group->child(0))).size(), 6u);
  });
}

}  // namespace
