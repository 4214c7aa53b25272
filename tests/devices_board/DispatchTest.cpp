// Report dispatch, acknowledgement order and the commands behind the workflow
// messages, with the module's port on a socket pair.
#include <gtest/gtest.h>

#include <cstring>

#include "BoardHarness.h"
#include "BoardSim.h"
#include "CXmlEditor.h"
#include "HostClock.h"
#include "MeasureCommon.h"
#include "NetThread.h"
#include "SampleFunction.h"

using boardsim::Bytes;
using boardsim::FloatLE;
using M = device::analog::AnalogBoardModule;

namespace boardtest {

class DevicesBoardDispatch : public BoardTest {};

TEST_F(DevicesBoardDispatch, AcknowledgementRules) {
  struct Case {
    const char* what;
    std::string body;
    const char* codes;
  } cases[] = {
      {"no handler but acknowledged", Bytes({0x34, 0xE7}), "7F:E7"},
      {"unknown code", Bytes({0x34, 0x93}), ""},
      {"below the report range", Bytes({0x34, 0x50}), ""},
      {"command acknowledgement", Bytes({0x34, 0xFF, 0x01}), ""},
      {"other tag", Bytes({0x36, 0xE7}), ""},
      {"too short", Bytes({0x34}), ""},
      {"time query", Bytes({0x34, 0x90, 0x00}), "7F:90 70"},
      {"other system query", Bytes({0x34, 0x90, 0x01}), "7F:90"},
      {"burned calibration data", Bytes({0x34, 0xE9, 1, 2}), "7F:E9"},
      {"tool data", Bytes({0x35, 0x8D, 1, 2}), ""},
  };
  for (const Case& c : cases) {
    Report(c.body);
    EXPECT_EQ(SentCodes(), c.codes) << c.what;
  }
}

TEST_F(DevicesBoardDispatch, SystemTimeFollowsTheAcknowledgement) {
  struct tm t = {};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 30;
  t.tm_sec = 15;
  host::Clock::Freeze(mktime(&t));
  Report(Bytes({0x34, 0x90, 0x00}));
  host::Clock::Reset();
  std::vector<std::string> f = Sent();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0], Bytes({0x12, 0x7F, 0x90}));
  EXPECT_EQ(f[1], Bytes({0x12, 0x70, 0xE8, 0x07, 3, 7, 9, 30, 15}));
}

TEST_F(DevicesBoardDispatch, InsertIsAcknowledgedAfterTheSampleId) {
  Report(0x81, Bytes({0x03}));
  EXPECT_EQ(SentCodes(), "11 7F:81");
  EXPECT_EQ(Doc("CardInsert"), "1");
  // With an internal simulator chosen, the run is cancelled before the ID.
  g_bSelect_Sim = true;
  Report(0x81, Bytes({0x02}));
  EXPECT_EQ(SentCodes(), "05 11 7F:81");
  EXPECT_FALSE(g_bSelect_Sim);
  EXPECT_EQ(M::_cancel_measure_flag, 1);
}

TEST_F(DevicesBoardDispatch, ToolDataGoesToTheServicePort) {
  std::string version = boardsim::scenario::ModuleVersionData();
  std::string body = Bytes({0x35, 0xEE}) + version;
  Report(body);
  Pump();
  EXPECT_EQ(SentCodes(), "");
  const Posted* p = rec_->Find(217);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->payload, body);
  EXPECT_EQ(Doc("BoardVersion|AnalogBoard|SoftWare"), "V1.67");
}

TEST_F(DevicesBoardDispatch, CalibrationResultMarksTheNetworkSend) {
  Report(0x82, std::string(13, '\x01'));
  EXPECT_EQ(NetThread::NetTranCount, 1);
  EXPECT_EQ(SentCodes(), "7F:82");
}

