// The body of a device-registration request: auth_info, title, protocol, desc
// and tags, always in that order, empty texts left out.
#pragma once

#include <string>
#include <vector>

class RegisterOneNetjson {
 public:
  RegisterOneNetjson();
  // The argument order differs from the member order: desc comes second.
  RegisterOneNetjson(const std::string& auth_info, const std::string& desc, const std::string& title,
                     const std::string& protocol);
  ~RegisterOneNetjson();

  void setAuth_info(const std::string& text);
  void setTitle(const std::string& text);
  void setProtocol(const std::string& text);
  void setDesc(const std::string& text);
  // Duplicates and empty texts are kept.
  void addTags(const std::string& text);

  // Compact JSON; "null" when every text is empty and there are no tags.
  std::string toJson() const;

 private:
  std::string auth_info_;
  std::string title_;
  std::string protocol_;
  std::string desc_;
  std::vector<std::string> tags_;
};
