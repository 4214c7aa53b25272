// Record print-outs through the real thermal templates to a recording
// printer: which sections and lines each store prints, by lock mark and by
// the two section settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BusRecorder.h"
#include "CLanguageManager.h"
#include "CYozSingleton.h"
#include "CalverDatabase.h"
#include "ErrorDatabase.h"
#include "LiquidCtlDatabase.h"
#include "NoteDatabase.h"
#include "PrinterManager.h"
#include "ProficiencyDatabase.h"
#include "SimulatorDatabase.h"
#include "StoreFixture.h"
#include "TestPrinter.h"
#include "XmlDocuments.h"
#include "YozMessageId.h"

namespace {

using quvo_test::InChild;
using Row = std::vector<std::string>;

// Expected texts are looked up by id in the language table that Start() loads, so this works only
// after Start() in the same child. The tests then follow whatever wording En.xml holds.
std::string Tr(const std::string& id) { return YOZ::CLanguageManager::GetStringByID(id); }

// A liquid-QC row: every parameter normal, then the marks asked for.
Row QcRow(const std::string& acc, const std::string& date = "2026-03-10 10:00:00") {
  // Column layout the tests index into: six leading columns with the accession at 5, then six
  // columns for each of 13 parameters, then one last column, 6 + 78 + 1 = 85. Parameter p starts
  // at 6 + 6 * p.
  Row r = {date, "nurse7", "1", "CommonQC", "LOT42", acc};
  for (int i = 0; i < 13; ++i) {
    // Order inside a parameter's group: +0 value, +1 high limit, +2 low limit, +3 QC state, +4
    // lock mark, +5 calibration result. Mark "0" is the normal case.
    for (const char* v : {"7.400", "7.500", "7.300", "UnderControl", "0", "Pass"}) r.push_back(v);
  }
  r.push_back("QC1");
  return r;
}

// The files are laid out in SetUp(), before the child starts; everything that touches the
// database, the language table or the printer belongs in the child, beginning with Start().
class PrintoutsTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    root_.Stage("/home/quvo/etc/TempData.xml");
    root_.Write("/home/quvo/data/TempData.xml", root_.Read("/home/quvo/etc/TempData.xml"));
    root_.Stage("/home/quvo/etc/En.xml");
    root_.Stage("/home/quvo/Template/Thermos");
    root_.Stage("/home/quvo/etc/SysSetup.xml");
    std::string setup = root_.Read("/home/quvo/etc/SysSetup.xml");
    const std::string from = "<CalibrationReport>0</CalibrationReport>";
    // If the exact text of from is not in the staged file, find() gives npos and replace() throws
    // std::out_of_range, so a changed default stops the test here instead of running it with the
    // section off.
    setup.replace(setup.find(from), from.size(),
                  "<CalibrationReport>1</CalibrationReport><RangeReport>1</RangeReport>");
    root_.Write("/home/quvo/data/SysSetup.xml", setup);
  }
  // Call this first in each child, before a store is created: the stores need the open database
  // and Tr() needs the loaded strings.
  static quvo_test::TestPrinter* Start() {
    quvo_test::TestPrinters p = quvo_test::StartTestPrinters();
    EXPECT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|'));
    store_test::OpenDb();
    MxPrinterSetType(0);
    return p.thermal;
  }
  // Gives one string per printed record, in printing order, which is what the size checks and the
  // indexes into the result rely on.
  template <typename F>
  static std::vector<std::string> Printed(quvo_test::TestPrinter* printer, F print) {
    return quvo_test::PrintedTexts(printer, print);
  }
  // ASSERT_TRUE returns from this helper only, so after a failed write the calling test still runs
  // on with the old setting.
  static void Set(const char* key, const char* value) {
    ASSERT_TRUE(YOZ::CYozSingleton<SysSetup>::Instance()->SetStringNodeValue(key, value));
  }
  static bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }
};

