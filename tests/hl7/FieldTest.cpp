// Field level: shapes built from the rules, ER7 lengths equal to the bytes
// written, set and get by position with their codes, the length test, copies,
// "WILDCARD" re-typing, and coded values and coded elements through the tables.
#include <gtest/gtest.h>

#include <string>

#include "HL7Field.h"
#include "HL7Rules.h"
#include "HL7Table.h"
#include "Hl7TestUtil.h"

using hl7_test::Encode;

namespace {

const unsigned long OK = CErrorCode::ms_RETURN_NO_ERROR;

// One line per component, with the type's own name closing its block. Either leading column can
// carry a component's table number: PT takes table 103 from the first and 207 from the second.
// NEST and CMP hold CE components, so their values reach subcomponent level.
const char* kTypes =
    "0 - ST identifier\n0 - ST text\n396 - ID name of coding system\n"
    "0 - ST alternate identifier\n0 - ST alternate text\n396 - ID name of alternate coding system\nCE\n"
    "0 - ST first\n0 - ST second\n0 - ST third\nXX3\n"
    "0 - CE coded\n0 - ST plain\nNEST\n"
    "103 - ID processing ID\n0 207 ID processing mode\nPT\n"
    "0 - ST one\n0 - ST two\nNOCE\n"
    "78 - CE flag\n0 - NOCE other\n0 - CE no table\nCMP\n";

// Field positions of the fixture segment TST.
enum {
  // Positions count from 1 and follow the line order of kSegs below. A line added or moved there
  // needs the same change here, or the tests after it would pick up another field's rule.
  F_ST10 = 1, F_XX3, F_REP, F_CE78, F_CE79, F_CE, F_ID103, F_ST, F_NEST, F_WILD, F_XX3T78, F_UNDEF, F_PT,
  F_CMP, F_REP2
};

// Columns are maximum length, type, optionality, repetition, table and description; the closing
// line names the segment. Repetition is N for none, Y for repeatable, or a number as the limit,
// and "-" or a missing table column leaves the field without a table.
const char* kSegs =
    "10 ST O N - short text\n"
    "20 XX3 O N - three parts\n"
    "20 ST O Y - repeatable text\n"
    "250 CE O N 0078 coded with table 78\n"
    "250 CE O N 0079 coded with table 79\n"
    "250 CE O N - coded without table\n"
    "2 ID O N 0103 processing id\n"
    "10 ST O N - text without table\n"
    "40 NEST O N - nested coded element\n"
    "200 WILDCARD O N - observation value\n"
    "20 XX3 O N 0078 composite with a table\n"
    "20 UNDEF O N - composite without definition\n"
    "3 PT O N - processing id by rule\n"
    "250 CMP O N - composite holding coded elements\n"
    "20 ST O 2 - two repetitions\n"
    "TST\n";

// The rules and tables live in process-wide singletons, loaded once for the whole suite. The tests
// only read them, and each builds its own CHL7RepField objects, so no value passes from one test
// to the next.
class FieldTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CHL7ParseConfig* cfg = CHL7ParseConfig::GetInstance();
    // Clearing comes before loading, so rules and tables left by another suite in this process
    // cannot mix with the fixture's.
    cfg->ClearMap();
    hl7_test::LoadRules(*cfg, kTypes, kSegs, "");
    CReadHL7Table* tables = CReadHL7Table::GetInstance();
    tables->ClearTables();
    hl7_test::LoadTable(*tables, "HL7 78\n0x7D0000:H\n0x7D0001:L\nTableEnd\n");
    hl7_test::LoadTable(*tables, "HL7 12345\n0x1:X\nTableEnd\n");
    hl7_test::LoadTable(*tables, "HL7 0103\n0x7ED0000:D\n0x7ED0001:P\nTableEnd\n");
    // These three tables are found by system name with number 0, unlike the HL7 ones above, which
    // are found by number. Their values differ from table to table, so a hit shows which table was
    // searched.
    hl7_test::LoadTable(*tables, "quvo 0\n0x10:QV\nTableEnd\n");
    hl7_test::LoadTable(*tables, "SITE 0\n0x20:SV\nTableEnd\n");
    hl7_test::LoadTable(*tables, "LOINC 0\n0x30:1234-5\nTableEnd\n");
  }
  // Empties both singletons again, so a later suite does not find the TST segment or these small
  // tables.
  static void TearDownTestSuite() {
    CHL7ParseConfig::GetInstance()->ClearMap();
    CReadHL7Table::GetInstance()->ClearTables();
  }
  // Gives nullptr if TST is not loaded. The rule comes from the shared configuration, so it must
  // not be used after ClearMap.
  static CHL7FieldRule* Rule(unsigned long position) {
    CHL7SegRule* seg = CHL7ParseConfig::GetInstance()->GetSegRule("TST");
    return seg ? seg->GetFieldRule(position) : nullptr;
  }
  // Reads from repetition 1 and drops the return code. A refused read leaves the string untouched,
  // as PositionCodes shows, so it appears here as an empty text.
  static std::string Text(CHL7RepField& f, unsigned long comp, unsigned long sub = 1) {
    std::string out;
    f.GetRepFldString(1, comp, sub, out);
    return out;
  }
};

