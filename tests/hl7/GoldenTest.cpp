// The exact ER7 bytes of the result export over the shipped rule files, pinned
// against texts captured from a known-good build: patient and QC records of
// several row counts, empty and odd fields, separators inside values. Only the
// header's date/time and control id (fields 6 and 9) change from run to run;
// they are masked. Also pins a message set by position, error codes included.
// QUVO_GOLDEN_WRITE=1 rewrites the texts (after a deliberate format change).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "ExportReportHL7.h"
#include "HL7Item.h"
#include "HL7Msg.h"
#include "HL7Rules.h"
#include "Hl7TestUtil.h"
#include "TempRoot.h"

namespace {

std::string GoldenPath(const std::string& name) { return std::string(QUVO_HL7_GOLDEN_DIR) + "/" + name + ".er7"; }

// Header fields 6 (date and time) and 9 (control id) become "*"; segments are
// put on lines of their own so a failing diff is readable.
std::string Masked(const std::string& er7) {
  // Pieces are counted from 0 at the segment name, so in "MSH|^~\&|..." piece 1 is the encoding
  // characters, piece 6 is MSH-7 and piece 9 is MSH-10. The standard counts the first bar itself
  // as MSH-1, which is why the index here is one lower than the standard's number.
  std::string out;
  size_t start = 0;
  bool header = true;
  while (start < er7.size()) {
    size_t end = er7.find('\r', start);
    // The last segment may lack its closing '\r'; it then runs to the end of the text.
    if (end == std::string::npos) end = er7.size();
    std::string seg = er7.substr(start, end - start);
    if (header) {
      std::string masked;
      size_t p = 0;
      for (int index = 0; p != std::string::npos; ++index) {
        size_t bar = seg.find('|', p);
        std::string part = seg.substr(p, bar == std::string::npos ? std::string::npos : bar - p);
        masked += (index == 6 || index == 9) ? std::string("*") : part;
        // The last piece has no bar after it. Leaving before one is added keeps the count of bars
        // in the header as written, so a lost or extra empty trailing field still shows in the
        // comparison.
        if (bar == std::string::npos) break;
        masked += '|';
        p = bar + 1;
      }
      seg = masked;
      header = false;
    }
    out += seg;
    // The segment end is written as the two visible characters \r and then a real line break. A
    // final segment without its terminator gets the line break alone, so a missing '\r' at the end
    // differs from the golden text.
    out += end < er7.size() ? "\\r\n" : "\n";
    start = end + 1;
  }
  return out;
}

// In write mode the text is stored and nothing is compared, so the test passes whatever the export
// gave. In compare mode a golden file that cannot be opened is a failure, not a skip. Both streams
// are binary, so no line-end translation can hide or add a difference.
void CheckGolden(const std::string& name, const std::string& text) {
  const std::string path = GoldenPath(name);
  const char* write = std::getenv("QUVO_GOLDEN_WRITE");
  if (write && std::string(write) == "1") {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << path;
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), text) << name;
}

// The eleven texts go in by position. The callers here pass value type, "0" for measured or "1"
// for calculated, name, value, unit, range, flag, two status texts, time and operator.
void Row(SMeasureRow& row, int index, const std::string (&t)[11]) {
  row.index = index;
  for (int k = 0; k < 11; ++k) row.text[k] = t[k];
}

void Info(SMeasureData& d, int e, const std::string (&t)[7]) {
  for (int k = 0; k < 7; ++k) d.info[e][k] = t[k];
}

