// Reading received ER7 text into trees built from the rules, field by field and
// whole messages (by names and in grammar order), and the XML form of both.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "HL7Field.h"
#include "HL7Msg.h"
#include "HL7Rules.h"
#include "HL7Table.h"
#include "HostClock.h"
#include "Hl7TestUtil.h"
#include "TempRoot.h"

using hl7_test::Encode;
using hl7_test::RenderMsg;

namespace {

// Short names for the two results checked most often here; the other error codes are spelled out
// where a test expects them.
const unsigned long OK = CErrorCode::ms_RETURN_NO_ERROR;
const unsigned long INCOMPLETE = CErrorCode::ms_ERROR_HL7_PARSE_NO_COMPLETE;

// ------------------------------------------------------------- field level

const char* kTypes =
    "0 - ST a\n0 - ST b\nTWO\n"
    "0 - ST first\n0 - ST second\n0 - ST third\nXX3\n"
    "0 - XX3 inner\n0 - ST plain\nHAS\n";

// One-based field positions inside DEC, in the order of the rows of kSegs below. Moving or
// inserting a row there means changing this list too, or Rule() hands out the rule of a different
// field.
enum { F_TWO = 1, F_XX3, F_REP, F_HAS, F_ST, F_REP3 };

// The rows describe the fields of the segment whose name closes them. The Y or N column says
// whether a field may repeat, so only rows 3 and 6 (F_REP and F_REP3) accept "~".
const char* kSegs =
    "20 TWO O N - two parts\n"
    "20 XX3 O N - three parts\n"
    "20 ST O Y - repeatable text\n"
    "40 HAS O N - component with subcomponents\n"
    "10 ST O N - plain text\n"
    "60 XX3 O Y - repeatable three parts\n"
    "DEC\n";

// The rules sit in a process-wide singleton, so they are loaded once for the suite and each test
// builds its own fields or segments from them. A test that changed the rules would change them for
// the tests after it.
class FieldDecodeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CHL7ParseConfig* cfg = CHL7ParseConfig::GetInstance();
    // Rules left by an earlier suite would otherwise be mixed with the ones loaded next.
    cfg->ClearMap();
    hl7_test::LoadRules(*cfg, kTypes, kSegs, "DEC:DEC \n");
  }
  static void TearDownTestSuite() { CHL7ParseConfig::GetInstance()->ClearMap(); }
  static CHL7FieldRule* Rule(unsigned long position) {
    return CHL7ParseConfig::GetInstance()->GetSegRule("DEC")->GetFieldRule(position);
  }
};

struct Read {
  unsigned long code;
  long cursorAt;  // offset of the cursor after reading, in "|<value>\r"
  unsigned long left;
};

// Reads value as one field position ended by the segment's carriage return.
Read DecodeField(CHL7RepField& field, const std::string& value) {
  // The text copies what a field sees inside a segment: its own separator in front and the
  // carriage return behind. For "a^b" that is "|a^b\r", five bytes, with the cursor at offset 0
  // and segEnd at offset 4.
  std::string text = "|" + value + "\r";
  char* cursor = &text[0];
  char* segEnd = &text[text.size() - 1];
  // The count includes the carriage return, so a field read to the segment's end leaves 1, not 0.
  unsigned long left = text.size();
  unsigned long code = field.DecodeHL7RepMsg(cursor, segEnd, left);
  // The text dies with this call, so the cursor goes back as an offset and not as a pointer.
  return {code, static_cast<long>(cursor - text.data()), left};
}

std::string Value(CHL7RepField& f, unsigned long rep, unsigned long comp, unsigned long sub = 1) {
  std::string out = "<none>";
  CHL7SubCom* s = f.GetSubComp(rep, comp, sub);
  if (s) s->GetStringData(out);
  return out;
}

// One row of the field table. Positions not listed in expected are not checked: "repeated
// composite" says nothing about 2:2:1, for example.
struct Case {
  const char* what;
  unsigned long position;
  const char* preset;  // "rep:comp:sub=value" set before reading, or null
  const char* text;
  unsigned long code;
  long cursorAt;  // -1: at the segment's end
  std::vector<std::pair<std::string, std::string>> expected;  // "rep:comp:sub" -> value
};

