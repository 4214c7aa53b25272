// The item interface, the message record and the two messages built from them,
// each ER7 text read back by python3-hl7.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "HL7ErrorCode.h"
#include "HL7Item.h"
#include "HL7Msg.h"
#include "HL7Rules.h"
#include "POCTHL7Message.h"
#include "Spawn.h"
#include "Er7Fields.h"
#include "TempRoot.h"

namespace {

using Segments = quvo_test::Er7Segments;


// Field n (standard numbering) of a parsed segment; empty past its end.
std::string F(const std::pair<std::string, std::vector<std::string>>& seg, size_t n) {
  // Testing for 0 first matters because n is unsigned and n - 1 would wrap round to a huge index.
  return n >= 1 && n <= seg.second.size() ? seg.second[n - 1] : std::string();
}

// A null buffer asks for the length and a second call writes the text. Results from
// ms_ERROR_HL7_INIT upwards are error codes, so they must not be used as a buffer size. The
// writing call also releases the rules, so HL7Init has to run again before the next Encode.
std::string Encode() {
  const unsigned long length = EncodeHL7Mes(nullptr, 0);
  EXPECT_LT(length, CErrorCode::ms_ERROR_HL7_INIT);
  if (length >= CErrorCode::ms_ERROR_HL7_INIT) return std::string();
  std::vector<char> buffer(length + 1, '\0');
  EXPECT_EQ(EncodeHL7Mes(buffer.data(), 0), length);
  return std::string(buffer.data());
}

// Runs first: nothing has made the item record yet.
TEST(HL7Items, NoRecordBeforeTheFirstItem) {
  // The record is global and lasts for the whole process, so this check holds only while no
  // earlier test has stored an item; running the tests in another order breaks it.
  ASSERT_EQ(g_POCTExamInfo, nullptr);
  EXPECT_EQ(InitOBXItemNum(3), -1);
  EXPECT_EQ(SetOBXItemValueContent(0, 0x500001, "0"), 0u);
  // The buffer starts as "x" so that the check after the call proves an empty string was written
  // and not merely that the buffer was left alone.
  char buf[8] = "x";
  EXPECT_EQ(GetItemValueContent(0x100020, buf), 0u);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(EncodeHL7Mes(nullptr, 0), CErrorCode::ms_ERROR_HL7_INIT);
  // A null text stores nothing but makes the record.
  EXPECT_EQ(SetItemValueContent(0x300003, nullptr), 0u);
  // The same call gave -1 above; it works now because the null store has made the record.
  EXPECT_EQ(InitOBXItemNum(3), 0);
}

TEST(HL7Items, RowsOutsideTheTableAndUnknownIdsAreIgnored) {
  ASSERT_EQ(InitOBXItemNum(3), 0);
  // The answer is the item's id even for rows 3 and -1 of a three-row table, so the return value
  // does not tell whether anything was stored. The checks on the rows do.
  EXPECT_EQ(SetOBXItemValueContent(3, 0x500005, "a"), 0x500005u);
  EXPECT_EQ(SetOBXItemValueContent(-1, 0x500005, "b"), 0x500005u);
  EXPECT_EQ(SetOBXItemValueContent(2, 0x500005, "c"), 0x500005u);
  // These two ids belong to no text of the row. They too are answered with the id, and row 1 stays
  // empty.
  EXPECT_EQ(SetOBXItemValueContent(1, 0x50000d, "d"), 0x50000du);
  EXPECT_EQ(SetOBXItemValueContent(1, 0x500000, "d"), 0x500000u);
  ASSERT_EQ(g_POCTExamInfo->m_OBXRows.size(), 3u);
  // Id 0x500005 lands in text[4]: the low part of the id counts from 1, the array from 0.
  EXPECT_EQ(g_POCTExamInfo->m_OBXRows[2].text[4], "c");
  for (int r = 0; r < 2; ++r)
    for (const std::string& t : g_POCTExamInfo->m_OBXRows[r].text) EXPECT_EQ(t, "");
  // Zero rows is a valid size and empties the table, so the store to row 0 that follows has
  // nowhere to go.
  EXPECT_EQ(InitOBXItemNum(0), 0);
  SetOBXItemValueContent(0, 0x500005, "e");
  EXPECT_TRUE(g_POCTExamInfo->m_OBXRows.empty());
  EXPECT_EQ(SetItemValueContent(0x300030, "x"), 0x300030u);
  EXPECT_EQ(GetItemValueContent(0x300030, nullptr), 0u);
}

TEST(HL7Items, AcknowledgementCodeReadLikeStrtolAndNeverReadBack) {
  // Leading blanks and a sign are accepted, digits are read up to the first other character, and
  // text without digits gives 0. So "12abc" is 12 and "+7x" is 7.
  const std::pair<const char*, int> cases[] = {{"12abc", 12}, {"", 0}, {"abc", 0}, {"  -3", -3}, {"+7x", 7}};
  for (const auto& c : cases) {
    SetItemValueContent(0x300004, c.first);
    EXPECT_EQ(g_POCTExamInfo->m_iAckCode, c.second) << c.first;
    char buf[8] = "x";
    // The code is kept as a number, and reading its id gives an empty text and length 0 whatever
    // was stored.
    EXPECT_EQ(GetItemValueContent(0x300004, buf), 0u);
    EXPECT_STREQ(buf, "");
  }
  SetItemValueContent(0x300006, "S-9");
  // With a null buffer the call only reports the length, here the 3 characters of "S-9".
  EXPECT_EQ(GetItemValueContent(0x300006, nullptr), 3u);
}

TEST(HL7Items, FreshRecordHandsOnItsDefaults) {
  CPOCTHL7Message record;
  // SetInfo hands the members of the record over to the global items, which are what the encoder
  // and the checks below read.
  record.SetInfo();
  auto item = [](unsigned long id) { return g_POCTExamInfo->GetItem(id); };
  EXPECT_EQ(item(0x300040), "QUVO");
  EXPECT_EQ(item(0x300042), "q73");
  EXPECT_EQ(item(0x300041), "LIS");
  EXPECT_EQ(g_POCTExamInfo->m_iAckCode, 0);
  for (unsigned long id : {0x300003ul, 0x300043ul, 0x300044ul, 0x300045ul, 0x300046ul, 0x100010ul, 0x100020ul,
                           0x100040ul, 0x300006ul, 0x300007ul, 0x300008ul, 0x300009ul, 0x30000aul, 0x30000bul,
                           0x30000cul, 0x30000dul, 0x30000eul, 0x300061ul})
    EXPECT_EQ(item(id), "") << std::hex << id;
  // ClearInfo empties the observation row only.
  record.m_Info.SetQCName("Control");
  record.m_Info.SetOBXObserveValue("7.4");
  // The result test calls this before each row, so header values such as the QC name have to
  // survive it.
  record.m_Info.ClearInfo();
  EXPECT_EQ(record.m_Info.GetQCName(), "Control");
  EXPECT_EQ(record.m_Info.GetOBXObserveValue(), "");
  record.m_Info.AckCode = -1;
  record.SetInfo();
  EXPECT_EQ(item(0x30000c), "Control");
  EXPECT_EQ(g_POCTExamInfo->m_iAckCode, -1);
  // GetInfo leaves the record as the items hold it.
  record.GetInfo();
  EXPECT_EQ(record.m_Info.SendProgram, "QUVO");
  EXPECT_EQ(record.m_Info.AckCode, -1);
}

// The expected third OBR field is the QC name when there is one and the sample ID otherwise. The
// second case sets both, "S-1" and "Control", and expects "Control".
struct OruCase {
  int rows;
  std::string sampleId, qcName, expectObr3;
};

TEST(HL7Items, ResultMessageRowsAndOrderReadBack) {
  quvo_test::TempRoot root(true);
  const OruCase cases[] = {{0, "S-1", "", "S-1"}, {1, "S-1", "Control", "Control"}, {3, "", "CalVer", "CalVer"}};
  for (const OruCase& c : cases) {
    // Needed in every round, because the writing call in Encode releases the rules.
    ASSERT_TRUE(HL7Init());
    CPOCTHL7Message record;
    CPOCTHL7SampleInfo& i = record.m_Info;
    i.MsgType = "ORU^R01";
    i.SendDevice = "q73^Q7-1";
    i.PatientID = "PAT-7";
    i.SetSex("F");
    i.SetUniqueService("QUVO^q73");
    i.SetExamDate("20230705140309");
    i.SetOprID("op1");
    i.SetSampleID(c.sampleId);
    i.SetSampleType("Arterial");
    i.SetQCLevel(c.qcName.empty() ? "" : "2");
    i.SetQCName(c.qcName);
    i.SetQCType(c.qcName.empty() ? "" : "BGQc");
    i.SetQCLotNum(c.qcName.empty() ? "" : "L42");
    // Header values are handed over once, then the row count is set, and only then are the rows
    // stored, since a row outside the table is dropped.
    record.SetInfo();
    ASSERT_EQ(record.InitOBXnum(c.rows), 0);
    for (int r = 0; r < c.rows; ++r) {
      // The same members serve every row, so they are emptied before the next one is filled and
      // copied out by SetOBXInfo.
      i.ClearInfo();
      i.SetOBXIndex(std::to_string(r));
      i.SetOBXValueType("NM");
      i.SetOBXObservationIdentify("0");
      i.SetOBXObserveName("pH" + std::to_string(r));
      // Row 1 has an empty value, to show that it stays an empty field and neither shifts the
      // later ones nor drops the row.
      i.SetOBXObserveValue(r == 1 ? "" : "7.4" + std::to_string(r));
      i.SetOBXObserveUnit("u");
      i.SetOBXObserveRange("7.35^7.45");
      i.SetOBXObserveFlag("N");
      i.SetOBXCaliResult("cal");
      i.SetOBXQCStatus(r == 2 ? "Pass" : "");
      i.SetOBXObserveDate("20230705140309");
      i.SetOBXOprID("op1");
      record.SetOBXInfo(r);
    }
    const Segments segs = quvo_test::ReadWithPythonHl7(root, Encode());
    ASSERT_GE(segs.size(), 4u) << c.rows;
    EXPECT_EQ(F(segs[0], 9), "ORU^R01");
    EXPECT_EQ(F(segs[0], 4), "q73^Q7-1");
    EXPECT_EQ(F(segs[0], 12), "2.4");
    EXPECT_EQ(F(segs[1], 3), "PAT-7");
    EXPECT_EQ(F(segs[1], 5), "");
    EXPECT_EQ(F(segs[1], 8), "F");
    EXPECT_EQ(F(segs[2], 2), c.qcName.empty() ? "" : "2");
    EXPECT_EQ(F(segs[2], 3), c.expectObr3);
    EXPECT_EQ(F(segs[2], 4), "QUVO^q73");
    EXPECT_EQ(F(segs[2], 7), "20230705140309");
    EXPECT_EQ(F(segs[2], 13), c.qcName.empty() ? "" : "BGQc");
    EXPECT_EQ(F(segs[2], 14), c.qcName.empty() ? "" : "L42");
    EXPECT_EQ(F(segs[2], 15), "Arterial");
    EXPECT_EQ(F(segs[2], 16), "op1");
    // A result without rows still carries one blank OBX, so 0 rows and 1 row both give four
    // segments: MSH, PID, OBR and OBX. Three rows give six.
    const size_t obx = c.rows == 0 ? 1 : static_cast<size_t>(c.rows);
    ASSERT_EQ(segs.size(), 3 + obx);
    if (c.rows == 0) {
      EXPECT_EQ(F(segs[3], 1), "");
    }
    for (int r = 0; r < c.rows; ++r) {
      const auto& s = segs[3 + r];
      EXPECT_EQ(s.first, "OBX");
      EXPECT_EQ(F(s, 1), std::to_string(r));
      EXPECT_EQ(F(s, 2), "NM");
      EXPECT_EQ(F(s, 3), "0");
      EXPECT_EQ(F(s, 4), "pH" + std::to_string(r));
      EXPECT_EQ(F(s, 5), r == 1 ? "" : "7.4" + std::to_string(r));
      EXPECT_EQ(F(s, 6), "u");
      EXPECT_EQ(F(s, 7), "7.35^7.45");
      EXPECT_EQ(F(s, 8), "N");
      // One field serves two texts: the QC status wins when present, otherwise the calibration
      // result is used. Row 2 has both "Pass" and "cal" and shows "Pass".
      EXPECT_EQ(F(s, 13), r == 2 ? "Pass" : "cal");
      EXPECT_EQ(F(s, 14), "20230705140309");
      EXPECT_EQ(F(s, 16), "op1");
    }
  }
}

TEST(HL7Items, OtherTypesGiveZeroAndABufferCallReleasesTheRules) {
  quvo_test::TempRoot root(true);
  ASSERT_TRUE(HL7Init());
  char buffer[4096] = {0};
  // The type is matched exactly: a trailing blank, lower case or another message type gives length
  // 0, which is not an error code.
  for (const char* type : {"ORU^R01 ", "oru^r01", "ADT^A01"}) {
    SetItemValueContent(0x300003, type);
    EXPECT_EQ(EncodeHL7Mes(nullptr, 0), 0u) << type;
  }
  SetItemValueContent(0x300003, "ORU^R01");
  // A nonzero second argument picks the XML form, which gives length 0.
  EXPECT_EQ(EncodeHL7Mes(nullptr, 1), 0u);
  // Measuring can be repeated, since a call without a buffer keeps the rules loaded.
  const unsigned long a = EncodeHL7Mes(nullptr, 0), b = EncodeHL7Mes(nullptr, 0);
  EXPECT_EQ(a, b);
  // Any call with a buffer releases the rules, even this one that writes no text; the next call
  // finds none and returns the init error.
  EXPECT_EQ(EncodeHL7Mes(buffer, 1), 0u);
  EXPECT_EQ(buffer[0], '\0') << "the XML form writes nothing";
  EXPECT_EQ(EncodeHL7Mes(buffer, 0), CErrorCode::ms_ERROR_HL7_INIT) << "rules released by the buffer call";
  ASSERT_TRUE(HL7Init());
  // The items outlive the rules, so after a new HL7Init the same record gives the length measured
  // before.
  EXPECT_EQ(EncodeHL7Mes(buffer, 0), a);
  EXPECT_EQ(EncodeHL7Mes(buffer, 0), CErrorCode::ms_ERROR_HL7_INIT);
  // The init errors came back as return values; the separate error code is still 0.
  EXPECT_EQ(GetErrorCode(), 0u);
}

TEST(HL7Items, FacilityReachesALaterAcknowledgement) {
  quvo_test::TempRoot root(true);
  ASSERT_TRUE(HL7Init());
  SetItemValueContent(0x300042, "q73^FAC-9");
  char buf[32];
  // Nine is the length of "q73^FAC-9", counted without the closing NUL.
  EXPECT_EQ(GetItemValueContent(0x300042, buf), 9u);
  EXPECT_STREQ(buf, "q73^FAC-9");
  SetItemValueContent(0x300003, "ACK");
  // The code travels as the decimal text of a tag number, and the encoder turns it into "AA" in
  // MSA-1.
  SetItemValueContent(0x300004, std::to_string(CTagValue::ms_TAG_HL7_ACK_CODE_AA).c_str());
  SetItemValueContent(0x300061, "CTL5");
  const Segments segs = quvo_test::ReadWithPythonHl7(root, Encode());
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(F(segs[0], 4), "q73^FAC-9");
  // Only the first three characters are compared, so whatever follows the message type in this
  // field is left open.
  EXPECT_EQ(F(segs[0], 9).substr(0, 3), "ACK");
  EXPECT_EQ(segs[1].first, "MSA");
  EXPECT_EQ(F(segs[1], 1), "AA");
  EXPECT_EQ(F(segs[1], 2), "CTL5");
}

// The acknowledgement carries the control ID it was given as a text, however
// received: escaped in MSA-2, one segment, read back as given.
TEST(HL7Items, AcknowledgedControlIdStaysInsideItsField) {
  quvo_test::TempRoot root(true);
  ASSERT_TRUE(HL7Init());
  SetItemValueContent(0x300042, "q73^FAC-9");
  SetItemValueContent(0x300003, "ACK");
  SetItemValueContent(0x300004, std::to_string(CTagValue::ms_TAG_HL7_ACK_CODE_AA).c_str());
  // Unescaped, the bar would start a new field and the '\r' a new segment named ERR, so the
  // segment count of 2 is part of the check.
  SetItemValueContent(0x300061, "C|1\rERR|x");
  const Segments segs = quvo_test::ReadWithPythonHl7(root, Encode(), true);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[1].first, "MSA");
  EXPECT_EQ(F(segs[1], 2), "C|1\rERR|x");
  // The item record is global, so the odd control ID is removed before other tests use it.
  SetItemValueContent(0x300061, "");
}

