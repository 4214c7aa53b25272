// Message level: trees built from grammars, the filled header, fields by
// position on segments and groups, repeated groups, searches by name, the ER7
// text (every measured length equal to the bytes written), and the shipped
// result message read back by an independent parser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "HL7Msg.h"
#include "HL7Rules.h"
#include "HL7Table.h"
#include "HostClock.h"
#include "Hl7TestUtil.h"
#include "Spawn.h"
#include "Er7Fields.h"
#include "TempRoot.h"
#include "YozConvert.h"

#include <tinyxml.h>

using hl7_test::Encode;
using hl7_test::RenderMsg;

namespace {

// Several tests compare against this, so a call that goes through is held to the exact success
// code; a refusal is named by its own error code instead.
const unsigned long OK = CErrorCode::ms_RETURN_NO_ERROR;

// The clock is frozen at the value returned here and the header prints it as local time, so the
// parts given must come back digit for digit: (2026, 3, 5, 8, 4, 9) is expected as 20260305080409.
// struct tm counts years from 1900 and months from 0, hence the two subtractions.
time_t LocalInstant(int y, int mo, int d, int h, int mi, int s) {
  struct tm t = {};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  // A negative value leaves it to mktime to find out whether daylight saving time holds on that
  // day; a fixed 0 or 1 could move the instant by an hour in some time zones.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// These settings live in one shared object and a message copies them into its header while it is
// being created, so call this before CreateHL7Msg. A later change does not belong to the messages
// already built, and the values stay in place for whatever runs next.
void SetHeaderSettings() {
  CGeneralInfo* info = CGeneralInfo::GetGeneralInstance();
  info->SetSendProgram("QUVO");
  info->SetSendDevice("LAB1");
  info->SetRecvProgram("LIS");
  info->SetRecvDevice("HOSP");
  info->SetMSHControllerId("MSG0001");
  info->SetReportType("AL");
  info->SetCodeType("UNICODE UTF-8");
}

// ---------------------------------------------------------- fixture grammars

const char* kTypes = "76 - ID message type\n3 - ID trigger event\n354 - ID message structure\nMSG\n";
// Field lines come first and the segment's name on a line of its own closes them, so A has four
// fields, B two and C one. The leading number is the room of the field. MSH begins at the encoding
// characters, because the separator before them is no listed field: the message type is the eighth
// line here but MSH-9 as the standard counts.
const char* kSegs =
    "4 ST R N - encoding characters\n20 ST O N - sending application\n20 ST O N - sending facility\n"
    "20 ST O N - receiving application\n20 ST O N - receiving facility\n26 TS R N - date/time\n"
    "40 ST O N - security\n15 MSG R N - message type\n20 ST R N - control id\n"
    "1 ID R N 0103 processing id\n8 ST R N - version\n"
    "15 NM O N - sequence number\n180 ST O N - continuation pointer\n2 ID O N - accept ack\n"
    "2 ID O N - application ack\n3 ID O N - country\n16 ID O N - character set\nMSH\n"
    "10 ST O N - a1\n10 ST O N - a2\n10 ST O N - a3\n10 ST O N - a4\nA\n"
    "10 ST O N - b1\n10 ST O N - b2\nB\n"
    "10 ST O N - c1\nC\n";
// Braces mark a group that may repeat, square brackets an optional one. ZZZ has no rule among the
// segments above: UND shows that such a name is dropped from the tree, and EMP, which has nothing
// else, that no message comes out at all.
const char* kMsgs =
    "REP:MSH {A B} \n"
    "OPT:MSH [[A]] \n"
    "ANG:MSH <A> \n"
    "MIX:MSH [A] {B [C]} \n"
    "UND:MSH ZZZ A \n"
    "EMP:ZZZ \n"
    "ACK:MSH A \n";

// Rules and tables sit in process-wide singletons, so they are loaded once for the whole suite and
// the tests here only read them. A test that cleared or reloaded them would change the ground for
// the tests after it.
class MessageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CHL7ParseConfig* cfg = CHL7ParseConfig::GetInstance();
    // Whatever an earlier suite left in the singletons has to go first, otherwise its rules would
    // mix with the small set loaded here.
    cfg->ClearMap();
    hl7_test::LoadRules(*cfg, kTypes, kSegs, kMsgs);
    CReadHL7Table::GetInstance()->ClearTables();
    // Table 103 is the one the processing id field of MSH refers to; its single entry is where the
    // "P" in the expected header comes from.
    hl7_test::LoadTable(*CReadHL7Table::GetInstance(), "HL7 103\n0x7ED0001:P\nTableEnd\n");
  }
  static void TearDownTestSuite() {
    CHL7ParseConfig::GetInstance()->ClearMap();
    CReadHL7Table::GetInstance()->ClearTables();
  }
  // The caller owns the message, hence the unique_ptr around nearly every call; the bare calls are
  // those that expect null and so have nothing to release.
  static CHL7Msg* Make(const char* name) { return CHL7MsgFactory::GetInstance()->CreateHL7Msg(name); }
};

// RenderMsg writes the tree back in the notation of the grammar, so a faithful build gives its own
// grammar text again. UND is the one case that differs, by the dropped ZZZ.
TEST_F(MessageTest, TreesFollowTheGrammars) {
  const std::pair<const char*, const char*> cases[] = {
      {"REP", "MSH {A B}"}, {"OPT", "MSH [[A]]"}, {"ANG", "MSH <A>"}, {"MIX", "MSH [A] {B [C]}"},
      {"UND", "MSH A"}, {"ACK", "MSH A"}};
  for (const auto& c : cases) {
    std::unique_ptr<CHL7Msg> msg(Make(c.first));
    ASSERT_NE(msg, nullptr) << c.first;
    EXPECT_EQ(RenderMsg(msg.get()), c.second);
    EXPECT_STREQ(msg->GetMsgName(), c.first);
    Encode(msg.get());
  }
  EXPECT_EQ(Make("EMP"), nullptr);  // no first node
  EXPECT_EQ(Make("NONE"), nullptr);
  EXPECT_EQ(Make(nullptr), nullptr);
  std::unique_ptr<CHL7Msg> msg(Make("MIX"));
  // Positions of top-level nodes start at 1. MIX has three (MSH, the optional group and the
  // repeating group), so both 0 and 4 must answer null.
  EXPECT_EQ(msg->GetSegment(0), nullptr);
  EXPECT_EQ(msg->GetSegment(4), nullptr);
  EXPECT_EQ(msg->GetMSHSeg(), msg->GetSegment(1));
  CHL7Seg* group = msg->GetSegment(3);
  ASSERT_NE(group, nullptr);
  // A top-level node has no parent even when it is a group; only members point back to the group
  // that holds them. Code that climbs the tree has to stop at this null.
  EXPECT_EQ(group->GetParent(), nullptr);
  EXPECT_EQ(group->GetComplexSeg(1)->GetParent(), group);
  EXPECT_EQ(group->GetMemberCount(), 2u);
}

