// The cloud link as an owner uses it: report documents generated from fixed
// instrument documents, and the cloud thread (start, ping ticks, reports,
// retry files) against Debian's mosquitto, a raw stand-in broker, the HTTP
// stand-in and the modem simulator, all on loopback.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <dirent.h>
#include <net/if.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BusRecorder.h"
#include "CSqlite3DB.h"
#include "CloudFixture.h"
#include "CloudJsonModel.h"
#include "CloudPeers.h"
#include "CloudSocket.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "HostPath.h"
#include "MeasureCommon.h"
#include "MqttClient.h"
#include "OneNetInterface.h"
#include "OneNetThread.h"
#include "Spawn.h"
#include "WaitUntil.h"

using cloud_test::CloudTest;
using quvo_test::InChild;

namespace {

const char kRetry[] = "/home/quvo/database/FailedToCloudFiles";

// A failed ASSERT in a helper leaves only the helper: the failure is recorded, but the calling
// test runs on. The same holds for Sample and ErrorRows.
void Temp(const std::string& key, const std::string& value) {
  ASSERT_TRUE(YOZ::CYozSingleton<TempData>::Instance()->SetStringNodeValue(key, value)) << key;
}
void Sample(const std::string& key, const std::string& value) {
  ASSERT_TRUE(YOZ::CYozSingleton<SampleData>::Instance()->SetStringNodeValue(key, value)) << key;
}

// Parses a report back through the models and gives its body, or an empty one if no data point is
// there. It uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
jsonModel::DataPointBody Body(const std::string& doc) {
  jsonModel::DataStreams streams;
  jsonModel::DataStreams::FromJson(&streams, doc);
  EXPECT_EQ(streams.datastreams.items.size(), 1u) << doc;
  if (streams.datastreams.items.empty() || streams.datastreams.items[0].datapoints.items.empty()) return {};
  return streams.datastreams.items[0].datapoints.items[0].value.body;
}

bool Has(const std::string& doc, const std::string& part) { return doc.find(part) != std::string::npos; }

// An error log with rows a minute apart, the last logged error "now".
void ErrorRows(const std::vector<std::vector<std::string>>& rows, const std::string& lastDate) {
  host::MkdirP("/home/quvo/data");
  ASSERT_EQ(objDB.Open("/home/quvo/data/information.db"), 0);
  objDB.ExecSQL("CREATE TABLE IF NOT EXISTS ErrorDB (Date TEXT, Code TEXT, Level TEXT, Accession INTEGER)");
  // The values follow the table's column order: date, code, level, accession.
  for (const auto& r : rows) ASSERT_EQ(objDB.ExecSQL("INSERT INTO ErrorDB VALUES (?1,?2,?3,?4)", r), 0);
  Temp("ErrorDB|Date", lastDate);
}

// Local time as text, in the C locale like 2026-03-05 14:07:09. In that form the order of the
// texts is the order in time.
std::string Ago(int seconds) {
  time_t t = time(nullptr) - seconds;
  struct tm tm;
  localtime_r(&t, &tm);
  char b[32];
  strftime(b, sizeof b, "%F %X", &tm);
  return b;
}

// --- report documents ----------------------------------------------------------

TEST_F(CloudTest, SampleReportCarriesValuesAndSampleType) {
  InChild([] {
    Temp("PatientInforDB|SampleType", "Venous");
    Temp("PatientMeasureDB|Date", "2026-03-05 14:07:09");
    Sample("MeasureResult|pH|Result", "7.412");
    Sample("CalibrateResult|pH|Result", "1");
    Sample("CartridgeInformation|Type", "3");
    Sample("CartridgeInformation|Lot", "L2203");
    Sample("BoardVersion|MainBoard|SoftWare", "V1.2");
    // Location is a global that goes into the report as it stands; emptied here, so that the
    // member's absence can be checked below.
    location.clear();
    std::string doc;
    ASSERT_TRUE(OneNetThread::GenerateJsonFile(1, doc));
    const auto body = Body(doc);
    EXPECT_EQ(body.measureInfo.RecordType, 1);
    // Venous is reported as the number 2. The measured pH stays text, while the calibration result
    // becomes a number.
    EXPECT_EQ(body.measureInfo.SampleType, 2);
    EXPECT_EQ(body.measureInfo.MeasureTime, "2026-03-05 14:07:09");
    EXPECT_EQ(body.measureData.pH, "7.412");
    EXPECT_EQ(body.calibrateData.pH, 1);
    EXPECT_EQ(body.cardInfo.cardType, 3);
    EXPECT_EQ(body.cardInfo.ProductDate, "2016-07-02");
    EXPECT_EQ(body.deviceInfo.MainBoardVersion, "V1.2");
    EXPECT_TRUE(Has(doc, "{\"datastreams\":[{\"id\":\"sample\",\"datapoints\":[{\"at\":\"")) << doc;
    // No location: the member is gone, the value holds productTitle and body.
    EXPECT_TRUE(Has(doc, "\"value\":{\"productTitle\":\"q73\",\"body\":{")) << doc;
    EXPECT_FALSE(Has(doc, "location"));
    EXPECT_FALSE(Has(doc, "simulatorInfo"));
    EXPECT_FALSE(Has(doc, "warningInfo"));
  });
}

TEST_F(CloudTest, QcAndSimulatorReports) {
  InChild([] {
    Temp("LiquidCtlDB|pH|Pf", "OutControl");
    Temp("LiquidCtlDB|pH|CaliRt", "Pass");
    Temp("LiquidCtlDB|Date", "2026-03-05 10:00:00");
    Temp("SimulatorDB|Type", "Exter");
    Temp("SimulatorDB|Pf", "Pass");
    Temp("SimulatorDB|Date", "2026-03-05 11:00:00");
    Sample("CartridgeInformation|Type", "8");
    std::string doc;
    OneNetThread::GenerateJsonFile(2, doc);
    auto body = Body(doc);
    // The words become codes: OutControl is 2 in the measured data and Pass is 1 in the
    // calibration data. Na was not set and reads 0.
    EXPECT_EQ(body.measureData.pH, "2");
    EXPECT_EQ(body.calibrateData.pH, 1);
    EXPECT_EQ(body.measureData.Na, "0");
    EXPECT_EQ(body.measureInfo.MeasureTime, "2026-03-05 10:00:00");
    OneNetThread::GenerateJsonFile(5, doc);
    body = Body(doc);
    // A cartridge type is stored above, so its absence here comes from the kind of report and not
    // from missing data.
    EXPECT_FALSE(Has(doc, "cardInfo")) << doc;
    EXPECT_TRUE(Has(doc, "\"simulatorInfo\":{\"type\":\"2\",\"result\":\"1\"}")) << doc;
    EXPECT_EQ(body.measureInfo.MeasureTime, "2026-03-05 11:00:00");
    EXPECT_FALSE(Has(doc, "\"pH\""));
    // Blank type and result must still give a complete simulatorInfo, with 0 for both.
    Temp("SimulatorDB|Type", "");
    Temp("SimulatorDB|Pf", "");
    OneNetThread::GenerateJsonFile(5, doc);
    EXPECT_TRUE(Has(doc, "\"simulatorInfo\":{\"type\":\"0\",\"result\":\"0\"}")) << doc;
  });
}

TEST_F(CloudTest, ErrorReportNamesTheProcedureInProgressOnce) {
  InChild([] {
    // An error report takes its record type and time from the procedure in progress: Calver gives
    // type 3 and the date in CalverDB.
    Sample("RemoteCloudInfo|CurrentProceduce", "Calver");
    Sample("CartridgeInformation|Type", "1");
    Temp("CalverDB|Date", "2026-03-05 09:30:00");
    Temp("CalverDB|pH|Pf", "UnderControl");
    // Picks apart two rules. Code 700 is the newest row but has level 2, so the error report must
    // name 102, the newer of the two level-1 rows. The last argument puts the last logged error at
    // the newest row, with the oldest 80 s before it.
    ErrorRows({{Ago(100), "2100", "2", "1"}, {Ago(60), "101", "1", "2"}, {Ago(30), "102", "1", "3"},
               {Ago(20), "700", "2", "4"}},
              Ago(20));
    std::string doc;
    OneNetThread::GenerateJsonFile(6, doc);
    auto body = Body(doc);
    EXPECT_EQ(body.measureInfo.RecordType, 3);
    EXPECT_EQ(body.cardInfo.cardType, 1);
    EXPECT_EQ(body.measureInfo.MeasureTime, "2026-03-05 09:30:00");
    EXPECT_TRUE(Has(doc, "\"calibrateData\":{},\"measureData\":{}")) << doc;
    ASSERT_EQ(body.warningInfo.ErrorList.items.size(), 1u);  // the latest level-1 row only
    EXPECT_EQ(body.warningInfo.ErrorList.items[0].ErrorCode, 102);
    // Making the report used up the procedure, so a repeated call is not the same: the next one
    // has record type 6, no cardInfo and an empty time.
    EXPECT_EQ(GetCurrentProceduce(), "Unkown");
    // A second error report: no procedure any more.
    OneNetThread::GenerateJsonFile(6, doc);
    body = Body(doc);
    EXPECT_EQ(body.measureInfo.RecordType, 6);
    EXPECT_FALSE(Has(doc, "cardInfo"));
    EXPECT_EQ(body.measureInfo.MeasureTime, "");
    // Any other report lists every row of the window.
    OneNetThread::GenerateJsonFile(0, doc);
    EXPECT_EQ(Body(doc).warningInfo.ErrorList.items.size(), 4u);
  });
}

TEST_F(CloudTest, LocationIsSplicedAsAMember) {
  InChild([] {
    // The text brings its own trailing comma, as it is placed between productTitle and body.
    // Without the comma the document would not be valid JSON.
    location = "\"location\":{\"lat\":30.500000,\"lon\":120.250000},";
    std::string doc;
    OneNetThread::GenerateJsonFile(0, doc);
    EXPECT_TRUE(Has(doc, "\"value\":{\"productTitle\":\"q73\",\"location\":{\"lat\":30.500000,\"lon\":120.250000},"
                         "\"body\":{"))
        << doc;
    jsonModel::DataStreams streams;
    EXPECT_EQ(streams.ToJson().empty(), false);
    EXPECT_EQ(Body(doc).measureInfo.RecordType, 0);
  });
}

TEST_F(CloudTest, SystemIdPlaceholderAndAddressText) {
  InChild([] {
    struct Row {
      const char* id;
      bool valid;
    } rows[] = {{"A0001", false}, {"A00010", true}, {"a0001", true}, {"Q7-0042", true}, {"", true}};
    // Only the exact text A0001 counts as the placeholder. A longer ID, the lower-case form and
    // even an empty ID pass as valid.
    for (const Row& r : rows) {
      cloud_test::SetSystemID(r.id);
      EXPECT_EQ(IsSystemIdVaild(), r.valid) << r.id;
    }
  });
  const unsigned char a[6] = {0x0a, 0x00, 0xff, 0x10, 0x01, 0xbc};
  // Bytes are written in lower-case hex, two wide, padded with a blank instead of a zero and
  // without separators: 0x0a gives " a", 0x00 gives " 0" and 0xff gives "ff".
  EXPECT_EQ(FormatMacAddress(a), " a 0ff10 1bc");
  const unsigned char b[6] = {0x00, 0x1a, 0x2b, 0x0c, 0x4d, 0x5e};
  EXPECT_EQ(FormatMacAddress(b), " 01a2b c4d5e");
  // An interface that does not exist gives an empty text, not an error.
  EXPECT_EQ(GetLocalMacAddress("nosuchif0"), "");
}

// "usb0" as a virtual interface in a network namespace of the test's own.
TEST(CloudReportGetters, AddressOfTheModemInterface) {
  InChild([] {
    // A new namespace usually needs extra rights, so a refusal ends the case without a failure. It
    // applies to the child alone, so the usb0 made below does not appear among the host's
    // interfaces.
    if (unshare(CLONE_NEWNET) != 0) {
      std::printf("no network namespace can be made here; case skipped\n");
      return;
    }
    // A dummy interface, or a tap device where the kernel has no dummy driver.
    if (quvo_test::Spawn({"ip", "link", "add", "usb0", "type", "dummy"}) != 0 &&
        quvo_test::Spawn({"ip", "tuntap", "add", "usb0", "mode", "tap"}) != 0) {
      std::printf("no interface can be made here; case skipped\n");
      return;
    }
    // The same address as in the format check above, so the text read from the interface must be
    // the same as well.
    ASSERT_EQ(quvo_test::Spawn({"ip", "link", "set", "usb0", "address", "0a:00:ff:10:01:bc"}), 0);
    EXPECT_EQ(GetLocalMacAddress("usb0"), " a 0ff10 1bc");
  });
}

// --- the thread ----------------------------------------------------------------

std::vector<std::string> RetryFiles() { return host::ListDir(kRetry); }

// Starts the thread in its constructor but does not post 318, so the thread gets its reports
// without having been told to bring the link up. The order inside matters: modem, bus and settings
// are in place before the thread runs.
struct Link {
  std::unique_ptr<cloud_test::ModemSim> modem;
  cloud_test::HttpStandIn http{"HTTP/1.1 200 OK\r\n\r\n{\"b_lat\":30.5,\"b_lng\":120.25}",
                               "HTTP/1.1 200 OK\r\n\r\n{\"data\":{\"device_id\":\"5150\"}}"};
  OneNetThread* thread = nullptr;
  explicit Link(int brokerPort, const std::string& deviceId = "4711", bool withModem = true) {
    // Left out for the case in which the instrument has no modem; the reports are then dropped
    // instead of stored.
    if (withModem) modem = std::make_unique<cloud_test::ModemSim>();
    quvo_test::StartBus();
    cloud_test::PointAtLoopback(http.port(), brokerPort, deviceId);
    thread = new OneNetThread();  // lives until the child ends, as an owner keeps it
    thread->StartThread();
  }
  static void Post(int id, const std::string& text = "") {
    if (text.empty())
      YOZ::CYozMessageCenter::SendMessage(id);
    else
      YOZ::CYozMessageCenter::SendText(id, text);
  }
};

TEST_F(CloudTest, ReportsWithoutABrokerGoToTheRetryFolder) {
  InChild([] {
    Link link(cloud_test::FreePort());  // nothing listens there
    Link::Post(316, "Sample");
    // A name that is no known report still gives a document, stored under that name.
    Link::Post(316, "Foo");
    ASSERT_TRUE(quvo_test::WaitFor([] { return RetryFiles().size() == 2; }, 15000));
    const auto files = RetryFiles();
    // Relies on the listing being sorted by name, which puts Foo before Sample whichever was
    // written first.
    EXPECT_EQ(files[0].compare(0, 4, "Foo_"), 0) << files[0];
    EXPECT_EQ(files[1].compare(0, 7, "Sample_"), 0) << files[1];
    // Compares only the length, since the time in the name is that of the run: 7 characters of
    // prefix, 19 of date and time and 5 of extension make 31.
    EXPECT_EQ(files[1].size(), std::string("Sample_2026-03-05 14:07:09.json").size());
    std::string content;
    ASSERT_TRUE(host::ReadFile(std::string(kRetry) + "/" + files[1], &content));
    EXPECT_EQ(Body(content).measureInfo.RecordType, 1);
    // The file ends with the closing brace, so the stored text is complete and has no newline
    // after it.
    EXPECT_EQ(content.back(), '}');
    struct stat st;
    ASSERT_EQ(host::Stat(kRetry, &st), 0);
    // Only the owner may enter the folder. The loop below also checks that the stored reports
    // contain neither the key nor the product ID.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const auto& f : files) {
      std::string text;
      host::ReadFile(std::string(kRetry) + "/" + f, &text);
      EXPECT_EQ(text.find("s3cretKey0"), std::string::npos);
      EXPECT_EQ(text.find("qv73prod"), std::string::npos);
    }
  });
}

