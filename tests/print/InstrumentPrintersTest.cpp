// The printer interface over the instrument's own printer devices, which on a
// PC without their ports stand as printers that could not be opened.
#include <gtest/gtest.h>

#include <algorithm>

#include "BusRecorder.h"
#include "PrinterManager.h"
#include "TempRoot.h"
#include "ThermosPrinterDevice.h"
#include "USBPrinterDevice.h"
#include "YozMessageId.h"

namespace {

using quvo_test::MessageRecorder;
using quvo_test::WaitFor;
using Strings = std::vector<std::string>;

TEST(InstrumentPrinters, InterfaceBeforeAndAfterInit) {
  // A root without the printers' ports or a print service: the devices made
  // here never reach the host's serial ports or its print service.
  quvo_test::TempRoot root;
  quvo_test::StartBus();
  // Before the manager is made nothing is queued and the printer is not there.
  EXPECT_EQ(MxPrinterGetStatus(), 1);
  EXPECT_EQ(MxPrinterCreatReport("text"), 0);
  EXPECT_EQ(MxPrinterPrintReport(), 0);
  EXPECT_TRUE(MxCheckTaskEmpty());
  EXPECT_EQ(ThermoPrinterQueryStatus(), -1);
  EXPECT_EQ(MxPrinterGetType(), 0);

  MessageRecorder recorder({YOZ::MSG_PRINT_FINISHED, YOZ::MSG_PRINT_ERROR});
  MxPrinterInit();
  MxPrinterInit();  // once only
  ASSERT_TRUE(WaitFor([&] { return recorder.Count(YOZ::MSG_PRINT_FINISHED) == 1; }));
  EXPECT_EQ(MxPrinterGetType(), 0);
  EXPECT_EQ(MxPrinterGetStatus(), 1);
  EXPECT_EQ(ThermoPrinterQueryStatus(), -1);

  // Not connected: the tasks are thrown away, and the operator is told (once
  // per pass that dropped one: the render and the print may come in two).
  recorder.Clear();
  ASSERT_EQ(MxPrinterCreatReport("((0))text\n"), 1);
  ASSERT_EQ(MxPrinterPrintReport(), 1);
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<int> ids = recorder.Ids();
    return MxCheckTaskEmpty() && std::count(ids.begin(), ids.end(), YOZ::MSG_PRINT_ERROR) >= 1 &&
           ids.back() == YOZ::MSG_PRINT_FINISHED;
  }));
  const std::vector<int> ids = recorder.Ids();
  const Strings payloads = recorder.Payloads();
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == YOZ::MSG_PRINT_ERROR) {
      EXPECT_EQ(payloads[i], std::string("PrtUnconnect", sizeof "PrtUnconnect"));
    }
  }

  MxPrinterSetType(1);
  EXPECT_EQ(MxPrinterGetType(), 1);
  EXPECT_EQ(MxPrinterGetStatus(), 1);
  EXPECT_EQ(ThermoPrinterQueryStatus(), -1) << "the thermal printer is asked whichever printer is current";
  MxPrinterSetType(0);
}

TEST(InstrumentPrinters, ThermalWithoutPort) {
  quvo_test::TempRoot root;
  root.Write("/tmp/report.bin", std::string(48, '\xff'));
  device::CThermosPrinterDevice thermal;
  EXPECT_EQ(thermal.GetStatus(), 1);
  EXPECT_EQ(thermal.query_status(), -1);
  EXPECT_EQ(thermal.reset(), -1);
  thermal.CreateReport("((0))A\n");
  EXPECT_EQ(thermal.PrintReport(), -2);
  EXPECT_FALSE(root.Exists("/tmp/report.bin")) << "a report that cannot print is dropped";
}

TEST(InstrumentPrinters, UsbWithoutPrinter) {
  quvo_test::TempRoot root;
  device::CUSBPrinterDevice usb;
  EXPECT_EQ(usb.GetStatus(), 1);
  usb.CreateReport("((70))A\n");
  EXPECT_EQ(usb.PrintReport(), -2);
}

}  // namespace
