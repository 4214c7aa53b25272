// The print queue: tasks queued through the printer interface reach the
// current printer device in order, the queue is thrown away on a not-connected
// or paper-short printer or after a failed print, and every pass ends with 276.
// The printers are test devices; each case holds the printer thread at its
// first status read until every task of the case is queued, so the whole case
// is one pass.
#include <gtest/gtest.h>

#include <vector>

#include "BusRecorder.h"
#include "PrinterManager.h"
#include "TestPrinter.h"
#include "YozMessageId.h"

namespace {

using quvo_test::MessageRecorder;
using quvo_test::TestPrinter;
using quvo_test::WaitFor;
using Strings = std::vector<std::string>;

const int kFinished = YOZ::MSG_PRINT_FINISHED;
const int kFailed = YOZ::MSG_PRINT_ERROR;

// What the manager's first pass posted, before any case queued anything.
Strings g_startLog;

class QueueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    quvo_test::StartBus();
    static bool started = false;
    if (started) return;
    started = true;
    // Subscribed before the manager exists, to see its first pass.
    MessageRecorder start({kFinished, kFailed});
    quvo_test::StartTestPrinters();
    ASSERT_TRUE(WaitFor([&] { return start.Count(kFinished) >= 1; }));
    g_startLog = start.Log();
  }
  void SetUp() override {
    printers_ = quvo_test::StartTestPrinters();
    MxPrinterSetType(0);
    printers_.thermal->Reset();
    printers_.usb->Reset();
  }
  void TearDown() override {
    printers_.thermal->Release();
    printers_.usb->Release();
    // Leaves the queue empty and the thread idle for the next case.
    EXPECT_TRUE(WaitFor([] { return MxCheckTaskEmpty(); }));
  }

  // Holds the pass at its first status read, queues the tasks ("R:text" a
  // render task, "P" a print task), releases the pass and waits for its 276.
  void RunPass(TestPrinter* printer, const Strings& tasks) {
    printer->HoldNextStatus();
    for (const std::string& t : tasks) {
      if (t == "P")
        ASSERT_EQ(MxPrinterPrintReport(), 1);
      else
        ASSERT_EQ(MxPrinterCreatReport(t.substr(2).c_str()), 1);
    }
    ASSERT_TRUE(printer->WaitHeld());
    printer->Release();
    ASSERT_TRUE(WaitFinished()) << "no 276";
    EXPECT_TRUE(MxCheckTaskEmpty());
  }

  // 277 comes before the 276 of its pass: both are in once 276 is.
  bool WaitFinished() {
    return WaitFor([&] { return recorder_.Count(kFinished) >= 1; });
  }

  quvo_test::TestPrinters printers_{nullptr, nullptr};
  MessageRecorder recorder_{kFinished, kFailed};
};

TEST_F(QueueTest, FirstPassAtStartPostsFinished) {
  EXPECT_EQ(g_startLog, Strings({"276"}));
}

TEST_F(QueueTest, TasksReachTheDeviceInOrder) {
  RunPass(printers_.thermal, {"R:first", "P", "R:second", "R:third", "P"});
  EXPECT_EQ(printers_.thermal->Received(),
            Strings({"render:first", "print", "render:second", "render:third", "print"}));
  EXPECT_EQ(recorder_.Log(), Strings({"276"}));
  EXPECT_TRUE(printers_.usb->Received().empty());
}

// What the pass posted: "276", or "277 " and the text id of the box.
Strings Posted(const MessageRecorder& recorder) {
  Strings out;
  const std::vector<int> ids = recorder.Ids();
  const Strings payloads = recorder.Payloads();
  for (size_t i = 0; i < ids.size(); ++i) {
    std::string text = std::to_string(ids[i]);
    const std::string& p = payloads[i];
    if (!p.empty()) text += " " + p.substr(0, p.find('\0'));
    out.push_back(text);
  }
  return out;
}

