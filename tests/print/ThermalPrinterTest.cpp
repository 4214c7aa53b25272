// The thermal printer device against the printer simulator on a pty: the
// bytes it sends, the status frames it decodes, and how a print ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BusRecorder.h"
#include "HexText.h"
#include "ThermalSim.h"
#include "ThermosPrinterDevice.h"
#include "TempRoot.h"

namespace {

using device::CThermosPrinterDevice;
using thermalsim::Command;
using thermalsim::Frame;
using thermalsim::Script;
using thermalsim::ThermalSim;

// Appends byte by byte, so a 0x00 inside a command is kept where a C string literal would end at
// it, and values above 0x7F need no cast at the call.
std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += static_cast<char>(b);
  return s;
}

// One row on the wire is three command bytes followed by the row's data: 48 data bytes make 51.
std::string DotLine(const std::string& data) { return Bytes({0x1B, 0xF8, 0x30}) + data; }

// The printer's status changes while a test runs, as frames arrive, so tests wait for a status
// instead of reading it once. The status is a bit mask: 1 not connected, 2 paper short, 4 busy, 8
// the fourth condition.
class ThermalPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    quvo_test::StartBus();  // the descriptor watcher decodes the status frames
    root_.MakeDir("/tmp");
    ASSERT_TRUE(sim_.Open("/dev/ttyS4"));
  }
  // Starts the simulator and makes the device; waits for the first answer.
  void Connect(Script s = Script()) {
    // The script is set before the start and the device is made last, so the constructor's status
    // request is already answered the way the test wants.
    sim_.SetScript(s);
    sim_.Start();
    printer_.reset(new CThermosPrinterDevice());
    // Only these scripts lead to status 0 by themselves. After kSilent or kBusySilent the test
    // waits for the state it expects.
    if (s.mode == Script::kReady || s.mode == Script::kPaperOutAfter || s.mode == Script::kBusyRows ||
        s.mode == Script::kAnswerOnce) {
      ASSERT_TRUE(WaitStatus(0)) << printer_->GetStatus();
    }
    // The constructor sends six bytes. Waiting for them here keeps them from arriving after a
    // test's Clear() and showing up in its log.
    ASSERT_TRUE(sim_.WaitBytes(6, 2000));
  }
  // Compares the whole mask, not one bit: waiting for 2 does not succeed while the status is 10 (2
  // + 8).
  bool WaitStatus(int want, int ms = 3000) {
    return quvo_test::WaitFor([&] { return printer_->GetStatus() == want; }, ms);
  }
  void TearDown() override {
    // The device goes before the simulator at the other end of its port is stopped.
    printer_.reset();
    sim_.Stop();
    // The bound is static and outlives the printer, so a value set by one test would carry over
    // into the next.
    CThermosPrinterDevice::SetAnswerBoundMs(0);
  }
  // Declared first and so destroyed last, after the simulator and the device that use paths under
  // it.
  quvo_test::TempRoot root_;
  ThermalSim sim_;
  std::unique_ptr<CThermosPrinterDevice> printer_;
};

TEST_F(ThermalPrinter, ConstructionResetsAndAsksForStatus) {
  Connect();
  EXPECT_EQ(quvo_test::Hex(sim_.ByteLog()), quvo_test::Hex(Bytes({0x1C, 0xED, 0x28, 0x1C, 0xEE, 0x00})));
  EXPECT_EQ(printer_->GetStatus(), 0);
  sim_.Clear();
  // Each call returns 3, the length of its command; together they put the same six bytes on the
  // wire as the constructor.
  EXPECT_EQ(printer_->reset(), 3);
  EXPECT_EQ(printer_->query_status(), 3);
  ASSERT_TRUE(sim_.WaitBytes(6, 2000));
  EXPECT_EQ(quvo_test::Hex(sim_.ByteLog()), quvo_test::Hex(Bytes({0x1C, 0xED, 0x28, 0x1C, 0xEE, 0x00})));
}

