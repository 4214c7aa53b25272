/*
 * Splits the input into four texts, loads the first three into the shared rule configuration and
 * the last into a code table, then builds each message named in the rules. Each message is
 * measured and written empty, then filled, repeated and written again, with its length checked
 * every time. A broken check aborts. The configuration is cleared before and after a run, so one
 * input cannot affect the next.
 */
#include "HL7FuzzCore.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "HL7Msg.h"
#include "HL7Rules.h"
#include "HL7Table.h"

namespace hl7test {

namespace {

FILE* Open(std::string& text) {
  // A zero-length buffer may be refused by fmemopen, so empty text gets a one-byte stream opened
  // as empty, where the first read meets the end.
  if (text.empty()) return ::fmemopen(nullptr, 1, "w+");
  return ::fmemopen(&text[0], text.size(), "r");
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "HL7 fuzz invariant broken: %s\n", what);
    std::abort();
  }
}

unsigned long Written(CHL7Msg& msg) {
  unsigned long length = msg.GetHL7MsgOriginalLength();
  // The extra byte keeps the buffer pointer usable when the measured length is 0.
  std::vector<char> buffer(length + 1, '\0');
  unsigned long written = 0;
  Check(msg.EncoderHL7OriginalMsg(buffer.data(), length, written) == CErrorCode::ms_RETURN_NO_ERROR,
        "checked writer refused its own measure");
  Check(written == length, "measured length differs from the bytes written");
  return written;
}

// Goes down through groups to the plain segments. Results of the sets are ignored: refusals are
// expected, and the later length checks judge what was stored.
void Fill(CHL7Seg* seg) {
  if (seg->IsComplexSeg()) {
    for (auto& m : seg->GetComplexSegMap()) Fill(m.second);
    return;
  }
  // Runs one past the last field on purpose, to try a position the segment does not have.
  for (unsigned long f = 1; f <= seg->GetFieldCount() + 1; ++f) {
    seg->SetSegString(f, 1, 1, 1, "x");
    seg->SetSegString(f, 1, 2, 1, "y^z");
    seg->SetSegString(f, 1, 1, 2, "w");
    seg->SetSegEncodeValue(f, 1, 1, 1, 1);
    seg->SetFieldDataType(f, 1, "CE");
  }
}

}  // namespace

int RulesFuzzOne(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts(4);
  size_t k = 0;
  for (size_t i = 0; i < size; ++i) {
    // Only the first three 0x01 bytes split; a fourth stays in the table text as data.
    if (data[i] == 0x01 && k < 3) {
      ++k;
      continue;
    }
    parts[k] += static_cast<char>(data[i]);
  }
  // Diagnostics of bad input are expected; keep them off the fuzzer's output.
  std::FILE* sink = std::fopen("/dev/null", "w");
  int savedErr = -1, savedOut = -1;
  if (sink) {
    // Flushing before the descriptors are switched sends text already buffered to the real output
    // instead of the sink.
    std::fflush(stderr);
    std::fflush(stdout);
    savedErr = ::dup(2);
    savedOut = ::dup(1);
    ::dup2(::fileno(sink), 2);
    ::dup2(::fileno(sink), 1);
  }

  CHL7ParseConfig* cfg = CHL7ParseConfig::GetInstance();
  cfg->ClearMap();
  FILE* f = Open(parts[0]);
  cfg->ReadDataTypeRules(f);
  std::fclose(f);
  f = Open(parts[1]);
  cfg->ReadSegRules(f);
  std::fclose(f);
  f = Open(parts[2]);
  cfg->ReadMsgRules(f);
  std::fclose(f);

  CReadHL7Table tables;
  f = Open(parts[3]);
  tables.ReadTable(f);
  std::fclose(f);
  bool found = false;
  for (unsigned long v = 0; v < 4; ++v) tables.GetEncodeString(v, std::string("1"), found);

  // Every message the rules define, built, filled, repeated and written twice.
  std::vector<std::string> names;
  std::string text = parts[2];
  // Takes the text before each colon as a name, so "M:AB {AB}" gives "M". A line without a colon
  // runs into the next name, and the rule lookup below drops names that have no rule.
  for (size_t start = 0; start < text.size();) {
    size_t colon = text.find(':', start);
    if (colon == std::string::npos) break;
    names.push_back(text.substr(start, colon - start));
    size_t eol = text.find('\n', colon);
    if (eol == std::string::npos) break;
    start = eol + 1;
  }
  for (const std::string& name : names) {
    CHL7MSGRule* rule = cfg->GetMsgRule(name.c_str());
    if (rule == nullptr) continue;
    std::unique_ptr<CHL7Msg> msg(CHL7MsgFactory::GetInstance()->CreateHL7Msg(name.c_str()));
    if (!msg) continue;
    Written(*msg);
    for (auto& n : msg->GetSegMap()) Fill(n.second);
    for (auto& n : msg->GetSegMap()) {
      CHL7Seg* group = nullptr;
      CHL7Seg* node = n.second;
      // The group pointer is used only after the call has said yes, since that call is what sets
      // it.
      if (node->IsComplexSeg() && node->GetComplexSeg(1) && node->GetComplexSeg(1)->CanInsertRepeateSeg(group))
        group->InsertRepeatedSeg(2);
    }
    unsigned long first = Written(*msg);
    Check(Written(*msg) == first, "writing twice gives another length");
    msg->SetEncodeOptionSeg(false);
    unsigned long length = msg->GetHL7MsgOriginalLength();
    std::vector<char> buffer(length + 1, '\0');
    unsigned long written = 0;
    msg->EncoderHL7OriginalMsg(buffer.data(), length, written);
    // With optional segments switched off the measure is an upper bound, so a shorter text is
    // allowed here, unlike in the exact check above.
    Check(written <= length, "lean text longer than its bound");
    int occurrence = 1;
    msg->GetSegByTag(msg->GetSegMap(), "OBX", occurrence);
  }
  cfg->ClearMap();

  if (sink) {
    std::fflush(stderr);
    std::fflush(stdout);
    ::dup2(savedErr, 2);
    ::dup2(savedOut, 1);
    ::close(savedErr);
    ::close(savedOut);
    std::fclose(sink);
  }
  return 0;
}

}  // namespace hl7test