// The writer closes every field with a bar, set or not, and puts one bar after the segment name,
// so a segment of n empty fields shows n + 1 bars: five for A, three for B, two for C. Optional
// groups are written too, as nothing has asked to leave them out.
TEST_F(MessageTest, EverySegmentIsWrittenWithAllItsFields) {
  std::unique_ptr<CHL7Msg> msg(Make("MIX"));
  std::string text = Encode(msg.get());
  // A has four fields, B two, C one, none of them set.
  EXPECT_NE(text.find("\rA|||||\rB|||\rC||\r"), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\r');
  EXPECT_EQ(text.compare(0, 9, "MSH|^~\\&|"), 0) << text;
  EXPECT_TRUE(msg->GetSegment(2)->GetComplexSeg(1)->IsSegParsed());  // written marks it done
  EXPECT_EQ(Encode(msg.get()), text);                                 // writing twice is the same
}

// Two messages are made while the clock stands still and written after it runs again. The frozen
// time still appears in the text, which shows that the header takes its time at creation and not
// when it is encoded.
TEST_F(MessageTest, HeaderFilledAtCreation) {
  host::Clock::Freeze(LocalInstant(2026, 3, 5, 8, 4, 9));
  SetHeaderSettings();
  std::unique_ptr<CHL7Msg> rep(Make("REP"));
  std::unique_ptr<CHL7Msg> ack(Make("ACK"));
  host::Clock::Reset();
  std::string text = Encode(rep.get());
  std::string version;
  // The version is asked of the loaded configuration, as this fixture's rules do not spell one
  // out.
  CHL7ParseConfig::GetInstance()->GetVersion(version);
  EXPECT_EQ(text.substr(0, text.find('\r') + 1),
            "MSH|^~\\&|QUVO|LAB1|LIS|HOSP|20260305080409||REP|MSG0001|P|" + version + "||||AL||UNICODE UTF-8|\r");
  std::string type;
  rep->GetEventMsgType(type);
  // The name has no event part, so the joined form ends in a bare "^", while the header field
  // above carries plain "REP" without it.
  EXPECT_EQ(type, "REP^");
  std::string ackText = Encode(ack.get());
  EXPECT_NE(ackText.find("|ACK|MSG0001|"), std::string::npos) << ackText;
  CHL7Seg* msh = ack->GetMSHSeg();
  // A header cannot be filled without a message name; null is refused as a parameter error.
  EXPECT_EQ(msh->InitMSHSeg(nullptr), CErrorCode::ms_ERROR_HL7_PARA_ERROR);
}

// The same mistake is answered by different codes depending on the call, and callers may tell them
// apart. Position 5 of the four-field A is "over the field number" to SetSegString but "invalid
// field" to GetSegString and SetSegEncodeValue, while position 0 is "invalid field" to both the
// setter and the getter.
TEST_F(MessageTest, FieldAccessCodes) {
  std::unique_ptr<CHL7Msg> msg(Make("REP"));
  CHL7Seg* group = msg->GetSegment(2);
  CHL7Seg* a = group->GetComplexSeg(1);
  std::string out;
  // A group holds segments and no fields of its own, so setting or reading text on it is refused
  // even for position 1. SetFieldDataType reports the same situation as a position beyond the last
  // field.
  EXPECT_EQ(group->SetSegString(1, 1, 1, 1, "x"), CErrorCode::ms_ERROR_HL7_SET_COMLEX_SEG);
  EXPECT_EQ(group->GetSegString(1, 1, 1, 1, out), CErrorCode::ms_ERROR_HL7_SET_COMLEX_SEG);
  EXPECT_EQ(group->SetFieldDataType(1, 1, "ST"), CErrorCode::ms_ERROR_HL7_SET_OVER_FIELD_NUMBER);
  EXPECT_EQ(a->SetSegString(5, 1, 1, 1, "x"), CErrorCode::ms_ERROR_HL7_SET_OVER_FIELD_NUMBER);
  EXPECT_EQ(a->SetSegString(0, 1, 1, 1, "x"), CErrorCode::ms_ERROR_HL7_SET_INVALID_FIELD);
  EXPECT_EQ(a->GetSegString(5, 1, 1, 1, out), CErrorCode::ms_ERROR_HL7_SET_INVALID_FIELD);
  EXPECT_EQ(a->GetSegString(0, 1, 1, 1, out), CErrorCode::ms_ERROR_HL7_SET_INVALID_FIELD);
  EXPECT_EQ(a->SetSegEncodeValue(5, 1, 1, 1, 1), CErrorCode::ms_ERROR_HL7_SET_INVALID_FIELD);
  // Field 4 is declared with N in the repeat column, so a second repetition is refused; the first
  // one in the next line is taken.
  EXPECT_EQ(a->SetSegString(4, 2, 1, 1, "x"), CErrorCode::ms_ERROR_HL7_SET_WRONG_REPEAT_NUMBER);
  EXPECT_EQ(a->SetSegString(4, 1, 1, 1, "x"), OK);
  EXPECT_EQ(a->GetSegString(4, 1, 1, 1, out), OK);
  EXPECT_EQ(out, "x");
  EXPECT_EQ(a->GetField(5, 1), nullptr);
  EXPECT_NE(a->GetField(4, 1), nullptr);
  EXPECT_EQ(a->SetCEEncodeValue(9, 1, 1), CErrorCode::ms_ERROR_HL7_PARA_ERROR);
  // A is neither a PID nor an OBX segment, so both bulk setters end in the unknown code. The null
  // array is reported as a parameter error even on this segment.
  EXPECT_EQ(a->SetPIDData("id", nullptr, nullptr, nullptr), CErrorCode::ms_ERROR_HL7_UNKNOWN);
  EXPECT_EQ(a->SetOBXData(nullptr, 0x10000), CErrorCode::ms_ERROR_HL7_PARA_ERROR);
  EXPECT_EQ(a->SetOBXData(&out, 1), CErrorCode::ms_ERROR_HL7_UNKNOWN);
  Encode(msg.get());
}

// InsertRepeatedSeg(n) adds n further copies of all members to the same group instead of making
// new groups: 2 turns {A B} into {A B A B A B}, with the copies at positions 3 to 6. Zero is a
// valid request that changes nothing.
TEST_F(MessageTest, RepeatingAGroupCopiesItsMembers) {
  std::unique_ptr<CHL7Msg> msg(Make("REP"));
  CHL7Seg* group = msg->GetSegment(2);
  group->GetComplexSeg(1)->SetSegString(1, 1, 1, 1, "a1");
  group->GetComplexSeg(2)->SetSegString(2, 1, 1, 1, "b2");
  EXPECT_EQ(group->InsertRepeatedSeg(0), OK);
  EXPECT_EQ(RenderMsg(msg.get()), "MSH {A B}");
  ASSERT_EQ(group->InsertRepeatedSeg(2), OK);
  EXPECT_EQ(RenderMsg(msg.get()), "MSH {A B A B A B}");
  // The member count stays at what the grammar names, 2, however many copies are held; do not use
  // it as the upper bound when walking over the copies.
  EXPECT_EQ(group->GetMemberCount(), 2u);
  for (unsigned long i = 3; i <= 6; ++i) {
    EXPECT_EQ(group->GetComplexSeg(i)->GetParent(), group);
    EXPECT_FALSE(group->GetComplexSeg(i)->IsSegParsed());
  }
  // Copies start with the values of their source and change alone.
  group->GetComplexSeg(3)->SetSegString(1, 1, 1, 1, "a3");
  // Only position 3 was changed after copying. The second A therefore reads a3, while the first
  // and third still read a1 and every B keeps b2: the copies share no values with their source or
  // with each other.
  std::string text = Encode(msg.get());
  EXPECT_NE(text.find("\rA|a1||||\rB||b2|\rA|a3||||\rB||b2|\rA|a1||||\rB||b2|\r"), std::string::npos) << text;

  std::unique_ptr<CHL7Msg> opt(Make("OPT"));
  CHL7Seg* outer = opt->GetSegment(2);
  CHL7Seg* inner = outer->GetComplexSeg(1);
  // Square brackets alone do not allow repetition, and neither does a plain segment. Both calls
  // are refused and the tree must come out unchanged.
  EXPECT_EQ(outer->InsertRepeatedSeg(1), CErrorCode::ms_ERROR_HL7_UNKNOWN);
  EXPECT_EQ(inner->GetComplexSeg(1)->InsertRepeatedSeg(1), CErrorCode::ms_ERROR_HL7_UNKNOWN);
  EXPECT_EQ(RenderMsg(opt.get()), "MSH [[A]]");
}

// The question may be put to a node inside the repeating group: the answer then names the
// enclosing group through the reference argument, and InsertRepeatedSeg has to be called on that
// group, not on the node that was asked. Without any repeating group the answer is false and the
// pointer is left null.
TEST_F(MessageTest, WhereAGroupMayRepeat) {
  std::unique_ptr<CHL7Msg> opt(Make("OPT"));
  CHL7Seg* inner = opt->GetSegment(2)->GetComplexSeg(1);
  CHL7Seg* group = nullptr;
  EXPECT_FALSE(inner->CanInsertRepeateSeg(group));
  EXPECT_EQ(group, nullptr);
  EXPECT_FALSE(inner->GetComplexSeg(1)->CanInsertRepeateSeg(group));

  std::unique_ptr<CHL7Msg> mix(Make("MIX"));
  CHL7Seg* repeat = mix->GetSegment(3);
  CHL7Seg* optionalC = repeat->GetComplexSeg(2);
  EXPECT_TRUE(optionalC->CanInsertRepeateSeg(group));
  EXPECT_EQ(group, repeat);
  ASSERT_EQ(group->InsertRepeatedSeg(1), OK);
  // Asked from [C], the whole group {B [C]} is repeated, so B is copied along with it.
  EXPECT_EQ(RenderMsg(mix.get()), "MSH [A] {B [C] B [C]}");
  Encode(mix.get());

  std::unique_ptr<CHL7Msg> ang(Make("ANG"));
  group = nullptr;
  // A group in angle brackets counts as repeatable as well and names itself.
  EXPECT_TRUE(ang->GetSegment(2)->CanInsertRepeateSeg(group));
  EXPECT_EQ(group, ang->GetSegment(2));
}

// The occurrence argument is counted down as matches are passed, so it is both input and output.
// Asking for the third C where two exist returns null and leaves 1 behind, which is why n is set
// again before each search.
TEST_F(MessageTest, SearchesByNameAndOccurrence) {
  std::unique_ptr<CHL7Msg> msg(Make("MIX"));
  msg->GetSegment(3)->InsertRepeatedSeg(1);
  int n = 2;
  CHL7Seg* second = msg->GetSegByTag(msg->GetSegMap(), "C", n);
  ASSERT_NE(second, nullptr);
  // After one repetition the group holds B, [C], B, [C], so the second C is the first member of
  // the group's fourth entry.
  EXPECT_EQ(second, msg->GetSegment(3)->GetComplexSeg(4)->GetComplexSeg(1));
  n = 3;
  EXPECT_EQ(msg->GetSegByTag(msg->GetSegMap(), "C", n), nullptr);
  EXPECT_EQ(n, 1);
  n = 1;
  EXPECT_EQ(msg->GetSegByTag(msg->GetSegMap(), "MSH", n), msg->GetSegment(1));
  EXPECT_EQ(msg->GetSegment(3)->RecursiveFindSeg("C"), msg->GetSegment(3)->GetComplexSeg(2)->GetComplexSeg(1));
  Encode(msg.get());  // marks every segment done
  // This search passes over segments marked as done, and writing the message has marked them all;
  // the plain RecursiveFindSeg above does not look at the mark.
  EXPECT_EQ(msg->GetSegment(3)->RecursiveUnParsedFindSeg("C"), nullptr);
}

// Leaving out optional groups affects the writing but not the measuring. The measured length is
// thus an upper bound for the buffer, and only the count in written tells where the text ends.
TEST_F(MessageTest, OptionalGroupsLeftOutOnRequest) {
  std::unique_ptr<CHL7Msg> msg(Make("MIX"));
  unsigned long full = msg->GetHL7MsgOriginalLength();
  msg->SetEncodeOptionSeg(false);
  EXPECT_EQ(msg->GetHL7MsgOriginalLength(), full);  // every group counts
  std::vector<char> buffer(full + 1, '\0');
  unsigned long written = 0;
  EXPECT_EQ(msg->EncoderHL7OriginalMsg(buffer.data(), full, written), OK);
  std::string text(buffer.data(), written);
  EXPECT_EQ(text.find("\rA|"), std::string::npos) << text;
  EXPECT_EQ(text.find("\rC|"), std::string::npos) << text;
  // B stands in braces, not in square brackets, and so stays in the text even though none of its
  // fields is set.
  EXPECT_NE(text.find("\rB|||\r"), std::string::npos) << text;
  EXPECT_LT(written, full);
}

// The capacity is checked before the first byte goes out: one byte too few leaves the buffer as it
// was and sets written to 0, whatever it held before (7 here). A buffer of exactly the measured
// length is enough, with no extra byte for a terminator.
TEST_F(MessageTest, CheckedWriterRefusesAShortBuffer) {
  std::unique_ptr<CHL7Msg> msg(Make("REP"));
  unsigned long length = msg->GetHL7MsgOriginalLength();
  std::vector<char> buffer(length, '#');
  unsigned long written = 7;
  EXPECT_EQ(msg->EncoderHL7OriginalMsg(buffer.data(), length - 1, written), CErrorCode::ms_ERROR_HL7_PARA_ERROR);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(length, '#'));
  EXPECT_EQ(msg->EncoderHL7OriginalMsg(nullptr, 100, written), CErrorCode::ms_ERROR_HL7_PARA_ERROR);
  EXPECT_EQ(msg->EncoderHL7OriginalMsg(buffer.data(), length, written), OK);
  EXPECT_EQ(written, length);
  std::string text;
  EXPECT_EQ(msg->EncodeToString(text), OK);
  EXPECT_EQ(text, std::string(buffer.begin(), buffer.end()));
}