TEST_F(ThermalPrinter, PrintsTheFileRowByRow) {
  Connect();
  std::string file;
  // 240 bytes are five full rows of 48. All values differ, so a swapped or shifted row shows, and
  // the first row holds 0x1B and 0x1C, which also open commands.
  for (int i = 0; i < 240; ++i) file += static_cast<char>(i);
  root_.Write("/tmp/report.bin", file);
  sim_.Clear();
  EXPECT_EQ(printer_->PrintReport(), 1);
  EXPECT_FALSE(root_.Exists("/tmp/report.bin"));
  // 264 is 3 for the status request, 3 for the first feed, 5 x 51 for the rows and 3 for the last
  // feed.
  ASSERT_TRUE(sim_.WaitBytes(264, 2000));
  std::string want = Bytes({0x1C, 0xEE, 0x00, 0x1C, 0xEC, 0x01});
  for (int r = 0; r < 5; ++r) want += DotLine(file.substr(static_cast<size_t>(r) * 48, 48));
  want += Bytes({0x1C, 0xEC, 0x0E});
  EXPECT_EQ(quvo_test::Hex(sim_.ByteLog()), quvo_test::Hex(want));
  ASSERT_EQ(sim_.Printouts().size(), 1u);
  EXPECT_EQ(sim_.Printouts()[0].size(), 5u);
  for (const Command& c : sim_.Commands()) EXPECT_NE(c.kind, Command::kSpeed) << "the speed is never set";
}

TEST_F(ThermalPrinter, ShortLastRowIsPadded) {
  Connect();
  // 49 bytes: one full row and a single byte that has to become a second row.
  root_.Write("/tmp/report.bin", std::string(48, '\x81') + "\x7e");
  sim_.Clear();
  EXPECT_EQ(printer_->PrintReport(), 1);
  // The feed of 14 is the last command of a print, so once it is seen all rows have been received.
  ASSERT_TRUE(sim_.WaitFor([](const std::vector<Command>& c) { return !c.empty() && c.back().kind == Command::kFeed && c.back().value == 14; }, 2000));
  auto p = sim_.Printouts();
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(p[0].size(), 2u);
  EXPECT_EQ(p[0][1], std::string("\x7e") + std::string(47, '\0'));
}

TEST_F(ThermalPrinter, NothingRenderedPrintsNothing) {
  Connect();
  sim_.Clear();
  // With no report file the print still counts as done: it asks for the status, then sends neither
  // rows nor feeds.
  EXPECT_EQ(printer_->PrintReport(), 1);
  ASSERT_TRUE(sim_.WaitBytes(3, 2000));
  EXPECT_EQ(quvo_test::Hex(sim_.ByteLog()), quvo_test::Hex(Bytes({0x1C, 0xEE, 0x00})));
}

TEST_F(ThermalPrinter, PaperShortBeforePrinting) {
  Connect(Script{Script::kSilent, 0});
  // Kind 3 with value 1 reports paper short. A valid frame also clears the not connected bit, so
  // the status is 2 and not 3.
  ASSERT_TRUE(sim_.Send(Frame(0, 3, 1)));
  ASSERT_TRUE(WaitStatus(2));
  root_.Write("/tmp/report.bin", std::string(96, '\xff'));
  sim_.Clear();
  // -1 stands for paper short and -2 for not connected. The report file is removed in both cases,
  // so it is not printed later.
  EXPECT_EQ(printer_->PrintReport(), -1);
  EXPECT_FALSE(root_.Exists("/tmp/report.bin"));
  EXPECT_EQ(sim_.DotLineCount(), 0u);
}

TEST_F(ThermalPrinter, PaperOutPartWayStopsTheRows) {
  Connect(Script{Script::kPaperOutAfter, 3});
  // The pty does not pace the rows, so some rows are already on the wire when the
  // frame is read; a long file keeps that lag far from the bound on a loaded machine.
  const int rows = 20000;
  root_.Write("/tmp/report.bin", std::string(static_cast<size_t>(rows) * 48, '\x55'));
  EXPECT_EQ(printer_->PrintReport(), -1);
  EXPECT_FALSE(root_.Exists("/tmp/report.bin"));
  // The closing feed is sent even when the rows were cut short.
  ASSERT_TRUE(sim_.WaitFor([](const std::vector<Command>& c) { return !c.empty() && c.back().kind == Command::kFeed && c.back().value == 14; }, 3000));
  EXPECT_GE(sim_.DotLineCount(), 3u);
  EXPECT_LT(sim_.DotLineCount(), static_cast<size_t>(rows) / 2) << "the rows stop soon after the frame";
  EXPECT_EQ(printer_->GetStatus(), 2);
  std::printf("rows after the paper-out frame: %zu\n", sim_.RowsAfterPaperOut());
}

