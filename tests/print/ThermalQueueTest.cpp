// The printer interface over the instrument's thermal printer device, with the
// printer simulator on the pty: a report renders, prints and shows in the
// simulator's print-out; paper running out part-way posts the failure message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "BusRecorder.h"
#include "HexText.h"
#include "PrintPack.h"
#include "PrinterManager.h"
#include "Reports.h"
#include "TempRoot.h"
#include "ThermalSim.h"
#include "ThermosPrinterDevice.h"
#include "YozMessageId.h"

namespace {

using quvo_test::MessageRecorder;
using quvo_test::WaitFor;
using thermalsim::Command;
using thermalsim::Script;

bool EndsWithFeed14(const std::vector<Command>& c) {
  return !c.empty() && c.back().kind == Command::kFeed && c.back().value == 14;
}

TEST(ThermalQueue, ReportsPrintThroughTheQueue) {
  quvo_test::TempRoot root(true);  // templates and the report font
  root.MakeDir("/tmp");
  quvo_test::StartBus();
  thermalsim::ThermalSim sim;
  ASSERT_TRUE(sim.Open("/dev/ttyS4"));
  sim.Start();
  MessageRecorder recorder({YOZ::MSG_PRINT_FINISHED, YOZ::MSG_PRINT_ERROR});
  MxPrinterInit();
  ASSERT_TRUE(WaitFor([&] { return recorder.Count(YOZ::MSG_PRINT_FINISHED) >= 1; }));
  ASSERT_TRUE(WaitFor([] { return MxPrinterGetStatus() == 0; })) << MxPrinterGetStatus();

  // The status bar's query: reset, then the status request.
  sim.Clear();
  EXPECT_EQ(ThermoPrinterQueryStatus(), 3);
  ASSERT_TRUE(sim.WaitBytes(6, 2000));
  EXPECT_EQ(quvo_test::Hex(sim.ByteLog()), "1C ED 28 1C EE 00");

  // Two renders and one print: one print-out of both, bands in order.
  sim.Clear();
  recorder.Clear();
  ASSERT_EQ(MxPrinterCreatReport("((0))Sample((20))7.41\n"), 1);
  ASSERT_EQ(MxPrinterCreatReport("((0))中文\n\n"), 1);
  ASSERT_EQ(MxPrinterPrintReport(), 1);
  ASSERT_TRUE(sim.WaitFor(EndsWithFeed14, 5000));
  ASSERT_TRUE(WaitFor([&] { return MxCheckTaskEmpty() && recorder.Count(YOZ::MSG_PRINT_FINISHED) >= 1; }));
  EXPECT_EQ(recorder.Count(YOZ::MSG_PRINT_ERROR), 0);
  auto printouts = sim.Printouts();
  ASSERT_EQ(printouts.size(), 1u);
  EXPECT_EQ(printouts[0].size(), 87u) << "three bands of 29 rows";
  EXPECT_FALSE(root.Exists("/tmp/report.bin"));
  if (const char* dir = std::getenv("QUVO_SCREENSHOT_DIR")) {
    std::string d = dir;
    ::mkdir(d.c_str(), 0755);
    EXPECT_TRUE(thermalsim::ThermalSim::SavePng(d + "/print_thermal_printout.png", printouts[0]));
  }

  // A QC report through the thermal templates.
  sim.Clear();
  recorder.Clear();
  {
    QCReport qc;
    HeadPrintPack* head = qc.GetHeadPack();
    head->SetMachineName("", "QUVO Vet Analyser", true);
    head->SetReportType("Report", "QC", true);
    head->SetSystemID("System ID", "SN-0042", true);
    head->SetReportTime("Printed", "2026-12-27 02:20", true);
    head->SetMeasureTime("Measured", "2026-12-27 02:10", true);
    qc.GetMeasurePack()->SetHead("Results", true);
    qc.GetMeasurePack()->SetMeasureData("pH", "pH", "7.412", "", "", true);
    qc.GetMeasurePack()->SetMeasureData("pCO2", "pCO2", "38.1", "", "mmHg", true);
    qc.GetMeasurePack()->SetMeasureData("Na", "Na+", "141", "H", "mmol/L", true);
    qc.GetCalibratePack()->Visible(false);
    qc.GetQCStatePack()->Visible(false);
    qc.GetRangePack()->Visible(false);
    EXPECT_EQ(qc.PrintTaskHandle(), 0);
  }
  ASSERT_TRUE(sim.WaitFor(EndsWithFeed14, 5000));
  ASSERT_TRUE(WaitFor([&] { return MxCheckTaskEmpty() && recorder.Count(YOZ::MSG_PRINT_FINISHED) >= 1; }));
  printouts = sim.Printouts();
  ASSERT_EQ(printouts.size(), 1u);
  EXPECT_GE(printouts[0].size(), 29u * 8) << "head lines, the rule, the heading and three results";
  if (const char* dir = std::getenv("QUVO_SCREENSHOT_DIR")) {
    EXPECT_TRUE(thermalsim::ThermalSim::SavePng(std::string(dir) + "/print_thermal_qc_report.png", printouts[0]));
  }

  // Paper out part-way: the rows stop, the paper is fed, 277 follows.
  sim.SetScript(Script{Script::kPaperOutAfter, 10});
  sim.Clear();
  recorder.Clear();
  std::string longReport;
  for (int i = 0; i < 60; ++i) longReport += "((0))Line " + std::to_string(i) + "((20))value\n";
  ASSERT_EQ(MxPrinterCreatReport(longReport.c_str()), 1);
  ASSERT_EQ(MxPrinterPrintReport(), 1);
  ASSERT_TRUE(recorder.WaitCount(2, 5000));
  ASSERT_TRUE(WaitFor([&] { return recorder.Count(YOZ::MSG_PRINT_ERROR) == 1; }));
  // The simulator reads the port on its own thread: the feed may still be in flight.
  EXPECT_TRUE(sim.WaitFor(EndsWithFeed14, 5000));
  EXPECT_LT(sim.DotLineCount(), 60u * 29u);
  EXPECT_EQ(MxPrinterGetStatus(), 2);
  EXPECT_FALSE(root.Exists("/tmp/report.bin"));

  // The printer answers once more, then its line goes silent: the callers'
  // check still finds it ready, the print fails and the operator is told it
  // is not connected; a print queued after that is dropped and told too.
  device::CThermosPrinterDevice::SetAnswerBoundMs(300);
  sim.SetScript(Script{Script::kAnswerOnce, 0});
  ASSERT_EQ(ThermoPrinterQueryStatus(), 3);
  ASSERT_TRUE(WaitFor([] { return MxPrinterGetStatus() == 0; })) << MxPrinterGetStatus();
  sim.Clear();
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    recorder.Clear();
    // The second time only a print task: one task, one pass, one drop.
    if (attempt == 0) {
      ASSERT_EQ(MxPrinterCreatReport("((0))Sample((20))7.41\n"), 1);
    }
    ASSERT_EQ(MxPrinterPrintReport(), 1);
    // The render may have had a pass of its own: the failure's pass is the
    // one whose 276 follows the 277.
    ASSERT_TRUE(WaitFor([&] {
      const std::vector<int> ids = recorder.Ids();
      return MxCheckTaskEmpty() && !ids.empty() && ids.back() == YOZ::MSG_PRINT_FINISHED &&
             std::count(ids.begin(), ids.end(), YOZ::MSG_PRINT_ERROR) == 1;
    }));
    const std::vector<int> ids = recorder.Ids();
    const size_t at = static_cast<size_t>(std::find(ids.begin(), ids.end(), YOZ::MSG_PRINT_ERROR) - ids.begin());
    ASSERT_LT(at, ids.size());
    EXPECT_EQ(recorder.Payloads()[at], std::string("PrtUnconnect", sizeof "PrtUnconnect"));
    EXPECT_EQ(MxPrinterGetStatus() & 1, 1);
  }
  EXPECT_EQ(sim.DotLineCount(), 0u);
  EXPECT_FALSE(root.Exists("/tmp/report.bin"));
  device::CThermosPrinterDevice::SetAnswerBoundMs(0);
}

}  // namespace