TEST_F(CloudTest, WithoutTheModemReportsAreDroppedAndNothingIsResent) {
  InChild([] {
    Link link(cloud_test::FreePort(), "4711", false);
    host::MkdirP(kRetry);
    // Placed before the first message is posted, so the FailedFiles request below finds something
    // it could resend.
    std::ofstream(host::Resolve(std::string(kRetry) + "/Sample_x.json")) << "{\"kept\":1}";
    testing::internal::CaptureStdout();
    YOZ::CYozMessageCenter::SendMessage(316);  // no payload: ignored, nothing printed
    Link::Post(316, "Sample");
    Link::Post(316, "FailedFiles");
    Link::Post(316, "Error");
    // Nothing is expected to happen, so there is no event to wait for; the test lets 1.5 s pass
    // and then looks at what is there.
    quvo_test::WaitFor([] { return false; }, 1500);
    const std::string out = testing::internal::GetCapturedStdout();
    // Names are printed even when their reports are dropped, which proves that the three messages
    // were handled, and in order. The message without a payload leaves no line.
    EXPECT_EQ(out, "Sample\nFailedFiles\nError\n");
    // The old file is still there and no new one has joined it: without the modem, reports are
    // neither resent nor stored.
    EXPECT_EQ(RetryFiles(), std::vector<std::string>{"Sample_x.json"});
  });
}

}  // namespace
