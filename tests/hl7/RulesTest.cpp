// Rule files: the column reads of data types and segment definitions, the grammar
// reader's states, brackets and refusals, and the shipped rules of the instrument.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <functional>

#include <string>
#include <vector>

#include "HL7Rules.h"
#include "HL7Table.h"
#include "Hl7TestUtil.h"
#include "TempRoot.h"

using hl7_test::LoadRules;
using hl7_test::MemFile;
using hl7_test::RenderRule;

namespace {

// Component lines come before the name that owns them: the three lines above CE are collected and
// stored when the name is read. The first two columns are the table and the extended table, so the
// third component has table 396 and extended table 300.
const char* kTypes =
    "0 - ST identifier\n"
    "0 - ST text\n"
    "396 0300 ID name of coding system\n"
    "CE\n";

// Same layout as the data types: the field lines stand above the segment name that closes them.
// MSH ends up with two fields and the other five segments with one. The columns are length, data
// type, required, repetition, table and description.
const char* kSegs =
    "4 ST R N - encoding characters\n"
    "15 CE R N - message type\n"
    "MSH\n"
    "20 ST R Y - patient id\n"
    "PID\n"
    "2 IS O N - class\n"
    "PV1\n"
    "22 ST O N - filler order number\n"
    "OBR\n"
    "20 ST O N - value\n"
    "OBX\n"
    "2 ID R N 0008 acknowledgment code\n"
    "MSA\n";

// ------------------------------------------------------------ field columns

struct FieldCase {
  const char* line;
  // The numbers the store must hold after the letters and dashes of the line have been translated.
  unsigned long required, repetitions, table;
  bool repeatable;
};

TEST(HL7Rules, FieldLineColumns) {
  // Of the required letters only R gives 1; O, C, B and X all give 0. In the repetition column Y
  // becomes 100, N becomes 1, a number stands for itself and a dash gives 0. Repeatable goes with
  // a count above 1, so 0 and 1 are both false. Table 0396 must read as decimal 396 in spite of
  // its leading zero, and a dash as 0.
  const FieldCase cases[] = {
      {"20 ST R Y - x", 1, 100, 0, true},    {"20 ST O N - x", 0, 1, 0, false},
      {"20 ST C 5 - x", 0, 5, 0, true},      {"20 ST B - - x", 0, 0, 0, false},
      {"20 ST X N 0396 x", 0, 1, 396, false}, {"20 ST R N - x", 1, 1, 0, false},
      {"20 ST O 12 0001 x", 0, 12, 1, true},
  };
  for (const auto& c : cases) {
    // A new store for each case, since the first ZZZ read would otherwise stay and the later lines
    // would be dropped as duplicates.
    CHL7ParseConfig cfg;
    // The name line has to follow, because a field line alone belongs to no segment and would not
    // be stored.
    MemFile f(std::string(c.line) + "\nZZZ\n");
    ASSERT_EQ(cfg.ReadSegRules(f.get()), CErrorCode::ms_RETURN_NO_ERROR);
    CHL7SegRule* seg = cfg.GetSegRule("ZZZ");
    // ASSERT and not EXPECT, because the pointer is used right after it. A failure here ends the
    // whole test, so the remaining cases do not run.
    ASSERT_NE(seg, nullptr) << c.line;
    CHL7FieldRule* field = seg->GetFieldRule(1);
    ASSERT_NE(field, nullptr) << c.line;
    EXPECT_EQ(field->GetRequired(), c.required) << c.line;
    EXPECT_EQ(field->GetMaxRepetitions(), c.repetitions) << c.line;
    EXPECT_EQ(field->IsRepeatable(), c.repeatable) << c.line;
    EXPECT_EQ(field->GetFieldTable(), c.table) << c.line;
    EXPECT_EQ(field->GetLength(), 20u) << c.line;
    EXPECT_STREQ(field->GetDataType(), "ST") << c.line;
    EXPECT_STREQ(field->GetDescription(), "x") << c.line;
  }
}

TEST(HL7Rules, DataTypeBlocksAndTypeLinks) {
  CHL7ParseConfig cfg;
  // Both extra blocks hold one component each. If the second CE replaced the first the count would
  // be 1, and if it were appended 4; only dropping it leaves 3.
  LoadRules(cfg, kTypes + std::string("0 - ST dropped first\nCE\n7 - ST no name at the end\n"),
            "250 CE O N 0078 coded\n30 XYZ O N - unknown composite\n10 NM O N - number\nSEG\n", "");
  CHL7TypeRule* ce = cfg.GetTypeRule("CE");
  ASSERT_NE(ce, nullptr);
  EXPECT_EQ(ce->GetComponentCount(), 3u);  // the second CE block is dropped
  EXPECT_EQ(cfg.GetTypeRuleCount(), 1u);   // and so is the nameless block at the end
  CHL7DataRule* third = ce->GetDataRule(3);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetTable(), 396u);
  EXPECT_EQ(third->GetExtendTable(), 300u);
  EXPECT_STREQ(third->GetDataType(), "ID");
  EXPECT_STREQ(third->GetDescription(), "name of coding system");
  EXPECT_FALSE(third->IsComplex());