TEST_F(FieldTest, ShapesFromTheRules) {
  CHL7RepField st(Rule(F_ST10));
  ASSERT_NE(st.GetField(1), nullptr);
  EXPECT_TRUE(st.GetField(1)->IsSimple());
  EXPECT_EQ(st.GetField(1)->GetCompNum(), 1u);
  CHL7RepField ce(Rule(F_CE78));
  EXPECT_FALSE(ce.GetField(1)->IsSimple());
  EXPECT_EQ(ce.GetField(1)->GetCompNum(), 6u);
  EXPECT_EQ(ce.GetField(1)->GetCompNumByRule(), 6u);
  CHL7RepField nest(Rule(F_NEST));
  CHL7Com* coded = nest.GetComp(1, 1);
  ASSERT_NE(coded, nullptr);
  EXPECT_FALSE(coded->IsSimple());
  EXPECT_EQ(coded->GetSubCompCount(), 6u);
  CHL7RepField undef(Rule(F_UNDEF));
  // UNDEF has no block in kTypes, so the field is built with no components at all. Writing to its
  // component 1 is then refused as over the component number.
  EXPECT_EQ(undef.GetField(1)->GetCompNum(), 0u);
  CHL7RepField rep(Rule(F_REP));
  EXPECT_TRUE(rep.IsRepeatable());
  EXPECT_EQ(rep.GetRepetitionCount(), 1u);
  // A plain Y in the rule gives a limit of 100 repetitions, though only one exists until more are
  // inserted.
  EXPECT_EQ(rep.GetMaxRepetitions(), 100u);
}

// One write in a table-driven case; all three positions count from 1.
struct Set {
  unsigned long rep, comp, sub;
  const char* text;
};

// Separators are written only up to the last value: "a" alone in XX3 gives "a|", while "c" in
// component 3 gives "^^c|". The closing "|" counts in the length, so "x&&y^z|" is 7. Separators
// inside a value stay unescaped at this level: "a|b^c" is written as it is.
TEST_F(FieldTest, Er7TextAndLength) {
  struct Case {
    unsigned long field;
    unsigned long extraReps;
    std::vector<Set> sets;
    const char* er7;
  };
  const Case cases[] = {
      {F_XX3, 0, {{1, 1, 1, "a"}, {1, 3, 1, "c"}}, "a^^c|"},
      {F_XX3, 0, {{1, 1, 1, "a"}}, "a|"},
      {F_XX3, 0, {}, "|"},
      {F_XX3, 0, {{1, 2, 1, "b"}}, "^b|"},
      {F_XX3, 0, {{1, 3, 1, "c"}}, "^^c|"},
      {F_REP, 0, {}, "|"},
      {F_REP, 2, {{1, 1, 1, "a"}, {3, 1, 1, "b"}}, "a~~b|"},
      {F_REP, 1, {{1, 1, 1, "a"}}, "a|"},
      {F_REP, 2, {{2, 1, 1, "b"}}, "~b|"},
      {F_NEST, 0, {{1, 1, 1, "x"}, {1, 1, 3, "y"}, {1, 2, 1, "z"}}, "x&&y^z|"},
      {F_NEST, 0, {{1, 1, 3, "y"}}, "&&y|"},
      {F_NEST, 0, {{1, 2, 1, "z"}}, "^z|"},
      {F_ST, 0, {{1, 1, 1, "a|b^c"}}, "a|b^c|"},
      {F_CE, 0, {{1, 1, 1, "X"}, {1, 3, 1, "HL70078"}}, "X^^HL70078|"},
      {F_WILD, 0, {{1, 1, 1, "~&\\"}}, "~&\\|"},
  };
  for (const auto& c : cases) {
    CHL7RepField f(Rule(c.field));
    if (c.extraReps) {
      // The repetitions are inserted while the first one is still empty. They are copies of it, so
      // inserting after the writes would turn "a~~b|" into something else.
      ASSERT_EQ(f.InsertRepeatedFld(c.extraReps), OK);
    }
    for (const auto& s : c.sets) EXPECT_EQ(f.SetRepFldString(s.rep, s.comp, s.sub, s.text), OK) << c.er7;
    EXPECT_EQ(Encode(f), c.er7);
    EXPECT_EQ(f.GetLength(), std::string(c.er7).size()) << c.er7;
  }
}

