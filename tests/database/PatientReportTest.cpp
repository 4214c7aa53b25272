// The patient store's XML reports and export result record, on the factory
// table definitions and settings: files in a fresh root, read back with the
// XML parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CTinyXmlParser.h"
#include "CYozSingleton.h"
#include "HL7MsgDeal.h"
#include "HostFile.h"
#include "MeasureCommon.h"
#include "PatientDatDatabase.h"
#include "StoreFixture.h"
#include "UnitTranslate.h"
#include "XmlDocuments.h"

namespace {

using database::PatientDatDatabase;
using quvo_test::InChild;
using store_test::Count;

// The trailing slash is part of the value, because file names such as SampleReport_17.xml are
// appended directly.
const std::string kFolder = "/home/quvo/database/SampleReport/";

class PatientReportTest : public quvo_test::RootTest {
 protected:
  // The working settings differ from the factory ones in three places, so the reports can be shown
  // to follow them: a field switched off, a pair switched on and a system ID of its own. Both
  // templates are staged because a store writes both reports or none.
  void SetUp() override {
    root_.Stage("/home/quvo/etc/TempData.xml");
    root_.Write("/home/quvo/data/TempData.xml", root_.Read("/home/quvo/etc/TempData.xml"));
    root_.Stage("/home/quvo/etc/SysSetup.xml");
    std::string setup = root_.Read("/home/quvo/etc/SysSetup.xml");
    // Temperature switched off, the pressure pair switched on.
    Replace(setup, "<Temperature>1</Temperature>", "<Temperature>0</Temperature>");
    Replace(setup, "<BiLevelPressure>0</BiLevelPressure>", "<BiLevelPressure>1</BiLevelPressure>");
    Replace(setup, "<SystemID>A0001</SystemID>", "<SystemID>Q7-0042</SystemID>");
    root_.Write("/home/quvo/data/SysSetup.xml", setup);
    root_.Stage("/home/quvo/Template/SampleTemplate.xml");
    root_.Stage("/home/quvo/Template/RThreeTemplate.xml");
  }
  static void Replace(std::string& text, const std::string& from, const std::string& to) {
    // Switch names are looked up from the PatientInforSelect section on, since the same tag may
    // stand earlier in the settings. The SystemID element lies outside it and is searched from the
    // beginning. Only the first hit is replaced, and a text that is not found fails the test.
    const size_t at = text.find(from, from.find("SystemID") != std::string::npos ? 0 : text.find("<PatientInforSelect>"));
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
};

// The staging document: the tests fill it element by element, and Store makes the table rows out
// of it. Its content stays after a store, so a later store writes the same values again unless
// they are changed.
TempData* Temp() { return YOZ::CYozSingleton<TempData>::Instance(); }
void Set(const std::string& key, const std::string& value) { Temp()->SetStringNodeValue(key, value); }

// Every result and field without a result ("1"), then the given ones.
void StageSample(const std::string& accession) {
  // The date is staged for the measured and the information row separately; a test that changes
  // one has to change the other as well.
  Set("PatientMeasureDB|Date", "2025-06-10 08:00:00");
  Set("PatientMeasureDB|PatientID", "PAT-7");
  Set("PatientMeasureDB|OperatorID", "op1");
  Set("PatientMeasureDB|Accession", accession);
  Set("PatientMeasureDB|SampleType", "Arterial");
  for (int i = 0; i < 13; ++i) {
    // Values follow the table position, which makes a mix-up visible: the first parameter gets
    // 10.5 and the third 12.5. Calculated values run 0.25, 1.25 and so on.
    Set("PatientMeasureDB|" + measure_para[i] + "|Result", std::to_string(10 + i) + ".5");
    Set("PatientMeasureDB|" + measure_para[i] + "|ReferHigh", "90");
    Set("PatientMeasureDB|" + measure_para[i] + "|ReferLow", "10");
    Set("PatientMeasureDB|" + measure_para[i] + "|Pf", "");
    Set("PatientMeasureDB|" + measure_para[i] + "|Lock", "1");
  }
  Set("PatientMeasureDB|LotID|Pf", "LOT-889");
  Set("PatientCalculateDB|Accession", accession);
  for (int i = 0; i < 24; ++i) {
    Set("PatientCalculateDB|" + calculate_para[i] + "|Result", std::to_string(i) + ".25");
    Set("PatientCalculateDB|" + calculate_para[i] + "|Lock", "1");
  }
  Set("PatientInforDB|Date", "2025-06-10 08:00:00");
  Set("PatientInforDB|Accession", accession);
  // Deliberately unlike the measured row's "Arterial": the result report shows that one, while the
  // patient report and the export record show this one.
  Set("PatientInforDB|SampleType", "Mix");
  for (int i = 0; i < 29; ++i) {
    Set("PatientInforDB|" + patient_infor_para[i] + "|Result", "NUL");
    Set("PatientInforDB|" + patient_infor_para[i] + "|Lock", "1");
  }
  // These calls must follow the loop, which would otherwise set them back to "NUL". Their marks
  // stay at "1", and the patient report carries the fields all the same.
  Set("PatientInforDB|SampleID|Result", "20250610007");
  Set("PatientInforDB|PatientID|Result", "PAT-7");
  Set("PatientInforDB|OperatorID|Result", "op1");
  Set("PatientInforDB|Sex|Result", "Female");
  Set("PatientInforDB|Temperature|Result", "37.5");
  Set("PatientInforDB|AnimalType|Result", "Dog");
  // The pair is reported as one number, first divided by second: 10 / 4 gives 2.500.
  Set("PatientInforDB|BiLevelPressure|Result", "10");
  Set("PatientInforDB|BiLevelPressure2|Result", "4");
  Set("PatientInforDB|DateOfBirth|Result", "2019-03-04");
}

// Inserts the staged rows and writes both XML reports of the accession, so the tests can look for
// files right after it. The database must be open.
void Store() { PatientDatDatabase::patientdat_insert(); }

// One observation, copied out of the parser so that the tests can compare it without moving the
// parser's position.
struct Obs {
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> children;
  std::string Attr(const std::string& tag, const std::string& name) const {
    for (const auto& c : children)
      if (c.first == tag)
        for (const auto& a : c.second)
          if (a.first == name) return a.second;
    // A marker no report contains, so that a missing attribute differs from an empty one in a
    // failed comparison.
    return "<none>";
  }
  bool Has(const std::string& tag) const {
    for (const auto& c : children)
      if (c.first == tag) return true;
    return false;
  }
};

// The "OBS" elements below path, each with its children's attributes.
std::vector<Obs> ReadObs(YOZ::CTinyXmlParser& p, const std::string& path) {
  std::vector<Obs> out;
  // A path that does not exist gives an empty list, which a test sees as a wrong number of
  // observations.
  if (!p.MoveToPath(path)) return out;
  const unsigned n = p.GetChildCount();
  for (unsigned i = 0; i < n; ++i) {
    // The parser has a single position, so each step down must be matched by a step up, here and
    // in the inner loop. Without it the next child index would be applied to the wrong element.
    p.MoveToChild(static_cast<int>(i));
    if (p.GetNodeTag() == "OBS") {
      Obs o;
      for (unsigned k = 0; k < p.GetChildCount(); ++k) {
        p.MoveToChild(static_cast<int>(k));
        std::vector<std::pair<std::string, std::string>> attrs;
        std::string name, value;
        // Attributes are read by index until the parser reports that there is no further one.
        for (unsigned a = 0; p.GetAttribute(a, name, value); ++a) attrs.push_back({name, value});
        o.children.push_back({p.GetNodeTag(), attrs});
        p.MoveToParent();
      }
      out.push_back(o);
    }
    // Runs for children with other tags too, as the step down was made before the tag was known.
    p.MoveToParent();
  }
  return out;
}

// The V attribute of a child given by its position, starting at 0. Counting includes children of
// any tag, so a new element in a template shifts the numbers used below.
std::string V(YOZ::CTinyXmlParser& p, const std::string& path, int child) {
  if (!p.MoveToPath(path) || !p.MoveToChild(child)) return "<none>";
  return p.GetAttribute("V");
}

TEST_F(PatientReportTest, ResultReportCarriesEveryReportedResultWithItsInterpretation) {
  InChild([] {
    store_test::OpenDb();
    PatientDatDatabase store;
    StageSample("17");
    // All results start with mark 1, which keeps them out of the report. Lifting four of them to
    // other marks gives exactly four observations, the measured ones before the calculated one.
    Set("PatientMeasureDB|pH|Lock", "0");     // unmarked
    Set("PatientMeasureDB|pH|Pf", "C1");
    Set("PatientMeasureDB|pCO2|Lock", "6");   // below the measuring range
    Set("PatientMeasureDB|Na|Lock", "8");     // low: no interpretation text
    Set("PatientCalculateDB|HCO3act|Lock", "2");
    Store();
    ASSERT_TRUE(host::Exists(kFolder + "SampleReport_17.xml"));
    struct stat st;
    ASSERT_EQ(host::Stat("/home/quvo/database/SampleReport", &st), 0);
    // The mask leaves the permission bits: the report folder is open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The slash separates the steps of a path, because the tag names themselves contain dots.
    YOZ::CTinyXmlParser p('/');
    ASSERT_TRUE(p.LoadFromFile(kFolder + "SampleReport_17.xml"));
    EXPECT_EQ(V(p, "OBS.R01/HDR", 0), "Q7-0042");
    // The time of writing changes from run to run, so only its form is checked: 19 characters with
    // a T in place of the blank, as in 2025-06-10T08:00:00.
    EXPECT_EQ(V(p, "OBS.R01/HDR", 2).size(), 19u);
    EXPECT_EQ(V(p, "OBS.R01/HDR", 2)[10], 'T');
    EXPECT_EQ(V(p, "OBS.R01/SVC", 1), "2025-06-10T08:00:00");
    EXPECT_EQ(V(p, "OBS.R01/SVC", 4), "17");
    EXPECT_EQ(V(p, "OBS.R01/SVC/PT", 0), "PAT-7");
    EXPECT_EQ(V(p, "OBS.R01/SVC/PT", 1), "LOT-889");
    EXPECT_EQ(V(p, "OBS.R01/SVC/SPC", 0), "20250610007");
    EXPECT_EQ(V(p, "OBS.R01/SVC/SPC", 1), "Arterial");
    EXPECT_EQ(V(p, "OBS.R01/SVC/OPR", 0), "op1");

    const std::vector<Obs> obs = ReadObs(p, "OBS.R01/SVC/PT");
    ASSERT_EQ(obs.size(), 4u) << "pH, pCO2, Na, HCO3act; nothing for results marked 1";
    EXPECT_EQ(obs[0].Attr("OBS.observation_id", "V"), "2703-7");
    EXPECT_EQ(obs[0].Attr("OBS.observation_id", "SN"), "LN");
    EXPECT_EQ(obs[0].Attr("OBS.observation_id", "DN"), "pH");
    EXPECT_EQ(obs[0].Attr("OBS.value", "V"), "10.5");
    EXPECT_EQ(obs[0].Attr("OBS.value", "U"), "NUL") << "pH has no unit";
    EXPECT_EQ(obs[0].Attr("OBS.method_cd", "V"), "M");
    EXPECT_EQ(obs[0].Attr("OBS.qualitative_value", "V"), "C1");
    EXPECT_EQ(obs[0].Attr("OBS.interpretation_cd", "V"), "NUL");
    // The limits are the ones UnitTranslate holds for the parameter, not the 10 and 90 staged with
    // the row. The export record, in contrast, uses the row's own limits.
    const std::string range = "[" + UnitTranslate::refer_low_default_unit("pH") + ";" +
                              UnitTranslate::refer_high_default_unit("pH") + "]";
    EXPECT_EQ(obs[0].Attr("OBS.normal_lo-hi_limit", "V"), range);
    EXPECT_FALSE(obs[0].Has("OBS.critical_lo-hi_limit"));
    // The parser has already resolved one level of escaping here, and "&lt;" is what remains.
    EXPECT_EQ(obs[1].Attr("OBS.interpretation_cd", "V"), "&lt;");
    EXPECT_EQ(obs[1].Attr("OBS.value", "U"), "mmHg");
    EXPECT_FALSE(obs[1].Has("OBS.qualitative_value")) << "an empty calibration mark is left out";
    EXPECT_EQ(obs[2].Attr("OBS.interpretation_cd", "V"), "NUL");
    EXPECT_EQ(obs[3].Attr("OBS.observation_id", "DN"), "HCO3act");
    // Mark 2 on a calculated value gives "***" and keeps the value in the report.
    EXPECT_EQ(obs[3].Attr("OBS.interpretation_cd", "V"), "***");
    EXPECT_FALSE(obs[3].Has("OBS.qualitative_value"));
    // For a calculated value the measuring limits stand in the place of the normal range.
    EXPECT_EQ(obs[3].Attr("OBS.normal_lo-hi_limit", "V"),
              "[" + UnitTranslate::measure_low_default_unit("HCO3act") + ";" +
                  UnitTranslate::measure_high_default_unit("HCO3act") + "]");
    std::string raw;
    ASSERT_TRUE(host::ReadFile(kFolder + "SampleReport_17.xml", &raw));
    // In the file itself the ampersand is escaped again, which gives "&amp;lt;". A receiver has to
    // unescape twice to get the "<".
    EXPECT_NE(raw.find("V=\"&amp;lt;\""), std::string::npos) << "the interpretation text is escaped once more";
  });
}

// The interpretation texts as xmllint reads them: "&lt;" is a text of four
// characters, not the character "<".
TEST_F(PatientReportTest, InterpretationTextsOfTheStateCodesReadBackWithXPath) {
  InChild([&] {
    store_test::OpenDb();
    PatientDatDatabase store;
    StageSample("18");
    // Code 5 on a measured value reads "......", and code 3 on a calculated one reads as below the
    // range, the same text that code 6 gives a measured value.
    Set("PatientMeasureDB|pH|Lock", "5");
    Set("PatientCalculateDB|HCO3act|Lock", "3");
    Store();
    // xmllint opens the file by its real location, so the name has to be mapped into the test's
    // root first.
    const std::string f = root_.Path(kFolder + "SampleReport_18.xml");
    const std::string obs = "/OBS.R01/SVC/PT/OBS";
    EXPECT_EQ(store_test::XPath(f, "count(" + obs + ")"), "2");
    EXPECT_EQ(store_test::XPath(f, "string(" + obs + "[1]/OBS.observation_id/@DN)"), "pH");
    EXPECT_EQ(store_test::XPath(f, "string(" + obs + "[1]/OBS.interpretation_cd/@V)"), "......");
    EXPECT_EQ(store_test::XPath(f, "string(" + obs + "[2]/OBS.observation_id/@DN)"), "HCO3act");
    EXPECT_EQ(store_test::XPath(f, "string(" + obs + "[2]/OBS.interpretation_cd/@V)"), "&lt;");
    EXPECT_EQ(store_test::XPath(f, "count(" + obs + "[2]/OBS.qualitative_value)"), "0");
    // Both observations carry the same identifier, so a reader has to tell the parameters apart by
    // DN.
    EXPECT_EQ(store_test::XPath(f, "count(" + obs + "/OBS.observation_id[@V='2703-7'][@SN='LN'])"), "2");
  });
}

TEST_F(PatientReportTest, PatientReportCarriesTheSwitchedOnFieldsAndThePressureQuotient) {
  InChild([] {
    store_test::OpenDb();
    PatientDatDatabase store;
    StageSample("17");
    Store();
    YOZ::CTinyXmlParser p('/');
    ASSERT_TRUE(p.LoadFromFile(kFolder + "PatientInforReport_17.xml"));
    EXPECT_EQ(V(p, "OBS.R03/HDR", 0), "Q7-0042");
    EXPECT_EQ(V(p, "OBS.R03/SVC", 0), "PTINFO");
    EXPECT_EQ(V(p, "OBS.R03/SVC", 1), "2025-06-10T08:00:00");
    EXPECT_EQ(V(p, "OBS.R03/SVC", 4), "17");
    // Patient, operator and specimen data have elements of their own in this report and do not
    // appear among the observations.
    ASSERT_TRUE(p.MoveToPath("OBS.R03/SVC/PT/PT.patient_id"));
    EXPECT_EQ(p.GetAttribute("V"), "PAT-7");
    ASSERT_TRUE(p.MoveToPath("OBS.R03/SVC/PT/PT.gender_cd"));
    EXPECT_EQ(p.GetAttribute("V"), "Female");
    ASSERT_TRUE(p.MoveToPath("OBS.R03/SVC/PT/PT.DateOfBirth"));
    EXPECT_EQ(p.GetAttribute("V"), "2019-03-04");
    ASSERT_TRUE(p.MoveToPath("OBS.R03/SVC/OPR/OPR.operator_id"));
    EXPECT_EQ(p.GetAttribute("V"), "op1");
    ASSERT_TRUE(p.MoveToPath("OBS.R03/SVC/SPC/SPC.specimen_id"));
    EXPECT_EQ(p.GetAttribute("V"), "20250610007");
    ASSERT_TRUE(p.MoveToPath("OBS.R03/SVC/SPC/SPC.type_cd"));
    EXPECT_EQ(p.GetAttribute("V"), "Mix");

    const std::vector<Obs> obs = ReadObs(p, "OBS.R03/SVC/PT");
    // Temperature is switched off; AnimalType and the pressure pair remain.
    ASSERT_EQ(obs.size(), 2u);
    EXPECT_EQ(obs[0].Attr("OBS.observation_id", "DN"), "AnimalType");
    EXPECT_EQ(obs[0].Attr("OBS.value", "V"), "Dog");
    EXPECT_EQ(obs[0].Attr("OBS.value", "U"), "NUL") << "a field without unit";
    EXPECT_EQ(obs[0].Attr("OBS.status_cd", "V"), "I");
    EXPECT_EQ(obs[1].Attr("OBS.observation_id", "DN"), "BiLevelPressure");
    // The quotient with three decimals, 10 / 4. The printed report shows such a pair as text
    // instead, for example "12/5".
    EXPECT_EQ(obs[1].Attr("OBS.value", "V"), "2.500");
  });
}

TEST_F(PatientReportTest, StoringAgainReplacesEveryReportOfTheAccession) {
  InChild([] {
    store_test::OpenDb();
    PatientDatDatabase store;
    StageSample("17");
    Store();
    // Leftovers of an earlier state: compressed reports of the same accession, which have to go,
    // and a report of accession 18, which must survive.
    host::WriteFileAtomic(kFolder + "SampleReport_17.xml.gz", "old");
    host::WriteFileAtomic(kFolder + "PatientInforReport_17.xml.gz", "old");
    host::WriteFileAtomic(kFolder + "SampleReport_18.xml", "other");
    // The old rows have to go before the accession is stored again. Two information rows of one
    // accession would make the export refuse to write.
    PatientDatDatabase::delete_patdat_item("17");
    Set("PatientInforDB|PatientID|Result", "PAT-8");
    Store();
    EXPECT_FALSE(host::Exists(kFolder + "SampleReport_17.xml.gz"));
    EXPECT_FALSE(host::Exists(kFolder + "PatientInforReport_17.xml.gz"));
    EXPECT_TRUE(host::Exists(kFolder + "SampleReport_18.xml"));
    YOZ::CTinyXmlParser p('/');
    ASSERT_TRUE(p.LoadFromFile(kFolder + "PatientInforReport_17.xml"));
    ASSERT_TRUE(p.MoveToPath("OBS.R03/SVC/PT/PT.patient_id"));
    EXPECT_EQ(p.GetAttribute("V"), "PAT-8");
  });
}

TEST_F(PatientReportTest, MissingTemplateOrTwoInformationRowsWriteNothing) {
  InChild([this] {
    store_test::OpenDb();
    PatientDatDatabase store;
    StageSample("21");
    // Only the patient report's template is missing, yet the result report is not written either:
    // one missing template stops both files.
    host::Unlink("/home/quvo/Template/RThreeTemplate.xml");
    Store();
    EXPECT_EQ(store.export_insert_data("21"), -1);
    EXPECT_FALSE(host::Exists(kFolder + "SampleReport_21.xml"));
    EXPECT_FALSE(host::Exists(kFolder + "PatientInforReport_21.xml"));

    root_.Stage("/home/quvo/Template/RThreeTemplate.xml");
    // The rows were stored in spite of the failed reports, so the export succeeds as soon as the
    // template is back, without storing again.
    EXPECT_EQ(store.export_insert_data("21"), 0);
    ASSERT_TRUE(host::Exists(kFolder + "SampleReport_21.xml"));
    // A second information row: refused before the old reports go.
    store.data_insert("PatientInforDB");
    EXPECT_EQ(Count("PatientInforDB"), 2);
    EXPECT_EQ(store.export_insert_data("21"), -1);
    EXPECT_TRUE(host::Exists(kFolder + "SampleReport_21.xml"));
    EXPECT_TRUE(host::Exists(kFolder + "PatientInforReport_21.xml"));
    // No sample of that accession at all, or one that names no file.
    EXPECT_EQ(store.export_insert_data("404"), -1);
    EXPECT_EQ(store.export_insert_data("../21"), -1);
    EXPECT_TRUE(host::Exists(kFolder + "SampleReport_21.xml"));
  });
}

// A record another program stored may hold bytes no XML document can: bytes
// of no UTF-8 character, control characters, U+FFFE. Written again (as a
// record's change writes its reports), both reports stay well-formed: each
// such byte stands as the HL7 messages write it, \Xhh\, which reads back as
// stored, and the letters around it stay as they are.
TEST_F(PatientReportTest, ForeignBytesOfAStoredRecordLeaveItsReportsWellFormed) {
  InChild([this] {
    store_test::OpenDb();
    PatientDatDatabase store;
    StageSample("23");
    // Opens pH so that it becomes the one observation of the result report, where its damaged
    // value can be read back.
    Set("PatientMeasureDB|pH|Lock", "0");
    Set("PatientInforDB|AnimalType|Lock", "0");
    Set("PatientInforDB|AnimalType|Result", "Dog");
    Store();
    const struct {
      const char* table;
      const char* column;
      std::string stored, written;  // the report's text
    } values[] = {
        {"PatientMeasureDB", "PatientID", "P\xff\xc3\xbc-7", "P\\XFF\\\xc3\xbc-7"},
        {"PatientMeasureDB", "pHResult", "7.4\x01" "1", "7.4\\X01\\1"},
        {"PatientMeasureDB", "OperatorID", "op\xed\xa0\x80", "op\\XED\\\\XA0\\\\X80\\"},
        {"PatientInforDB", "PatientIDResult", "Q\xc0\xaf", "Q\\XC0\\\\XAF\\"},
        {"PatientInforDB", "SampleIDResult", "S\xef\xbf\xbe\x1c", "S\\XEF\\\\XBF\\\\XBE\\\\X1C\\"},
        {"PatientInforDB", "AnimalTypeResult", "D\xe2\x82", "D\\XE2\\\\X82\\"},
    };
    // The bytes go straight into the rows by SQL, past the staging document. The values are bound,
    // but table and column names have to be put into the text, since SQL parameters cannot stand
    // for names.
    for (const auto& v : values)
      ASSERT_EQ(objDB.ExecSQL(("UPDATE " + std::string(v.table) + " SET " + v.column + " = ?1 WHERE Accession = '23'").c_str(),
                              {v.stored}),
                0)
          << v.column;
    // Writes the reports again from the changed rows; the ones from Store still hold the old
    // values.
    EXPECT_EQ(store.export_insert_data("23"), 0);
    const std::string sample = root_.Path(kFolder + "SampleReport_23.xml");
    const std::string info = root_.Path(kFolder + "PatientInforReport_23.xml");
    // The number picks the entry of the table above. Entry 4, the sample ID, is read twice because
    // both reports carry it.
    const struct {
      const std::string& file;
      const char* xpath;
      size_t value;  // of the table above
    } reads[] = {
        {sample, "string(/OBS.R01/SVC/PT/*[1]/@V)", 0},
        {sample, "string(/OBS.R01/SVC/PT/OBS[1]/OBS.value/@V)", 1},
        {sample, "string(/OBS.R01/SVC/OPR/*[1]/@V)", 2},
        {info, "string(/OBS.R03/SVC/PT/PT.patient_id/@V)", 3},
        {sample, "string(/OBS.R01/SVC/SPC/*[1]/@V)", 4},
        {info, "string(/OBS.R03/SVC/SPC/SPC.specimen_id/@V)", 4},
        {info, "string(/OBS.R03/SVC/PT/OBS[OBS.observation_id/@DN='AnimalType']/OBS.value/@V)", 5},
    };
    for (const auto& r : reads) {
      SCOPED_TRACE(r.xpath);
      // xmllint reads only a well-formed file.
      const std::string text = store_test::XPath(r.file, r.xpath);
      EXPECT_EQ(text, values[r.value].written);
      // Undoing the escapes must return the stored bytes exactly, so nothing is lost on the way
      // through the report.
      EXPECT_EQ(CHL7MsgDeal::UnescapeText(text), values[r.value].stored);
    }
  });
}

// All columns of the rows with that accession, in the form the fetch functions take. The table
// name is put into the text and must come from the test itself.
YOZ::CSqlite3Table Rows(const std::string& table, const std::string& accession) {
  return objDB.QuerySQL(("SELECT * FROM " + table + " WHERE Accession = ?1").c_str(), {accession});
}

TEST_F(PatientReportTest, ExportRecordTakesHeaderEntriesAndMarkedRowsWithoutGaps) {
  InChild([] {
    store_test::OpenDb();
    PatientDatDatabase store;
    StageSample("30");
    Set("PatientMeasureDB|Date", "2023-07-05 14:03:09");
    // Four measured and three calculated results get a mark other than 1. They lie apart in the
    // tables, with unreported parameters between them.
    Set("PatientMeasureDB|pH|Lock", "0");
    Set("PatientMeasureDB|pCO2|Lock", "8");
    Set("PatientMeasureDB|pCO2|Pf", "P");
    Set("PatientMeasureDB|Na|Lock", "6");
    Set("PatientMeasureDB|TCO2|Lock", "2");
    Set("PatientCalculateDB|tHbest|Lock", "2");
    Set("PatientCalculateDB|cH|Lock", "5");
    Set("PatientCalculateDB|mOsm|Lock", "0");
    Set("PatientInforDB|Date", "2023-07-05 14:03:09");
    Store();
    // A reference to the static record that both fetch functions fill. It shows the current
    // content after each call, so the earlier checks must come before the next fetch.
    SMeasureData& d = PatientDatDatabase::s_MeasData;
    ASSERT_EQ(PatientDatDatabase::fetch_patient_data(Rows("PatientInforDB", "30"), 0), 0);
    EXPECT_EQ(d.header[0], "0");
    EXPECT_EQ(d.header[1], "QUVO^q73");
    // The stored date is reduced to its digits, 2023-07-05 14:03:09 to 20230705140309.
    EXPECT_EQ(d.header[2], "20230705140309");
    EXPECT_EQ(d.header[3], "op1");
    EXPECT_EQ(d.header[4], "PAT-7");
    EXPECT_EQ(d.header[5], "F");
    EXPECT_EQ(d.header[6], "20250610007");
    // The stored code "Mix" is written out, and the sex above it is shortened to a letter.
    EXPECT_EQ(d.header[7], "Mixed Venous");
    // Temperature is switched off, and sex, sample, patient and operator already stand in the
    // header. The date of birth is an entry here, although the XML report gives it an element of
    // its own.
    ASSERT_EQ(d.info_count, 3) << "AnimalType, BiLevelPressure, DateOfBirth";
    EXPECT_EQ(d.info[0][0], "ST");
    // The second text tells the kind of entry: 0 for a measured result, 1 for a calculated one and
    // 2 for patient information.
    EXPECT_EQ(d.info[0][1], "2");
    EXPECT_EQ(d.info[0][2], "AnimalType");
    EXPECT_EQ(d.info[0][3], "Dog");
    EXPECT_EQ(d.info[0][4], "");
    EXPECT_EQ(d.info[0][5], "20230705140309");
    EXPECT_EQ(d.info[0][6], "op1");
    EXPECT_EQ(d.info[1][2], "BiLevelPressure");
    EXPECT_EQ(d.info[1][3], "2.500");
    EXPECT_EQ(d.info[2][2], "DateOfBirth");
    EXPECT_EQ(d.info[2][3], "2019-03-04");

    ASSERT_EQ(PatientDatDatabase::fetch_result_data(Rows("PatientMeasureDB", "30"), Rows("PatientCalculateDB", "30"),
                                                    0),
              0);
    ASSERT_EQ(d.measure_count, 4);
    ASSERT_EQ(d.calculate_count, 3);
    // The rows are numbered through, calculated ones continuing after the measured ones: 0 to 3,
    // then 4 to 6. Skipped parameters leave no hole.
    for (int r = 0; r < 7; ++r) EXPECT_EQ(d.result[r].index, r);
    const SMeasureRow& ph = d.result[0];
    EXPECT_EQ(ph.text[0], "ST");
    EXPECT_EQ(ph.text[1], "0");
    EXPECT_EQ(ph.text[2], "pH");
    EXPECT_EQ(ph.text[3], UnitTranslate::unit_tr("pH", std::string("10.5")));
    // The limits stored with the row, 10 and 90, each converted to the current unit and joined low
    // before high.
    EXPECT_EQ(ph.text[5], UnitTranslate::unit_tr("pH", std::string("10")) + "^" +
                              UnitTranslate::unit_tr("pH", std::string("90")));
    EXPECT_EQ(ph.text[6], "");
    EXPECT_EQ(ph.text[9], "20230705140309");
    EXPECT_EQ(ph.text[10], "op1");
    EXPECT_EQ(d.result[1].text[2], "pCO2");
    EXPECT_EQ(d.result[1].text[3], UnitTranslate::unit_tr("pCO2", std::string("12.5")));
    // Mark 8 keeps the value and adds the down arrow as the flag.
    EXPECT_EQ(d.result[1].text[6], "\xE2\x86\x93");
    EXPECT_EQ(d.result[1].text[7], "P");
    // Mark 6 puts "<" in place of the value and moves the lower measuring limit into the flag
    // column.
    EXPECT_EQ(d.result[2].text[3], "<");
    EXPECT_EQ(d.result[2].text[6], UnitTranslate::unit_tr("Na", UnitTranslate::measure_low_default_unit("Na")));
    // Code 2 locks a measured value, so its number is not passed on. For the calculated tHbest
    // below, the same code keeps the number and sets "***" as the flag.
    EXPECT_EQ(d.result[3].text[3], "xxx");
    const SMeasureRow& thb = d.result[4];
    EXPECT_EQ(thb.text[1], "1");
    EXPECT_EQ(thb.text[2], "tHbest");
    EXPECT_EQ(thb.text[3], UnitTranslate::unit_tr("tHbest", std::string("0.25")));
    EXPECT_EQ(thb.text[6], "***");
    EXPECT_EQ(thb.text[7], "");
    // Code 5 is the one that hides a calculated value, and it sets no flag.
    EXPECT_EQ(d.result[5].text[3], "xxx");
    EXPECT_EQ(d.result[5].text[6], "");
    EXPECT_EQ(d.result[6].text[2], "mOsm");
    EXPECT_EQ(d.result[6].text[9], "20230705140309");
  });
}

TEST_F(PatientReportTest, SexCodesAndPairQuotientsOfTheExportRecord) {
  InChild([] {
    store_test::OpenDb();
    PatientDatDatabase store;
    // The first half of the pair stays at 10: divided by 4 it gives 2.500 and by 3 it gives 3.333.
    // A second half that is "NUL", empty or 0 gives an empty text and no division. Sex is compared
    // exactly, so "male" in small letters counts as unknown.
    struct Case {
      const char* sex;
      const char* code;
      const char* second;
      const char* quotient;
    } cases[] = {{"Male", "M", "4", "2.500"},  {"Female", "F", "NUL", ""}, {"Other", "O", "0", ""},
                 {"NUL", "U", "3", "3.333"},   {"male", "U", "", ""}};
    // Each case gets its own accession, 40 to 44, so that the query by accession finds a single
    // row.
    int accession = 40;
    for (const Case& c : cases) {
      // Stages everything afresh, so nothing of the previous case remains; the two values of the
      // case have to be set after it.
      StageSample(std::to_string(accession));
      Set("PatientInforDB|Sex|Result", c.sex);
      Set("PatientInforDB|BiLevelPressure2|Result", c.second);
      Store();
      PatientDatDatabase::fetch_patient_data(Rows("PatientInforDB", std::to_string(accession)), 0);
      EXPECT_EQ(PatientDatDatabase::s_MeasData.header[5], c.code) << c.sex;
      // Entry 1 is the pressure pair, after AnimalType. It keeps that place even when its quotient
      // is empty.
      EXPECT_EQ(PatientDatDatabase::s_MeasData.info[1][3], c.quotient) << c.second;
      ++accession;
    }
  });
}

}  // namespace