// The text less its header date and time, which moves with the clock.
std::string WithoutHeaderTime(std::string text) {
  size_t at = 0;
  // The sixth bar stands right before the date and time, as "MSH" and the encoding characters take
  // the first two pieces. Searching from at + 1 starts at index 1, which is inside "MSH" and so
  // skips no bar.
  for (int bars = 0; bars < 6 && at != std::string::npos; ++bars) at = text.find('|', at + 1);
  if (at == std::string::npos) return text;
  const size_t end = text.find('|', at + 1);
  // Both bars stay, so the field is emptied and the later ones keep their positions.
  return text.erase(at + 1, end - at - 1);
}

// Brings the message type, item 0x300044, the row count and the row values back to a known state,
// so a change made by one case does not reach the next.
void SetSmallResult() {
  SetItemValueContent(0x300003, "ORU^R01");
  SetItemValueContent(0x300044, "CTL-1");
  SetItemValueContent(0x300006, "S-1");
  InitOBXItemNum(2);
  for (int r = 0; r < 2; ++r) {
    SetOBXItemValueContent(r, 0x500001, std::to_string(r).c_str());
    SetOBXItemValueContent(r, 0x500005, "7.41");
  }
}

// The writing call hands out the text the measuring call built only while
// nothing it was built from has changed; every change between the two calls
// gives the text a fresh build gives.
TEST(HL7Items, AChangeBetweenMeasureAndWriteReachesTheWrittenText) {
  quvo_test::TempRoot root(true);
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so each change works through
    // the global record or the shared rules.
    void (*change)();
  };
  const Case cases[] = {
      {"row value", [] { SetOBXItemValueContent(1, 0x500005, "7.4123456"); }},
      {"row count", [] { InitOBXItemNum(3); }},
      {"header setting", [] { SetItemValueContent(0x300044, "CTL-22"); }},
      {"record member", [] { g_POCTExamInfo->m_strSampleID = "S-99"; }},
      {"message type", [] { SetItemValueContent(0x300003, "ACK"); }},
      {"rules read again", [] { ASSERT_TRUE(HL7Init()); }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(HL7Init());
    SetSmallResult();
    // This call builds the text that the writing call might reuse; without it the case would test
    // nothing but a fresh build.
    const unsigned long measured = EncodeHL7Mes(nullptr, 0);
    ASSERT_LT(measured, CErrorCode::ms_ERROR_HL7_INIT) << c.what;
    c.change();
    // The buffer is far larger than the measure because a change may lengthen the text:
    // "7.4123456" is five characters longer than "7.41".
    std::vector<char> written(8192, '\0');
    const unsigned long length = EncodeHL7Mes(written.data(), 0);
    ASSERT_LT(length, written.size()) << c.what;
    // The write has released the rules, so they are loaded again before the fresh build used for
    // comparison.
    ASSERT_TRUE(HL7Init());
    const std::string fresh = Encode();
    EXPECT_EQ(length, fresh.size()) << c.what;
    EXPECT_EQ(WithoutHeaderTime(std::string(written.data(), length)), WithoutHeaderTime(fresh)) << c.what;
  }
  // Rules released between the two calls: no message, as a build would find.
  ASSERT_TRUE(HL7Init());
  SetSmallResult();
  ASSERT_LT(EncodeHL7Mes(nullptr, 0), CErrorCode::ms_ERROR_HL7_INIT);
  // The text from the measuring call must not be handed out once its rules are gone, even though
  // no item has changed.
  CHL7ParseConfig::GetInstance()->ClearMap();
  std::vector<char> written(8192, '\0');
  EXPECT_EQ(EncodeHL7Mes(written.data(), 0), CErrorCode::ms_ERROR_HL7_INIT);
  // The buffer was zeroed, so a NUL in front shows that no text was written along with the error.
  EXPECT_EQ(written[0], '\0');
}

}  // namespace
