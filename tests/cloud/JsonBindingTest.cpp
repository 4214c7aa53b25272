// The binding layer: compact writing, the strict per-type readers, arrays that
// append, and text that is not JSON leaving the target alone.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "JsonHelper.h"

using PBLIB::RapidJsonHelper::JsonArray;
using PBLIB::RapidJsonHelper::JsonBase;
using PBLIB::RapidJsonHelper::JsonWriter;

namespace {

struct Plain : JsonBase {};

// One of every scalar kind, read from and written to "v".
template <typename T>
struct Holder : JsonBase {
  T v{};
  bool stored = false;
  void ToWrite(JsonWriter& w) const override {
    w.StartObject();
    WriteKey(w, "v");
    ToWriteEvery(w, v);
    w.EndObject();
  }
  void ParseJson(const rapidjson::Value& value) override {
    if (value.IsObject() && value.HasMember("v")) stored = ToParseEvery(value["v"], v);
  }
};

struct Item : JsonBase {
  int32_t n = 0;
  void ToWrite(JsonWriter& w) const override {
    w.StartObject();
    WriteKey(w, "n");
    ToWriteEvery(w, n);
    w.EndObject();
  }
  void ParseJson(const rapidjson::Value& value) override {
    if (value.IsObject() && value.HasMember("n")) ToParseEvery(value["n"], n);
  }
};

template <typename T>
Holder<T> Read(const std::string& literal, T start = T{}) {
  Holder<T> h;
  h.v = start;
  JsonBase::FromJson(&h, "{\"v\":" + literal + "}");
  return h;
}

}  // namespace

TEST(JsonBinding, BaseObjectWritesNothing) {
  Plain p;
  EXPECT_EQ(p.ToJson(), "");
}

TEST(JsonBinding, EmptyArrayWritesBrackets) {
  JsonArray<Item> a;
  EXPECT_EQ(a.ToJson(), "[]");
  a.items.resize(2);
  a.items[1].n = -5;
  EXPECT_EQ(a.ToJson(), "[{\"n\":0},{\"n\":-5}]");
}

TEST(JsonBinding, ArrayParseAppendsBehindHeldElements) {
  JsonArray<Item> a;
  a.items.resize(2);
  a.items[0].n = 10;
  a.items[1].n = 20;
  JsonBase::FromJson(&a, "[{\"n\":1},{\"n\":2},{}]");
  ASSERT_EQ(a.items.size(), 5u);
  EXPECT_EQ(a.items[0].n, 10);
  EXPECT_EQ(a.items[1].n, 20);
  EXPECT_EQ(a.items[2].n, 1);
  EXPECT_EQ(a.items[3].n, 2);
  EXPECT_EQ(a.items[4].n, 0);  // fresh element in its initial state
  JsonBase::FromJson(&a, "{\"n\":1}");  // not an array: skipped
  EXPECT_EQ(a.items.size(), 5u);
}

TEST(JsonBinding, Int32ReaderTakesOnlyIntegerLiteralsInRange) {
  struct Case {
    const char* literal;
    bool stored;
    int32_t value;
  } cases[] = {
      {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN}, {"0", true, 0},
      {"2147483648", false, 77},       {"-2147483649", false, 77},       {"7.0", false, 77},
      {"1e2", false, 77},              {"\"5\"", false, 77},             {"true", false, 77},
      {"null", false, 77},             {"[1]", false, 77},
  };
  for (const Case& c : cases) {
    Holder<int32_t> h = Read<int32_t>(c.literal, 77);
    EXPECT_EQ(h.stored, c.stored) << c.literal;
    EXPECT_EQ(h.v, c.value) << c.literal;
  }
}

TEST(JsonBinding, WiderIntegerReadersKeepTheirRanges) {
  EXPECT_EQ(Read<int64_t>("-9223372036854775808").v, INT64_MIN);
  EXPECT_FALSE(Read<int64_t>("9223372036854775808").stored);
  EXPECT_EQ(Read<uint32_t>("4294967295").v, UINT32_MAX);
  EXPECT_FALSE(Read<uint32_t>("4294967296").stored);
  EXPECT_FALSE(Read<uint32_t>("-1").stored);
  EXPECT_EQ(Read<uint64_t>("18446744073709551615").v, UINT64_MAX);
  EXPECT_FALSE(Read<uint64_t>("2.0").stored);
}

TEST(JsonBinding, DoubleAndBoolReaders) {
  EXPECT_DOUBLE_EQ(Read<double>("7").v, 7.0);
  EXPECT_DOUBLE_EQ(Read<double>("-1.5e3").v, -1500.0);
  EXPECT_FALSE(Read<double>("\"1\"").stored);
  EXPECT_TRUE(Read<bool>("true").v);
  Holder<bool> f = Read<bool>("false", true);
  EXPECT_TRUE(f.stored);
  EXPECT_FALSE(f.v);
  for (const char* other : {"1", "\"true\"", "null"}) {
    Holder<bool> h = Read<bool>(other, false);
    EXPECT_FALSE(h.stored) << other;
    EXPECT_FALSE(h.v) << other;
  }
}

TEST(JsonBinding, DoubleWritesDigitsThatReadBack) {
  Holder<double> h;
  h.v = 0.1;
  EXPECT_EQ(h.ToJson(), "{\"v\":0.1}");
  h.v = 1.0 / 3.0;
  Holder<double> back;
  JsonBase::FromJson(&back, h.ToJson());
  EXPECT_EQ(back.v, h.v);
}

TEST(JsonBinding, TextEndsAtFirstNul) {
  Holder<std::string> h;
  h.v = std::string("ab\0cd", 5);
  EXPECT_EQ(h.ToJson(), "{\"v\":\"ab\"}");
  Holder<std::string> r = Read<std::string>("\"xy\\u0000z\"");
  EXPECT_EQ(r.v, "xy");
}

TEST(JsonBinding, CharacterArrayIsCutAndTerminated) {
  struct Chars : JsonBase {
    char v[4] = {'q', 'q', 'q', 'q'};
    void ParseJson(const rapidjson::Value& value) override { ToParseEvery(value["v"], v); }
  } c;
  JsonBase::FromJson(&c, "{\"v\":\"abcdef\"}");
  EXPECT_STREQ(c.v, "abc");
}

TEST(JsonBinding, TextThatIsNotStrictJsonLeavesTargetUnchanged) {
  const char* bad[] = {"",          "{",        "{\"v\":1,}", "{\"v\":1} x", "// c\n{\"v\":1}",
                       "{'v':1}",   "{\"v\":01}", "nul",       "{\"v\":1}{}", "[1,]"};
  for (const char* text : bad) {
    Holder<int32_t> h;
    h.v = 9;
    JsonBase::FromJson(&h, text);
    EXPECT_EQ(h.v, 9) << text;
    EXPECT_FALSE(h.stored) << text;
  }
  Holder<int32_t> h = Read<int32_t>(" 3 ");
  EXPECT_EQ(h.v, 3);  // whitespace around a value is fine
}

TEST(JsonBinding, DeepNestingIsRejectedWithoutRecursion) {
  std::string deep(200000, '[');
  Holder<int32_t> h;
  JsonBase::FromJson(&h, deep);
  EXPECT_FALSE(h.stored);
  deep += std::string(200000, ']');
  JsonArray<Item> a;
  JsonBase::FromJson(&a, deep);
  ASSERT_EQ(a.items.size(), 1u);
}