// A text as a field carries it, and back: the delimiters, the escape
// character, line ends, the frame's bytes and the bytes the message's
// character set cannot carry as escape sequences; reading also takes
// hexadecimal sequences and keeps any other sequence as it stands.
TEST(MessageDeal, EscapedTextsReadBack) {
  using Set = CHL7MsgDeal::CharSet;
  const struct {
    Set set;
    std::string text, er7;
  } written[] = {
      {Set::Utf8, "", ""},
      {Set::Utf8, "plain 7.41 mmol/L", "plain 7.41 mmol/L"},
      {Set::Utf8, "A|B^C~D\\E&F", "A\\F\\B\\S\\C\\R\\D\\E\\E\\T\\F"},
      {Set::Utf8, "S1\rOBX|99", "S1\\X0D\\OBX\\F\\99"},
      {Set::Utf8, "a\nb\r\n", "a\\X0A\\b\\X0D\\\\X0A\\"},
      {Set::Utf8, "R\x0bP\x1c" "1", "R\\X0B\\P\\X1C\\1"},
      {Set::Utf8, "\\F\\", "\\E\\F\\E\\"},
      // UTF-8: well-formed characters of two, three and four bytes stay
      // (U+10FFFF the last), every byte of no character goes as \Xhh\.
      {Set::Utf8, "\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf", "\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"},
      {Set::Utf8, "S\xff", "S\\XFF\\"},
      {Set::Utf8, "\x80\xbf", "\\X80\\\\XBF\\"},                              // continuation bytes alone
      {Set::Utf8, "\xc3(", "\\XC3\\("},                                         // cut by an ASCII byte
      {Set::Utf8, "a\xe2\x82", "a\\XE2\\\\X82\\"},                            // cut by the end
      {Set::Utf8, "\xc0\xaf\xe0\x80\xaf", "\\XC0\\\\XAF\\\\XE0\\\\X80\\\\XAF\\"},     // overlong forms of "/"
      {Set::Utf8, "\xed\xa0\x80", "\\XED\\\\XA0\\\\X80\\"},                   // a surrogate
      {Set::Utf8, "\xf4\x90\x80\x80", "\\XF4\\\\X90\\\\X80\\\\X80\\"},         // beyond U+10FFFF
      {Set::Utf8, "\xf8|\xfe", "\\XF8\\\\F\\\\XFE\\"},
      // The default set, ASCII, carries nothing from 0x80 up.
      {Set::Ascii, "M\xc3\xbcller|\xff", "M\\XC3\\\\XBC\\ller\\F\\\\XFF\\"},
      // Another set named in the header: its bytes are its own.
      {Set::Other, "M\xfcller|\xff", "M\xfcller\\F\\\xff"},
  };
  for (const auto& w : written) {
    EXPECT_EQ(CHL7MsgDeal::EscapeText(w.text, w.set), w.er7) << w.text;
    // Reading back takes no character set: a hexadecimal sequence stands for its byte in each of
    // them.
    EXPECT_EQ(CHL7MsgDeal::UnescapeText(w.er7), w.text) << w.er7;
  }
  EXPECT_EQ(CHL7MsgDeal::EscapeText("S\xff"), "S\\XFF\\");  // the program's messages say UTF-8
  const std::pair<std::string, Set> names[] = {
      {"UNICODE UTF-8", Set::Utf8}, {"", Set::Ascii}, {"ASCII", Set::Ascii}, {"8859/1", Set::Other}};
  for (const auto& n : names) EXPECT_TRUE(CHL7MsgDeal::CharSetOf(n.first) == n.second) << n.first;
  // These are checked for reading only, as the writer would not produce them from the result. Two
  // bytes may share one sequence, as in \X0D0A\, and small hex digits are taken; an odd number of
  // digits, no digits or a missing closing backslash leaves the characters as they are.
  const std::pair<std::string, std::string> read[] = {
      {"\\X0D0A\\", "\r\n"},   {"\\X0d\\", "\r"},         {"\\X41\\\\X42\\", "AB"},
      {"\\H\\bold\\N\\", "\\H\\bold\\N\\"}, {"\\.br\\", "\\.br\\"}, {"\\X0\\", "\\X0\\"},
      {"\\XZZ\\", "\\XZZ\\"},  {"\\X\\", "\\X\\"},        {"end\\", "end\\"},
      {"\\", "\\"},            {"a\\F\\b\\", "a|b\\"},   {"\\\\", "\\\\"},
  };
  for (const auto& r : read) EXPECT_EQ(CHL7MsgDeal::UnescapeText(r.first), r.second) << r.first;
  // The texts of an XML report: markup, tab and line ends stay for the XML
  // writer; a byte no XML document can hold goes as \Xhh\.
  const std::pair<std::string, std::string> xml[] = {
      {"<a & \"b\">\t\r\n\x7f\xc3\xa4|\\", "<a & \"b\">\t\r\n\x7f\xc3\xa4|\\"},
      {"S\xff", "S\\XFF\\"},
      {std::string("a\0b", 3), "a\\X00\\b"},
      {"\x1c\x01", "\\X1C\\\\X01\\"},
      {"\xef\xbf\xbf\xef\xbf\xbd", "\\XEF\\\\XBF\\\\XBF\\\xef\xbf\xbd"},  // U+FFFF no, U+FFFD yes
      {"\xed\xa0\x80", "\\XED\\\\XA0\\\\X80\\"},
  };
  for (const auto& x : xml) {
    EXPECT_EQ(CHL7MsgDeal::EscapeForXml(x.first), x.second) << x.first;
    EXPECT_TRUE(YOZ::IsXmlText(CHL7MsgDeal::EscapeForXml(x.first))) << x.first;
  }
  // Every byte value, in runs of every length up to four, comes back as it
  // went, and leaves in text its character set decodes.
  for (int length = 1; length <= 4; ++length) {
    // The seed is the length itself, so each run draws the same texts and a failure can be
    // repeated.
    std::srand(static_cast<unsigned>(length));
    for (int n = 0; n < 2000; ++n) {
      std::string text;
      for (int i = 0; i < length; ++i) text += static_cast<char>(std::rand() % 256);
      for (Set set : {Set::Utf8, Set::Ascii, Set::Other}) {
        const std::string er7 = CHL7MsgDeal::EscapeText(text, set);
        // The backslash is missing from this list on purpose of the format: it is what opens and
        // closes the sequences and so may appear in the output.
        EXPECT_EQ(er7.find_first_of("|^~&\r\n\x0b\x1c"), std::string::npos);
        ASSERT_EQ(CHL7MsgDeal::UnescapeText(er7), text);
        // For a set named Other nothing is known about which bytes it decodes, so only the way
        // there and back is checked for it.
        if (set == Set::Utf8) {
          ASSERT_TRUE(YOZ::IsUtf8(er7)) << er7;
        } else if (set == Set::Ascii) {
          for (char c : er7) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << er7;
        }
      }
    }
  }
}