TEST_F(ThermalPrinter, BusyRowsWaitForThePrinter) {
  Connect(Script{Script::kBusyRows, 4});
  root_.Write("/tmp/report.bin", std::string(6 * 48, '\x0f'));
  EXPECT_EQ(printer_->PrintReport(), 1);
  ASSERT_TRUE(sim_.WaitFor([](const std::vector<Command>& c) { return !c.empty() && c.back().kind == Command::kFeed && c.back().value == 14; }, 3000));
  EXPECT_EQ(sim_.DotLineCount(), 6u);
  EXPECT_TRUE(WaitStatus(0));
}

TEST_F(ThermalPrinter, BusyPrinterGoneSilent) {
  Connect(Script{Script::kBusySilent, 0});
  ASSERT_TRUE(WaitStatus(4));
  root_.Write("/tmp/report.bin", std::string(48, '\xff'));
  EXPECT_EQ(printer_->PrintReport(), -2) << "the busy wait ends after its bound (5 s)";
  EXPECT_FALSE(root_.Exists("/tmp/report.bin"));
  EXPECT_EQ(printer_->GetStatus() & 1, 1) << "not connected until the next valid frame";
  EXPECT_EQ(sim_.DotLineCount(), 0u);
  // Kind 2 with value 0 clears busy, and being a valid frame it clears not connected too, so the
  // status reaches 0 in one step.
  ASSERT_TRUE(sim_.Send(Frame(0, 2, 0)));
  EXPECT_TRUE(WaitStatus(0));
}

// A printer that answered once and then went silent (unplugged, switched
// off): its last answer is not its status, and nothing is sent into the line.
TEST_F(ThermalPrinter, PrinterGoneAfterItsAnswer) {
  Connect(Script{Script::kAnswerOnce, 0});
  // Shortened only after Connect(), so the first answer had the usual time and just the later
  // requests give up after 200 ms.
  CThermosPrinterDevice::SetAnswerBoundMs(200);
  root_.Write("/tmp/report.bin", std::string(96, '\xff'));
  sim_.Clear();
  EXPECT_EQ(printer_->PrintReport(), -2);
  EXPECT_EQ(printer_->GetStatus() & 1, 1);
  EXPECT_FALSE(root_.Exists("/tmp/report.bin"));
  ASSERT_TRUE(sim_.WaitBytes(3, 2000));
  EXPECT_EQ(quvo_test::Hex(sim_.ByteLog()), quvo_test::Hex(Bytes({0x1C, 0xEE, 0x00}))) << "only the status request";
  EXPECT_EQ(sim_.DotLineCount(), 0u);

  // Back: a valid frame makes it ready; an unanswered request, even with no
  // print, makes it not connected again.
  ASSERT_TRUE(sim_.Send(Frame(0, 1, 0) + Frame(0, 2, 0)));
  ASSERT_TRUE(WaitStatus(0));
  // The result covers only the sending of the three bytes; the missing answer shows later, in the
  // status.
  EXPECT_EQ(printer_->query_status(), 3);
  EXPECT_TRUE(WaitStatus(1)) << printer_->GetStatus();

  // Answering again, it prints at once: the print's own request is waited for.
  sim_.SetScript(Script{Script::kReady, 0});
  sim_.Clear();
  root_.Write("/tmp/report.bin", std::string(96, '\x0f'));
  // The status is still 1 when this call begins. The print does not refuse on it, but sends its
  // request and goes by the answer.
  EXPECT_EQ(printer_->PrintReport(), 1);
  ASSERT_TRUE(sim_.WaitFor([](const std::vector<Command>& c) { return !c.empty() && c.back().kind == Command::kFeed && c.back().value == 14; }, 3000));
  EXPECT_EQ(sim_.DotLineCount(), 2u);
  EXPECT_EQ(printer_->GetStatus(), 0);
}