  CHL7SegRule* seg = cfg.GetSegRule("SEG");
  ASSERT_NE(seg, nullptr);
  EXPECT_EQ(seg->GetFieldCount(), 3u);
  // Compared by address: the field points to the very rule object that the store returns for CE,
  // not to an equal one.
  EXPECT_EQ(seg->GetFieldRule(1)->GetTypeRule(), ce);
  EXPECT_EQ(seg->GetFieldRule(2)->GetTypeRule(), nullptr);  // composite without definition
  EXPECT_EQ(seg->GetFieldRule(3)->GetTypeRule(), nullptr);  // simple
}

TEST(HL7Rules, DescriptionsAndOverlongRests) {
  CHL7ParseConfig cfg;
  std::string longRest(90, 'd');
  testing::internal::CaptureStderr();
  // Three forms of the text after the type. Digits and blanks ahead of the description are
  // skipped, so "  12 ok text" gives "ok text" and the carriage return is not kept. The 90
  // characters of the second line pass the limit of 63. A rest made of digits alone leaves an
  // empty description.
  LoadRules(cfg, "0 - ST   12 ok text\r\n0 - ST " + longRest + "\n0 - ST 123\nXT\n", "", "");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("longer than 63"), std::string::npos) << err;
  CHL7TypeRule* xt = cfg.GetTypeRule("XT");
  ASSERT_NE(xt, nullptr);
  // The overlong rest is cut off, not read as the next line.
  EXPECT_EQ(xt->GetComponentCount(), 3u);
  EXPECT_STREQ(xt->GetDataRule(1)->GetDescription(), "ok text");
  EXPECT_STREQ(xt->GetDataRule(3)->GetDescription(), "");
}

TEST(HL7Rules, RuleObjectsRefuseNamesBeyondTheirFields) {
  CHL7TypeRule type;
  // The limit is tested from both sides: 32 characters are refused and leave the name empty, 31
  // are taken. The object stays usable after a refusal.
  EXPECT_EQ(type.SetData(std::string(32, 'T').c_str(), 1), CErrorCode::ms_ERROR_HL7_INIT);
  EXPECT_STREQ(type.GetTypeName(), "");
  EXPECT_EQ(type.SetData(std::string(31, 'T').c_str(), 1), CErrorCode::ms_RETURN_NO_ERROR);
  CHL7SegRule seg;
  // A segment name has three characters at most.
  EXPECT_EQ(seg.SetData("ABCD", 1), CErrorCode::ms_ERROR_HL7_INIT);
  EXPECT_EQ(seg.SetData("ABC", 1), CErrorCode::ms_RETURN_NO_ERROR);
  CHL7MSGRule msg;
  // ORU^R01 fills the seven characters of the event name exactly; one more is refused, not cut.
  EXPECT_EQ(msg.SetEventMsgName("ORU^R01X"), CErrorCode::ms_ERROR_HL7_INIT);
  EXPECT_STREQ(msg.GetEventMsgName(), "");
  EXPECT_EQ(msg.SetEventMsgName("ORU^R01"), CErrorCode::ms_RETURN_NO_ERROR);
  CHL7DataRule data;
  // The numbers are stored before the type name is checked, so after the refusal the table is
  // already 1 while the type name is still empty. A caller must go by the return code and not by
  // the fields.
  EXPECT_EQ(data.SetData(1, 2, std::string(31, 'X').c_str(), "x\n"), CErrorCode::ms_ERROR_HL7_INIT);
  EXPECT_EQ(data.GetTable(), 1u);
  EXPECT_STREQ(data.GetDataType(), "");
  CHL7FieldRule field;
  // Same order as in the data rule: the length 9 is kept although the call fails.
  EXPECT_EQ(field.SetData(9, std::string(31, 'X').c_str(), 1, 1, 0, "x\n", false), CErrorCode::ms_ERROR_HL7_INIT);
  EXPECT_EQ(field.GetLength(), 9u);
  // The constructor has no return code to refuse with, so it cuts the name to three characters,
  // unlike the SetData calls above.
  CHL7MSGTerm seg3("OBXX");
  EXPECT_STREQ(seg3.GetSegName(), "OBX");
  CHL7MSGTerm child("PID");
  // A term that names a segment is a leaf. Only bracket terms take children, so the link is
  // refused.
  EXPECT_EQ(seg3.LinkComplexMsgTerm(&child), CErrorCode::ms_ERROR_HL7_UNKNOWN);
}

// ------------------------------------------------------------------ grammars

struct GrammarCase {
  const char* grammar;
  unsigned long result;
  // A null pointer here means that the tree is not compared at all.
  const char* tree;    // rendering of the stored rule, "(none)" when not stored
  const char* err;     // expected on standard error ("" = nothing)
  // Compared as a whole, while the text for standard error only has to occur somewhere in what was
  // written.
  const char* out;     // expected on standard output ("" = nothing)
};