// The code tells which level refused the position. A repetition that the rule allows but nobody
// inserted is refused too: F_REP2 permits two, yet setting the second fails. On a simple field a
// subcomponent of 2 is reported as a wrong component, on a simple component as a wrong
// subcomponent, and past the six parts of a CE as over the subcomponent number.
TEST_F(FieldTest, PositionCodes) {
  struct Case {
    unsigned long field, rep, comp, sub;
    unsigned long code;
  };
  const Case cases[] = {
      {F_REP, 2, 1, 1, CErrorCode::ms_ERROR_HL7_SET_OVER_REPEAT_NUMBER},
      {F_REP, 101, 1, 1, CErrorCode::ms_ERROR_HL7_SET_OVER_REPEAT_NUMBER},
      {F_REP2, 3, 1, 1, CErrorCode::ms_ERROR_HL7_SET_OVER_REPEAT_NUMBER},
      {F_REP2, 2, 1, 1, CErrorCode::ms_ERROR_HL7_SET_OVER_REPEAT_NUMBER},
      {F_ST, 2, 1, 1, CErrorCode::ms_ERROR_HL7_SET_WRONG_REPEAT_NUMBER},
      {F_ST, 0, 1, 1, CErrorCode::ms_ERROR_HL7_SET_WRONG_REPEAT_NUMBER},
      {F_ST, 1, 2, 1, CErrorCode::ms_ERROR_HL7_SET_WRONG_COMP_NUMBER},
      {F_ST, 1, 1, 2, CErrorCode::ms_ERROR_HL7_SET_WRONG_COMP_NUMBER},
      {F_XX3, 1, 1, 2, CErrorCode::ms_ERROR_HL7_SET_WRONG_SUBCOMP_NUMBER},
      {F_XX3, 1, 4, 1, CErrorCode::ms_ERROR_HL7_SET_OVER_COMP_NUMBER},
      {F_XX3, 1, 0, 1, CErrorCode::ms_ERROR_HL7_SET_WRONG_COMP_NUMBER},
      {F_NEST, 1, 1, 7, CErrorCode::ms_ERROR_HL7_SET_OVER_SUBCOMP_NUMBER},
      {F_NEST, 1, 1, 0, CErrorCode::ms_ERROR_HL7_UNKNOWN},
      {F_UNDEF, 1, 1, 1, CErrorCode::ms_ERROR_HL7_SET_OVER_COMP_NUMBER},
  };
  for (const auto& c : cases) {
    CHL7RepField f(Rule(c.field));
    // Encoding before and after shows that a refused set changes nothing, not even by adding an
    // empty repetition or component.
    std::string before = Encode(f);
    EXPECT_EQ(f.SetRepFldString(c.rep, c.comp, c.sub, "v"), c.code)
        << "field " << c.field << " " << c.rep << "/" << c.comp << "/" << c.sub;
    std::string out = "keep";
    EXPECT_EQ(f.GetRepFldString(c.rep, c.comp, c.sub, out), c.code)
        << "field " << c.field << " " << c.rep << "/" << c.comp << "/" << c.sub;
    EXPECT_EQ(out, "keep");
    EXPECT_EQ(Encode(f), before);
  }
  CHL7RepField f(Rule(F_ST));
  EXPECT_EQ(f.SetRepFldString(1, 1, 1, nullptr), CErrorCode::ms_ERROR_HL7_PARA_ERROR);
  // The pointer getters report a bad position as nullptr instead of a code, so callers must test
  // the result.
  EXPECT_EQ(f.GetField(2), nullptr);
  EXPECT_EQ(f.GetComp(1, 2), nullptr);
  EXPECT_EQ(f.GetSubComp(1, 1, 2), nullptr);
  EXPECT_NE(f.GetSubComp(1, 1, 1), nullptr);
}

