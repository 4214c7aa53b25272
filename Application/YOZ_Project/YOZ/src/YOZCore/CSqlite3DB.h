// The record database connection, a query result held as texts with a row
// cursor, and a prepared statement with bound parameters. Values that come from
// outside (names, barcodes, anything typed or received) go through the bound
// parameters of CSqlite3Statement, never into SQL text.
//
// A failed read is never "no rows": the table a query returns carries the
// query's own result code (GetResult, Failed), read without another thread's
// statement in between. Writes return their SQLite code. The fault points
// "record-write" (a statement that would change the database) and
// "record-read" (a query) make the store fail with SQLITE_IOERR, as a full
// or failing flash does, in an ordinary build.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace YOZ {

class CSqlite3Table {
 public:
  CSqlite3Table();
  CSqlite3Table(char** array, int rows, int columns);
  // A result built here rather than by sqlite3_get_table: the header row and
  // rows as texts (null for SQL null), each column count wide.
  static CSqlite3Table FromTexts(const std::vector<const char*>& cells, int rows, int columns);
  // Copying hands the rows on: the source keeps its counts but reads as empty.
  CSqlite3Table(const CSqlite3Table& other);
  CSqlite3Table& operator=(const CSqlite3Table& other);
  virtual ~CSqlite3Table();

  void Finalize();
  int GetColCount() const { return _m_iCols; }
  int GetRowCount() const { return _m_iRows; }
  int GetCurRow() const { return _m_iCursor; }
  bool GoFirst();
  bool GoLast();
  bool GoNext();
  bool GoPrev();
  bool GoRow(int row);

  const char* GetValue(int column) const;
  const char* GetValue(const char* name) const;
  int GetIntValue(int column) const;
  int GetIntValue(const char* name) const;
  double GetFloatValue(int column) const;
  double GetFloatValue(const char* name) const;
  const char* GetStringValue(int column) const;
  const char* GetStringValue(const char* name) const;
  const char* GetColName(int column) const;

  // The SQLite code of the query that made this table: SQLITE_OK when it
  // ran, with rows or none; anything else when it could not be read.
  int GetResult() const { return _m_iResult; }
  bool Failed() const { return _m_iResult != 0; }
  static CSqlite3Table Failure(int code);

 private:
  int _ColumnOf(const char* name) const;

  mutable char** _m_ppResult;  // handed on by copy
  int _m_iCols;
  int _m_iRows;
  int _m_iCursor;
  bool _m_bOwnCells = false;  // built by FromTexts: freed cell by cell
  int _m_iResult = 0;
};

class CSqlite3DB {
 public:
  CSqlite3DB();
  virtual ~CSqlite3DB();
  CSqlite3DB(const CSqlite3DB&) = delete;
  CSqlite3DB& operator=(const CSqlite3DB&) = delete;

  // A logical path (resolved under the root) or ":memory:". A new database file
  // is created with mode 0600 (it holds operator accounts). The connection runs
  // in SQLite's serialized mode, with a rollback journal and full synchronous
  // writes so a committed transaction survives a power cut.
  int Open(const char* path);
  // Opens path anew in place of the file the connection has open (one
  // removed under it, a database made again there). The handle is swapped
  // under the old one's lock, so no other thread's call runs across the
  // change. The old handle is kept open until this object goes: a statement
  // or a call of another thread that took it before the swap finishes on the
  // old file instead of on freed memory. When path cannot be opened the
  // connection is left with no handle rather than on a file that is no longer
  // there.
  int Reopen(const char* path);
  void Close();
  bool IsOpen() const { return _m_pDB != nullptr; }
  // Every statement of sql in turn, up to the first that fails: 0 when all
  // ran, else the SQLite result code.
  int ExecSQL(const char* sql);
  // One statement with its outside values bound, ?1 onwards, as texts: 0 when
  // it ran to its end, else the SQLite result code.
  int ExecSQL(const char* sql, const std::vector<std::string>& values);
  // The rows of a query; a query that failed gives a table without rows
  // whose GetResult is the SQLite code.
  CSqlite3Table QuerySQL(const char* sql);
  // The same for a statement whose outside values are bound, ?1 onwards, as
  // texts. Like the plain form, a result without rows has no columns.
  CSqlite3Table QuerySQL(const char* sql, const std::vector<std::string>& values);
  bool BeginTransaction();
  bool CommitTransaction();
  bool RollbackTransaction();
  int GetLastChangesCount();
  int64_t GetLastInsertRowID();
  void Interrupt();
  int GetLastResult() const { return _m_iResult; }
  sqlite3* GetHandle() const { return _m_pDB; }
  static const char* ErrorCode(int code);

  // An identifier (table or column name) for SQL text, double-quoted, only when
  // it is one of the allowed names; "" otherwise. Identifiers cannot be bound.
  static std::string QuoteIdentifier(const std::string& name, std::initializer_list<const char*> allowed);

 protected:
  sqlite3* _m_pDB;
  int _m_iResult;

 private:
  std::vector<sqlite3*> _m_retired;  // handles replaced by Reopen
};

class CSqlite3Statement : public CSqlite3DB {
 public:
  CSqlite3Statement();
  ~CSqlite3Statement() override;

  int PreCompileSQL(const char* sql);
  bool IsPrepared() const { return _m_pDB != nullptr && _m_pStmt != nullptr; }
  int Step();
  int Bind(int index, const char* text);
  int Bind(int index, int value);
  int Bind(int index, double value);
  int Bind(int index, const char* data, int length);
  int BindNull(int index);
  int GetBindParamIndex(const char* name);
  int Bind(const char* name, const char* text);
  int Bind(const char* name, int value);
  int Bind(const char* name, double value);
  int Bind(const char* name, const char* data, int length);
  int BindNull(const char* name);
  void Finalize();
  // Copy of the single column of the first row of a query into a malloc'd
  // buffer (the caller frees it). A schema change under the statement is retried
  // a bounded number of times.
  int GetBlobData(const char* sql, char** data, int& length);

  // Reading the row that Step left ready.
  int GetColumnCount() const;
  const char* GetColumnText(int column) const;
  int GetColumnInt(int column) const;
  double GetColumnDouble(int column) const;

  // Share the connection of another object instead of opening one: the
  // statement then runs on that handle (objDB for the record stores) and never
  // closes it.
  int Attach(CSqlite3DB& db);

 private:
  template <typename F>
  int _BindByName(const char* name, F bind);

  sqlite3_stmt* _m_pStmt;
  bool _m_bShared;
};

}  // namespace YOZ

// The one record-database connection of the process.
extern YOZ::CSqlite3DB objDB;
