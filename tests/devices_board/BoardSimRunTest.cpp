// Whole runs over a pseudo-terminal: the module on the root's "/dev/ttyS1",
// registered with a device manager, the simulated board on the master side,
// and the test standing in for the workflows on the bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <map>
#include <set>
#include <thread>

#include "BoardHarness.h"
#include "AnalogBoardCodec.h"
#include "BarcodeRules.h"
#include "BoardSim.h"
#include "CTinyXmlParser.h"
#include "DemoBarcodes.h"
#include "CFdDevice.h"
#include "HostClock.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "TempRoot.h"

using boardsim::Bytes;
using M = device::analog::AnalogBoardModule;

namespace boardtest {

namespace {

struct Reaction {
  int id;
  std::string payload;
};

std::string Codes(const std::vector<std::string>& bodies) {
  std::string out;
  char buf[16];
  for (const std::string& b : bodies) {
    std::snprintf(buf, sizeof buf, "%s%02X", out.empty() ? "" : " ", static_cast<unsigned char>(b[1]));
    out += buf;
    if (static_cast<unsigned char>(b[1]) == 0x05 && b.size() > 2) {
      std::snprintf(buf, sizeof buf, ":%02X", static_cast<unsigned char>(b[2]));
      out += buf;
    }
  }
  return out;
}

// Every frame the board received, acknowledgements shown with the code they acknowledge.
std::string Wire(const std::vector<std::string>& bodies) {
  std::string out;
  char buf[16];
  for (const std::string& b : bodies) {
    if (b.size() < 2) continue;
    const bool ack = static_cast<unsigned char>(b[1]) == 0x7F && b.size() > 2;
    if (ack)
      std::snprintf(buf, sizeof buf, "%s7F:%02X", out.empty() ? "" : " ", static_cast<unsigned char>(b[2]));
    else
      std::snprintf(buf, sizeof buf, "%s%02X", out.empty() ? "" : " ", static_cast<unsigned char>(b[1]));
    out += buf;
  }
  return out;
}

}  // namespace

class DevicesBoardSimRun : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    // The socket-pair module of the bench gives way to one on the port.
    delete module_;
    module_ = nullptr;
    ASSERT_TRUE(sim_.Open("/dev/ttyS1"));
    module_ = new M(16384);
    ASSERT_TRUE(module_->FdOpen());
    if (_fd_device == nullptr) _fd_device = new YOZ::CFdDeviceManager;
    _fd_device->AddFd(*module_, 0);
  }

  void TearDown() override {
    _fd_device->RemoveFd(*module_);
    // Let anything already queued to the manager thread drain first.
    for (int i = 0; i < 20; ++i) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    sim_.Stop();
    BoardTest::TearDown();
  }

  // Posts the first message, then answers stage messages as the workflow
  // would, until `until` arrives. Returns the stage ids seen, in order.
  std::vector<int> Drive(const Reaction& first, const std::map<int, std::vector<Reaction>>& reactions, int until,
                         int timeoutMs = 10000) {
    sim_.Start();
    YOZ::CYozMessageCenter::SendMessage(first.id, static_cast<unsigned>(first.payload.size()),
                                        first.payload.empty() ? nullptr : first.payload.data());
    size_t seen = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < deadline) {
      Pump();
      for (; seen < rec_->messages.size(); ++seen) {
        int id = rec_->messages[seen].id;
        auto it = reactions.find(id);
        if (it != reactions.end())
          for (const Reaction& r : it->second)
            YOZ::CYozMessageCenter::SendMessage(r.id, static_cast<unsigned>(r.payload.size()),
                                                r.payload.empty() ? nullptr : r.payload.data());
        if (id == until) done = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(done) << "message " << until << " never came";
    EXPECT_TRUE(sim_.WaitAcknowledged(3000)) << sim_.AckProblems();
    // Quiet: nothing more is under way on the manager thread.
    for (int i = 0; i < 10; ++i) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return rec_->Ids();
  }

  static std::vector<int> Only(const std::vector<int>& ids, std::set<int> keep) {
    std::vector<int> out;
    for (int id : ids)
      if (keep.count(id) && !(id == 63 && !out.empty() && out.back() == 63)) out.push_back(id);
    return out;
  }

  boardsim::BoardSim sim_;
};

TEST_F(DevicesBoardSimRun, PatientRun) {
  sim_.SetScenario(boardsim::scenario::PatientRun());
  std::string barcode(227, '4');
  barcode += "7";
  std::vector<int> ids = Drive({177, Bytes({1})},
                               {{55, {{191, ""}}}, {56, {{179, barcode}}}, {57, {{182, Bytes({1})}}}, {64, {{184, ""}}}},
                               65);
  EXPECT_EQ(Only(ids, {55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 67, 68, 250}),
            (std::vector<int>{55, 56, 250, 57, 58, 59, 60, 67, 61, 62, 63, 68, 64, 65}));
  EXPECT_EQ(Codes(sim_.Commands()), "0B 01 6A 03 11 04 05:01 09 06");
  EXPECT_EQ(sim_.AckProblems(), "");
  EXPECT_EQ(sim_.Noise(), Bytes({0, 1, 2, 3, 4, 5, 6, 7})) << "the wake-up bytes, then only frames";
  EXPECT_EQ(M::_analog_state, 0);
  EXPECT_EQ(M::_measure_type, 1);
  EXPECT_EQ(Doc("MeasureResult|pH|Result"), "7.40000010");
  EXPECT_EQ(Doc("MeasureResult|pO2|Result"), "-9999.999");
  EXPECT_EQ(Doc("CalculateResult|cH|Result"), "1.250");
  EXPECT_EQ(Doc("RemoteCloudInfo|CurrentProceduce"), "Sample");
  EXPECT_EQ(Doc("CartridgeInformation|HumanOrAnimal"), "0");
  // The run's raw data file exists with its samples, and the board got the
  // whole 228-character barcode as 114 packed bytes.
  ASSERT_FALSE(strOriDataSaveFile.empty());
  EXPECT_NE(root_.Read(strOriDataSaveFile).find("pH CalibrateResult"), std::string::npos);
  for (const std::string& b : sim_.Commands()) {
    if (static_cast<unsigned char>(b[1]) == 0x03) {
      EXPECT_EQ(b.size(), 2u + 114u);
    }
  }
  // The insert report is acknowledged only after its sample-ID command.
  EXPECT_NE(Wire(sim_.Received()).find("11 7F:81"), std::string::npos) << Wire(sim_.Received());
  // The settings' written file holds the results too.
  EXPECT_NE(root_.Read("/home/quvo/data/SampleData.xml").find("7.40000010"), std::string::npos);
}

