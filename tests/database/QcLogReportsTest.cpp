// XML observation reports of the QC stores and the logs on a real database
// and the instrument's templates, read back with xmllint's XPath; and the
// writers' rules on a template of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "CLanguageManager.h"
#include "CYozSingleton.h"
#include "CalverDatabase.h"
#include "ErrorDatabase.h"
#include "ExportReports.h"
#include "HostClock.h"
#include "HostFile.h"
#include "LiquidCtlDatabase.h"
#include "LocalInstant.h"
#include "MeasureCommon.h"
#include "NoteDatabase.h"
#include "ProficiencyDatabase.h"
#include "SimulatorDatabase.h"
#include "StoreFixture.h"
#include "UnitTranslate.h"
#include "XmlDocuments.h"

namespace {

using quvo_test::InChild;
using Row = std::vector<std::string>;

// Lays out the documents and templates the exports read. The three documents under data are copies
// of the staged etc ones, so each Stage has to run before the Read that copies its file.
class QcLogReportsTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    root_.Stage("/home/quvo/etc/TempData.xml");
    root_.Write("/home/quvo/data/TempData.xml", root_.Read("/home/quvo/etc/TempData.xml"));
    root_.Stage("/home/quvo/etc/En.xml");
    root_.Stage("/home/quvo/etc/SysSetup.xml");
    root_.Write("/home/quvo/data/SysSetup.xml", root_.Read("/home/quvo/etc/SysSetup.xml"));
    root_.Stage("/home/quvo/Template/QCTemplate.xml");
    root_.Stage("/home/quvo/Template/RThreeTemplate.xml");
    root_.Stage("/home/quvo/Template/SampleTemplate.xml");
    root_.MakeDir("/tmp");
    root_.Stage("/home/quvo/etc/SampleData.xml");
    root_.Write("/home/quvo/data/SampleData.xml", root_.Read("/home/quvo/etc/SampleData.xml"));
  }
  // xmllint on a report file of the root.
  std::string X(const std::string& logical, const std::string& expr) const {
    // The result is text, so counts are compared as "7" and not 7. string() of a missing node is
    // also empty, which is why the tests pair it with count() where absence matters.
    return store_test::XPath(root_.Path(logical), expr);
  }
  // Permission bits alone, with the file type masked off. A missing path gives -1, which cannot be
  // mistaken for a mode such as 0700.
  int Mode(const std::string& logical) const {
    struct stat st;
    if (::stat(root_.Path(logical).c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 0777);
  }
};

// Called first inside each child body. The ASSERT here needs a void function and on failure leaves
// Start alone, not the calling test. The frozen time is what the header checks later expect as
// 2025-05-06T07:08:09.
void Start() {
  ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|'));
  store_test::OpenDb();
  host::Clock::Freeze(quvo_test::LocalInstant(2025, 5, 6, 7, 8, 9));
}

// Looks a word up in the table Start loaded, so it gives the expected text only after Start has
// run.
std::string Tr(const char* id) { return YOZ::CLanguageManager::GetStringByID(id); }

// A liquid-QC or verification row: every parameter locked "1" unless locks
// names it; limits 7.30/7.45 for all.
Row QcRow(const std::string& acc, const std::string& level, const std::vector<std::string>& locks) {
  // Builds 85 values: 6 head fields, 13 groups of 6, and the QCID last. The accession is the sixth
  // field, index 5, and the level is index 2.
  Row r = {"2026-03-10 10:00:00", "op7", level, "CommonQC", "LOT1", acc};
  for (int i = 0; i < 13; ++i) {
    // Each parameter gets its own result, 7.412 for the first, 8.412 for the second and so on, so
    // an observation that read a neighbour's column would show.
    r.push_back(std::to_string(7 + i) + ".412");
    // The upper limit is stored ahead of the lower one. The report turns the pair round.
    r.push_back("7.45");
    r.push_back("7.30");
    r.push_back("UnderControl");
    // A short lock list covers the first parameters and the rest fall back to "1". With {"0", "2",
    // "3"}, indices 3 to 12 get "1" and are left out of the report.
    r.push_back(i < static_cast<int>(locks.size()) ? locks[static_cast<size_t>(i)] : "1");
    r.push_back("");
  }
  r.push_back("Q9");
  return r;
}