TEST(HL7Rules, GrammarReader) {
  const unsigned long OK = CErrorCode::ms_RETURN_NO_ERROR, INIT = CErrorCode::ms_ERROR_HL7_INIT;
  // Nineteen open brackets are the deepest nesting accepted and the twentieth is refused. Both
  // strings are named variables because the table below keeps their c_str() pointers, which must
  // stay valid through the loop.
  const std::string deep19 = std::string(19, '[') + "PID" + std::string(19, ']');
  const std::string deep20 = std::string(20, '[') + "PID" + std::string(20, ']');
  // A segment name is stored only when a blank, comma, tab or bracket follows it, which is why
  // most grammars end in a blank. A carriage return ends the line without storing a pending name.
  // Round brackets group but leave no trace in the tree, a closing bracket of the wrong kind is
  // skipped, and so is an unknown segment such as ZZZ. The number after "Bad char" is the
  // character code, 45 for '-'. The digit on standard output tells the place: 1 after an opening
  // bracket, 2 after a closing one, 3 after a finished name.
  const GrammarCase cases[] = {
      {"MSH {[PID [PV1]] {OBR {[OBX] }}} ", OK, "MSH {[PID [PV1]] {OBR {[OBX]}}}", "", ""},
      {"MSH {[PID] {OBR {[OBX]}}}", OK, "MSH {[PID] {OBR {[OBX]}}}", "", ""},
      {"MSH,PID\tOBR ", OK, "MSH PID OBR", "", ""},
      {"[PID}] ", OK, "[PID]", "", ""},
      {"<PID> ", OK, "<PID>", "", ""},
      {"(PID PV1) OBR ", OK, "PID PV1 OBR", "", ""},
      {"[(PID PV1)] ", OK, "[PID PV1]", "", ""},
      {"MSH ZZZ PID ", OK, "MSH PID", "", ""},
      {"MSH PID", OK, "MSH", "", ""},  // a name pending at the end adds nothing
      {"MSH PID \rOBR ", OK, "MSH PID", "", ""},
      {"MSH PID\r", OK, "MSH", "", ""},
      {"[PID ", INIT, "(none)", "unmatched paren. [ in T\n", "unmatched paren \r\n"},
      {"MSH - PID ", INIT, "(none)", "Bad char - (45)\n", "Bad char3: (45)\r\n"},
      {"MSH|PID ", INIT, "(none)", "Bad char | (124)\n", ""},
      {"[-PID] ", INIT, "(none)", "Bad char - (45)\n", "Bad char1 \r\n"},
      {"[PID]-", INIT, "(none)", "Bad char - (45)\n", "Bad char2 \r\n"},
      {"[] ", INIT, "(none)", "ERROR messing seg\n", ""},
      {"MSH PIDPIDPID ", INIT, "(none)", "longer than 8", ""},
      {deep19.c_str(), OK, nullptr, "", ""},
      {"{(PID)} ", OK, "{PID}", "", ""},
      {deep20.c_str(), INIT, "(none)", "more than 19 open brackets", ""},
  };
  for (const auto& c : cases) {
    CHL7ParseConfig cfg;
    unsigned long result = 0;
    // The reader writes to both streams, so each is captured on its own and checked separately.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // The rule name T stands before the colon. The line feed added here does not finish a pending
    // name either, so "MSH PID" still yields only MSH.
    LoadRules(cfg, kTypes, kSegs, std::string("T:") + c.grammar + "\n", &result);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result) << c.grammar;
    if (c.tree) {
      EXPECT_EQ(RenderRule(cfg.GetMsgRule("T")), c.tree) << c.grammar;
    }
    // An empty expectation is strict: the grammar must then be read without a word on standard
    // error.
    if (c.err[0]) {
      EXPECT_NE(err.find(c.err), std::string::npos) << c.grammar << " gave: " << err;
    } else {
      EXPECT_EQ(err, "") << c.grammar;
    }
    EXPECT_EQ(out, c.out) << c.grammar;
  }
}

