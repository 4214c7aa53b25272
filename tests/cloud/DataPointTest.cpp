// Data-point payloads on "$dp": the typed layouts, the binary layout with its
// JSON header, the UTC time text, and the incremental builder producing one
// JSON object.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>
#include <rapidjson/document.h>

#include <random>
#include <string>

#include "HostClock.h"
#include "MqttDataPoint.h"
#include "MqttSink.h"

using cloudtest::Buf;
using cloudtest::Hex;

namespace {

// The payload of the buffer's one PUBLISH on "$dp" at QoS 0 (2-byte header).
std::string Payload(const Buf& buf) {
  const std::string all = buf.Bytes();
  uint32_t rl = 0;
  const int n = Mqtt_ReadLength(reinterpret_cast<const uint8_t*>(all.data()) + 1, 4, &rl);
  EXPECT_EQ(all.size(), 1u + n + rl);
  EXPECT_EQ(all.substr(1 + n, 5), std::string("\x00\x03$dp", 5));
  return all.substr(1 + n + 5);
}

class FrozenClock : public ::testing::Test {
 protected:
  void SetUp() override { host::Clock::Freeze(1500000000); }  // 2017-07-14 02:40:00 UTC
  void TearDown() override { host::Clock::Reset(); }
};

}  // namespace

TEST(DataPoint, TypeOneReport) {
  Buf q0, q1;
  ASSERT_EQ(Mqtt_PackDataPointByString(&q0.b, 1, 0, 1, "{}", 2, 0, 0, 0), 0);
  EXPECT_EQ(Hex(q0.Bytes()), "300A0003246470" "0100027B7D");
  ASSERT_EQ(Mqtt_PackDataPointByString(&q1.b, 0x0203, 0, 1, "{}", 2, 1, 0, 0), 0);
  EXPECT_EQ(Hex(q1.Bytes()), "320C00032464700203" "0100027B7D");
  EXPECT_EQ(q1.b.total_bytes, 14u);
}

TEST_F(FrozenClock, TypedLayouts) {
  struct Case {
    int type;
    int64_t stamp;
    const char* data;
    const char* payload;  // hex
  } cases[] = {
      {2, 0, "ab", "02" "0002" "6162"},
      {5, 0, "", "05" "0000"},
      {6, 0, "xyz", "06" "0003" "78797A"},
      {0x86, 1500000000 + 86400 * 200 + 3661, "xyz", "86" "12011E" "032901" "0003" "78797A"},
      {7, 0, "xyz", "07" "78797A"},
      {0x87, 0, "xyz", "87" "11070E" "022800" "78797A"},  // now, from the frozen clock
      {0x87, 946684799, "", "87" "630C1F" "173B3B"},      // 1999-12-31 23:59:59
  };
  for (const Case& c : cases) {
    Buf buf;
    ASSERT_EQ(Mqtt_PackDataPointByString(&buf.b, 1, c.stamp, c.type, c.data,
                                         static_cast<uint32_t>(std::string(c.data).size()), 0, 0, 0),
              0)
        << c.type;
    EXPECT_EQ(Hex(Payload(buf)), c.payload) << c.type;
  }
}

TEST(DataPoint, RefusedTypesAndSizes) {
  for (int type : {0, 8, 0x80, 0x81, 0x85, 0x88, 0xFF, -1}) {
    Buf buf;
    EXPECT_EQ(Mqtt_PackDataPointByString(&buf.b, 1, 0, type, "x", 1, 0, 0, 0), MQTTERR_INVALID_PARAMETER) << type;
    EXPECT_EQ(buf.b.total_bytes, 0u);
  }
  std::string big(70000, 'x');
  Buf buf;
  EXPECT_EQ(Mqtt_PackDataPointByString(&buf.b, 1, 0, 1, big.data(), 70000, 0, 0, 0), MQTTERR_INVALID_PARAMETER);
  EXPECT_EQ(Mqtt_PackDataPointByString(&buf.b, 1, 0, 7, big.data(), 70000, 0, 0, 0), 0);  // no length field
  EXPECT_EQ(Mqtt_PackDataPointByString(&buf.b, 0, 0, 1, "x", 1, 0, 0, 0), MQTTERR_INVALID_PARAMETER);
}