struct FrameCase {
  const char* name;
  std::string before;  // frames that set the starting state
  // Waited for before the bytes under test are sent.
  int start;
  std::string bytes;
  int want;
};

// One printer serves all cases, so each case first brings it to a known state. The case with the
// wrong sum ends with a valid kind 4 frame to give a visible change: 8 shows the bad frame was
// ignored, as counting it would give 10.
TEST_F(ThermalPrinter, StatusFrames) {
  Connect(Script{Script::kSilent, 0});
  // Kind 1 with value 0 clears paper short and the fourth condition, kind 2 with value 0 clears
  // busy; together they give 0 from any earlier case.
  const std::string ready = Frame(0, 1, 0) + Frame(0, 2, 0);
  const std::vector<FrameCase> cases = {
      {"kind 1 value 2: fourth condition", ready, 0, Bytes({0xFF, 0x07, 0x01, 0x02, 0x00, 0x0A}), 8},
      {"kind 1 value 3: paper and fourth", ready, 0, Bytes({0xFF, 0x05, 0x01, 0x03, 0x00, 0x09}), 10},
      {"kind 2 clears busy", ready + Frame(0, 2, 1), 4, Bytes({0xFF, 0x00, 0x02, 0x00, 0x00, 0x02}), 0},
      {"kind 2 sets busy", ready, 0, Bytes({0xFF, 0x00, 0x02, 0x01, 0x00, 0x03}), 4},
      {"kind 3 sets paper short", ready, 0, Bytes({0xFF, 0x00, 0x03, 0x01, 0x00, 0x04}), 2},
      {"kind 3 clears paper short", ready + Frame(0, 3, 1), 2, Bytes({0xFF, 0x00, 0x03, 0x00, 0x00, 0x03}), 0},
      {"kind 4 sets the fourth condition", ready, 0, Frame(9, 4, 1), 8},
      {"only the first FF is dropped", ready, 0, Bytes({0xFF, 0xFF, 0x00, 0x03, 0x01, 0x00, 0x04}), 2},
      {"stray byte then a ready frame in one read", ready + Frame(0, 3, 1), 2, Bytes({0x55}) + Frame(0, 1, 0), 0},
      {"kind 7 only clears not connected", ready + Frame(0, 3, 1) + Bytes({0x41}), 2, Frame(0, 7, 1), 2},
      {"a wrong sum changes nothing", ready, 0, Bytes({0xFF, 0x00, 0x03, 0x01, 0x00, 0x05}) + Frame(0, 4, 1), 8},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(sim_.Send(c.before));
    ASSERT_TRUE(WaitStatus(c.start)) << printer_->GetStatus();
    ASSERT_TRUE(sim_.Send(c.bytes));
    EXPECT_TRUE(WaitStatus(c.want)) << printer_->GetStatus();
  }
}

TEST_F(ThermalPrinter, StrayByteWaitsForAFullFrame) {
  Connect(Script{Script::kSilent, 0});
  ASSERT_TRUE(sim_.Send(Frame(0, 1, 0) + Frame(0, 2, 0)));
  ASSERT_TRUE(WaitStatus(0));
  // The stray byte and five bytes of the frame make six, the length of a frame, but do not begin
  // with 0xFF, so the printer counts as not connected.
  ASSERT_TRUE(sim_.Send(Bytes({0x41}) + Frame(0, 4, 1).substr(0, 5)));
  ASSERT_TRUE(WaitStatus(1));
  ASSERT_TRUE(sim_.Send(Frame(0, 4, 1).substr(5)));
  EXPECT_TRUE(WaitStatus(8)) << "the frame held back completes with its last byte";
}

TEST(ThermalPrinterPort, NoPortIsNotConnected) {
  quvo_test::TempRoot root;
  root.Write("/tmp/report.bin", std::string(48, '\xff'));
  // No simulator is opened here, so the device finds no port: a request returns -1 instead of 3,
  // and the print still removes the file.
  CThermosPrinterDevice printer;
  EXPECT_EQ(printer.GetStatus(), 1);
  EXPECT_EQ(printer.query_status(), -1);
  EXPECT_EQ(printer.PrintReport(), -2);
  EXPECT_FALSE(root.Exists("/tmp/report.bin"));
}

}  // namespace
