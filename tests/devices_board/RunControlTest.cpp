// The run state machine and the report parsers, from fixed start states.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "BoardHarness.h"
#include "BoardSim.h"
#include "CYozSingleton.h"
#include "DebugModule.h"
#include "HostFault.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "SampleFunction.h"
#include "XmlDocuments.h"

using boardsim::Bytes;
using boardsim::FloatLE;
using boardsim::U16LE;
using M = device::analog::AnalogBoardModule;

namespace boardtest {

// From() drives most of these tests: it sets type and state, hands in one report and returns the
// ids posted. The inherited Report() takes a finished frame, while boardsim::Report() builds one
// from a code and a body; inside the class the plain name means the inherited one, so the builder
// has to be qualified.
class DevicesBoardRun : public BoardTest {
 protected:
  // Runs one report from a start state; returns the messages it posted.
  std::vector<int> From(int type, int state, const std::string& body) {
    StartState(type, state);
    // Cleared after the start state is set and before the report goes in, so that the ids returned
    // belong to the report alone.
    rec_->Clear();
    Report(body);
    Pump();
    return rec_->Ids();
  }
  // The state report carries a 16-bit word, low byte first, and then the state byte.
  std::string State(unsigned w, int s) { return boardsim::Report(0xEC, U16LE(w) + Bytes({s})); }
  std::string Ack(int code) { return boardsim::Report(0xFF, Bytes({code})); }
};

using Ids = std::vector<int>;

// One row is one report on one start state, so a row does not depend on the row before. Read
// together, the rows give the path of a patient run: 0, 1, 3, 4, 5, 6, 2, 7, 8, 9, 10, 11 and back
// to 0. An external simulator run goes 0, 1, 17, 2, 0. A QC run shares the way to 4, then takes
// 12, 13, 2, 14, 15, 16, 0; its step from 4 to 12 is in the QCInformation test below.
TEST_F(DevicesBoardRun, TransitionTable) {
  std::string pack = boardsim::Report(0x8A, boardsim::scenario::CalPackData());
  std::string card = boardsim::Report(0x8B, boardsim::scenario::CartridgeData(false));
  // The byte of report 0x81 tells what happened: 3 card in, 2 card out, and in the rows below 8
  // and 9 for the door and 6 and 7 for the pack.
  std::string in = boardsim::Report(0x81, Bytes({0x03}));
  std::string out = boardsim::Report(0x81, Bytes({0x02}));
  std::string measured = boardsim::Report(0x83, boardsim::scenario::MeasuredResultsData());
  std::string calculated = boardsim::Report(0x84, boardsim::scenario::CalculatedResultsData());
  std::string sim = boardsim::Report(0x89, Bytes({1}));
  // A 16-bit count and 52 zero bytes, room for 13 floats.
  std::string live = boardsim::Report(0x91, U16LE(3) + std::string(52, '\0'));
  struct Case {
    const char* what;
    int type, state;
    std::string body;
    // A row whose state stays the same is a check too: the report came in a state that does not
    // wait for it, or it is one that does not move the run.
    int toState;
    Ids posted;
    // The codes sent, in order. 7F with a report's code is that report's acknowledgement, and it
    // is expected even where the report changes nothing, as for a measured result in state 11.
    // Report 0x81 is answered by 11 first. Command 05 follows the card directly in QC and
    // simulator runs, but in a patient run it waits for the blood type's acknowledgement.
    const char* sent;
  } cases[] = {
      {"type ack, patient", 1, 0, Ack(0x01), 1, {}, ""},
      {"type ack, pack query", 9, 0, Ack(0x01), 1, {}, ""},
      {"type ack, external simulator", 5, 0, Ack(0x01), 1, {}, "6A"},
      {"type ack, internal simulator", 6, 0, Ack(0x01), 1, {}, "6A"},
      {"type ack, no run", 0, 0, Ack(0x01), 0, {}, ""},
      {"pack info, patient", 1, 1, pack, 3, {143, 55}, "7F:8A"},
      {"pack info, liquid", 7, 1, pack, 3, {143, 85}, "7F:8A"},
      {"pack info, calver", 3, 1, pack, 3, {143, 101}, "7F:8A"},
      {"pack info, proficiency", 4, 1, pack, 3, {143, 117}, "7F:8A"},
      {"pack info, query ends", 9, 1, pack, 0, {143}, "7F:8A"},
      {"pack info, not waited for", 1, 4, pack, 4, {143}, "7F:8A"},
      {"card info, patient", 1, 3, card, 4, {250}, "7F:8B"},
      {"card info, liquid blood gas", 2, 3, card, 4, {88}, "7F:8B"},
      {"card info, liquid Hct", 7, 3, card, 4, {87}, "7F:8B"},
      {"card info, calver", 3, 3, card, 4, {104}, "7F:8B"},
      {"card info, calver Hct", 8, 3, card, 4, {103}, "7F:8B"},
      {"card info, proficiency", 4, 3, card, 4, {119}, "7F:8B"},
      {"card info, simulator", 5, 3, card, 3, {}, "7F:8B"},
      {"card in, patient", 1, 4, in, 5, {57}, "11 7F:81"},
      {"card in, QC", 2, 12, in, 13, {202}, "11 7F:81 05"},
      {"card in, external simulator", 5, 1, in, 17, {202}, "11 7F:81 05"},
      {"blood type ack", 1, 5, Ack(0x04), 6, {202}, "05"},
      {"start ack, patient", 1, 6, Ack(0x05), 2, {58}, ""},
      {"start ack, QC", 8, 13, Ack(0x05), 2, {106}, ""},
      {"start ack, simulator", 5, 17, Ack(0x05), 2, {131}, ""},
      {"start ack, wrong state", 1, 5, Ack(0x05), 5, {}, ""},
      {"calibrating, patient", 1, 2, State(0, 3), 7, {59}, "7F:EC"},
      {"calibrating, QC", 4, 2, State(0, 3), 14, {121}, "7F:EC"},
      {"sampling, patient", 1, 7, State(0, 2), 8, {61}, "7F:EC 09"},
      {"sampling before calibrating", 1, 2, State(0, 2), 2, {}, "7F:EC"},
      {"sampling, QC", 2, 14, State(0, 2), 15, {92}, "7F:EC"},
      {"measuring, patient", 1, 8, State(0, 1), 9, {62}, "7F:EC"},
      {"measuring, QC", 3, 15, State(0, 1), 16, {109}, "7F:EC"},
      {"state answer, patient", 1, 3, State(5, 0), 3, {56}, "7F:EC"},
      {"state answer, liquid", 2, 3, State(5, 0), 3, {86}, "7F:EC"},
      {"state answer, calver", 8, 3, State(5, 0), 3, {102}, "7F:EC"},
      {"state answer, proficiency", 4, 3, State(5, 0), 3, {118}, "7F:EC"},
      {"simulator idle, w 0", 5, 1, State(0, 0), 1, {130}, "7F:EC"},
      {"simulator idle, w set", 5, 1, State(1, 0), 0, {130}, "7F:EC"},
      {"internal simulator idle", 6, 1, State(2, 0), 0, {138}, "7F:EC"},
      {"pack state 4", 1, 9, State(0, 4), 9, {146, 213}, "7F:EC"},
      {"live values", 1, 9, live, 9, {63}, "7F:91"},
      {"live values out of state", 1, 8, live, 8, {}, "7F:91"},
      {"measured, patient", 1, 9, measured, 10, {68, 64}, "7F:83"},
      {"measured, patient late", 1, 11, measured, 11, {68}, "7F:83"},
      {"measured, liquid", 2, 16, measured, 0, {97, 94}, "7F:83"},
      {"measured, calver", 8, 16, measured, 0, {113, 110}, "7F:83"},
      {"measured, proficiency", 4, 16, measured, 0, {127, 124}, "7F:83"},
      {"measured, QC early", 4, 15, measured, 15, {127}, "7F:83"},
      {"patient info ack", 1, 10, Ack(0x06), 11, {}, ""},
      {"calculated, patient", 1, 11, calculated, 0, {65}, "7F:84"},
      {"calculated, history", 1, 21, calculated, 0, {81}, "7F:84"},
      {"calculated, wrong state", 1, 10, calculated, 10, {}, "7F:84"},
      {"history ack", 1, 19, Ack(0x08), 20, {}, "06"},
      {"history ack after measure", 1, 10, Ack(0x08), 20, {}, "06"},
      {"history patient info ack", 1, 20, Ack(0x06), 21, {}, ""},
      {"simulator result", 5, 2, sim, 0, {132}, "7F:89"},
      {"simulator result late", 5, 0, sim, 0, {133}, "7F:89"},
      {"card out, patient", 1, 5, out, 0, {214, 54}, "11 7F:81"},
      {"card out, liquid", 2, 12, out, 0, {214, 54}, "11 7F:81"},
      {"card out, liquid later", 2, 14, out, 14, {214}, "11 7F:81"},
      {"card out, simulator", 5, 1, out, 0, {214, 54}, "11 7F:81"},
      {"door open", 1, 9, boardsim::Report(0x81, Bytes({0x08})), 9, {140}, "11 7F:81"},
      {"door closed", 1, 9, boardsim::Report(0x81, Bytes({0x09})), 9, {145}, "11 7F:81"},
      {"pack out", 0, 0, boardsim::Report(0x81, Bytes({0x06})), 0, {141}, "11 7F:81"},
      {"pack in", 0, 0, boardsim::Report(0x81, Bytes({0x07})), 0, {144}, "11 7F:81"},
      {"insert kind 0", 1, 9, boardsim::Report(0x81, Bytes({0x00})), 9, {}, "11 7F:81"},
  };
  for (const Case& c : cases) {
    Ids got = From(c.type, c.state, c.body);
    EXPECT_EQ(M::_analog_state, c.toState) << c.what;
    // The lists are compared whole, so order counts: a patient's measured values must post 68
    // before 64. An extra message fails the row as well.
    EXPECT_EQ(got, c.posted) << c.what;
    EXPECT_EQ(SentCodes(), c.sent) << c.what;
  }
}

TEST_F(DevicesBoardRun, PackBarcodeFollowsTheTypeAcknowledgement) {
  // The type acknowledgement sends nothing for a patient in the table above; a barcode in the
  // document is what adds this frame.
  SetDoc("CalibrationInformation|Barcode", "12345");
  StartState(1, 0);
  Report(Ack(0x01));
  std::vector<std::string> f = Sent();
  ASSERT_EQ(f.size(), 1u);
  // Digits are packed in pairs with the first one in the lower half: 12 becomes 0x21 and 34
  // becomes 0x43. The odd fifth digit is not in the frame.
  EXPECT_EQ(f[0], Bytes({0x12, 0x02, 0x21, 0x43}));
}

// The cancel flag gives acknowledgement 0x05 another meaning: in the table it starts the run, here
// it ends it. The state and both flags return to 0 but the type stays, and the type together with
// the calibration flag picks the message. Type 4 posts 115 after a plain cancel and 116 after a
// failed calibration. A posted value of 0 in a row means that no message is expected.
TEST_F(DevicesBoardRun, CancelConfirmation) {
  struct Case {
    int type;
    bool caliFail;
    int posted;
  } cases[] = {{1, false, 54}, {2, false, 83}, {3, false, 99}, {4, false, 115}, {5, false, 129},
               {7, true, 84},  {8, true, 100}, {4, true, 116}, {1, true, 0},    {6, false, 0}};
  for (const Case& c : cases) {
    StartState(c.type, 14);
    // Set after StartState() and before the report, because the acknowledgement reads both flags
    // and clears them.
    M::_cali_fail_flag = c.caliFail ? 1 : 0;
    M::_cancel_measure_flag = 1;
    rec_->Clear();
    Report(Ack(0x05));
    Pump();
    EXPECT_EQ(M::_analog_state, 0);
    EXPECT_EQ(M::_measure_type, c.type) << "the run's type stays";
    EXPECT_EQ(M::_cancel_measure_flag, 0);
    EXPECT_EQ(M::_cali_fail_flag, 0);
    EXPECT_EQ(rec_->Ids(), c.posted ? Ids{c.posted} : Ids{}) << c.type;
  }
}

// What an unexpected card posts depends on the operator logged in, the run and the demonstration's
// state. These are globals, so each step below builds on what the earlier ones left set, and the
// order of the steps matters.
TEST_F(DevicesBoardRun, UnexpectedCards) {
  std::string in = boardsim::Report(0x81, Bytes({0x03}));
  // Logged in, a patient run waiting for its card information: the run is
  // dropped, and the scan it asked for ends before the box comes up.
  widget::LogInSession::cur_opr = "op1";
  // State 3 waits for the card's information, not for a card. Beyond what an idle instrument
  // posts, 228 comes first, then 50 with the main page's path, and 172.
  Ids got = From(1, 3, in);
  EXPECT_EQ(got, (Ids{228, 50, 172, 151, 150, 199}));
  // The length 2 is needed: built from the literal alone, the string would end at its first zero
  // and be empty.
  EXPECT_EQ(rec_->Find(228)->payload, std::string("\0\0", 2)) << "no requester, no kind";
  EXPECT_EQ(M::_analog_state, 0);
  EXPECT_EQ(M::_measure_type, 0);
  // The payload includes the terminating zero, which a std::string made from a literal leaves out,
  // so it is added by hand.
  EXPECT_EQ(rec_->Find(50)->payload, std::string("/home/quvo/etc/GUIxml/Sample/MainUI.xml") + '\0');
  EXPECT_EQ(rec_->Find(199)->payload, std::string("RestartPopupCard") + '\0');
  // Logged in, no run.
  EXPECT_EQ(From(0, 0, in), (Ids{151, 150, 199}));
  // Nobody logged in and no run.
  widget::LogInSession::cur_opr.clear();
  EXPECT_EQ(From(0, 0, in), (Ids{199}));
  // The demonstration waits for its card.
  widget::LogInSession::cur_opr = "demo";
  // In this state the demonstration takes the card for itself: 72 is posted and no popup follows.
  function::SampleDemo::_m_iState = 2;
  EXPECT_EQ(From(0, 0, in), (Ids{72}));
  // It waits for no card (its barcode not taken yet): the scan its Scan Card
  // asked for ends before the box, which would take a card read under it.
  function::SampleDemo::_m_iState = 0;
  // No run is dropped here, so 50 and 172 are absent although 228 is posted.
  EXPECT_EQ(From(0, 0, in), (Ids{228, 151, 150, 199}));
  EXPECT_EQ(rec_->Find(228)->payload, std::string("\0\0", 2));
  Sent();
}

TEST_F(DevicesBoardRun, MeasuredValuesStored) {
  From(1, 9, boardsim::Report(0x83, boardsim::scenario::MeasuredResultsData()));
  // The document keeps eight decimals and the fixed text for a value outside the valid bounds, as
  // ResultText gives them.
  EXPECT_EQ(Doc("MeasureResult|pH|Result"), "7.40000010");
  EXPECT_EQ(Doc("MeasureResult|pO2|Result"), "-9999.999");
  EXPECT_EQ(Doc("MeasureResult|TCO2|Result"), "12.00000000");
  EXPECT_EQ(rec_->Find(68)->payload, boardsim::scenario::MeasuredResultsData());
  // A short report stores only the values that arrived.
  SetDoc("MeasureResult|K|Result", "old");
  // Two whole floats and two bytes over. The two bytes are too few for a value and are dropped,
  // and K, which the report does not reach, keeps its old text. The values are stored although
  // state 0 waits for no result.
  From(1, 0, boardsim::Report(0x83, FloatLE(7.1f) + FloatLE(80.0f) + Bytes({1, 2})));
  EXPECT_EQ(Doc("MeasureResult|pH|Result"), "7.09999990");
  EXPECT_EQ(Doc("MeasureResult|K|Result"), "old");
  // Live values go to the same elements with three decimals, so they replace the 7.09999990 stored
  // just before. The message carries just the two leading bytes, low byte first.
  From(1, 9, boardsim::Report(0x91, U16LE(0x0102) + FloatLE(7.35f)));
  EXPECT_EQ(Doc("MeasureResult|pH|Result"), "7.350");
  EXPECT_EQ(rec_->Find(63)->payload, Bytes({0x02, 0x01}));
}

// The same values are written twice with different precision: three decimals in the document, six
// in the protocol file.
TEST_F(DevicesBoardRun, CalculatedValuesAndProtocol) {
  From(1, 11, boardsim::Report(0x84, boardsim::scenario::CalculatedResultsData()));
  EXPECT_EQ(Doc("CalculateResult|tHbest|Result"), "0.250");
  EXPECT_EQ(Doc("CalculateResult|mOsm|Result"), "23.250");
  std::string proto = root_.Read("/tmp/ProtocolDataTemp");
  // rfind with position 0 can match at the start only, so this asks whether the file begins with
  // the text.
  EXPECT_EQ(proto.rfind("\r\nCalculate Data\r\ntHbest:0.250000, cH:1.250000, ", 0), 0u) << proto;
}

TEST_F(DevicesBoardRun, EnvironmentAndElectrodes) {
  // The values are rounded, not cut: 37.04 gives 37.0 and 101.6 gives 102.
  From(0, 0, boardsim::Report(0xE8, FloatLE(37.04f) + FloatLE(101.6f)));
  EXPECT_EQ(Doc("Environment|AnalogBoard|Temperature"), "37.0");
  EXPECT_EQ(Doc("Environment|AnalogBoard|Pressure"), "102");
  // The heaters are the third and fourth floats of this report and keep two decimals.
  From(0, 0, boardsim::Report(0xED, FloatLE(36.0f) + FloatLE(99.0f) + FloatLE(1.234f) + FloatLE(5.678f)));
  EXPECT_EQ(Doc("Environment|AnalogBoard|Heater1"), "1.23");
  EXPECT_EQ(Doc("Environment|AnalogBoard|Heater2"), "5.68");
  From(0, 0, boardsim::Report(0xEB, Bytes({1, 2, 3})));
  EXPECT_EQ(root_.Read("/tmp/ProtocolDataTemp"), "Cartidge_Electode_Order\r\npH:1, CO2:2, Na:3, \r\n");
}

TEST_F(DevicesBoardRun, RawFramesNameTheRunFile) {
  // The protocol text gathered before the run has a file. The first raw frame names the file from
  // the type and the start time, puts this text at its head and removes the temporary file.
  root_.Write("/tmp/ProtocolDataTemp", "HEAD\r\n");
  measure_start_time = "2024-03-05 14:07:09";
  StartState(1, 7);
  // Channel 0 is written as pH and channel 1 as pCO2. The values are signed 32-bit numbers, so -5
  // keeps its sign.
  Report(boardsim::Report(0x8D, Bytes({1, 0}) + boardsim::I32LE(100) + boardsim::I32LE(-5)));
  const std::string file = "/home/quvo/database/q73Data/Sample/SampleData_2024-03-05_14-07-09.txt";
  EXPECT_EQ(strOriDataSaveFile, file);
  EXPECT_EQ(root_.Read(file), "HEAD\r\n\r\n\r\npH CalibrateResult\r\n100, -5, ");
  EXPECT_FALSE(root_.Exists("/tmp/ProtocolDataTemp"));
  // A refused frame is still acknowledged and writes nothing.
  Sent();
  // The earlier answers were taken away by Sent() just above, so the single code compared next
  // belongs to the refused frame.
  Report(boardsim::Report(0x8D, Bytes({3, 0}) + boardsim::I32LE(1)));
  EXPECT_EQ(SentCodes(), "7F:8D");
  EXPECT_EQ(root_.Read(file), "HEAD\r\n\r\n\r\npH CalibrateResult\r\n100, -5, ");
  // An external simulator run turns calibration frames into its own kind.
  strOriDataSaveFile.clear();
  StartState(5, 2);
  Report(boardsim::Report(0x8D, Bytes({1, 1}) + boardsim::I32LE(7)));
  EXPECT_EQ(root_.Read("/home/quvo/database/q73Data/Simulator/ExSimuData_2024-03-05_14-07-09.txt"),
            "\r\n\r\npCO2 CalibrateResult\r\n7, ");
  // A start time too short to name a file is replaced by the current time.
  strOriDataSaveFile.clear();
  // A full start time has 19 characters and this date has 10. The new name contains the current
  // time, so only its fixed part can be compared.
  measure_start_time = "2020-09-16";
  StartState(2, 14);
  Report(boardsim::Report(0x8D, Bytes({2, 1}) + boardsim::I32LE(7)));
  EXPECT_EQ(strOriDataSaveFile.rfind("/home/quvo/database/q73Data/Liquid/LiquidData_", 0), 0u);
  EXPECT_GE(measure_start_time.size(), 19u);
}

TEST_F(DevicesBoardRun, RawFramesMirroredToThePcToolForTheManufacturer) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  // The far end must not block: with nothing sent, read() returns -1 at once instead of waiting,
  // which the check below and the reading loop both depend on.
  fcntl(sv[1], F_SETFL, O_NONBLOCK);
  {
    device::DebugModule tool;
    tool.SetFd(sv[0]);
    _debug_module = &tool;
    const std::string body = boardsim::Report(0x8D, Bytes({1, 0}) + boardsim::I32LE(5));
    // Below the manufacturer's level nothing goes to the PC.
    g_iLogUserLevel = 3;
    // Asks for the header before the next mirrored frame. The attempt at level 3 leaves it
    // pending, since the header still comes first once the level is 4, and sending it clears the
    // flag.
    M::_Measure_flag = 1;
    StartState(1, 7);
    Report(body);
    char buf[1024];
    EXPECT_LE(read(sv[1], buf, sizeof buf), 0);
    g_iLogUserLevel = 4;
    Report(body);
    Report(body);
    // A stream socket does not keep frame borders and may join or split writes, so the bytes are
    // collected until nothing is left and then cut into frames.
    std::string bytes;
    ssize_t n;
    while ((n = read(sv[1], buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
    std::vector<std::string> frames = SplitFrames(bytes);
    // The mirrored frame is the board's frame with just the first byte changed to 0x35.
    std::string marked = body;
    marked[0] = 0x35;
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], Bytes({0x35, 0x99}) + "Q73VET000001");
    EXPECT_EQ(frames[1], marked);
    EXPECT_EQ(frames[2], marked) << "the header goes once per run";
    EXPECT_EQ(M::_Measure_flag, 0);
    // The global holds the address of a local object, so it has to be reset before the block ends
    // and the object with it.
    _debug_module = nullptr;
  }
  close(sv[1]);
}

// The report has one byte per electrode and 2 is a failure. A single 2 adds 208 in front of the
// run's own message. When all 13 are 2, a liquid or proficiency run posts one more message, 95 or
// 125, and the failure flag is set for the cancel that follows; a patient run gets just 208 and
// 67.
TEST_F(DevicesBoardRun, CalibrationResults) {
  std::string allFail(13, '\x02');
  Ids got = From(2, 14, boardsim::Report(0x82, allFail));
  EXPECT_EQ(got, (Ids{208, 96, 95}));
  EXPECT_EQ(M::_cali_fail_flag, 1);
  EXPECT_EQ(Doc("CalibrateResult|pH|Result"), "2");
  std::string mixed(13, '\0');
  mixed[0] = 1;
  mixed[1] = 2;
  // The report before left the flag at 1; from 0, the check below shows that a partly failed
  // calibration does not raise it.
  M::_cali_fail_flag = 0;
  EXPECT_EQ(From(2, 14, boardsim::Report(0x82, mixed)), (Ids{208, 96}));
  EXPECT_EQ(M::_cali_fail_flag, 0);
  EXPECT_EQ(From(1, 7, boardsim::Report(0x82, allFail)), (Ids{208, 67}));
  EXPECT_EQ(rec_->Find(67)->payload, allFail);
  EXPECT_EQ(From(3, 14, boardsim::Report(0x82, std::string(13, '\x01'))), (Ids{112}));
  EXPECT_EQ(From(4, 14, boardsim::Report(0x82, allFail)), (Ids{208, 126, 125}));
}

TEST_F(DevicesBoardRun, CalibrantPackValues) {
  From(1, 1, boardsim::Report(0x8A, Bytes({1}) + U16LE(12) + U16LE(30)));
  EXPECT_EQ(Doc("CalibrationInformation|RemainTimes"), "100");
  EXPECT_EQ(Doc("CalibrationInformation|RemainDay"), "12");
  EXPECT_EQ(Doc("CalibrationInformation|OpenMaxDays"), "30");
  // Code 3 gives no uses and no days, and the zeros are written over the earlier 100 and 30
  // instead of leaving them in place.
  From(1, 1, boardsim::Report(0x8A, Bytes({3}) + U16LE(12) + U16LE(30)));
  EXPECT_EQ(Doc("CalibrationInformation|RemainTimes"), "0");
  EXPECT_EQ(Doc("CalibrationInformation|OpenMaxDays"), "0");
}

TEST_F(DevicesBoardRun, CartridgeValuesAndHumanCards) {
  Ids got = From(1, 3, boardsim::Report(0x8B, boardsim::scenario::CartridgeData(false)));
  EXPECT_EQ(got, (Ids{250}));
  EXPECT_EQ(Doc("CartridgeInformation|Lot2"), "ABCDEF123456");
  EXPECT_EQ(Doc("CartridgeInformation|Manufacturer"), "07");
  // Decimal text of the three-byte number 0x010203: 65536 + 512 + 3 = 66051.
  EXPECT_EQ(Doc("CartridgeInformation|CartridgeSerialNum"), "66051");
  EXPECT_EQ(Doc("CartridgeInformation|RemainDay"), "200");
  // A human card leaves the run in state 3, so it goes on waiting for a card's information. The
  // refusal depends on the kind of run: both liquid types share 248, both calver types share 247,
  // and a simulator run posts nothing.
  struct Case {
    int type;
    int posted;
  } cases[] = {{1, 246}, {2, 248}, {7, 248}, {3, 247}, {8, 247}, {4, 249}, {5, 0}};
  for (const Case& c : cases) {
    got = From(c.type, 3, boardsim::Report(0x8B, boardsim::scenario::CartridgeData(true)));
    EXPECT_EQ(M::_analog_state, 3) << c.type;
    EXPECT_EQ(got, c.posted ? Ids{c.posted} : Ids{}) << c.type;
    if (c.posted) {
      EXPECT_EQ(rec_->Find(c.posted)->payload, Bytes({1, 1}));
    }
  }
  // A short report: the defaults refuse the card.
  got = From(1, 3, boardsim::Report(0x8B, boardsim::scenario::CartridgeData(false).substr(0, 17)));
  // The same message as for a human card, because the short form's default for that field is 1.
  EXPECT_EQ(got, (Ids{246}));
  EXPECT_EQ(Doc("CartridgeInformation|Lot2"), "000000000001");
  EXPECT_EQ(Doc("CartridgeInformation|HumanOrAnimal"), "1");
  EXPECT_EQ(Doc("CartridgeInformation|CartridgeCapacity"), "1");
}

TEST_F(DevicesBoardRun, QCInformation) {
  auto qc = [](int material) {
    std::string s = Bytes({material, 2, 25, 6});
    for (int i = 0; i < 12; ++i) s += FloatLE(static_cast<float>(i)) + FloatLE(static_cast<float>(i) + 0.5f);
    return boardsim::Report(0x8C, s + Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
  };
  // The material has to fit the run before the state moves to 12: type 2 takes material 1, 7 takes
  // 3, 3 takes 2 and 8 takes 4. Otherwise the run stays in 4, but the message is posted in both
  // cases, so it does not mean that the material was accepted.
  struct Case {
    int type, material, toState, posted;
  } cases[] = {{2, 1, 12, 89}, {2, 3, 4, 89}, {7, 3, 12, 89}, {3, 2, 12, 105}, {3, 1, 4, 105},
               {8, 4, 12, 105}, {4, 1, 12, 0}, {5, 1, 4, 0}};
  for (const Case& c : cases) {
    Ids got = From(c.type, 4, qc(c.material));
    EXPECT_EQ(M::_analog_state, c.toState) << c.type << "/" << c.material;
    EXPECT_EQ(got, c.posted ? Ids{c.posted} : Ids{}) << c.type << "/" << c.material;
  }
  EXPECT_EQ(Doc("QCInformation|ExpireYear"), "2025");
  // BUN is the last of the twelve pairs and pH the first, which checks both ends of the list.
  // Limits are stored with four decimals.
  EXPECT_EQ(Doc("QCInformation|BUN|High"), "11.5000");
  EXPECT_EQ(Doc("QCInformation|pH|Low"), "0.0000");
  EXPECT_EQ(Doc("QCInformation|Lot"), "12345678");
}

TEST_F(DevicesBoardRun, VersionsAndLogInLevel) {
  std::string v = boardsim::scenario::ModuleVersionData();
  // The versions are stored at either level; the level decides only whether 261 is posted.
  g_iLogUserLevel = 1;
  EXPECT_EQ(From(0, 0, boardsim::Report(0xEE, v)), Ids{});
  EXPECT_EQ(Doc("BoardVersion|AnalogBoard|SoftWare"), "V1.67");
  EXPECT_EQ(Doc("BoardVersion|AnalogBoard|SoftWareDate"), "2024-3-7");
  EXPECT_EQ(Doc("BoardVersion|AnalogBoard|SoftWareSVN"), "1234");
  EXPECT_EQ(Doc("BoardVersion|AnalogBoard|FrontBoardID"), "FB-00012345");
  EXPECT_EQ(Doc("BoardVersion|AnalogBoard|HardWare"), "V1.50");
  EXPECT_EQ(Doc("BoardVersion|FrontBoard|HardWare"), "V2.00");
  g_iLogUserLevel = 3;
  EXPECT_EQ(From(0, 0, boardsim::Report(0xEE, v)), Ids{261});
  // Too short: nothing changes.
  SetDoc("BoardVersion|AnalogBoard|SoftWare", "keep");
  // 22 bytes do not decode, so even at level 3 there is no message and the stored version is not
  // touched.
  EXPECT_EQ(From(0, 0, boardsim::Report(0xEE, v.substr(0, 22))), Ids{});
  EXPECT_EQ(Doc("BoardVersion|AnalogBoard|SoftWare"), "keep");
}

// The upper half of the byte names the check and the lower half its outcome, 2 for failed. 0x32
// raises the lock-out from 0 to 1 but leaves a 2 alone, 0x41 takes 1 back to 0 and 0x42 sets 1.
// Checks 1 and 2 do not touch it. A 2 comes from a failed external simulator run, and a passed one
// clears it.
TEST_F(DevicesBoardRun, DiagnoseAndSimulatorLockout) {
  struct Case {
    int byte;
    const char* lockBefore;
    Ids posted;
    const char* lockAfter;
  } cases[] = {
      {0x12, "0", {263}, "0"},          {0x21, "1", {264}, "1"},
      {0x32, "0", {265, 136}, "1"},     {0x32, "2", {265, 136}, "2"},
      {0x41, "1", {136}, "0"},          {0x42, "0", {136}, "1"},
      {0x51, "1", {}, "1"},
  };
  for (const Case& c : cases) {
    SetDoc("SimulatorLockout", c.lockBefore);
    EXPECT_EQ(From(0, 0, boardsim::Report(0xEF, Bytes({c.byte}))), c.posted) << c.byte;
    EXPECT_EQ(Doc("SimulatorLockout"), c.lockAfter) << c.byte;
  }
  // Left by 0x42, the last row but one; 0x51 after it is ignored, or this would be 1.
  EXPECT_EQ(Doc("SimulatorResult|Result"), "2");
  From(5, 2, boardsim::Report(0x89, Bytes({0})));
  EXPECT_EQ(Doc("SimulatorLockout"), "2");
  From(5, 2, boardsim::Report(0x89, Bytes({1})));
  EXPECT_EQ(Doc("SimulatorLockout"), "0");
}

// A failed external check whose lock-out cannot be saved (the data folder
// refuses the document's write) stays in force: held in memory, where the
// run checks read it, and written with the next save that succeeds.
TEST_F(DevicesBoardRun, ALockOutThatCannotBeSavedStaysInForce) {
  SetDoc("SimulatorLockout", "0");
  // Puts a document with lock-out 0 on disk first, so that the file read later shows whether the
  // failed save changed it.
  YOZ::CYozSingleton<SampleData>::Instance()->SaveFile();
  // Armed just before the report and cleared after it, so the failure hits the report's own save
  // and not the later one.
  host::fault::Arm("write", 1, 1000);
  testing::internal::CaptureStderr();
  From(5, 2, boardsim::Report(0x89, Bytes({0})));
  const std::string err = testing::internal::GetCapturedStderr();
  host::fault::Clear();
  EXPECT_NE(err.find("instrument state: report not saved"), std::string::npos) << err;
  EXPECT_EQ(Doc("SimulatorLockout"), "2");
  EXPECT_EQ(root_.Read("/home/quvo/data/SampleData.xml").find("<SimulatorLockout>2<"), std::string::npos);
  // A change to an unrelated element is enough: the save writes the whole document, and the
  // lock-out held in memory goes to disk with it.
  SetDoc("CardInsert", "0");
  ASSERT_TRUE(YOZ::CYozSingleton<SampleData>::Instance()->SaveFile());
  EXPECT_NE(root_.Read("/home/quvo/data/SampleData.xml").find("<SimulatorLockout>2<"), std::string::npos);
}

}  // namespace boardtest
