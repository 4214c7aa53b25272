// The patient record store on the factory table definitions: the three
// tables, a whole sample in and out, copies back into TempData, the removal
// of the oldest sample, and the database menu's stores.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "CalverDatabase.h"
#include "DatabaseUI.h"
#include "HostFile.h"
#include "ErrorDatabase.h"
#include "LiquidCtlDatabase.h"
#include "MeasureCommon.h"
#include "NoteDatabase.h"
#include "PatientDatDatabase.h"
#include "ProficiencyDatabase.h"
#include "Reports.h"
#include "SecurityDatabase.h"
#include "SimulatorDatabase.h"
#include "StoreFixture.h"
#include "XmlDocuments.h"

namespace {

using database::PatientDatDatabase;
using quvo_test::InChild;
using store_test::Column;
using store_test::Columns;
using store_test::Count;
using Names = std::vector<std::string>;

// Fixture for the store tests. The stores take their values from the staging document
// TempData.xml, so a test begins with a factory copy of that document in its root and no patient
// tables yet.
class PatientStoreTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    root_.Stage("/home/quvo/etc/TempData.xml");
    // The copy goes to the data path because that is the file the staging document reads and
    // saves; the etc file stays as the factory text.
    root_.Write("/home/quvo/data/TempData.xml", root_.Read("/home/quvo/etc/TempData.xml"));
  }
};

// The test and the stores share this one document: a test sets keys here, an insert turns them
// into rows, and a query writes rows back into the same keys.
TempData* Temp() { return YOZ::CYozSingleton<TempData>::Instance(); }

std::string Get(const std::string& key) {
  // The start value differs from the empty text, so a key that holds "" can be told from a read
  // that assigned nothing.
  std::string v = "<unset>";
  Temp()->GetStringNodeValue(key, v);
  return v;
}

void Set(const std::string& key, const std::string& value) { Temp()->SetStringNodeValue(key, value); }

// Stages one sample: the head values, a pH result per accession and marks.
void StageSample(const std::string& accession, const std::string& date, const std::string& sampleId) {
  Set("PatientMeasureDB|Date", date);
  Set("PatientMeasureDB|PatientID", "P" + accession);
  Set("PatientMeasureDB|OperatorID", "op");
  // The accession goes into all three sections, since it is the one value that ties a sample's
  // measured, calculated and information rows together.
  Set("PatientMeasureDB|Accession", accession);
  Set("PatientMeasureDB|SampleType", "Arterial");
  for (int i = 0; i < 13; ++i) {
    // Index and accession are both in the text, so a value shows its parameter and its sample: for
    // accession "12", index 0 gives "1.12" and index 12 gives "13.12". With a decimal accession it
    // also reads as a number, which the float checks use.
    Set("PatientMeasureDB|" + measure_para[i] + "|Result", std::to_string(i + 1) + "." + accession);
    Set("PatientMeasureDB|" + measure_para[i] + "|Lock", std::to_string(i % 10));
  }
  Set("PatientMeasureDB|LotID|Result", "LOT" + accession);
  Set("PatientCalculateDB|Accession", accession);
  for (int i = 0; i < 24; ++i) {
    // The result depends on the index only and is the same for each accession; the mark cycles
    // through 0 to 6, so index 23 gets 23 % 7 = 2.
    Set("PatientCalculateDB|" + calculate_para[i] + "|Result", "c" + std::to_string(i));
    Set("PatientCalculateDB|" + calculate_para[i] + "|Lock", std::to_string(i % 7));
  }
  Set("PatientInforDB|Date", date);
  Set("PatientInforDB|Accession", accession);
  Set("PatientInforDB|SampleType", "Arterial");
  Set("PatientInforDB|SampleID|Result", sampleId);
  Set("PatientInforDB|BiLevelPressure2|Result", "bp2-" + accession);
  Set("PatientInforDB|DateOfBirth|Lock", "0");
}