TEST_F(DevicesBoardDispatch, ErrorInformation) {
  StartState(2, 14);
  Report(0x88, Bytes({2, 0x10, 0x00, 0x20, 0x00, 0x99}));
  Pump();
  const Posted* p = rec_->Find(195);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->payload, Bytes({2, 0x10, 0x00, 0x20, 0x00}));
  EXPECT_EQ(Doc("ErrorInMeasure"), "1");
  rec_->Clear();
  // During a pack query the query ends and the pack workflow hears of it.
  StartState(9, 1);
  Report(0x88, Bytes({1, 0x05, 0x00}));
  Pump();
  EXPECT_TRUE(rec_->Has(148));
  EXPECT_FALSE(rec_->Has(195));
  EXPECT_EQ(M::_measure_type, 0);
  EXPECT_EQ(M::_analog_state, 0);
  // A count larger than the codes that came passes on only what arrived.
  rec_->Clear();
  Report(0x88, Bytes({5, 0x01}));
  Pump();
  ASSERT_TRUE(rec_->Has(195));
  EXPECT_EQ(rec_->Find(195)->payload, Bytes({5, 0x01}));
}

TEST_F(DevicesBoardDispatch, ModeAcknowledgement) {
  Report(0xAA, Bytes({2}));
  EXPECT_EQ(Doc("AnalogModeErr"), "1");
  Report(0xAA, Bytes({7}));
  EXPECT_EQ(Doc("AnalogModeErr"), "1");
  Report(0xAA, Bytes({1}));
  EXPECT_EQ(Doc("AnalogModeErr"), "0");
}

TEST_F(DevicesBoardDispatch, MeasureSettingsGuard) {
  std::string d = boardsim::scenario::MeasureSettingsData();
  StartState(1, 7);
  Report(0xEA, d.substr(0, 22));
  Pump();
  EXPECT_FALSE(rec_->Has(60));
  EXPECT_FALSE(root_.Exists("/tmp/ProtocolDataTemp"));
  Report(0xEA, d);
  Pump();
  ASSERT_TRUE(rec_->Has(60));
  EXPECT_EQ(rec_->Find(60)->payload, d);
  EXPECT_NE(root_.Read("/tmp/ProtocolDataTemp").find("37.00 CD, 760.00 mmHg"), std::string::npos);
  rec_->Clear();
  StartState(1, 8);
  Report(0xEA, d);
  Pump();
  EXPECT_FALSE(rec_->Has(60));
}

TEST_F(DevicesBoardDispatch, LockResultOnlyInPatientRuns) {
  StartState(2, 14);
  Report(0x92, Bytes({1}));
  Pump();
  EXPECT_FALSE(rec_->Has(66));
  StartState(1, 7);
  Report(0x92, Bytes({1}));
  Pump();
  ASSERT_TRUE(rec_->Has(66));
  EXPECT_EQ(rec_->Find(66)->payload, Bytes({1}));
}

