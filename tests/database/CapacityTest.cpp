// The staged insert's capacity rule with real boxes answered by the hook:
// the warning count and capacity questions, the export of a full table to the
// USB disk and the removal of the oldest record instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ArchiveMembers.h"
#include "BoxHook.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "HostCommand.h"
#include "HostFault.h"
#include "PatientDatDatabase.h"
#include "XmlDocuments.h"
#include "StoreFixture.h"

namespace {

using quvo_test::InChild;
using store_test::Column;
using store_test::Count;
using store_test::Def;
using Names = std::vector<std::string>;

const std::string kSampleFolder = "/home/quvo/database/SampleReport/";

// The position of the table in All_DBname, which also picks its report name in All_DBfile; -1 for
// a table that is not listed.
int KindOf(const std::string& table) {
  for (int k = 0; k < database::DataAbstract::kKinds; ++k)
    if (database::DataAbstract::All_DBname[k] == table) return k;
  return -1;
}

// Places on the USB disk, through export_usb as a store's export does, an
// archive of the report files of the table's rows, all but `leaveOut` of
// them (the last ones): 0 when placed.
int PlaceArchive(const std::string& table, int leaveOut = 0) {
  const int k = KindOf(table);
  if (k < 0) return -1;
  const std::string file = database::DataAbstract::All_DBfile[k];
  const std::string folder = "/home/quvo/database/" + file + "/";
  host::MkdirP(folder);
  Names keys = Column(table, "Accession");
  // Keys are dropped from the end: leaving out 1 of 2000 puts 1999 names in the archive. The min
  // stops the unsigned subtraction from wrapping round when leaveOut is larger than the number of
  // rows.
  keys.resize(keys.size() - std::min<size_t>(keys.size(), static_cast<size_t>(leaveOut)));
  // tar and ofstream need the real path under QUVO_ROOT, while the host functions and export_usb
  // are given paths without it. The variable has to be set, because a string cannot be built from
  // a null pointer.
  std::string root = std::getenv("QUVO_ROOT");
  Names argv = {"tar", "-czf", root + folder + "Stub.tar.gz", "-C", root + folder};
  for (const std::string& key : keys) {
    const std::string name = file + "_" + key + ".xml.gz";
    // A report that the test wrote earlier is kept. The others are made here with one byte of
    // content, so that every name handed to tar exists.
    if (!host::Exists(folder + name)) std::ofstream(root + folder + name) << "r";
    argv.push_back(name);
  }
  // tar refuses to create an archive when it is given no names at all. An empty list read from
  // /dev/null gets it to write a valid archive without members.
  if (keys.empty()) argv.push_back("--files-from=/dev/null");
  store_test::RunOutput(argv);
  return database::DataAbstract::export_usb(folder, "Stub.tar.gz", "/mnt/usb/POCT/Stub/");
}

// A store whose export to the USB disk answers what the case wants; with
// `place` it puts an archive of the table's rows on the disk first.
struct Store : database::DataAbstract {
  // What data_export answers: 0 for success, -1 for failure. It does not depend on place, so a
  // store can claim success with nothing on the disk.
  int result = 0;
  std::string place;
  int leaveOut = 0;
  bool dropFails = false;  // the store's next write after the export fails
  std::vector<std::string> calls;
  // The archive is placed before the fault is armed, so the export itself is complete and the
  // failure strikes the write that comes after it.
  int data_export(std::string key, int mode) override {
    calls.push_back(key + "," + std::to_string(mode));
    if (!place.empty()) PlaceArchive(place, leaveOut);
    if (dropFails) host::fault::Arm("record-write", 1);
    return result;
  }
};

// The staged record has the accession "new" while seeded rows are numbered, so the first and last
// accession in the table show which row went and that the new one came in. SeedSimulator fills its
// rows in this order of columns.
const Def kSimulator = {"SimulatorDB",
                        {"Date", "OperatorID", "Accession"},
                        {"Result"},
                        {},
                        {{"Date", "2026-01-01 00:00:00"}, {"OperatorID", "op"}, {"Accession", "new"}, {"Result", "r"}}};

// Simulator rows 1..n, the first the oldest.
void SeedSimulator(int n) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < n; ++i) rows.push_back({store_test::SecondOfDay(i), "op", std::to_string(i + 1), "r"});
  store_test::Seed("SimulatorDB", rows);
}