TEST_F(FieldDecodeTest, FieldTable) {
  // Two rows use a preset to show that empty components are not all treated alike. "a^^c" leaves
  // the preset "keep" in component 2, while the leading separator of "^b" wipes the preset "old"
  // from component 1.
  const std::vector<Case> cases = {
      {"components", F_TWO, nullptr, "a^b", OK, -1, {{"1:1:1", "a"}, {"1:2:1", "b"}}},
      {"empty middle component keeps its value", F_XX3, "1:2:1=keep", "a^^c", OK, -1,
       {{"1:1:1", "a"}, {"1:2:1", "keep"}, {"1:3:1", "c"}}},
      {"leading separator empties component 1", F_XX3, "1:1:1=old", "^b", OK, -1,
       {{"1:1:1", ""}, {"1:2:1", "b"}, {"1:3:1", ""}}},
      {"repetition added as a copy", F_REP, nullptr, "a~b", OK, -1, {{"1:1:1", "a"}, {"2:1:1", "b"}}},
      {"three repetitions, one empty", F_REP, nullptr, "a~~c", OK, -1,
       {{"1:1:1", "a"}, {"2:1:1", ""}, {"3:1:1", "c"}}},
      {"more components than the type", F_TWO, nullptr, "a^b^c^d", OK, -1,
       {{"1:1:1", "a"}, {"1:2:1", "b"}, {"1:3:1", "c"}, {"1:4:1", "d"}}},
      {"subcomponents with an empty one", F_HAS, nullptr, "x&&z^p", OK, -1,
       {{"1:1:1", "x"}, {"1:1:2", ""}, {"1:1:3", "z"}, {"1:2:1", "p"}}},
      {"plain value", F_ST, nullptr, "hello", OK, -1, {{"1:1:1", "hello"}}},
      {"tilde cuts a field that does not repeat", F_ST, nullptr, "a~b", OK, 2, {{"1:1:1", "a"}}},
      {"repeated composite", F_REP3, nullptr, "a^b~c^^e", OK, -1,
       {{"1:1:1", "a"}, {"1:2:1", "b"}, {"2:1:1", "c"}, {"2:3:1", "e"}}},
      {"no escapes", F_ST, nullptr, "\\F\\x", OK, -1, {{"1:1:1", "\\F\\x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new field for each row, because reading adds repetitions and components to the tree and
    // these would leak into the next row.
    CHL7RepField field(Rule(c.position));
    if (c.preset) {
      unsigned long rep, comp, sub;
      char value[32];
      // The width 31 leaves room for the terminator in value[32]. %s stops at white space, so a
      // preset value can't contain blanks.
      ASSERT_EQ(std::sscanf(c.preset, "%lu:%lu:%lu=%31s", &rep, &comp, &sub, value), 4);
      ASSERT_EQ(field.GetSubComp(rep, comp, sub) != nullptr, true);
      field.GetSubComp(rep, comp, sub)->SetStringData(value);
    }
    Read r = DecodeField(field, c.text);
    EXPECT_EQ(r.code, c.code);
    // Offset of the carriage return: the value's length plus one for the leading separator. "a^b"
    // gives 4.
    long end = static_cast<long>(std::string(c.text).size()) + 1;
    EXPECT_EQ(r.cursorAt, c.cursorAt < 0 ? end : c.cursorAt);
    // The whole text is end + 1 bytes long. For "a~b" in a field that does not repeat, end is 4
    // and the cursor stops at 2, on the "~", so 3 bytes are left: "~b\r".
    EXPECT_EQ(r.left, static_cast<unsigned long>(end + 1 - r.cursorAt)) << "bytes left follow the cursor";
    for (auto& e : c.expected) {
      unsigned long rep, comp, sub;
      std::sscanf(e.first.c_str(), "%lu:%lu:%lu", &rep, &comp, &sub);
      EXPECT_EQ(Value(field, rep, comp, sub), e.second) << e.first;
    }
  }
}

// An empty field moves the cursor past its own separator and no further. In "||x\r" it goes from
// offset 0 to 1, where the next field's separator stands, and left falls from 4 to 3.
TEST_F(FieldDecodeTest, EmptyFieldKeepsTreeAndCursor) {
  CHL7RepField field(Rule(F_XX3));
  field.SetRepFldString(1, 2, 1, "kept");
  std::string text = "||x\r";
  char* cursor = &text[0];
  unsigned long left = text.size();
  EXPECT_EQ(field.DecodeHL7RepMsg(cursor, &text[3], left), OK);
  EXPECT_EQ(cursor, &text[1]);
  EXPECT_EQ(left, 3u);
  EXPECT_EQ(Value(field, 1, 2), "kept");
  // Not on a "|": nothing read.
  char* at = &text[2];
  // The cursor stands on "x" here. A refused read must leave it in place.
  EXPECT_EQ(field.DecodeHL7RepMsg(at, &text[3], left), INCOMPLETE);
  EXPECT_EQ(at, &text[2]);
}

// The two insert calls count differently: InsertCompFact takes a number of single components,
// InsertComp a number of whole sets of the type's components.
TEST_F(FieldDecodeTest, AppendingComponents) {
  CHL7Field field(Rule(F_TWO));
  ASSERT_EQ(field.GetCompNum(), 2u);
  field.SetFldString(1, 1, "x");
  field.SetFldString(2, 1, "y");
  // q whole sets, then r: 5 over 2 components = two sets and one more.
  EXPECT_EQ(field.InsertCompFact(5), OK);
  // 2 components already there plus 5 added.
  EXPECT_EQ(field.GetCompNum(), 7u);
  std::vector<std::string> values;
  for (unsigned long i = 1; i <= 7; ++i) {
    std::string v;
    field.GetFldString(i, 1, v);
    values.push_back(v);
  }
  // Added components carry the values of the first set, not blanks: positions 3, 5 and 7 repeat
  // "x", positions 4 and 6 repeat "y".
  EXPECT_EQ(values, (std::vector<std::string>{"x", "y", "x", "y", "x", "y", "x"}));
  // One set of the two-part type is two components, so 7 becomes 9.
  EXPECT_EQ(field.InsertComp(1), OK);
  EXPECT_EQ(field.GetCompNum(), 9u);
  CHL7Field plain(Rule(F_ST));
  // A plain text type has no component set to copy, and the field rule below does not allow
  // repetition, so both inserts are refused.
  EXPECT_EQ(plain.InsertCompFact(1), CErrorCode::ms_ERROR_HL7_UNKNOWN);
  CHL7RepField single(Rule(F_ST));
  EXPECT_EQ(single.InsertRepeatedFld(1), CErrorCode::ms_ERROR_HL7_UNKNOWN);
}

// A whole segment judged by where its cursor ends.
unsigned long DecodeSegment(const std::string& body, CHL7Seg*& seg, std::string name = "DEC") {
  // The new segment is handed out through seg and the caller must delete it; the tests wrap it in
  // a unique_ptr. The text is local, so later checks read what the tree itself has kept.
  seg = CHL7SegFactory::GetInstance()->CreateSegment(name);
  std::string text = body + "\r";
  char* cursor = &text[0];
  unsigned long left = text.size();
  return seg->DecodeHL7FldMsg(cursor, &text[text.size() - 1], left);
}

TEST_F(FieldDecodeTest, SegmentJudgedByItsEnd) {
  // A segment may stop early and its last separator is optional: even a bare "DEC" is complete. It
  // fails when something is still unread after the sixth field, when a field stops short of the
  // next separator, or when the name doesn't match.
  struct {
    const char* text;
    unsigned long code;
  } cases[] = {
      {"DEC|a^b|1^2^3|r1~r2|s&t|v|x^y~z|", OK},
      {"DEC|a^b|1^2^3|r1~r2|s&t|v|x^y~z", OK},
      {"DEC|a", OK},
      {"DEC", OK},
      {"DEC|||||v|", OK},
      {"DEC|a^b|1^2^3|r1~r2|s&t|v|x|extra|", INCOMPLETE},  // one field too many
      {"DEC|a|b|c|d|v~w|x|", INCOMPLETE},                 // "~" in a field that does not repeat
      {"DE", INCOMPLETE},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    CHL7Seg* raw = nullptr;
    EXPECT_EQ(DecodeSegment(c.text, raw), c.code);
    std::unique_ptr<CHL7Seg> seg(raw);
    // The parsed flag has to agree with the return code, so a segment that failed is not marked as
    // parsed.
    EXPECT_EQ(seg->IsSegParsed(), c.code == OK);
  }
  CHL7Seg* raw = nullptr;
  ASSERT_EQ(DecodeSegment("DEC|a^b|1^2^3|r1~r2|s&t|v|x^y~z|", raw), OK);
  std::unique_ptr<CHL7Seg> seg(raw);
  std::string out;
  // The arguments are field, repetition, component and subcomponent, all counted from one.
  seg->GetSegString(F_REP, 2, 1, 1, out);
  EXPECT_EQ(out, "r2");
  seg->GetSegString(F_REP3, 2, 1, 1, out);
  EXPECT_EQ(out, "z");
}

// Hostile texts: every read stays inside the segment and reports, never more.
TEST_F(FieldDecodeTest, HostileTextsStayInside) {
  // Long runs of each separator, a very long value, control and high bytes, and separators in odd
  // places. Some of these fit the rules and some don't.
  std::vector<std::string> texts = {
      "DEC|" + std::string(5000, '^'), "DEC|||" + std::string(3000, '~'), "DEC|a&&&&&&&&&&&&&&&&&&&",
      "DEC" + std::string(100, '|'), "DEC|" + std::string(70000, 'x'), "DEC|\n|\x01|\xff^\xfe",
      "DEC^|~|&", "DEC|~^&|~^&|~^&",
  };
  for (auto& t : texts) {
    std::string text = t + "\r";
    CHL7Seg* raw = nullptr;
    std::string name = "DEC";
    raw = CHL7SegFactory::GetInstance()->CreateSegment(name);
    std::unique_ptr<CHL7Seg> seg(raw);
    char* cursor = &text[0];
    unsigned long left = text.size();
    unsigned long code = seg->DecodeHL7FldMsg(cursor, &text[text.size() - 1], left);
    // Which of the two codes comes back doesn't matter here; the limits checked below do.
    EXPECT_TRUE(code == OK || code == INCOMPLETE);
    // The cursor may come to rest on the closing carriage return but not beyond it.
    EXPECT_LE(cursor, &text[text.size() - 1]);
    // The cursor and left are advanced separately, so they must still describe the same position
    // after a read that was cut short.
    EXPECT_EQ(left, text.size() - static_cast<unsigned long>(cursor - text.data()));
  }
}

TEST_F(FieldDecodeTest, XmlFormOfFields) {
  CHL7Seg* raw = nullptr;
  ASSERT_EQ(DecodeSegment("DEC|a^b|^^3|r1~~r3|s&&u^p||x^y~z|", raw), OK);
  std::unique_ptr<CHL7Seg> seg(raw);
  TiXmlElement root("DEC");
  ASSERT_EQ(seg->EncodeHL7XmlMsg(&root), OK);
  TiXmlPrinter printer;
  // Stream printing leaves out indentation and line breaks, so the result can be compared as one
  // string.
  printer.SetStreamPrinting();
  root.Accept(&printer);
  // Empty fields, components and subcomponents get no element, because the number in the name
  // keeps the position: DEC.2 holds just comp.3, and DEC.5 is missing. An empty repetition is
  // still written, as rep.2 shows.
  EXPECT_EQ(std::string(printer.CStr()),
            "<DEC><DEC.1><comp.1>a</comp.1><comp.2>b</comp.2></DEC.1><DEC.2><comp.3>3</comp.3></DEC.2>"
            "<DEC.3><rep.1>r1</rep.1><rep.2 /><rep.3>r3</rep.3></DEC.3>"
            "<DEC.4><comp.1><sub.1>s</sub.1><sub.3>u</sub.3></comp.1><comp.2>p</comp.2></DEC.4>"
            "<DEC.6><rep.1><comp.1>x</comp.1><comp.2>y</comp.2></rep.1><rep.2><comp.1>z</comp.1></rep.2></DEC.6>"
            "</DEC>");
  // Read back into a fresh segment: the same values and the same text.
  std::string name = "DEC";
  std::unique_ptr<CHL7Seg> back(CHL7SegFactory::GetInstance()->CreateSegment(name));
  EXPECT_EQ(back->DecodeHL7XmlMsg(&root), OK);
  EXPECT_TRUE(back->IsSegParsed());
  // The length is computed first and the encoder then writes into a buffer of exactly that size.
  // The buffer starts as zero bytes, so a length that is too large shows up as trailing zeros in
  // the comparison below.
  auto er7 = [](CHL7Seg& s) {
    std::string out(s.RecursiveGetSegLength(), '\0');
    char* cursor = &out[0];
    s.EncodeHL7FldMsg(cursor);
    return out;
  };
  EXPECT_EQ(er7(*back), er7(*seg));
  EXPECT_EQ(er7(*back), "DEC|a^b|^^3|r1~~r3|s&&u^p||x^y~z|\r");
}

// The position is the number after the first dot, so "X.3.4" gives 3. Zero means there is no
// usable number, which can't be mistaken for a field because fields count from one.
TEST_F(FieldDecodeTest, XmlElementPositions) {
  TiXmlElement a("PID.12"), b("rep"), c("comp.x"), d("X.3.4");
  EXPECT_EQ(CHL7MsgDeal::GetXMLElementSequence(&a), 12u);
  EXPECT_EQ(CHL7MsgDeal::GetXMLElementSequence(&b), 0u);
  EXPECT_EQ(CHL7MsgDeal::GetXMLElementSequence(&c), 0u);
  EXPECT_EQ(CHL7MsgDeal::GetXMLElementSequence(&d), 3u);
  char pid[] = "PID", obx[] = "OBX";
  // This form also requires the part before the dot to be the segment's name, so PID.12 is nothing
  // to OBX.
  EXPECT_EQ(CHL7MsgDeal::GetXMLSegElementSequence(&a, pid), 12u);
  EXPECT_EQ(CHL7MsgDeal::GetXMLSegElementSequence(&a, obx), 0u);
  // Elements of another segment's name and without a number are passed over.
  std::string name = "DEC";
  std::unique_ptr<CHL7Seg> seg(CHL7SegFactory::GetInstance()->CreateSegment(name));
  TiXmlElement element("DEC");
  TiXmlElement* other = new TiXmlElement("PID.5");
  other->LinkEndChild(new TiXmlText("no"));
  // TinyXML's LinkEndChild hands the child to its parent, which deletes it; that is why the nodes
  // made with new are not freed here.
  element.LinkEndChild(other);
  TiXmlElement* mine = new TiXmlElement("DEC.5");
  mine->LinkEndChild(new TiXmlText("yes"));
  element.LinkEndChild(mine);
  // A number far past DEC's six fields is passed over as well and does not turn the result into an
  // error.
  element.LinkEndChild(new TiXmlElement("DEC.99"));
  EXPECT_EQ(seg->DecodeHL7XmlMsg(&element), OK);
  std::string out;
  seg->GetSegString(F_ST, 1, 1, 1, out);
  EXPECT_EQ(out, "yes");
}

// --------------------------------------------------------- message level

time_t LocalInstant(int y, int mo, int d, int h, int mi, int s) {
  // Fields of tm not set below must be zero. Years count from 1900 and months from 0, so November
  // 2026 is stored as 126 and 10.
  struct tm t = {};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  // A negative value lets mktime work out whether daylight saving applies to that date.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// Tests on whole messages, using the version 2.4 rules and the tables read from configuration.
// Rules, tables and clock are shared by the process, so they are set up before each test and put
// back after it.
class MessageDecodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CHL7ParseConfig::GetInstance()->ClearMap();
    CReadHL7Table::GetInstance()->ClearTables();
    ASSERT_EQ(CHL7ParseConfig::GetInstance()->ReadConfig(CHL7ParseConfig::HL7_V24), OK);
    ASSERT_EQ(CReadHL7Table::GetInstance()->ReadTable(), OK);
    // With the clock frozen, a time taken from it is the same throughout a test and can't make two
    // message texts differ.
    host::Clock::Freeze(LocalInstant(2026, 11, 30, 23, 59, 58));
    CGeneralInfo* info = CGeneralInfo::GetGeneralInstance();
    info->SetSendProgram("QUVO");
    info->SetMSHControllerId("MSG0001");
  }
  void TearDown() override {
    host::Clock::Reset();
    CHL7ParseConfig::GetInstance()->ClearMap();
    CReadHL7Table::GetInstance()->ClearTables();
  }
  static std::unique_ptr<CHL7Msg> Make(const char* name) {
    return std::unique_ptr<CHL7Msg>(CHL7MsgFactory::GetInstance()->CreateHL7Msg(name));
  }
  // n is the one-based occurrence of the tag in the message: 2 with "OBX" is the second
  // observation row.
  static CHL7Seg* Seg(CHL7Msg* msg, const char* tag, int n) { return msg->GetSegByTag(msg->GetSegMap(), tag, n); }
  static std::string Get(CHL7Msg* msg, const char* tag, int n, unsigned long fld, unsigned long comp = 1) {
    CHL7Seg* s = Seg(msg, tag, n);
    std::string out = "<none>";
    if (s) s->GetSegString(fld, 1, comp, 1, out);
    return out;
  }
  // A filled result message with two observation rows.
  static std::unique_ptr<CHL7Msg> Filled() {
    auto msg = Make("ORU^R01");
    Seg(msg.get(), "PID", 1)->SetSegString(3, 1, 1, 1, "PAT-7");
    Seg(msg.get(), "PID", 1)->SetSegString(5, 1, 1, 1, "Rex");
    Seg(msg.get(), "PID", 1)->SetSegString(5, 1, 2, 1, "Dog");
    Seg(msg.get(), "OBR", 1)->SetSegString(4, 1, 1, 1, "CHEM");
    CHL7Seg* group = nullptr;
    // A new message holds one OBX. In the rendered form "{[OBX]}" the segment sits in an optional
    // bracket inside a repeating one, so two steps up reach the part that can repeat. The row is
    // added before either is filled, and each then gets its own values by number.
    Seg(msg.get(), "OBX", 1)->GetParent()->GetParent()->CanInsertRepeateSeg(group);
    group->InsertRepeatedSeg(1);
    Seg(msg.get(), "OBX", 1)->SetSegString(3, 1, 1, 1, "GLU");
    Seg(msg.get(), "OBX", 1)->SetSegString(5, 1, 1, 1, "5.5");
    Seg(msg.get(), "OBX", 2)->SetSegString(3, 1, 1, 1, "K");
    Seg(msg.get(), "OBX", 2)->SetSegString(5, 1, 1, 1, "4.1");
    return msg;
  }
  // The text is taken by value because the parsers need a writable buffer and the callers reuse
  // theirs. The end pointer is the last character, which must be the carriage return of the last
  // segment.
  static unsigned long Parse(CHL7Msg* msg, std::string text, bool byRule, unsigned long* leftOut = nullptr) {
    char* cursor = &text[0];
    unsigned long left = text.size();
    unsigned long r = byRule ? msg->HL7ParseMsgByRule(cursor, &text[text.size() - 1], left)
                             : msg->HL7ParseMsg(cursor, &text[text.size() - 1], left);
    if (leftOut) *leftOut = left;
    return r;
  }
  // As a member it is built before SetUp reads the configuration and destroyed after TearDown has
  // run.
  quvo_test::TempRoot root_{true};
};

const std::string kHeader = "MSH|^~\\&|LIS|HOSP|||20261201080000||ORU^R01|CTL9|P|2.4|\r";

// The message starts with one OBX; the second OBX in the text makes the parser add another row.
TEST_F(MessageDecodeTest, ByNamesAddsRepetitions) {
  auto msg = Make("ORU^R01");
  unsigned long left = 99;
  std::string text = kHeader + "PID|||P1\rOBR|1|||CHEM\rOBX|1||GLU||5.5\rOBX|2||K||4.1\r";
  ASSERT_EQ(Parse(msg.get(), text, false, &left), OK);
  // Nothing left means the whole text was consumed.
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(RenderMsg(msg.get()), "MSH {[PID] {OBR {[OBX] [OBX]}}}");
  // Field numbers in MSH are one lower than in the HL7 standard, because the separator itself is
  // not counted as a field. The control id, MSH-10 there, is field 9 here, and the message type is
  // field 8.
  EXPECT_EQ(Get(msg.get(), "MSH", 1, 9), "CTL9");
  EXPECT_EQ(Get(msg.get(), "MSH", 1, 8, 2), "R01");
  EXPECT_EQ(Get(msg.get(), "PID", 1, 3), "P1");
  EXPECT_EQ(Get(msg.get(), "OBX", 1, 5), "5.5");
  EXPECT_EQ(Get(msg.get(), "OBX", 2, 3), "K");
  EXPECT_EQ(Get(msg.get(), "OBX", 2, 5), "4.1");
}

TEST_F(MessageDecodeTest, ByNamesCodes) {
  // Two kinds of failure are kept apart. A segment the message has no place for, unknown or a
  // second MSH, gives the message error; a segment whose own text doesn't fit its rule gives
  // INCOMPLETE. With 39 separators the "x" lands in field 39, one past the end of PID.
  struct {
    const char* what;
    std::string text;
    unsigned long code;
  } cases[] = {
      {"segments in any order, line feeds after returns", "OBX|1||GLU\r\nPID|||P1\r\n" + kHeader, OK},
      {"unknown segment", kHeader + "ZZZ|x\r", CErrorCode::ms_ERROR_HL7_PARSE_MSG_ERROR},
      {"second header", kHeader + kHeader, CErrorCode::ms_ERROR_HL7_PARSE_MSG_ERROR},
      {"one field too many", kHeader + "PID" + std::string(39, '|') + "x\r", INCOMPLETE},
      {"name cut short", kHeader + "PI\r", INCOMPLETE},
      {"header too short", "MSH|^~\r", INCOMPLETE},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto msg = Make("ORU^R01");
    EXPECT_EQ(Parse(msg.get(), c.text, false), c.code);
  }
}

TEST_F(MessageDecodeTest, GrammarOrder) {
  // Here the segments must follow the grammar. The text may end early, even after the header, but
  // a required segment can't be skipped: OBX without its OBR fails. Repetitions are not added
  // either, so a second OBX has nowhere to go.
  struct {
    const char* what;
    std::string text;
    unsigned long code;
  } cases[] = {
      {"ends with success at the end of the text", kHeader + "PID|||P1\r", OK},
      {"header only", kHeader, OK},
      {"whole message", kHeader + "PID|||P1\rOBR|1\rOBX|1||GLU||5.5\r", OK},
      {"optional patient left out", kHeader + "OBR|1\rOBX|1\r", OK},
      {"starts with another segment", "PID|||P1\r", INCOMPLETE},
      {"observation without request", kHeader + "OBX|1\r", INCOMPLETE},
      {"more than one read adds nothing", kHeader + "OBR|1\rOBX|1\rOBX|2\r", INCOMPLETE},
      {"segment too long", kHeader + "PID" + std::string(40, '|') + "\r", INCOMPLETE},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto msg = Make("ORU^R01");
    unsigned long left = 99;
    EXPECT_EQ(Parse(msg.get(), c.text, true, &left), c.code);
    // On failure the amount left depends on where the reader stopped, so it is checked for
    // successful reads alone.
    if (c.code == OK) {
      EXPECT_EQ(left, 0u);
    }
  }
  auto msg = Make("ORU^R01");
  ASSERT_EQ(Parse(msg.get(), kHeader + "PID|||P1\rOBR|1\rOBX|1||GLU||5.5\r", true), OK);
  EXPECT_EQ(Get(msg.get(), "OBX", 1, 5), "5.5");
  EXPECT_EQ(RenderMsg(msg.get()), "MSH {[PID] {OBR {[OBX]}}}");
}

TEST_F(MessageDecodeTest, Er7ReadBackGivesSameText) {
  auto sent = Filled();
  std::string text = Encode(sent.get());
  for (bool byRule : {false, true}) {
    auto back = Make("ORU^R01");
    // A wrong value is put in first, so finding "QUVO" below proves that the text has overwritten
    // it.
    Seg(back.get(), "MSH", 1)->SetSegString(2, 1, 1, 1, "OTHER");
    // In grammar order the second row is one too many; what was read stays.
    ASSERT_EQ(Parse(back.get(), text, byRule), byRule ? INCOMPLETE : OK);
    // The grammar reader stopped before the second row, so its message can't encode to the full
    // text. Header and patient come earlier and are checked for both readers.
    if (!byRule) {
      EXPECT_EQ(Encode(back.get()), text);
    }
    EXPECT_EQ(Get(back.get(), "MSH", 1, 2), "QUVO");
    EXPECT_EQ(Get(back.get(), "PID", 1, 5, 2), "Dog");
  }
}

TEST_F(MessageDecodeTest, MessageType) {
  std::string text = kHeader + "PID|\r";
  std::string type;
  EXPECT_EQ(CHL7MsgDeal::HL7GetMsgType(&text[0], &text[text.size() - 1], type), OK);
  EXPECT_EQ(type, "ORU^R01");
  std::string ack = "MSH|^~\\&|||||||ACK|1|P|2.4\r";
  // The type is appended to what the string already holds: "x" becomes "xACK". Callers must clear
  // the string first.
  type = "x";
  EXPECT_EQ(CHL7MsgDeal::HL7GetMsgType(&ack[0], &ack[ack.size() - 1], type), OK);
  EXPECT_EQ(type, "xACK");
  std::string notHeader = "PID|||||||||x|\r", noReturn = kHeader.substr(0, kHeader.size() - 1);
  // The header ends before its type field while the PID after it has plenty of separators. The
  // search has to stop at the header's carriage return and not count on into PID.
  std::string shortHeader = "MSH|^~\\&|a|b\rPID|1|2|3|4|5|6|7|8|9|\r";
  type.clear();
  EXPECT_EQ(CHL7MsgDeal::HL7GetMsgType(&notHeader[0], &notHeader.back(), type), INCOMPLETE);
  EXPECT_EQ(CHL7MsgDeal::HL7GetMsgType(&noReturn[0], &noReturn.back(), type), INCOMPLETE);
  EXPECT_EQ(CHL7MsgDeal::HL7GetMsgType(&shortHeader[0], &shortHeader.back(), type), INCOMPLETE);
  // None of the three failures has added anything to the string.
  EXPECT_EQ(type, "");
}

TEST_F(MessageDecodeTest, XmlFormReadBack) {
  auto sent = Filled();
  TiXmlDocument doc;
  TiXmlElement* root = new TiXmlElement("ORU_R01");
  doc.LinkEndChild(root);
  ASSERT_EQ(sent->EncodeHL7XMLMsg(root), OK);
  std::vector<std::string> names;
  for (TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) names.push_back(e->Value());
  // The segments are direct children of the root; the grammar's groups get no elements of their
  // own.
  EXPECT_EQ(names, (std::vector<std::string>{"MSH", "PID", "OBR", "OBX", "OBX"}));
  std::string name;
  ASSERT_EQ(CHL7MsgDeal::GetMsgNameFromXML(&doc, name), OK);
  // An element name can't contain "^", so the root is called ORU_R01 and the reader turns the
  // underscore back.
  EXPECT_EQ(name, "ORU^R01");

  // Through text, as a peer would send it.
  TiXmlPrinter printer;
  doc.Accept(&printer);
  TiXmlDocument received;
  received.Parse(printer.CStr());
  ASSERT_FALSE(received.Error());
  auto byNames = Make(name.c_str());
  ASSERT_EQ(byNames->ParseHL7XMLMsg(received.FirstChildElement()), OK);
  // Reading by names adds the second OBX row, so the full text matches.
  EXPECT_EQ(Encode(byNames.get()), Encode(sent.get()));
  EXPECT_EQ(Get(byNames.get(), "OBX", 2, 5), "4.1");

  auto byRule = Make(name.c_str());
  // The two OBX elements don't make this reader fail, unlike the ER7 grammar reader, which returns
  // INCOMPLETE for a second row. Only values from the first row and the patient are checked.
  ASSERT_EQ(byRule->ParseHL7XMLMsgByRule(received.FirstChildElement()), OK);
  EXPECT_EQ(Get(byRule.get(), "OBX", 1, 5), "5.5");
  EXPECT_EQ(Get(byRule.get(), "PID", 1, 3), "PAT-7");
}

TEST_F(MessageDecodeTest, XmlCodes) {
  TiXmlDocument empty;
  std::string name = "kept";
  EXPECT_EQ(CHL7MsgDeal::GetMsgNameFromXML(&empty, name), CErrorCode::ms_ERROR_HL7_PARSE_MSG_NAME_FROM_XML);
  // On failure the caller's string is left as it was, and a null document below gives the same
  // code as an empty one.
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(CHL7MsgDeal::GetMsgNameFromXML(nullptr, name), CErrorCode::ms_ERROR_HL7_PARSE_MSG_NAME_FROM_XML);

  auto parse = [](const char* xml, bool byRule) {
    TiXmlDocument doc;
    doc.Parse(xml);
    auto msg = Make("ORU^R01");
    return byRule ? msg->ParseHL7XMLMsgByRule(doc.FirstChildElement())
                  : msg->ParseHL7XMLMsg(doc.FirstChildElement());
  };
  EXPECT_EQ(parse("<ORU_R01><MSH/><ZZZ/></ORU_R01>", false), CErrorCode::ms_ERROR_HL7_PARSE_MSG_ERROR);
  EXPECT_EQ(parse("<ORU_R01><MSH/><MSH/></ORU_R01>", false), CErrorCode::ms_ERROR_HL7_PARSE_MSG_ERROR);
  // By names, order is free and OBX may occur twice, while the second MSH above is refused.
  EXPECT_EQ(parse("<ORU_R01><OBX/><OBX/><PID/><MSH/></ORU_R01>", false), OK);
  EXPECT_EQ(parse("<ORU_R01><MSH/><OBR/><OBX/></ORU_R01>", true), OK);
  EXPECT_EQ(parse("<ORU_R01><PID/></ORU_R01>", true), INCOMPLETE);
  // A header alone is INCOMPLETE in XML, although the ER7 grammar reader accepts it.
  EXPECT_EQ(parse("<ORU_R01><MSH/></ORU_R01>", true), INCOMPLETE);
  EXPECT_EQ(parse("<ORU_R01><MSH/><OBX/></ORU_R01>", true), INCOMPLETE);
}

}  // namespace
