// The cloud report document: key order, the rules that leave members out, the
// escaping of texts, the location member's fixed form and reading it back.
#include <gtest/gtest.h>

#include <string>

#include "CloudJsonModel.h"

using PBLIB::RapidJsonHelper::JsonBase;
using namespace jsonModel;

namespace {

DataPointContent Point() {
  DataPointContent p;
  p.at = "2026-01-02 03:04:05";
  p.value.productTitle = "q73";
  p.value.body.cardInfo.cardType = -1;
  p.value.body.measureInfo.RecordType = 1;
  p.value.body.measureInfo.SampleType = -1;
  return p;
}

}  // namespace

TEST(CloudJsonModel, FreshBodyGoldens) {
  DataPointBody b;
  EXPECT_EQ(b.ToJson(),
            "{\"deviceInfo\":{},\"calibrateInfo\":{\"CalibrateNum\":\"\",\"RemainTimes\":0,\"RemainDays\":0},"
            "\"measureInfo\":{\"RecordType\":0,\"MeasureTime\":\"\"},\"calibrateData\":{},\"measureData\":{}}");
}

TEST(CloudJsonModel, WrittenWhenRulesTable) {
  struct Case {
    const char* name;
    void (*fill)(DataPointBody&);
    const char* expected;  // the body's text
  } cases[] = {
      {"card type 0 writes cardInfo whole",
       [](DataPointBody& b) {
         b.cardInfo.cardType = 0;
         b.cardInfo.CardNum = "L1";
         b.cardInfo.ProductDate = "2026-01";
         b.cardInfo.LifeTime = -3;
       },
       "{\"deviceInfo\":{},\"cardInfo\":{\"cardType\":0,\"CardNum\":\"L1\",\"ProductDate\":\"2026-01\","
       "\"LifeTime\":-3},\"calibrateInfo\":{\"CalibrateNum\":\"\",\"RemainTimes\":0,\"RemainDays\":0},"
       "\"measureInfo\":{\"RecordType\":0,\"MeasureTime\":\"\"},\"calibrateData\":{},\"measureData\":{}}"},
      {"sample type 0 is written",
       [](DataPointBody& b) {
         b.measureInfo.RecordType = 1;
         b.measureInfo.SampleType = 0;
         b.measureInfo.MeasureTime = "t";
       },
       "{\"deviceInfo\":{},\"calibrateInfo\":{\"CalibrateNum\":\"\",\"RemainTimes\":0,\"RemainDays\":0},"
       "\"measureInfo\":{\"RecordType\":1,\"SampleType\":0,\"MeasureTime\":\"t\"},\"calibrateData\":{},"
       "\"measureData\":{}}"},
      {"calibration code 0 written, -1 not; analytes in fixed order",
       [](DataPointBody& b) {
         b.calibrateData.TCO2 = 2;
         b.calibrateData.pH = 0;
         b.calibrateData.Na = -1;
         b.calibrateData.K = 1;
         b.measureData.TCO2 = "24";
         b.measureData.Cl = "0";
         b.measureData.pH = "7.40";
       },
       "{\"deviceInfo\":{},\"calibrateInfo\":{\"CalibrateNum\":\"\",\"RemainTimes\":0,\"RemainDays\":0},"
       "\"measureInfo\":{\"RecordType\":0,\"MeasureTime\":\"\"},\"calibrateData\":{\"pH\":0,\"K\":1,\"TCO2\":2},"
       "\"measureData\":{\"pH\":\"7.40\",\"Cl\":\"0\",\"TCO2\":\"24\"}}"},
      {"simulator with only a result, device texts in order",
       [](DataPointBody& b) {
         b.simulatorInfo.result = "1";
         b.deviceInfo.Pressure = "101";
         b.deviceInfo.SystemID = "S1";
       },
       "{\"deviceInfo\":{\"SystemID\":\"S1\",\"Pressure\":\"101\"},\"calibrateInfo\":{\"CalibrateNum\":\"\","
       "\"RemainTimes\":0,\"RemainDays\":0},\"measureInfo\":{\"RecordType\":0,\"MeasureTime\":\"\"},"
       "\"calibrateData\":{},\"measureData\":{},\"simulatorInfo\":{\"type\":\"\",\"result\":\"1\"}}"},
      {"errors give warningInfo",
       [](DataPointBody& b) {
         ErrorInfo e;
         e.ErrorTime = "2026-01-02 03:04:05";
         e.ErrorCode = 2101;
         b.warningInfo.ErrorList.items.push_back(e);
         e.ErrorCode = -7;
         b.warningInfo.ErrorList.items.push_back(e);
       },
       "{\"deviceInfo\":{},\"calibrateInfo\":{\"CalibrateNum\":\"\",\"RemainTimes\":0,\"RemainDays\":0},"
       "\"measureInfo\":{\"RecordType\":0,\"MeasureTime\":\"\"},\"calibrateData\":{},\"measureData\":{},"
       "\"warningInfo\":{\"ErrorList\":[{\"ErrorTime\":\"2026-01-02 03:04:05\",\"ErrorCode\":2101},"
       "{\"ErrorTime\":\"2026-01-02 03:04:05\",\"ErrorCode\":-7}]}}"},
  };
  for (const Case& c : cases) {
    DataPointBody b;
    c.fill(b);
    EXPECT_EQ(b.ToJson(), c.expected) << c.name;
  }
}

