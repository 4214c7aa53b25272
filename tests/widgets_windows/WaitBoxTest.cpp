/*
 * Tests the life of a waiting box from its creation to the close that a bus message or the
 * time-out brings about. A test opens the box, sends a closing message and turns the FLTK loop
 * until the close callback has counted; a BoxHook records the result boxes shown on the way. The
 * text sent with a success or failure is a string id, which the result box shows translated from a
 * small language file written once for the suite. Boxes delete themselves, so a test must not
 * touch one after its close.
 */
#include <gtest/gtest.h>

#include <FL/Fl.H>

#include <thread>

#include "BoxHook.h"
#include "CLanguageManager.h"
#include "NetConfig.h"
#include "NetworkHooks.h"
#include "PointerDriver.h"
#include "Screenshot.h"
#include "TempRoot.h"
#include "WaitingWidget.h"
#include "WinTestSupport.h"

namespace {

using namespace YOZ::msgid;

int g_closed = 0;
void CountClose() { ++g_closed; }

// Wait boxes delete themselves; this tells whether one is still among the
// toolkit's windows.
bool IsOpen(const WaitingWidget* box) {
  // Compares addresses without following the pointer, so it can be asked about a box that is
  // already deleted.
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    if (w == box) return true;
  return false;
}

class WaitBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    wintest::SetUpProcess();
    RegisterNetworkHooks();  // the result box follows the data manager's automatic send
    // The file is written through its host path, root included, while LoadString is given the same
    // path without the root.
    const std::string lang = wintest::RootHost() + "/home/quvo/etc/WaitTest.xml";
    FILE* f = std::fopen(lang.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Language>"
        "<SendFileOK>The file was sent to the data manager</SendFileOK>"
        "<ErrorSendFile>The file could not be sent</ErrorSendFile>"
        "<WaitingTimeout>The work took too long</WaitingTimeout>"
        "<Sending>Sending, please wait...</Sending>"
        "<OK>OK</OK></Language>\n",
        f);
    std::fclose(f);
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/WaitTest.xml", "", '|'));
  }
  void SetUp() override {
    g_closed = 0;
    // The two flags start with different values. Net_Auto_Transmit is true so that a test can see
    // a success clear it, and Net_DMS_Auto_Status is false so that a result box appears unless a
    // test asks otherwise.
    NetConfig::Net_DMS_Auto_Status = false;
    NetConfig::Net_Auto_Transmit = true;
  }
  // Without an argument every pending waiting_timer goes, so a 600 s time-out armed by one test
  // cannot fire in a later one.
  void TearDown() override { Fl::remove_timeout(WaitingWidget::waiting_timer); }
};

TEST_F(WaitBoxTest, SuccessFromAWorkerThreadShowsTheTranslatedTextAndClearsTheFlags) {
  quvo_test::BoxHook hook;
  hook.ScreenshotEach("widgets_win_waitbox_result");
  auto* box = new WaitingWidget(YOZ::CLanguageManager::GetStringByID("Sending"));
  box->_close_cb = CountClose;
  box->flush();
  wintest::Pump(10);
  EXPECT_FALSE(quvo_test::SaveScreenshot("widgets_win_waitbox").empty());
  // The worker is joined before the loop runs again, so the send has to finish without any help
  // from the GUI thread. A send that waited for the box to react would hang here.
  std::thread worker([] { YOZ::CYozMessageCenter::SendText(MSG_WAIT_CLOSE_SUCCESS, "SendFileOK"); });
  worker.join();
  ASSERT_TRUE(wintest::PumpUntil([&] { return g_closed == 1; }));
  EXPECT_FALSE(IsOpen(box));
  ASSERT_EQ(hook.boxes().size(), 1u);
  EXPECT_EQ(hook.boxes()[0].text, "The file was sent to the data manager");
  // A success is recorded as kind 0; a failure and a time-out are both recorded as kind 2.
  EXPECT_EQ(hook.boxes()[0].kind, 0);
  EXPECT_FALSE(hook.boxes()[0].hasExit);
  EXPECT_FALSE(NetConfig::Net_DMS_Auto_Status);
  EXPECT_FALSE(NetConfig::Net_Auto_Transmit);
}

TEST_F(WaitBoxTest, FailureShowsTheWarningBox) {
  quvo_test::BoxHook hook;
  auto* box = new WaitingWidget("Working");
  box->_close_cb = CountClose;
  YOZ::CYozMessageCenter::SendText(MSG_WAIT_CLOSE_FAILURE, "ErrorSendFile");
  ASSERT_TRUE(wintest::PumpUntil([&] { return g_closed == 1; }));
  ASSERT_EQ(hook.boxes().size(), 1u);
  EXPECT_EQ(hook.boxes()[0].text, "The file could not be sent");
  EXPECT_EQ(hook.boxes()[0].kind, 2);
}

TEST_F(WaitBoxTest, DataManagerTransferClosesWithoutAResultBox) {
  quvo_test::BoxHook hook;
  // With this flag set the success text is not shown, yet the success still clears both flags as
  // it does when a result box appears.
  NetConfig::Net_DMS_Auto_Status = true;
  auto* box = new WaitingWidget("Working");
  box->_close_cb = CountClose;
  YOZ::CYozMessageCenter::SendText(MSG_WAIT_CLOSE_SUCCESS, "SendFileOK");
  ASSERT_TRUE(wintest::PumpUntil([&] { return g_closed == 1; }));
  EXPECT_TRUE(hook.boxes().empty());
  EXPECT_FALSE(NetConfig::Net_DMS_Auto_Status);
  EXPECT_FALSE(NetConfig::Net_Auto_Transmit);
}