// Fills a patient record with measured rows first and calculated rows right after them in the same
// result array. With 3 measured and 2 calculated, rows 0 to 2 carry "0" and a "Pass" text, rows 3
// and 4 carry "1" and no status. Units are left empty on rows 0 and 3, and row 0 alone is flagged
// "H"; the "***" flag first appears at row 5, and row 35 gets "H" because 7 is tested before 5.
void Patient(SMeasureData& d, int measured, int calculated, int infos) {
  const std::string header[8] = {"0", "QUVO^q73", "20230705140309", "op1", "PAT-0042", "F", "S-000123", "Arterial"};
  // Just the first eight header texts are set; the others stay as the caller's reset left them.
  for (int i = 0; i < 8; ++i) d.header[i] = header[i];
  d.measure_count = measured;
  d.calculate_count = calculated;
  for (int r = 0; r < measured + calculated; ++r) {
    const std::string t[11] = {"ST", r < measured ? "0" : "1", "Param" + std::to_string(r),
                               std::to_string(100 + r) + ".25", r % 3 == 0 ? "" : "mmol/L", "135^148",
                               r % 7 == 0 ? "H" : (r % 5 == 0 ? "***" : ""), r < measured ? "Pass" : "",
                               r < measured ? "Pf" : "", "20230705140309", "op1"};
    Row(d.result[r], r, t);
  }
  d.info_count = infos;
  // Odd entries carry "C" and even ones an empty text, so both forms are in the golden file.
  for (int e = 0; e < infos; ++e) {
    const std::string t[7] = {"ST", "2", "Field" + std::to_string(e), "value " + std::to_string(e),
                              e % 2 ? "C" : "", "20230705140309", "op1"};
    Info(d, e, t);
  }
}

struct PatientCase {
  const char* name;
  int measured, calculated, infos;
};

class GoldenExport : public ::testing::TestWithParam<PatientCase> {};

TEST_P(GoldenExport, PatientRecordTextIsUnchanged) {
  quvo_test::TempRoot root(true);
  static SMeasureData d;
  // The static record is shared by every parameter case, so it is reset here before the next case
  // fills it; otherwise rows of a former case could stay behind.
  d = SMeasureData();
  Patient(d, GetParam().measured, GetParam().calculated, GetParam().infos);
  CheckGolden(GetParam().name, Masked(hl7_test::Export(d, false)));
}

// The number in each name is the sum of the three counts, as in 26 + 10 + 30 = 66. The names are
// also the golden file names, so renaming a case means renaming its file.
INSTANTIATE_TEST_SUITE_P(Rows, GoldenExport,
                         ::testing::Values(PatientCase{"patient-0", 0, 0, 0}, PatientCase{"patient-1", 1, 0, 0},
                                           PatientCase{"patient-9", 3, 2, 4},
                                           PatientCase{"patient-66", 26, 10, 30}));

// The parameterised cases register as Rows/GoldenExport, so these plain tests can use the bare
// suite name without mixing two fixtures in one suite.
TEST(GoldenExport, QcRecordTextIsUnchanged) {
  quvo_test::TempRoot root(true);
  static SMeasureData d;
  d = SMeasureData();
  d.header[0] = "1";
  d.header[2] = "20240102030405";
  d.header[3] = "qcop";
  d.header[8] = "LOT-77";
  d.header[9] = "Liquid QC";
  d.header[10] = "BGQc";
  d.header[11] = "L2";
  // Two of the values are not numbers, so the export of placeholder texts is pinned beside real
  // results.
  const char* values[4] = {"7.35", "---", "......", "12"};
  // The record's constructor leaves the counts alone: all three are set.
  d.measure_count = 4;
  d.calculate_count = 0;
  d.info_count = 0;
  for (int r = 0; r < 4; ++r) {
    const std::string t[11] = {"ST", "0", "QcParam" + std::to_string(r), values[r], "mmHg", "7.30^7.40", "", "",
                               r % 2 ? "Fail" : "Pass", "20240102030405", "qcop"};
    Row(d.result[r], r, t);
  }
  CheckGolden("qc-4", Masked(hl7_test::Export(d, true)));
}