// The texts in the order the boxes were shown, so one comparison checks both which boxes came and
// their sequence.
Names Texts(const quvo_test::BoxHook& hook) {
  Names out;
  for (const auto& b : hook.boxes()) out.push_back(b.text);
  return out;
}

class CapacityTest : public quvo_test::RootTest {
 protected:
  void Definitions(const std::vector<Def>& defs) {
    root_.Write("/home/quvo/data/TempData.xml", store_test::TempDataXml(defs));
  }
  // Sets up the device, the mount point and the line in the mounts table. In the test that leaves
  // this out, the insert answers an OK with the UmountUSB box and does not call the export.
  void UsbDisk() {
    root_.Write("/dev/usb", "");
    root_.MakeDir("/mnt/usb");
    root_.Write("/proc/mounts", "/dev/usb /mnt/usb vfat rw 0 0\n");
  }
};

TEST_F(CapacityTest, StatesAtTheWarningCountAndTheCapacity) {
  Definitions({kSimulator});
  struct Case {
    int rows;
    int state;
  };
  // The warning is one exact count, while the capacity is a lower bound: 1600 answers 1, but 1601
  // and 1999 answer 0 again, and 2001 still answers 2. An operator who passes the warning is
  // therefore not asked again at the next record.
  for (const Case& c : {Case{1599, 0}, Case{1600, 1}, Case{1601, 0}, Case{1999, 0}, Case{2000, 2}, Case{2001, 2}}) {
    SCOPED_TRACE(c.rows);
    InChild([&] {
      store_test::OpenDb();
      // The database file outlives each child, so the table of the case before has to go, or its
      // rows would add to this count.
      objDB.ExecSQL("DROP TABLE IF EXISTS SimulatorDB");
      Store s;
      s.creat_table("SimulatorDB");
      SeedSimulator(c.rows);
      EXPECT_EQ(database::DataAbstract::Query_DB_Range("SimulatorDB"), c.state);
    });
  }
  InChild([] {
    store_test::OpenDb();
    objDB.ExecSQL("DROP TABLE SimulatorDB");
    EXPECT_EQ(database::DataAbstract::Query_DB_Range("SimulatorDB"), 0);  // no table
    objDB.ExecSQL("CREATE TABLE CalverDB (Date TEXT)");
    objDB.ExecSQL("CREATE TABLE SecurityDB (OperatorID TEXT)");
    for (int i = 0; i < 800; ++i) objDB.ExecSQL("INSERT INTO CalverDB VALUES ('d')");
    for (int i = 0; i < 80; ++i) objDB.ExecSQL("INSERT INTO SecurityDB VALUES ('o')");
    // Each table has its own numbers: 800 rows are the warning count for CalverDB and 80 for
    // SecurityDB.
    EXPECT_EQ(database::DataAbstract::Query_DB_Range("CalverDB"), 1);
    EXPECT_EQ(database::DataAbstract::Query_DB_Range("SecurityDB"), 1);
  });
}

TEST_F(CapacityTest, TablesWithoutCapacityAndOperatorAccountsNeverAsk) {
  Definitions({{"TestCardDB", {"TestCardID"}, {}, {}, {{"TestCardID", "C"}}},
               {"CaliDB", {"Barcode", "Times", "Days"}, {}, {}, {{"Barcode", "B"}}},
               {"SecurityDB", {"OperatorID", "Password"}, {}, {}, {{"OperatorID", "o101"}}}});
  InChild([] {
    YOZ::YozInit("");
    quvo_test::BoxHook hook;
    store_test::OpenDb();
    Store s;
    for (const char* t : {"TestCardDB", "CaliDB", "SecurityDB"}) s.creat_table(t);
    // 100 accounts are the capacity of SecurityDB, and 1000 packs are far above the limit of ten
    // that CaliDatabase keeps. data_insert acts on neither: the row goes in without a box, an
    // export or a removal.
    std::vector<std::vector<std::string>> cards(1000, {"C"}), packs(1000, {"B", "1", "1"}), ops(100, {"o", "p"});
    store_test::Seed("TestCardDB", cards);
    store_test::Seed("CaliDB", packs);
    store_test::Seed("SecurityDB", ops);
    EXPECT_EQ(database::DataAbstract::Query_DB_Range("SecurityDB"), 2);
    for (const char* t : {"TestCardDB", "CaliDB", "SecurityDB"}) EXPECT_EQ(s.data_insert(t), 1);
    EXPECT_TRUE(hook.boxes().empty());
    EXPECT_EQ(Count("TestCardDB"), 1001);
    EXPECT_EQ(Count("CaliDB"), 1001);
    EXPECT_EQ(Count("SecurityDB"), 101);
    EXPECT_TRUE(s.calls.empty());
  });
}