TEST(HL7Rules, GrammarTermsKnowTheirParentsAndRules) {
  CHL7ParseConfig cfg;
  LoadRules(cfg, kTypes, kSegs, "ORU^R01:MSH {[PID] {OBR {[OBX]}}}\n");
  CHL7MSGRule* rule = cfg.GetMsgRule("ORU^R01");
  ASSERT_NE(rule, nullptr);
  EXPECT_STREQ(rule->GetEventMsgName(), "ORU^R01");
  // Terms and children are numbered from 1, so with two terms the last one is [2].
  ASSERT_EQ(rule->GetTerms().size(), 2u);
  CHL7MSGTerm* msh = rule->GetTerms()[1];
  EXPECT_EQ(msh->GetSegRule(), cfg.GetSegRule("MSH"));
  EXPECT_EQ(msh->GetParent(), nullptr);
  // The path follows the brackets: term 2 is the outer { }, whose children are [PID] and {OBR
  // ...}. Child 2 of that group is {[OBX]}, whose only child is [OBX], which holds OBX itself.
  // Every bracket pair is a term of its own, even where two stand directly together.
  CHL7MSGTerm* outer = rule->GetTerms()[2];
  EXPECT_EQ(outer->GetProperty(), CHL7MSGTerm::REPEAT);
  CHL7MSGTerm* obrGroup = outer->GetChildren()[2];
  CHL7MSGTerm* obxRepeat = obrGroup->GetChildren()[2];
  CHL7MSGTerm* obxOption = obxRepeat->GetChildren()[1];
  CHL7MSGTerm* obx = obxOption->GetChildren()[1];
  EXPECT_STREQ(obx->GetSegName(), "OBX");
  // Walks back up from the leaf: each parent link must name the term through which the child was
  // reached, up to the outer group.
  EXPECT_EQ(obx->GetParent(), obxOption);
  EXPECT_EQ(obxOption->GetParent(), obxRepeat);
  EXPECT_EQ(obxRepeat->GetParent(), obrGroup);
  EXPECT_EQ(obrGroup->GetParent(), outer);
}

TEST(HL7Rules, MessageRuleFileLines) {
  // First line of a name wins; an error stops the file but keeps earlier lines.
  {
    CHL7ParseConfig cfg;
    unsigned long r = 1;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // The second A differs from the first, so the stored tree shows which one won. B fails on the
    // dash, and C is correct but comes after the error.
    LoadRules(cfg, kTypes, kSegs, "A:MSH PID \r\nA:MSH OBR \nB:MSH - \nC:MSH \n", &r);
    // Both streams are compared whole, so the duplicate A is also shown to be dropped silently.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bad char3: (45)\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Bad char - (45)\n");
    EXPECT_EQ(r, CErrorCode::ms_ERROR_HL7_INIT);
    EXPECT_EQ(RenderRule(cfg.GetMsgRule("A")), "MSH PID");
    EXPECT_EQ(cfg.GetMsgRule("B"), nullptr);
    EXPECT_EQ(cfg.GetMsgRule("C"), nullptr);
  }
  // An empty grammar ends the file: the rules before it stay, none after it.
  {
    CHL7ParseConfig cfg;
    unsigned long r = 1;
    // B has nothing after its colon. This is not an error, but C is never reached.
    LoadRules(cfg, kTypes, kSegs, "A:MSH \nB:\nC:MSH \n", &r);
    EXPECT_EQ(r, CErrorCode::ms_RETURN_NO_ERROR);
    EXPECT_NE(cfg.GetMsgRule("A"), nullptr);
    EXPECT_EQ(cfg.GetMsgRule("C"), nullptr);
    EXPECT_EQ(cfg.GetMsgRuleCount(), 1u);
  }
  // The last line's line end may be missing; a long name keys its rule.
  {
    CHL7ParseConfig cfg;
    // The first name has nine characters: too long for the event name of seven, but within the 19
    // that a key may have. The rule is therefore found by its full name while its own event name
    // stays empty. The second line ends in a blank, which finishes MSA without a line feed.
    LoadRules(cfg, kTypes, kSegs, "LONGNAME1:MSH \nACK:MSH MSA ");
    CHL7MSGRule* longName = cfg.GetMsgRule("LONGNAME1");
    ASSERT_NE(longName, nullptr);
    EXPECT_STREQ(longName->GetEventMsgName(), "");
    EXPECT_EQ(RenderRule(cfg.GetMsgRule("ACK")), "MSH MSA");
  }
  // A name beyond its 19 characters is refused with a line; the next line reads.
  {
    CHL7ParseConfig cfg;
    testing::internal::CaptureStderr();
    // Only the line with the 25 character name is lost. Its grammar must not be taken for the
    // start of another rule, hence the count of 1.
    LoadRules(cfg, kTypes, kSegs, std::string(25, 'N') + ":MSH \nACK:MSH MSA \n");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("longer than 19"), std::string::npos) << err;
    EXPECT_EQ(cfg.GetMsgRuleCount(), 1u);
    EXPECT_NE(cfg.GetMsgRule("ACK"), nullptr);
  }
}