// Checks the column counts and positions, because the layouts are regular and can be computed. A
// field added to a definition moves the later columns and shows up here.
TEST_F(PatientStoreTest, FactoryDefinitionsGiveTheThreeTablesInTheirColumnOrder) {
  InChild([] {
    store_test::OpenDb();
    PatientDatDatabase store;
    for (const char* t : {"PatientInforDB", "PatientMeasureDB", "PatientCalculateDB"}) EXPECT_EQ(store.creat_table(t), 0);
    const Names info = Columns("PatientInforDB");
    const Names measure = Columns("PatientMeasureDB");
    const Names calc = Columns("PatientCalculateDB");
    // 3 head columns and 29 fields with a Result and a Lock each: 3 + 29 * 2 = 61.
    ASSERT_EQ(info.size(), 61u);
    // 5 head columns, 13 parameters with 5 columns each, and 5 more for LotID: 5 + 13 * 5 + 5 =
    // 75.
    ASSERT_EQ(measure.size(), 75u);
    // The accession and 24 values with Result and Lock: 1 + 24 * 2 = 49.
    ASSERT_EQ(calc.size(), 49u);
    EXPECT_EQ(Names(info.begin(), info.begin() + 5), (Names{"Date", "Accession", "SampleType", "SampleIDResult",
                                                            "SampleIDLock"}));
    // Field n has its Result at 3 + 2 * n, so column 43 is field 20, column 47 is field 22 and
    // column 59 is field 28, the last one.
    EXPECT_EQ(info[43], "BiLevelPressure2Result");
    EXPECT_EQ(info[47], "IERatio2Result");
    EXPECT_EQ(info[59], "DateOfBirthResult");
    EXPECT_EQ(measure[3], "Accession");
    for (int i = 0; i < 13; ++i) {
      // Parameter i starts at 5 + 5 * i with its Result and ends four columns later with its Lock;
      // i = 12 covers 65 to 69, so LotID begins at 70.
      EXPECT_EQ(measure[5 + 5 * i], measure_para[i] + "Result");
      EXPECT_EQ(measure[9 + 5 * i], measure_para[i] + "Lock");
    }
    EXPECT_EQ(Names(measure.begin() + 70, measure.end()),
              (Names{"LotIDResult", "LotIDReferHigh", "LotIDReferLow", "LotIDPf", "LotIDLock"}));
    EXPECT_EQ(calc[0], "Accession");
    EXPECT_EQ(calc[47], "mOsmResult");
    EXPECT_EQ(calc[48], "mOsmLock");
    // sqlite_master also lists the indexes that SQLite makes by itself for unique constraints, so
    // the count takes in any of those too.
    YOZ::CSqlite3Table idx = objDB.QuerySQL("SELECT name FROM sqlite_master WHERE type='index' ORDER BY name");
    EXPECT_EQ(idx.GetRowCount(), 4);
  });
}

// Round trip of one sample: staged keys to rows, then rows back to keys after the keys were
// overwritten. The measured and calculated part and the information part come back through two
// separate calls.
TEST_F(PatientStoreTest, ASampleIsStoredAndReadBack) {
  InChild([] {
    store_test::OpenDb();
    PatientDatDatabase store;
    StageSample("12", "2025-06-10 08:00:00", "20250610001");
    PatientDatDatabase::patientdat_insert();
    EXPECT_EQ(Count("PatientMeasureDB"), 1);
    EXPECT_EQ(Count("PatientCalculateDB"), 1);
    EXPECT_EQ(Count("PatientInforDB"), 1);
    // LotIDResult lies behind the 13 parameters, so a value bound one place off earlier in the row
    // would show here.
    EXPECT_EQ(Column("PatientMeasureDB", "LotIDResult"), (Names{"LOT12"}));
    EXPECT_EQ(Column("PatientInforDB", "BiLevelPressure2Result"), (Names{"bp2-12"}));
    EXPECT_EQ(PatientDatDatabase::JudgeSampleIDExsit("20250610001"), 1);

    // Another sample in the keys; reading the stored one back restores it.
    StageSample("99", "2030-01-01 00:00:00", "x");
    Set("PatientCalculateDB|mOsm|Lock", "keep");
    float values[13];
    // -1 is no staged result, so an entry the query leaves unfilled is seen.
    for (float& v : values) v = -1;
    // Fills the array in the order of measure_para and writes the head values into both the
    // PatientMeasureDB and the PatientInforDB keys, although only the measure section held the
    // patient ID.
    PatientDatDatabase::patientmeasure_query("12", values);
    EXPECT_EQ(Get("PatientMeasureDB|Date"), "2025-06-10 08:00:00");
    EXPECT_EQ(Get("PatientInforDB|Date"), "2025-06-10 08:00:00");
    EXPECT_EQ(Get("PatientMeasureDB|PatientID"), "P12");
    EXPECT_EQ(Get("PatientInforDB|Accession"), "12");
    EXPECT_EQ(Get("PatientInforDB|SampleType"), "Arterial");
    EXPECT_FLOAT_EQ(values[0], 1.12f);
    EXPECT_FLOAT_EQ(values[12], 13.12f);
    EXPECT_EQ(Get("PatientMeasureDB|TCO2|Result"), "13.12");
    EXPECT_EQ(Get("PatientMeasureDB|Glu|Lock"), "7");
    // Only the calculated marks come back.
    EXPECT_EQ(Get("PatientCalculateDB|mOsm|Lock"), "2");
    EXPECT_EQ(Get("PatientCalculateDB|mOsm|Result"), "c23");

    PatientDatDatabase::patientinfor_set_tempdata("12");
    EXPECT_EQ(Get("PatientInforDB|SampleID|Result"), "20250610001");
    EXPECT_EQ(Get("PatientInforDB|BiLevelPressure2|Result"), "bp2-12");
    EXPECT_EQ(Get("PatientInforDB|DateOfBirth|Lock"), "0");
    // Not stored: nothing changes.
    Set("PatientInforDB|SampleID|Result", "typed");
    PatientDatDatabase::patientinfor_set_tempdata("13");
    EXPECT_EQ(Get("PatientInforDB|SampleID|Result"), "typed");
  });
}