// Empty names, separators and the escape character inside values (escaped;
// the reference ranges' "^" the store's own), a value longer than its field
// (refused), eight-bit text.
TEST(GoldenExport, OddAndEmptyFieldsTextIsUnchanged) {
  quvo_test::TempRoot root(true);
  static SMeasureData d;
  d = SMeasureData();
  d.header[0] = "0";
  // The doubled backslash is one character in the value, so this ID holds all five ER7 delimiters:
  // bar, tilde, caret, ampersand and backslash.
  d.header[4] = "ID|with~seps^and&amp\\esc";
  d.header[5] = "";
  d.header[7] = std::string(300, 'L');
  d.measure_count = 2;
  d.calculate_count = 1;
  const std::string r0[11] = {"ST", "0", "", "", "", "", "", "", "", "", ""};
  // The separators stand alone as whole values in some fields and inside longer ones in others.
  // The escape \xb5 ends before the "m" since that is no hex digit; a following letter from a to f
  // would be taken into the escape.
  const std::string r1[11] = {"ST", "0", "N^a&m~e", "1|2", "\xc2\xb5mol/L", "^", "&", "~", "\\", "2023", "\xe6\x97\xa5"};
  const std::string r2[11] = {"NM", "1", std::string(500, 'x'), "3", "u", "1^2^3^4", "H", "", "", "x", "y"};
  Row(d.result[0], 0, r0);
  Row(d.result[1], 1, r1);
  Row(d.result[2], 2, r2);
  d.info_count = 2;
  // An entry with every text empty, next to one whose value holds carets and whose fifth text is
  // made of ampersands alone.
  const std::string e0[7] = {"", "", "", "", "", "", ""};
  const std::string e1[7] = {"CE", "2", "Type", "a^b^c", "&&", "", ""};
  Info(d, 0, e0);
  Info(d, 1, e1);
  CheckGolden("odd", Masked(hl7_test::Export(d, false)));
}