TEST_F(PrintoutsTest, LiquidQcLockMarksAndTheTwoSectionSettings) {
  InChild([] {
    quvo_test::TestPrinter* printer = Start();
    database::LiquidCtlDatabase store;
    store.creat_table("LiquidCtlDB");
    Row r = QcRow("5");
    // Index 6 + 6 * 7 + 4 = 52 is the mark of parameter 7. The marks below land the same way on 16
    // for parameter 1 and 28 for parameter 3.
    r[6 + 6 * 7 + 4] = "1";  // Glu not on the card
    r[6 + 6 * 1 + 4] = "2";  // pO2 calibration failed
    r[6 + 6 * 3 + 4] = "3";  // Na no value
    // The number is stored along with mark 3 so that the test can see the mark win: the print must
    // show a placeholder and not this value.
    r[6 + 6 * 3] = "-9999.999";
    // Columns 31 and 32 get limits of their own, different from the 7.500 and 7.300 of the other
    // parameters, so the range text looked for below can come from this parameter alone.
    r[6 + 6 * 4 + 1] = "5.100";  // K high
    r[6 + 6 * 4 + 2] = "3.200";  // K low
    store_test::Seed("LiquidCtlDB", {r});

    std::vector<std::string> texts =
        Printed(printer, [] { EXPECT_EQ(database::LiquidCtlDatabase::liquidCtl_basic_print("5"), 0); });
    ASSERT_EQ(texts.size(), 1u);
    const std::string& t = texts[0];
    EXPECT_TRUE(Has(t, Tr("LiquidReport"))) << t;
    EXPECT_TRUE(Has(t, "LOT42"));
    EXPECT_TRUE(Has(t, "nurse7"));
    EXPECT_TRUE(Has(t, Tr("CalibrateResult")));
    EXPECT_TRUE(Has(t, Tr("LiquidResultReport")));
    EXPECT_TRUE(Has(t, Tr("LiquidRangeReport")));
    // The search covers the whole print-out, so it holds for the result, calibration and range
    // sections at once.
    EXPECT_FALSE(Has(t, "Glu")) << "a parameter off the card prints in no section";
    EXPECT_TRUE(Has(t, "---"));
    EXPECT_TRUE(Has(t, "......"));
    EXPECT_FALSE(Has(t, "-9999"));
    // The row stores the high limit before the low one and with three decimals; the print swaps
    // them and keeps two, so 5.100 and 3.200 become [3.20-5.10].
    EXPECT_TRUE(Has(t, "[3.20-5.10]")) << t;  // low first
    EXPECT_TRUE(Has(t, Tr("UnderControl")));
    EXPECT_TRUE(Has(t, Tr("Pass")));

    // Both settings change in the running process and the same record is printed again, so the
    // print must read them at each call and not once at start.
    Set("Printer|CalibrationReport", "0");
    Set("Printer|RangeReport", "0");
    texts = Printed(printer, [] { database::LiquidCtlDatabase::liquidCtl_basic_print("5"); });
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FALSE(Has(texts[0], Tr("CalibrateResult")));
    EXPECT_FALSE(Has(texts[0], Tr("LiquidRangeReport")));
    EXPECT_FALSE(Has(texts[0], "[3.20-5.10]"));
    EXPECT_TRUE(Has(texts[0], Tr("UnderControl"))) << "the QC states always print";

    // An accession no row has prints nothing.
    printer->Reset();
    // Called without Printed() because no job is expected. The result is still 0: an unknown
    // accession is not an error, and the empty queue and recorder show that nothing went out.
    EXPECT_EQ(database::LiquidCtlDatabase::liquidCtl_basic_print("99"), 0);
    EXPECT_TRUE(MxCheckTaskEmpty());
    EXPECT_TRUE(printer->Received().empty());
  });
}

TEST_F(PrintoutsTest, AllPrintsEachRecordNewestFirst) {
  InChild([] {
    quvo_test::TestPrinter* printer = Start();
    database::CalverDatabase store;
    store.creat_table("CalverDB");
    // Inserted as 701, 703, 702, so neither the insertion order nor its reverse gives the expected
    // 703, 702, 701.
    store_test::Seed("CalverDB", {QcRow("701", "2026-03-10 08:00:00"), QcRow("703", "2026-03-12 08:00:00"),
                                  QcRow("702", "2026-03-11 08:00:00")});
    std::vector<std::string> texts =
        Printed(printer, [] { EXPECT_EQ(database::CalverDatabase::calver_basic_print("ALL"), 0); });
    ASSERT_EQ(texts.size(), 3u);
    const char* const newest_first[] = {"703", "702", "701"};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Has(texts[i], newest_first[i])) << i << texts[i];
    EXPECT_TRUE(Has(texts[0], Tr("CalverReport")));
  });
}

TEST_F(PrintoutsTest, ProficiencyNeverPrintsStatesOrRanges) {
  InChild([] {
    quvo_test::TestPrinter* printer = Start();
    database::ProficiencyDatabase store;
    store.creat_table("ProficiencyMeasureDB");
    // A shorter row than QcRow(): four leading columns with the accession at 2, three per
    // parameter (value, mark, calibration result) and one last column, 4 + 39 + 1 = 44. It has no
    // limits and no QC state.
    Row r = {"2026-03-10 10:00:00", "nurse7", "4", "LOT9"};
    for (int i = 0; i < 13; ++i)
      for (const char* v : {"7.400", "0", "Pass"}) r.push_back(v);
    r.push_back("QC1");
    store_test::Seed("ProficiencyMeasureDB", {r});
    std::vector<std::string> texts = Printed(printer, [] { database::ProficiencyDatabase::proficiency_basic_print("4"); });
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(Has(texts[0], Tr("ProficiencyResultReport")));
    EXPECT_TRUE(Has(texts[0], Tr("CalibrateResult")));
    // SetUp() turned the range setting on, so the section is missing because of the store and not
    // because of the setting.
    EXPECT_FALSE(Has(texts[0], Tr("LiquidRangeReport")));
    EXPECT_FALSE(Has(texts[0], Tr("UnderControl")));
    EXPECT_FALSE(Has(texts[0], "["));
  });
}