// In UTF-8 a character leaves raw exactly when the character check takes
// it: every lead byte from 0x80 up with every second byte and the edges of
// the third's ranges.
TEST(MessageDeal, Utf8CharactersLeaveRawExactlyWhenWellFormed) {
  // YOZ::Utf8CharLength serves as the reference for EscapeText. The loops give 128 leads, 256
  // second bytes, 11 third bytes and 4 tails, about 1.4 million texts; the tails supply the fourth
  // byte that the longest characters need, or something after it.
  for (int lead = 0x80; lead <= 0xFF; ++lead)
    for (int second = 0; second <= 0xFF; ++second)
      for (int third : {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF}) {
        for (const std::string tail : {"", "\x80", "\x80\x80", "\x80z"}) {
          const std::string text = std::string(1, static_cast<char>(lead)) + static_cast<char>(second) +
                                   static_cast<char>(third) + tail;
          const int n = YOZ::Utf8CharLength(text.data(), text.data() + text.size());
          const std::string er7 = CHL7MsgDeal::EscapeText(text, CHL7MsgDeal::CharSet::Utf8);
          // Only the first character is compared, because the rest may be escaped or not. For C3
          // A4 followed by FF the length is 2, so the output must start with those two raw bytes;
          // where no character starts, the lead byte itself must open a \X sequence.
          if (n > 0) ASSERT_EQ(er7.compare(0, static_cast<size_t>(n), text, 0, static_cast<size_t>(n)), 0) << er7;
          else ASSERT_EQ(er7.compare(0, 2, "\\X"), 0) << er7;
          ASSERT_EQ(CHL7MsgDeal::UnescapeText(er7), text);
        }
        // Cut by the end after one and after two bytes.
        const std::string cut = std::string(1, static_cast<char>(lead)) + static_cast<char>(second);
        const int n = YOZ::Utf8CharLength(cut.data(), cut.data() + cut.size());
        const std::string er7 = CHL7MsgDeal::EscapeText(cut, CHL7MsgDeal::CharSet::Utf8);
        // The lead is 0x80 or more and cannot stand alone, so the two bytes pass unchanged only if
        // they form one character together. If the second is an ordinary ASCII letter, the lead is
        // escaped and the texts differ.
        ASSERT_EQ(er7 == cut, n == 2) << er7;
        ASSERT_EQ(CHL7MsgDeal::EscapeText(cut.substr(0, 1)), "\\X" + std::string(1, "0123456789ABCDEF"[lead >> 4]) +
                                                                 "0123456789ABCDEF"[lead & 15] + "\\");
      }
}

// All offsets refer to the 18 characters of the text: bars at 3, 11 and 17, "~" at 5, "^" at 7,
// "&" at 9 and the carriage return at 13. The scans for fields, repetitions, components and
// subcomponents return their bound when nothing is found, whereas the scan for a segment end
// returns null.
TEST(MessageDeal, SeparatorScans) {
  char text[] = "MSH|a~b^c&d|e\rPID|";
  char* segEnd = text + 13;  // the carriage return
  EXPECT_EQ(CHL7MsgDeal::GetNextSegSep(text, text + 18), segEnd);
  EXPECT_EQ(CHL7MsgDeal::GetNextSegSep(text, text + 12), nullptr);
  char* f1 = CHL7MsgDeal::GetNextFieldSep(text, segEnd);
  EXPECT_EQ(f1, text + 3);
  char* f2 = CHL7MsgDeal::GetNextFieldSep(f1 + 1, segEnd);
  EXPECT_EQ(f2, text + 11);
  EXPECT_EQ(CHL7MsgDeal::GetNextFieldSep(f2 + 1, segEnd), segEnd);
  char* r1 = CHL7MsgDeal::GetNextRepFieldSep(f1 + 1, segEnd, f2);
  EXPECT_EQ(r1, text + 5);
  // No further "~" follows in this field, so the scan stops at the field's end, offset 11, and
  // does not run on into the next field.
  EXPECT_EQ(CHL7MsgDeal::GetNextRepFieldSep(r1 + 1, segEnd, f2), f2);
  char* c1 = CHL7MsgDeal::GetNextComSep(r1 + 1, segEnd, f2, f2);
  EXPECT_EQ(c1, text + 7);
  EXPECT_EQ(CHL7MsgDeal::GetNextSubComSep(c1 + 1, segEnd, f2, f2, f2), text + 9);
  EXPECT_EQ(CHL7MsgDeal::GetNextSubComSep(text + 10, segEnd, f2, f2, f2), f2);
  // The range up to the carriage return holds two bars, at offsets 3 and 11, and the expected 2 is
  // their number; the offset of the first bar would be 3.
  EXPECT_EQ(CHL7MsgDeal::Find(text, segEnd, '|'), 2);
  char name[4];
  // The array needs four places: three letters and the terminator.
  CHL7MsgDeal::ParseSegName(text + 14, name);
  EXPECT_STREQ(name, "PID");
  EXPECT_TRUE(CHL7MsgDeal::IsCompleteSeg(text, text + 13));
  EXPECT_FALSE(CHL7MsgDeal::IsCompleteSeg(text, text + 12));
  char out[8] = {0};
  char* cursor = out;
  // Both helpers move the caller's cursor. Copying three bytes takes it to offset 3, then the flow
  // step moves it by 2 to offset 5 and takes the same 2 from the bytes left, 5 to 3.
  CHL7MsgDeal::HL7PoolToBuf(cursor, "abc", 3);
  unsigned long left = 5;
  CHL7MsgDeal::HL7FlowCursor(cursor, left, 2);
  EXPECT_EQ(cursor, out + 5);
  EXPECT_EQ(left, 3u);
  EXPECT_STREQ(out, "abc");
}