// The old value still counts while the new one is tested. With a maximum of 10, replacing 6
// characters by 5 makes 11 and is refused, though 5 alone would fit; 4 makes 10 and passes. A
// refused value leaves the old one in place.
TEST_F(FieldTest, LengthTestCountsTheValueBeingReplaced) {
  CHL7RepField f(Rule(F_ST10));
  ASSERT_EQ(f.SetRepFldString(1, 1, 1, "abcdef"), OK);
  EXPECT_EQ(f.SetRepFldString(1, 1, 1, "vwxyz"), CErrorCode::ms_ERROR_HL7_SET_OVER_FIELD_LENGTH);
  EXPECT_EQ(Text(f, 1), "abcdef");
  EXPECT_EQ(f.SetRepFldString(1, 1, 1, "wxyz"), OK);
  EXPECT_EQ(Text(f, 1), "wxyz");
  CHL7RepField composite(Rule(F_XX3));  // max 20, separators of the new value not counted
  ASSERT_EQ(composite.SetRepFldString(1, 1, 1, "0123456789"), OK);
  EXPECT_EQ(composite.SetRepFldString(1, 3, 1, "0123456789"), OK);
  // 20 characters of text, two "^" and the closing "|" make 23, which is above the rule's 20. From
  // here even one more character is refused.
  EXPECT_EQ(composite.GetLength(), 23u);
  EXPECT_EQ(composite.SetRepFldString(1, 2, 1, "x"), CErrorCode::ms_ERROR_HL7_SET_OVER_FIELD_LENGTH);
}

// A change to a copy must not show in its source, in nested components as well as in repetitions.
TEST_F(FieldTest, CopiesAreDeep) {
  CHL7RepField source(Rule(F_NEST));
  source.SetRepFldString(1, 1, 1, "x");
  source.SetRepFldString(1, 2, 1, "z");
  CHL7RepField copy(source);
  EXPECT_EQ(Encode(copy), Encode(source));
  EXPECT_EQ(copy.GetLength(), source.GetLength());
  copy.SetRepFldString(1, 2, 1, "changed");
  EXPECT_EQ(Encode(source), "x^z|");
  EXPECT_EQ(Encode(copy), "x^changed|");

  CHL7RepField rep(Rule(F_REP));
  rep.SetRepFldString(1, 1, 1, "a");
  ASSERT_EQ(rep.InsertRepeatedFld(2), OK);  // copies of repetition 1 with its value
  EXPECT_EQ(Encode(rep), "a~a~a|");
  CHL7RepField repCopy(rep);
  EXPECT_EQ(Encode(repCopy), "a~a~a|");
  repCopy.SetRepFldString(2, 1, 1, "b");
  EXPECT_EQ(Encode(rep), "a~a~a|");
  EXPECT_EQ(Encode(repCopy), "a~b~a|");
  CHL7RepField single(Rule(F_ST));
  // A field whose rule says N cannot grow.
  EXPECT_EQ(single.InsertRepeatedFld(1), CErrorCode::ms_ERROR_HL7_UNKNOWN);
}

// Only a field still typed WILDCARD can take another type, and only once. The new type replaces
// the structure, so the type has to be set before the value, or the value is lost.
TEST_F(FieldTest, WildcardRetyping) {
  CHL7RepField st(Rule(F_ST));
  st.SetRepFldString(1, 1, 1, "keep");
  EXPECT_EQ(st.SetFieldDataType(1, "CE"), CErrorCode::ms_ERROR_HL7_UNKNOWN);
  EXPECT_EQ(Encode(st), "keep|");

  CHL7RepField wild(Rule(F_WILD));
  wild.SetRepFldString(1, 1, 1, "old");
  ASSERT_EQ(wild.SetFieldDataType(1, "CE"), OK);
  EXPECT_STREQ(wild.GetField(1)->GetFieldType(), "CE");
  EXPECT_EQ(wild.GetField(1)->GetCompNum(), 6u);
  EXPECT_EQ(Encode(wild), "|");  // the old structure and its value are gone
  EXPECT_EQ(wild.SetRepFldString(1, 3, 1, "sys"), OK);
  EXPECT_EQ(Encode(wild), "^^sys|");
  EXPECT_EQ(wild.SetFieldDataType(1, "RP"), CErrorCode::ms_ERROR_HL7_UNKNOWN);  // no longer a wildcard

  CHL7RepField other(Rule(F_WILD));
  ASSERT_EQ(other.SetFieldDataType(1, "RP"), OK);  // no rule: a simple field of that type
  EXPECT_STREQ(other.GetField(1)->GetFieldType(), "RP");
  EXPECT_TRUE(other.GetField(1)->IsSimple());
  // The type changes but the length limit stays that of the WILDCARD rule.
  EXPECT_EQ(other.GetField(1)->GetMaxLength(), 200u);
  EXPECT_EQ(other.SetRepFldString(1, 1, 1, "doc"), OK);
  EXPECT_EQ(Encode(other), "doc|");
}