TEST_F(QcLogReportsTest, LiquidQcReportHoldsTheControlAndOneObservationPerReportedParameter) {
  InChild([&] {
    Start();
    database::LiquidCtlDatabase store;
    // The table has to exist before Seed puts rows into it, and its columns must match the 85
    // values of QcRow.
    ASSERT_EQ(store.creat_table("LiquidCtlDB"), 0);
    // pH plain, pO2 calibration failed, pCO2 no valid result, the rest not reported.
    store_test::Seed("LiquidCtlDB", {QcRow("31", "1", {"0", "2", "3"})});
    EXPECT_EQ(store.export_insert_data("31"), 0);
    const std::string f = "/home/quvo/database/LiquidReport/LiquidReport_31.xml";
    // The test does not make this directory itself, so the mode seen here is the one the store
    // code gives it: open to its owner and nobody else.
    EXPECT_EQ(Mode("/home/quvo/database/LiquidReport"), 0700);
    const std::string P = "/OBS.R02";
    EXPECT_EQ(X(f, "string(" + P + "/HDR/*[1]/@V)"), GetSystemID());
    // The third header child carries the time of the export, taken from the frozen clock, while
    // the second service child below carries the time stored in the row.
    EXPECT_EQ(X(f, "string(" + P + "/HDR/*[3]/@V)"), "2025-05-06T07:08:09");
    EXPECT_EQ(X(f, "string(" + P + "/SVC/*[1]/@V)"), "LQC");
    // The stored date has a blank between day and time; the report puts a T there.
    EXPECT_EQ(X(f, "string(" + P + "/SVC/*[2]/@V)"), "2026-03-10T10:00:00");
    EXPECT_EQ(X(f, "string(" + P + "/SVC/*[5]/@V)"), "31");
    EXPECT_EQ(X(f, "string(" + P + "/SVC/OPR/OPR.operator_id/@V)"), "op7");
    // The control's children first, in their order, then the observations.
    const char* const order[] = {"CTC.name", "CTC.lot_number", "CTC.level_cd", "CTC.QCID", "OBS", "OBS", "OBS"};
    // Four control fields plus three observations. The ten parameters locked "1" add nothing to
    // the count.
    EXPECT_EQ(X(f, "count(" + P + "/SVC/CTC/*)"), "7");
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(X(f, "name(" + P + "/SVC/CTC/*[" + std::to_string(i + 1) + "])"), order[i]) << i;
    EXPECT_EQ(X(f, "string(" + P + "/SVC/CTC/CTC.name/@V)"), "CommonQC");
    EXPECT_EQ(X(f, "string(" + P + "/SVC/CTC/CTC.lot_number/@V)"), "LOT1");
    EXPECT_EQ(X(f, "string(" + P + "/SVC/CTC/CTC.level_cd/@V)"), "1");
    EXPECT_EQ(X(f, "string(" + P + "/SVC/CTC/CTC.QCID/@V)"), "Q9");
    // The interpretation follows the lock column: "0" gives NUL, "2" gives three dashes and "3"
    // gives six dots. The stored result is written in all three cases, also where the calibration
    // failed or the result is not valid.
    struct Obs {
      const char* param;
      const char* value;
      const char* interpretation;
    } obs[] = {{"pH", "7.412", "NUL"}, {"pO2", "8.412", "---"}, {"pCO2", "9.412", "......"}};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(obs[i].param);
      const std::string o = P + "/SVC/CTC/OBS[" + std::to_string(i + 1) + "]";
      EXPECT_EQ(X(f, "name(" + o + "/*[1])"), "OBS.observation_id");
      // The code is the same for the three parameters, so the display name in DN is what tells the
      // observations apart.
      EXPECT_EQ(X(f, "string(" + o + "/OBS.observation_id/@V)"), "2703-7");
      EXPECT_EQ(X(f, "string(" + o + "/OBS.observation_id/@SN)"), "LN");
      EXPECT_EQ(X(f, "string(" + o + "/OBS.observation_id/@DN)"), Tr(obs[i].param));
      EXPECT_EQ(X(f, "string(" + o + "/OBS.value/@V)"), obs[i].value);
      EXPECT_EQ(X(f, "string(" + o + "/OBS.value/@U)"), UnitTranslate::ExportDefaultUnit(obs[i].param));
      EXPECT_EQ(X(f, "string(" + o + "/OBS.qualitative_value/@V)"), "UnderControl");
      EXPECT_EQ(X(f, "string(" + o + "/OBS.interpretation_cd/@V)"), obs[i].interpretation);
      // Lower limit first, although the row holds 7.45 before 7.30. The range carries the same
      // unit as the value.
      EXPECT_EQ(X(f, "string(" + o + "/OBS.normal_lo-hi_limit/@V)"), "[7.30;7.45]");
      EXPECT_EQ(X(f, "string(" + o + "/OBS.normal_lo-hi_limit/@U)"), UnitTranslate::ExportDefaultUnit(obs[i].param));
      EXPECT_EQ(X(f, "count(" + o + "/OBS.method_cd)"), "0");
    }

    // Reported again later: one file, the second header time.
    host::Clock::Freeze(quvo_test::LocalInstant(2025, 5, 6, 9, 0, 0));
    // The clock has moved on, so a header time of 09:00:00 proves the file was written anew.
    // Appending to the old document would give six observations instead of three.
    EXPECT_EQ(store.export_insert_data("31"), 0);
    EXPECT_EQ(X(f, "string(" + P + "/HDR/*[3]/@V)"), "2025-05-06T09:00:00");
    EXPECT_EQ(X(f, "count(" + P + "/SVC/CTC/OBS)"), "3");
    // One entry in the directory also shows that no temporary or second file stays behind.
    EXPECT_EQ(host::ListDir("/home/quvo/database/LiquidReport").size(), 1u);
  });
}