TEST(DataPoint, PayloadIsCopiedWhateverOwnSays) {
  Buf buf;
  std::string data = "abc";
  ASSERT_EQ(Mqtt_PackDataPointByString(&buf.b, 1, 0, 1, data.data(), 3, 0, 0, 0), 0);
  data = "zzz";
  EXPECT_EQ(Payload(buf), std::string("\x01\x00\x03" "abc", 6));
}

TEST(DataPoint, BinaryLayoutWithFormattedHeader) {
  Buf buf;
  const char data[] = {1, 2, 3, 4};
  ASSERT_EQ(Mqtt_PackDataPointByBinary(&buf.b, 1, "ds1", "desc \"q\"", 1500000000, data, 4, 0, 0, 0), 0);
  const std::string p = Payload(buf);
  ASSERT_GT(p.size(), 7u);
  EXPECT_EQ(p[0], 2);
  const std::size_t hlen = (static_cast<uint8_t>(p[1]) << 8) | static_cast<uint8_t>(p[2]);
  ASSERT_EQ(p.size(), 3 + hlen + 4 + 4);
  const std::string header = p.substr(3, hlen);
  EXPECT_NE(header.find('\n'), std::string::npos) << "formatted, not compact";
  EXPECT_NE(header.back(), '\0');
  EXPECT_EQ(header.find("\"ds_id\""), 3u);
  EXPECT_LT(header.find("\"ds_id\""), header.find("\"at\""));
  EXPECT_LT(header.find("\"at\""), header.find("\"desc\""));
  cJSON* h = cJSON_Parse(header.c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(cJSON_GetObjectItem(h, "ds_id")->valuestring, "ds1");
  EXPECT_STREQ(cJSON_GetObjectItem(h, "desc")->valuestring, "desc \"q\"");
  struct tm tm;
  char at[32];
  ASSERT_TRUE(host::Clock::LocalTime(1500000000, &tm));
  strftime(at, sizeof at, "%Y-%m-%d %H:%M:%S", &tm);
  EXPECT_STREQ(cJSON_GetObjectItem(h, "at")->valuestring, at);
  cJSON_Delete(h);
  EXPECT_EQ(Hex(p.substr(3 + hlen)), "00000004" "01020304");
}

TEST(DataPoint, FormatTime) {
  struct Case {
    int64_t ms;
    const char* text;
  } cases[] = {
      {86400123, "1970-01-02 00:00:00.123"},
      {1500000000123LL, "2017-07-14 02:40:00.123"},
      {0, "1970-01-01 00:00:00.000"},
      {-1, "1969-12-31 23:59:59.999"},
      {253402300799999LL, "9999-12-31 23:59:59.999"},
  };
  for (const Case& c : cases) {
    char out[24];
    EXPECT_EQ(Mqtt_FormatTime(c.ms, out), 23) << c.ms;
    EXPECT_STREQ(out, c.text);
  }
  char out[24];
  EXPECT_EQ(Mqtt_FormatTime(253402300800000LL, out), 0);  // year 10000 does not fit the text
}

TEST(DataPoint, BuilderMakesOneJsonObject) {
  Buf buf;
  ASSERT_EQ(Mqtt_PackDataPointStart(&buf.b, 1, 0, 0, 1), 0);
  const uint8_t* mark = Mqtt_GetDataPointPktInfo(&buf.b);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark[0], 0x9C);
  EXPECT_EQ(mark[1], 0xC1);
  const int64_t t = 1500000000123LL;
  ASSERT_EQ(Mqtt_AppendDPInt(&buf.b, "a", t, 5), 0);
  ASSERT_EQ(Mqtt_AppendDPString(&buf.b, "s", 0, "x\"y"), 0);
  ASSERT_EQ(Mqtt_AppendDPNull(&buf.b, "n", t), 0);
  ASSERT_EQ(Mqtt_AppendDPDouble(&buf.b, "v", t, 36.5), 0);
  ASSERT_EQ(Mqtt_AppendDPStartObject(&buf.b, "o", t), 0);
  ASSERT_EQ(Mqtt_AppendDPSubvalueInt(&buf.b, "k", -1), 0);
  ASSERT_EQ(Mqtt_AppendDPSubvalueDouble(&buf.b, "d", 0.5), 0);
  ASSERT_EQ(Mqtt_AppendDPSubvalueString(&buf.b, "w", "\xe6\xb0\xb4"), 0);
  ASSERT_EQ(Mqtt_AppendDPFinishObject(&buf.b), 0);
  ASSERT_EQ(Mqtt_AppendDPStartSubobject(&buf.b, "e"), 0);
  ASSERT_EQ(Mqtt_AppendDPFinishSubobject(&buf.b), 0);
  EXPECT_EQ(buf.Bytes().size(), buf.b.total_bytes);
  ASSERT_EQ(Mqtt_PackDataPointFinish(&buf.b), 0);
  EXPECT_EQ(Mqtt_GetDataPointPktInfo(&buf.b), nullptr);
  const std::string p = Payload(buf);
  EXPECT_EQ(buf.Bytes().size(), buf.b.total_bytes);
  ASSERT_EQ(p[0], 2);
  const std::string json = p.substr(1);
  const char* T = "\"2017-07-14 02:40:00.123\"";
  EXPECT_EQ(json, std::string("{\"a\":{") + T + ":5},\"s\":{\"\":\"x\\\"y\"},\"n\":{" + T + ":null},\"v\":{" + T +
                      ":36.500000},\"o\":{" + T + ":{\"k\":-1,\"d\":0.500000,\"w\":\"\xe6\xb0\xb4\"}},\"e\":{}}");
  rapidjson::Document doc;
  doc.Parse(json.c_str(), json.size());
  EXPECT_FALSE(doc.HasParseError()) << json;
  EXPECT_TRUE(doc.IsObject());
}

