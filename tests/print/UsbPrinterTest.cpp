// The USB printer device: the PostScript page writer, the status probe over
// the printer node, and discovery and printing through a print service of the
// test's own (private cupsd on loopback with a test back end).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "HostCommand.h"
#include "PrivateCups.h"
#include "Spawn.h"
#include "TempRoot.h"
#include "USBPrinterDevice.h"

namespace {

using device::CUSBPrinterDevice;
using quvo_test::PrivateCups;

// Expected at the start of each page program, even for empty text.
const char* const kHeader = "%!\n/Msimsun-UniGB-UTF8-H findfont 9 scalefont setfont\n";

// The text goes in as it stands, so a caller has to pass it already escaped, as in "a\\)".
std::string Piece(const std::string& x, int y, const std::string& text) {
  return x + " " + std::to_string(y) + " moveto\n(" + text + ") show\n\n";
}

// The first line is at 745 and each line feed moves down 12 points: 745, 733, 721. The line feed
// after the last piece adds nothing to the program.
TEST(UsbPostScript, WholeProgram) {
  EXPECT_EQ(CUSBPrinterDevice::PostScript("((70))a\n((70))b\n((70))c\n"),
            std::string(kHeader) + Piece("70", 745, "a") + Piece("70", 733, "b") + Piece("70", 721, "c") + "showpage");
  EXPECT_EQ(CUSBPrinterDevice::PostScript("no marks at all"), std::string(kHeader) + "showpage");
  EXPECT_EQ(CUSBPrinterDevice::PostScript(""), std::string(kHeader) + "showpage");
}

struct PsCase {
  const char* name;
  std::string text;
  std::vector<std::string> contains;  // in order
  std::vector<std::string> absent;
};

// The page cases follow from the 12 point step. 60 line feeds reach 745 - 720 = 25, still on the
// page; one more would give 13, so the text goes to a new page at 745 again.
TEST(UsbPostScript, Pieces) {
  const std::vector<PsCase> cases = {
      {"two marks share a line", "((40))a((300))b\n((40))c", {Piece("40", 745, "a"), Piece("300", 745, "b"), Piece("40", 733, "c")}, {}},
      {"a blank line moves 24 points", "((100))x\n\n((100))y", {Piece("100", 745, "x"), Piece("100", 721, "y")}, {}},
      {"backslash escaped", "((5))p\\q", {"(p\\\\q) show"}, {}},
      {"parentheses escaped", "((5))f(x) = )(", {"(f\\(x\\) = \\)\\() show"}, {}},
      {"text before the first mark is dropped", "head((10))a", {Piece("10", 745, "a")}, {"head"}},
      {"one mark runs to the end", "((8))a)) b ) c\n", {Piece("8", 745, "a\\)\\) b \\) c")}, {}},
      {"an empty position is written as 0", "(())foot", {Piece("0", 745, "foot")}, {}},
      {"a position that is not a number is written as 0", "((1 0 0 setrgbcolor))x", {Piece("0", 745, "x")}, {"setrgbcolor"}},
      {"UTF-8 kept as it stands", "((50))中文", {Piece("50", 745, "中文")}, {}},
      {"61 line feeds start a new page", "((50))a" + std::string(61, '\n') + "((50))b",
       {Piece("50", 745, "a"), "showpage /f\n", Piece("50", 745, "b")}, {}},
      {"60 line feeds stay on the page", "((50))a" + std::string(60, '\n') + "((50))b", {Piece("50", 25, "b")}, {"showpage /f"}},
  };
  for (const PsCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ps = CUSBPrinterDevice::PostScript(c.text);
    EXPECT_EQ(ps.rfind(kHeader, 0), 0u);
    // 8 is the length of "showpage", which has to be the very end, with no line feed after it.
    EXPECT_EQ(ps.substr(ps.size() - 8), "showpage");
    size_t at = 0;
    for (const std::string& want : c.contains) {
      size_t found = ps.find(want, at);
      EXPECT_NE(found, std::string::npos) << want << "\nin:\n" << ps;
      // The next search starts behind this match, which is what checks the order. After a miss the
      // position stays, so the remaining pieces are still looked for.
      if (found != std::string::npos) at = found + want.size();
    }
    for (const std::string& no : c.absent) EXPECT_EQ(ps.find(no), std::string::npos) << no;
  }
}

// Port status reads played by the test.
int g_port = 0;
bool g_portRead = true;
// Gives the same answer for any descriptor. The value is filled in even when the read is reported
// as failed, so a test can show that a failed read wins over a good value.
bool FakePortStatus(int, int* status) {
  *status = g_port;
  return g_portRead;
}

// The device's reader, retry pause and restart flag are static, so they are set before each test;
// the reader and the pause are put back afterwards.
class UsbPrinter : public ::testing::Test {
 protected:
  UsbPrinter() : root_(true) {}
  void SetUp() override {
    root_.MakeDir("/tmp");
    root_.MakeDir("/dev");
    CUSBPrinterDevice::SetPortStatusReader(&FakePortStatus);
    CUSBPrinterDevice::SetRetryPauseMs(1);
    // Left pending, the restart would add its own command to the journal of whichever test probes
    // first.
    CUSBPrinterDevice::SetRestartPending(false);
    g_port = 0x18;
    g_portRead = true;
  }
  void TearDown() override {
    CUSBPrinterDevice::SetPortStatusReader(nullptr);
    CUSBPrinterDevice::SetRetryPauseMs(1000);
  }
  // An empty plain file is enough for a node, as it can be opened and the port status comes from
  // FakePortStatus.
  void PlugIn() { root_.Write("/dev/usblp0", ""); }
  std::vector<std::string> Journal() const { return host::CommandSeam::Journal(); }
  quvo_test::TempRoot root_;
};

// The first GetStatus() uses up the pending flag, so the second adds no further command to the
// journal.
TEST_F(UsbPrinter, FirstProbeRestartsTheServiceOnce) {
  CUSBPrinterDevice::SetRestartPending(true);
  CUSBPrinterDevice usb;
  EXPECT_EQ(usb.GetStatus(), 1) << "no printer node";
  EXPECT_EQ(usb.GetStatus(), 1);
  EXPECT_EQ(Journal(), std::vector<std::string>{"pkill cupsd;cupsd"}) << "recorded only: nothing is killed";
}

// 0x18 is passed on unchanged. 0x38 is 0x18 with 0x20 added and gives 2, as do 0x20 alone and 0. A
// failed read gives 1 although the value is 0x18.
TEST_F(UsbPrinter, PortStatusOfTheNode) {
  CUSBPrinterDevice usb;
  PlugIn();
  struct {
    int port;
    bool read;
    int want;
  } cases[] = {{0x18, true, 0x18}, {0x38, true, 2}, {0x20, true, 2}, {0, true, 2}, {0x18, false, 1}};
  for (const auto& c : cases) {
    g_port = c.port;
    g_portRead = c.read;
    EXPECT_EQ(usb.GetStatus(), c.want) << std::hex << c.port << " read " << c.read;
  }
}

TEST_F(UsbPrinter, NodeThatCannotBeOpenedIsReportedAsPaperShort) {
  CUSBPrinterDevice usb;
  // Opening a directory for writing fails for root as well, which taking away write permission
  // would not ensure.
  root_.MakeDir("/dev/usblp0");  // exists, but cannot be opened for writing
  EXPECT_EQ(usb.GetStatus(), 2);
  EXPECT_EQ(usb.PrintReport(), -1);
}

TEST_F(UsbPrinter, ReportIsWrittenAndConverted) {
  // Leftovers of an earlier report and job; creating a new report has to clear them first.
  root_.Write("/tmp/report.bin", "old thermal bitmap");
  root_.Write("/tmp/report0.ps", "old page");
  root_.Write("/home/quvo/var/spool/cups/c00001", "old job");
  CUSBPrinterDevice usb;
  usb.CreateReport("((50))Sample((310))中文 (x)\n");
  // The order matters: the removal matches /tmp/report*, so run after the conversion it would
  // delete the new page as well.
  EXPECT_EQ(Journal(), (std::vector<std::string>{
                           "rm -rf /tmp/report*;rm -rf /home/quvo/var/spool/cups/*;rm -rf /home/quvo/var/log/cups/*;rm -rf "
                           "/home/quvo/var/cache/cups/*",
                           "gs -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ps2write -sOutputFile=/tmp/report.ps /tmp/report0.ps"}));
  EXPECT_FALSE(root_.Exists("/tmp/report.bin"));
  EXPECT_FALSE(root_.Exists("/home/quvo/var/spool/cups/c00001"));
  EXPECT_EQ(root_.Read("/tmp/report0.ps"),
            std::string(kHeader) + Piece("50", 745, "Sample") + Piece("310", 745, "中文 \\(x\\)") + "showpage");
  std::string converted = root_.Read("/tmp/report.ps");
  EXPECT_EQ(converted.rfind("%!PS", 0), 0u) << "Ghostscript's page program";

  // No known printer: nothing goes to lp (an empty queue name would make it read its input).
  host::CommandSeam::ClearJournal();
  EXPECT_EQ(usb.PrintReport(), -2);
  // Looks for "lp " at the start of a command only, so the letters elsewhere in a line do not
  // count.
  for (const std::string& l : Journal()) EXPECT_NE(l.rfind("lp ", 0), 0u) << l;
  // Nothing converted: -2.
  ::unlink(root_.Path("/tmp/report.ps").c_str());
  EXPECT_EQ(usb.PrintReport(), -2);
}

// Adds a running print service to the base fixture. The base is set up first and torn down last,
// so the service runs entirely within its lifetime.
class UsbPrinterCups : public UsbPrinter {
 protected:
  void SetUp() override {
    UsbPrinter::SetUp();
    std::string why;
    // A failure here skips the test body but not TearDown(), so Stop() is also called after a
    // start that failed.
    ASSERT_TRUE(cups_.Start(&why)) << why;
  }
  void TearDown() override {
    cups_.Stop();
    UsbPrinter::TearDown();
  }
  PrivateCups cups_;
};

const char* const kUri1 = "usb://HP/LaserJet%20Professional%20P1606dn";
const char* const kUri2 = "usb://HP/LaserJet%20P2055dn";
const char* const kUri3 = "usb://HP/LaserJet%20400%20M401dn";

// One device goes through all cases, so a queue name must not outlast its printer: the serial case
// leaves P2055dn, and the next one expects an empty name. A "?serial=" part does not prevent a
// match, while one extra letter in the model does.
TEST_F(UsbPrinterCups, DirectDevicesNameTheQueue) {
  CUSBPrinterDevice usb;
  PlugIn();
  struct {
    const char* name;
    std::vector<PrivateCups::Device> devices;
    std::string queue;
    int status;
  } cases[] = {
      {"first table URI", {{"direct", kUri1, "HP LaserJet Professional P1606dn"}}, "P1606dn", 0x18},
      {"third table URI", {{"direct", kUri3, "HP LaserJet 400 M401dn"}}, "M401dn", 0x18},
      {"serial part", {{"direct", std::string(kUri2) + "?serial=00CNB1234", "HP LaserJet P2055dn"}}, "P2055dn", 0x18},
      {"a network device is ignored",
       {{"direct", "usb://Other/Printer", "Other Printer"}, {"network", kUri2, "HP LaserJet P2055dn"}}, "", 1},
      {"the last direct device decides",
       {{"direct", kUri1, "HP LaserJet Professional P1606dn"}, {"direct", "usb://Other/Printer", "Other Printer"}}, "", 1},
      {"a longer model is not the table's", {{"direct", std::string(kUri2) + "x", "HP"}}, "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cups_.SetDevices(c.devices);
    // The probe also sets the queue name, so it comes before the name is read. Without a known
    // printer the status is 1, although the node is there and its port reads 0x18.
    EXPECT_EQ(usb.GetStatus(), c.status);
    EXPECT_EQ(device::USBPrinterName(), c.queue);
  }
}

// A job the print service does not take is not printed: the device's
// result is lp's.
TEST_F(UsbPrinterCups, JobNotTakenByThePrintServiceIsAFailure) {
  struct {
    const char* name;
    bool stopped;  // the daemon is gone, else the queue refuses jobs
  } cases[] = {{"queue refusing jobs", false}, {"print service stopped", true}};  // in this order
  // The refusing queue comes first because the stopped daemon is not started again, and both cases
  // need it running for the probe to return 0x18.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cups_.SetDevices({{"direct", kUri2, "HP LaserJet P2055dn"}});
    PlugIn();
    CUSBPrinterDevice usb;
    ASSERT_EQ(usb.GetStatus(), 0x18);
    usb.CreateReport("((50))Sample\n");
    ASSERT_TRUE(root_.Exists("/tmp/report.ps"));
    if (c.stopped) cups_.StopDaemon();
    else ASSERT_TRUE(cups_.Reject("P2055dn"));
    host::CommandSeam::ClearJournal();
    // -3 means lp was run and failed, unlike the -2 returned before lp is reached.
    EXPECT_EQ(usb.PrintReport(), -3);
    EXPECT_EQ(Journal().back(), "lp -d P2055dn /tmp/report.ps");
    EXPECT_TRUE(cups_.Jobs().empty());
  }
}

// Coordinates as pdftotext gives them: y grows downwards from the top of the page, so the distance
// from the bottom, as used by moveto, is the page height less yMax.
struct Word {
  double x, xMax, yMax;
  std::string text;
};

// If pdftotext fails the list is empty and pageHeight is left alone, so the caller sets it to 0
// beforehand and checks it afterwards.
std::vector<Word> PdfWords(const std::string& pdf, double* pageHeight) {
  std::string out = pdf + ".html";
  std::vector<Word> words;
  if (quvo_test::Spawn({"pdftotext", "-bbox", pdf, out}) != 0) return words;
  std::ifstream in(out);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string html = ss.str();
  std::smatch m;
  if (std::regex_search(html, m, std::regex("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""))) *pageHeight = std::stod(m[2]);
  std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  // The iterator points into html, so the text has to be a named string that outlives the loop.
  // Group 2, yMin, is not used.
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
    words.push_back({std::stod((*it)[1]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
  return words;
}

TEST_F(UsbPrinterCups, RenderAndPrintReachTheQueue) {
  cups_.SetDevices({{"direct", kUri2, "HP LaserJet P2055dn"}});
  PlugIn();
  CUSBPrinterDevice usb;
  // Two line feeds separate the lines, so the second one is at 745 - 24 = 721.
  const char* text = "((50))Sample((310))7.41 mmol/L\n\n((50))中文((150))(a\\b)\n";
  usb.CreateReport(text);
  host::CommandSeam::ClearJournal();
  ASSERT_EQ(usb.PrintReport(), 1);
  EXPECT_EQ(Journal().back(), "lp -d P2055dn /tmp/report.ps");
  // lp returns once the job is queued; the back end receives it later.
  ASSERT_TRUE(cups_.WaitJobs(1, 10000)) << cups_.ErrorLog();
  std::vector<std::string> jobs = cups_.Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_NE(jobs[0].find("/P2055dn-"), std::string::npos) << jobs[0];
  std::string pdf = root_.Path("/job.pdf");
  ASSERT_EQ(quvo_test::Spawn({"ps2pdf", jobs[0], pdf}), 0);
  if (const char* dir = std::getenv("QUVO_SCREENSHOT_DIR")) {
    ::mkdir(dir, 0755);
    quvo_test::Spawn({"pdftoppm", "-png", "-r", "60", "-singlefile", pdf, std::string(dir) + "/print_usb_job"});
  }
  double height = 0;
  std::vector<Word> words = PdfWords(pdf, &height);
  ASSERT_GT(height, 0);
  // Each piece starts at its x on its line (the converted page keeps the
  // glyphs, not their text, so pieces are found by place).
  struct {
    double x;
    int y;
  } pieces[] = {{50, 745}, {310, 745}, {50, 721}, {150, 721}};
  // The height tolerance of 4 is less than half the 12 point line step, so a word cannot match two
  // neighbouring lines.
  for (const auto& p : pieces) {
    bool found = false;
    for (const Word& w : words)
      if (std::abs(w.x - p.x) < 1.5 && std::abs((height - w.yMax) - p.y) < 4) found = true;
    EXPECT_TRUE(found) << "no word at " << p.x << ", " << p.y;
  }
  // The reverse check, by line only: "7.41 mmol/L" is one piece but two words, and the second
  // starts at none of the listed x positions.
  for (const Word& w : words) {
    bool atAPiece = false;
    for (const auto& p : pieces) atAPiece = atAPiece || std::abs((height - w.yMax) - p.y) < 4;
    EXPECT_TRUE(atAPiece) << "a word off the report's lines at " << w.x << " " << (height - w.yMax);
    // Two CJK glyphs of 9 points; a substituted Latin face would draw the six
    // bytes of their UTF-8 form.
    if (std::abs(w.x - 50) < 1.5 && std::abs((height - w.yMax) - 721) < 4) {
      // Two glyphs at 9 points take about 18, which leaves some room below the bound.
      EXPECT_LT(w.xMax - w.x, 24) << w.text;
    }
  }
}

}  // namespace
