// The record-store base: tables made from their TempData definitions, the
// staged insert by position, deletion by key, emptiness, file size and the
// return to the database menu.
#include <gtest/gtest.h>

#include <FL/Fl_Box.H>

#include <string>
#include <vector>

#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "DataAbstract.h"
#include "HostFault.h"
#include "StoreFixture.h"
#include "XmlDocuments.h"

namespace {

using store_test::Columns;
using store_test::Def;

using quvo_test::InChild;
using Names = std::vector<std::string>;

class BaseTest : public quvo_test::RootTest {
 protected:
  void Definitions(const std::vector<Def>& defs) {
    root_.Write("/home/quvo/data/TempData.xml", store_test::TempDataXml(defs));
  }
};

struct Store : database::DataAbstract {};

TEST_F(BaseTest, TablesAreMadeFromTheirDefinitions) {
  Definitions({
      {"SimulatorDB", {"A"}, {"X", "Y"}, {"1", "2"}, {}},
      {"CalverDB", {"A", "B", "C"}, {"X"}, {}, {}},
      {"ErrorDB", {"A", "B"}, {}, {}, {}},
      {"NoteDB", {"A", "B;DROP"}, {"X"}, {}, {}},
      {"LiquidCtlDB", {}, {}, {}, {}},
  });
  InChild([] {
    store_test::OpenDb();
    Store s;
    EXPECT_EQ(s.creat_table("SimulatorDB"), 0);
    EXPECT_EQ(Columns("SimulatorDB"), (Names{"A", "X1", "X2", "Y1", "Y2"}));
    // The last head entry of a QC table is no column; QCID comes last, with
    // the text NULL as its default.
    EXPECT_EQ(s.creat_table("CalverDB"), 0);
    EXPECT_EQ(Columns("CalverDB"), (Names{"A", "B", "X", "QCID"}));
    YOZ::CSqlite3Table d = objDB.QuerySQL("SELECT dflt_value FROM pragma_table_info('CalverDB') WHERE name='QCID'");
    ASSERT_EQ(d.GetRowCount(), 1);
    EXPECT_STREQ(d.GetStringValue(0), "'NULL'");
    // Head columns only.
    EXPECT_EQ(s.creat_table("ErrorDB"), 0);
    EXPECT_EQ(Columns("ErrorDB"), (Names{"A", "B"}));
    // A column name that is not plain makes nothing.
    EXPECT_NE(s.creat_table("NoteDB"), 0);
    EXPECT_TRUE(Columns("NoteDB").empty());
    // Neither head nor names: the unfinished statement is refused.
    EXPECT_NE(s.creat_table("LiquidCtlDB"), 0);
    // A name that is not one of the record tables never reaches SQL.
    EXPECT_NE(s.creat_table("Other"), 0);
  });
}

TEST_F(BaseTest, AnExistingTableStaysAndAQcTableGetsItsMissingQcid) {
  Definitions({{"SimulatorDB", {"A"}, {"X"}, {}, {}}, {"ProficiencyMeasureDB", {"A", "B", "C"}, {"X"}, {}, {}}});
  InChild([] {
    store_test::OpenDb();
    objDB.ExecSQL("CREATE TABLE SimulatorDB (Old TEXT)");
    objDB.ExecSQL("CREATE TABLE ProficiencyMeasureDB (A TEXT, B TEXT, X TEXT)");
    Store s;
    EXPECT_NE(s.creat_table("SimulatorDB"), 0);
    EXPECT_EQ(Columns("SimulatorDB"), (Names{"Old"}));
    EXPECT_EQ(s.creat_table("ProficiencyMeasureDB"), 0);
    EXPECT_EQ(Columns("ProficiencyMeasureDB"), (Names{"A", "B", "X", "QCID"}));
    // Once it is there, non-zero.
    EXPECT_NE(s.creat_table("ProficiencyMeasureDB"), 0);
  });
}

TEST_F(BaseTest, StagedRowFillsTheColumnsByPosition) {
  Definitions({
      // LotID|Pf is not staged: its column stores an empty text.
      {"PatientMeasureDB",
       {"Date", "Accession"},
       {"pH", "LotID"},
       {"Result", "Pf"},
       {{"Date", "2025-06-10 08:00:00"}, {"Accession", "7"}, {"pH|Result", "7.40"}, {"pH|Pf", "P"},
        {"LotID|Result", "L1"}}},
      {"LiquidCtlDB", {"Date", "Accession", "QCIDHead"}, {"pH"}, {}, {{"Date", "d"}, {"Accession", "1"},
                                                                      {"pH", "7.1"}, {"QCID", "QC-5"}}},
  });
  InChild([] {
    store_test::OpenDb();
    Store s;
    EXPECT_EQ(s.data_insert("PatientMeasureDB"), 1);
    YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT * FROM PatientMeasureDB");
    ASSERT_EQ(t.GetRowCount(), 1);
    ASSERT_EQ(t.GetColCount(), 6);
    const char* want[] = {"2025-06-10 08:00:00", "7", "7.40", "P", "L1", ""};
    for (int c = 0; c < 6; ++c) EXPECT_STREQ(t.GetStringValue(c), want[c]) << c;
    // A QC row carries its staged QCID last.
    EXPECT_EQ(s.data_insert("LiquidCtlDB"), 1);
    YOZ::CSqlite3Table q = objDB.QuerySQL("SELECT * FROM LiquidCtlDB");
    ASSERT_EQ(q.GetColCount(), 4);
    EXPECT_STREQ(q.GetStringValue(3), "QC-5");
    EXPECT_STREQ(q.GetStringValue(2), "7.1");
  });
}

TEST_F(BaseTest, AnInsertThatDoesNotFitIsLostAndAnswersZero) {
  Definitions({{"ErrorDB", {"Date", "Accession", "Extra"}, {}, {}, {{"Date", "d"}, {"Accession", "1"}}}});
  InChild([] {
    store_test::OpenDb();
    objDB.ExecSQL("CREATE TABLE ErrorDB (Date TEXT, Accession TEXT)");
    Store s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.data_insert("ErrorDB"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("row of ErrorDB not stored"), std::string::npos) << err;
    EXPECT_EQ(store_test::Count("ErrorDB"), 0);
  });
}

TEST_F(BaseTest, DeleteByKeyEmptinessAndDrop) {
  InChild([] {
    store_test::OpenDb();
    objDB.ExecSQL("CREATE TABLE SecurityDB (OperatorID TEXT, Accession TEXT)");
    objDB.ExecSQL("INSERT INTO SecurityDB VALUES ('op1', 'x'), ('x', 'op1')");
    objDB.ExecSQL("CREATE TABLE NoteDB (OperatorID TEXT, Accession TEXT)");
    objDB.ExecSQL("INSERT INTO NoteDB VALUES ('5', '6'), ('6', '5'), ('7', 'Accession')");
    // SecurityDB matches OperatorID, every other table Accession.
    EXPECT_EQ(database::DataAbstract::data_del("op1", "SecurityDB"), 1);
    EXPECT_EQ(store_test::Column("SecurityDB", "OperatorID"), (Names{"x"}));
    EXPECT_EQ(database::DataAbstract::data_del("5", "NoteDB"), 1);
    EXPECT_EQ(store_test::Column("NoteDB", "OperatorID"), (Names{"5", "7"}));
    // The key is a value: the text "Accession" is not the column, quotes do
    // not reach the statement.
    EXPECT_EQ(database::DataAbstract::data_del("1' OR '1'='1", "NoteDB"), 1);
    EXPECT_EQ(store_test::Count("NoteDB"), 2);
    EXPECT_EQ(database::DataAbstract::data_del("Accession", "NoteDB"), 1);
    EXPECT_EQ(store_test::Column("NoteDB", "OperatorID"), (Names{"5"}));
    // No such row is a success; no such table a failure.
    EXPECT_EQ(database::DataAbstract::data_del("none", "NoteDB"), 1);
    EXPECT_EQ(database::DataAbstract::data_del("5", "ErrorDB"), 0);
    EXPECT_EQ(database::DataAbstract::data_del("5", "sqlite_master"), 0);

    EXPECT_EQ(database::DataAbstract::JudgeDBEmpty("NoteDB"), 0);
    EXPECT_EQ(database::DataAbstract::JudgeDBEmpty("ErrorDB"), 1);
    database::DataAbstract::delete_db("NoteDB");
    EXPECT_EQ(database::DataAbstract::JudgeDBEmpty("NoteDB"), 1);
    EXPECT_TRUE(Columns("NoteDB").empty());
  });
}

TEST_F(BaseTest, FileSizeIgnoresTheBuffer) {
  root_.Write("/home/quvo/data/big.bin", std::string(2500, 'x'));
  root_.Write("/home/quvo/data/empty.bin", "");
  EXPECT_EQ(database::DataAbstract::read_file("/home/quvo/data/big.bin", 0, nullptr), 2500);
  EXPECT_EQ(database::DataAbstract::read_file("/home/quvo/data/empty.bin", 0, nullptr), 0);
  EXPECT_EQ(database::DataAbstract::read_file("/home/quvo/data/none.bin", 0, nullptr), -1);
}

struct Collector : YOZ::CYozThreadDev {
  std::vector<std::string> got;
  void ThreadMessageHandle(YOZ::CYozMessage* m) override {
    got.emplace_back(m->GetData() ? m->GetData() : "", m->GetLength());
  }
};

TEST_F(BaseTest, ReturnToTheMenuEndsTheSearchAndResetsThePaging) {
  InChild([] {
    YOZ::YozInit("");
    Collector c;
    YOZ::CYozMessageCenter::SubscribeMessage(c, 50);
    database::DataAbstract::searchflag = true;
    database::DataAbstract::cur_page = 4;
    database::DataAbstract::total_page = 9;
    database::DataAbstract::up_cb(nullptr, nullptr);
    YOZ::CYozMessageCenter::DispatchPending();
    EXPECT_TRUE(c.got.empty());
    EXPECT_TRUE(database::DataAbstract::searchflag);

    Fl_Box w(0, 0, 10, 10);
    int data = 0;
    database::DataAbstract::up_cb(&w, &data);
    YOZ::CYozMessageCenter::DispatchPending();
    EXPECT_FALSE(database::DataAbstract::searchflag);
    EXPECT_EQ(database::DataAbstract::cur_page, 1);
    EXPECT_EQ(database::DataAbstract::total_page, 1);
    EXPECT_EQ(c.got, (Names{std::string("/home/quvo/etc/Database.xml", 28)}));
    // Making a store ends a search too.
    database::DataAbstract::searchflag = true;
    Store s;
    EXPECT_FALSE(database::DataAbstract::searchflag);
    YOZ::CYozMessageCenter::UnsubscribeMessage(c, 50);
  });
}

// The bound query of the connection: null cells, and no columns without rows
// as the plain query gives them.
TEST_F(BaseTest, BoundQueryKeepsNullsAndHasNoColumnsWithoutRows) {
  InChild([] {
    store_test::OpenDb();
    objDB.ExecSQL("CREATE TABLE T (a TEXT, b TEXT)");
    ASSERT_EQ(objDB.ExecSQL("INSERT INTO T VALUES (?1, NULL)", {"it's"}), 0);
    YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT * FROM T WHERE a = ?1", {"it's"});
    ASSERT_EQ(t.GetRowCount(), 1);
    EXPECT_EQ(t.GetColCount(), 2);
    EXPECT_STREQ(t.GetColName(1), "b");
    EXPECT_STREQ(t.GetValue(0), "it's");
    EXPECT_EQ(t.GetValue(1), nullptr);
    YOZ::CSqlite3Table moved = t;  // the rows move to the copy
    EXPECT_STREQ(moved.GetValue(0), "it's");
    YOZ::CSqlite3Table none = objDB.QuerySQL("SELECT * FROM T WHERE a = ?1", {"x"});
    EXPECT_EQ(none.GetRowCount(), 0);
    EXPECT_EQ(none.GetColCount(), 0);
    EXPECT_NE(objDB.ExecSQL("INSERT INTO Missing VALUES (?1)", {"x"}), 0);
  });
}

// Every write and every read of the base says when it failed, apart from
// "no rows": the store's fault points stand for a flash that cannot be
// written or read.
struct StoreFault {
  const char* point;
  const char* what;
  bool (*failed)();  // the operation, on a table with one row; true when it said it failed
};

const StoreFault kStoreFaults[] = {
    {"record-write", "bound write", [] { return objDB.ExecSQL("INSERT INTO NoteDB VALUES (?1, ?2)", {"a", "b"}) != 0; }},
    {"record-write", "plain write", [] { return objDB.ExecSQL("DELETE FROM NoteDB") != 0; }},
    {"record-write", "staged insert", [] { return database::DataAbstract::insert_staged("NoteDB") != 0; }},
    {"record-write", "staged together",
     [] { return database::DataAbstract::insert_staged_together({"NoteDB"}) != 0; }},
    {"record-write", "data_insert", [] { return Store().data_insert("NoteDB") == 0; }},
    {"record-write", "data_del", [] { return database::DataAbstract::data_del("7", "NoteDB") == 0; }},
    {"record-read", "plain query", [] { return objDB.QuerySQL("SELECT * FROM NoteDB").Failed(); }},
    {"record-read", "bound query", [] { return objDB.QuerySQL("SELECT * FROM NoteDB WHERE 1 = ?1", {"1"}).Failed(); }},
    {"record-read", "row count", [] { return database::DataAbstract::Query_DB_Row("NoteDB") == -1; }},
    {"record-read", "list count", [] { return database::DataAbstract::View_DB_Row("NoteDB") == -1; }},
    {"record-read", "emptiness", [] { return database::DataAbstract::JudgeDBEmpty("NoteDB") == -1; }},
    {"record-read", "capacity", [] { return database::DataAbstract::Query_DB_Range("NoteDB") == -1; }},
    {"record-read", "key page",
     [] {
       bool read = true;
       database::DataAbstract::Get_SearchAll_Accession("NoteDB", 1, 10, &read);
       return !read;
     }},
};

TEST_F(BaseTest, AFailedWriteOrReadIsSaidAndNeverReadsAsNoRows) {
  Definitions({{"NoteDB", {"Date", "Accession"}, {}, {}, {{"Date", "2026-01-01 00:00:00"}, {"Accession", "9"}}}});
  InChild([] {
    store_test::OpenDb();
    objDB.ExecSQL("CREATE TABLE NoteDB (Date TEXT, Accession TEXT)");
    for (const StoreFault& c : kStoreFaults) {
      SCOPED_TRACE(c.what);
      objDB.ExecSQL("DELETE FROM NoteDB");
      ASSERT_EQ(objDB.ExecSQL("INSERT INTO NoteDB VALUES ('2026-01-01 00:00:00', '7')"), 0);
      // Unarmed, each one succeeds.
      EXPECT_FALSE(c.failed());
      objDB.ExecSQL("DELETE FROM NoteDB");
      ASSERT_EQ(objDB.ExecSQL("INSERT INTO NoteDB VALUES ('2026-01-01 00:00:00', '7')"), 0);
      host::fault::Arm(c.point, 1, 1000);
      testing::internal::CaptureStderr();
      EXPECT_TRUE(c.failed());
      testing::internal::GetCapturedStderr();
      host::fault::Clear();
      // A failed write changed nothing.
      EXPECT_EQ(store_test::Count("NoteDB"), 1);
    }
    // Transaction control meets neither point: a rollback after a failed
    // write still runs.
    host::fault::Arm("record-write", 1, 1000);
    host::fault::Arm("record-read", 1, 1000);
    EXPECT_TRUE(objDB.BeginTransaction());
    EXPECT_TRUE(objDB.RollbackTransaction());
    host::fault::Clear();
    // No rows is not a failure.
    objDB.ExecSQL("DELETE FROM NoteDB");
    YOZ::CSqlite3Table none = objDB.QuerySQL("SELECT * FROM NoteDB");
    EXPECT_FALSE(none.Failed());
    EXPECT_EQ(none.GetRowCount(), 0);
    EXPECT_FALSE(objDB.QuerySQL("SELECT * FROM NoteDB WHERE 1 = ?1", {"1"}).Failed());
    EXPECT_EQ(database::DataAbstract::Query_DB_Row("NoteDB"), 0);
    EXPECT_EQ(database::DataAbstract::JudgeDBEmpty("NoteDB"), 1);
    // A query on a table that is not there fails too.
    EXPECT_TRUE(objDB.QuerySQL("SELECT * FROM Missing").Failed());
  });
}

// Without the network layer no link is set: the link reads down, no kept-open
// connection is closed and a transfer gives -4, removing an archive that is
// not kept as after any failed transfer.
TEST_F(BaseTest, WithoutALinkEveryTransferFindsTheLinkDown) {
  const std::string archive = "/home/quvo/database/SampleReport/PatientSample.tar.gz";
  const std::string kept = "/home/quvo/database/SampleReport/Kept.xml";
  root_.Write(archive, "x");
  root_.Write(kept, "y");
  EXPECT_FALSE(database::DataAbstract::DataManagerUp());
  EXPECT_FALSE(database::DataAbstract::DropKeptLink());
  EXPECT_EQ(database::DataAbstract::export_trans(archive, database::IS_DATA_COMPRESSED), -4);
  EXPECT_FALSE(root_.Exists(archive));
  EXPECT_EQ(database::DataAbstract::export_trans(kept, database::IS_DATA_KEEP), -4);
  EXPECT_TRUE(root_.Exists(kept));
  int length = 3;
  EXPECT_EQ(database::DataAbstract::export_trans_HL7("MSH", length), -4);
}

// What the network layer is handed: each transfer with the reply waits in
// force, inside a raised hold that nested holds keep raised until the last
// ends.
struct LinkLog {
  static std::vector<std::string> calls;
  static bool Up() { return true; }
  static int File(const std::string& path, database::FLAG_IS_DATA_COMPRESSED flag, int wait) {
    calls.push_back("file " + path + " " + std::to_string(flag) + " " + std::to_string(wait));
    return 0;
  }
  static int Hl7(const char* message, int length, int wait, int quietMs) {
    calls.push_back("hl7 " + std::string(message, static_cast<size_t>(length)) + " " + std::to_string(wait) + " " +
                    std::to_string(quietMs));
    return -1;
  }
  static void Hold(bool raised) { calls.push_back(raised ? "raised" : "lowered"); }
  static bool DropKept() {
    calls.push_back("dropped");
    return true;
  }
};
std::vector<std::string> LinkLog::calls;

TEST_F(BaseTest, ASetLinkCarriesTheTransfersInsideTheHold) {
  InChild([] {
    database::DataAbstract::DataManagerLink link;
    link.up = LinkLog::Up;
    link.sendFile = LinkLog::File;
    link.sendHl7 = LinkLog::Hl7;
    link.hold = LinkLog::Hold;
    link.dropKept = LinkLog::DropKept;
    database::DataAbstract::SetDataManagerLink(link);
    database::DataAbstract::SetTransferWaits(7, 8);
    database::DataAbstract::SetHl7QuietWait(90);
    EXPECT_TRUE(database::DataAbstract::DataManagerUp());
    EXPECT_TRUE(database::DataAbstract::DropKeptLink());
    EXPECT_EQ(database::DataAbstract::export_trans("/a.tar.gz", database::IS_DATA_COMPRESSED), 0);
    int length = 3;
    EXPECT_EQ(database::DataAbstract::export_trans_HL7("MSH|x", length), -1);
    {
      database::DataAbstract::TransferHold outer;
      EXPECT_EQ(database::DataAbstract::export_trans("/b.xml", database::IS_DATA_KEEP), 0);
    }
    EXPECT_EQ(LinkLog::calls, (Names{"dropped", "raised", "file /a.tar.gz 1 7", "lowered", "raised", "hl7 MSH 8 90",
                                     "lowered", "raised", "raised", "file /b.xml 2 7", "lowered"}));
  });
}

}  // namespace
