// Reports: the visible packs composed in each report's fixed section order from
// the template folder of the printer type, queued as a render and a print task.
// The fixture templates print the folder and file they were read from, then
// the pack's heading (or, for the head and comment packs, one item).
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "BusRecorder.h"
#include "MeasureCommon.h"
#include "PrinterManager.h"
#include "Reports.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "YozMessageId.h"

namespace {

using quvo_test::MessageRecorder;
using quvo_test::TestPrinter;
using quvo_test::WaitFor;
using Strings = std::vector<std::string>;

const char* const kFiles[] = {"Head.xml",      "PatientInfo.xml", "Measure.xml", "Range.xml",
                              "Calibrate.xml", "QCState.xml",     "Simulator.xml"};

// Each element prints only what a pack has set for it, so one template serves all seven files.
// Where always prints its own info text at column 0; the other items share column 9, and a pack is
// expected to fill just one of them. The comment head is read by its name, since FillSample passes
// its text as the name and leaves the value empty.
std::string FixtureTemplate(const std::string& where) {
  return "<?xml version=\"1.0\"?><Template>"
         "<BaseColPositionInfo columnNum=\"1\"><C BaseColPosition=\"0\"/></BaseColPositionInfo>"
         "<Head><Where info=\"" +
         where +
         "\" visible=\"true\" colPosition=\"0\"/>"
         "<m_ustrHead tag=\"value\" visible=\"true\" colPosition=\"9\"/>"
         "<m_ustrSystemID tag=\"value\" visible=\"true\" colPosition=\"9\"/>"
         "<m_ustrCommentHead tag=\"name\" visible=\"true\" colPosition=\"9\"/>"
         "<m_ustrResult tag=\"value\" visible=\"true\" colPosition=\"9\"/>"
         "</Head></Template>";
}

class ReportsTest : public quvo_test::RootTest {
 protected:
  static void SetUpTestSuite() { quvo_test::StartTestPrinters(); }
  void SetUp() override {
    printers_ = quvo_test::StartTestPrinters();
    printers_.thermal->Reset();
    printers_.usb->Reset();
    MxPrinterSetType(0);
    for (const char* folder : {"Thermos", "USB"})
      for (const char* file : kFiles)
        root_.Write(std::string("/home/quvo/Template/") + folder + "/" + file,
                    FixtureTemplate(std::string(folder) + "/" + file));
    // This array is global, so it is zeroed to keep a case from depending on values left by an
    // earlier one.
    std::fill(std::begin(para_assort_flag), std::end(para_assort_flag), 0);
  }
  // Releases both printers first, in case a failed check left the printer thread held; the queue
  // could not drain otherwise. The type goes back to 0 only once the queue is empty.
  void TearDown() override {
    printers_.thermal->Release();
    printers_.usb->Release();
    EXPECT_TRUE(WaitFor([] { return MxCheckTaskEmpty(); }));
    MxPrinterSetType(0);
  }

  // Runs print() with the printer thread held until it returns, then lets the
  // pass run; what the current printer received.
  template <typename F>
  Strings Printed(TestPrinter* printer, F print) {
    // Forgets earlier passes, so that the count of one awaited below can only come from this pass.
    recorder_.Clear();
    // The hold must be set before print() queues anything. Otherwise the thread could finish the
    // render task and end its pass before the print task arrives, and the wait below would return
    // too early.
    printer->HoldNextStatus();
    print();
    EXPECT_TRUE(printer->WaitHeld());
    printer->Release();
    EXPECT_TRUE(WaitFor([&] { return recorder_.Count(YOZ::MSG_PRINT_FINISHED) >= 1; }));
    // The list grows until Reset(), so a case that prints twice has to reset the printer in
    // between to compare the second run alone.
    return printer->Received();
  }