TEST_F(CapacityTest, WarningCountAsksAndCancelOrAFailedExportRemovesNothing) {
  Definitions({kSimulator});
  UsbDisk();
  InChild([] {
    YOZ::YozInit("");
    quvo_test::BoxHook hook;
    store_test::OpenDb();
    Store s;
    s.creat_table("SimulatorDB");
    SeedSimulator(1600);
    hook.ScreenshotEach("database_capacity_warning");
    // The queued exit answers the box with Cancel. A box with nothing queued is taken as OK, which
    // is how the second half of this test gets to the export.
    hook.Queue({quvo_test::BoxHook::kExit});
    s.data_insert("SimulatorDB");
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text, "SimulatorDBSureUSBOutData");
    EXPECT_EQ(hook.boxes()[0].kind, 1);
    EXPECT_EQ(hook.boxes()[0].exitText, "Cancel");
    EXPECT_EQ(hook.boxes()[0].okText, "OK");
    // Cancel at the warning count costs no record: the new row joins the 1600 old ones.
    EXPECT_EQ(Count("SimulatorDB"), 1601);
    EXPECT_TRUE(s.calls.empty());

    // Back at the warning count; OK, and the export fails.
    database::DataAbstract::data_del("new", "SimulatorDB");
    // The question comes at exactly 1600 rows, which is why the record added above was deleted
    // first. At 1601 the second insert would ask nothing.
    hook.Clear();
    s.result = -1;
    s.data_insert("SimulatorDB");
    EXPECT_EQ(Texts(hook), (Names{"SimulatorDBSureUSBOutData", "ErrorExportFile"}));
    EXPECT_EQ(hook.boxes()[1].kind, 2);
    EXPECT_FALSE(hook.boxes()[1].hasExit);
    EXPECT_EQ(s.calls, (Names{"ALL,1"}));
    EXPECT_EQ(Count("SimulatorDB"), 1601);
    EXPECT_EQ(Column("SimulatorDB", "Accession")[0], "1");
  });
}

TEST_F(CapacityTest, AtCapacityWithoutUsbDiskTheOldestGoes) {
  Definitions({kSimulator});
  // The report of the oldest row. It has to disappear together with that row, which is checked
  // after the child has ended.
  root_.Write("/home/quvo/database/SimulatorReport/SimulatorReport_1.xml.gz", "x");
  InChild([] {
    YOZ::YozInit("");
    quvo_test::BoxHook hook;
    store_test::OpenDb();
    Store s;
    s.creat_table("SimulatorDB");
    SeedSimulator(2000);
    // Nothing is queued, so the question gets OK, but without a disk the export is not tried. The
    // table stays at 2000 - 1 + 1 rows because accession 1 makes room for the new record.
    s.data_insert("SimulatorDB");
    EXPECT_EQ(Texts(hook), (Names{"SimulatorDBMustUSBOutData", "UmountUSB"}));
    EXPECT_EQ(hook.boxes()[1].kind, 2);
    EXPECT_TRUE(s.calls.empty());
    EXPECT_EQ(Count("SimulatorDB"), 2000);
    const Names acc = Column("SimulatorDB", "Accession");
    EXPECT_EQ(acc.front(), "2");
    EXPECT_EQ(acc.back(), "new");

    // Cancel at the capacity: the oldest goes again, the count stays.
    hook.Clear();
    // Cancel has a price here that it does not have at the warning count: the new record is stored
    // in a full table, so the oldest row goes all the same, this time accession 2.
    hook.Queue({quvo_test::BoxHook::kExit});
    s.data_insert("SimulatorDB");
    EXPECT_EQ(Texts(hook), (Names{"SimulatorDBMustUSBOutData"}));
    EXPECT_EQ(Count("SimulatorDB"), 2000);
    EXPECT_EQ(Column("SimulatorDB", "Accession").front(), "3");
  });
  EXPECT_FALSE(root_.Exists("/home/quvo/database/SimulatorReport/SimulatorReport_1.xml.gz"));
}