TEST_F(FieldTest, CodedValuesOfSimpleFields) {
  CHL7RepField id(Rule(F_ID103));
  // Table 0103 turns the numeric value into its code, here 0x7ED0001 into "P", and GetEncodeValue
  // goes the other way. A value missing from the table is refused and the previous code stays.
  EXPECT_EQ(id.SetEncodeValue(1, 1, 1, CTagValue::ms_TAG_HL7_PROCESS_PRODUCT), OK);
  EXPECT_EQ(Encode(id), "P|");
  EXPECT_EQ(id.SetEncodeValue(1, 1, 1, 0x7ED0009), CErrorCode::ms_ERROR_HL7_VALUE_NO_ENCODED);
  EXPECT_EQ(Encode(id), "P|");
  EXPECT_EQ(id.SetEncodeValue(1, 2, 1, CTagValue::ms_TAG_HL7_PROCESS_PRODUCT),
            CErrorCode::ms_ERROR_HL7_SET_WRONG_COMP_NUMBER);
  unsigned long value = 0;
  EXPECT_EQ(id.GetEncodeValue(1, 1, 1, value), OK);
  EXPECT_EQ(value, CTagValue::ms_TAG_HL7_PROCESS_PRODUCT);

  CHL7RepField plain(Rule(F_ST));
  EXPECT_EQ(plain.SetEncodeValue(1, 1, 1, 1), CErrorCode::ms_ERROR_HL7_HAVE_NO_TABLE);
  EXPECT_EQ(plain.GetEncodeValue(1, 1, 1, value), CErrorCode::ms_ERROR_HL7_HAVE_NO_TABLE);

  // A composite without field table codes through its components' rules.
  CHL7RepField pt(Rule(F_PT));
  EXPECT_EQ(pt.SetEncodeValue(1, 1, 1, CTagValue::ms_TAG_HL7_PROCESS_DEBUG), OK);
  EXPECT_EQ(Encode(pt), "D|");
  EXPECT_EQ(pt.SetEncodeValue(1, 3, 1, 1), CErrorCode::ms_ERROR_HL7_SET_OVER_COMP_NUMBER);
  EXPECT_EQ(pt.SetEncodeValue(1, 1, 2, 1), CErrorCode::ms_ERROR_HL7_SET_WRONG_SUBCOMP_NUMBER);
  EXPECT_EQ(pt.SetEncodeValue(1, 2, 1, 1), CErrorCode::ms_ERROR_HL7_VALUE_NO_ENCODED);  // table 207 not loaded
  EXPECT_EQ(pt.GetEncodeValue(1, 1, 1, value), OK);
  EXPECT_EQ(value, CTagValue::ms_TAG_HL7_PROCESS_DEBUG);
}