// --------------------------------------------- first values kept as text alone
//
// A segment keeps a field set at repetition 1, component 1, subcomponent 1
// only as that text until anything else is asked of the field. Everything it
// answers must be what the field object answers: each case runs on two
// messages, the second with the field made before the first call.

std::string SegmentText(CHL7Seg* seg) {
  // EncodeHL7FldMsg gets a bare pointer and no capacity, so the buffer depends on the measured
  // length. Eight spare bytes catch a small overrun inside the string, where the comparison of
  // cursor and length reports it.
  unsigned long length = seg->RecursiveGetSegLength();
  std::string text(length + 8, '#');
  char* cursor = &text[0];
  seg->EncodeHL7FldMsg(cursor);
  EXPECT_EQ(static_cast<unsigned long>(cursor - text.data()), length) << seg->GetSegName();
  text.resize(static_cast<size_t>(cursor - text.data()));
  return text;
}

// Gives the XML form as one string so that two messages can be compared whole. The result is
// copied out of the printer before the printer goes away.
std::string XmlText(CHL7Msg* msg) {
  TiXmlElement root("root");
  msg->EncodeHL7XMLMsg(&root);
  TiXmlPrinter printer;
  root.Accept(&printer);
  return printer.CStr();
}

CHL7Seg* FirstSeg(CHL7Msg* msg, const char* tag) {
  // The search counts this down in place, so it has to be a variable and starts anew at every
  // call.
  int n = 1;
  return msg->GetSegByTag(msg->GetSegMap(), tag, n);
}

// The texts set in turn on one field: fitting, too long for a short field,
// growing past the length, emptied, holding separators, at the most a run
// keeps, beyond it.
std::vector<std::vector<std::string>> FirstValueSequences() {
  // Within a sequence the texts go one after another into the same field, so a later one also
  // shows what became of the earlier. Against a field with room for 5, "abcdef" is one too long at
  // once, while "ab" followed by "cdefgh" meets the limit only on replacement. 65535 and 70000 lie
  // at and beyond the limit of a kept run.
  return {{"abc"},
          {"abcdef"},
          {"ab", "cdefgh"},
          {"abcd", "e"},
          {"", "x"},
          {"a^b&c~d"},
          {std::string(65535, 'w'), "v"},
          {std::string(70000, 'w')},
          {"x", std::string(70000, 'w'), "y"}};
}

// Makes the same calls on twin messages and compares only the two answers with each other, never
// with a fixed value. Refusals are therefore as good as successes, and fields outside the segment
// or without room can be passed too. The reading steps come before those that force the field
// object, so that the text-only form is really the one being read.
void ExpectFirstValuesAlike(const char* msgName, const char* tag, unsigned long fld,
                            const std::vector<std::string>& texts) {
  SCOPED_TRACE(std::string(msgName) + " " + tag + "-" + std::to_string(fld) + " first text of " +
               std::to_string(texts.size()) + ": " + texts[0].substr(0, 8));
  std::unique_ptr<CHL7Msg> kept(CHL7MsgFactory::GetInstance()->CreateHL7Msg(msgName));
  std::unique_ptr<CHL7Msg> made(CHL7MsgFactory::GetInstance()->CreateHL7Msg(msgName));
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(made, nullptr);
  CHL7Seg* a = FirstSeg(kept.get(), tag);
  CHL7Seg* b = FirstSeg(made.get(), tag);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // This is the only difference between the twins: asking for the field makes its object at once.
  // Without it both sides would take the same path and the comparison would prove nothing.
  b->GetRepField(fld);
  for (const std::string& t : texts) EXPECT_EQ(a->SetSegString(fld, 1, 1, 1, t.c_str()), b->SetSegString(fld, 1, 1, 1, t.c_str()));
  // A null text comes after the sequence, so its effect on a field already holding a value is
  // compared as well, through the reads that follow.
  EXPECT_EQ(a->SetSegString(fld, 1, 1, 1, nullptr), b->SetSegString(fld, 1, 1, 1, nullptr));
  std::string x = "-", y = "-";
  EXPECT_EQ(a->GetSegString(fld, 1, 1, 1, x), b->GetSegString(fld, 1, 1, 1, y));
  EXPECT_EQ(x, y);
  EXPECT_EQ(a->GetSegLength(), b->GetSegLength());
  EXPECT_EQ(SegmentText(a), SegmentText(b));
  EXPECT_EQ(kept->GetHL7MsgOriginalLength(), made->GetHL7MsgOriginalLength());
  EXPECT_EQ(Encode(kept.get()), Encode(made.get()));
  // Copies, as a repeated group makes them.
  CHL7Seg* ga = nullptr;
  CHL7Seg* gb = nullptr;
  // A top-level segment such as MSH has no parent, so the copy step is left out there. Testing one
  // twin for null is enough, as both were built from the same grammar.
  if (a->GetParent() && a->GetParent()->CanInsertRepeateSeg(ga) && b->GetParent()->CanInsertRepeateSeg(gb)) {
    EXPECT_EQ(ga->InsertRepeatedSeg(1), gb->InsertRepeatedSeg(1));
    EXPECT_EQ(Encode(kept.get()), Encode(made.get()));
  }
  // A second message of each, before either field is made.
  std::unique_ptr<CHL7Msg> keptXml(CHL7MsgFactory::GetInstance()->CreateHL7Msg(msgName));
  std::unique_ptr<CHL7Msg> madeXml(CHL7MsgFactory::GetInstance()->CreateHL7Msg(msgName));
  CHL7Seg* c = FirstSeg(keptXml.get(), tag);
  CHL7Seg* d = FirstSeg(madeXml.get(), tag);
  d->GetRepField(fld);
  for (const std::string& t : texts) EXPECT_EQ(c->SetSegString(fld, 1, 1, 1, t.c_str()), d->SetSegString(fld, 1, 1, 1, t.c_str()));
  EXPECT_EQ(XmlText(keptXml.get()), XmlText(madeXml.get()));
  // Anything else asked of the field: the same answer on the same value.
  EXPECT_EQ(a->SetSegString(fld, 1, 2, 1, "y"), b->SetSegString(fld, 1, 2, 1, "y"));
  EXPECT_EQ(a->GetSegString(fld, 1, 1, 1, x), b->GetSegString(fld, 1, 1, 1, y));
  EXPECT_EQ(x, y);
  EXPECT_EQ(a->SetSegString(fld, 1, 1, 1, "z"), b->SetSegString(fld, 1, 1, 1, "z"));
  EXPECT_EQ(Encode(kept.get()), Encode(made.get()));
  // Received text read into a segment holding first values.
  if (std::string(tag) != "MSH") {
    std::unique_ptr<CHL7Msg> keptIn(CHL7MsgFactory::GetInstance()->CreateHL7Msg(msgName));
    std::unique_ptr<CHL7Msg> madeIn(CHL7MsgFactory::GetInstance()->CreateHL7Msg(msgName));
    CHL7Seg* e = FirstSeg(keptIn.get(), tag);
    CHL7Seg* f = FirstSeg(madeIn.get(), tag);
    f->GetRepField(fld);
    for (const std::string& t : texts) EXPECT_EQ(e->SetSegString(fld, 1, 1, 1, t.c_str()), f->SetSegString(fld, 1, 1, 1, t.c_str()));
    // The line covers the forms a field can arrive in: plain, with component and subcomponent,
    // empty, and repeated. Each twin gets its own copy, since decoding takes the cursor and the
    // remaining length by reference.
    std::string in = std::string(tag) + "|r1|r2^s&t||r4~r5|";
    std::string in2 = in;
    char* ce = &in[0];
    char* cf = &in2[0];
    unsigned long le = in.size(), lf = in2.size();
    EXPECT_EQ(e->DecodeHL7FldMsg(ce, &in[0] + in.size(), le), f->DecodeHL7FldMsg(cf, &in2[0] + in2.size(), lf));
    // Both decoders must stop at the same distance from the start of their own copy; the pointers
    // themselves cannot be compared, as they point into different strings.
    EXPECT_EQ(ce - in.data(), cf - in2.data());
    EXPECT_EQ(Encode(keptIn.get()), Encode(madeIn.get()));
  }
}

