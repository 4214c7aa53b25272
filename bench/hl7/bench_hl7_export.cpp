// One HL7 export as the result export runs it (rules and tables read afresh, an
// ORU^R01 of 37 observation rows built, measured and written, rules dropped)
// beside reading the same five data files raw; the measuring and writing passes
// beside a plain copy of the same number of bytes; the escaping of long texts
// (ASCII under the default set, UTF-8 letters under UTF-8) beside copying the
// same texts; and the heap a built message holds beside the size of its text.
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "HL7Msg.h"
#include "HL7MsgDeal.h"
#include "HL7Rules.h"
#include "HL7Table.h"

namespace {

// Measures what building, encoding and escaping HL7 messages costs, setting each time against a
// plain read or copy of comparable bytes. The rule and table files are first staged under a
// temporary root, since the export loop reads its configuration afresh in each round. That loop
// times the whole cycle of load, build, encode and release; one further message then serves the
// heap figure and the writing passes. Results feed a running sum that is printed at the end, which
// keeps the compiler from dropping the timed work.
int64_t NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Paths relative to the HL7 directory, shared by staging, the raw-read baseline and the cleanup,
// so a file added here is covered by all three. A new subdirectory must also be added to the mkdir
// and rmdir lists in main.
const char* kFiles[] = {"rules/datatypes.v24", "rules/segDefs.v24", "rules/msgRules.v24", "CodeSystem/HL70103",
                        "CodeSystem/HL70008"};

// Closing the output flushes its last buffered bytes, so the result of that close is returned
// rather than assumed good. The target directory must exist already.
bool Copy(const std::string& from, const std::string& to) {
  FILE* in = std::fopen(from.c_str(), "rb");
  if (in == nullptr) return false;
  FILE* out = std::fopen(to.c_str(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    return false;
  }
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) std::fwrite(buf, 1, n, out);
  std::fclose(in);
  return std::fclose(out) == 0;
}

// Gives the byte count so the baseline has a result to use; a file that cannot be opened counts as
// 0 bytes.
size_t ReadRaw(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return 0;
  char buf[4096];
  size_t total = 0, n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) total += n;
  std::fclose(f);
  return total;
}

// A long text of the given letters, with a blank after every few.
std::string LongText(const std::string& letters, size_t bytes) {
  // Whole units are appended, so a multi-byte letter is never cut and the result may pass the
  // requested size: the 23-character ASCII unit plus its blank makes 24 bytes, and 171 of them
  // give 4104 for a request of 4096.
  std::string text;
  while (text.size() < bytes) text += letters + " ";
  return text;
}

// ns per escape of the text beside ns per copy of it: the fastest of many
// batches of each, taken in turn, so another process's load weighs on neither.
struct EscapeFigure {
  double escapeNs, copyNs;
};
// The text must not be empty, because the byte picked from each result is indexed modulo its size.
EscapeFigure TimeEscape(const std::string& text, CHL7MsgDeal::CharSet set, unsigned long& sum) {
  const int kBatches = 40, kRounds = 1000;
  // Starts above any real timing, so the first batch always replaces it.
  EscapeFigure best = {1e18, 1e18};
  for (int b = 0; b < kBatches; ++b) {
    int64_t t0 = NowNs();
    for (int i = 0; i < kRounds; ++i) {
      const std::string out = CHL7MsgDeal::EscapeText(text, set);
      sum += out.size() + static_cast<unsigned char>(out[i % out.size()]);
    }
    const double escapeNs = static_cast<double>(NowNs() - t0) / kRounds;
    t0 = NowNs();
    for (int i = 0; i < kRounds; ++i) {
      std::string out;
      // Reserving first keeps the baseline to one allocation and one copy.
      out.reserve(text.size());
      out.append(text);
      // Tells the compiler the bytes are read here, so the copy has to be carried out in memory.
      __asm__ __volatile__("" : : "r"(out.data()) : "memory");
      sum += out.size() + static_cast<unsigned char>(out[i % out.size()]);
    }
    const double copyNs = static_cast<double>(NowNs() - t0) / kRounds;
    if (escapeNs < best.escapeNs) best.escapeNs = escapeNs;
    if (copyNs < best.copyNs) best.copyNs = copyNs;
  }
  // Keeps the callers' division by the copy time defined.
  if (best.copyNs <= 0) best.copyNs = 1;
  return best;
}