TEST_F(CapacityTest, AtCapacityAnExportEmptiesTheTableAndItsReportFolder) {
  Definitions({kSimulator});
  UsbDisk();
  root_.Write("/home/quvo/database/SimulatorReport/SimulatorReport_1.xml.gz", "x");
  // A report of another table, to show that the clearing stays within the folder of the exported
  // one.
  root_.Write("/home/quvo/database/NoteReport/NoteReport_1.xml.gz", "kept");
  InChild([] {
    YOZ::YozInit("");
    quvo_test::BoxHook hook;
    store_test::OpenDb();
    Store s;
    // The archive must name all 2000 rows, because an answer of success alone does not get the
    // table emptied.
    s.place = "SimulatorDB";
    s.creat_table("SimulatorDB");
    SeedSimulator(2000);
    s.data_insert("SimulatorDB");
    EXPECT_EQ(Texts(hook), (Names{"SimulatorDBMustUSBOutData", "ExportFileOK"}));
    EXPECT_EQ(hook.boxes()[1].kind, 0);
    EXPECT_EQ(s.calls, (Names{"ALL,1"}));
    // The staged row goes in after the table is emptied, so it is the one record left and is not
    // lost with the exported ones.
    EXPECT_EQ(Column("SimulatorDB", "Accession"), (Names{"new"}));
    const std::vector<std::string> journal = host::CommandSeam::Journal();
    // The archive is moved to the disk before the folder is cleared; the other way round it would
    // be deleted with the reports. Only the start of the mv command is compared, since the name on
    // the disk goes on after Stub_.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].rfind("mv /home/quvo/database/SimulatorReport/Stub.tar.gz /mnt/usb/POCT/Stub/Stub_", 0), 0u)
        << journal[0];
    EXPECT_EQ(journal[1], "rm -rf /home/quvo/database/SimulatorReport/*");
  });
  EXPECT_FALSE(root_.Exists("/home/quvo/database/SimulatorReport/SimulatorReport_1.xml.gz"));
  EXPECT_TRUE(root_.Exists("/home/quvo/database/NoteReport/NoteReport_1.xml.gz"));
}

// An export whose table cannot then be emptied says so after its own box,
// keeps the reports of the rows still there, and makes room as after a
// failed export: the oldest row goes (with its report), the second keeps its.
TEST_F(CapacityTest, AnExportWhoseTableCannotBeEmptiedSaysSoAndKeepsItsReports) {
  Definitions({kSimulator});
  UsbDisk();
  root_.Write("/home/quvo/database/SimulatorReport/SimulatorReport_2.xml.gz", "x");
  InChild([] {
    YOZ::YozInit("");
    quvo_test::BoxHook hook;
    store_test::OpenDb();
    Store s;
    s.place = "SimulatorDB";
    // The failure strikes the write that empties the table and is used up there. The removal of
    // the oldest row and the insert that follow both succeed, which gives 2000 - 1 + 1 rows.
    s.dropFails = true;
    s.creat_table("SimulatorDB");
    SeedSimulator(2000);
    s.data_insert("SimulatorDB");
    EXPECT_EQ(Texts(hook), (Names{"SimulatorDBMustUSBOutData", "ExportFileOK", "RecordsNotDeleted"}));
    const Names kept = Column("SimulatorDB", "Accession");
    EXPECT_EQ(kept.size(), 2000u);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "1"), 0) << "the oldest row makes room";
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "new"), 1);
    const std::vector<std::string> journal = host::CommandSeam::Journal();
    // A single mv means that no rm -rf ran on the folder. Rows 2 to 2000 are still in the table
    // and would have lost their reports.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].rfind("mv ", 0), 0u) << journal[0];
  });
  EXPECT_TRUE(root_.Exists("/home/quvo/database/SimulatorReport/SimulatorReport_2.xml.gz"));
}

