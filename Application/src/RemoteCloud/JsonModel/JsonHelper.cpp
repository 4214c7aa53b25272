#include "JsonHelper.h"

#include <cstring>

#include <rapidjson/error/error.h>

namespace PBLIB {
namespace RapidJsonHelper {

void JsonBase::ToWrite(JsonWriter&) const {}
void JsonBase::ParseJson(const rapidjson::Value&) {}

std::string JsonBase::ToJson() const {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  ToWrite(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

void JsonBase::FromJson(JsonBase* target, const std::string& text) {
  FromJson(target, text.data(), text.size());
}

void JsonBase::FromJson(JsonBase* target, const char* text, std::size_t length) {
  if (target == nullptr || text == nullptr) return;
  rapidjson::Document doc;
  // The iterative parser accepts the same strict grammar but keeps its stack on
  // the heap, so deeply nested text from outside cannot overflow the thread's
  // stack.
  doc.Parse<rapidjson::kParseIterativeFlag>(text, length);
  if (doc.HasParseError()) return;
  target->ParseJson(doc);
}

void JsonBase::ToWriteEvery(JsonWriter& writer, const int32_t& member) { writer.Int(member); }
void JsonBase::ToWriteEvery(JsonWriter& writer, const int64_t& member) { writer.Int64(member); }
void JsonBase::ToWriteEvery(JsonWriter& writer, const uint32_t& member) { writer.Uint(member); }
void JsonBase::ToWriteEvery(JsonWriter& writer, const uint64_t& member) { writer.Uint64(member); }
void JsonBase::ToWriteEvery(JsonWriter& writer, const double& member) { writer.Double(member); }
void JsonBase::ToWriteEvery(JsonWriter& writer, const bool& member) { writer.Bool(member); }
void JsonBase::ToWriteEvery(JsonWriter& writer, const std::string& member) {
  const char* s = member.c_str();
  writer.String(s, static_cast<rapidjson::SizeType>(std::strlen(s)));
}
void JsonBase::ToWriteEvery(JsonWriter& writer, const char* member) {
  if (member == nullptr) member = "";
  writer.String(member, static_cast<rapidjson::SizeType>(std::strlen(member)));
}

void JsonBase::WriteKey(JsonWriter& writer, const char* key) {
  writer.Key(key, static_cast<rapidjson::SizeType>(std::strlen(key)));
}

bool JsonBase::ToParseEvery(const rapidjson::Value& value, int32_t& member) {
  if (!value.IsInt()) return false;
  member = value.GetInt();
  return true;
}
bool JsonBase::ToParseEvery(const rapidjson::Value& value, int64_t& member) {
  if (!value.IsInt64()) return false;
  member = value.GetInt64();
  return true;
}
bool JsonBase::ToParseEvery(const rapidjson::Value& value, uint32_t& member) {
  if (!value.IsUint()) return false;
  member = value.GetUint();
  return true;
}
bool JsonBase::ToParseEvery(const rapidjson::Value& value, uint64_t& member) {
  if (!value.IsUint64()) return false;
  member = value.GetUint64();
  return true;
}
bool JsonBase::ToParseEvery(const rapidjson::Value& value, double& member) {
  if (!value.IsNumber()) return false;
  member = value.GetDouble();
  return true;
}
bool JsonBase::ToParseEvery(const rapidjson::Value& value, bool& member) {
  if (!value.IsBool()) return false;
  member = value.IsTrue();
  return true;
}
bool JsonBase::ToParseEvery(const rapidjson::Value& value, std::string& member) {
  if (!value.IsString()) return false;
  // Characters up to the first NUL, as the writer would write them.
  member.assign(value.GetString());
  return true;
}
bool JsonBase::ToParseEvery(const rapidjson::Value& value, char* member, std::size_t capacity) {
  if (!value.IsString() || member == nullptr || capacity == 0) return false;
  std::size_t n = std::strlen(value.GetString());
  if (n > capacity - 1) n = capacity - 1;
  std::memcpy(member, value.GetString(), n);
  member[n] = '\0';
  return true;
}

}  // namespace RapidJsonHelper
}  // namespace PBLIB