TEST(DataPoint, EmptyBuilderAndReplyTopic) {
  Buf buf;
  ASSERT_EQ(Mqtt_PackDataPointStart(&buf.b, 1, 0, 0, 1), 0);
  ASSERT_EQ(Mqtt_PackDataPointFinish(&buf.b), 0);
  EXPECT_EQ(Hex(buf.Bytes()), "30080003246470" "027B7D");
  Buf reply;
  ASSERT_EQ(Mqtt_PackDataPointStart(&reply.b, 4, 1, 0, 0), 0);
  ASSERT_EQ(Mqtt_PackDataPointFinish(&reply.b), 0);
  EXPECT_EQ(Hex(reply.Bytes()), "320D000624637273702F0004027B7D");
}

TEST(DataPoint, BuilderRefusals) {
  Buf none;
  EXPECT_EQ(Mqtt_AppendDPInt(&none.b, "a", 0, 1), MQTTERR_INVALID_PARAMETER);
  EXPECT_EQ(Mqtt_PackDataPointFinish(&none.b), MQTTERR_INVALID_PARAMETER);
  Buf plain;
  ASSERT_EQ(Mqtt_PackPublishPkt(&plain.b, 1, "$dp", "xxxxxx", 6, 0, 0, 1), 0);
  EXPECT_EQ(Mqtt_AppendDPInt(&plain.b, "a", 0, 1), MQTTERR_INVALID_PARAMETER);
  EXPECT_EQ(Mqtt_PackDataPointStart(&plain.b, 1, 0, 0, 1), MQTTERR_INVALID_PARAMETER);

  Buf buf;
  ASSERT_EQ(Mqtt_PackDataPointStart(&buf.b, 1, 0, 0, 1), 0);
  const std::string before = buf.Bytes();
  EXPECT_EQ(Mqtt_AppendDPSubvalueInt(&buf.b, "k", 1), MQTTERR_NOT_IN_SUBOBJECT);
  EXPECT_EQ(Mqtt_AppendDPFinishSubobject(&buf.b), MQTTERR_NOT_IN_SUBOBJECT);
  EXPECT_EQ(Mqtt_AppendDPInt(&buf.b, "", 0, 1), MQTTERR_INVALID_PARAMETER);
  EXPECT_EQ(Mqtt_AppendDPInt(&buf.b, nullptr, 0, 1), MQTTERR_INVALID_PARAMETER);
  EXPECT_EQ(Mqtt_AppendDPString(&buf.b, "\xc0\xaf", 0, "x"), MQTTERR_ILLEGAL_CHARACTER);
  EXPECT_EQ(Mqtt_AppendDPString(&buf.b, "a", 0, "\xed\xa0\x80"), MQTTERR_ILLEGAL_CHARACTER);
  EXPECT_EQ(buf.Bytes(), before);
  ASSERT_EQ(Mqtt_AppendDPStartSubobject(&buf.b, nullptr), 0);
  EXPECT_EQ(Mqtt_AppendDPInt(&buf.b, "a", 0, 1), MQTTERR_NOT_IN_SUBOBJECT);
  EXPECT_EQ(Mqtt_PackDataPointFinish(&buf.b), MQTTERR_INCOMPLETE_SUBOBJECT);
  ASSERT_EQ(Mqtt_AppendDPFinishSubobject(&buf.b), 0);
  ASSERT_EQ(Mqtt_PackDataPointFinish(&buf.b), 0);
  EXPECT_EQ(Payload(buf), std::string("\x02{\"\":{}}"));
  EXPECT_EQ(Mqtt_PackDataPointFinish(&buf.b), MQTTERR_INVALID_PARAMETER);  // finished already
}

