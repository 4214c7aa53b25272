// The scanners end to end: scan requests routed to the serial scanner (trigger
// pulse on its control line, CR LF lines from a pty) or to the USB scanner (a
// FIFO node), barcodes stored in SampleData and answered on the bus.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BarcodeScannerInterface.h"
#include "BarcodeScannerModule.h"
#include "CGpioDevice.h"
#include "CYozSingleton.h"
#include "HostFile.h"
#include "LinkHarness.h"
#include "LinkMessageIds.h"
#include "PtyPeer.h"
#include "StartupTables.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

using links_test::Recorder;
using links_test::TextHex;
using links_test::WaitFor;

namespace {

const char kSampleDataXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    "<SampleData>\n"
    "  <Version>1</Version>\n"
    "  <CalibrationInformation><Barcode></Barcode><Lot></Lot></CalibrationInformation>\n"
    "  <CartridgeInformation><Barcode></Barcode><Lot></Lot></CartridgeInformation>\n"
    "  <QCInformation><CommonBarcode></CommonBarcode><HctBarcode></HctBarcode><Lot></Lot></QCInformation>\n"
    "  <ExSimulatorInformation><Barcode></Barcode><Lot></Lot></ExSimulatorInformation>\n"
    "</SampleData>\n";

std::string Card228() {
  std::string s;
  int sum = 0;
  for (int i = 0; i < 227; ++i) {
    const int d = (i * 3 + 1) % 10;
    s.push_back(static_cast<char>('0' + d));
    sum += d;
  }
  s.push_back(static_cast<char>('0' + sum % 10));
  return s;
}

std::string Value(const std::string& path) {
  std::string v;
  YOZ::CYozSingleton<SampleData>::Instance()->GetStringNodeValue(path, v);
  return v;
}

class ScannerTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    links_test::StartFramework();
    root_.Write(xmlfile::kSampleData, kSampleDataXml);
    ASSERT_TRUE(YOZ::CYozSingleton<SampleData>::Instance()->LoadFromOtherFile(xmlfile::kSampleData));
  }
  Recorder rec_{142, 143, 147, 183, 229, 230, 232, 233, 234, 235, 236, 237, 239, 240, 241, 242, 243, 244, 245, 246};
  BarcodeScannerInterface router_;
};

// The trigger line as a FIFO, so each value written to it can be read back.
class TriggerLine {
 public:
  explicit TriggerLine(const quvo_test::TempRoot& root) {
    root.MakeDir("/sys/class/leds/BAR_TRIG");
    host::Mkfifo(AppGPIO[0].path);
    fd_ = open(root.Path(AppGPIO[0].path).c_str(), O_RDONLY | O_NONBLOCK);
    YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOInit(AppGPIO, 1);
  }
  ~TriggerLine() {
    YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOClose();
    if (fd_ >= 0) close(fd_);
  }
  std::string Read() {
    char buf[64];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) seen_.append(buf, static_cast<size_t>(n));
    return seen_;
  }

 private:
  int fd_ = -1;
  std::string seen_;
};