  // Gives each pack that a sample report prints a text of its own. The six measure packs all read
  // Measure.xml, so only these headings tell their sections apart in the output.
  void FillSample(SampleReport& report) {
    report.GetHeadPack()->SetSystemID("System ID", "SYS", true);
    report.GetPatientInfoPack()->SetHead("Patient", true);
    report.GetMeasureBGPack()->SetHead("BG", true);
    report.GetMeasureBOPack()->SetHead("BO", true);
    report.GetMeasureEVPack()->SetHead("EV", true);
    report.GetMeasureMVPack()->SetHead("MV", true);
    report.GetMeasureTFPack()->SetHead("TF", true);
    report.GetMeasureASPack()->SetHead("AS", true);
    report.GetRangePack()->SetHead("Ranges", true);
    report.GetCommentPack()->DispCommentHead("Comments", "", true);
  }

  // The expected text of one section: Line("USB/Head.xml", "SYS") gives
  // "((0))USB/Head.xml((9))SYS" and a line feed.
  static std::string Line(const std::string& where, const std::string& text) {
    return "((0))" + where + "((9))" + text + "\n";
  }

  quvo_test::TestPrinters printers_{nullptr, nullptr};
  MessageRecorder recorder_{YOZ::MSG_PRINT_FINISHED, YOZ::MSG_PRINT_ERROR};
};

TEST_F(ReportsTest, SampleSectionsInOrder) {
  SampleReport report;
  FillSample(report);
  // FillSample made these two visible, so hiding them here shows that a filled pack is still left
  // out, with no gap between MV and the ranges.
  report.GetMeasureTFPack()->Visible(false);
  report.GetMeasureASPack()->Visible(false);
  std::string text = Line("Thermos/Head.xml", "SYS") + Line("Thermos/PatientInfo.xml", "Patient") +
                     Line("Thermos/Measure.xml", "BG") + Line("Thermos/Measure.xml", "BO") +
                     Line("Thermos/Measure.xml", "EV") + Line("Thermos/Measure.xml", "MV") +
                     Line("Thermos/Range.xml", "Ranges") + Line("Thermos/Head.xml", "Comments");
  EXPECT_EQ(Printed(printers_.thermal, [&] { EXPECT_EQ(report.PrintTaskHandle(), 0); }),
            Strings({"render:" + text, "print"}));
}

TEST_F(ReportsTest, UsbTypeReadsTheUsbFolder) {
  MxPrinterSetType(1);
  SampleReport report;
  FillSample(report);
  // With these eight hidden, the head and comment packs remain, and both read Head.xml.
  for (CYozPrintData* p : std::initializer_list<CYozPrintData*>{
           report.GetPatientInfoPack(), report.GetMeasureBGPack(), report.GetMeasureBOPack(),
           report.GetMeasureEVPack(), report.GetMeasureMVPack(), report.GetMeasureTFPack(),
           report.GetMeasureASPack(), report.GetRangePack()})
    p->Visible(false);
  EXPECT_EQ(Printed(printers_.usb, [&] { report.PrintTaskHandle(); }),
            Strings({"render:" + Line("USB/Head.xml", "SYS") + Line("USB/Head.xml", "Comments"), "print"}));
  EXPECT_TRUE(printers_.thermal->Received().empty());
}

TEST_F(ReportsTest, SampleCalibrationMeasureAndCalculatedPacksNeverPrint) {
  SampleReport report;
  FillSample(report);
  Strings before = Printed(printers_.thermal, [&] { report.PrintTaskHandle(); });
  // These packs are filled and visible, yet the second output must equal the first: visibility
  // alone does not put a pack into a sample report.
  report.GetCalibratePack()->SetHead("Calibration", true);
  report.GetCalibratePack()->SetCaliData("pH", "pH", "Pass", true);
  report.GetMeasurePack()->SetHead("Measured", true);
  report.GetCalculatePack()->SetHead("Calculated", true);
  printers_.thermal->Reset();
  EXPECT_EQ(Printed(printers_.thermal, [&] { report.PrintTaskHandle(); }), before);
}

TEST_F(ReportsTest, QCSectionsInOrder) {
  QCReport report;
  report.GetHeadPack()->SetSystemID("System ID", "QCSYS", true);
  report.GetCalibratePack()->SetHead("Cal", true);
  report.GetMeasurePack()->SetHead("Results", true);
  // An empty, invisible heading hides the item but not the pack, so the section still appears with
  // just its column 0 text.
  report.GetQCStatePack()->SetHead("", false);
  report.GetRangePack()->SetHead("Limits", true);
  std::string text = Line("Thermos/Head.xml", "QCSYS") + Line("Thermos/Calibrate.xml", "Cal") +
                     Line("Thermos/Measure.xml", "Results") + "((0))Thermos/QCState.xml\n" +
                     Line("Thermos/Range.xml", "Limits");
  EXPECT_EQ(Printed(printers_.thermal, [&] { report.PrintTaskHandle(); }), Strings({"render:" + text, "print"}));
  printers_.thermal->Reset();
  report.GetCalibratePack()->Visible(false);
  report.GetRangePack()->Visible(false);
  text = Line("Thermos/Head.xml", "QCSYS") + Line("Thermos/Measure.xml", "Results") + "((0))Thermos/QCState.xml\n";
  EXPECT_EQ(Printed(printers_.thermal, [&] { report.PrintTaskHandle(); }), Strings({"render:" + text, "print"}));
}

TEST_F(ReportsTest, SimulatorSectionsInOrder) {
  SimulatorReport report;
  report.GetHeadPack()->SetSystemID("System ID", "S1", true);
  report.GetSimulatorPack()->SetResult("Simulator", "Pass", true);
  EXPECT_EQ(Printed(printers_.thermal, [&] { report.PrintTaskHandle(); }),
            Strings({"render:" + Line("Thermos/Head.xml", "S1") + Line("Thermos/Simulator.xml", "Pass"), "print"}));
}

TEST_F(ReportsTest, EveryCopyComposesAfresh) {
  SimulatorReport report;
  // Packs start out visible, so the head has to be hidden to leave the simulator section alone in
  // the output.
  report.GetHeadPack()->Visible(false);
  report.GetSimulatorPack()->SetResult("Simulator", "Pass", true);
  // All three calls run while the printer thread is held. The first render task still carries the
  // old template and "Pass", which shows that the text is composed inside PrintTaskHandle and not
  // when the task is carried out.
  Strings received = Printed(printers_.thermal, [&] {
    report.PrintTaskHandle();
    root_.Write("/home/quvo/Template/Thermos/Simulator.xml", FixtureTemplate("changed"));
    report.PrintTaskHandle();
    report.GetSimulatorPack()->SetResult("Simulator", "Fail", true);
    report.PrintTaskHandle();
  });
  EXPECT_EQ(received, Strings({"render:" + Line("Thermos/Simulator.xml", "Pass"), "print",
                               "render:" + Line("changed", "Pass"), "print", "render:" + Line("changed", "Fail"),
                               "print"}));
}

// Opens of a file seen through inotify, so a test can tell whether a template
// was read at all.
class OpenWatch {
 public:
  // IN_NONBLOCK lets Opens() stop when no event is waiting. The file must exist before the watch
  // is made, which SetUp sees to; opens before that point are not counted.
  explicit OpenWatch(const std::string& hostPath) : fd_(inotify_init1(IN_NONBLOCK)) {
    if (fd_ >= 0) inotify_add_watch(fd_, hostPath.c_str(), IN_OPEN);
  }
  ~OpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  // Drains the waiting events and adds them to opens_, so a repeated call returns the total since
  // construction and not just the new opens.
  int Opens() {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd_, buffer, sizeof buffer)) > 0)
      for (char* p = buffer; p < buffer + n;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        opens_ += (e->mask & IN_OPEN) != 0;
        // Events vary in size: a fixed header is followed by len bytes of name, and both must be
        // skipped to reach the next one.
        p += sizeof(inotify_event) + e->len;
      }
    return opens_;
  }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
  int opens_ = 0;
};