// Two records of each staged insert in one process, the second with an
// identity text the staging document refuses (a byte that is no UTF-8): the
// second is stored with that field empty, its other values kept, never under
// the first record's identity; the log names each emptied key.
TEST_F(PatientStoreTest, ARefusedIdentityTextIsStoredEmptyNotAsTheRecordBefore) {
  struct Field {
    // Where one value lives on both sides: the key it is staged under, and the table and column it
    // must arrive in.
    std::string key, table, column;
  };
  struct Case {
    std::string name;
    std::vector<Field> identity;
    // A value that is accepted for both records. It shows that the second row was written with its
    // own data and not dropped as a whole.
    Field kept;
    // Called with 1 and then 2; it sets what the record needs besides the identity and the kept
    // value.
    std::function<void(int record)> stage;
    std::function<void()> insert;
  };
  auto head = [](const std::string& t) {
    // Captures t by value, because the returned function is called long after head's argument is
    // gone.
    return [t](int n) {
      Set(t + "|Date", "2025-06-10 08:00:0" + std::to_string(n));
      Set(t + "|Accession", std::to_string(n));
    };
  };
  const std::vector<Case> cases = {
      {"patient sample",
       {{"PatientInforDB|PatientID|Result", "PatientInforDB", "PatientIDResult"},
        {"PatientInforDB|SampleID|Result", "PatientInforDB", "SampleIDResult"},
        {"PatientMeasureDB|PatientID", "PatientMeasureDB", "PatientID"}},
       {"PatientMeasureDB|pH|Result", "PatientMeasureDB", "pHResult"},
       [](int n) {
         // The second sample's identity is staged only by the refused writes.
         if (n == 1) StageSample("201", "2025-06-10 08:00:01", "x");
         for (const char* t : {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"})
           Set(std::string(t) + "|Accession", std::to_string(200 + n));
       },
       [] { PatientDatDatabase::patientdat_insert(); }},
      {"liquid QC",
       {{"LiquidCtlDB|OperatorID", "LiquidCtlDB", "OperatorID"}, {"LiquidCtlDB|QCLot", "LiquidCtlDB", "QCLot"}},
       {"LiquidCtlDB|pH|Result", "LiquidCtlDB", "pHResult"},
       head("LiquidCtlDB"),
       [] { database::LiquidCtlDatabase::liquidctl_insert(); }},
      {"calibration verification",
       {{"CalverDB|OperatorID", "CalverDB", "OperatorID"}, {"CalverDB|QCLot", "CalverDB", "QCLot"}},
       {"CalverDB|pH|Result", "CalverDB", "pHResult"},
       head("CalverDB"),
       [] { database::CalverDatabase::calver_insert(); }},
      {"proficiency test",
       {{"ProficiencyMeasureDB|OperatorID", "ProficiencyMeasureDB", "OperatorID"},
        {"ProficiencyMeasureDB|QCLot", "ProficiencyMeasureDB", "QCLot"}},
       {"ProficiencyMeasureDB|pH|Result", "ProficiencyMeasureDB", "pHResult"},
       head("ProficiencyMeasureDB"),
       [] { database::ProficiencyDatabase::proficiency_insert(); }},
      {"simulator check",
       {{"SimulatorDB|OperatorID", "SimulatorDB", "OperatorID"}},
       {"SimulatorDB|Type", "SimulatorDB", "Type"},
       head("SimulatorDB"),
       [] { database::SimulatorDatabase::Simulator_insert(); }},
      {"event log",
       {{"NoteDB|OperatorID", "NoteDB", "OperatorID"}},
       {"NoteDB|Event", "NoteDB", "Event"},
       [](int n) { Set("NoteDB|Date", "2025-06-10 08:00:0" + std::to_string(n)); },
       [] { database::NoteDatabase::Note_insert(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both records are made in the same child on purpose: a value carried over from the first
    // insert can only appear if the process and its staging document live on.
    InChild([&c] {
      YOZ::YozInit("");
      store_test::OpenDb();
      // The menu object makes the store of each kind that the static insert calls below belong to,
      // and the unique_ptr drops them when the case ends.
      std::unique_ptr<ui::DatabaseUI> menu(new ui::DatabaseUI());
      c.stage(1);
      // The first record's identity is valid and easy to recognise. Were it to leak into the
      // second record, the column would read "Rex42" twice.
      for (const Field& f : c.identity) Set(f.key, "Rex42");
      Set(c.kept.key, "1");
      c.insert();
      c.stage(2);
      // Only the refused writes run while stderr is captured, so the text searched below comes
      // from them and not from the inserts.
      testing::internal::CaptureStderr();
      // The literal is split because a hex escape takes all hex digits that follow: "\xFF43" would
      // be one oversized escape. The byte FF cannot occur in UTF-8, so the write must return
      // false.
      for (const Field& f : c.identity)
        EXPECT_FALSE(Temp()->SetStringNodeValue(f.key, "Rex\xFF" "43")) << f.key;
      const std::string log = testing::internal::GetCapturedStderr();
      Set(c.kept.key, "2");
      c.insert();
      for (const Field& f : c.identity) {
        // One entry for each insert, in order: the valid text, then the empty one. A missing
        // second entry would mean that the record was lost.
        EXPECT_EQ(Column(f.table, f.column), (Names{"Rex42", ""})) << f.key;
        EXPECT_NE(log.find("xml: refused a text that is not well-formed for " + f.key +
                           " in /home/quvo/data/TempData.xml; stored empty\n"),
                  std::string::npos)
            << log;
      }
      EXPECT_EQ(Column(c.kept.table, c.kept.column), (Names{"1", "2"})) << "the second record's values are kept";
    });
  }
}

// The statements a storing child may still start before its power is cut.
int g_statementsLeft = 0;

// SQLite calls this as a statement begins, before the statement has done its work. With a start
// value of 3, two statements run and the third is cut. SIGKILL cannot be caught, so no rollback,
// destructor or close runs in the child; only SQLite's journal can repair the file.
int CutAtStatement(unsigned, void*, void*, void*) {
  if (--g_statementsLeft == 0) raise(SIGKILL);
  return 0;
}

// Power cuts while records are stored: round after round on one database
// file, a child runs store(round, i) for i = 0, 1, ... (a bounded number of
// times, for at most a few seconds) and is killed (SIGKILL) as it starts its
// nth SQL statement, n drawn at random; a cut can so fall between any two
// statements of a store. The number of children killed.
template <typename Store>
int KillWhileStoring(int rounds, Store store) {
  std::mt19937 random(54);  // a fixed seed: the same moments every run
  // Starts at 1 because the counter is lowered before it is compared with 0: a start value of 0
  // would go to -1 and never cut.
  std::uniform_int_distribution<int> statement(1, 60);
  const int kStoresPerRound = 50;
  int killed = 0;
  for (int round = 0; round < rounds; ++round) {
    // Drawn in the parent, so the generator moves on from round to round. Drawn in the child, each
    // fork would start from the same state and cut at the same statement.
    const int cut = statement(random);
    // A fork copies unwritten stdout text; emptying the buffer first keeps a child from printing
    // it a second time.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return killed;
    if (pid == 0) {
      host::MkdirP("/home/quvo/data");
      // A failed test macro in the child would not reach the parent's result, so the failure
      // travels as exit status 2, which the parent's check for 0 reports.
      if (objDB.Open("/home/quvo/data/information.db") != 0) _exit(2);
      // Made before the trace is set, so statements the constructor may run are not counted.
      PatientDatDatabase made;
      // The staging document is never saved here: only the database is cut.
      Temp()->LockedSave(true);
      g_statementsLeft = cut;
      // The trace belongs to this connection, so it can be set only after Open, and the counter
      // must hold its value before the first traced statement.
      sqlite3_trace_v2(objDB.GetHandle(), SQLITE_TRACE_STMT, CutAtStatement, nullptr);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      for (int i = 0; i < kStoresPerRound && std::chrono::steady_clock::now() < until; ++i) store(round, i);
      // Reached when all stores ran or the time was up before the cut. _exit skips the exit
      // handlers and destructors that the child inherited from the test process. Such a round
      // counts as good, but not as killed.
      _exit(0);
    }
    int status = 0;
    // Waiting here also keeps two children from having the database open at the same time.
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status)) {
      ++killed;
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
  }
  return killed;
}

void ExpectSoundFile() {
  YOZ::CSqlite3Table check = objDB.QuerySQL("PRAGMA integrity_check");
  // integrity_check gives one row "ok" for a sound file and otherwise a row for each problem, so
  // the text is read only if there is exactly one. The assertion ends this helper, not the calling
  // test.
  ASSERT_EQ(check.GetRowCount(), 1);
  check.GoRow(0);
  EXPECT_STREQ(check.GetStringValue(0), "ok");
}

// Samples stored in a loop and cut: every accession has its three rows or
// none, and the file is sound.
TEST_F(PatientStoreTest, ASampleKilledWhileItIsStoredIsWholeOrAbsent) {
  const int killed = KillWhileStoring(24, [](int round, int i) {
    // A round makes at most 50 stores, so steps of 1000 keep accessions unique over the rounds:
    // round 2, step 5 gives 2006. Without that, rows of different rounds would add up to false
    // counts.
    const std::string acc = std::to_string(round * 1000 + i + 1);
    StageSample(acc, store_test::SecondOfDay(round * 1000 + i), "S" + acc);
    PatientDatDatabase::patientdat_insert();
  });
  // With no child killed, the checks below would pass without having tested a cut.
  EXPECT_GT(killed, 0);
  InChild([] {
    // Opens the file as the last round left it, so an interrupted store must be rolled back before
    // the rows are read.
    store_test::OpenDb();
    ExpectSoundFile();
    std::map<std::string, std::vector<int>> rows;
    const char* const tables[] = {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"};
    for (int t = 0; t < 3; ++t)
      for (const std::string& acc : Column(tables[t], "Accession")) {
        // Rows per table for one accession, gathered over all three tables, so an accession found
        // in just one of them still gets an entry and shows up as partial.
        std::vector<int>& n = rows[acc];
        // A new entry grows from empty to three zeros; an entry already there has three elements
        // and keeps its counts.
        n.resize(3, 0);
        ++n[t];
      }
    EXPECT_GT(rows.size(), 0u);
    int partial = 0;
    for (const auto& r : rows)
      if (r.second != std::vector<int>{1, 1, 1}) {
        // Only the first five are described, to keep the output short; the total is checked after
        // the loop.
        if (++partial <= 5)
          ADD_FAILURE() << "accession " << r.first << ": " << r.second[0] << " measured, " << r.second[1]
                        << " calculated, " << r.second[2] << " information rows";
      }
    EXPECT_EQ(partial, 0) << "of " << rows.size() << " accessions";
  });
}

// A recalculated sample stored again and again, and cut: it keeps one
// measured and one calculated row, both of the same recalculation.
TEST_F(PatientStoreTest, ARecalculatedSampleKilledWhileItIsStoredAgainKeepsItsResults) {
  // The starting state: one complete sample whose two marker texts end in "-", which no later pass
  // uses.
  InChild([] {
    store_test::OpenDb();
    PatientDatDatabase store;
    StageSample("7", "2025-06-10 08:00:00", "S7");
    Set("PatientMeasureDB|LotID|Result", "L-");
    Set("PatientCalculateDB|tHbest|Result", "C-");
    PatientDatDatabase::patientdat_insert();
    EXPECT_EQ(Count("PatientMeasureDB"), 1);
  });
  const int killed = KillWhileStoring(24, [](int round, int i) {
    const std::string pass = std::to_string(round) + "-" + std::to_string(i);
    // Has to come before the two markers, because it stages "LOT7" under the LotID key itself.
    StageSample("7", "2025-06-10 08:00:00", "S7");
    // Both markers carry the same pass, for example "L3-12" and "C3-12" for round 3, step 12. A
    // cut between the two tables' changes would leave different passes behind.
    Set("PatientMeasureDB|LotID|Result", "L" + pass);
    Set("PatientCalculateDB|tHbest|Result", "C" + pass);
    PatientDatDatabase::patientresult_replace("7");
  });
  EXPECT_GT(killed, 0);
  InChild([] {
    store_test::OpenDb();
    ExpectSoundFile();
    const Names lot = Column("PatientMeasureDB", "LotIDResult");
    const Names calculated = Column("PatientCalculateDB", "tHbestResult");
    ASSERT_EQ(lot.size(), 1u);
    ASSERT_EQ(calculated.size(), 1u);
    // Without the leading letter both texts name the pass they come from, so equal remainders mean
    // that the two rows were replaced together.
    EXPECT_EQ(lot[0].substr(1), calculated[0].substr(1)) << "the two rows come from different recalculations";
    // "L-" would mean that no replacement was ever completed and the rows agree only because
    // nothing changed.
    EXPECT_NE(lot[0], "L-");
    EXPECT_EQ(Count("PatientInforDB"), 1);
  });
}

// A query for an accession without a row clears the head keys, so the sample shown before is not
// taken for the one asked for, but leaves the results and the caller's array alone.
TEST_F(PatientStoreTest, AnUnknownAccessionEmptiesTheHeadKeysOnly) {
  InChild([] {
    store_test::OpenDb();
    PatientDatDatabase store;
    StageSample("1", "2025-06-10 08:00:00", "s1");
    PatientDatDatabase::patientdat_insert();
    // Apart from the plain unknown number, these texts would match the stored row if they were
    // pasted into the statement: two as conditions that are true for any row, and "Accession"
    // because SQLite may read a quoted column name as the column itself.
    for (const std::string& accession : {std::string("404"), std::string("1\" OR \"1\"=\"1"),
                                         std::string("Accession"), std::string("1' OR '1'='1")}) {
      SCOPED_TRACE(accession);
      Set("PatientMeasureDB|pH|Result", "kept");
      float values[13];
      // 42 is not a stored result, so any write to the array is noticed.
      for (float& v : values) v = 42;
      PatientDatDatabase::patientmeasure_query(accession, values);
      for (const char* key : {"PatientMeasureDB|Date", "PatientInforDB|Date", "PatientMeasureDB|PatientID",
                              "PatientMeasureDB|OperatorID", "PatientMeasureDB|Accession", "PatientInforDB|Accession",
                              "PatientMeasureDB|SampleType", "PatientInforDB|SampleType"})
        EXPECT_EQ(Get(key), "") << key;
      for (float v : values) EXPECT_EQ(v, 42);
      EXPECT_EQ(Get("PatientMeasureDB|pH|Result"), "kept");
    }
    // The head keys reached the file.
    YOZ::CXmlEditor saved("/home/quvo/data/TempData.xml", '|');
    std::string date = "x";
    EXPECT_TRUE(saved.GetStringNodeValue("PatientMeasureDB|Date", date));
    EXPECT_EQ(date, "");
  });
}

// The samples are stored in the order 6, 5, 7 but dated 5, 6, 7, so removing by insertion order
// would take the wrong one. One call on the measure table must clear all three tables and the
// sample's report files.
TEST_F(PatientStoreTest, TheOldestSampleLeavesAllThreeTablesWithItsReportFiles) {
  const std::string folder = "/home/quvo/database/SampleReport/";
  root_.Write(folder + "SampleReport_5.xml.gz", "a");
  root_.Write(folder + "PatientInforReport_5.xml.gz", "b");
  root_.Write(folder + "SampleReport_6.xml.gz", "c");
  InChild([] {
    store_test::OpenDb();
    PatientDatDatabase store;
    StageSample("6", "2025-06-11 08:00:00", "s6");
    PatientDatDatabase::patientdat_insert();
    StageSample("5", "2025-06-10 08:00:00", "s5");
    PatientDatDatabase::patientdat_insert();
    StageSample("7", "2025-06-12 08:00:00", "s7");
    PatientDatDatabase::patientdat_insert();
    store.outdata_delete("PatientMeasureDB");
    for (const char* t : {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"})
      EXPECT_EQ(Column(t, "Accession"), (Names{"6", "7"})) << t;
    // Next: sample 6, whose second file is missing.
    store.outdata_delete("PatientMeasureDB");
    EXPECT_EQ(Column("PatientInforDB", "Accession"), (Names{"7"}));
  });
  // Checked from the fixture after the child has ended, on the files themselves.
  EXPECT_FALSE(root_.Exists(folder + "SampleReport_5.xml.gz"));
  EXPECT_FALSE(root_.Exists(folder + "PatientInforReport_5.xml.gz"));
  EXPECT_FALSE(root_.Exists(folder + "SampleReport_6.xml.gz"));
}

TEST_F(PatientStoreTest, OldestPackAndOnlyDecimalAccessionsNameFiles) {
  root_.Write("/home/quvo/database/NoteReport/NoteReport_x.xml.gz", "keep");
  InChild([] {
    store_test::OpenDb();
    objDB.ExecSQL("CREATE TABLE CaliDB (Barcode TEXT, Times TEXT, Days TEXT)");
    // Pack B2 has two rows with B1 between them. Both rows of B2 must go, which shows that the
    // removal works by barcode and not by single row.
    objDB.ExecSQL("INSERT INTO CaliDB VALUES ('B2', '1', '1'), ('B1', '1', '1'), ('B2', '2', '2')");
    objDB.ExecSQL("CREATE TABLE NoteDB (Date TEXT, OperatorID TEXT, Event TEXT, Accession TEXT)");
    // The older note has the accession "x". Its row is removed like any other, but since "x" is no
    // decimal number it must not be used to build a file name, so NoteReport_x.xml.gz stays.
    objDB.ExecSQL("INSERT INTO NoteDB VALUES ('2025-01-01 00:00:00', 'a', '0', 'x'), ('2025-01-02 00:00:00', 'a', '0', '2')");
    database::DataAbstract base;
    base.outdata_delete("CaliDB");
    EXPECT_EQ(Column("CaliDB", "Barcode"), (Names{"B1"}));
    base.outdata_delete("NoteDB");
    EXPECT_EQ(Column("NoteDB", "Accession"), (Names{"2"}));
    base.outdata_delete("TestCardDB");  // not a kind: nothing
    base.outdata_delete("SimulatorDB");  // no table: nothing
  });
  EXPECT_TRUE(root_.Exists("/home/quvo/database/NoteReport/NoteReport_x.xml.gz"));
}

TEST_F(PatientStoreTest, DeletesAndTheNewestFirstAccessionList) {
  InChild([] {
    store_test::OpenDb();
    PatientDatDatabase store;
    // Starts as null so that the check below shows that a call which finds nothing allocates
    // nothing.
    int* list = nullptr;
    EXPECT_EQ(PatientDatDatabase::PatientGetAllPrintAccess(list), 0);  // no table yet
    EXPECT_EQ(list, nullptr);
    StageSample("3", "2025-06-10 08:00:00", "a");
    PatientDatDatabase::patientdat_insert();
    StageSample("10", "2025-06-12 08:00:00", "b");
    PatientDatDatabase::patientdat_insert();
    StageSample("4", "2025-06-11 08:00:00", "c");
    PatientDatDatabase::patientdat_insert();
    ASSERT_EQ(PatientDatDatabase::PatientGetAllPrintAccess(list), 3);
    // Newest date first: 10 is of June 12, 4 of June 11 and 3 of June 10, while they were stored
    // as 3, 10, 4.
    EXPECT_EQ(std::vector<int>(list, list + 3), (std::vector<int>{10, 4, 3}));
    // The function allocates the array and the caller owns it.
    delete[] list;

    // These two calls each touch a single table, so the sample's other rows stay;
    // delete_patdat_item further down clears all three.
    PatientDatDatabase::patientmeasure_del("3");
    PatientDatDatabase::patientcaculate_del("4");
    EXPECT_EQ(Column("PatientMeasureDB", "Accession"), (Names{"10", "4"}));
    EXPECT_EQ(Column("PatientCalculateDB", "Accession"), (Names{"3", "10"}));
    PatientDatDatabase::delete_patdat_item("10");
    EXPECT_EQ(Column("PatientInforDB", "Accession"), (Names{"3", "4"}));
    EXPECT_EQ(Column("PatientMeasureDB", "Accession"), (Names{"4"}));
    EXPECT_EQ(Column("PatientCalculateDB", "Accession"), (Names{"3"}));

    // A recalculated record goes in again table by table.
    StageSample("4", "2025-06-11 08:00:00", "c");
    PatientDatDatabase::patientcalculate_insert();
    PatientDatDatabase::patientmeasure_insert();
    EXPECT_EQ(Column("PatientCalculateDB", "Accession"), (Names{"3", "4"}));
    // The insert adds a row without looking for an existing one. Sample 4 still had its measured
    // row, so it now has two; its calculated row had been deleted, so there is one.
    EXPECT_EQ(Column("PatientMeasureDB", "Accession"), (Names{"4", "4"}));
  });
}

// The osmolality upgrade of a calculated-value table made before it existed.
TEST_F(PatientStoreTest, OlderCalculatedTablesGainTheOsmolalityColumns) {
  InChild([] {
    store_test::OpenDb();
    std::string old = "CREATE TABLE PatientCalculateDB (Accession TEXT";
    // Leaves out index 23, mOsm, the last of the 24 values: 1 + 23 * 2 = 47 columns, which is also
    // the width of the seeded rows.
    for (int i = 0; i < 23; ++i) old += ", " + calculate_para[i] + "Result TEXT, " + calculate_para[i] + "Lock TEXT";
    ASSERT_EQ(objDB.ExecSQL((old + ")").c_str()), 0);
    store_test::Seed("PatientCalculateDB", {std::vector<std::string>(47, "1"), std::vector<std::string>(47, "2")});
    PatientDatDatabase::patientcalculate_add_column();
    EXPECT_EQ(Columns("PatientCalculateDB").size(), 49u);
    // Rows that were there before the upgrade get this fixed number and mark 1, in place of a null
    // or an empty text.
    EXPECT_EQ(Column("PatientCalculateDB", "mOsmResult"), (Names{"-9999.999", "-9999.999"}));
    EXPECT_EQ(Column("PatientCalculateDB", "mOsmLock"), (Names{"1", "1"}));
    // A table that has them keeps its values.
    objDB.ExecSQL("UPDATE PatientCalculateDB SET mOsmResult = '300'");
    PatientDatDatabase::patientcalculate_add_column();
    EXPECT_EQ(Column("PatientCalculateDB", "mOsmResult"), (Names{"300", "300"}));
    EXPECT_EQ(Columns("PatientCalculateDB").size(), 49u);
    // An empty table reads 0 columns: the statements run and fail harmlessly.
    objDB.ExecSQL("DELETE FROM PatientCalculateDB");
    PatientDatDatabase::patientcalculate_add_column();
    EXPECT_EQ(Columns("PatientCalculateDB").size(), 49u);
  });
}

TEST_F(PatientStoreTest, FieldTables) {
  EXPECT_EQ(database::db_head_info[2], "SampleType");
  EXPECT_EQ(database::db_all_info[19], "BiLevelPressure");
  // These positions differ from the table's: there field 20 is BiLevelPressure2 and DateOfBirth is
  // field 28, here 20 is IERatio and DateOfBirth is 26. An index into this array therefore cannot
  // be used to compute a table column.
  EXPECT_EQ(database::db_all_info[20], "IERatio");
  EXPECT_EQ(database::db_all_info[26], "DateOfBirth");
  EXPECT_EQ(PatientDatDatabase::comment_name[0], ",r");
  EXPECT_EQ(PatientDatDatabase::comment_name[5], "\xE2\x86\x91");
  EXPECT_EQ(PatientDatDatabase::comment_name[8], "<");
  for (int i = 9; i < 40; ++i) EXPECT_EQ(PatientDatDatabase::comment_name[i], "") << i;
  EXPECT_EQ(PatientDatDatabase::s_MeasData.info_count, 0);
  EXPECT_EQ(PatientDatDatabase::s_MeasData.measure_count, 0);
  EXPECT_EQ(PatientDatDatabase::s_MeasData.result[39].text[10], "");
  EXPECT_EQ(database::getsampletype, "");
}

// The menu object owns the stores. Making it fills the static pointers and the report objects, and
// deleting it must set them back to null, so that later code does not follow a pointer to a dead
// store.
TEST_F(PatientStoreTest, TheDatabaseMenuMakesEveryStoreAndDropsThemAgain) {
  InChild([] {
    YOZ::YozInit("");
    store_test::OpenDb();
    // A plain pointer, because the deletion is itself a step of the test, with checks after it.
    auto* menu = new ui::DatabaseUI();
    EXPECT_EQ(ui::DatabaseUI::PDDB, PatientDatDatabase::self);
    EXPECT_EQ(ui::DatabaseUI::CDB, database::CalverDatabase::self);
    EXPECT_EQ(ui::DatabaseUI::LCDB, database::LiquidCtlDatabase::self);
    EXPECT_EQ(ui::DatabaseUI::SDB, database::SimulatorDatabase::self);
    EXPECT_EQ(ui::DatabaseUI::PCPD, database::ProficiencyDatabase::self);
    EXPECT_EQ(ui::DatabaseUI::NDB, database::NoteDatabase::self);
    EXPECT_EQ(ui::DatabaseUI::ERRDB, database::ErrorDatabase::self);
    EXPECT_EQ(ui::DatabaseUI::SCDB, database::SecurityDatabase::self);
    // The comparisons above would also hold if both sides were null, so two of the pointers are
    // checked for a real object.
    EXPECT_NE(ui::DatabaseUI::PDDB, nullptr);
    EXPECT_NE(ui::DatabaseUI::SCDB, nullptr);
    // Each store with prints owns its report.
    ASSERT_NE(PatientDatDatabase::cSample, nullptr);
    EXPECT_NE(PatientDatDatabase::cSample->GetCommentPack(), nullptr);
    EXPECT_NE(database::LiquidCtlDatabase::cLiquid, nullptr);
    EXPECT_NE(database::CalverDatabase::cCalver, nullptr);
    EXPECT_NE(database::ProficiencyDatabase::cProficiency, nullptr);
    EXPECT_NE(database::SimulatorDatabase::cSimulator, nullptr);
    EXPECT_NE(database::ErrorDatabase::cError, nullptr);
    EXPECT_NE(database::NoteDatabase::cNote, nullptr);
    // The network thread exports through the base's slot: the simulator
    // store's own export answers (no USB disk here, so its move fails).
    database::DataAbstract* kind3 = ui::DatabaseUI::SDB;
    EXPECT_EQ(kind3->data_export("ALL", 1), -1);
    EXPECT_LT(kind3->data_export("ALL", 0), 0) << "no archive of an empty table to send";
    delete menu;
    EXPECT_EQ(ui::DatabaseUI::PDDB, nullptr);
    EXPECT_EQ(PatientDatDatabase::self, nullptr);
    EXPECT_EQ(ui::DatabaseUI::NDB, nullptr);
    EXPECT_EQ(PatientDatDatabase::cSample, nullptr);
    EXPECT_EQ(database::NoteDatabase::cNote, nullptr);
    EXPECT_EQ(database::LiquidCtlDatabase::cLiquid, nullptr);
  });
}

}  // namespace
