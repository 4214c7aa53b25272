#include "RegisterOneNetjson.h"

#include <cstdio>

#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

RegisterOneNetjson::RegisterOneNetjson() = default;

RegisterOneNetjson::RegisterOneNetjson(const std::string& auth_info, const std::string& desc,
                                       const std::string& title, const std::string& protocol)
    : auth_info_(auth_info), title_(title), protocol_(protocol), desc_(desc) {}

RegisterOneNetjson::~RegisterOneNetjson() = default;

void RegisterOneNetjson::setAuth_info(const std::string& text) { auth_info_ = text; }
void RegisterOneNetjson::setTitle(const std::string& text) { title_ = text; }
void RegisterOneNetjson::setProtocol(const std::string& text) { protocol_ = text; }
void RegisterOneNetjson::setDesc(const std::string& text) { desc_ = text; }
void RegisterOneNetjson::addTags(const std::string& text) { tags_.push_back(text); }

std::string RegisterOneNetjson::toJson() const {
  rapidjson::Document doc;  // root starts as null
  auto& alloc = doc.GetAllocator();
  const struct {
    const char* pointer;
    const std::string& text;
  } fields[] = {{"/auth_info", auth_info_}, {"/title", title_}, {"/protocol", protocol_}, {"/desc", desc_}};
  for (const auto& f : fields) {
    if (f.text.empty()) continue;
    rapidjson::Value v(f.text.c_str(), static_cast<rapidjson::SizeType>(f.text.size()), alloc);
    rapidjson::Pointer(f.pointer).Set(doc, v, alloc);
  }
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    char pointer[32];
    std::snprintf(pointer, sizeof pointer, "/tags/%d", static_cast<int>(i));
    rapidjson::Value v(tags_[i].c_str(), static_cast<rapidjson::SizeType>(tags_[i].size()), alloc);
    rapidjson::Pointer(pointer).Set(doc, v, alloc);
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  doc.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}