// Whatever the queue drops was asked for by an operator: each drop posts 277
// with the reason's text id, once per pass; only status words 1 and 2 throw
// the queue away, the device fails the print itself otherwise.
TEST_F(QueueTest, WhatIsDroppedIsReported) {
  struct Row {
    const char* name;
    std::vector<int> statuses;  // the device's status reads in turn, then 0
    std::vector<int> prints;    // its print results in turn, then 1
    Strings tasks;
    Strings received;
    Strings posted;
  };
  const std::vector<Row> rows = {
      {"not connected at the pass start", {1}, {}, {"R:a", "P", "R:b", "P"}, {}, {"277 PrtUnconnect", "276"}},
      {"paper short at the pass start", {2}, {}, {"R:a", "P"}, {}, {"277 PrtShortPaper", "276"}},
      {"paper runs out after a good print", {0, 0, 2}, {1}, {"R:a", "P", "R:b", "P", "R:c", "P"},
       {"render:a", "print"}, {"277 PrtShortPaper", "276"}},
      {"paper short during a print", {}, {1, -1}, {"R:a", "P", "R:b", "P", "R:c", "P"},
       {"render:a", "print", "render:b", "print"}, {"277 PrtShortPaper", "276"}},
      {"a printer that does not answer", {}, {-2}, {"R:a", "P", "R:b", "P"}, {"render:a", "print"},
       {"277 PrtUnconnect", "276"}},
      {"a job the print service did not take", {}, {-3}, {"R:a", "P", "R:b", "P"}, {"render:a", "print"},
       {"277 PrtUnconnect", "276"}},
      {"several bits keep the queue", {6, 3, 10, 4}, {}, {"R:a", "P", "R:b", "P"},
       {"render:a", "print", "render:b", "print"}, {"276"}},
      {"paper short after a failed print is not reported twice", {0, 0, 0, 0, 2}, {1, -1},
       {"R:a", "P", "R:b", "P", "R:c"}, {"render:a", "print", "render:b", "print"}, {"277 PrtShortPaper", "276"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    printers_.thermal->Reset();
    recorder_.Clear();
    if (!r.statuses.empty()) printers_.thermal->ScriptStatus(r.statuses);
    if (!r.prints.empty()) printers_.thermal->ScriptPrints(r.prints);
    RunPass(printers_.thermal, r.tasks);
    EXPECT_EQ(printers_.thermal->Received(), r.received);
    EXPECT_EQ(Posted(recorder_), r.posted);
  }
}

TEST_F(QueueTest, EmptyOrNullTextQueuesNothing) {
  EXPECT_EQ(MxPrinterCreatReport(""), 0);
  EXPECT_EQ(MxPrinterCreatReport(nullptr), 0);
  EXPECT_EQ(MxPrinterReport(""), 0);
  EXPECT_TRUE(MxCheckTaskEmpty());
}

TEST_F(QueueTest, TextBeginningWithAllIsAPrintCommand) {
  RunPass(printers_.thermal, {"R:ALL of it", "R:ALLOY", "R:AL", "P"});
  EXPECT_EQ(printers_.thermal->Received(), Strings({"print", "print", "render:AL", "print"}));
}

TEST_F(QueueTest, ReportIsTheSameAsCreatReport) {
  printers_.thermal->HoldNextStatus();
  EXPECT_EQ(MxPrinterReport("text"), 1);
  EXPECT_EQ(MxPrinterReport("ALL"), 1);
  ASSERT_TRUE(printers_.thermal->WaitHeld());
  printers_.thermal->Release();
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(printers_.thermal->Received(), Strings({"render:text", "print"}));
}

TEST_F(QueueTest, TaskTextIsACopy) {
  char text[] = "report one";
  printers_.thermal->HoldNextStatus();
  ASSERT_EQ(MxPrinterCreatReport(text), 1);
  text[7] = 'X';
  ASSERT_TRUE(printers_.thermal->WaitHeld());
  printers_.thermal->Release();
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(printers_.thermal->Received(), Strings({"render:report one"}));
}

TEST_F(QueueTest, QueueEmptyWhileTheLastPrintRuns) {
  printers_.thermal->HoldNextStatus();
  printers_.thermal->HoldNextPrint();
  ASSERT_EQ(MxPrinterCreatReport("a"), 1);
  ASSERT_EQ(MxPrinterPrintReport(), 1);
  ASSERT_TRUE(printers_.thermal->WaitHeld());
  EXPECT_FALSE(MxCheckTaskEmpty());
  printers_.thermal->Release();
  ASSERT_TRUE(printers_.thermal->WaitHeld());
  EXPECT_TRUE(MxCheckTaskEmpty()) << "a task being carried out has left the queue";
  EXPECT_EQ(recorder_.Count(kFinished), 0);
  printers_.thermal->Release();
  ASSERT_TRUE(WaitFinished());
}

TEST_F(QueueTest, QueueNotEmptyWhileTasksWait) {
  printers_.thermal->HoldNextStatus();
  ASSERT_EQ(MxPrinterCreatReport("a"), 1);
  ASSERT_TRUE(printers_.thermal->WaitHeld());
  ASSERT_EQ(MxPrinterPrintReport(), 1);
  EXPECT_FALSE(MxCheckTaskEmpty());
  printers_.thermal->Release();
  ASSERT_TRUE(WaitFinished());
  EXPECT_TRUE(MxCheckTaskEmpty());
}

TEST_F(QueueTest, PrinterType) {
  printers_.thermal->SetStatus(4);
  printers_.usb->SetStatus(2);
  EXPECT_EQ(MxPrinterGetType(), 0);
  EXPECT_EQ(MxPrinterGetStatus(), 4);
  MxPrinterSetType(1);
  EXPECT_EQ(MxPrinterGetType(), 1);
  EXPECT_EQ(MxPrinterGetStatus(), 2);
  for (int other : {2, -1, 7}) {
    MxPrinterSetType(other);
    EXPECT_EQ(MxPrinterGetType(), 1) << other;
    EXPECT_EQ(MxPrinterGetStatus(), 2) << other;
  }
  printers_.usb->SetStatus(0);
  RunPass(printers_.usb, {"R:to usb", "P"});
  EXPECT_EQ(printers_.usb->Received(), Strings({"render:to usb", "print"}));
  EXPECT_TRUE(printers_.thermal->Received().empty());
  MxPrinterSetType(0);
  EXPECT_EQ(MxPrinterGetType(), 0);
  EXPECT_EQ(MxPrinterGetStatus(), 4);
}

TEST_F(QueueTest, ThermalQueryWithoutAThermalPort) { EXPECT_EQ(ThermoPrinterQueryStatus(), -1); }

TEST_F(QueueTest, EachPassEndsWithFinished) {
  for (int pass = 0; pass < 3; ++pass) {
    recorder_.Clear();
    RunPass(printers_.thermal, {"R:x", "P"});
    EXPECT_EQ(recorder_.Log(), Strings({"276"})) << pass;
  }
  EXPECT_EQ(printers_.thermal->Received().size(), 6u);
}

}  // namespace