TEST(CloudJsonModel, LeafModelsOnTheirOwn) {
  WarningInfo w;
  EXPECT_EQ(w.ToJson(), "{}");
  SimulatorData s;
  EXPECT_EQ(s.ToJson(), "{\"type\":\"\",\"result\":\"\"}");
  MeasureInfo m;
  m.RecordType = 6;
  EXPECT_EQ(m.ToJson(), "{\"RecordType\":6,\"MeasureTime\":\"\"}");
}

TEST(CloudJsonModel, WholeReportAndLocationForm) {
  DataStreams root;
  DataStream s;
  s.id = "sample";
  s.datapoints.items.push_back(Point());
  root.datastreams.items.push_back(s);
  const std::string text = root.ToJson();
  EXPECT_EQ(text,
            "{\"datastreams\":[{\"id\":\"sample\",\"datapoints\":[{\"at\":\"2026-01-02 03:04:05\",\"value\":"
            "{\"productTitle\":\"q73\",\"location\":\"\",\"body\":{\"deviceInfo\":{},\"calibrateInfo\":"
            "{\"CalibrateNum\":\"\",\"RemainTimes\":0,\"RemainDays\":0},\"measureInfo\":{\"RecordType\":1,"
            "\"MeasureTime\":\"\"},\"calibrateData\":{},\"measureData\":{}}}}]}]}");
  // The report generation replaces exactly these 14 characters.
  const std::size_t at = text.find("\"location");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(text.substr(at, 14), "\"location\":\"\",");
  EXPECT_EQ(text.compare(at + 14, 7, "\"body\":"), 0);
}