// Coding a CE writes the code to component 1 and the system's name to component 3, and leaves the
// text in component 2 alone. Table 78 is named "HL70078", the quvo system gets the prefix "99",
// and SITE goes out as it is. When the lookup fails, both components stay empty.
TEST_F(FieldTest, CodedElements) {
  struct Case {
    unsigned long field;
    const char* codeSystem;  // user code system, or nullptr
    unsigned long value;
    unsigned long code;
    const char* er7;
  };
  const Case cases[] = {
      {F_CE78, nullptr, 0x7D0001, OK, "L^text^HL70078|"},
      {F_CE78, "quvo", 0x10, OK, "QV^text^99quvo|"},
      {F_CE, "SITE", 0x20, OK, "SV^text^SITE|"},
      {F_CE, "SITE", 0x21, CErrorCode::ms_ERROR_HL7_UNKNOWN, "^text|"},
      {F_CE78, nullptr, 0x7D0009, CErrorCode::ms_ERROR_HL7_UNKNOWN, "^text|"},
      {F_XX3T78, nullptr, 0x7D0000, CErrorCode::ms_ERROR_HL7_UNKNOWN, "^text|"},
  };
  for (const auto& c : cases) {
    CHL7RepField f(Rule(c.field));
    f.SetRepFldString(1, 2, 1, "text");
    if (c.codeSystem) {
      // The system is set first because it decides which table is searched: with "quvo" set, 0x10
      // is found although the field's own table is 78.
      ASSERT_EQ(f.SetCodeSystem(1, c.codeSystem), OK);
    }
    EXPECT_EQ(f.SetEncodeValue(1, 1, 1, c.value), c.code) << c.er7;
    EXPECT_EQ(Encode(f), c.er7);
  }
  // A table number beyond the file's four columns, as a rule object may hold it.
  CHL7FieldRule wide;
  // The number is padded to four digits but never cut: 78 gives "HL70078" and 12345 gives
  // "HL712345".
  wide.SetData(250, "CE", 0, 1, 12345, "wide table\n", false);
  wide.SetTypeRule(CHL7ParseConfig::GetInstance()->GetTypeRule("CE"));
  CHL7RepField wideField(&wide);
  EXPECT_EQ(wideField.SetEncodeValue(1, 1, 1, 0x1), OK);
  EXPECT_EQ(Encode(wideField), "X^^HL712345|");

  // A coded element whose type lacks component 3: found, nothing written, no error.
  CHL7FieldRule shortCe;
  shortCe.SetData(250, "CE", 0, 1, 78, "short coded element\n", false);
  shortCe.SetTypeRule(CHL7ParseConfig::GetInstance()->GetTypeRule("NOCE"));
  CHL7RepField shortField(&shortCe);
  EXPECT_EQ(shortField.SetEncodeValue(1, 1, 1, 0x7D0000), OK);
  EXPECT_EQ(Encode(shortField), "|");
  // The value is still looked up for this short type, so an unknown one is an error even though a
  // known one writes nothing.
  EXPECT_EQ(shortField.SetEncodeValue(1, 1, 1, 0x7D0009), CErrorCode::ms_ERROR_HL7_UNKNOWN);

  // Coded elements as a whole field, and as a component of a composite.
  CHL7Field* ce = nullptr;
  CHL7RepField noTable(Rule(F_CE));
  ce = noTable.GetField(1);
  // This overload codes the whole field and needs a table in the field's rule; the one with two
  // arguments codes a single component by that component's own rule.
  EXPECT_EQ(ce->SetCEEncodeValue(0x7D0000), CErrorCode::ms_ERROR_HL7_PARA_ERROR);
  CHL7RepField withTable(Rule(F_CE78));
  EXPECT_EQ(withTable.GetField(1)->SetCEEncodeValue(0x7D0000), OK);
  EXPECT_EQ(Encode(withTable), "H^^HL70078|");
  CHL7RepField cmp(Rule(F_CMP));
  // Inside a composite the coded element moves down one level, so its parts are joined by "&"
  // instead of "^". Component 2 is refused because its type is not CE, and component 4 because CMP
  // has only three.
  EXPECT_EQ(cmp.GetField(1)->SetCEEncodeValue(1, 0x7D0001), OK);
  EXPECT_EQ(cmp.GetField(1)->SetCEEncodeValue(2, 0x7D0001), CErrorCode::ms_ERROR_HL7_PARA_ERROR);
  EXPECT_EQ(cmp.GetField(1)->SetCEEncodeValue(4, 0x7D0001), CErrorCode::ms_ERROR_HL7_PARA_ERROR);
  EXPECT_EQ(cmp.GetField(1)->SetCEEncodeValue(3, 0x7D0001), CErrorCode::ms_ERROR_HL7_UNKNOWN);  // table 0
  EXPECT_EQ(Encode(cmp), "L&&HL70078|");
  unsigned long value = 0;
  EXPECT_EQ(cmp.GetField(1)->GetCEFldMeaning(1, value), OK);
  EXPECT_EQ(value, 0x7D0001u);
  CHL7RepField st(Rule(F_ST));
  EXPECT_EQ(st.GetField(1)->SetCEEncodeValue(1), CErrorCode::ms_ERROR_HL7_UNKNOWN);
  EXPECT_EQ(st.GetField(1)->SetCEEncodeValue(1, 1), CErrorCode::ms_ERROR_HL7_PARA_ERROR);
}