// Types for the unusual shapes: PAIR is a plain pair, NEST holds a PAIR as its first component,
// LOST has a component whose type ZZ is defined nowhere, and EMPTY has no components at all.
const char* kShapeTypes =
    "0 - ST text\n0 - ST more\nPAIR\n"
    "0 - PAIR inner\n0 - ST more\nNEST\n"
    "0 - ZZ unknown\n0 - ST more\nLOST\n"
    "EMPTY\n";
// Thirteen fields, each a different shape: lengths from 0 to 70000, several marks in the repeat
// column, and types that are simple, composed, nested, without components or, like QQ, without any
// rule. MSH is cut down to its encoding characters, just enough for a message to be created.
const char* kShapeSegs =
    "4 ST R N - encoding characters\nMSH\n"
    "5 ST O N - short simple\n10 ST O 0 - repeats never\n10 ST O Y - repeats\n10 PAIR O N - pair\n"
    "10 NEST O N - nest\n10 LOST O N - lost\n10 QQ O N - no type rule\n10 EMPTY O N - no components\n"
    "70000 WILDCARD O Y - anything\n26 TS O N - time\n0 ST O N - no room\n10 ST O X - neither\n"
    "3 PAIR O 2 - short pair\nZ1\n";
// Z1 stands in a repeating group so that the copy step of ExpectFirstValuesAlike runs for it.
const char* kShapeMsgs = "ZM:MSH {Z1} \n";

// The clock stands still for the whole suite: the twins are created one after the other, and a
// second passing in between must not be able to make them differ.
class FirstValues : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CHL7ParseConfig* cfg = CHL7ParseConfig::GetInstance();
    cfg->ClearMap();
    hl7_test::LoadRules(*cfg, kShapeTypes, kShapeSegs, kShapeMsgs);
    host::Clock::Freeze(LocalInstant(2026, 3, 5, 8, 4, 9));
  }
  static void TearDownTestSuite() {
    host::Clock::Reset();
    CHL7ParseConfig::GetInstance()->ClearMap();
  }
};

TEST_F(FirstValues, EveryFieldShapeAnswersAsItsObject) {
  CHL7SegRule* rule = CHL7ParseConfig::GetInstance()->GetSegRule("Z1");
  ASSERT_NE(rule, nullptr);
  // Guards the fixture text: a line the reader dropped or merged would otherwise silently take a
  // shape out of the loop below.
  ASSERT_EQ(rule->GetFieldCount(), 13u);
  // Runs from 0 to 14, one position outside the thirteen fields at either end, so that the
  // refusals are compared along with the values.
  for (unsigned long fld = 0; fld <= rule->GetFieldCount() + 1; ++fld)
    for (const auto& texts : FirstValueSequences()) ExpectFirstValuesAlike("ZM", "Z1", fld, texts);
  ExpectFirstValuesAlike("ZM", "MSH", 1, {"^~\\&"});
}

// ------------------------------------------------------------ shipped rules

class ShippedMessages : public ::testing::Test {
 protected:
  // Unlike the suites above, this runs before every test. Both singletons are emptied of other
  // suites' small rules, then the shipped files are read; the clock and the header settings must
  // be in place before the test creates its first message.
  void SetUp() override {
    CHL7ParseConfig::GetInstance()->ClearMap();
    CReadHL7Table::GetInstance()->ClearTables();
    ASSERT_EQ(CHL7ParseConfig::GetInstance()->ReadConfig(CHL7ParseConfig::HL7_V24), OK);
    ASSERT_EQ(CReadHL7Table::GetInstance()->ReadTable(), OK);
    host::Clock::Freeze(LocalInstant(2026, 11, 30, 23, 59, 58));
    SetHeaderSettings();
  }
  void TearDown() override {
    host::Clock::Reset();
    CHL7ParseConfig::GetInstance()->ClearMap();
    CReadHL7Table::GetInstance()->ClearTables();
  }
  static CHL7Seg* Seg(CHL7Msg* msg, const char* tag, int n) { return msg->GetSegByTag(msg->GetSegMap(), tag, n); }
  // n observation groups, as the result message makes them.
  static void Observations(CHL7Msg* msg, int n) {
    CHL7Seg* obx = Seg(msg, "OBX", 1);
    ASSERT_NE(obx, nullptr);
    CHL7Seg* group = nullptr;
    // The climb goes from OBX to its square brackets and on to the braces around them, which is
    // the group that may repeat.
    ASSERT_TRUE(obx->GetParent()->GetParent()->CanInsertRepeateSeg(group));
    // The tree already has one observation group, so n rows need n - 1 copies; for n = 1 this is
    // the request for zero copies, which succeeds and changes nothing.
    ASSERT_EQ(group->InsertRepeatedSeg(n - 1), OK);
  }
  // As a member it exists before SetUp reads the rule files from it and is removed only after
  // TearDown.
  quvo_test::TempRoot root_{true};
};

// Nothing is set in OBR, yet it must appear with all its bars, since a reader finds the
// observations below it by their place in the structure.
TEST_F(ShippedMessages, ResultMessageWritesOBRUnfilled) {
  std::unique_ptr<CHL7Msg> msg(CHL7MsgFactory::GetInstance()->CreateHL7Msg("ORU^R01"));
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(RenderMsg(msg.get()), "MSH {[PID] {OBR {[OBX]}}}");
  EXPECT_EQ(Seg(msg.get(), "PID", 1)->SetSegString(3, 1, 1, 1, "PAT1"), OK);
  EXPECT_EQ(Seg(msg.get(), "OBX", 1)->SetSegString(5, 1, 1, 1, "7.41"), OK);
  std::string text = Encode(msg.get());
  EXPECT_EQ(text.substr(0, text.find('\r') + 1),
            "MSH|^~\\&|QUVO|LAB1|LIS|HOSP|20261130235958||ORU^R01|MSG0001|P|2.4||||AL||UNICODE UTF-8||||\r");
  std::vector<std::string> segments;
  std::istringstream in(text);
  for (std::string s; std::getline(in, s, '\r');) segments.push_back(s);
  ASSERT_EQ(segments.size(), 4u);
  // Again one bar more than fields: PID has 38, so 39 bars, 3 before the end of PAT1 and 36 after
  // it. OBR has 47 fields and 48 bars, OBX 17 fields and 18 bars, 5 and 13.
  EXPECT_EQ(segments[1], "PID|||PAT1" + std::string(36, '|'));
  EXPECT_EQ(segments[2], "OBR" + std::string(48, '|'));
  EXPECT_EQ(segments[3], "OBX|||||7.41" + std::string(13, '|'));
}