// Random builder sequences: whatever is refused on the way, a finished data
// point is one well-formed JSON object and the byte count stays exact.
TEST(DataPoint, RandomBuilderSequencesFinishAsJson) {
  std::mt19937 rng(108);
  const char* names[] = {"a", "temp", "\xe6\xb0\xb4", "q\"uote", "", nullptr, "\xc0\xaf"};
  const char* texts[] = {"v", "", "line\nbreak", "back\\slash", nullptr, "\xed\xa0\x80"};
  int finished = 0;
  for (int round = 0; round < 400; ++round) {
    Buf buf;
    ASSERT_EQ(Mqtt_PackDataPointStart(&buf.b, 1, static_cast<int>(rng() % 3), 0, 1), 0);
    int depth = 0;
    const int steps = static_cast<int>(rng() % 20);
    for (int s = 0; s < steps; ++s) {
      const char* name = names[rng() % 7];
      const int64_t t = (rng() % 2) ? 1500000000123LL + rng() : 0;
      int rc = 0;
      switch (rng() % 10) {
        case 0: rc = Mqtt_AppendDPNull(&buf.b, name, t); break;
        case 1: rc = Mqtt_AppendDPInt(&buf.b, name, t, static_cast<int>(rng())); break;
        case 2: rc = Mqtt_AppendDPDouble(&buf.b, name, t, (rng() % 2) ? 1.25 : 1e300 * 1e300); break;
        case 3: rc = Mqtt_AppendDPString(&buf.b, name, t, texts[rng() % 6]); break;
        case 4: rc = Mqtt_AppendDPStartSubobject(&buf.b, name); depth += rc == 0; break;
        case 5: rc = Mqtt_AppendDPFinishSubobject(&buf.b); depth -= rc == 0; break;
        case 6: rc = Mqtt_AppendDPSubvalueInt(&buf.b, name, 7); break;
        case 7: rc = Mqtt_AppendDPSubvalueString(&buf.b, name, texts[rng() % 6]); break;
        case 8: rc = Mqtt_AppendDPSubvalueDouble(&buf.b, name, -0.5); break;
        case 9: rc = Mqtt_AppendDPStartObject(&buf.b, name, t); depth += rc == 0 ? 2 : 0; break;
      }
      ASSERT_LE(rc, 0);
      ASSERT_EQ(buf.Bytes().size(), buf.b.total_bytes);
    }
    while (depth > 0) {
      ASSERT_EQ(Mqtt_PackDataPointFinish(&buf.b), MQTTERR_INCOMPLETE_SUBOBJECT);
      ASSERT_EQ(Mqtt_AppendDPFinishSubobject(&buf.b), 0);
      --depth;
    }
    ASSERT_EQ(Mqtt_PackDataPointFinish(&buf.b), 0);
    const std::string all = buf.Bytes();
    ASSERT_EQ(all.size(), buf.b.total_bytes);
    uint32_t rl = 0;
    const int n = Mqtt_ReadLength(reinterpret_cast<const uint8_t*>(all.data()) + 1, 4, &rl);
    ASSERT_EQ(all.size(), 1u + n + rl);
    const std::size_t at = 1 + n + 5 + ((all[0] & 0x06) ? 2 : 0);
    ASSERT_EQ(all[at], 2);
    const std::string json = all.substr(at + 1);
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    ASSERT_FALSE(doc.HasParseError()) << json;
    ASSERT_TRUE(doc.IsObject()) << json;
    ++finished;
  }
  EXPECT_EQ(finished, 400);
}