// Returns a null pointer when the factory makes no message. A missing PID or OBR segment is
// skipped, and the row loop ends at the first OBX it cannot find.
std::unique_ptr<CHL7Msg> Build(int rows) {
  std::unique_ptr<CHL7Msg> msg(CHL7MsgFactory::GetInstance()->CreateHL7Msg("ORU^R01"));
  if (!msg) return msg;
  int n = 1;
  if (CHL7Seg* pid = msg->GetSegByTag(msg->GetSegMap(), "PID", n)) pid->SetSegString(3, 1, 1, 1, "PAT-0042");
  // Set back to 1 before each lookup, so a call that changes its argument cannot affect the next
  // search.
  n = 1;
  if (CHL7Seg* obr = msg->GetSegByTag(msg->GetSegMap(), "OBR", n)) obr->SetSegString(4, 1, 1, 1, "BG8");
  n = 1;
  CHL7Seg* obx = msg->GetSegByTag(msg->GetSegMap(), "OBX", n);
  CHL7Seg* group = nullptr;
  // The repeat is made on the group two levels above OBX. One OBX is there already, so 37 rows
  // need 36 insertions.
  if (obx && obx->GetParent()->GetParent()->CanInsertRepeateSeg(group)) group->InsertRepeatedSeg(rows - 1);
  for (int r = 1; r <= rows; ++r) {
    // A copy of the row number goes to the lookup, leaving the loop counter untouched.
    int k = r;
    CHL7Seg* seg = msg->GetSegByTag(msg->GetSegMap(), "OBX", k);
    if (seg == nullptr) break;
    seg->SetSegString(1, 1, 1, 1, std::to_string(r).c_str());
    seg->SetSegString(2, 1, 1, 1, "NM");
    seg->SetSegString(3, 1, 1, 1, "Na");
    seg->SetSegString(4, 1, 1, 1, "Sodium ion");
    seg->SetSegString(5, 1, 1, 1, "141.3");
    seg->SetSegString(6, 1, 1, 1, "mmol/L");
    seg->SetSegString(7, 1, 1, 1, "135^148");
  }
  return msg;
}

}  // namespace