TEST_F(ShippedMessages, Acknowledgement) {
  std::unique_ptr<CHL7Msg> msg(CHL7MsgFactory::GetInstance()->CreateHL7Msg("ACK"));
  ASSERT_NE(msg, nullptr);
  CHL7Seg* msa = Seg(msg.get(), "MSA", 1);
  ASSERT_NE(msa, nullptr);
  // The field is given a code, not a text; the shipped tables turn it into the "AA" that shows up
  // in the written MSA.
  EXPECT_EQ(msa->SetSegEncodeValue(1, 1, 1, 1, CTagValue::ms_TAG_HL7_ACK_CODE_AA), OK);
  EXPECT_EQ(msa->SetSegString(2, 1, 1, 1, "CTL42"), OK);
  std::string text = Encode(msg.get());
  EXPECT_NE(text.find("||ACK|MSG0001|P|2.4|"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.find("\rMSA")), "\rMSA|AA|CTL42|||||\r");
  // A code without an entry in the tables is refused with an error of its own.
  EXPECT_EQ(msa->SetSegEncodeValue(1, 1, 1, 1, 0x7DC0099), CErrorCode::ms_ERROR_HL7_VALUE_NO_ENCODED);
}

// Repeats the twin comparison on the shipped rules, with nine sequences of texts for every field
// of the five segments. Positions outside a segment are left to the suite with the small rules.
TEST_F(ShippedMessages, EveryFieldAnswersAsItsObject) {
  const std::pair<const char*, const char*> segments[] = {
      {"ORU^R01", "MSH"}, {"ORU^R01", "PID"}, {"ORU^R01", "OBR"}, {"ORU^R01", "OBX"}, {"ACK", "MSA"}};
  for (const auto& s : segments) {
    CHL7SegRule* rule = CHL7ParseConfig::GetInstance()->GetSegRule(s.second);
    ASSERT_NE(rule, nullptr) << s.second;
    for (unsigned long fld = 1; fld <= rule->GetFieldCount(); ++fld)
      for (const auto& texts : FirstValueSequences()) ExpectFirstValuesAlike(s.first, s.second, fld, texts);
  }
}

TEST_F(ShippedMessages, OneObservationGroupPerRow) {
  std::unique_ptr<CHL7Msg> msg(CHL7MsgFactory::GetInstance()->CreateHL7Msg("ORU^R01"));
  Observations(msg.get(), 3);
  for (int i = 1; i <= 3; ++i) {
    CHL7Seg* obx = Seg(msg.get(), "OBX", i);
    ASSERT_NE(obx, nullptr) << i;
    EXPECT_EQ(obx->SetSegString(1, 1, 1, 1, std::to_string(i).c_str()), OK);
  }
  EXPECT_EQ(Seg(msg.get(), "OBX", 4), nullptr);
  // Only the inner observation group was repeated, so there is still a single OBR above the three
  // rows.
  EXPECT_EQ(Seg(msg.get(), "OBR", 2), nullptr);
  int n = 3;
  EXPECT_NE(msg->GetSegByTag(msg->GetSegMap(), "OBX", n), nullptr);
  std::string text = Encode(msg.get());
  EXPECT_NE(text.find("\rOBX|1|"), std::string::npos);
  EXPECT_NE(text.find("\rOBX|3|"), std::string::npos);
  EXPECT_LT(text.find("\rOBX|1|"), text.find("\rOBX|2|"));
  // In this grammar PID and OBX stand in square brackets and vanish, filled or not, while OBR
  // stands only in braces and remains.
  msg->SetEncodeOptionSeg(false);
  std::string lean;
  EXPECT_EQ(msg->EncodeToString(lean), OK);
  EXPECT_EQ(lean.find("OBX"), std::string::npos);
  EXPECT_EQ(lean.find("PID"), std::string::npos);
  EXPECT_NE(lean.find("\rOBR|"), std::string::npos);
}

// Runs the independent parser over the text and returns, per segment, its name
// and field texts as that parser sees them (positions as the standard counts).

// The independent parser's view of the message: the segments in order, each
// with every field of its definition, holding exactly the texts expected.
using Expected = std::map<std::pair<std::string, int>, std::map<int, std::string>>;
// The expected order is built from the tree itself, by searching for each name until an occurrence
// is missing, and then held against the order the parser reports. The map is not const because
// looking up a segment with nothing set adds an empty entry, which then expects every field to be
// empty.
void ExpectParsedAlike(const quvo_test::TempRoot& root, CHL7Msg* msg, Expected& expected,
                       const std::map<std::string, size_t>& fieldCounts) {
  std::vector<std::string> order;
  CHL7Seg* first = msg->GetSegment(1);
  order.push_back(first->GetSegName());
  std::map<unsigned long, CHL7Seg*> nodes = msg->GetSegMap();
  for (const char* tag : {"PID", "OBR", "OBX"}) {
    for (int i = 1;; ++i) {
      // The search counts its argument down, so it gets a copy and the loop's own number stays
      // intact.
      int n = i;
      if (msg->GetSegByTag(nodes, tag, n) == nullptr) break;
      order.push_back(tag);
    }
  }
  std::string text = Encode(msg);
  auto parsed = quvo_test::ReadWithPythonHl7(root, text);
  std::vector<std::string> seenOrder;
  for (auto& s : parsed) seenOrder.push_back(s.first);
  EXPECT_EQ(seenOrder, order);
  std::map<std::string, int> seen;
  for (auto& s : parsed) {
    int occurrence = ++seen[s.first];
    // Every field of the definition is there, and the empty text after the last "|".
    ASSERT_EQ(s.second.size(), fieldCounts.at(s.first) + 1) << s.first;
    EXPECT_EQ(s.second.back(), "") << s.first;
    const auto& want = expected[{s.first, occurrence}];
    for (size_t i = 0; i + 1 < s.second.size(); ++i) {
      // The parser's list starts at index 0 and the standard's positions at 1. For MSH the parser
      // lists the separator as the first field, which is why position 1 is expected to be "|".
      int position = static_cast<int>(i) + 1;
      auto it = want.find(position);
      EXPECT_EQ(s.second[i], it == want.end() ? "" : it->second) << s.first << occurrence << "-" << position;
    }
  }
}

