// Helpers of the HL7 engine tests: rule and table texts read through in-memory
// files, and one-line renderings of grammar and message trees.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ExportReportHL7.h"
#include "HL7Msg.h"
#include "HL7Rules.h"
#include "HL7Table.h"

namespace hl7_test {

// A read-only FILE* over a copy of text.
class MemFile {
 public:
  explicit MemFile(const std::string& text) : buf_(text) {
    file_ = buf_.empty() ? ::fmemopen(nullptr, 1, "w+") : ::fmemopen(&buf_[0], buf_.size(), "r");
  }
  ~MemFile() {
    if (file_) std::fclose(file_);
  }
  MemFile(const MemFile&) = delete;
  MemFile& operator=(const MemFile&) = delete;
  FILE* get() const { return file_; }

 private:
  std::string buf_;
  FILE* file_;
};

inline void LoadRules(CHL7ParseConfig& cfg, const std::string& types, const std::string& segs,
                      const std::string& msgs, unsigned long* msgResult = nullptr) {
  { MemFile f(types); cfg.ReadDataTypeRules(f.get()); }
  { MemFile f(segs); cfg.ReadSegRules(f.get()); }
  MemFile f(msgs);
  unsigned long r = cfg.ReadMsgRules(f.get());
  if (msgResult) *msgResult = r;
}

inline unsigned long LoadTable(CReadHL7Table& tables, const std::string& text) {
  MemFile f(text);
  return tables.ReadTable(f.get());
}

inline std::string RenderTerm(CHL7MSGTerm* term) {
  if (term->GetProperty() == CHL7MSGTerm::SEGMENT) return term->GetSegName();
  static const char* open = " [{<";
  static const char* close = " ]}>";
  std::string s(1, open[term->GetProperty()]);
  bool first = true;
  for (auto& c : term->GetChildren()) {
    if (!first) s += " ";
    first = false;
    s += RenderTerm(c.second);
  }
  return s + close[term->GetProperty()];
}

// "MSH {[PID] {OBR {[OBX]}}}" for the grammar of that text.
inline std::string RenderRule(CHL7MSGRule* rule) {
  if (rule == nullptr) return "(none)";
  std::string s;
  for (auto& t : rule->GetTerms()) {
    if (!s.empty()) s += " ";
    s += RenderTerm(t.second);
  }
  return s;
}

inline std::string RenderSeg(CHL7Seg* seg) {
  if (!seg->IsComplexSeg()) return seg->GetSegName();
  static const char* open = " [{<";
  static const char* close = " ]}>";
  std::string s(1, open[seg->GetProperty()]);
  bool first = true;
  for (auto& m : seg->GetComplexSegMap()) {
    if (!first) s += " ";
    first = false;
    s += RenderSeg(m.second);
  }
  return s + close[seg->GetProperty()];
}

inline std::string RenderMsg(CHL7Msg* msg) {
  std::string s;
  for (auto& n : msg->GetSegMap()) {
    if (!s.empty()) s += " ";
    s += RenderSeg(n.second);
  }
  return s;
}

// The ER7 text of a message; the measured length must be the bytes written.
inline std::string Encode(CHL7Msg* msg) {
  unsigned long length = msg->GetHL7MsgOriginalLength();
  std::string text(length + 16, '#');
  char* cursor = &text[0];
  msg->EncoderHL7OriginalMsg(cursor);
  unsigned long written = static_cast<unsigned long>(cursor - text.data());
  EXPECT_EQ(written, length) << "measured length differs from the bytes written";
  EXPECT_EQ(text.substr(length), std::string(16, '#')) << "writer went past the measured length";
  text.resize(written);
  return text;
}

inline std::string Encode(CHL7RepField& field) {
  unsigned long length = field.GetLength();
  std::string text(length + 8, '#');
  char* cursor = &text[0];
  field.EncodeHL7RepMsg(cursor);
  unsigned long written = static_cast<unsigned long>(cursor - text.data());
  EXPECT_EQ(written, length) << "field length differs from the bytes written";
  text.resize(written);
  return text;
}

// The ER7 text the result exporter makes of a record: empty when it makes
// none, and then the encoder's result is no length.
inline std::string Export(SMeasureData& d, bool qc) {
  database::ExportReportHL7 exporter;
  if (qc)
    exporter.SetMSHDataQc(&d);
  else
    exporter.SetMSHData(&d);
  exporter.SetOBXDataSample(&d);
  std::string message;
  const int length = exporter.EncodeData(&d, message);
  EXPECT_EQ(static_cast<size_t>(length), message.empty() ? 65536u : message.size());
  return message;
}

}  // namespace hl7_test