TEST_F(WaitBoxTest, OnePlainCloseClosesEveryWaitBoxOnceAndLeavesTheFlags) {
  quvo_test::BoxHook hook;
  // Set to true so that a plain close, which carries no result, can be seen to leave both flags as
  // they were.
  NetConfig::Net_DMS_Auto_Status = true;
  auto* a = new WaitingWidget("First");
  auto* b = new WaitingWidget("Second");
  a->_close_cb = CountClose;
  b->_close_cb = CountClose;
  // One message reaches both boxes, as each of them listens for it, so the count must come to 2.
  YOZ::CYozMessageCenter::SendMessage(MSG_WAIT_CLOSE);
  ASSERT_TRUE(wintest::PumpUntil([&] { return g_closed == 2; }));
  // More passes after the count has reached 2 would let a repeated close show up as 3.
  wintest::Pump(10);
  EXPECT_EQ(g_closed, 2);
  EXPECT_FALSE(IsOpen(a));
  EXPECT_FALSE(IsOpen(b));
  EXPECT_TRUE(hook.boxes().empty());
  EXPECT_TRUE(NetConfig::Net_DMS_Auto_Status);
  EXPECT_TRUE(NetConfig::Net_Auto_Transmit);
}

TEST_F(WaitBoxTest, OtherMessagesAndTouchesLeaveItOpen) {
  auto* box = new WaitingWidget("Working");
  box->_close_cb = CountClose;
  YOZ::CYozMessageCenter::SendMessage(MSG_POWERSAVE_ALLOWED);
  wintest::Pump(10);
  ASSERT_TRUE(wintest::Click(400, 220));
  wintest::Pump(10);
  EXPECT_TRUE(IsOpen(box));
  EXPECT_EQ(g_closed, 0);
  // Closes the box so that it is not left open for the next test, and shows that the earlier
  // message and click did not stop it from listening.
  YOZ::CYozMessageCenter::SendMessage(MSG_WAIT_CLOSE);
  ASSERT_TRUE(wintest::PumpUntil([&] { return g_closed == 1; }));
}

TEST_F(WaitBoxTest, TimeOutTellsTheOperatorAndClosesTheBox) {
  quvo_test::BoxHook hook;
  auto* box = new WaitingWidget("Working");
  box->_close_cb = CountClose;
  // 600 s cannot run out during the test, so the expiry is played by hand: the pending timer is
  // taken away and its function called directly.
  WaitingWidget::ArmTimeout(600.0);
  EXPECT_TRUE(WaitingWidget::TimeoutArmed());
  // What the armed timer does when it expires.
  Fl::remove_timeout(WaitingWidget::waiting_timer);
  WaitingWidget::waiting_timer(nullptr);
  ASSERT_TRUE(wintest::PumpUntil([&] { return g_closed == 1; }));
  ASSERT_EQ(hook.boxes().size(), 1u);
  EXPECT_EQ(hook.boxes()[0].text, "The work took too long");
  EXPECT_EQ(hook.boxes()[0].kind, 2);
  EXPECT_FALSE(IsOpen(box));
}

TEST_F(WaitBoxTest, AnyMessageToTheBoxDisarmsTheTimeOut) {
  // OpenForWorker opens the box and arms the time-out in one call, where the other tests use the
  // constructor and ArmTimeout.
  auto* box = WaitingWidget::OpenForWorker("Working", 600.0);
  box->_close_cb = CountClose;
  EXPECT_TRUE(IsOpen(box));
  EXPECT_TRUE(WaitingWidget::TimeoutArmed());
  YOZ::CYozMessageCenter::SendMessage(MSG_WAIT_CLOSE);
  ASSERT_TRUE(wintest::PumpUntil([&] { return g_closed == 1; }));
  EXPECT_FALSE(WaitingWidget::TimeoutArmed());
}

TEST_F(WaitBoxTest, ASecondCloseWhileTheResultBoxWaitsDoesNotDeleteTheBoxTwice) {
  quvo_test::BoxHook hook;
  hook.Default(quvo_test::BoxHook::kLeave);
  auto* box = new WaitingWidget("Working");
  box->_close_cb = CountClose;
  struct Plan {
    int turns = 0;
  } plan;
  // The hook runs while the result box waits for its answer, that is, inside the handling of the
  // first close. It sends a second close and turns the loop, so that message arrives before the
  // first has finished.
  WarningWidget::SetAnswerHook(
      [](const WarningWidget::BoxRecord&, void* d) {
        ++static_cast<Plan*>(d)->turns;
        YOZ::CYozMessageCenter::SendMessage(MSG_WAIT_CLOSE);
        wintest::Pump(20);
        return 1;
      },
      &plan);
  YOZ::CYozMessageCenter::SendText(MSG_WAIT_CLOSE_SUCCESS, "SendFileOK");
  ASSERT_TRUE(wintest::PumpUntil([&] { return g_closed == 1; }));
  // Gives a second deletion or callback time to happen before the counts are checked.
  wintest::Pump(20);
  EXPECT_EQ(g_closed, 1);
  EXPECT_EQ(plan.turns, 1);
  // The hook holds the address of plan, a local variable, so it is taken out before the test
  // returns.
  WarningWidget::SetAnswerHook(nullptr, nullptr);
}

}  // namespace