int main() {
  char dir[] = "/tmp/quvo-bench-hl7-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  setenv("QUVO_ROOT", dir, 1);
  const std::string root = std::string(dir) + "/home/quvo/HL7v24";
  // Parents come before children, as mkdir creates one level at a time.
  for (const char* sub : {"/home", "/home/quvo", "/home/quvo/HL7v24", "/home/quvo/HL7v24/rules",
                          "/home/quvo/HL7v24/CodeSystem"})
    ::mkdir((std::string(dir) + sub).c_str(), 0755);
  for (const char* f : kFiles) {
    if (!Copy(std::string(QUVO_HL7_SOURCE_DIR) + "/" + f, root + "/" + f)) {
      std::fprintf(stderr, "cannot stage %s\n", f);
      return 1;
    }
  }

  const int kRows = 37, kExports = 2000;
  size_t textBytes = 0;
  int64_t t0 = NowNs();
  for (int i = 0; i < kExports; ++i) {
    CHL7ParseConfig::GetInstance()->ReadConfig(CHL7ParseConfig::HL7_V24);
    CReadHL7Table::GetInstance()->ReadTable();
    std::unique_ptr<CHL7Msg> msg = Build(kRows);
    if (!msg) return 1;
    std::string text;
    if (msg->EncodeToString(text) != CErrorCode::ms_RETURN_NO_ERROR) return 1;
    textBytes = text.size();
    // The message is freed before the rule maps it was built with are cleared, and both releases
    // count in the export time.
    msg.reset();
    CHL7ParseConfig::GetInstance()->ClearMap();
  }
  int64_t exportNs = NowNs() - t0;
  t0 = NowNs();
  size_t raw = 0;
  for (int i = 0; i < kExports; ++i)
    for (const char* f : kFiles) raw += ReadRaw(root + "/" + f);
  int64_t rawNs = NowNs() - t0;

  // The writing passes alone, on one built message, beside a copy of its bytes.
  CHL7ParseConfig::GetInstance()->ReadConfig(CHL7ParseConfig::HL7_V24);
  // Taken once the rules are loaded, so the difference covers the message and not the rule maps.
  // The text is encoded only after the second reading, to stay out of the figure too.
  const size_t heapBefore = mallinfo2().uordblks;
  std::unique_ptr<CHL7Msg> msg = Build(kRows);
  const size_t heapMessage = mallinfo2().uordblks - heapBefore;
  std::string reference;
  msg->EncodeToString(reference);
  const int kWrites = 20000;
  std::vector<char> buffer(reference.size() + 1);
  t0 = NowNs();
  unsigned long sum = 0;
  for (int i = 0; i < kWrites; ++i) {
    // Measured again in every round because the reported time covers both passes.
    unsigned long length = msg->GetHL7MsgOriginalLength();
    // Each round starts from the first byte of the buffer, whatever the encoder does to the
    // pointer.
    char* cursor = buffer.data();
    msg->EncoderHL7OriginalMsg(cursor);
    sum += length + static_cast<unsigned long>(buffer[i % length]);
  }
  int64_t writeNs = NowNs() - t0;
  std::vector<char> copy(reference.size() + 1);
  t0 = NowNs();
  for (int i = 0; i < kWrites; ++i) {
    std::memcpy(copy.data(), reference.data(), reference.size());
    sum += static_cast<unsigned long>(copy[i % reference.size()]);
    // Without this barrier the compiler could merge or drop the repeated copies of unchanged
    // bytes.
    __asm__ __volatile__("" : : "r"(copy.data()) : "memory");
  }
  int64_t copyNs = NowNs() - t0;
  msg.reset();
  CHL7ParseConfig::GetInstance()->ClearMap();

  // Escaping: texts with no byte to escape, as stored values nearly always are.
  const std::string ascii = LongText("Sodium ion 141.3 mmol/L", 4096);
  const std::string utf8 = LongText("M\xc3\xbcller \xc3\x9cnal \xe6\x9d\x8e\xe5\x9b\x9b", 4096);
  const EscapeFigure escAscii = TimeEscape(ascii, CHL7MsgDeal::CharSet::Ascii, sum);
  const EscapeFigure escUtf8 = TimeEscape(utf8, CHL7MsgDeal::CharSet::Utf8, sum);

  std::printf("message: ORU^R01, %d rows, %zu bytes of text (check %lu)\n", kRows, textBytes, sum % 7);
  // Both times are totals over the same 2000 rounds, so their ratio needs no scaling, while the
  // byte total is divided back to one pass.
  std::printf("export: %.1f us, raw read of the %zu data bytes %.1f us, ratio %.1f\n",
              exportNs / 1000.0 / kExports, raw / kExports, rawNs / 1000.0 / kExports,
              static_cast<double>(exportNs) / static_cast<double>(rawNs));
  std::printf("write (measure + write): %.2f us, memcpy of the text %.3f us, ratio %.1f\n",
              writeNs / 1000.0 / kWrites, copyNs / 1000.0 / kWrites,
              static_cast<double>(writeNs) / static_cast<double>(copyNs > 0 ? copyNs : 1));
  std::printf("escape of a %zu-byte ASCII text: %.2f us, copy of it %.3f us, ratio %.2f\n", ascii.size(),
              escAscii.escapeNs / 1000.0, escAscii.copyNs / 1000.0, escAscii.escapeNs / escAscii.copyNs);
  std::printf("escape of a %zu-byte UTF-8 text: %.2f us, copy of it %.3f us, ratio %.2f\n", utf8.size(),
              escUtf8.escapeNs / 1000.0, escUtf8.copyNs / 1000.0, escUtf8.escapeNs / escUtf8.copyNs);
  std::printf("heap: built message %zu bytes, its text %zu bytes, ratio %.1f\n", heapMessage, reference.size(),
              static_cast<double>(heapMessage) / static_cast<double>(reference.size()));

  // Files go first, then directories from the deepest up, since rmdir removes only empty ones.
  for (const char* f : kFiles) std::remove((root + "/" + f).c_str());
  for (const char* sub : {"/home/quvo/HL7v24/rules", "/home/quvo/HL7v24/CodeSystem", "/home/quvo/HL7v24",
                          "/home/quvo", "/home"})
    ::rmdir((std::string(dir) + sub).c_str());
  ::rmdir(dir);
  return 0;
}