TEST_F(QcLogReportsTest, QcReportsOfTheOtherStoresByCase) {
  InChild([&] {
    Start();
    database::CalverDatabase calver;
    database::LiquidCtlDatabase liquid;
    database::ProficiencyDatabase proficiency;
    database::SimulatorDatabase simulator;

    // Verification with an empty level: no level element.
    ASSERT_EQ(calver.creat_table("CalverDB"), 0);
    // The empty second argument is the level. The writer drops the element altogether instead of
    // writing it with an empty value, while the name beside it stays.
    store_test::Seed("CalverDB", {QcRow("5", "", {"0"})});
    EXPECT_EQ(calver.export_insert_data("5"), 0);
    const std::string cv = "/home/quvo/database/CalverReport/CalverReport_5.xml";
    EXPECT_EQ(X(cv, "string(/OBS.R02/SVC/*[1]/@V)"), "CVR");
    EXPECT_EQ(X(cv, "count(/OBS.R02/SVC/CTC/CTC.level_cd)"), "0");
    EXPECT_EQ(X(cv, "count(/OBS.R02/SVC/CTC/CTC.name)"), "1");
    EXPECT_EQ(X(cv, "count(/OBS.R02/SVC/CTC/OBS)"), "1");

    // A liquid row stored before the QCID column existed.
    ASSERT_EQ(liquid.creat_table("LiquidCtlDB"), 0);
    // Dropping the column leaves an 84-column table, and the row loses its last value to match.
    // The row must be seeded before the second creat_table, so that it is a row without a QCID
    // that the added column meets.
    ASSERT_EQ(objDB.ExecSQL("ALTER TABLE LiquidCtlDB DROP COLUMN QCID"), 0);
    Row old = QcRow("6", "2", {"0"});
    old.pop_back();
    store_test::Seed("LiquidCtlDB", {old});
    EXPECT_EQ(liquid.creat_table("LiquidCtlDB"), 0) << "QCID added";
    EXPECT_EQ(liquid.export_insert_data("6"), 0);
    // The row has no value in the added column, and the report shows that as the word NULL instead
    // of failing or leaving the element out.
    EXPECT_EQ(X("/home/quvo/database/LiquidReport/LiquidReport_6.xml", "string(/OBS.R02/SVC/CTC/CTC.QCID/@V)"), "NULL");

    // Proficiency: lot and QCID only; qualitative = calibration result; no range.
    ASSERT_EQ(proficiency.creat_table("ProficiencyMeasureDB"), 0);
    // 4 head fields, 13 groups of result, lock and calibration result, and the QCID. Only index 1,
    // pO2, has a lock other than "1", so it alone is reported.
    Row pr = {"2026-03-11 11:00:00", "op8", "3", "PLOT"};
    for (int i = 0; i < 13; ++i) {
      pr.push_back(i == 1 ? "95" : "1.0");
      pr.push_back(i == 1 ? "3" : "1");
      pr.push_back(i == 1 ? "Fail" : "Pass");
    }
    pr.push_back("PQ");
    store_test::Seed("ProficiencyMeasureDB", {pr});
    EXPECT_EQ(proficiency.export_insert_data("3"), 0);
    const std::string pf = "/home/quvo/database/ProficiencyReport/ProficiencyReport_3.xml";
    EXPECT_EQ(X(pf, "string(/OBS.R02/SVC/*[1]/@V)"), "PRF");
    // Lot, QCID and the single pO2 observation. There is no name and no level here, unlike the
    // liquid report.
    EXPECT_EQ(X(pf, "count(/OBS.R02/SVC/CTC/*)"), "3");
    EXPECT_EQ(X(pf, "string(/OBS.R02/SVC/CTC/CTC.lot_number/@V)"), "PLOT");
    EXPECT_EQ(X(pf, "string(/OBS.R02/SVC/CTC/CTC.QCID/@V)"), "PQ");
    EXPECT_EQ(X(pf, "string(/OBS.R02/SVC/CTC/OBS/OBS.observation_id/@DN)"), Tr("pO2"));
    EXPECT_EQ(X(pf, "string(/OBS.R02/SVC/CTC/OBS/OBS.value/@V)"), "95");
    // "Fail" comes from the third value of the pO2 group, while the dots below come from its lock
    // "3".
    EXPECT_EQ(X(pf, "string(/OBS.R02/SVC/CTC/OBS/OBS.qualitative_value/@V)"), "Fail");
    EXPECT_EQ(X(pf, "string(/OBS.R02/SVC/CTC/OBS/OBS.interpretation_cd/@V)"), "......");
    EXPECT_EQ(X(pf, "count(/OBS.R02/SVC/CTC/OBS/OBS.normal_lo-hi_limit)"), "0");
    EXPECT_EQ(X(pf, "string(/OBS.R02/SVC/OPR/OPR.operator_id/@V)"), "op8");

    // Simulator checks: the report type from the check's type, one observation.
    ASSERT_EQ(simulator.creat_table("SimulatorDB"), 0);
    // The fields are date, operator, accession, check type and outcome. The second row has no
    // operator, and its export still has to succeed.
    store_test::Seed("SimulatorDB",
                     {{"2026-03-12 12:00:00", "op9", "4", "Inter", "Pass"}, {"2026-03-12 12:01:00", "", "5", "Exter", "Fail"}});
    struct Sim {
      const char* acc;
      const char* role;
      const char* pf;
    } sims[] = {{"4", "IQC", "Pass"}, {"5", "EQC", "Fail"}};
    for (const Sim& s : sims) {
      SCOPED_TRACE(s.acc);
      EXPECT_EQ(simulator.export_insert_data(s.acc), 0);
      const std::string sf = std::string("/home/quvo/database/SimulatorReport/SimulatorReport_") + s.acc + ".xml";
      // "Inter" becomes IQC and "Exter" becomes EQC.
      EXPECT_EQ(X(sf, "string(/OBS.R02/SVC/*[1]/@V)"), s.role);
      // The lot number, filled with NUL because a check has no lot, and the one observation.
      EXPECT_EQ(X(sf, "count(/OBS.R02/SVC/CTC/*)"), "2");
      EXPECT_EQ(X(sf, "string(/OBS.R02/SVC/CTC/CTC.lot_number/@V)"), "NUL");
      EXPECT_EQ(X(sf, "count(/OBS.R02/SVC/CTC/OBS/*)"), "2");
      // The predicate needs a DN attribute that is present and empty. A plain string() would give
      // the same empty text if the attribute were missing.
      EXPECT_EQ(X(sf, "count(/OBS.R02/SVC/CTC/OBS/OBS.observation_id[@DN=''])"), "1");
      EXPECT_EQ(X(sf, "string(/OBS.R02/SVC/CTC/OBS/OBS.qualitative_value/@V)"), s.pf);
    }

    // Several rows of one accession: nothing written; none: nothing, 0.
    store_test::Seed("SimulatorDB", {{"2026-03-12 12:02:00", "op9", "7", "Inter", "Pass"},
                                     {"2026-03-12 12:03:00", "op9", "7", "Inter", "Pass"}});
    EXPECT_EQ(simulator.export_insert_data("7"), -1);
    EXPECT_EQ(simulator.export_insert_data("70"), 0);
    EXPECT_FALSE(host::Exists("/home/quvo/database/SimulatorReport/SimulatorReport_7.xml"));
    EXPECT_FALSE(host::Exists("/home/quvo/database/SimulatorReport/SimulatorReport_70.xml"));

    // An unreadable template: the QC stores write nothing and answer 0.
    host::Unlink("/home/quvo/Template/QCTemplate.xml");
    // Report 4 was written earlier in this test, so it has to go first or the check below would
    // find the old file.
    host::Unlink("/home/quvo/database/SimulatorReport/SimulatorReport_4.xml");
    EXPECT_EQ(simulator.export_insert_data("4"), 0);
    EXPECT_FALSE(host::Exists("/home/quvo/database/SimulatorReport/SimulatorReport_4.xml"));
  });
}