// Seven characters is the longest name accepted. A longer one is refused whole, not cut, and the
// name set earlier stays.
TEST_F(FieldTest, UserCodeSystemNames) {
  CHL7RepField f(Rule(F_CE));
  EXPECT_FALSE(f.GetField(1)->IfSetUserCodeSystem());
  EXPECT_EQ(f.SetCodeSystem(1, "ABCDEFGH"), CErrorCode::ms_ERROR_HL7_UNKNOWN);
  EXPECT_FALSE(f.GetField(1)->IfSetUserCodeSystem());
  EXPECT_EQ(f.SetCodeSystem(1, "ABCDEFG"), OK);
  EXPECT_STREQ(f.GetField(1)->GetUserCodeSystem(), "ABCDEFG");
  EXPECT_EQ(f.SetCodeSystem(1, "ABCDEFGH"), CErrorCode::ms_ERROR_HL7_UNKNOWN);
  EXPECT_STREQ(f.GetField(1)->GetUserCodeSystem(), "ABCDEFG");
  CHL7RepField st(Rule(F_ST));
  EXPECT_EQ(st.SetCodeSystem(1, "quvo"), CErrorCode::ms_ERROR_HL7_UNKNOWN);
  // The repetition is checked before the type, so this code differs from the one above although ST
  // could not take a code system anyway.
  EXPECT_EQ(st.SetCodeSystem(2, "quvo"), CErrorCode::ms_ERROR_HL7_SET_WRONG_REPEAT_NUMBER);
}

// The field's own table is searched first; otherwise the name in component 3 selects one. "LN"
// leads to the LOINC table, "99" to the maker's, and "HL7" plus digits to that table number, so
// "HL712345" finds X in table 12345. The name "LOINC" itself selects no table.
TEST_F(FieldTest, MeaningOfCodedElements) {
  struct Case {
    unsigned long field;
    const char* code;
    const char* codingSystem;
    unsigned long result;
    unsigned long value;
  };
  const Case cases[] = {
      {F_CE, "1234-5", "LN", OK, 0x30},
      {F_CE, "1234-5", "LOINC", CErrorCode::ms_ERROR_HL7_HAVE_NO_TABLE, 0},
      {F_CE, "QV", "99quvo", OK, 0x10},
      {F_CE, "QV", "MAKER", OK, 0x10},  // no letter L: the maker's table
      {F_CE, "QV", "", OK, 0x10},
      {F_CE, "H", "HL70078", OK, 0x7D0000},
      {F_CE, "X", "HL712345", OK, 0x1},
      {F_CE78, "L", "HL70077", OK, 0x7D0001},  // the field's own table comes first
      {F_CE, "H", "HL70077", CErrorCode::ms_ERROR_HL7_UNKNOWN, 0},
      {F_CE, "QV", "HL70099", OK, 0x10},       // "99" is tested before "HL7"
      {F_CE, "nothing", "LN", CErrorCode::ms_ERROR_HL7_UNKNOWN, 0},
  };
  for (const auto& c : cases) {
    CHL7RepField f(Rule(c.field));
    f.SetRepFldString(1, 1, 1, c.code);
    f.SetRepFldString(1, 3, 1, c.codingSystem);
    unsigned long value = 0;
    EXPECT_EQ(f.GetField(1)->GetCEFldMeaning(value), c.result) << c.code << " " << c.codingSystem;
    // A failed lookup leaves the caller's value as it was, here 0.
    EXPECT_EQ(value, c.value) << c.code << " " << c.codingSystem;
  }
  CHL7RepField st(Rule(F_ST));
  unsigned long value = 0;
  EXPECT_EQ(st.GetField(1)->GetCEFldMeaning(value), CErrorCode::ms_ERROR_HL7_FIELD_TYPE_ERROR);
  CHL7RepField user(Rule(F_CE));
  user.SetCodeSystem(1, "SITE");
  user.SetRepFldString(1, 1, 1, "SV");
  // Component 3 is empty here, so the code is found through the system set on the field object; in
  // the next case it is found through the rule's table 78.
  EXPECT_EQ(user.GetEncodeValue(1, 1, 1, value), OK);
  EXPECT_EQ(value, 0x20u);
  CHL7RepField table(Rule(F_CE78));
  table.SetRepFldString(1, 1, 1, "L");
  EXPECT_EQ(table.GetEncodeValue(1, 1, 1, value), OK);
  EXPECT_EQ(value, 0x7D0001u);
}

}  // namespace