TEST_F(DevicesBoardDispatch, CommandsOfWorkflowMessages) {
  SetDoc("CalibrationInformation|CaliUsedDays", "5");
  SetDoc("CartridgeInformation|Type", "8");  // KBH: pH, pO2, pCO2
  SetDoc("PatientInfoPara|Temperature", "37.5");
  struct tm t = {};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 7;
  host::Clock::Freeze(mktime(&t));
  struct Case {
    int id;
    std::string payload;
    std::string frames;  // bodies joined by '|'
  } cases[] = {
      {177, Bytes({1}), Bytes({0x12, 0x0B, 5}) + "|" + Bytes({0x12, 0x01, 1, 0x18, 3, 7})},
      {178, "1234", Bytes({0x12, 0x02, 0x21, 0x03})},
      {180, "12", Bytes({0x12, 0x07, 0x01})},
      {181, "", Bytes({0x12, 0x0A})},
      {182, Bytes({3}), Bytes({0x12, 0x04, 3})},
      {183, "AB1", Bytes({0x12, 0x0F, 0xBA})},
      {184, "", Bytes({0x12, 0x06}) + FloatLE(37.5f) + FloatLE(0) + FloatLE(0) + FloatLE(0) + FloatLE(0)},
      {187, Bytes({4}), Bytes({0x12, 0x0C, 4})},
      {188, Bytes({1}), Bytes({0x12, 0x6B, 1})},
      {189, "", Bytes({0x12, 0x69, 0})},
      {190, "", Bytes({0x12, 0x69, 1})},
      {191, "", Bytes({0x12, 0x6A, 0})},
      // pH and pCO2 selected (pO2 switched off in the settings).
      {193, "", Bytes({0x12, 0x0D, 0x05, 0x00})},
      {194, Bytes({2}), Bytes({0x12, 0x10, 2})},
      {215, "", Bytes({0x12, 0xAA, 0})},
      {216, Bytes({0x13, 0x42, 0x01}), Bytes({0x13, 0x42, 0x01})},
      {252, "", Bytes({0x12, 0x6E})},
      {253, "", Bytes({0x12, 0x6D})},
      {254, "", Bytes({0x12, 0x6F, 1})},
      {255, "", Bytes({0x12, 0x71})},
      {256, "", Bytes({0x12, 0x6F, 2})},
      {257, "", Bytes({0x12, 0x6F, 4})},
      {258, "", Bytes({0x12, 0x6F, 3})},
      {260, "", Bytes({0x12, 0x6C, 5})},
  };
  for (const Case& c : cases) {
    Message(c.id, c.payload);
    std::string got;
    for (const std::string& b : Sent()) got += (got.empty() ? "" : "|") + b;
    EXPECT_EQ(boardsim::Hex(got), boardsim::Hex(c.frames)) << "message " << c.id;
  }
  host::Clock::Reset();
}

TEST_F(DevicesBoardDispatch, CorrectionFactorsInParameterOrder) {
  SetDoc("PatientInfoPara|Na|Slope", "1.5");
  SetDoc("PatientInfoPara|Na|Offset", "-2");
  Message(185);
  std::vector<std::string> f = Sent();
  ASSERT_EQ(f.size(), 1u);
  ASSERT_EQ(f[0].size(), 2u + 104u);
  EXPECT_EQ(f[0].substr(2 + 8 * 3, 8), FloatLE(1.5f) + FloatLE(-2.0f));
  EXPECT_EQ(f[0].substr(2, 8), FloatLE(1.0f) + FloatLE(0.0f));
}

TEST_F(DevicesBoardDispatch, CartridgeBarcodes) {
  std::string code228(227, '3');
  code228 += "9";
  Message(179, code228);
  std::vector<std::string> f = Sent();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].size(), 2u + 114u);
  EXPECT_EQ(M::_Measure_flag, 1);
  std::string code282(269, '1');
  code282 += "ABCDEFGHIJKL9";
  Message(179, code282);
  f = Sent();
  ASSERT_EQ(f.size(), 1u);
  ASSERT_EQ(f[0].size(), 2u + 147u);
  EXPECT_EQ(f[0].substr(2 + 135), "ABCDEFGHIJKL");
  // A barcode too long to be framed is refused, not sent truncated.
  Message(178, std::string(600, '1'));
  EXPECT_TRUE(Sent().empty());
}