TEST_F(ReportsTest, HiddenPackTemplateIsNotRead) {
  OpenWatch patient(root_.Path("/home/quvo/Template/Thermos/PatientInfo.xml"));
  OpenWatch range(root_.Path("/home/quvo/Template/Thermos/Range.xml"));
  ASSERT_TRUE(patient.ok() && range.ok());
  SampleReport report;
  FillSample(report);
  report.GetPatientInfoPack()->Visible(false);
  Printed(printers_.thermal, [&] { report.PrintTaskHandle(); });
  EXPECT_EQ(patient.Opens(), 0);
  // The visible pack acts as the control: its single open shows that the watch does see reads, so
  // the zero above means something.
  EXPECT_EQ(range.Opens(), 1);
}

// With no visible section there is no text to render, so no render task reaches the printer, but
// the print task is queued all the same and the call still returns 0.
TEST_F(ReportsTest, AllPacksHiddenStillQueuesThePrint) {
  SimulatorReport report;
  report.GetHeadPack()->Visible(false);
  report.GetSimulatorPack()->Visible(false);
  EXPECT_EQ(Printed(printers_.thermal, [&] { EXPECT_EQ(report.PrintTaskHandle(), 0); }), Strings({"print"}));
}

TEST_F(ReportsTest, MissingTemplateLeavesItsSectionOut) {
  // The file exists but does not parse. Its section vanishes while the head section and the print
  // task stay.
  root_.Write("/home/quvo/Template/Thermos/Simulator.xml", "not xml <");
  SimulatorReport report;
  report.GetHeadPack()->SetSystemID("System ID", "S1", true);
  report.GetSimulatorPack()->SetResult("Simulator", "Pass", true);
  EXPECT_EQ(Printed(printers_.thermal, [&] { report.PrintTaskHandle(); }),
            Strings({"render:" + Line("Thermos/Head.xml", "S1"), "print"}));
}