TEST_F(DevicesBoardSimRun, QcRunWithFailedCalibrationThenCancel) {
  sim_.SetScenario(boardsim::scenario::QcRunFailedCalibration());
  std::string barcode(227, '2');
  barcode += "5";
  std::vector<int> ids = Drive({177, Bytes({2})},
                               {{85, {{191, ""}}}, {86, {{179, barcode}}}, {88, {{180, "123456789"}}}, {95, {{175, ""}}}},
                               84);
  EXPECT_EQ(Only(ids, {83, 84, 85, 86, 88, 89, 90, 91, 95, 96, 208}),
            (std::vector<int>{85, 86, 88, 89, 90, 91, 208, 96, 95, 84}));
  EXPECT_EQ(Codes(sim_.Commands()), "0B 01 6A 03 07 11 05:01 05:03");
  EXPECT_EQ(sim_.AckProblems(), "");
  EXPECT_EQ(M::_analog_state, 0);
  EXPECT_EQ(M::_cali_fail_flag, 0);
  EXPECT_EQ(Doc("QCInformation|Lot"), "12345678");
  EXPECT_EQ(Doc("CalibrateResult|Glu|Result"), "2");
}

TEST_F(DevicesBoardSimRun, CancelAfterStart) {
  sim_.SetScenario(boardsim::scenario::CancelAfterStart());
  std::string barcode(227, '4');
  barcode += "7";
  std::vector<int> ids = Drive({177, Bytes({1})},
                               {{55, {{191, ""}}}, {56, {{179, barcode}}}, {57, {{182, Bytes({1})}}}, {59, {{175, ""}}}},
                               54);
  EXPECT_EQ(Only(ids, {54, 55, 56, 57, 58, 59, 250}), (std::vector<int>{55, 56, 250, 57, 58, 59, 54}));
  EXPECT_EQ(Codes(sim_.Commands()), "0B 01 6A 03 11 04 05:01 05:03");
  EXPECT_EQ(M::_analog_state, 0);
}

TEST_F(DevicesBoardSimRun, UnexpectedCard) {
  sim_.SetScenario(boardsim::scenario::UnexpectedCard());
  widget::LogInSession::cur_opr = "op1";
  std::vector<int> ids = Drive({177, Bytes({1})}, {}, 199);
  EXPECT_EQ(Only(ids, {50, 55, 150, 151, 172, 199}), (std::vector<int>{55, 50, 172, 151, 150, 199}));
  EXPECT_EQ(M::_measure_type, 0);
  widget::LogInSession::cur_opr.clear();
}

TEST_F(DevicesBoardSimRun, HumanUseCardIsRefused) {
  sim_.SetScenario(boardsim::scenario::HumanUseCard());
  std::string barcode(227, '4');
  barcode += "7";
  std::vector<int> ids = Drive({177, Bytes({1})}, {{55, {{191, ""}}}, {56, {{179, barcode}}}}, 246);
  EXPECT_EQ(Only(ids, {55, 56, 246, 250, 57}), (std::vector<int>{55, 56, 246}));
  EXPECT_EQ(rec_->Find(246)->payload, Bytes({1, 1}));
  EXPECT_EQ(M::_analog_state, 3);
}

TEST_F(DevicesBoardSimRun, VersionAndDiagnoseAnswers) {
  sim_.SetScenario(boardsim::scenario::VersionAndDiagnose());
  g_iLogUserLevel = 3;
  std::vector<int> ids = Drive({252, ""}, {{261, {{254, ""}}}, {263, {{258, ""}}}}, 136);
  EXPECT_EQ(Only(ids, {261, 263, 265, 136}), (std::vector<int>{261, 263, 265, 136}));
  EXPECT_EQ(rec_->Find(263)->payload, Bytes({1}));
  EXPECT_EQ(Doc("BoardVersion|AnalogBoard|SoftWare"), "V1.67");
  EXPECT_EQ(Doc("SimulatorResult|Result"), "1");
  EXPECT_EQ(Codes(sim_.Commands()), "6E 6F 6F");
  EXPECT_EQ(sim_.AckProblems(), "");
}