TEST_F(ShippedMessages, IndependentParserSeesTheSameSegmentsAndFields) {
  std::unique_ptr<CHL7Msg> msg(CHL7MsgFactory::GetInstance()->CreateHL7Msg("ORU^R01"));
  ASSERT_NE(msg, nullptr);
  Observations(msg.get(), 3);
  // What is set, by segment occurrence and field position as the standard counts.
  Expected expected;
  // Sets a value and notes what should be seen on the wire in one step, so the two cannot drift
  // apart. SetSegER7 takes separators in the value as structure, SetSegString as ordinary
  // characters to be escaped. An ASSERT in here leaves only the lambda, and the test goes on with
  // the next call.
  auto set = [&](const char* tag, int occurrence, int field, int comp, const std::string& value,
                 const std::string& wire, bool composed = false) {
    CHL7Seg* seg = Seg(msg.get(), tag, occurrence);
    ASSERT_NE(seg, nullptr) << tag << occurrence;
    const unsigned long r = composed ? seg->SetSegER7(field, 1, comp, 1, value.c_str())
                                     : seg->SetSegString(field, 1, comp, 1, value.c_str());
    ASSERT_EQ(r, OK) << tag << "-" << field;
    expected[{tag, occurrence}][field] = wire;
  };
  set("PID", 1, 3, 1, "PAT-0042", "PAT-0042");
  set("PID", 1, 8, 1, "F", "F");
  set("OBR", 1, 2, 1, "Level 2", "Level 2");
  set("OBR", 1, 3, 1, "S 20261130 7", "S 20261130 7");
  set("OBR", 1, 4, 1, "BG8", "BG8");
  set("OBR", 1, 7, 1, "20261130235001", "20261130235001");
  set("OBR", 1, 13, 1, "BGQc", "BGQc");
  set("OBR", 1, 14, 1, "L2-4711", "L2-4711");
  set("OBR", 1, 15, 1, "Arterial", "Arterial");
  set("OBR", 1, 16, 1, "op 7", "op 7");
  const char* names[] = {"Sodium ion", "Potassium", "pH"};
  const char* values[] = {"141.3", "4.02", "7.412"};
  for (int i = 1; i <= 3; ++i) {
    set("OBX", i, 1, 1, std::to_string(i), std::to_string(i));
    set("OBX", i, 2, 1, "NM", "NM");
    set("OBX", i, 3, 1, std::string("P") + std::to_string(i), std::string("P") + std::to_string(i));
    set("OBX", i, 4, 1, names[i - 1], names[i - 1]);
    set("OBX", i, 5, 1, values[i - 1], values[i - 1]);
    set("OBX", i, 6, 1, "mmol/L", "mmol/L");
    set("OBX", i, 7, 1, "3.5^5.1", "3.5^5.1", true);  // composed: its "^" makes components
    set("OBX", i, 8, 1, "N", "N");
    set("OBX", i, 15, 1, "a|b^c", "a\\F\\b\\S\\c");  // a text: its separators escaped
    set("OBX", i, 13, 1, "Pass", "Pass");
    set("OBX", i, 14, 1, "20261130235958", "20261130235958");
    set("OBX", i, 16, 1, "op 7", "op 7");
  }
  // None of this is set by the test: it comes from the header settings, the frozen clock, the
  // message name and the rules, all filled in at creation. Positions count the separator as 1, so
  // the time is at 7 and the message type at 9.
  expected[{"MSH", 1}] = {{1, "|"},  {2, "^~\\&"},    {3, "QUVO"}, {4, "LAB1"}, {5, "LIS"},
                          {6, "HOSP"}, {7, "20261130235958"}, {9, "ORU^R01"}, {10, "MSG0001"}, {11, "P"},
                          {12, "2.4"}, {16, "AL"}, {18, "UNICODE UTF-8"}};
  const std::map<std::string, size_t> fieldCounts = {{"MSH", 21}, {"PID", 38}, {"OBR", 47}, {"OBX", 17}};

  ExpectParsedAlike(root_, msg.get(), expected, fieldCounts);
}

// A text goes out in the character set the header names (MSH-18): a message
// in UTF-8 takes its letters and escapes what is no character; one in the
// default set, ASCII (no MSH-18), escapes every byte from 0x80 up; one in a
// set of its own keeps the bytes. Each reads back as stored, and decodes in
// its set.
TEST_F(ShippedMessages, TextsLeaveInTheCharacterSetTheHeaderNames) {
  // One valid two-byte letter, one byte that is no UTF-8, a separator and a digit: each of the
  // three sets treats this mix differently, but the bar is escaped in all of them.
  const std::string text = "Q\xc3\xa9\xff|1";
  const struct {
    const char* set;
    const char* msa2;
  } cases[] = {
      {"UNICODE UTF-8", "Q\xc3\xa9\\XFF\\\\F\\1"},
      {"", "Q\\XC3\\\\XA9\\\\XFF\\\\F\\1"},
      {"8859/1", "Q\xc3\xa9\xff\\F\\1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    // Has to come before the message is created, since the header takes its character set at that
    // moment.
    CGeneralInfo::GetGeneralInstance()->SetCodeType(c.set);
    std::unique_ptr<CHL7Msg> ack(CHL7MsgFactory::GetInstance()->CreateHL7Msg("ACK"));
    ASSERT_NE(ack, nullptr);
    ASSERT_EQ(Seg(ack.get(), "MSA", 1)->SetSegString(2, 1, 1, 1, text.c_str()), OK);
    const std::string er7 = Encode(ack.get());
    EXPECT_NE(er7.find(std::string("\rMSA||") + c.msa2 + "|"), std::string::npos) << er7;
    // With this argument the parser's texts are compared in their decoded form, so the result is
    // held against the stored text and not against the escaped one. Index 1 is MSA-2.
    const quvo_test::Er7Segments segs = quvo_test::ReadWithPythonHl7(root_, er7, true);
    ASSERT_EQ(segs.size(), 2u);
    ASSERT_GE(segs[1].second.size(), 2u);
    EXPECT_EQ(segs[1].second[1], text);
    std::string back;
    EXPECT_EQ(Seg(ack.get(), "MSA", 1)->GetSegString(2, 1, 1, 1, back), OK);
    EXPECT_EQ(back, text);
  }
  // The last case leaves "8859/1" in the shared settings, so the usual ones are put back.
  SetHeaderSettings();
}

TEST_F(ShippedMessages, RandomTextsInEveryFieldReadBackAlike) {
  // Characters that are no separators: printable ASCII and UTF-8 letters,
  // which pass through byte for byte (a message in UTF-8 takes them whole).
  std::vector<std::string> alphabet;
  for (char c : std::string("ABCXYZabcxyz0123456789 .,:;-_/()+*#%@!?='\"")) alphabet.push_back(std::string(1, c));
  for (const char* letter : {"\xc3\xa4", "\xc3\xb6", "\xc3\xbc", "\xc3\x9f", "\xe2\x82\xac"}) alphabet.push_back(letter);
  const std::map<std::string, size_t> fieldCounts = {{"MSH", 21}, {"PID", 38}, {"OBR", 47}, {"OBX", 17}};
  for (unsigned seed = 1; seed <= 5; ++seed) {
    // A fixed seed per round keeps the five messages the same in every run; the row count, the
    // empty fields and the texts all draw from it in this order.
    std::srand(seed);
    std::unique_ptr<CHL7Msg> msg(CHL7MsgFactory::GetInstance()->CreateHL7Msg("ORU^R01"));
    ASSERT_NE(msg, nullptr);
    int rows = 1 + std::rand() % 37;
    if (rows > 1) Observations(msg.get(), rows);
    Expected expected;
    expected[{"MSH", 1}] = {{1, "|"},  {2, "^~\\&"},    {3, "QUVO"}, {4, "LAB1"}, {5, "LIS"},
                            {6, "HOSP"}, {7, "20261130235958"}, {9, "ORU^R01"}, {10, "MSG0001"}, {11, "P"},
                            {12, "2.4"}, {16, "AL"}, {18, "UNICODE UTF-8"}};
    std::map<unsigned long, CHL7Seg*> nodes = msg->GetSegMap();
    for (const char* tag : {"PID", "OBR", "OBX"}) {
      for (int occurrence = 1;; ++occurrence) {
        int n = occurrence;
        CHL7Seg* seg = msg->GetSegByTag(nodes, tag, n);
        if (seg == nullptr) break;
        for (unsigned long f = 1; f <= seg->GetFieldCount(); ++f) {
          if (std::rand() % 4 == 0) continue;  // some fields stay empty
          // The text is kept to the room the rule gives, and to 16 bytes at most, so that each set
          // must succeed. This needs a length of at least 1 in every shipped field rule, since it
          // is the divisor in the next line.
          unsigned long room = seg->GetSegRule()->GetFieldRule(f)->GetLength();
          size_t length = 1 + std::rand() % (room < 16 ? room : 16);
          std::string text;
          while (text.size() < length) {
            const std::string& c = alphabet[std::rand() % alphabet.size()];
            // A letter of several bytes that would pass the wanted length is replaced by one "A",
            // so no character is cut. With 2 of 4 bytes filled, the three-byte euro sign would
            // make 5, so "A" is added and the loop goes on at 3.
            text += text.size() + c.size() <= length ? c : std::string("A");
          }
          ASSERT_EQ(seg->SetSegString(f, 1, 1, 1, text.c_str()), OK) << tag << "-" << f << " " << text;
          // The alphabet holds no separator and no backslash, so what is expected on the wire is
          // the text itself.
          expected[{tag, occurrence}][static_cast<int>(f)] = text;
        }
      }
    }
    ExpectParsedAlike(root_, msg.get(), expected, fieldCounts);
  }
}

}  // namespace