TEST_F(PrintoutsTest, SimulatorErrorAndEventLines) {
  InChild([] {
    quvo_test::TestPrinter* printer = Start();
    database::SimulatorDatabase sim;
    database::ErrorDatabase err;
    database::NoteDatabase note;
    sim.creat_table("SimulatorDB");
    err.creat_table("ErrorDB");
    note.creat_table("NoteDB");
    // The lower-case "exter" of record 2 is there on purpose: the case table expects the internal
    // title for it, so only the exact spelling "Exter" selects the external one.
    store_test::Seed("SimulatorDB", {{"2026-03-10 10:00:00", "nurse7", "1", "Inter", "Pass"},
                                     {"2026-03-10 10:00:01", "nurse7", "2", "exter", "Pass"},
                                     {"2026-03-10 10:00:02", "nurse7", "3", "Exter", "Fail"}});
    // Both logs keep the accession in the last column, so "8" and "6" select the rows. The error
    // code is in column 1, and column 2 of the note row is the event number.
    store_test::Seed("ErrorDB", {{"2026-03-10 10:00:00", "4711", "2", "8"}});
    store_test::Seed("NoteDB", {{"2026-03-10 10:00:00", "nurse7", "3", "6"}});
    struct Case {
      const char* acc;
      const char* type;
    } cases[] = {{"1", "InterSimulatorReport"}, {"2", "InterSimulatorReport"}, {"3", "ExterSimulatorReport"}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.acc);
      std::vector<std::string> texts =
          Printed(printer, [&] { database::SimulatorDatabase::Simulator_basic_print(c.acc); });
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_TRUE(Has(texts[0], Tr(c.type))) << texts[0];
      EXPECT_TRUE(Has(texts[0], "nurse7"));
    }
    std::vector<std::string> texts = Printed(printer, [] { database::ErrorDatabase::Error_basic_print("8"); });
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(Has(texts[0], "4711"));
    EXPECT_TRUE(Has(texts[0], Tr("ErrorTime")));
    // The labels are checked, not the values, since short numbers such as "8" could turn up
    // elsewhere in the print.
    EXPECT_FALSE(Has(texts[0], Tr("Accession")));
    EXPECT_FALSE(Has(texts[0], Tr("ReportOperatorID")));
    texts = Printed(printer, [] { database::NoteDatabase::Note_basic_print("6"); });
    ASSERT_EQ(texts.size(), 1u);
    // Event number 3 of the row selects the text with the id Note3.
    EXPECT_TRUE(Has(texts[0], Tr("Note3"))) << texts[0];
    EXPECT_TRUE(Has(texts[0], "nurse7"));
    EXPECT_FALSE(Has(texts[0], Tr("Accession")));
  });
}

TEST_F(PrintoutsTest, PaperShortStopsTheWalkAfterThatRecord) {
  InChild([] {
    quvo_test::TestPrinter* printer = Start();
    database::NoteDatabase store;
    store.creat_table("NoteDB");
    // Inserted oldest first, with a different operator in each row, so the operator name tells
    // which record was printed.
    store_test::Seed("NoteDB", {{"2026-03-10 10:00:00", "opA", "0", "1"}, {"2026-03-10 11:00:00", "opB", "1", "2"},
                                {"2026-03-10 12:00:00", "opC", "0", "3"}, {"2026-03-10 13:00:00", "opD", "1", "4"}});
    // The same stop is checked on both ways through the records: the plain walk over the table and
    // the walk over a search result.
    struct Case {
      bool search;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.search);
      // The bound date is compared as text. "2026-03-10 10:00:00" is longer than its prefix
      // "2026-03-10" and so sorts after it, which lets all four rows into the search.
      database::DataAbstract::SetSearch(c.search, "SELECT * FROM NoteDB WHERE Date >= ?1", {"2026-03-10"});
      // Must exist before the print starts, or the finishing message could pass unrecorded.
      quvo_test::MessageRecorder done{YOZ::MSG_PRINT_FINISHED};
      printer->Reset();
      // Set before the print, so that the first job is still open while the walk meets the
      // paper-short status.
      printer->HoldNextStatus();
      // Paper short right after the first job: the rest are not queued.
      printer->SetStatus(2);
      const int result = c.search ? database::NoteDatabase::Note_searchline_all(0)
                                  : database::NoteDatabase::Note_basic_print("ALL");
      EXPECT_EQ(result, -1);
      // The status goes back to normal before Release(), so the held job can finish; only the
      // records after it are lost.
      printer->SetStatus(0);
      EXPECT_TRUE(printer->WaitHeld());
      printer->Release();
      // Waits for both the message and an empty queue, so that Received() is read when no job can
      // still add to it.
      EXPECT_TRUE(quvo_test::WaitFor([&] { return done.Count() >= 1 && MxCheckTaskEmpty(); }));
      const std::vector<std::string> got = printer->Received();
      ASSERT_EQ(got.size(), 2u);  // one render, one print
      EXPECT_NE(got[0].find("opD"), std::string::npos) << "the newest record first";
    }
    // The search state belongs to the class and not to a store, so it has to be switched off
    // explicitly.
    database::DataAbstract::SetSearch(false);
  });
}

}  // namespace