// Both logs share one template, which differs from that of the QC stores: the report root is
// OBS.R03, and a template that cannot be read is answered with -1 instead of 0.
TEST_F(QcLogReportsTest, LogReportsCarryTheCodeOrTheEventAndTheOperator) {
  InChild([&] {
    Start();
    database::ErrorDatabase error;
    database::NoteDatabase note;
    ASSERT_EQ(error.creat_table("ErrorDB"), 0);
    // The fields are date, code, level and accession. The accession comes last and names the
    // report file.
    store_test::Seed("ErrorDB", {{"2026-03-10 10:00:00", "1203", "2", "8"}});
    EXPECT_EQ(error.export_insert_data("8"), 0);
    const std::string ef = "/home/quvo/database/ErrorReport/ErrorReport_8.xml";
    EXPECT_EQ(Mode("/home/quvo/database/ErrorReport"), 0700);
    EXPECT_EQ(X(ef, "string(/OBS.R03/HDR/*[3]/@V)"), "2025-05-06T07:08:09");
    EXPECT_EQ(X(ef, "string(/OBS.R03/SVC/*[1]/@V)"), "ERR");
    EXPECT_EQ(X(ef, "string(/OBS.R03/SVC/*[2]/@V)"), "2026-03-10T10:00:00");
    EXPECT_EQ(X(ef, "string(/OBS.R03/SVC/*[5]/@V)"), "8");
    EXPECT_EQ(X(ef, "string(/OBS.R03/SVC/SVC.err_cd/@V)"), "1203");
    // The union counts the three groups together, so zero means that an error report has neither
    // patient, operator nor specimen.
    EXPECT_EQ(X(ef, "count(/OBS.R03/SVC/PT | /OBS.R03/SVC/OPR | /OBS.R03/SVC/SPC)"), "0");

    ASSERT_EQ(note.creat_table("NoteDB"), 0);
    // The fields are date, operator, event and accession. Event 0 gives NoteLogIn and 2 gives
    // NoteReSetSysTime; 9 has no name, so that report has no event element at all.
    store_test::Seed("NoteDB", {{"2026-03-10 10:00:00", "", "0", "1"},
                                {"2026-03-10 10:00:01", "op3", "2", "2"},
                                {"2026-03-10 10:00:02", "op3", "9", "3"}});
    struct Case {
      const char* acc;
      const char* event;  // "" none
      const char* op;     // "" none
    } cases[] = {{"1", "NoteLogIn", ""}, {"2", "NoteReSetSysTime", "op3"}, {"3", "", "op3"}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.acc);
      EXPECT_EQ(note.export_insert_data(c.acc), 0);
      const std::string nf = std::string("/home/quvo/database/NoteReport/NoteReport_") + c.acc + ".xml";
      EXPECT_EQ(X(nf, "string(/OBS.R03/SVC/*[1]/@V)"), "Note");
      // The count follows whether the expected text is empty, so a missing element and an element
      // with an empty value are told apart.
      EXPECT_EQ(X(nf, "count(/OBS.R03/SVC/SVC.err_cd)"), *c.event ? "1" : "0");
      EXPECT_EQ(X(nf, "string(/OBS.R03/SVC/SVC.err_cd/@V)"), c.event);
      EXPECT_EQ(X(nf, "count(/OBS.R03/SVC/OPR)"), *c.op ? "1" : "0");
      EXPECT_EQ(X(nf, "string(/OBS.R03/SVC/OPR/OPR.operator_id/@V)"), c.op);
      EXPECT_EQ(X(nf, "count(/OBS.R03/SVC/PT)"), "0");
    }
    // The operator follows the event code.
    EXPECT_EQ(X("/home/quvo/database/NoteReport/NoteReport_2.xml", "name(/OBS.R03/SVC/*[6])"), "SVC.err_cd");
    EXPECT_EQ(X("/home/quvo/database/NoteReport/NoteReport_2.xml", "name(/OBS.R03/SVC/*[7])"), "OPR");

    // A stale compressed report of the record goes when the new one is written.
    host::WriteFileAtomic("/home/quvo/database/NoteReport/NoteReport_1.xml.gz", "old");
    EXPECT_EQ(note.export_insert_data("1"), 0);
    EXPECT_FALSE(host::Exists("/home/quvo/database/NoteReport/NoteReport_1.xml.gz"));

    // An unreadable template stops the logs with -1.
    host::Unlink("/home/quvo/Template/RThreeTemplate.xml");
    // The error report from the start of the test is removed so that its absence below shows that
    // the failed export wrote nothing.
    host::Unlink(ef);
    EXPECT_EQ(error.export_insert_data("8"), -1);
    EXPECT_EQ(note.export_insert_data("2"), -1);
    EXPECT_FALSE(host::Exists(ef));
  });
}