TEST_F(ReportsTest, PaperShortRightAfterQueueing) {
  struct Case {
    int status;
    int result;
  } cases[] = {{0, 0}, {1, 0}, {2, -1}, {3, -1}, {4, 0}, {6, -1}};
  for (const Case& c : cases) {
    printers_.thermal->Reset();
    printers_.thermal->SetStatus(c.status);
    SimulatorReport report;
    report.GetSimulatorPack()->SetResult("Simulator", "Pass", true);
    // Neither expected result is 99, so a call that never ran would show up in the comparison.
    int result = 99;
    Printed(printers_.thermal, [&] { result = report.PrintTaskHandle(); });
    EXPECT_EQ(result, c.result) << c.status;
  }
}

TEST_F(ReportsTest, PacksLiveAsLongAsTheReport) {
  SampleReport report;
  EXPECT_EQ(report.GetHeadPack(), report.GetHeadPack());
  // The casts compare plain addresses, so the check does not depend on the declared types of the
  // two packs.
  EXPECT_NE(static_cast<void*>(report.GetMeasureBGPack()), static_cast<void*>(report.GetMeasureBOPack()));
  for (CYozPrintData* p : std::initializer_list<CYozPrintData*>{
           report.GetHeadPack(), report.GetPatientInfoPack(), report.GetCalibratePack(), report.GetMeasurePack(),
           report.GetCalculatePack(), report.GetMeasureBGPack(), report.GetMeasureBOPack(),
           report.GetMeasureEVPack(), report.GetMeasureMVPack(), report.GetMeasureTFPack(),
           report.GetMeasureASPack(), report.GetRangePack(), report.GetCommentPack()})
    EXPECT_TRUE(p->Visible());
}

}  // namespace
