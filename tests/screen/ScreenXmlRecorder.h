// A parser that writes every callback into one log line per call, so that two
// runs over the same bytes can be compared whole.
#pragma once

#include <string>
#include <vector>

#include "xml_parser.h"

class RecordingParser : public xml_parser {
 public:
  std::vector<std::string> log;
  // Callback number (from 1) that answers false; 0 never.
  int fail_at = 0;

  static std::string Attributes(const Attribute_list& list) {
    std::string out;
    for (unsigned int i = 0; i < list.count(); ++i) {
      const char* n = nullptr;
      const char* v = nullptr;
      unsigned int nl = 0;
      unsigned int vl = 0;
      list.get(i, n, nl, v, vl);
      out += (i ? "," : "") + std::string(n, nl) + "=" + std::string(v, vl);
    }
    return "[" + out + "]";
  }

  bool on_doctype(const char* t, unsigned int n) override { return Add("D:" + std::string(t, n)); }
  bool on_processing_instruction(const char* t, unsigned int n) override {
    return Add("P:" + std::string(t, n));
  }
  bool on_element_start(const char* t, unsigned int n, const Attribute_list& a) override {
    return Add("S:" + std::string(t, n) + Attributes(a));
  }
  bool on_element_end(const char* t, unsigned int n) override { return Add("E:" + std::string(t, n)); }
  bool on_empty_element(const char* t, unsigned int n, const Attribute_list& a) override {
    return Add("M:" + std::string(t, n) + Attributes(a));
  }
  bool on_character_data(const char* t, unsigned int n) override { return Add("T:" + std::string(t, n)); }
  bool on_comment(const char* t, unsigned int n) override { return Add("C:" + std::string(t, n)); }

 private:
  bool Add(const std::string& entry) {
    log.push_back(entry);
    return fail_at == 0 || static_cast<int>(log.size()) != fail_at;
  }
};