TEST(HL7Rules, VersionsMissingFilesAndClearMap) {
  quvo_test::TempRoot root;
  CHL7ParseConfig cfg;
  // Starts as "x" so that the empty result shows that GetVersion overwrites its argument.
  std::string version = "x";
  cfg.GetVersion(version);
  EXPECT_EQ(version, "");
  // The two calls differ on an unsupported version: ReadRules reports the mismatch, while
  // ReadConfig returns no error and leaves the version empty.
  EXPECT_EQ(cfg.ReadRules(2), CErrorCode::ms_ERROR_HL7_VERSION_NO_MATCH);
  EXPECT_EQ(cfg.ReadConfig(2), CErrorCode::ms_RETURN_NO_ERROR);
  cfg.GetVersion(version);
  EXPECT_EQ(version, "");

  testing::internal::CaptureStderr();
  // The rule files do not exist yet. They are reported on standard error only: the call still
  // succeeds and the version is set.
  EXPECT_EQ(cfg.ReadConfig(CHL7ParseConfig::HL7_V24), CErrorCode::ms_RETURN_NO_ERROR);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("FAILED TO OPEN: /home/quvo/HL7v24/rules/datatypes.v24\n"), std::string::npos) << err;
  EXPECT_NE(err.find("FAILED TO OPEN: /home/quvo/HL7v24/rules/msgRules.v24\n"), std::string::npos) << err;
  cfg.GetVersion(version);
  EXPECT_EQ(version, "2.4");

  root.Write("/home/quvo/HL7v24/rules/datatypes.v24", kTypes);
  root.Write("/home/quvo/HL7v24/rules/segDefs.v24", kSegs);
  root.Write("/home/quvo/HL7v24/rules/msgRules.v24", "ACK:MSH MSA \n");
  EXPECT_EQ(cfg.ReadDataTypeRules(), CErrorCode::ms_RETURN_NO_ERROR);
  EXPECT_EQ(cfg.ReadSegRules(), CErrorCode::ms_RETURN_NO_ERROR);
  // Grammars are read last, because the reader leaves out segment names it does not know; MSH and
  // MSA must be defined by then.
  EXPECT_EQ(cfg.ReadMsgRules(), CErrorCode::ms_RETURN_NO_ERROR);
  EXPECT_EQ(cfg.GetTypeRuleCount(), 1u);
  EXPECT_EQ(cfg.GetSegRuleCount(), 6u);
  EXPECT_EQ(cfg.GetMsgRuleCount(), 1u);
  // Reading again adds nothing: names already present keep their first rules.
  CHL7SegRule* msh = cfg.GetSegRule("MSH");
  cfg.ReadConfig(CHL7ParseConfig::HL7_V24);
  // The same address, so the second read neither replaced nor rebuilt the rule, and pointers
  // obtained earlier stay good.
  EXPECT_EQ(cfg.GetSegRule("MSH"), msh);
  cfg.ClearMap();
  // The counts are unsigned, so the sum is 0 only when all three stores are empty.
  EXPECT_EQ(cfg.GetTypeRuleCount() + cfg.GetSegRuleCount() + cfg.GetMsgRuleCount(), 0u);
  EXPECT_EQ(cfg.GetMsgRule("ACK"), nullptr);
}

// ------------------------------------------- rules put aside between reads

void SetMtime(const std::string& hostPath, time_t sec, long nsec) {
  // Sets access and modification time alike. The nanoseconds let a test move a file's time by the
  // smallest step.
  struct timespec times[2] = {{sec, nsec}, {sec, nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, hostPath.c_str(), times, 0), 0) << hostPath;
}