// The question names the table in the operator's language before asking.
TEST_F(CapacityTest, TheQuestionNamesTheTableInTheOperatorsLanguage) {
  Definitions({kSimulator});
  root_.Stage("/home/quvo/pics");
  root_.Stage("/home/quvo/etc/En.xml");
  InChild([] {
    YOZ::YozInit("");
    // The strings are loaded before any box is built. In the other tests, which load none, the box
    // shows its bare key, such as SimulatorDBMustUSBOutData.
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|'));
    quvo_test::BoxHook hook;
    hook.ScreenshotEach("database_capacity_question");
    hook.Queue({quvo_test::BoxHook::kExit});
    store_test::OpenDb();
    Store s;
    s.creat_table("SimulatorDB");
    SeedSimulator(2000);
    s.data_insert("SimulatorDB");
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text,
              "Simulator check records: full. Export all records to the USB disk and clear them? Cancel removes the "
              "oldest record.");
    EXPECT_EQ(hook.boxes()[0].exitText, "Cancel");
  });
}

// The patient capacity counts measured rows; exporting them renews the other
// two patient tables too.
TEST_F(CapacityTest, AFullPatientExportRenewsAllThreePatientTables) {
  // The whole document is used instead of Definitions, because this test needs all three patient
  // tables at their full widths of 75, 49 and 61 columns.
  root_.Stage("/home/quvo/etc/TempData.xml");
  root_.Write("/home/quvo/data/TempData.xml", root_.Read("/home/quvo/etc/TempData.xml"));
  UsbDisk();
  InChild([] {
    YOZ::YozInit("");
    quvo_test::BoxHook hook;
    store_test::OpenDb();
    Store s;
    s.place = "PatientMeasureDB";
    for (const char* t : {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"}) s.creat_table(t);
    std::vector<std::vector<std::string>> m, c, i;
    for (int k = 0; k < 10000; ++k) {
      // Column 0 holds the date and column 3 the accession; the other 73 are filler. The remainder
      // by 86400 keeps the date within one day and changes nothing for 10000 rows.
      std::vector<std::string> row(75, "NUL");
      row[0] = store_test::SecondOfDay(k % 86400);
      row[3] = std::to_string(k + 1);
      m.push_back(row);
    }
    // These two tables are kept small to show that their own rows do not trigger the export, and
    // that they are emptied along with the measured table all the same.
    c.assign(3, std::vector<std::string>(49, "1"));
    i.assign(3, std::vector<std::string>(61, "1"));
    store_test::Seed("PatientMeasureDB", m);
    store_test::Seed("PatientCalculateDB", c);
    store_test::Seed("PatientInforDB", i);
    EXPECT_EQ(database::DataAbstract::Query_DB_Range("PatientInforDB"), 0);
    EXPECT_EQ(database::DataAbstract::Query_DB_Range("PatientMeasureDB"), 2);
    s.data_insert("PatientMeasureDB");
    EXPECT_EQ(Texts(hook), (Names{"PatientMeasureDBMustUSBOutData", "ExportFileOK"}));
    EXPECT_EQ(Count("PatientMeasureDB"), 1);
    // data_insert stores a row in the measured table alone, so the other two end up empty. The 61
    // columns checked below show that the table exists again and was not just dropped.
    EXPECT_EQ(Count("PatientCalculateDB"), 0);
    EXPECT_EQ(Count("PatientInforDB"), 0);
    EXPECT_EQ(store_test::Columns("PatientInforDB").size(), 61u);
    const Names journal = host::CommandSeam::Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[1], "rm -rf /home/quvo/database/SampleReport/*");
  });
}

// An export that says it succeeded but placed too little, or nothing: the
// records stay, the failure box shows, and at the capacity the oldest
// record makes room instead.
TEST_F(CapacityTest, AnExportThatFallsShortRemovesNothing) {
  Definitions({kSimulator});
  UsbDisk();
  struct Case {
    const char* name;
    const char* place;
    int leaveOut;
  };
  // Both stores answer 0 for success, so only a look at the disk tells the truth: one archive
  // names 1999 of the 2000 rows, the other was never placed.
  for (const Case& c : {Case{"one record left out", "SimulatorDB", 1}, Case{"nothing placed", "", 0}}) {
    SCOPED_TRACE(c.name);
    InChild([&] {
      YOZ::YozInit("");
      quvo_test::BoxHook hook;
      store_test::OpenDb();
      objDB.ExecSQL("DROP TABLE IF EXISTS SimulatorDB");
      Store s;
      s.place = c.place;
      s.leaveOut = c.leaveOut;
      s.creat_table("SimulatorDB");
      SeedSimulator(2000);
      s.data_insert("SimulatorDB");
      EXPECT_EQ(Texts(hook), (Names{"SimulatorDBMustUSBOutData", "ErrorExportFile"}));
      EXPECT_EQ(s.calls, (Names{"ALL,1"}));
      EXPECT_EQ(Count("SimulatorDB"), 2000);
      const Names acc = Column("SimulatorDB", "Accession");
      EXPECT_EQ(acc.front(), "2");
      EXPECT_EQ(acc.back(), "new");
    });
  }
}

// The archive reader that checks an export: the names of a whole archive; a
// cut or damaged one is refused.
TEST_F(CapacityTest, ArchivesAreReadBackWholeOrRefused) {
  // 3000 bytes fill five tar blocks of 512 and part of a sixth, so the reader has to step over the
  // content and 72 bytes of padding to find the header of the second file.
  root_.Write("/a/SampleReport_1.xml.gz", std::string(3000, 'x'));
  root_.Write("/a/PatientInforReport_1.xml.gz", "p");
  store_test::RunOutput({"tar", "-czf", root_.Path("/a.tar.gz"), "-C", root_.Path("/a"), "SampleReport_1.xml.gz",
                         "PatientInforReport_1.xml.gz"});
  const std::string whole = root_.Read("/a.tar.gz");
  ASSERT_GT(whole.size(), 40u);
  std::string damaged = whole;
  // Xor with a nonzero mask changes the byte whatever its value, so this copy differs from the
  // whole one by exactly one byte.
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
  struct Case {
    const char* name;
    std::string bytes;
    bool whole;
  };
  // A gzip stream ends with eight bytes, a checksum and a length. Dropping four leaves the
  // compressed data complete but the trailer cut, and that must be refused too.
  for (const Case& c : {Case{"whole", whole, true}, Case{"cut in half", whole.substr(0, whole.size() / 2), false},
                        Case{"cut before its trailer", whole.substr(0, whole.size() - 4), false},
                        Case{"one byte changed", damaged, false}, Case{"empty", "", false},
                        Case{"not gzip", std::string(1024, '\0'), false}}) {
    SCOPED_TRACE(c.name);
    Names names;
    EXPECT_EQ(database::ArchiveMembers(c.bytes, &names), c.whole);
    // The names are checked only when the answer is true. Nothing is promised about the list after
    // a refusal, so a caller must go by the answer first.
    if (c.whole) {
      EXPECT_EQ(names, (Names{"SampleReport_1.xml.gz", "PatientInforReport_1.xml.gz"}));
    }
  }
}

// The patient store's own export before the tables are emptied: 8000 samples
// with both report files each, and a search left in force by a list screen
// (on one patient ID, or on the event log), or a USB disk that fills up at
// the third archive. The export takes every record whatever the search; the
// tables are emptied only when the archives on the disk hold all 8000.
TEST_F(CapacityTest, TheCapacityExportTakesEveryPatientRecordOrRemovesNothing) {
  root_.Stage("/home/quvo/etc/TempData.xml");
  UsbDisk();
  root_.MakeDir("/mnt/usb");
  root_.Write("/home/quvo/data/SampleData.xml",
              "<?xml version=\"1.0\" ?>\n<SampleData><Accession><AutoUpdateBit>0</AutoUpdateBit><SampleMaxNum>0"
              "</SampleMaxNum></Accession></SampleData>\n");
  // 8000 is the warning count of the measured table and not its capacity, so a failed export here
  // ends with every record kept and the new one added.
  const int kRecords = 8000;
  struct Case {
    const char* name;
    std::string sql;
    Names values;
    int fullAt;  // the archive move at which the disk is full; 0 never
    bool emptied;
  };
  // The patient ID search matches only record 17 of the 8000, and the event log search reads
  // another table. An export that followed either one would leave samples out, and the tables
  // would then not be emptied.
  const Case cases[] = {
      {"patient ID search", "SELECT * FROM PatientMeasureDB WHERE PatientID = ?1", {"P17"}, 0, true},
      {"event log search", "SELECT * FROM NoteDB WHERE Date >= ?1 AND Date <= ?2",
       {"2025-01-01 00:00:00", "2025-01-01 23:59:59"}, 0, true},
      {"disk full at the third archive", "", {}, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Archives left by the case before would be counted as held by this one.
    std::filesystem::remove_all(root_.Path("/mnt/usb/POCT"));
    root_.Write("/home/quvo/data/TempData.xml", root_.Read("/home/quvo/etc/TempData.xml"));
    // The reports are written anew for each case, because a successful export clears their folder.
    for (int i = 1; i <= kRecords; ++i) {
      root_.Write(kSampleFolder + "SampleReport_" + std::to_string(i) + ".xml.gz", "s" + std::to_string(i));
      root_.Write(kSampleFolder + "PatientInforReport_" + std::to_string(i) + ".xml.gz", "p" + std::to_string(i));
    }
    InChild([&] {
      YOZ::YozInit("");
      quvo_test::BoxHook hook;
      store_test::OpenDb();
      for (const char* t : {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB", "NoteDB"})
        objDB.ExecSQL((std::string("DROP TABLE IF EXISTS ") + t).c_str());
      database::PatientDatDatabase store;
      for (const char* t : {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"}) store.creat_table(t);
      std::vector<std::vector<std::string>> m, k, n;
      for (int i = 1; i <= kRecords; ++i) {
        std::vector<std::string> measured(75, "1"), calculated(49, "1"), info(61, "1");
        measured[0] = info[0] = store_test::SecondOfDay(i);
        measured[1] = "P" + std::to_string(i);
        // The accession ties the three rows of a record together but stands in a different column
        // in each table: 3 in the measured row, 0 in the calculated one and 1 in the patient
        // information.
        measured[3] = calculated[0] = info[1] = std::to_string(i);
        m.push_back(measured);
        k.push_back(calculated);
        n.push_back(info);
      }
      store_test::Seed("PatientMeasureDB", m);
      store_test::Seed("PatientCalculateDB", k);
      store_test::Seed("PatientInforDB", n);
      objDB.ExecSQL("CREATE TABLE NoteDB (Date TEXT, OperatorID TEXT, Type TEXT, Accession TEXT)");
      store_test::Seed("NoteDB", {{store_test::SecondOfDay(5), "op", "1", "n1"}, {store_test::SecondOfDay(6), "op", "1", "n2"}});
      if (!c.sql.empty()) database::DataAbstract::SetSearch(true, c.sql, c.values);
      // With 3, two archives reach the disk and the third does not, so it ends up holding part of
      // the records. Zero leaves the fault unarmed.
      if (c.fullAt > 0) host::fault::Arm("disk-full", c.fullAt);

      // One more sample, staged as the sample workflow stages it.
      TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
      temp->LockedSave(true);
      for (const char* t : {"PatientInforDB", "PatientMeasureDB", "PatientCalculateDB"})
        temp->SetStringNodeValue(std::string(t) + "|Accession", std::to_string(kRecords + 1));
      temp->LockedSave(false);
      database::PatientDatDatabase::patientdat_insert();
      host::fault::Clear();

      const Names boxes = Texts(hook);
      // The second box is read below, so the case stops here if it is missing. Further boxes are
      // allowed.
      ASSERT_GE(boxes.size(), 2u);
      EXPECT_EQ(boxes[0], "PatientMeasureDBSureUSBOutData");
      EXPECT_EQ(boxes[1], c.emptied ? "ExportFileOK" : "ErrorExportFile");
      // Either sample 8001 alone or 8000 + 1 rows, and the same number in all three tables, so
      // that no record is left with only some of its parts.
      const int left = c.emptied ? 1 : kRecords + 1;
      for (const char* t : {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"}) EXPECT_EQ(Count(t), left) << t;
      EXPECT_EQ(host::Exists(kSampleFolder + "SampleReport_1.xml.gz"), !c.emptied);

      // What the disk holds, as tar lists it.
      std::set<std::string> held;
      const std::string usb = "/mnt/usb/POCT/PatientSample/";
      for (const std::string& archive : host::ListDir(usb))
        for (const std::string& name : store_test::TarMembers(std::string(std::getenv("QUVO_ROOT")) + usb + archive))
          if (name.rfind("SampleReport_", 0) == 0) held.insert(name);
      if (c.emptied) {
        // Exactly 8000, without sample 8001: that one is stored after the export and is the single
        // row left in each table.
        EXPECT_EQ(held.size(), static_cast<size_t>(kRecords));
      } else {
        // Shows that the full disk really cut the export short; without this, the kept records
        // would prove nothing.
        EXPECT_LT(held.size(), static_cast<size_t>(kRecords));
      }
    });
  }
}

}  // namespace
