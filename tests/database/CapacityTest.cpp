// The staged insert's capacity rule with real boxes answered by the hook:
// the warning count and capacity questions, the export of a full table to the
// USB disk and the removal of the oldest record instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoxHook.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "HostCommand.h"
#include "PatientDatDatabase.h"
#include "StoreFixture.h"

namespace {

using quvo_test::InChild;
using store_test::Column;
using store_test::Count;
using store_test::Def;
using Names = std::vector<std::string>;

// A store whose export to the USB disk answers what the case wants.
struct Store : database::DataAbstract {
  int result = 0;
  std::vector<std::string> calls;
  int data_export(std::string key, int mode) override {
    calls.push_back(key + "," + std::to_string(mode));
    return result;
  }
};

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
  void UsbDisk() {
    root_.Write("/dev/usb", "");
    root_.Write("/proc/mounts", "/dev/usb /mnt/usb vfat rw 0 0\n");
  }
};

TEST_F(CapacityTest, StatesAtTheWarningCountAndTheCapacity) {
  Definitions({kSimulator});
  struct Case {
    int rows;
    int state;
  };
  for (const Case& c : {Case{1599, 0}, Case{1600, 1}, Case{1601, 0}, Case{1999, 0}, Case{2000, 2}, Case{2001, 2}}) {
    SCOPED_TRACE(c.rows);
    InChild([&] {
      store_test::OpenDb();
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
    hook.Queue({quvo_test::BoxHook::kExit});
    s.data_insert("SimulatorDB");
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text, "SimulatorDBSureUSBOutData");
    EXPECT_EQ(hook.boxes()[0].kind, 1);
    EXPECT_EQ(hook.boxes()[0].exitText, "Cancel");
    EXPECT_EQ(hook.boxes()[0].okText, "OK");
    EXPECT_EQ(Count("SimulatorDB"), 1601);
    EXPECT_TRUE(s.calls.empty());

    // Back at the warning count; OK, and the export fails.
    database::DataAbstract::data_del("new", "SimulatorDB");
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
  root_.Write("/home/quvo/database/SimulatorReport/SimulatorReport_1.xml.gz", "x");
  InChild([] {
    YOZ::YozInit("");
    quvo_test::BoxHook hook;
    store_test::OpenDb();
    Store s;
    s.creat_table("SimulatorDB");
    SeedSimulator(2000);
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
  root_.Write("/home/quvo/database/NoteReport/NoteReport_1.xml.gz", "kept");
  InChild([] {
    YOZ::YozInit("");
    quvo_test::BoxHook hook;
    store_test::OpenDb();
    Store s;
    s.creat_table("SimulatorDB");
    SeedSimulator(2000);
    s.data_insert("SimulatorDB");
    EXPECT_EQ(Texts(hook), (Names{"SimulatorDBMustUSBOutData", "ExportFileOK"}));
    EXPECT_EQ(hook.boxes()[1].kind, 0);
    EXPECT_EQ(s.calls, (Names{"ALL,1"}));
    EXPECT_EQ(Column("SimulatorDB", "Accession"), (Names{"new"}));
    const std::vector<std::string> journal = host::CommandSeam::Journal();
    EXPECT_EQ(journal, (Names{"rm -rf /home/quvo/database/SimulatorReport/*"}));
  });
  EXPECT_FALSE(root_.Exists("/home/quvo/database/SimulatorReport/SimulatorReport_1.xml.gz"));
  EXPECT_TRUE(root_.Exists("/home/quvo/database/NoteReport/NoteReport_1.xml.gz"));
}

// The question names the table in the operator's language before asking.
TEST_F(CapacityTest, TheQuestionNamesTheTableInTheOperatorsLanguage) {
  Definitions({kSimulator});
  root_.Stage("/home/quvo/pics");
  root_.Stage("/home/quvo/etc/En.xml");
  InChild([] {
    YOZ::YozInit("");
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
  root_.Stage("/home/quvo/etc/TempData.xml");
  root_.Write("/home/quvo/data/TempData.xml", root_.Read("/home/quvo/etc/TempData.xml"));
  UsbDisk();
  InChild([] {
    YOZ::YozInit("");
    quvo_test::BoxHook hook;
    store_test::OpenDb();
    Store s;
    for (const char* t : {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"}) s.creat_table(t);
    std::vector<std::vector<std::string>> m, c, i;
    for (int k = 0; k < 10000; ++k) {
      std::vector<std::string> row(75, "NUL");
      row[0] = store_test::SecondOfDay(k % 86400);
      row[3] = std::to_string(k + 1);
      m.push_back(row);
    }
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
    EXPECT_EQ(Count("PatientCalculateDB"), 0);
    EXPECT_EQ(Count("PatientInforDB"), 0);
    EXPECT_EQ(store_test::Columns("PatientInforDB").size(), 61u);
    EXPECT_EQ(host::CommandSeam::Journal(), (Names{"rm -rf /home/quvo/database/SampleReport/*"}));
  });
}

}  // namespace