// A message set by position over the shipped rules: components and
// subcomponents with gaps, repetitions out of range, refused lengths; the
// code of every set is part of the pinned text.
TEST(GoldenExport, MessageSetByPositionIsUnchanged) {
  quvo_test::TempRoot root(true);
  ASSERT_TRUE(HL7Init());
  CHL7Msg* msg = CHL7MsgFactory::GetInstance()->CreateHL7Msg(const_cast<char*>("ORU^R01"));
  ASSERT_NE(msg, nullptr);
  std::string codes;
  int occurrence = 1;
  CHL7Seg* obx = msg->GetSegByTag(msg->GetSegMap(), "OBX", occurrence);
  ASSERT_NE(obx, nullptr);
  CHL7Seg* group = nullptr;
  // Both ancestors are checked first because the next line goes through them to reach the
  // repeatable group.
  ASSERT_TRUE(obx->GetParent() && obx->GetParent()->GetParent());
  // The group to repeat comes back through the pointer argument. The lookups of the second and
  // third OBX below depend on this repetition.
  if (obx->GetParent()->GetParent()->CanInsertRepeateSeg(group) && group) group->InsertRepeatedSeg(2);
  int pidOccurrence = 1;
  CHL7Seg* pid = msg->GetSegByTag(msg->GetSegMap(), "PID", pidOccurrence);
  ASSERT_NE(pid, nullptr);
  // The table below keeps just the pointer from c_str(), so this string has to outlive the loop
  // over it.
  const std::string longText(400, 'z');
  struct Set {
    unsigned long fld, rep, comp, sub;
    const char* text;
  };
  // Field 3 skips from component 1 to 4 to leave a gap, field 5 is given a second repetition, and
  // component 99, field 0 and field 200 probe positions at or past the edges. What each call
  // answers is not judged here but pinned through its code.
  const Set sets[] = {{3, 1, 1, 1, "id"},    {3, 1, 4, 1, "auth"},  {3, 1, 4, 2, "sub2"}, {3, 1, 5, 1, ""},
                      {5, 1, 1, 1, "Fam"},   {5, 1, 3, 1, "Mid"},   {5, 2, 1, 1, "rep2"}, {5, 1, 99, 1, "x"},
                      {7, 1, 1, 1, "19800101"}, {7, 1, 1, 2, "bad"}, {8, 1, 1, 1, "M"},    {0, 1, 1, 1, "zero"},
                      {200, 1, 1, 1, "over"}, {11, 1, 1, 1, "Street"}, {11, 1, 1, 3, "s3"}, {30, 1, 1, 1, "Y"},
                      {2, 1, 1, 1, longText.c_str()}};
  // Codes are joined in table order, so moving or adding an entry changes the golden text even if
  // the message stays the same.
  for (const Set& s : sets) codes += std::to_string(pid->SetSegString(s.fld, s.rep, s.comp, s.sub, s.text)) + " ";
  // The occurrence is set again before each lookup, so nothing relies on what the call leaves in
  // it.
  occurrence = 2;
  CHL7Seg* obx2 = msg->GetSegByTag(msg->GetSegMap(), "OBX", occurrence);
  ASSERT_NE(obx2, nullptr);
  codes += std::to_string(obx2->SetSegString(3, 1, 1, 1, "code")) + " ";
  codes += std::to_string(obx2->SetSegString(3, 1, 3, 1, "sys")) + " ";
  codes += std::to_string(obx2->SetSegString(5, 1, 1, 1, "v^w")) + " ";
  codes += std::to_string(obx2->SetSegString(16, 1, 1, 1, "op")) + " ";
  // Subcomponents 1 and 3 of component 14 are set and 2 is left out, so the empty place between
  // them has to show in the text.
  codes += std::to_string(obx2->SetSegString(16, 1, 14, 1, "hd1")) + " ";
  codes += std::to_string(obx2->SetSegString(16, 1, 14, 3, "hd3")) + " ";
  codes += std::to_string(obx2->SetSegEncodeValue(11, 1, 1, 1, CTagValue::ms_TAG_HL7_PROCESS_PRODUCT)) + " ";
  std::string back;
  // The string is taken by reference and read after the inner sum is built, so the text added is
  // the one this call has just left. It is not cleared between reads, so what an unsuccessful read
  // leaves in it is pinned too.
  codes += std::to_string(pid->GetSegString(5, 1, 3, 1, back)) + "=" + back + " ";
  codes += std::to_string(pid->GetSegString(9, 1, 2, 1, back)) + "=" + back + " ";
  codes += std::to_string(obx2->GetSegString(16, 1, 14, 3, back)) + "=" + back + " ";
  codes += std::to_string(obx2->GetSegString(16, 1, 14, 9, back)) + " ";
  occurrence = 3;
  CHL7Seg* obx3 = msg->GetSegByTag(msg->GetSegMap(), "OBX", occurrence);
  ASSERT_NE(obx3, nullptr);
  codes += std::to_string(obx3->SetSegString(1, 1, 1, 1, "3")) + "\n";
  // The measure is taken after the last set; any change after it would make the length stale for
  // the write below.
  const unsigned long length = msg->GetHL7MsgOriginalLength();
  std::string text(length + 1, '\0');
  char* cursor = &text[0];
  msg->EncoderHL7OriginalMsg(cursor);
  EXPECT_EQ(static_cast<unsigned long>(cursor - text.data()), length);
  text.resize(length);
  // A second write gives the same text.
  std::string again(length + 1, '\0');
  // The writer moved the cursor to the end of the first text, so it has to be pointed at the new
  // buffer before the second write.
  cursor = &again[0];
  msg->EncoderHL7OriginalMsg(cursor);
  again.resize(length);
  EXPECT_EQ(again, text);
  delete msg;
  // The rule configuration is one shared instance, so it is emptied here to keep these rules out
  // of later tests.
  CHL7ParseConfig::GetInstance()->ClearMap();
  // Masking is applied to the message alone, because it takes the first segment it meets as the
  // header and the line of codes is not one.
  CheckGolden("by-position", codes + Masked(text));
}

}  // namespace