TEST(CloudJsonModel, EscapingTable) {
  struct Case {
    std::string in;
    const char* out;
  } cases[] = {
      {"a\"b", "a\\\"b"},
      {"a\\b", "a\\\\b"},
      {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
      {"\x01", "\\u0001"},
      {"\x1f\x0b\x7f", "\\u001F\\u000B\x7f"},
      {"a/b", "a/b"},
      {"\xc3\xa9\xe6\xb0\xb4", "\xc3\xa9\xe6\xb0\xb4"},
      {"\xff\x80", "\xff\x80"},  // not checked, copied
      {std::string("x\0y", 3), "x"},
  };
  for (const Case& c : cases) {
    ErrorInfo e;
    e.ErrorTime = c.in;
    EXPECT_EQ(e.ToJson(), std::string("{\"ErrorTime\":\"") + c.out + "\",\"ErrorCode\":0}") << c.out;
  }
}

TEST(CloudJsonModel, ReadBackRoundTripAndAppend) {
  DataStreams root;
  DataStream s;
  s.id = "sample";
  DataPointContent p = Point();
  p.value.body.cardInfo.cardType = 3;
  p.value.body.cardInfo.CardNum = "C9";
  p.value.body.calibrateData.Glu = 1;
  p.value.body.measureData.Lac = "1.2";
  p.value.body.simulatorInfo.type = "2";
  ErrorInfo e;
  e.ErrorTime = "t";
  e.ErrorCode = 5;
  p.value.body.warningInfo.ErrorList.items.push_back(e);
  s.datapoints.items.push_back(p);
  s.datapoints.items.push_back(p);
  root.datastreams.items.push_back(s);
  const std::string text = root.ToJson();

  DataStreams back;
  JsonBase::FromJson(&back, text);
  EXPECT_EQ(back.ToJson(), text);

  // Two entries read into a stream that holds one leave three.
  DataStream held;
  held.datapoints.items.push_back(Point());
  rapidjson::Document doc;
  doc.Parse(text.c_str());
  held.ParseJson(doc["datastreams"][0]);
  EXPECT_EQ(held.datapoints.items.size(), 3u);
  EXPECT_EQ(held.id, "sample");
  EXPECT_EQ(held.datapoints.items[2].value.body.cardInfo.CardNum, "C9");
}

TEST(CloudJsonModel, ReaderSkipsWrongTypesAndUnknownNames) {
  MeasureInfo m;
  m.RecordType = 4;
  m.SampleType = 2;
  JsonBase::FromJson(&m, "{\"RecordType\":7.0,\"SampleType\":\"1\",\"MeasureTime\":\"now\",\"recordtype\":9,"
                         "\"X\":1}");
  EXPECT_EQ(m.RecordType, 4);
  EXPECT_EQ(m.SampleType, 2);
  EXPECT_EQ(m.MeasureTime, "now");

  // A key twice: the later scalar stays, both arrays are appended.
  DataStream s;
  JsonBase::FromJson(&s, "{\"id\":\"a\",\"datapoints\":[{}],\"id\":\"b\",\"datapoints\":[{},{}]}");
  EXPECT_EQ(s.id, "b");
  EXPECT_EQ(s.datapoints.items.size(), 3u);

  // Wrong kinds for nested models and arrays are skipped, not fatal.
  DataPointBody b;
  JsonBase::FromJson(&b, "{\"deviceInfo\":[1],\"cardInfo\":5,\"warningInfo\":{\"ErrorList\":{}},"
                         "\"measureData\":{\"pH\":7.4,\"K\":\"4.1\"}}");
  EXPECT_EQ(b.measureData.pH, "");
  EXPECT_EQ(b.measureData.K, "4.1");
  EXPECT_TRUE(b.warningInfo.ErrorList.items.empty());

  // Escaped NUL keeps the characters before it.
  DeviceInfo d;
  JsonBase::FromJson(&d, "{\"SystemID\":\"A1\\u0000B\"}");
  EXPECT_EQ(d.SystemID, "A1");

  // Not JSON: unchanged.
  DataStreams r;
  JsonBase::FromJson(&r, "{\"datastreams\":[{\"id\":\"x\"}]");
  EXPECT_TRUE(r.datastreams.items.empty());
}

TEST(CloudJsonModel, ModelsAreCopiedIntoArrays) {
  DataStream s;
  DataPointContent p = Point();
  s.datapoints.items.push_back(p);
  p.at = "changed";
  EXPECT_EQ(s.datapoints.items[0].at, "2026-01-02 03:04:05");
  DataStream copy = s;
  EXPECT_EQ(copy.ToJson(), s.ToJson());
}
