// The section composer over small fixture templates, one per rule: column
// marks, column filling, the head's line ends, exact "visible", the search for
// the named elements and the final line feed.
#include <gtest/gtest.h>

#include "CYozComposePrintString.h"
#include "PrintPack.h"
#include "TempRoot.h"

namespace {

// Checks the text that CYozComposePrintString builds from an XML template and a print pack.
// Compose writes a small template below the temporary root, loads it and returns the composed
// string, with names, values, units and visibility coming from the pack by key. In the result
// ((n)) marks the column where the following text starts. Groups of the Info section fill the
// template's base columns from left to right and go on in a new line when the columns are used up,
// while title, head and foot carry their own positions. Tests that look at the result of loading,
// or at one section alone, use the composer directly.
const char* const kColumns2 =
    "<BaseColPositionInfo columnNum=\"2\"><C BaseColPosition=\"0\"/><C BaseColPosition=\"24\"/>"
    "</BaseColPositionInfo>";
const char* const kColumns1 = "<BaseColPositionInfo columnNum=\"1\"><C BaseColPosition=\"0\"/></BaseColPositionInfo>";

// A group printing name and value of key, the value 10 to the right.
std::string Group(const std::string& key) {
  // The name has no offset and so prints at the base column itself. In the column at 24 the group
  // gives ((24)) for the name and ((34)) for the value.
  return "<G><" + key + " tag=\"name\" visible=\"true\"/><" + key +
         " tag=\"value\" visible=\"true\" offsetColPosition=\"10\"/></G>";
}

class ComposerTest : public quvo_test::RootTest {
 protected:
  // The entries differ on purpose: pH has no unit, Na is hidden and K has no value, so a piece can
  // drop out for each of these reasons.
  void SetUp() override {
    pack_.SetMeasureData("pH", "pH", "7.40", "", "", true);
    pack_.SetMeasureData("pO2", "pO2", "95", "", "mmHg", true);
    pack_.SetMeasureData("pCO2", "pCO2", "40", "", "mmHg", true);
    pack_.SetMeasureData("Na", "Na", "140", "", "mmol/L", false);
    pack_.SetMeasureData("K", "K", "", "", "mmol/L", true);  // visible but empty
    pack_.SetHead("Results", true);
  }
  std::string Compose(const std::string& body, const CYozPrintData* pack) {
    // The same path is written again on each call, so one test can compose several templates. The
    // composer reads it back under the same path.
    root_.Write("/t/T.xml", "<?xml version=\"1.0\"?><Template>" + body + "</Template>");
    CYozComposePrintString composer("/t/T.xml");
    return composer.GetString(pack);
  }
  std::string Compose(const std::string& body) { return Compose(body, &pack_); }
  MeasurePrintPack pack_;
};

TEST_F(ComposerTest, ThreeGroupsInTwoColumns) {
  // pH and pO2 fill the columns at 0 and 24, and pCO2 wraps to column 0 of the next line. That
  // line is only half full, yet it still gets its line feed at the end.
  EXPECT_EQ(Compose(std::string(kColumns2) + "<Info>" + Group("pH") + Group("pO2") + Group("pCO2") + "</Info>"),
            "((0))pH((10))7.40((24))pO2((34))95\n"
            "((0))pCO2((10))40\n");
}

TEST_F(ComposerTest, GroupThatPrintsNothingTakesNoColumn) {
  // Na is hidden in the pack, K has an empty value, the element of "Cl" is
  // hidden by the template: none of the three takes a column.
  std::string hiddenCl = "<G><Cl tag=\"name\" visible=\"false\"/></G>";
  // pH takes column 0. The next three groups print nothing, so pCO2 still gets the column at 24
  // and pO2 starts the second line. If a silent group used up a column, gaps would appear in the
  // report.
  EXPECT_EQ(Compose(std::string(kColumns2) + "<Info>" + Group("pH") + Group("Na") +
                    "<G><K tag=\"value\" visible=\"true\"/></G>" + hiddenCl + Group("pCO2") + Group("pO2") +
                    "</Info>"),
            "((0))pH((10))7.40((24))pCO2((34))40\n"
            "((0))pO2((10))95\n");
}

TEST_F(ComposerTest, NegativeOffsetOnTheBase) {
  // The offset is added with its sign: 100 - 4 = 96. The empty unit of pH prints neither text nor
  // mark, and the unit of pO2, without an offset, lands on the base at 100.
  EXPECT_EQ(Compose("<BaseColPositionInfo columnNum=\"1\"><C BaseColPosition=\"100\"/></BaseColPositionInfo>"
                    "<Info><G><pH tag=\"value\" visible=\"true\" offsetColPosition=\"-4\"/>"
                    "<pH tag=\"unit\" visible=\"true\"/><pO2 tag=\"unit\" visible=\"true\"/></G></Info>"),
            "((96))7.40((100))mmHg\n");
}

TEST_F(ComposerTest, HeadLineEnds) {
  HeadPrintPack head;
  head.SetSystemID("ID", "A", true);
  head.SetAccession("Acc", "B", false);
  // The first NextLine has no piece before it and gives an empty line; the second ends the line of
  // "A". The accession is hidden in the pack although the template shows it, so its line vanishes
  // together with its NextLine.
  EXPECT_EQ(Compose(std::string(kColumns1) +
                        "<Head><NextLine/><m_ustrSystemID tag=\"value\" visible=\"true\" colPosition=\"3\"/>"
                        "<NextLine/><m_ustrAccession tag=\"value\" visible=\"true\" colPosition=\"3\"/>"
                        "<NextLine/></Head>",
                    &head),
            "\n((3))A\n");
}

TEST_F(ComposerTest, HeadPieces) {
  HeadPrintPack head;
  head.SetSystemID("System ID", "Q-17", true);
  head.SetReportTime("Printed", "", true);
  // Head pieces differ from Info pieces: the empty report time still prints ((9)), and the unknown
  // tag "colour" still prints ((20)). Two NextLine elements in a row leave an empty line, and the
  // last line is ended although no NextLine follows it.
  EXPECT_EQ(Compose(std::string(kColumns1) +
                        "<Head>"
                        "<m_ustrSystemID tag=\"name\" visible=\"true\" colPosition=\"0\"/>"
                        "<m_ustrSystemID tag=\"value\" visible=\"true\" colPosition=\" 17\"/>"
                        "<NextLine/><NextLine/>"
                        "<Rule info=\"----\" visible=\"true\" colPosition=\"2\"/>"
                        "<m_ustrReportTime tag=\"value\" visible=\"true\" colPosition=\"9\"/>"
                        "<m_ustrSystemID tag=\"colour\" visible=\"true\" colPosition=\"20\"/>"
                        "<m_ustrPatientID info=\"fixed\" visible=\"false\" colPosition=\"30\"/>"
                        "</Head>",
                    &head),
            // The position is copied verbatim; a fixed text needs no pack key;
            // a visible piece prints its mark also with an empty text.
            "((0))System ID(( 17))Q-17\n"
            "\n"
            "((2))----((9))((20))\n");
}

TEST_F(ComposerTest, TitleAndFootPositions) {
  // Without colPosition the title is left out altogether, while the foot prints with an empty
  // mark.
  EXPECT_EQ(Compose("<Title visible=\"true\" title=\"Report\"/><Foot visible=\"true\" foot=\"End\"/>"), "(())End\n");
  EXPECT_EQ(Compose("<Title visible=\"true\" title=\"Report\" colPosition=\"12\"/>"
                    "<Foot visible=\"true\" foot=\"End\" colPosition=\"4\"/>"),
            "((12))Report\n((4))End\n");
  // An empty title or foot prints nothing, not even its mark, although both are visible and have a
  // position.
  EXPECT_EQ(Compose("<Title visible=\"true\" title=\"\" colPosition=\"12\"/>"
                    "<Foot visible=\"true\" foot=\"\" colPosition=\"4\"/>"),
            "");
}

TEST_F(ComposerTest, VisibleMeansExactlyTrue) {
  // The heading and pH are visible in the pack, so only the template's word can hide them here.
  // The word goes into each section at once, so a looser comparison in one of them would show up
  // as text.
  for (const char* word : {"True", "1", "TRUE", "yes", ""}) {
    std::string v = word;
    EXPECT_EQ(Compose(std::string(kColumns1) + "<Title visible=\"" + v + "\" title=\"T\" colPosition=\"0\"/>" +
                      "<Head><m_ustrHead tag=\"value\" visible=\"" + v + "\" colPosition=\"0\"/>" +
                      "<H info=\"x\" visible=\"" + v + "\" colPosition=\"0\"/></Head>" +
                      "<Info><G><pH tag=\"value\" visible=\"" + v + "\"/></G></Info>" +
                      "<Foot visible=\"" + v + "\" foot=\"F\" colPosition=\"0\"/>"),
              "")
        << "'" << word << "'";
  }
}

TEST_F(ComposerTest, ColumnTableLargerThanItsChildren) {
  root_.Write("/t/C.xml",
              "<Template><BaseColPositionInfo columnNum=\"3\"><C BaseColPosition=\"0\"/><C BaseColPosition=\"24\"/>"
              "</BaseColPositionInfo><Info>" +
                  Group("pH") + Group("pO2") + "</Info></Template>");
  CYozComposePrintString composer;
  // False does not mean that nothing was loaded. Three columns are announced and two are given, so
  // the table is rejected, but the rest of the template still composes. A file that cannot be
  // parsed also returns false, but then the output is empty.
  EXPECT_FALSE(composer.SetXMLFile("/t/C.xml"));
  // Without a column table the groups go to one column at position 0.
  EXPECT_EQ(composer.GetString(&pack_), "((0))pH((10))7.40\n((0))pO2((10))95\n");
}

TEST_F(ComposerTest, InvalidColumnTables) {
  struct Case {
    const char* table;
    bool ok;
  } cases[] = {
      {"", false},
      {"<BaseColPositionInfo columnNum=\"0\"><C BaseColPosition=\"5\"/></BaseColPositionInfo>", false},
      {"<BaseColPositionInfo columnNum=\"x\"><C BaseColPosition=\"5\"/></BaseColPositionInfo>", false},
      {"<BaseColPositionInfo><C BaseColPosition=\"5\"/></BaseColPositionInfo>", false},
      // Children past the count are ignored; their names are not used.
      {"<BaseColPositionInfo columnNum=\"1\"><C BaseColPosition=\"5\"/><D BaseColPosition=\"9\"/>"
       "</BaseColPositionInfo>",
       true},
  };
  for (const Case& c : cases) {
    root_.Write("/t/C.xml", std::string("<Template>") + c.table + "<Info>" + Group("pH") + "</Info></Template>");
    CYozComposePrintString composer;
    EXPECT_EQ(composer.SetXMLFile("/t/C.xml"), c.ok) << c.table;
    // A valid table puts the group at 5 and its value at 5 + 10 = 15. A rejected one falls back to
    // column 0, giving 0 and 10, even where its child names position 5.
    EXPECT_EQ(composer.GetString(&pack_), c.ok ? "((5))pH((15))7.40\n" : "((0))pH((10))7.40\n") << c.table;
  }
}

TEST_F(ComposerTest, NoSecondFinalLineFeed) {
  // With one column each group fills its line and ends it, so the closing line feed must be added
  // only when the text does not already end in one.
  EXPECT_EQ(Compose(std::string(kColumns1) + "<Info>" + Group("pH") + Group("pO2") + "</Info>"),
            "((0))pH((10))7.40\n((0))pO2((10))95\n");
  // A head line already ended and nothing printed in the info part.
  EXPECT_EQ(Compose(std::string(kColumns1) + "<Head><m_ustrHead tag=\"value\" visible=\"true\" colPosition=\"0\"/>" +
                    "</Head><Info>" + Group("Na") + "</Info>"),
            "((0))Results\n");
}

TEST_F(ComposerTest, EmptySectionStaysEmpty) {
  // Na is hidden and Cl was never set in the pack. With nothing printed there is no line to end,
  // so no lone line feed may appear.
  EXPECT_EQ(Compose(std::string(kColumns2) + "<Info>" + Group("Na") + Group("Cl") + "</Info>"), "");
}

TEST_F(ComposerTest, MissingOrBrokenTemplate) {
  // Loading fails inside the constructor, which reports nothing; the object stays usable and each
  // part comes back empty.
  CYozComposePrintString missing("/t/none.xml");
  EXPECT_EQ(missing.GetString(&pack_), "");
  EXPECT_EQ(missing.GetTitle(), "");
  EXPECT_EQ(missing.GetHead(&pack_), "");
  EXPECT_EQ(missing.GetFoot(), "");
  root_.Write("/t/B.xml", "<Template><Info>");
  CYozComposePrintString broken;
  EXPECT_FALSE(broken.SetXMLFile("/t/B.xml"));
  EXPECT_EQ(broken.GetString(&pack_), "");
  // A loaded template composes nothing for a null pack.
  EXPECT_EQ(Compose(std::string(kColumns1) + "<Title visible=\"true\" title=\"T\" colPosition=\"0\"/>", nullptr),
            "");
}

TEST_F(ComposerTest, TagsSelectTheGetters) {
  // The name differs from the key to show that the tag "name" prints the pack's name and not the
  // element's own. Tags are compared exactly: "Value" and a missing tag print neither text nor
  // mark.
  pack_.SetMeasureData("Glu", "Glucose", "5.5", "\xE2\x86\x91", "mmol/L", true);
  EXPECT_EQ(Compose(std::string(kColumns1) +
                    "<Info><G><Glu tag=\"name\" visible=\"true\"/><Glu tag=\"value\" visible=\"true\" "
                    "offsetColPosition=\"14\"/><Glu tag=\"symbol\" visible=\"true\" offsetColPosition=\"25\"/>"
                    "<Glu tag=\"unit\" visible=\"true\" offsetColPosition=\"33\"/>"
                    "<Glu tag=\"Value\" visible=\"true\" offsetColPosition=\"40\"/><Glu visible=\"true\"/></G></Info>"),
            "((0))Glucose((14))5.5((25))\xE2\x86\x91((33))mmol/L\n");
}

TEST_F(ComposerTest, ElementsFoundChildrenFirstThenDepthFirst) {
  // A direct child of the root wins over one deeper in an earlier subtree;
  // inside a subtree a shallower match wins over a deeper one.
  EXPECT_EQ(Compose("<Wrap><Title visible=\"true\" title=\"deep\" colPosition=\"0\"/></Wrap>"
                    "<Title visible=\"true\" title=\"top\" colPosition=\"0\"/>"),
            "((0))top\n");
  // The subtree of A is searched completely before C is looked at, so "shallow" wins over "later"
  // although both lie at the same depth.
  EXPECT_EQ(Compose("<A><B><Title visible=\"true\" title=\"deeper\" colPosition=\"0\"/></B>"
                    "<Title visible=\"true\" title=\"shallow\" colPosition=\"0\"/></A>"
                    "<C><Title visible=\"true\" title=\"later\" colPosition=\"0\"/></C>"),
            "((0))shallow\n");
  // The column table and the Info section are found below wrapper elements too, so a template may
  // nest them.
  EXPECT_EQ(Compose("<Layout><Columns>" + std::string(kColumns2) + "</Columns><Body><Info>" + Group("pH") +
                    Group("pO2") + "</Info></Body></Layout>"),
            "((0))pH((10))7.40((24))pO2((34))95\n");
}

TEST_F(ComposerTest, SectionOrderAndPartsOnTheirOwn) {
  // The sections stand in the file in a different order from the printed one. GetString puts
  // title, head, info and foot in its own fixed order.
  root_.Write("/t/S.xml",
              std::string("<Template><Foot visible=\"true\" foot=\"F\" colPosition=\"1\"/>") + kColumns1 +
                  "<Info>" + Group("pH") + "</Info>" +
                  "<Head><m_ustrHead tag=\"value\" visible=\"true\" colPosition=\"2\"/></Head>" +
                  "<Title visible=\"true\" title=\"T\" colPosition=\"3\"/></Template>");
  CYozComposePrintString composer("/t/S.xml");
  EXPECT_EQ(composer.GetFoot(), "((1))F\n");
  EXPECT_EQ(composer.GetHead(&pack_), "((2))Results\n");
  EXPECT_EQ(composer.GetTitle(), "((3))T\n");
  EXPECT_EQ(composer.GetString(&pack_), "((3))T\n((2))Results\n((0))pH((10))7.40\n((1))F\n");
  // The second call must give the same text: no column or line state may be left over from the
  // first.
  EXPECT_EQ(composer.GetString(&pack_), "((3))T\n((2))Results\n((0))pH((10))7.40\n((1))F\n");
}

TEST(PrintTemplateNumber, ReadLikeAtoi) {
  // Leading blanks and one sign are accepted, and reading stops at the first character that is not
  // a digit, so "3x" gives 3 and "- 4" gives 0. Numbers too large for an int are held to its
  // limits, a case that atoi itself leaves undefined. The smallest int is written as a subtraction
  // because 2147483648 does not fit an int literal.
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"12", 12},  {" 12", 12}, {"-4", -4},      {"+7", 7},   {"3x", 3},
               {"abc", 0},  {"", 0},     {"  -0", 0},     {"- 4", 0},  {"\t9", 9},
               {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
  for (const Case& c : cases) EXPECT_EQ(PrintTemplateNumber(c.text), c.value) << "'" << c.text << "'";
}

}  // namespace