TEST_F(DevicesBoardDispatch, BoardBytesLeaveTheDocumentReadable) {
  SetDoc("CalibrationInformation|RemainTimes", "42");
  std::string card = boardsim::scenario::CartridgeData(false);
  card[3] = '\xC0';  // once stored as 0xF0, the lead of a four-byte character
  card[5] = '\xF4';
  Report(0x8B, card);
  std::string qc = Bytes({1, 2, 25, 6, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7});
  Report(0x8C, qc);
  std::string version = boardsim::scenario::ModuleVersionData();
  version[12] = '\xF0';
  Report(0xEE, version);
  EXPECT_EQ(Doc("CartridgeInformation|Manufacturer"), "C07");
  // A restart: the file as a fresh load finds it.
  YOZ::CXmlEditor again("/home/quvo/data/SampleData.xml", '|');
  ASSERT_TRUE(again.IsLoaded()) << root_.Read("/home/quvo/data/SampleData.xml");
  std::string v;
  ASSERT_TRUE(again.GetStringNodeValue("CalibrationInformation|RemainTimes", v));
  EXPECT_EQ(v, "42");
  ASSERT_TRUE(again.GetStringNodeValue("CartridgeInformation|Manufacturer", v));
  EXPECT_EQ(v, "C07");
  ASSERT_TRUE(again.GetStringNodeValue("CartridgeInformation|Lot2", v));
  EXPECT_EQ(v, "F4BCDEF123456");
  ASSERT_TRUE(again.GetStringNodeValue("QCInformation|Lot", v));
  EXPECT_EQ(v, "C0C1C2C3C4C5C6C7");
  ASSERT_TRUE(again.GetStringNodeValue("BoardVersion|AnalogBoard|FrontBoardID", v));
  EXPECT_EQ(v, "F0B-00012345");
}

TEST_F(DevicesBoardDispatch, MeasureTypeDuringARun) {
  struct Case {
    int type, state;
    int told;  // message to the running workflow, 0 none
    bool sent;
  } cases[] = {
      {2, 4, 98, false}, {7, 12, 98, false}, {3, 2, 114, false}, {8, 14, 114, false}, {4, 16, 128, false},
      {5, 17, 134, false}, {6, 1, 0, false}, {1, 1, 70, true},  {1, 3, 70, true},     {1, 7, 0, false},
      {9, 1, 0, false},   {0, 2, 0, false}, {2, 0, 0, true},
  };
  for (const Case& c : cases) {
    StartState(c.type, c.state);
    rec_->Clear();
    Message(177, Bytes({9}));
    std::string codes = SentCodes();
    EXPECT_EQ(codes, c.sent ? "0B 01" : "0B") << c.type << "/" << c.state;
    if (c.told) {
      EXPECT_TRUE(rec_->Has(c.told)) << c.type << "/" << c.state;
    }
    for (int id : {70, 98, 114, 128, 134}) {
      if (id != c.told) {
        EXPECT_FALSE(rec_->Has(id)) << c.type << "/" << c.state << " posted " << id;
      }
    }
    if (c.sent) {
      EXPECT_EQ(M::_measure_type, 9);
      EXPECT_EQ(M::_analog_state, 0);
    }
  }
}

TEST_F(DevicesBoardDispatch, StartAndCancelGuards) {
  StartState(1, 5);
  Message(176);
  EXPECT_TRUE(rec_->Has(202));
  EXPECT_EQ(rec_->Find(202)->payload, Bytes({1}));
  EXPECT_EQ(SentCodes(), "");
  StartState(1, 6);
  Message(176);
  EXPECT_EQ(SentCodes(), "05");
  function::SampleFunction::_m_bCalibrateFail = true;
  Message(175);
  EXPECT_EQ(SentCodes(), "");
  function::SampleFunction::_m_bCalibrateFail = false;
  Message(175);
  EXPECT_EQ(SentCodes(), "05");
  EXPECT_EQ(M::_cancel_measure_flag, 1);
  // While a cancel is pending nothing starts.
  rec_->Clear();
  Message(176);
  EXPECT_FALSE(rec_->Has(202));
  EXPECT_EQ(SentCodes(), "");
}

TEST_F(DevicesBoardDispatch, RemoveSampleAndHistory) {
  StartState(2, 14);
  Message(192);
  EXPECT_EQ(SentCodes(), "0E");
  EXPECT_TRUE(rec_->Has(166));
  EXPECT_TRUE(rec_->Has(54));
  EXPECT_EQ(M::_measure_type, 0);
  Message(186, Bytes({9, 8, 7}));
  EXPECT_EQ(Sent(), std::vector<std::string>{Bytes({0x12, 0x08, 9, 8, 7})});
  EXPECT_EQ(M::_analog_state, 19);
  EXPECT_EQ(M::_measure_type, 1);
}

}  // namespace boardtest