// A new file renamed over the old one: another inode.
void WriteNewInode(const std::string& hostPath, const std::string& text) {
  // The temporary file exists beside the old one until the rename, so the two cannot share an
  // inode number. It lies in the same directory because rename does not work across file systems.
  const std::string temp = hostPath + ".new";
  FILE* f = std::fopen(temp.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  ASSERT_EQ(std::rename(temp.c_str(), hostPath.c_str()), 0);
}

// What a read left in the store, in one line.
std::string Store(CHL7ParseConfig& cfg) {
  std::string s = RenderRule(cfg.GetMsgRule("ACK")) + " | " + RenderRule(cfg.GetMsgRule("ORU^R01"));
  for (const char* name : {"MSH", "PID", "PV1", "OBR", "OBX", "MSA"}) {
    // The name is followed directly by its field count, so "PV11" means PV1 with one field, and a
    // dash marks a missing segment.
    CHL7SegRule* seg = cfg.GetSegRule(name);
    s += std::string(" | ") + name + (seg ? std::to_string(seg->GetFieldCount()) : "-");
  }
  CHL7TypeRule* ce = cfg.GetTypeRule("CE");
  s += " | CE" + (ce ? std::to_string(ce->GetComponentCount()) : std::string("-"));
  // The totals come in the order types, segments, grammars and would show an extra rule that the
  // fixed names above miss.
  return s + " | " + std::to_string(cfg.GetTypeRuleCount()) + "/" + std::to_string(cfg.GetSegRuleCount()) + "/" +
         std::to_string(cfg.GetMsgRuleCount());
}

// Rules released and read again come from the files as they are now: each
// change of a file (in size, time or inode) is seen, and the result is always
// that of a store reading the files for the first time.
TEST(HL7Rules, ARuleFileChangedSinceTheLastReadIsReadAgain) {
  quvo_test::TempRoot root;
  const std::string types = root.Path("/home/quvo/HL7v24/rules/datatypes.v24");
  const std::string segs = root.Path("/home/quvo/HL7v24/rules/segDefs.v24");
  const std::string msgs = root.Path("/home/quvo/HL7v24/rules/msgRules.v24");
  // Files installed an hour ago: old enough for a read of them to be kept.
  const time_t old = std::time(nullptr) - 3600;
  root.Write("/home/quvo/HL7v24/rules/datatypes.v24", kTypes);
  root.Write("/home/quvo/HL7v24/rules/segDefs.v24", kSegs);
  root.Write("/home/quvo/HL7v24/rules/msgRules.v24", "ACK:MSH MSA \n");
  for (const std::string& f : {types, segs, msgs}) SetMtime(f, old, 0);

  CHL7ParseConfig cfg;
  // The store is emptied first, since names already present keep their rules and a changed file
  // would otherwise have no effect.
  auto again = [&cfg]() {
    cfg.ClearMap();
    EXPECT_EQ(cfg.GetTypeRuleCount() + cfg.GetSegRuleCount() + cfg.GetMsgRuleCount(), 0u);
    cfg.ReadRules(CHL7ParseConfig::HL7_V24);
    return Store(cfg);
  };
  // A second store reading the same files gives the expected result for each change, so no
  // expected text has to be kept per case.
  auto fresh = []() {
    CHL7ParseConfig other;
    other.ReadRules(CHL7ParseConfig::HL7_V24);
    return Store(other);
  };
  cfg.ReadRules(CHL7ParseConfig::HL7_V24);
  std::string before = Store(cfg);
  EXPECT_EQ(before, "MSH MSA | (none) | MSH2 | PID1 | PV11 | OBR1 | OBX1 | MSA1 | CE3 | 1/6/1");
  EXPECT_EQ(again(), before);

  std::string grown = kSegs;
  // Adds a field line above the PID name, which takes PID from one field to two.
  grown.replace(grown.find("PID\n"), 4, "4 ST O N - other id\nPID\n");
  // One more line at the top of the CE block makes it four components.
  const std::string kTypesGrown = std::string("0 - ST check digit\n") + kTypes;
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The order matters: each entry starts from the files the one before it left, and its result
  // must differ from that state. The grammars from the second to the fourth entry keep their
  // length, swapping MSH with MSA or one three-letter segment for another, so that size alone
  // cannot give the change away.
  const Change changes[] = {
      {"grammar grown in place, time kept",
       [&] {
         root.Write("/home/quvo/HL7v24/rules/msgRules.v24", "ACK:MSH MSA \nORU^R01:MSH {PID [OBX]} \n");
         SetMtime(msgs, old, 0);
       }},
      {"grammar of the same size in place, another time",
       [&] {
         root.Write("/home/quvo/HL7v24/rules/msgRules.v24", "ACK:MSA MSH \nORU^R01:MSH {PID [OBX]} \n");
         SetMtime(msgs, old, 1);
       }},
      {"grammar of the same size and time, another inode",
       [&] {
         WriteNewInode(msgs, "ACK:MSH MSA \nORU^R01:MSH {OBR [OBX]} \n");
         SetMtime(msgs, old, 1);
       }},
      {"grammar of the same size, time and inode",
       [&] {
         // Size, modification time and inode are now as before. What still differs is the content,
         // and the change time that the system keeps for the inode, which utimensat cannot set to
         // a chosen value.
         root.Write("/home/quvo/HL7v24/rules/msgRules.v24", "ACK:MSH MSA \nORU^R01:MSH {PV1 [OBX]} \n");
         SetMtime(msgs, old, 1);
       }},
      {"segment definitions", [&] {
         root.Write("/home/quvo/HL7v24/rules/segDefs.v24", grown);
         SetMtime(segs, old, 0);
       }},
      {"data types", [&] {
         root.Write("/home/quvo/HL7v24/rules/datatypes.v24", kTypesGrown);
         SetMtime(types, old, 0);
       }},
      {"data types removed", [&] { ASSERT_EQ(std::remove(types.c_str()), 0); }},
      {"data types back", [&] {
         // The file returns with the first, shorter CE block, so the read must find both that it
         // exists again and what it now holds.
         root.Write("/home/quvo/HL7v24/rules/datatypes.v24", kTypes);
         SetMtime(types, old, 0);
       }},
  };
  for (const Change& c : changes) {
    c.apply();
    // Captured only to keep the output quiet: with the data types removed the read reports a file
    // it cannot open.
    testing::internal::CaptureStderr();
    const std::string now = again();
    testing::internal::GetCapturedStderr();
    // Needed beside the comparison with a fresh store: if both stores were given the same outdated
    // rules, they would agree with each other.
    EXPECT_NE(now, before) << c.what;
    testing::internal::CaptureStderr();
    EXPECT_EQ(now, fresh()) << c.what;
    // Now nothing has changed since the last read, so whichever way the rules are obtained they
    // must come out the same.
    EXPECT_EQ(again(), now) << c.what << ": read once more, unchanged";
    testing::internal::GetCapturedStderr();
    before = now;
  }
}

// A read that wrote a diagnostic is never put aside: every read writes it.
TEST(HL7Rules, EveryReadWritesTheDiagnosticsOfItsFiles) {
  quvo_test::TempRoot root;
  const time_t old = std::time(nullptr) - 3600;
  // A grammar error ends the read with an error; an overlong rest of a line
  // is only reported, and the read succeeds.
  root.Write("/home/quvo/HL7v24/rules/datatypes.v24", std::string("0 - ST ") + std::string(100, 'a') + "\n" + kTypes);
  root.Write("/home/quvo/HL7v24/rules/segDefs.v24", kSegs);
  // The brace is never closed. ACK stands before the faulty line and must survive.
  root.Write("/home/quvo/HL7v24/rules/msgRules.v24", "ACK:MSH MSA \nORU^R01:MSH {PID \n");
  for (const char* f : {"datatypes", "segDefs", "msgRules"})
    SetMtime(root.Path(std::string("/home/quvo/HL7v24/rules/") + f + ".v24"), old, 0);
  CHL7ParseConfig cfg;
  // One round would not do: the first read writes the diagnostics in any case, and only the later
  // ones could lose them by using a kept result.
  for (int round = 0; round < 3; ++round) {
    testing::internal::CaptureStderr();
    cfg.ReadRules(CHL7ParseConfig::HL7_V24);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("unmatched paren. { in ORU^R01\n"), std::string::npos) << round << ": " << err;
    EXPECT_NE(err.find("HL7 rules: data-type line longer than"), std::string::npos) << round << ": " << err;
    EXPECT_EQ(RenderRule(cfg.GetMsgRule("ACK")), "MSH MSA") << round;
    EXPECT_EQ(cfg.GetMsgRule("ORU^R01"), nullptr) << round;
    // Empties the store so that the next round has to fill it again.
    cfg.ClearMap();
  }
  // With the grammar corrected only the overlong data-type line is left to report. This covers a
  // read that succeeds and still has something to say.
  root.Write("/home/quvo/HL7v24/rules/msgRules.v24", "ACK:MSH MSA \n");
  // Set an hour back again, so that the repeated diagnostics cannot be due to the file being too
  // new for its read to be kept.
  SetMtime(root.Path("/home/quvo/HL7v24/rules/msgRules.v24"), old, 0);
  for (int round = 0; round < 3; ++round) {
    testing::internal::CaptureStderr();
    cfg.ReadRules(CHL7ParseConfig::HL7_V24);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("HL7 rules: data-type line longer than"), std::string::npos) << round << ": " << err;
    EXPECT_EQ(RenderRule(cfg.GetMsgRule("ACK")), "MSH MSA") << round;
    cfg.ClearMap();
  }
}

