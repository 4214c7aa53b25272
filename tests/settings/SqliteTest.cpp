// The record-database connection on a real file: result tables, statements with
// bound values, the shared connection from two threads, durability settings.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "CSqlite3DB.h"
#include "TempRoot.h"

using YOZ::CSqlite3DB;
using YOZ::CSqlite3Statement;
using YOZ::CSqlite3Table;

namespace {

// Runs the connection, statement and result-table classes against a database file that SetUp fills
// with three rows before each test. Finished SQL text goes through ExecSQL and QuerySQL; a
// statement is first attached to a connection or opened on the file, then compiled, bound and
// stepped in that order. The wrapper's own refusals return 1, the same value as SQLITE_ERROR, and
// a step that finishes returns SQLITE_OK instead of SQLITE_DONE. The test of the shared objDB
// opens and closes it itself, as the fixture handles only db_.
class SqliteTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    root_.MakeDir("/home/quvo/data");
    ASSERT_EQ(db_.Open("/home/quvo/data/information.db"), SQLITE_OK);
    // The texts in n are picked for the number conversions: digits followed by letters, a NULL and
    // a negative number. The ids become 1 to 3, which later tests count on.
    ASSERT_EQ(db_.ExecSQL("create table t(id integer primary key, name text, value real, n text);"
                          "insert into t(name, value, n) values('a', 1.5, '12abc');"
                          "insert into t(name, value, n) values('b', 2.5, null);"
                          "insert into t(name, value, n) values('c', 3.5, '-7');"),
              SQLITE_OK);
  }
  CSqlite3DB db_;
};

