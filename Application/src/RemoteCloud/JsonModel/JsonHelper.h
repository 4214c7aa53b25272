// A small binding over RapidJSON that lets a class define its own JSON form:
// ToWrite puts the object on a writer, ParseJson fills it from a parsed value.
// Readers are lenient by design: a member of the wrong JSON type is skipped and
// text that is not JSON leaves the target as it was; nothing throws or aborts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace PBLIB {
namespace RapidJsonHelper {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

class JsonBase {
 public:
  // The two operations a model overrides, in this order; the destructor comes
  // after them so that they keep the first two slots.
  virtual void ToWrite(JsonWriter& writer) const;
  virtual void ParseJson(const rapidjson::Value& value);
  virtual ~JsonBase() = default;

  // Compact UTF-8 text; an object that writes nothing gives "".
  std::string ToJson() const;
  // Strict JSON, one root value. Text that does not parse leaves the target
  // unchanged.
  static void FromJson(JsonBase* target, const std::string& text);
  static void FromJson(JsonBase* target, const char* text, std::size_t length);

  // Values only; the caller writes the key. Texts end at their first NUL.
  static void ToWriteEvery(JsonWriter& writer, const int32_t& member);
  static void ToWriteEvery(JsonWriter& writer, const int64_t& member);
  static void ToWriteEvery(JsonWriter& writer, const uint32_t& member);
  static void ToWriteEvery(JsonWriter& writer, const uint64_t& member);
  static void ToWriteEvery(JsonWriter& writer, const double& member);
  static void ToWriteEvery(JsonWriter& writer, const bool& member);
  static void ToWriteEvery(JsonWriter& writer, const std::string& member);
  static void ToWriteEvery(JsonWriter& writer, const char* member);

  // Each stores the value only when it has the member's JSON type (integers:
  // integer literals in range, so 7.0 and 2147483648 are not 32-bit integers)
  // and returns whether it stored.
  static bool ToParseEvery(const rapidjson::Value& value, int32_t& member);
  static bool ToParseEvery(const rapidjson::Value& value, int64_t& member);
  static bool ToParseEvery(const rapidjson::Value& value, uint32_t& member);
  static bool ToParseEvery(const rapidjson::Value& value, uint64_t& member);
  static bool ToParseEvery(const rapidjson::Value& value, double& member);
  static bool ToParseEvery(const rapidjson::Value& value, bool& member);
  static bool ToParseEvery(const rapidjson::Value& value, std::string& member);
  // A character array of capacity bytes: the text is cut to capacity - 1
  // bytes and always terminated.
  static bool ToParseEvery(const rapidjson::Value& value, char* member, std::size_t capacity);
  template <std::size_t N>
  static bool ToParseEvery(const rapidjson::Value& value, char (&member)[N]) {
    return ToParseEvery(value, member, N);
  }

  // Writes the key as a JSON string (up to its first NUL).
  static void WriteKey(JsonWriter& writer, const char* key);
};

// An array member: the owner appends elements to `items` directly.
template <typename T>
class JsonArray : public JsonBase {
 public:
  std::vector<T> items;

  void ToWrite(JsonWriter& writer) const override {
    writer.StartArray();
    for (const T& item : items) item.ToWrite(writer);
    writer.EndArray();
  }
  // Appends: elements already held stay in front. A non-array is skipped.
  void ParseJson(const rapidjson::Value& value) override {
    if (!value.IsArray()) return;
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
      T item;
      item.ParseJson(value[i]);
      items.push_back(item);
    }
  }
};

}  // namespace RapidJsonHelper
}  // namespace PBLIB