TEST_F(DevicesBoardSimRun, AcknowledgementOrderOnTheWire) {
  // The board asks for the time and reports an unhandled code, a no-handler
  // code and a command acknowledgement in one burst after the version command.
  boardsim::Scenario s;
  s.name = "order";
  boardsim::Rule r;
  r.code = 0x6E;
  r.reports = {boardsim::Report(0x90, Bytes({0})), boardsim::Report(0x93, ""), boardsim::Report(0xE7, ""),
               boardsim::Report(0xFF, Bytes({0x6E})), boardsim::Report(0x90, Bytes({1}))};
  s.rules.push_back(r);
  sim_.SetScenario(s);
  sim_.Start();
  YOZ::CYozMessageCenter::SendMessage(252, 0, nullptr);
  // The bus is delivered by the pump: keep it turning until the three
  // acknowledgements are in.
  for (int i = 0; i < 2000 && !sim_.WaitForCommand(0x7F, 3, 0); ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(sim_.WaitForCommand(0x7F, 3, 0)) << Wire(sim_.Received());
  for (int i = 0; i < 10; ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The time follows the acknowledgement of its query; 93 is neither handled
  // nor acknowledged, E7 is acknowledged without a handler, FF never.
  EXPECT_EQ(Wire(sim_.Received()), "6E 7F:90 70 7F:E7 7F:90");
  const std::vector<std::string> cmds = sim_.Commands();
  ASSERT_EQ(cmds.size(), 2u);
  ASSERT_EQ(cmds[1].size(), 9u);
  struct tm now;
  ASSERT_TRUE(host::Clock::LocalNow(&now));
  // Year low byte first, then month 1 to 12.
  EXPECT_EQ(static_cast<unsigned char>(cmds[1][2]) | (static_cast<unsigned char>(cmds[1][3]) << 8),
            now.tm_year + 1900);
  EXPECT_EQ(static_cast<unsigned char>(cmds[1][4]), now.tm_mon + 1);
  EXPECT_EQ(sim_.AckProblems(), "report 93 sent 1 acknowledged 0; ");
}

// A wait for a command ends once the board has answered it, not on its
// arrival: the answer to the empty QC step is held here until the test has
// seen the command come, and the card the test then puts in (as a person
// would once the board took the step) follows that answer on the wire.
TEST_F(DevicesBoardSimRun, WaitForCommandEndsOnceTheBoardHasAnswered) {
  struct Gate {
    std::promise<void> promise;
    std::shared_future<void> opened{promise.get_future().share()};
    bool open = false;
    void Open() {
      if (!open) promise.set_value();
      open = true;
    }
    // The simulator's reader must not stay held once the case is over.
    ~Gate() { Open(); }
  } gate;
  boardsim::Scenario s;
  s.name = "held answer";
  boardsim::Rule qc;
  qc.code = 0x07;
  qc.answer = [opened = gate.opened](const std::string&) {
    opened.wait();
    return std::vector<std::string>{boardsim::Report(0x8C, Bytes({0}))};
  };
  s.rules.push_back(qc);
  sim_.SetScenario(s);
  sim_.Start();
  YOZ::CYozMessageCenter::SendMessage(180, 0, nullptr);
  auto arrived = [this] {
    for (const std::string& b : sim_.Received())
      if (b.size() >= 2 && static_cast<unsigned char>(b[1]) == 0x07) return true;
    return false;
  };
  for (int i = 0; i < 2500 && !arrived(); ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(arrived());
  EXPECT_FALSE(sim_.WaitForCommand(0x07, 1, 0)) << "arrived, its answer still held";
  gate.Open();
  ASSERT_TRUE(sim_.WaitForCommand(0x07, 1, 3000));
  sim_.SendReport(boardsim::Report(0x81, Bytes({0x03})));
  ASSERT_TRUE(sim_.WaitAcknowledged(3000)) << sim_.AckProblems();
  const std::string wire = Wire(sim_.Received());
  ASSERT_NE(wire.find("7F:8C"), std::string::npos) << wire;
  ASSERT_NE(wire.find("7F:81"), std::string::npos) << wire;
  EXPECT_LT(wire.find("7F:8C"), wire.find("7F:81")) << wire;
}

TEST(DevicesBoardPort, OpenFailsWithoutAPort) {
  quvo_test::TempRoot root;
  M module(16384);
  EXPECT_FALSE(module.FdOpen());
  EXPECT_EQ(module.GetFd(), -1);
  EXPECT_EQ(device::analog::uart_port, -1);
}


// The board a person uses on a PC (the run command's): a whole patient run in
// its time, for the card type the scanned barcode names, sped up here.
TEST_F(DevicesBoardSimRun, InteractiveBoardPlaysAWholeRunForTheScannedCard) {
  sim_.SetScenario(boardsim::scenario::Interactive(400.0));
  const std::string barcode = demobarcodes::CardBarcode(9);  // KCA: chemistry, no gases
  std::vector<int> ids = Drive({177, Bytes({1})},
                               {{55, {{191, ""}}}, {56, {{179, barcode}}}, {57, {{182, Bytes({'2'})}}}, {64, {{184, ""}}}},
                               65, 20000);
  EXPECT_EQ(Only(ids, {55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 67, 68, 250}),
            (std::vector<int>{55, 56, 250, 57, 58, 59, 60, 67, 61, 62, 63, 68, 64, 65}));
  EXPECT_EQ(Doc("CartridgeInformation|Type"), "9");
  EXPECT_EQ(M::_analog_state, 0);
  // Plausible canine venous values of what the card carries, every
  // calibration passed; a card without gases has no pH, nor a cH from it.
  const double na = std::stod(Doc("MeasureResult|Na|Result"));
  EXPECT_GT(na, 138.0);
  EXPECT_LT(na, 155.0);
  EXPECT_EQ(Doc("MeasureResult|pH|Result"), "-9999.999");
  EXPECT_EQ(Doc("CalculateResult|cH|Result"), "-9999.999");
  const double osm = std::stod(Doc("CalculateResult|mOsm|Result"));
  EXPECT_GT(osm, 280.0);
  EXPECT_LT(osm, 320.0);
  EXPECT_EQ(Doc("CalibrateResult|Na|Result"), "1");
  // The live reports came in steps; the card comes out at the end.
  int live = 0;
  for (int id : ids) live += id == 63;
  EXPECT_GE(live, 4);
  for (int i = 0; i < 500 && Doc("CardInsert") != "0"; ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(Doc("CardInsert"), "0");
  // The card-out report is followed by the sample-ID command, as every insert report.
  ASSERT_TRUE(sim_.WaitAcknowledged(3000)) << sim_.AckProblems();
  for (int i = 0; i < 10; ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(Codes(sim_.Commands()), "0B 01 6A 03 11 04 05:01 09 06 11");
  EXPECT_EQ(sim_.AckProblems(), "");
}

// A cancel drops what the board still had to send of the run: no verdict
// of the calibration comes after it, no sampling, and the card comes out.
// The board is held at the verdict, so the cancel comes before it whatever
// the machine's load: while the card is calibrating (as soon as the run says
// so), or with the verdict taken to go out.
class DevicesBoardSimCancel : public DevicesBoardSimRun, public ::testing::WithParamInterface<bool> {};

TEST_P(DevicesBoardSimCancel, InteractiveBoardDropsTheRestOfACancelledRun) {
  const bool verdictReady = GetParam();
  sim_.SetScenario(boardsim::scenario::Interactive(400.0));
  sim_.HoldReport(0x82);
  const std::string barcode = demobarcodes::CardBarcode(1);
  std::map<int, std::vector<Reaction>> reactions = {
      {55, {{191, ""}}}, {56, {{179, barcode}}}, {57, {{182, Bytes({'1'})}}}};
  if (!verdictReady) reactions[59] = {{175, ""}};
  Drive({177, Bytes({1})}, reactions, verdictReady ? 59 : 54, 20000);
  if (verdictReady) {
    ASSERT_TRUE(sim_.WaitHeld(5000)) << "the verdict never came to go out";
    YOZ::CYozMessageCenter::SendMessage(175, 0, nullptr);
    for (int i = 0; i < 5000 && !rec_->Has(54); ++i) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(rec_->Has(54));
  }
  // The cancel is taken: the gate opens on nothing of the run, and the card
  // the operator takes out is the last the board sends.
  sim_.Release();
  ASSERT_TRUE(sim_.WaitForCommand(0x05, 2, 3000));
  ASSERT_TRUE(sim_.WaitIdle(3000));
  ASSERT_TRUE(sim_.WaitAcknowledged(3000)) << sim_.AckProblems();
  Pump();
  EXPECT_EQ(Only(rec_->Ids(), {54, 59, 61, 67}), (std::vector<int>{59, 54}));
  EXPECT_EQ(Wire(sim_.Received()).find("7F:82"), std::string::npos) << "no verdict sent";
  EXPECT_EQ(Doc("CardInsert"), "0");
  EXPECT_EQ(Codes(sim_.Commands()), "0B 01 6A 03 11 04 05:01 05:03 11");
  EXPECT_EQ(sim_.AckProblems(), "");
}

INSTANTIATE_TEST_SUITE_P(CalibratingOrVerdictReady, DevicesBoardSimCancel, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return std::string(p.param ? "VerdictReady" : "Calibrating");
                         });

// The roads a person asks the board for (scripts/board.sh): a calibration
// that fails in one selected parameter locks the patient run before its
// verdict; the run stops there, and the removal the program then sends brings
// the card out.
TEST_F(DevicesBoardSimRun, InteractiveBoardFailsTheCalibrationItWasAskedTo) {
  sim_.SetScenario(boardsim::scenario::Interactive(400.0));
  ASSERT_EQ(sim_.Event("calibration-fail K"), "");
  const std::string barcode = demobarcodes::CardBarcode(1);
  std::vector<int> ids = Drive({177, Bytes({1})},
                               {{55, {{191, ""}}}, {56, {{179, barcode}}}, {57, {{182, Bytes({'2'})}}}, {59, {{193, ""}}}},
                               67, 20000);
  for (int i = 0; i < 150; ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ids = rec_->Ids();
  EXPECT_EQ(Only(ids, {59, 61, 66, 67, 208}), (std::vector<int>{59, 66, 208, 67})) << "locked, then the verdict; no sampling";
  EXPECT_EQ(rec_->Find(66)->payload, Bytes({1}));
  EXPECT_EQ(Doc("CalibrateResult|K|Result"), "2");
  EXPECT_EQ(Doc("CalibrateResult|Na|Result"), "1");
  YOZ::CYozMessageCenter::SendMessage(192, 0, nullptr);
  for (int i = 0; i < 500 && Doc("CardInsert") != "0"; ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(Doc("CardInsert"), "0");
  ASSERT_TRUE(sim_.WaitAcknowledged(3000)) << sim_.AckProblems();
  for (int i = 0; i < 10; ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(Codes(sim_.Commands()), "0B 01 6A 03 11 04 05:01 0D 0E 11");
}

// A failed parameter the operator has not selected only marks that
// parameter: the run goes on to its result.
TEST_F(DevicesBoardSimRun, InteractiveBoardGoesOnPastAnUnselectedFailedParameter) {
  sim_.SetScenario(boardsim::scenario::Interactive(400.0));
  ASSERT_EQ(sim_.Event("calibration-fail pO2"), "");  // the harness's set-up leaves pO2 unselected
  std::vector<int> ids = Drive({177, Bytes({1})},
                               {{55, {{191, ""}}}, {56, {{179, demobarcodes::CardBarcode(1)}}},
                                {57, {{182, Bytes({'2'})}}}, {59, {{193, ""}}}, {64, {{184, ""}}}},
                               65, 20000);
  EXPECT_FALSE(rec_->Has(66));
  EXPECT_TRUE(rec_->Has(208));
  EXPECT_EQ(Doc("CalibrateResult|pO2|Result"), "2");
  EXPECT_EQ(Doc("CalibrateResult|K|Result"), "1");
}

// The board's error report, its state answer and a human card, each as the
// board's reports carry them.
TEST_F(DevicesBoardSimRun, InteractiveBoardReportsErrorsStatesAndCardsOnRequest) {
  sim_.SetScenario(boardsim::scenario::Interactive(400.0));
  ASSERT_EQ(sim_.Event("state 3"), "");
  ASSERT_EQ(sim_.Event("card-human"), "");
  std::vector<int> ids = Drive({177, Bytes({1})}, {{55, {{191, ""}}}}, 56, 20000);
  EXPECT_EQ(rec_->Find(56)->payload, Bytes({3, 0}));
  YOZ::CYozMessageCenter::SendMessage(179, static_cast<unsigned>(demobarcodes::CardBarcode(1).size()),
                                      demobarcodes::CardBarcode(1).data());
  for (int i = 0; i < 500 && !rec_->Has(246); ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(rec_->Has(246));
  EXPECT_EQ(rec_->Find(246)->payload, Bytes({1, 1}));
  ASSERT_EQ(sim_.Event("error 2068 3001"), "");
  for (int i = 0; i < 500 && !rec_->Has(195); ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(rec_->Has(195));
  EXPECT_EQ(rec_->Find(195)->payload, Bytes({2, 0x14, 0x08, 0xB9, 0x0B}));
  EXPECT_EQ(Doc("ErrorInMeasure"), "1") << "reported during a run";
  EXPECT_NE(Doc("CardInsert"), "1") << "nobody puts a human card in";
}

// The board's software as its version query answers it: 1.67 as it ships,
// then the one a firmware event named (an older board's, for the program's
// version check).
TEST_F(DevicesBoardSimRun, InteractiveBoardAnswersTheVersionQueryWithTheFirmwareAskedFor) {
  sim_.SetScenario(boardsim::scenario::Interactive(400.0));
  g_iLogUserLevel = 3;
  Drive({252, ""}, {}, 261);
  EXPECT_EQ(Doc("BoardVersion|AnalogBoard|SoftWare"), "V1.67");
  ASSERT_EQ(sim_.Event("firmware 1.50"), "");
  rec_->Clear();
  YOZ::CYozMessageCenter::SendMessage(252, 0, nullptr);
  for (int i = 0; i < 500 && !rec_->Has(261); ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(rec_->Has(261));
  EXPECT_EQ(Doc("BoardVersion|AnalogBoard|SoftWare"), "V1.50");
  EXPECT_EQ(Doc("BoardVersion|AnalogBoard|FrontBoardID"), "FB-00012345") << "the rest as before";
}

// An error the board finds goes out at once, ahead of the reports the run
// still has to come (here the card information, seconds away at the board's
// own pace), which follow it.
TEST_F(DevicesBoardSimRun, InteractiveBoardReportsAnErrorAheadOfTheRunsReports) {
  sim_.SetScenario(boardsim::scenario::Interactive(1.0));
  Drive({177, Bytes({1})}, {{55, {{191, ""}}}}, 56, 20000);
  YOZ::CYozMessageCenter::SendMessage(179, static_cast<unsigned>(demobarcodes::CardBarcode(1).size()),
                                      demobarcodes::CardBarcode(1).data());
  for (int i = 0; i < 2500 && !sim_.WaitForCommand(0x03, 1, 0); ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(sim_.WaitForCommand(0x03, 1, 0));
  ASSERT_EQ(sim_.Event("error 2068"), "");
  for (int i = 0; i < 5000 && !rec_->Has(250); ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(Only(rec_->Ids(), {195, 250}), (std::vector<int>{195, 250}));
}

// The pack's days and the internal simulator's verdict, once each as asked;
// the next report is the usual one again.
TEST_F(DevicesBoardSimRun, InteractiveBoardReportsThePackDaysAndSimulatorVerdictAskedFor) {
  sim_.SetScenario(boardsim::scenario::Interactive(400.0));
  ASSERT_EQ(sim_.Event("pack-low 3"), "");
  Drive({177, Bytes({1})}, {}, 55, 20000);
  EXPECT_EQ(Doc("CalibrationInformation|RemainDay"), "3");
  ASSERT_EQ(sim_.Event("internal-simulator-fail"), "");
  for (const char* verdict : {"2", "1"}) {
    rec_->Clear();
    YOZ::CYozMessageCenter::SendMessage(257, 0, nullptr);
    for (int i = 0; i < 500 && !rec_->Has(136); ++i) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(rec_->Has(136));
    EXPECT_EQ(Doc("SimulatorResult|Result"), verdict);
  }
  EXPECT_EQ(Doc("SimulatorLockout"), "0") << "the passing check clears its own lock";
  rec_->Clear();
  YOZ::CYozMessageCenter::SendMessage(177, 1, Bytes({1}).data());
  for (int i = 0; i < 500 && !rec_->Has(55); ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(Doc("CalibrationInformation|RemainDay"), "12");
}

TEST(DevicesBoardSimValues, EventsTheBoardCannotPlayAreRefusedWithTheirReason) {
  struct Case {
    const char* line;
    bool played;
  };
  const Case cases[] = {{"calibration-fail", true},         {"calibration-fail pH Na TCO2", true},
                        {"calibration-fail Foo", false},    {"error", false},
                        {"error 2068", true},               {"error 70000", false},
                        {"error 12x", false},               {"state 2", true},
                        {"state", false},                   {"state 0", false},
                        {"qc-out", true},                   {"qc-out Na low", true},
                        {"qc-out TCO2", false},             {"pack-low", true},
                        {"pack-low 5", true},               {"pack-low 0", false},
                        {"pack-expired", true},             {"pack-expired now", false},
                        {"card-human", true},               {"card-expired", true},
                        {"simulator-fail", true},           {"internal-simulator-fail", true},
                        {"card-out", false},                {"card-in now", false},
                        {"card-in", true},                  {"card-in", false},
                        {"card-out", true},                 {"card-out", false},
                        {"firmware 1.50", true},            {"firmware 9.99", true},
                        {"firmware", false},                {"firmware 1.5", false},
                        {"firmware 0.99", false},           {"firmware 1.50 2", false},
                        {"no-such-event", false},           {"", false}};
  boardsim::BoardSim sim;
  sim.SetScenario(boardsim::scenario::Interactive(400.0));
  for (const Case& c : cases) EXPECT_EQ(sim.Event(c.line).empty(), c.played) << c.line << ": " << sim.Event(c.line);
}

TEST(DevicesBoardSimValues, CardTypeReadBackFromThePackedBarcodeAndGasesFollowTheSampleType) {
  for (const demobarcodes::CardKind& k : demobarcodes::BloodCards()) {
    const std::string code = demobarcodes::CardBarcode(k.type);
    unsigned char packed[160];
    const int n = device::analog::BarcodeCommandPayload(code.data(), static_cast<int>(code.size()), packed);
    ASSERT_EQ(n, 114);
    const std::string payload(reinterpret_cast<const char*>(packed), static_cast<size_t>(n));
    EXPECT_EQ(boardsim::scenario::CardTypeOfBarcode(boardsim::scenario::UnpackBarcode(payload)), k.type) << k.name;
  }
  EXPECT_EQ(boardsim::scenario::CardTypeOfBarcode(std::string(228, '4')), 1) << "type 44 is no card";
  EXPECT_EQ(boardsim::scenario::CardTypeOfBarcode("12"), 1);
  const std::vector<float> arterial = boardsim::scenario::PlausibleMeasured(1, '1', 0.0);
  const std::vector<float> venous = boardsim::scenario::PlausibleMeasured(1, '2', 0.0);
  EXPECT_GT(arterial[1], 80.0f);
  EXPECT_LT(venous[1], 50.0f);
  EXPECT_GT(venous[2], arterial[2]);
  const std::vector<float> calc = boardsim::scenario::PlausibleCalculated(arterial);
  ASSERT_EQ(calc.size(), 24u);
  EXPECT_GT(calc[2], 18.0f);  // HCO3act
  EXPECT_LT(calc[2], 28.0f);
}

// A calibration verification with Hct material on the board a person uses on
// a PC: the material is read from its code (level 1: the low Hct), the card
// goes in by itself, and the values come near the middle of the ranges.
TEST_F(DevicesBoardSimRun, InteractiveBoardPlaysAQcRunForTheScannedMaterial) {
  sim_.SetScenario(boardsim::scenario::Interactive(400.0));
  const std::string material = demobarcodes::QcMaterialBarcode(4, 1);
  std::vector<int> ids = Drive({177, Bytes({8})},
                               {{101, {{191, ""}}}, {102, {{179, demobarcodes::CardBarcode(1)}}}, {103, {{180, material}}}},
                               110, 20000);
  EXPECT_EQ(Only(ids, {99, 100, 101, 102, 103, 105, 106, 107, 108, 109, 110, 111, 112, 113}),
            (std::vector<int>{101, 102, 103, 105, 106, 107, 112, 108, 109, 113, 110}));
  EXPECT_EQ(Doc("QCInformation|Type"), "4");
  EXPECT_EQ(Doc("QCInformation|Level"), "1");
  EXPECT_EQ(Doc("QCInformation|Lot"), "20260615");
  EXPECT_EQ(Doc("QCInformation|ExpireYear"), "2027");
  EXPECT_EQ(Doc("QCInformation|Hct|Low"), "22.0000");
  EXPECT_EQ(Doc("QCInformation|Hct|High"), "28.0000");
  const double hct = std::stod(Doc("MeasureResult|Hct|Result"));
  EXPECT_GT(hct, 19.0);
  EXPECT_LT(hct, 31.0);
  EXPECT_EQ(Doc("CalibrateResult|Hct|Result"), "1");
  EXPECT_EQ(M::_analog_state, 0);
  for (int i = 0; i < 500 && Doc("CardInsert") != "0"; ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(Doc("CardInsert"), "0") << "the card comes out after the result";
  ASSERT_TRUE(sim_.WaitAcknowledged(3000)) << sim_.AckProblems();
  for (int i = 0; i < 10; ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(Codes(sim_.Commands()), "0B 01 6A 03 07 11 05:01 11");
  EXPECT_EQ(sim_.AckProblems(), "");
}

// The pack change a person plays on the board a PC runs: the door and pack
// queries answered from the bay, each step an event in the bay's order, and
// the new pack's data read from the barcode of the pack query.
TEST_F(DevicesBoardSimRun, InteractiveBoardPlaysThePackChangeEvents) {
  sim_.SetScenario(boardsim::scenario::Interactive(400.0));
  sim_.Start();
  auto waitFor = [&](int id, size_t count) {
    for (int i = 0; i < 2000; ++i) {
      Pump();
      size_t n = 0;
      for (const auto& m : rec_->messages) n += m.id == id;
      if (n >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  };
  auto post = [](int id, const std::string& payload) {
    YOZ::CYozMessageCenter::SendMessage(id, static_cast<unsigned>(payload.size()), payload.data());
  };
  // Closed door, pack in.
  post(187, Bytes({4}));
  ASSERT_TRUE(waitFor(145, 1)) << "door closed";
  post(187, Bytes({3}));
  ASSERT_TRUE(waitFor(144, 1)) << "pack in";
  EXPECT_NE(sim_.Event("pack-out"), "") << "the door is closed";
  EXPECT_NE(sim_.Event("pack-in"), "") << "the door is closed";
  EXPECT_NE(sim_.Event("door-close"), "");
  EXPECT_NE(sim_.Event("no-such-event"), "");
  EXPECT_EQ(sim_.Event("door-open"), "");
  ASSERT_TRUE(waitFor(140, 1));
  EXPECT_NE(sim_.Event("door-open"), "");
  EXPECT_NE(sim_.Event("pack-in"), "") << "the old pack is still in";
  EXPECT_EQ(sim_.Event("  pack-out  "), "");
  ASSERT_TRUE(waitFor(141, 1));
  post(187, Bytes({3}));
  ASSERT_TRUE(waitFor(141, 2)) << "the bay answers the query: no pack";
  // The new pack's barcode with the pack query: the board decodes it.
  SetDoc("CalibrationInformation|Barcode", demobarcodes::PackBarcode(2));
  post(177, Bytes({9}));
  ASSERT_TRUE(waitFor(143, 1));
  EXPECT_EQ(Doc("CalibrationInformation|RemainTimes"), "100");
  EXPECT_EQ(Doc("CalibrationInformation|RemainDay"), "120");
  EXPECT_EQ(Doc("CalibrationInformation|OpenMaxDays"), "30");
  EXPECT_EQ(sim_.Event("pack-in"), "");
  ASSERT_TRUE(waitFor(144, 2));
  EXPECT_EQ(sim_.Event("door-close"), "");
  ASSERT_TRUE(waitFor(145, 2));
  // The pack now in place is the one the runs report: pack 2's days.
  post(177, Bytes({1}));
  ASSERT_TRUE(waitFor(55, 1));
  EXPECT_EQ(Doc("CalibrationInformation|RemainDay"), "120");
  EXPECT_TRUE(sim_.WaitAcknowledged(3000)) << sim_.AckProblems();
  EXPECT_EQ(sim_.AckProblems(), "");
}

// The board calculates from what it is sent: a stored record's values (0x08)
// with the edited inputs, or a run's own values with the inputs of its 0x06;
// the temperature moves only the values at the patient's temperature.
TEST(DevicesBoardSimValues, CalculationFollowsThePatientsInputs) {
  const std::vector<float> m = boardsim::scenario::PlausibleMeasured(1, '1', 0.0);
  const std::vector<float> at37 = boardsim::scenario::PlausibleCalculated(m);
  boardsim::scenario::PatientInputs warm;
  warm.temperature = 39.5f;
  const std::vector<float> at39 = boardsim::scenario::PlausibleCalculated(m, warm);
  // pH(T) 16, pCO2(T) 17, pO2(T) 18; HCO3act 2 and tHb 0 stay.
  EXPECT_FLOAT_EQ(at37[16], m[0]);
  EXPECT_NEAR(at39[16], m[0] - 0.0147 * 2.5, 1e-5);
  EXPECT_GT(at39[17], at37[17]);
  EXPECT_GT(at39[18], at37[18]);
  EXPECT_EQ(at39[2], at37[2]);
  EXPECT_EQ(at39[0], at37[0]);
  boardsim::scenario::PatientInputs entered;
  entered.thb = 12.5f;
  entered.fio2 = 0.5f;
  const std::vector<float> withInputs = boardsim::scenario::PlausibleCalculated(m, entered);
  EXPECT_FLOAT_EQ(withInputs[0], 12.5f);
  EXPECT_NEAR(withInputs[12], m[1] / 0.5, 0.01);  // pO2/FIO2
  // The inputs as command 0x06 carries them.
  const std::string payload = boardsim::FloatLE(39.5f) + boardsim::FloatLE(0.5f) + boardsim::FloatLE(0.8f) +
                              boardsim::FloatLE(12.5f) + boardsim::FloatLE(33.0f);
  const boardsim::scenario::PatientInputs read = boardsim::scenario::PatientInputsOf(payload);
  EXPECT_EQ(read.temperature, 39.5f);
  EXPECT_EQ(read.fio2, 0.5f);
  EXPECT_EQ(read.thb, 12.5f);
  EXPECT_EQ(read.mchc, 33.0f);
}

// The calculated values agree with the measured ones and with each other at
// the three decimals the program keeps: pH(T) is the pH moved by the
// temperature (the pH itself at 37 degrees) and cH(T) belongs to it; the
// osmolality comes from the sodium and potassium alone, whatever else the
// card measured; an arterial sample on room air has the oxygen indices of a
// living dog, at 37 degrees and with a fever's temperature correction.
TEST(DevicesBoardSimValues, CalculatedValuesAgreeWithTheMeasuredOnes) {
  namespace sc = boardsim::scenario;
  enum { kTHb = 0, kCH = 1, kAa = 9, kaA = 10, kRI = 11, kCHT = 15, kPHT = 16, kAaT = 19, kaAT = 20, kRIT = 21, kOsm = 23 };
  auto text = [](float v, const char* format) {
    char b[32];
    std::snprintf(b, sizeof b, format, static_cast<double>(v));
    return std::string(b);
  };
  struct Row {
    float pH, temperature;
    const char *pHT, *cHT;
  } rows[] = {{7.367f, 38.5f, "7.345", "45.2"}, {7.411f, 37.0f, "7.411", "38.8"}, {7.411f, 0.0f, "7.411", "38.8"},
              {7.2f, 39.5f, "7.163", "68.7"},   {7.5f, 36.0f, "7.515", "30.6"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(text(r.pH, "pH %.3f") + text(r.temperature, " at %.1f"));
    std::vector<float> m = sc::PlausibleMeasured(1, '1', 0.0);
    m[0] = r.pH;
    sc::PatientInputs in;
    in.temperature = r.temperature;
    const std::vector<float> c = sc::PlausibleCalculated(m, in);
    EXPECT_EQ(text(c[kPHT], "%.3f"), r.pHT);
    EXPECT_EQ(text(c[kCHT], "%.1f"), r.cHT);
    EXPECT_NEAR(c[kCHT], std::pow(10.0, 9.0 - c[kPHT]), 1e-4 * c[kCHT]);
    EXPECT_NEAR(c[kCH], std::pow(10.0, 9.0 - r.pH), 1e-4 * c[kCH]);
    if (r.temperature == 37.0f || r.temperature == 0.0f) {
      EXPECT_EQ(c[kCHT], c[kCH]);
    }
  }
  // A KBA card has no creatinine, BUN or TCO2: the board has no result for
  // them, and the osmolality is that of its sodium and potassium.
  std::vector<float> kba = sc::PlausibleMeasured(1, '1', 0.0);
  for (int i : {10, 11, 12}) kba[static_cast<size_t>(i)] = -9999.999f;
  const float osm = sc::PlausibleCalculated(kba)[kOsm];
  EXPECT_NEAR(osm, 2.0 * (kba[3] + kba[4]), 1e-3);
  EXPECT_GT(osm, 280.0f);
  EXPECT_LT(osm, 320.0f);
  std::vector<float> withBun = sc::PlausibleMeasured(9, '1', 0.0);
  EXPECT_NEAR(sc::PlausibleCalculated(withBun)[kOsm], 2.0 * (withBun[3] + withBun[4]), 1e-3);
  // Arterial, capillary and bypass samples of every blood card, run to run.
  for (int card : {1, 2, 3, 4, 5, 6, 7, 8, 20, 22}) {
    for (char type : {'1', '4', '5'}) {
      for (double jitter : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
        const std::vector<float> m = sc::PlausibleMeasured(card, type, jitter);
        SCOPED_TRACE(text(static_cast<float>(card), "card %.0f") + " sample " + type + text(m[1], " pO2 %.1f") +
                     text(m[2], " pCO2 %.1f"));
        const std::vector<float> c = sc::PlausibleCalculated(m);
        EXPECT_GE(c[kAa], 0.0f);
        EXPECT_LE(c[kAa], 30.0f);
        EXPECT_GE(c[kaA], 70.0f);
        EXPECT_LE(c[kaA], 100.0f);
        EXPECT_GE(c[kRI], 0.0f);
        EXPECT_LE(c[kRI], 40.0f) << "RI in % within its reference";
        for (float t : {38.5f, 39.0f}) {
          sc::PatientInputs fever;
          fever.temperature = t;
          const std::vector<float> f = sc::PlausibleCalculated(m, fever);
          EXPECT_GE(f[kAaT], 0.0f) << t;
          EXPECT_LE(f[kaAT], 100.0f) << t;
          EXPECT_GE(f[kRIT], 0.0f) << t;
        }
        EXPECT_NEAR(c[kTHb], m[9] / 3.0, 1e-3);
      }
    }
  }
}

// What the interactive board reports for each card type: no result for a
// parameter the card does not carry, and none for a calculated value derived
// from one (as the program's tables of the cards and of the derivations name
// them); every other value inside its factory measuring range.
TEST(DevicesBoardSimValues, TheBoardDerivesOnlyFromWhatTheCardCarries) {
  namespace sc = boardsim::scenario;
  std::string factory;
  {
    FILE* f = std::fopen((quvo_test::InstrumentDir() + "/home/quvo/etc/SysSetup.xml").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) factory.append(buf, n);
    std::fclose(f);
  }
  YOZ::CTinyXmlParser ranges('|');
  ASSERT_TRUE(ranges.LoadFromString(factory));
  auto limit = [&ranges](const std::string& name, const char* which) {
    EXPECT_TRUE(ranges.MoveToPath("ReferenceRanges|" + name + "|" + which)) << name;
    return std::stod(ranges.GetNodeText());
  };
  for (int card = 1; card <= 22; ++card) {
    int carries[13] = {};
    ASSERT_EQ(measure_para_in_card(card, carries), 1);
    for (char type : {'1', '2', '3', '4', '5'}) {
      SCOPED_TRACE(std::to_string(card) + " " + type);
      const std::vector<float> m = sc::OnCard(card, sc::PlausibleMeasured(card, type, 0.3));
      for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(sc::CardCarries(card, i), carries[i] != 0) << measure_para[i];
        EXPECT_EQ(m[static_cast<size_t>(i)] == -9999.999f, carries[i] == 0) << measure_para[i];
      }
      sc::PatientInputs warm;
      warm.temperature = 38.5f;
      const std::vector<float> c = sc::PlausibleCalculated(m, warm);
      for (int j = 0; j < 24; ++j) {
        bool inputs = true;
        for (int i = 0; i < 13; ++i)
          if (calculate_related_list[j][i] != 0 && carries[i] == 0) inputs = false;
        const float v = c[static_cast<size_t>(j)];
        EXPECT_EQ(v != -9999.999f, inputs) << calculate_para[j];
        // Venous and mixed samples' oxygen indices are not shown.
        const bool venousIndex = (type == '2' || type == '3') && (j == 9 || j == 10 || j == 11 || j == 19 ||
                                                                  j == 20 || j == 21);
        if (!inputs || venousIndex) continue;
        EXPECT_GE(v, limit(calculate_para[j], "MeasureLow")) << calculate_para[j];
        EXPECT_LE(v, limit(calculate_para[j], "MeasureHigh")) << calculate_para[j];
      }
    }
  }
}

// A stored record on the interactive board: 0x08 with its values, then 0x06
// with the patient's inputs; the answer is the rule's for those, and no card
// comes out (there is none).
TEST_F(DevicesBoardSimRun, InteractiveBoardRecalculatesAStoredRecord) {
  sim_.SetScenario(boardsim::scenario::Interactive(400.0));
  std::vector<float> stored = boardsim::scenario::PlausibleMeasured(3, '2', 0.5);
  std::string values;
  for (float f : stored) values += boardsim::FloatLE(f);
  SetDoc("PatientInfoPara|Temperature", "38.5");
  std::vector<int> ids = Drive({186, values}, {}, 81, 10000);
  boardsim::scenario::PatientInputs in;
  in.temperature = 38.5f;
  const std::vector<float> want = boardsim::scenario::PlausibleCalculated(stored, in);
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", want[16]);
  EXPECT_EQ(Doc("CalculateResult|pHT|Result"), text);
  std::snprintf(text, sizeof text, "%.3f", want[2]);
  EXPECT_EQ(Doc("CalculateResult|HCO3act|Result"), text);
  EXPECT_EQ(Codes(sim_.Commands()), "08 06");
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 214), 0) << "no card came out";
}

// The material of another run (liquid-QC blood gas in a verification): the
// board reports it, and the card stays out, so another may be scanned; a
// cancel then brings no card-out report.
TEST_F(DevicesBoardSimRun, InteractiveBoardKeepsTheCardOutForTheWrongMaterial) {
  sim_.SetScenario(boardsim::scenario::Interactive(400.0));
  std::vector<int> ids =
      Drive({177, Bytes({3})},
            {{101, {{191, ""}}}, {102, {{179, demobarcodes::CardBarcode(1)}}},
             {104, {{180, demobarcodes::QcMaterialBarcode(1, 2)}}}},
            105, 20000);
  // Longer than the board would take to have the card put in.
  for (int i = 0; i < 150; ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(Doc("QCInformation|Type"), "1");
  EXPECT_NE(Doc("CardInsert"), "1");
  EXPECT_EQ(M::_analog_state, 4) << "still waiting for the run's material";
  YOZ::CYozMessageCenter::SendMessage(175, 0, nullptr);
  for (int i = 0; i < 150; ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(Codes(sim_.Commands()), "0B 01 6A 03 07 05:03");
  EXPECT_TRUE(sim_.WaitAcknowledged(3000)) << sim_.AckProblems();
  EXPECT_EQ(sim_.AckProblems(), "");
}

TEST(DevicesBoardSimValues, MaterialReadBackFromItsPackedBarcodeAndValuesInsideItsRanges) {
  for (const demobarcodes::MaterialKind& k : demobarcodes::QcMaterials()) {
    const int levels = k.type >= 3 ? 2 : 3;
    for (int level = 1; level <= levels; ++level) {
      SCOPED_TRACE(std::string(k.name) + " level " + std::to_string(level));
      const std::string code = demobarcodes::QcMaterialBarcode(k.type, level);
      EXPECT_EQ(code.size(), k.type >= 3 ? 16u : 76u);
      const int kind = k.type >= 3 ? device::barcode::KIND_QC_HCT : device::barcode::KIND_QC_BLOOD_GAS;
      EXPECT_TRUE(demobarcodes::Accepted(code, kind));
      EXPECT_FALSE(demobarcodes::Accepted(code, kind == 3 ? 4 : 3)) << "the other material's length";
      unsigned char packed[80];
      const int n = device::analog::BarcodeCommandPayload(code.data(), static_cast<int>(code.size()), packed);
      const std::string payload(reinterpret_cast<const char*>(packed), static_cast<size_t>(n));
      // The run asks for another material: the code's own type is read.
      const boardsim::scenario::QcMaterial m =
          boardsim::scenario::QcMaterialOfBarcode(boardsim::scenario::UnpackBarcode(payload), k.type % 4 + 1);
      EXPECT_EQ(m.type, k.type);
      EXPECT_EQ(m.level, level);
      EXPECT_EQ(m.lot, "20260615");
      EXPECT_EQ(m.expireYear, 27);
      EXPECT_EQ(m.expireMonth, 12);
      // Values one spread off the middle either way stay inside every range.
      const std::vector<float> limits = boardsim::scenario::QcLimits(k.type, level);
      ASSERT_EQ(limits.size(), 24u);
      for (double z : {-1.0, 0.0, 1.0}) {
        const std::vector<float> v = boardsim::scenario::PlausibleQcMeasured(k.type, level, std::vector<double>(13, z));
        ASSERT_EQ(v.size(), 13u);
        for (size_t i = 0; i < 12; ++i) {
          EXPECT_GT(v[i], limits[2 * i]) << i;
          EXPECT_LT(v[i], limits[2 * i + 1]) << i;
        }
      }
    }
  }
  // A code that names no material reads as the run's own, level 2.
  const boardsim::scenario::QcMaterial m = boardsim::scenario::QcMaterialOfBarcode(std::string(76, '9'), 2);
  EXPECT_EQ(m.type, 2);
  EXPECT_EQ(m.level, 2);
  EXPECT_EQ(m.expireMonth, 6);
  EXPECT_EQ(boardsim::scenario::QcMaterialOfBarcode("12", 3).lot, "20260615");
  // The scripted scenarios' material keeps its level-2 report.
  const std::string data = boardsim::scenario::QcMaterialData(1);
  EXPECT_EQ(data.size(), 4u + 96u + 8u);
  EXPECT_EQ(boardsim::Hex(data.substr(0, 4)), "01 02 1B 06");
}

}  // namespace boardtest