// A request for a field of a screen (system ID, calibration data, an ID or a
// birth date) ends when another screen comes up: the scanner gets the cancel
// {0, 0} and pulses nothing, so a barcode read later is no system ID. A run's
// requests (a card, a pack, a control material) outlive screen changes.
TEST_F(ScannerTest, AFieldScanEndsWithItsScreen) {
  TriggerLine trigger(root_);
  device::UARTScannerModule uart;
  struct Case {
    unsigned char requester, kind;
    bool bound;
  };
  const Case cases[] = {{0, 10, true}, {0, 11, true}, {0, 7, true},   {1, 6, true},   {1, 9, true},
                        {1, 12, true}, {1, 1, false}, {0, 2, false}, {2, 3, false}, {2, 8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    BarcodeScannerInterface::ScreenShown("/home/quvo/etc/GUIxml/Configuration/Diagnose.xml");
    rec_.Clear();
    const char request[2] = {static_cast<char>(c.requester), static_cast<char>(c.kind)};
    YOZ::CYozMessageCenter::SendMessage(device::linkmsg::SCAN_REQUEST, 2, request);
    ASSERT_TRUE(rec_.WaitCount(1));
    // The same screen built again keeps it.
    BarcodeScannerInterface::ScreenShown("/home/quvo/etc/GUIxml/Configuration/Diagnose.xml");
    BarcodeScannerInterface::ScreenShown("/home/quvo/etc/GUIxml/Sample/MainUI.xml");
    if (c.bound) {
      ASSERT_TRUE(rec_.WaitCount(2));
      EXPECT_EQ(rec_.Log()[1], "229{00 00}");
    } else {
      quvo_test::WaitFor([] { return false; }, 100);
      EXPECT_EQ(rec_.Count(), 1u) << rec_.Joined();
    }
    // The log-out's cancel; then nothing is pending any more.
    BarcodeScannerInterface::CancelRequest();
    BarcodeScannerInterface::CancelRequest();
    quvo_test::WaitFor([] { return false; }, 100);
    EXPECT_EQ(rec_.Count(), 2u) << rec_.Joined();
  }
  // The scanner module takes the cancel as no request and does not pulse.
  const std::string before = trigger.Read();
  uart.SetBarCodeType(0, 10);
  const char cancel[2] = {0, 0};
  YOZ::CYozMessageCenter::SendMessage(device::linkmsg::SCAN_REQUEST_UART, 2, cancel);
  ASSERT_TRUE(WaitFor([&] { return uart.GetBarCodeType() == 0; }));
  quvo_test::WaitFor([] { return false; }, 100);
  EXPECT_EQ(trigger.Read(), before);
}

TEST_F(ScannerTest, SerialScannerLineByLine) {
  quvo_test::PtyPeer pty("/dev/ttyS3");
  ASSERT_TRUE(pty.ok());
  TriggerLine trigger(root_);
  device::UARTScannerModule uart;
  ASSERT_TRUE(uart.FdOpen());
  _fd_device->AddFd(uart, 0);

  // A card request for the sample workflow: routed to the serial scanner, which pulses its trigger.
  const char request[2] = {1, 1};
  YOZ::CYozMessageCenter::SendMessage(device::linkmsg::SCAN_REQUEST, 2, request);
  ASSERT_TRUE(WaitFor([&] { return trigger.Read() == "10"; })) << trigger.Read();
  EXPECT_EQ(rec_.Joined(), "229{01 01}");
  ASSERT_TRUE(WaitFor([&] { return uart.GetBarCodeType() == 1; }));

  // A partial line is held until its CR LF arrives.
  const std::string card = Card228();
  ASSERT_TRUE(pty.Write(card.substr(0, 100)));
  ASSERT_TRUE(WaitFor([&] { return uart.GetRecvQueue().Size() == 100; }));
  EXPECT_EQ(rec_.Count(), 1u);
  ASSERT_TRUE(pty.Write(card.substr(100) + "\r\n"));
  ASSERT_TRUE(rec_.WaitCount(2));
  EXPECT_EQ(rec_.Log()[1], "232{01}");
  EXPECT_EQ(Value("CartridgeInformation|Barcode"), card);
  EXPECT_EQ(Value("CartridgeInformation|Lot"), card.substr(0, 7));
  const std::string onDisk = root_.Read(xmlfile::kSampleData);
  EXPECT_NE(onDisk.find("<Barcode>" + card + "</Barcode>"), std::string::npos);
  EXPECT_EQ(uart.GetBarCodeType(), 0);
  EXPECT_EQ(uart.GetRequester(), 1);

  // A second barcode without a new request is refused: a card, read while
  // no scan was asked for.
  ASSERT_TRUE(pty.Write(card + "\r\n"));
  ASSERT_TRUE(rec_.WaitCount(3));
  EXPECT_EQ(rec_.Log()[2], "246{01 00}");

  // A wrong pack check digit; a MECARD badge at the log-in.
  rec_.Clear();
  const char pack[2] = {0, 2};
  YOZ::CYozMessageCenter::SendMessage(device::linkmsg::SCAN_REQUEST, 2, pack);
  ASSERT_TRUE(WaitFor([&] { return uart.GetBarCodeType() == 2; }));
  ASSERT_TRUE(pty.Write(std::string(35, '1') + "0\r\n"));
  ASSERT_TRUE(rec_.WaitCount(2));
  EXPECT_EQ(rec_.Log()[1], "147{8C 13}");

  const char badge[2] = {0, 7};
  YOZ::CYozMessageCenter::SendMessage(device::linkmsg::SCAN_REQUEST, 2, badge);
  ASSERT_TRUE(WaitFor([&] { return uart.GetBarCodeType() == 7; }));
  ASSERT_TRUE(pty.Write("MECARD:N:\xD5\xC5\xC8\xFD;;TEL:1;;\r\n"));
  ASSERT_TRUE(rec_.WaitCount(4));
  EXPECT_EQ(rec_.Log()[3], "239{E5 BC A0 E4 B8 89 00}");

  // 1024 bytes without a line end are dropped; the next line is read normally.
  rec_.Clear();
  const char sim[2] = {5, 5};
  YOZ::CYozMessageCenter::SendMessage(device::linkmsg::SCAN_REQUEST, 2, sim);
  ASSERT_TRUE(WaitFor([&] { return uart.GetBarCodeType() == 5; }));
  ASSERT_TRUE(pty.Write(std::string(1024, 'x')));
  ASSERT_TRUE(WaitFor([&] { return uart.GetRecvQueue().Size() == 0; }));
  ASSERT_TRUE(pty.Write("-12343\r\n"));
  ASSERT_TRUE(rec_.WaitCount(2));
  EXPECT_EQ(rec_.Log()[1], "237{05}");
  EXPECT_EQ(Value("ExSimulatorInformation|Lot"), "-1234");

  links_test::Unregister(uart);
}

// The serial framing on its own: bytes put straight into the module's queue.
TEST_F(ScannerTest, SerialFraming) {
  device::UARTScannerModule uart;  // not opened, not registered
  struct Case {
    std::vector<std::string> chunks;  // each followed by one event
    std::string posts;
    unsigned left;                    // bytes still queued at the end
  } cases[] = {
      {{"123", "45", "5\r\n"}, "237{05}", 0},
      {{"123455"}, "", 6},
      {{std::string("\0" "99\r\n", 5)}, "", 0},
      {{std::string("\0" "12", 3), "123455\r\n"}, "237{05}", 0},  // the NUL took only what was there
      {{"123455\r\n123455\r\n"}, "246{00 05}", 0},          // two lines at once are one text
      {{std::string(1024, 'x'), "123455\r\n"}, "237{05}", 0},
      {{std::string(1000, 'x') + "\r\n"}, "246{00 05}", 0},
      {{"12\r3455\r\n"}, "246{00 05}", 0},
  };
  for (const Case& c : cases) {
    uart.GetRecvQueue().Clear();
    Recorder rec{237, 245, 246};
    uart.SetBarCodeType(5, 5);
    for (const std::string& chunk : c.chunks) {
      uart.GetRecvQueue().Write(chunk.data(), static_cast<unsigned>(chunk.size()));
      uart.FdHandleEvent(0, nullptr);
    }
    for (int i = 0; i < 20; ++i) YOZ::CYozMessageCenter::DispatchPending();
    EXPECT_EQ(rec.Joined(), c.posts) << c.chunks[0].size();
    EXPECT_EQ(uart.GetRecvQueue().Size(), c.left);
  }
}

// The USB scanner's lines on their own: bytes put straight into the module's
// queue, each chunk after the request it answers (if any) and before one event.
TEST_F(ScannerTest, UsbScannerLineByLine) {
  device::USBScannerModule usb;  // not opened, not registered
  struct Step {
    bool request;  // an operator-ID request for the log-in screen first
    std::string chunk;
  };
  auto scans = [](std::vector<Step> steps, const std::vector<std::string>& ids) {
    for (const std::string& id : ids) steps.push_back({true, id + "\n"});
    return steps;
  };
  auto posts = [](const std::vector<std::string>& ids) {
    std::string joined;
    for (const std::string& id : ids) joined += (joined.empty() ? "" : ", ") + ("239{" + TextHex(id) + "}");
    return joined;
  };
  const std::vector<std::string> nine = {"op61", "op62", "op63", "op64", "op65", "op66", "op67", "op68", "op69"};
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::string posts;
  } cases[] = {
      {"a long line, then nine scans", scans({{true, std::string(5000, 'L') + "\n"}}, nine), posts(nine)},
      {"two scans in one write", {{true, "op61\nop62\n"}}, posts({"op61"}) + ", 246"},
      {"a scan over two reads", {{true, "op"}, {false, "61\n"}}, posts({"op61"})},
      {"CR LF and CR ends", {{true, "op61\r\n"}, {true, "op62\r"}, {false, "\n"}, {true, "op63\n"}},
       posts({"op61", "op62", "op63"})},
      {"TAB ends", {{true, "op81\t"}, {true, "op82\t"}}, posts({"op81", "op82"})},
      {"the longest barcode", {{true, std::string(1023, '7') + "\n"}}, posts({std::string(1023, '7')})},
      {"one character more", scans({{true, std::string(1024, '7') + "\n"}}, {"op61"}), posts({"op61"})},
      {"a long line in pieces", scans({{true, std::string(1500, 'L')}, {false, std::string(1500, 'L')}, {false, "L\n"}},
                                      {"op61"}),
       posts({"op61"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    usb.GetRecvQueue().Clear();
    usb.SetBarCodeType(0, 0);
    Recorder rec{239, 240, 245, 246};
    for (const Step& step : c.steps) {
      if (step.request) usb.SetBarCodeType(0, 7);
      usb.GetRecvQueue().Write(step.chunk.data(), static_cast<unsigned>(step.chunk.size()));
      usb.FdHandleEvent(0, nullptr);
    }
    for (int i = 0; i < 20; ++i) YOZ::CYozMessageCenter::DispatchPending();
    EXPECT_EQ(rec.Joined(), c.posts);
    EXPECT_EQ(usb.GetRecvQueue().Size(), 0u);
  }
}

TEST_F(ScannerTest, UsbScannerTakesOverWhenPresent) {
  root_.MakeDir("/dev");
  ASSERT_EQ(host::Mkfifo("/dev/usbscanner"), 0);
  device::USBScannerModule usb;
  ASSERT_TRUE(usb.FdOpen());
  links_test::ScopedRegistration registered(usb);
  const int writer = open(root_.Path("/dev/usbscanner").c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);

  struct Case {
    char requester, kind;
    std::string scan;  // with the scanner's one end byte
    std::string result;
  } cases[] = {
      {5, 5, "123455\n", "237{05}"},
      {5, 5, "123456\n", "245"},
      {1, 6, "PATIENT-7\r", "241{" + TextHex("PATIENT-7") + "}"},
      {0, 10, "SYS-0001\n", "243{" + TextHex("SYS-0001") + "}"},
      {1, 9, "SAMPLE-12\t", "242{" + TextHex("SAMPLE-12") + "}"},
      {1, 7, "MECARD:N:AB\xD6\xD0;;\n", "240{41 42 E4 B8 AD 00}"},
      {1, 1, std::string(31, '1') + "\n", "246{02 01}"},
  };
  for (const Case& c : cases) {
    rec_.Clear();
    const char request[2] = {c.requester, c.kind};
    YOZ::CYozMessageCenter::SendMessage(device::linkmsg::SCAN_REQUEST, 2, request);
    ASSERT_TRUE(WaitFor([&] { return usb.GetBarCodeType() == static_cast<unsigned char>(c.kind); }));
    ASSERT_EQ(write(writer, c.scan.data(), c.scan.size()), static_cast<ssize_t>(c.scan.size()));
    ASSERT_TRUE(rec_.WaitCount(2)) << c.scan << " " << rec_.Joined() << " kind " << int(usb.GetBarCodeType()) << " q " << usb.GetRecvQueue().Size();
    EXPECT_EQ(rec_.Log()[0], "230{" + links_test::Hex(std::string(request, 2)) + "}");
    EXPECT_EQ(rec_.Log()[1], c.result) << c.scan;
  }
  EXPECT_EQ(Value("ExSimulatorInformation|Barcode"), "123455");
  EXPECT_EQ(Value("ExSimulatorInformation|Lot"), "12345");

  // Two scans in one write are two barcodes: the second finds no request.
  rec_.Clear();
  const char badge[2] = {0, 7};
  YOZ::CYozMessageCenter::SendMessage(device::linkmsg::SCAN_REQUEST, 2, badge);
  ASSERT_TRUE(WaitFor([&] { return usb.GetBarCodeType() == 7; }));
  ASSERT_EQ(write(writer, "op61\nop62\n", 10), 10);
  ASSERT_TRUE(rec_.WaitCount(3)) << rec_.Joined();
  EXPECT_EQ(rec_.Joined(), "230{00 07}, 239{" + TextHex("op61") + "}, 246");
  close(writer);
  links_test::Unregister(usb);

  // Without the node the serial scanner gets the next request.
  usb.FdClose();
  host::Unlink("/dev/usbscanner");
  rec_.Clear();
  const char request[2] = {1, 1};
  YOZ::CYozMessageCenter::SendMessage(device::linkmsg::SCAN_REQUEST, 2, request);
  ASSERT_TRUE(rec_.WaitCount(1));
  EXPECT_EQ(rec_.Log()[0], "229{01 01}");
}

// count scans numbered from `from`, each ended by its LF: control-material
// codes and six-character texts in turn. With no request pending the codes
// are refused as {their kind, none} and the texts without payload, so the
// posts show every scan whole, once and in order.
std::string Scans(int from, int count, std::string* posts) {
  std::string bytes;
  for (int i = from; i < from + count; ++i) {
    char text[32];
    std::string post;
    if (i % 2 == 0) {
      std::snprintf(text, sizeof text, "%015d", i);
      int sum = 0;
      for (int k = 0; k < 15; ++k) sum += text[k] - '0';
      bytes += std::string(text) + static_cast<char>('0' + sum % 10) + "\n";
      post = "246{04 00}";
    } else {
      std::snprintf(text, sizeof text, "%06d", i);
      bytes += std::string(text) + "\n";
      post = "246";
    }
    *posts += (posts->empty() ? "" : ", ") + post;
  }
  return bytes;
}

// More than the module's queue in one write, through the node and the device
// manager: a scanner handing over its stored scans, and an overlong line
// followed by scans. Nothing is lost, and nothing runs into the next scan.
TEST_F(ScannerTest, UsbScannerBurstsLargerThanItsQueue) {
  root_.MakeDir("/dev");
  ASSERT_EQ(host::Mkfifo("/dev/usbscanner"), 0);
  device::USBScannerModule usb;
  ASSERT_TRUE(usb.FdOpen());
  links_test::ScopedRegistration registered(usb);
  const int writer = open(root_.Path("/dev/usbscanner").c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  struct Case {
    const char* what;
    std::string before;  // ahead of the scans, in the same write
    int from, count;
    std::string next;  // the scan asked for after them
  } cases[] = {
      {"800 scans in one write", "", 0, 800, "next-1"},
      {"a 10240-character line, then nine scans", std::string(10240, 'L') + "\n", 1000, 9, "after-9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder rec{239, 240, 245, 246};
    std::string posts;
    const std::string bytes = c.before + Scans(c.from, c.count, &posts);
    ASSERT_GT(bytes.size(), usb.GetRecvQueue().Capacity());
    ASSERT_EQ(write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    EXPECT_TRUE(rec.WaitCount(static_cast<size_t>(c.count)));
    // A scan asked for once they are in: whole, and nothing else came.
    const char badge[2] = {0, 7};
    YOZ::CYozMessageCenter::SendMessage(device::linkmsg::SCAN_REQUEST, 2, badge);
    ASSERT_TRUE(WaitFor([&] { return usb.GetBarCodeType() == 7; }));
    const std::string next = c.next + "\n";
    ASSERT_EQ(write(writer, next.data(), next.size()), static_cast<ssize_t>(next.size()));
    ASSERT_TRUE(rec.WaitCount(static_cast<size_t>(c.count) + 1));
    EXPECT_EQ(rec.Joined(), posts + ", 239{" + TextHex(c.next) + "}");
  }
  close(writer);
  BarcodeScannerInterface::CancelRequest();  // the log-in field's request ends with the test
}

}  // namespace