// ------------------------------------------------------------- shipped rules

class ShippedRules : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // EXPECT and not ASSERT: leaving SetUp here would skip the two calls below that end the
    // captures.
    EXPECT_EQ(cfg_.ReadRules(CHL7ParseConfig::HL7_V24), CErrorCode::ms_RETURN_NO_ERROR);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "") << "the shipped rule files read without any diagnostic";
    EXPECT_EQ(out, "");
  }
  // Declared before cfg_, so the root is in place before the store is built and is removed after
  // it.
  quvo_test::TempRoot root_{true};
  CHL7ParseConfig cfg_;
};

TEST_F(ShippedRules, GrammarsOfTheExport) {
  EXPECT_EQ(cfg_.GetMsgRuleCount(), 2u);
  EXPECT_EQ(RenderRule(cfg_.GetMsgRule("ORU^R01")), "MSH {[PID] {OBR {[OBX]}}}");
  EXPECT_EQ(RenderRule(cfg_.GetMsgRule("ACK")), "MSH MSA");
}

TEST_F(ShippedRules, SegmentsCarryTheirWholeFieldLists) {
  const std::pair<const char*, unsigned long> counts[] = {
      {"MSH", 20}, {"PID", 38}, {"OBR", 47}, {"OBX", 17}, {"MSA", 6}};
  for (const auto& c : counts) {
    CHL7SegRule* seg = cfg_.GetSegRule(c.first);
    ASSERT_NE(seg, nullptr) << c.first;
    EXPECT_EQ(seg->GetFieldCount(), c.second) << c.first;
    // The count and the container are read separately, so a field counted but not stored would
    // show.
    EXPECT_EQ(seg->GetFields().size(), c.second) << c.first;
  }
  // The rules of MSH start at the encoding characters. The field separator, which the HL7 standard
  // counts as MSH-1, has no rule, so each number here is one lower than in the standard: rule 8 is
  // MSH-9, the message type, and rule 10 is MSH-11, the processing id.
  CHL7SegRule* msh = cfg_.GetSegRule("MSH");
  EXPECT_STREQ(msh->GetFieldRule(1)->GetDataType(), "ST");
  EXPECT_EQ(msh->GetFieldRule(1)->GetLength(), 4u);
  // The message type keeps its trigger event only as a composite.
  CHL7TypeRule* msg = msh->GetFieldRule(8)->GetTypeRule();
  ASSERT_NE(msg, nullptr);
  EXPECT_STREQ(msg->GetTypeName(), "MSG");
  EXPECT_GE(msg->GetComponentCount(), 2u);
  // The processing id reaches table 103 through its first component, the field
  // itself naming no table (a composite with a field table would be coded as CE).
  CHL7FieldRule* processing = msh->GetFieldRule(10);
  EXPECT_EQ(processing->GetFieldTable(), 0u);
  ASSERT_NE(processing->GetTypeRule(), nullptr);
  EXPECT_EQ(processing->GetTypeRule()->GetDataRule(1)->GetTable(), 103u);
  EXPECT_EQ(cfg_.GetSegRule("MSA")->GetFieldRule(1)->GetFieldTable(), 8u);
  EXPECT_EQ(cfg_.GetSegRule("OBX")->GetFieldRule(4)->GetLength(), 80u);
  EXPECT_STREQ(cfg_.GetSegRule("OBX")->GetFieldRule(5)->GetDataType(), "WILDCARD");
}