// A log entry writes its own report through the store (and the missing one
// of the entry before it).
TEST_F(QcLogReportsTest, LogEntriesLeaveTheirReportFiles) {
  InChild([&] {
    Start();
    // The inserts below are static functions, so both store objects are built first and stay alive
    // until the end of the body.
    database::ErrorDatabase error;
    database::NoteDatabase note;
    SampleData* sample = YOZ::CYozSingleton<SampleData>::Instance();
    // The counters give the entries their accession: 5 for errors leads to ErrorReport_5.xml and 1
    // for notes to NoteReport_1.xml. They must be set before the inserts.
    ASSERT_TRUE(sample->SetNumericalNodeValue<int>("Accession|Error", 5));
    ASSERT_TRUE(sample->SetNumericalNodeValue<int>("Accession|Note", 1));
    TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
    // The insert takes no arguments. It reads the staged fields, so they have to be complete
    // before the call.
    ASSERT_TRUE(temp->SetStringNodeValue("ErrorDB|Date", "2026-03-10 10:00:00"));
    ASSERT_TRUE(temp->SetStringNodeValue("ErrorDB|Code", "2051"));
    ASSERT_TRUE(temp->SetStringNodeValue("ErrorDB|Level", "1"));
    database::ErrorDatabase::Error_insert();
    const std::string ef = "/home/quvo/database/ErrorReport/ErrorReport_5.xml";
    EXPECT_EQ(X(ef, "string(/OBS.R03/SVC/SVC.err_cd/@V)"), "2051");
    EXPECT_EQ(X(ef, "string(/OBS.R03/SVC/*[5]/@V)"), "5");
    ASSERT_TRUE(temp->SetStringNodeValue("NoteDB|Date", "2026-03-10 10:00:05"));
    ASSERT_TRUE(temp->SetStringNodeValue("NoteDB|OperatorID", "op1"));
    // Event 1 comes out as NoteLogOut.
    ASSERT_TRUE(temp->SetStringNodeValue("NoteDB|Event", "1"));
    database::NoteDatabase::Note_insert();
    const std::string nf = "/home/quvo/database/NoteReport/NoteReport_1.xml";
    EXPECT_EQ(X(nf, "string(/OBS.R03/SVC/SVC.err_cd/@V)"), "NoteLogOut");
    EXPECT_EQ(X(nf, "string(/OBS.R03/SVC/OPR/OPR.operator_id/@V)"), "op1");
    EXPECT_EQ(X(nf, "string(/OBS.R03/SVC/*[2]/@V)"), "2026-03-10T10:00:05");
  });
}