TEST_F(SqliteTest, SerializedModeAndDurableJournal) {
  // 1 means SQLite was built in serialized mode, which lets several threads use one connection
  // handle.
  EXPECT_EQ(sqlite3_threadsafe(), 1);
  CSqlite3Table t = db_.QuerySQL("pragma journal_mode");
  EXPECT_STREQ(t.GetValue(0), "delete");
  t = db_.QuerySQL("pragma synchronous");
  EXPECT_STREQ(t.GetValue(0), "2");  // FULL
  struct stat st;
  ASSERT_EQ(stat(root_.Path("/home/quvo/data/information.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SqliteTest, ResultTable) {
  CSqlite3Table t = db_.QuerySQL("select name, value, n, name from t order by id");
  EXPECT_EQ(t.GetRowCount(), 3);
  EXPECT_EQ(t.GetColCount(), 4);
  EXPECT_STREQ(t.GetColName(0), "name");
  EXPECT_EQ(t.GetColName(4), nullptr);
  EXPECT_STREQ(t.GetValue("name"), "a");
  // The text "12abc" is read up to its first non-digit and gives 12.
  EXPECT_EQ(t.GetIntValue("n"), 12);
  EXPECT_DOUBLE_EQ(t.GetFloatValue(1), 1.5);
  EXPECT_EQ(t.GetValue("Name"), nullptr);  // case matters
  EXPECT_EQ(t.GetValue(-1), nullptr);
  EXPECT_TRUE(t.GoNext());
  // GetValue alone tells NULL from an empty text; the typed getters below turn it into "", 0 and
  // 0.0.
  EXPECT_EQ(t.GetValue(2), nullptr);  // SQL NULL
  EXPECT_STREQ(t.GetStringValue(2), "");
  EXPECT_EQ(t.GetIntValue(2), 0);
  EXPECT_DOUBLE_EQ(t.GetFloatValue(2), 0.0);
  EXPECT_TRUE(t.GoNext());
  // A move beyond either end returns false and leaves the cursor where it was, here on row 2 of
  // rows 0 to 2.
  EXPECT_FALSE(t.GoNext());
  EXPECT_EQ(t.GetCurRow(), 2);
  EXPECT_FALSE(t.GoRow(3));
  EXPECT_EQ(t.GetCurRow(), 2);
  EXPECT_TRUE(t.GoRow(0));
  EXPECT_FALSE(t.GoPrev());
  EXPECT_TRUE(t.GoLast());
  EXPECT_EQ(t.GetIntValue(2), -7);

  // Two columns of one name: the first wins.
  CSqlite3Table dup = db_.QuerySQL("select name as x, value as x from t where id = 2");
  EXPECT_STREQ(dup.GetValue("x"), "b");

  CSqlite3Table none = db_.QuerySQL("select * from t where id = 99");
  // Without rows there are no column names either, so the columns cannot be learned from such a
  // table. GoLast still returns true and stays on row 0.
  EXPECT_EQ(none.GetRowCount(), 0);
  EXPECT_EQ(none.GetColCount(), 0);
  EXPECT_EQ(none.GetColName(0), nullptr);
  EXPECT_TRUE(none.GoLast());
  EXPECT_EQ(none.GetCurRow(), 0);

  CSqlite3Table bad = db_.QuerySQL("select * from nowhere");
  // A failed query also hands back a table without rows; the connection's last result is what
  // tells the two apart.
  EXPECT_EQ(db_.GetLastResult(), SQLITE_ERROR);
  EXPECT_EQ(bad.GetRowCount(), 0);
}

TEST_F(SqliteTest, CopyHandsTheRowsOn) {
  CSqlite3Table a = db_.QuerySQL("select name from t order by id");
  // Copying moves the rows: the source then gives null values but still reports its count of 3, so
  // the count does not show that rows can be read.
  CSqlite3Table b(a);
  EXPECT_EQ(a.GetValue(0), nullptr);
  EXPECT_EQ(a.GetRowCount(), 3);
  EXPECT_STREQ(b.GetValue(0), "a");
  CSqlite3Table c;
  c = b;
  EXPECT_EQ(b.GetValue(0), nullptr);
  EXPECT_STREQ(c.GetValue(0), "a");
  c = db_.QuerySQL("select name from t where id = 3");
  EXPECT_STREQ(c.GetValue(0), "c");
}

TEST_F(SqliteTest, ClosedConnectionRefuses) {
  CSqlite3DB closed;
  EXPECT_FALSE(closed.IsOpen());
  CSqlite3Table t = closed.QuerySQL("select 1");
  EXPECT_EQ(t.GetRowCount(), 0);
  EXPECT_EQ(t.GetColCount(), 0);
  EXPECT_EQ(t.GetValue(0), nullptr);
  EXPECT_STREQ(t.GetStringValue(0), "");
  EXPECT_EQ(closed.ExecSQL("select 1"), 1);
  EXPECT_FALSE(closed.BeginTransaction());
  EXPECT_EQ(closed.GetLastChangesCount(), 0);
  EXPECT_EQ(db_.ExecSQL(nullptr), 1);
  CSqlite3DB other;
  ASSERT_EQ(other.Open(":memory:"), SQLITE_OK);
  // The refused open still ends the earlier connection, so the object is closed afterwards.
  EXPECT_EQ(other.Open(nullptr), 1);
  EXPECT_FALSE(other.IsOpen());
}

TEST_F(SqliteTest, TransactionsAndCounts) {
  EXPECT_TRUE(db_.BeginTransaction());
  EXPECT_EQ(db_.ExecSQL("update t set value = 0"), SQLITE_OK);
  EXPECT_EQ(db_.GetLastChangesCount(), 3);
  EXPECT_TRUE(db_.RollbackTransaction());
  // The rollback brings back 1.5, although the update had already counted three changed rows.
  EXPECT_EQ(db_.QuerySQL("select value from t where id = 1").GetFloatValue(0), 1.5);
  EXPECT_TRUE(db_.BeginTransaction());
  EXPECT_EQ(db_.ExecSQL("insert into t(name) values('d')"), SQLITE_OK);
  EXPECT_EQ(db_.GetLastInsertRowID(), 4);
  EXPECT_TRUE(db_.CommitTransaction());
  // The transaction ended with the first commit, so a second one has nothing to commit and fails.
  EXPECT_FALSE(db_.CommitTransaction());
}

TEST_F(SqliteTest, ErrorCodeNames) {
  // The named codes run up to 25 and go on at 100 and 101. 266 is an extended SQLite code, 10 +
  // 256, and is not reduced to its base code.
  struct Case {
    int code;
    const char* name;
  } cases[] = {{0, "SQLITE_OK"},     {1, "SQLITE_ERROR"},  {17, "SQLITE_SCHEMA"},   {25, "SQLITE_RANGE"},
               {26, "UNKNOWN_ERROR"}, {100, "SQLITE_ROW"}, {101, "SQLITE_DONE"},    {-1, "UNKNOWN_ERROR"},
               {266, "UNKNOWN_ERROR"}};
  for (const Case& c : cases) EXPECT_STREQ(CSqlite3DB::ErrorCode(c.code), c.name) << c.code;
}

TEST_F(SqliteTest, BoundValuesStayData) {
  CSqlite3Statement st;
  ASSERT_EQ(st.Attach(db_), SQLITE_OK);
  // The named parameter comes first and takes index 1, so ?2 is the second value.
  ASSERT_EQ(st.PreCompileSQL("insert into t(name, value) values(:name, ?2)"), SQLITE_OK);
  const char* hostile = "O'Brien\"); DROP TABLE t; --";
  EXPECT_EQ(st.Bind(":name", hostile), SQLITE_OK);
  EXPECT_EQ(st.Bind(2, 9.25), SQLITE_OK);
  EXPECT_EQ(st.Step(), SQLITE_OK);  // done, and reset at once
  EXPECT_EQ(st.Bind(":name", "x'; DROP TABLE x"), SQLITE_OK);
  EXPECT_EQ(st.Step(), SQLITE_OK);
  // SQLite counts parameters from 1, so 0 means no such name, and binding to it is refused.
  EXPECT_EQ(st.GetBindParamIndex(":nope"), 0);
  EXPECT_EQ(st.Bind(":nope", 1), 1);
  st.Finalize();
  CSqlite3Table t = db_.QuerySQL("select name, value from t where id >= 4 order by id");
  ASSERT_EQ(t.GetRowCount(), 2);
  EXPECT_STREQ(t.GetValue(0), hostile);
  EXPECT_DOUBLE_EQ(t.GetFloatValue(1), 9.25);
  EXPECT_TRUE(t.GoNext());
  EXPECT_STREQ(t.GetValue(0), "x'; DROP TABLE x");
  // Three rows from SetUp and two inserted here: the table survived the SQL inside the bound
  // texts.
  EXPECT_EQ(db_.QuerySQL("select count(*) from t").GetIntValue(0), 5);

  // A table name cannot be bound as a value, so it must match the given list exactly; any other
  // name gives an empty string.
  EXPECT_EQ(CSqlite3DB::QuoteIdentifier("t", {"t", "u"}), "\"t\"");
  EXPECT_EQ(CSqlite3DB::QuoteIdentifier("t; drop table t", {"t", "u"}), "");
}

// A connection reopened on a database made again at its name (the clearing's
// road): new calls reach the new file, and a statement that took the handle
// before the swap finishes on the old one instead of on a freed handle.
TEST_F(SqliteTest, AReopenLeavesAStatementOfTheOldHandleWorking) {
  CSqlite3Statement before;
  ASSERT_EQ(before.Attach(db_), SQLITE_OK);
  ASSERT_EQ(::unlink((root_.Path("/home/quvo/data/information.db")).c_str()), 0);
  ASSERT_EQ(db_.Reopen("/home/quvo/data/information.db"), SQLITE_OK);
  EXPECT_EQ(db_.QuerySQL("select count(*) from sqlite_master").GetIntValue(0), 0);
  // The statement is compiled only after the swap, yet it counts the three old rows: Attach fixed
  // the handle. The unlinked file stays readable while a handle holds it open.
  ASSERT_EQ(before.PreCompileSQL("select count(*) from t"), SQLITE_OK);
  EXPECT_EQ(before.Step(), SQLITE_ROW);
  EXPECT_EQ(before.GetColumnInt(0), 3);
  before.Finalize();
  // A path that cannot be opened leaves no handle, not the old file's.
  EXPECT_NE(db_.Reopen("/home/quvo/no-such-folder/information.db"), SQLITE_OK);
  EXPECT_FALSE(db_.IsOpen());
}

TEST_F(SqliteTest, StatementStepsAgainAfterDone) {
  CSqlite3Statement st;
  EXPECT_EQ(st.Step(), 1);
  EXPECT_EQ(st.Bind(1, 1), 1);
  // Open gives the statement a connection by path, without a CSqlite3DB to attach to.
  ASSERT_EQ(st.Open("/home/quvo/data/information.db"), SQLITE_OK);
  ASSERT_EQ(st.PreCompileSQL("select name from t where id <= ? order by id"), SQLITE_OK);
  ASSERT_EQ(st.Bind(1, 2), SQLITE_OK);
  // The second pass binds nothing again: the value 2 outlives the reset, so rows a and b come once
  // more.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(st.Step(), SQLITE_ROW);
    EXPECT_STREQ(st.GetColumnText(0), "a");
    EXPECT_EQ(st.Step(), SQLITE_ROW);
    EXPECT_EQ(st.Step(), SQLITE_OK);  // not 101: it was reset
  }
}

TEST_F(SqliteTest, BlobData) {
  ASSERT_EQ(db_.ExecSQL("create table b(k integer, v blob)"), SQLITE_OK);
  CSqlite3Statement ins;
  ASSERT_EQ(ins.Attach(db_), SQLITE_OK);
  ASSERT_EQ(ins.PreCompileSQL("insert into b values(1, ?)"), SQLITE_OK);
  // The zero in the middle shows that the passed length counts; taken as a C string the data would
  // end after one byte.
  const char bytes[] = {'a', 0, 'b', '\xff'};
  ASSERT_EQ(ins.Bind(1, bytes, 4), SQLITE_OK);
  ASSERT_EQ(ins.Step(), SQLITE_OK);

  CSqlite3Statement st;
  ASSERT_EQ(st.Attach(db_), SQLITE_OK);
  char* data = nullptr;
  int length = -1;
  EXPECT_EQ(st.GetBlobData("select v from b where k = 1", &data, length), SQLITE_OK);
  ASSERT_EQ(length, 4);
  EXPECT_EQ(memcmp(data, bytes, 4), 0);
  // The buffer belongs to the caller, who releases it with free.
  free(data);
  // No row is not an error: the result is SQLITE_OK with a null pointer and length 0, so the
  // caller must look at the pointer too.
  EXPECT_EQ(st.GetBlobData("select v from b where k = 2", &data, length), SQLITE_OK);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, 0);
  // The query must yield exactly one column; two are refused and the pointer is null.
  EXPECT_EQ(st.GetBlobData("select k, v from b", &data, length), 1);
  EXPECT_EQ(data, nullptr);
  EXPECT_NE(st.GetBlobData("select from", &data, length), SQLITE_OK);
}

TEST_F(SqliteTest, TwoThreadsThroughTheSharedConnectionLoseNoRow) {
  ASSERT_EQ(objDB.Open("/home/quvo/data/information.db"), SQLITE_OK);
  ASSERT_EQ(objDB.ExecSQL("create table r(thread integer, n integer)"), SQLITE_OK);
  const int kRows = 150;
  auto insert = [](int thread) {
    for (int i = 0; i < kRows; ++i) {
      CSqlite3Statement st;
      if (st.Attach(objDB) != SQLITE_OK) return;
      // Failures inside the threads are not asserted here; they show up as missing rows in the
      // count below.
      if (st.PreCompileSQL("insert into r values(?, ?)") != SQLITE_OK) continue;
      st.Bind(1, thread);
      st.Bind(2, i);
      st.Step();
    }
  };
  std::thread a(insert, 1), b(insert, 2);
  a.join();
  b.join();
  // The plain count finds lost rows and the distinct one finds doubled ones; both must be 150 for
  // each thread.
  CSqlite3Table t = objDB.QuerySQL("select thread, count(*), count(distinct n) from r group by thread order by thread");
  ASSERT_EQ(t.GetRowCount(), 2);
  EXPECT_EQ(t.GetIntValue(1), kRows);
  EXPECT_EQ(t.GetIntValue(2), kRows);
  t.GoNext();
  EXPECT_EQ(t.GetIntValue(1), kRows);
  objDB.Close();
  EXPECT_FALSE(objDB.IsOpen());
}

// Another process reading the file while the program writes: the write waits
// for the reader instead of failing. The reader lets go only once it sees the
// writer asking for the file (its pending lock), so the two always meet.
TEST_F(SqliteTest, AWriteWaitsForAnotherReaderOfTheFile) {
  const std::string file = root_.Path("/home/quvo/data/information.db");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(ready[0]);
    // The child opens a connection of its own, because SQLite handles must not be carried across a
    // fork. It leaves by _exit, with a different code for each failed step, so that none of the
    // test program's cleanup runs twice.
    sqlite3* reader = nullptr;
    if (sqlite3_open_v2(file.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) ::_exit(2);
    // BEGIN alone takes no lock; the SELECT takes the shared one, which is then held until COMMIT.
    if (sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM t;", nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(3);
    if (::write(ready[1], "r", 1) != 1) ::_exit(4);
    // This descriptor stays open until the child exits: closing it would drop all of the process's
    // POSIX locks on the file, the reader's shared lock included.
    const int fd = ::open(file.c_str(), O_RDONLY);
    for (int i = 0; i < 20000; ++i) {
      // F_GETLK overwrites the struct with the lock that stands in the way, or with F_UNLCK if
      // there is none, so it is filled anew each round. The loop gives up after about 20 seconds.
      struct flock pending {};
      pending.l_type = F_WRLCK;
      pending.l_whence = SEEK_SET;
      pending.l_start = 0x40000000;  // the file's pending-lock byte
      pending.l_len = 1;
      if (::fcntl(fd, F_GETLK, &pending) == 0 && pending.l_type == F_WRLCK) break;
      ::usleep(1000);
    }
    sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    ::_exit(0);
  }
  ::close(ready[1]);
  char c = 0;
  // Waits until the reader holds its lock. The parent has closed its own write end, so a child
  // that dies early makes this return 0 instead of hanging.
  ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the reader did not start";
  ::close(ready[0]);
  EXPECT_EQ(db_.ExecSQL("create table u(x text)"), SQLITE_OK);
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  // count(*) yields one row even for an empty table, so one row here means that table u exists.
  EXPECT_EQ(db_.QuerySQL("select count(*) from u").GetRowCount(), 1);
}

}  // namespace