TEST_F(ShippedRules, EveryCompositeInUseIsDefined) {
  const char* required[] = {"HD", "MSG", "PT", "CE", "CX", "XPN", "XCN", "EI", "SPS", "VID"};
  for (const char* name : required) EXPECT_NE(cfg_.GetTypeRule(name), nullptr) << name;
  // Gaps are collected and reported together at the end, so one run names every undefined
  // composite.
  std::vector<std::string> missing;
  for (const char* s : {"MSH", "PID", "OBR", "OBX", "MSA"}) {
    for (auto& f : cfg_.GetSegRule(s)->GetFields()) {
      CHL7FieldRule* field = f.second;
      // A null type rule alone proves nothing, as simple types have none either. Only a type that
      // is not simple and has no rule is a gap.
      if (!CHL7Facilitate::IsSimpleDataType(field->GetDataType()) && field->GetTypeRule() == nullptr)
        missing.push_back(std::string(s) + "-" + std::to_string(f.first) + " " + field->GetDataType());
      EXPECT_NE(field->GetDescription()[0], '\0') << s << "-" << f.first;
      if (CHL7TypeRule* type = field->GetTypeRule()) {
        for (auto& c : type->GetComponents()) {
          const char* ct = c.second->GetDataType();
          // Components are looked up by name in the store. The check goes one level below the
          // field, to the types its components use.
          if (!CHL7Facilitate::IsSimpleDataType(ct) && cfg_.GetTypeRule(ct) == nullptr)
            missing.push_back(std::string(type->GetTypeName()) + "." + std::to_string(c.first) + " " + ct);
        }
      }
    }
  }
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

TEST_F(ShippedRules, FilesWithCarriageReturnLineEndsReadTheSame) {
  auto crlf = [&](const char* name) {
    std::string text = root_.Read(std::string("/home/quvo/HL7v24/rules/") + name), out;
    // Each line feed becomes a carriage return and a line feed; all other characters are copied as
    // they are.
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  CHL7ParseConfig other;
  unsigned long r = 1;
  testing::internal::CaptureStderr();
  LoadRules(other, crlf("datatypes.v24"), crlf("segDefs.v24"), crlf("msgRules.v24"), &r);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(r, CErrorCode::ms_RETURN_NO_ERROR);
  EXPECT_EQ(other.GetTypeRuleCount(), cfg_.GetTypeRuleCount());
  EXPECT_EQ(other.GetSegRuleCount(), cfg_.GetSegRuleCount());
  EXPECT_EQ(RenderRule(other.GetMsgRule("ORU^R01")), "MSH {[PID] {OBR {[OBX]}}}");
  EXPECT_EQ(RenderRule(other.GetMsgRule("ACK")), "MSH MSA");
  for (const char* seg : {"MSH", "PID", "OBR", "OBX", "MSA"}) {
    CHL7SegRule* a = cfg_.GetSegRule(seg);
    CHL7SegRule* b = other.GetSegRule(seg);
    ASSERT_NE(b, nullptr) << seg;
    // Must hold before the loop, which runs to the count of a and uses the same numbers on b.
    ASSERT_EQ(a->GetFieldCount(), b->GetFieldCount()) << seg;
    for (unsigned long f = 1; f <= a->GetFieldCount(); ++f) {
      // A carriage return left at the end of a description would show here, although counts and
      // numbers would still agree.
      EXPECT_STREQ(a->GetFieldRule(f)->GetDescription(), b->GetFieldRule(f)->GetDescription()) << seg << f;
      EXPECT_EQ(a->GetFieldRule(f)->GetLength(), b->GetFieldRule(f)->GetLength()) << seg << f;
      EXPECT_EQ(a->GetFieldRule(f)->GetFieldTable(), b->GetFieldRule(f)->GetFieldTable()) << seg << f;
    }
  }
}

}  // namespace