// The writers on a template of the test's own with values of its own, so
// that what an empty text keeps shows.
TEST_F(QcLogReportsTest, WritersKeepTemplateValuesAndHoldAGroupTogether) {
  InChild([&] {
    // Some values are filled in, such as h1 and from-template, so a writer that overwrote them
    // with an empty argument would be seen.
    const std::string sample =
        "<OBS.R01><HDR><a V=\"h0\"/><b V=\"h1\"/><c V=\"h2\"/></HDR>"
        "<SVC><r V=\"OBS\"/><t V=\"\"/><x V=\"\"/><y V=\"\"/><n V=\"\"/>"
        "<PT><PT.patient_id V=\"from-template\"/><PT.cartridge_lot V=\"\"/></PT>"
        "<SPC><i V=\"\"/><k V=\"\"/></SPC><OPR><o V=\"\"/></OPR></SVC></OBS.R01>";
    database::SampleExportReport r1;
    ASSERT_TRUE(r1.GetParser()->LoadFromString(sample));
    // The second argument is empty, so b keeps h1 while the others are replaced.
    r1.SetHDRData("SYS", "", "2025-05-06T07:08:09");
    r1.SetSVCData("2026-01-01T00:00:00", "", "", "12");
    r1.SetPTData("", "LOT9");
    r1.SetSPCData("S1", "Arterial");
    r1.SetOBSData("pH", "7.40", "NUL", "M", "", "......", "[7.35;7.45]", "");
    // With an empty value the observation keeps just its id. The unit passed here does not bring a
    // value element into being.
    r1.SetOBSData("AG", "", "mmol/L", "", "", "", "", "");
    r1.SetOPRData("op1");
    ASSERT_TRUE(r1.GetParser()->SaveToFile("/tmp/r1.xml"));
    const std::string f1 = "/tmp/r1.xml";
    EXPECT_EQ(X(f1, "string(/OBS.R01/HDR/b/@V)"), "h1");
    EXPECT_EQ(X(f1, "string(/OBS.R01/SVC/r/@V)"), "OBS");
    EXPECT_EQ(X(f1, "string(/OBS.R01/SVC/PT/PT.patient_id/@V)"), "from-template");
    EXPECT_EQ(X(f1, "string(/OBS.R01/SVC/PT/PT.cartridge_lot/@V)"), "LOT9");
    EXPECT_EQ(X(f1, "count(/OBS.R01/SVC/PT/OBS)"), "2");
    EXPECT_EQ(X(f1, "string(/OBS.R01/SVC/PT/OBS[1]/OBS.interpretation_cd/@V)"), "......");
    EXPECT_EQ(X(f1, "count(/OBS.R01/SVC/PT/OBS[2]/*)"), "1") << "only the observation id";
    EXPECT_EQ(X(f1, "string(/OBS.R01/SVC/OPR/o/@V)"), "op1");

    database::RThreeExportReport r3;
    ASSERT_TRUE(r3.GetParser()->LoadFromFile("/home/quvo/Template/RThreeTemplate.xml"));
    r3.SetHDRData("SYS", "", "2025-05-06T07:08:09");
    // The last argument is the event or error code; left empty, it yields no SVC.err_cd.
    r3.SetSVCData("PTINFO", "2026-01-01T00:00:00", "", "", "12", "");
    // The patient ID is empty but the gender is not. The gender must still land inside PT, which
    // has to exist for it, and not directly under SVC.
    r3.SetPTData("", "M", "");
    // Unlike the first writer, this one writes the value element even for an empty value: id,
    // value and status make three children.
    r3.SetOBSData("Temperature", "", "C", "I");
    // An empty operator leaves the report without the whole OPR group.
    r3.SetOPRData("");
    r3.SetSPCData("", "Arterial");
    ASSERT_TRUE(r3.GetParser()->SaveToFile("/tmp/r3.xml"));
    const std::string f3 = "/tmp/r3.xml";
    EXPECT_EQ(X(f3, "count(/OBS.R03/SVC/SVC.err_cd)"), "0");
    EXPECT_EQ(X(f3, "string(/OBS.R03/SVC/PT/PT.gender_cd/@V)"), "M") << "inside PT without a patient ID";
    EXPECT_EQ(X(f3, "count(/OBS.R03/SVC/PT.gender_cd)"), "0");
    EXPECT_EQ(X(f3, "count(/OBS.R03/SVC/PT/PT.patient_id)"), "0");
    EXPECT_EQ(X(f3, "count(/OBS.R03/SVC/PT/OBS/*)"), "3") << "id, value and status, also when empty";
    EXPECT_EQ(X(f3, "string(/OBS.R03/SVC/PT/OBS/OBS.status_cd/@V)"), "I");
    EXPECT_EQ(X(f3, "count(/OBS.R03/SVC/OPR)"), "0");
    EXPECT_EQ(X(f3, "string(/OBS.R03/SVC/SPC/SPC.type_cd/@V)"), "Arterial");

    // A parser that holds no document takes nothing and saves nothing.
    database::QCExportReport q;
    // The failed load leaves the parser without a document. The setters then answer 0 and do
    // nothing, and the save reports false without creating a file.
    EXPECT_FALSE(q.GetParser()->LoadFromFile("/home/quvo/Template/none.xml"));
    EXPECT_EQ(q.SetCTCData("a", "b", "c", "d"), 0);
    EXPECT_EQ(q.SetOBSData("pH", "1", "", "", "", ""), 0);
    EXPECT_FALSE(q.GetParser()->SaveToFile("/tmp/q.xml"));
    EXPECT_FALSE(host::Exists("/tmp/q.xml"));
  });
}

}  // namespace
