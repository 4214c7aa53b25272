/*
 * Wraps SQLite connections, prepared statements and result tables so that threads can share a
 * connection while another replaces it. A process-wide map under a mutex counts the holders of
 * each handle: a call holds it through Held, a statement from Attach until _Detach, and a handle
 * given up by Close or Reopen is closed when its last hold ends. A statement is attached,
 * compiled, bound, stepped and finalized, in that order. Queries return a CSqlite3Table, which
 * owns its cells and carries the error code of a failed query. Named fault points can make record
 * reads and writes fail on purpose.
 */
#include "CSqlite3DB.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "HostFault.h"
#include "HostPath.h"

YOZ::CSqlite3DB objDB;

namespace YOZ {

namespace {
// Several threads share one connection: the library must serialise them itself.
const bool kSerialized = [] {
  // 1 is SQLite's serialized mode; in its other modes the callers would have to lock a shared
  // connection themselves.
  int mode = sqlite3_threadsafe();
  assert(mode == 1 && "SQLite must be built in serialized threading mode");
  return mode == 1;
}();

const int kSchemaRetries = 8;

// Who holds each handle that is held or was retired: a handle replaced (or
// closed) while held is closed by the last holder that lets it go. Kept for
// the whole process (the connection objects are global).
struct HandleUse {
  // The entry is erased when this falls to 0, so an entry in the map means that the handle is
  // held.
  int holders = 0;
  bool retired = false;
};
std::mutex& UseLock() {
  static std::mutex m;
  return m;
}
std::unordered_map<sqlite3*, HandleUse>& Uses() {
  static auto* uses = new std::unordered_map<sqlite3*, HandleUse>;
  return *uses;
}

// Takes db out of its owner's hands: closed now when no one holds it, else
// by its last holder (a handle has an entry only while it is held).
void Retire(sqlite3* db) {
  if (db == nullptr) return;
  {
    // The lock covers only the map lookup; the close below runs after it is released, so other
    // threads taking or ending holds do not wait for SQLite.
    std::lock_guard<std::mutex> g(UseLock());
    auto it = Uses().find(db);
    if (it != Uses().end()) {
      it->second.retired = true;
      return;
    }
  }
  // A statement of a caller that took the raw handle makes it wait for
  // that statement's end instead of failing.
  sqlite3_close_v2(db);
}

// The owner's handle, held; null when it has none.
class Held {
 public:
  // The hold lasts for the scope, so a Close or Reopen on another thread cannot free the handle in
  // the middle of a call.
  explicit Held(const CSqlite3DB& db) : _db(db.HoldHandle()) {}
  ~Held() { CSqlite3DB::ReleaseHandle(_db); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  sqlite3* get() const { return _db; }

 private:
  sqlite3* _db;
};

// The store's fault points: a prepared statement that would write hits
// "record-write", one that only reads hits "record-read". Transaction control
// reads as read-only and returns no columns: it hits neither, so a rollback
// after an injected failure still runs.
bool FaultHit(sqlite3_stmt* stmt) {
  if (stmt == nullptr) return false;
  if (!sqlite3_stmt_readonly(stmt)) return host::fault::Hit("record-write");
  if (sqlite3_column_count(stmt) > 0) return host::fault::Hit("record-read");
  return false;
}
}  // namespace

// ---------------------------------------------------------------- table

CSqlite3Table::CSqlite3Table() : _m_ppResult(nullptr), _m_iCols(0), _m_iRows(0), _m_iCursor(0) {}

// Takes over the array. It has (rows + 1) * columns cells, because the column names form the first
// row and rows does not count them.
CSqlite3Table::CSqlite3Table(char** array, int rows, int columns)
    : _m_ppResult(array), _m_iCols(columns), _m_iRows(rows), _m_iCursor(0) {}

// Builds a table from copies of the cells, given row by row with the column names first: 2 rows of
// 3 columns need (2 + 1) * 3 = 9 cells. A count that does not match gives an empty table. A null
// cell stays null and stands for SQL NULL.
CSqlite3Table CSqlite3Table::FromTexts(const std::vector<const char*>& cells, int rows, int columns) {
  const size_t n = static_cast<size_t>(rows + 1) * static_cast<size_t>(columns);
  if (columns <= 0 || rows < 0 || cells.size() != n) return CSqlite3Table();
  char** array = static_cast<char**>(std::calloc(n + 1, sizeof(char*)));
  if (array == nullptr) return CSqlite3Table();
  for (size_t i = 0; i < n; ++i) array[i] = cells[i] ? strdup(cells[i]) : nullptr;
  CSqlite3Table t(array, rows, columns);
  // Tells Finalize to free each cell itself, as this array did not come from sqlite3_get_table.
  t._m_bOwnCells = true;
  return t;
}

// An SQLITE_OK passed in is turned into SQLITE_ERROR, so a failed table cannot be taken for a good
// one.
CSqlite3Table CSqlite3Table::Failure(int code) {
  CSqlite3Table t;
  t._m_iResult = code != SQLITE_OK ? code : SQLITE_ERROR;
  return t;
}

// Copying moves the cells: the source loses its array and its GetValue then returns null. This
// keeps a single owner, so the array is freed once.
CSqlite3Table::CSqlite3Table(const CSqlite3Table& other)
    : _m_ppResult(other._m_ppResult), _m_iCols(other._m_iCols), _m_iRows(other._m_iRows),
      _m_iCursor(other._m_iCursor), _m_bOwnCells(other._m_bOwnCells), _m_iResult(other._m_iResult) {
  other._m_ppResult = nullptr;
}

CSqlite3Table& CSqlite3Table::operator=(const CSqlite3Table& other) {
  // Without this test a self-assignment would free the cells and lose them.
  if (this == &other) return *this;
  // Has to come before the counts are overwritten, since Finalize works out from them how many
  // cells to free.
  Finalize();
  _m_ppResult = other._m_ppResult;
  _m_iCols = other._m_iCols;
  _m_iRows = other._m_iRows;
  _m_iCursor = other._m_iCursor;
  _m_bOwnCells = other._m_bOwnCells;
  _m_iResult = other._m_iResult;
  other._m_ppResult = nullptr;
  return *this;
}

CSqlite3Table::~CSqlite3Table() { Finalize(); }

// Frees the cells the way they were allocated. It may be called repeatedly, as the pointer is
// cleared; the row and column counts keep their values.
void CSqlite3Table::Finalize() {
  if (_m_ppResult != nullptr) {
    if (_m_bOwnCells) {
      const size_t n = static_cast<size_t>(_m_iRows + 1) * static_cast<size_t>(_m_iCols);
      for (size_t i = 0; i < n; ++i) std::free(_m_ppResult[i]);
      std::free(_m_ppResult);
    } else {
      sqlite3_free_table(_m_ppResult);
    }
    _m_ppResult = nullptr;
  }
}

// True even for a table without rows; GetValue then returns null, because cursor 0 is not below a
// row count of 0.
bool CSqlite3Table::GoFirst() {
  _m_iCursor = 0;
  return true;
}

bool CSqlite3Table::GoLast() {
  _m_iCursor = _m_iRows > 0 ? _m_iRows - 1 : 0;
  return true;
}

// At the last row it returns false and stays there, so the row can still be read after a loop has
// ended.
bool CSqlite3Table::GoNext() {
  if (_m_iCursor + 1 < _m_iRows) {
    ++_m_iCursor;
    return true;
  }
  return false;
}

bool CSqlite3Table::GoPrev() {
  if (_m_iCursor > 0) {
    --_m_iCursor;
    return true;
  }
  return false;
}

bool CSqlite3Table::GoRow(int row) {
  if (row < 0 || row >= _m_iRows) return false;
  _m_iCursor = row;
  return true;
}

// The pointer belongs to the table and is valid only while the table keeps its cells. Null means
// an SQL NULL, a bad column or no current row.
const char* CSqlite3Table::GetValue(int column) const {
  if (_m_ppResult == nullptr || column < 0 || column >= _m_iCols || _m_iCursor >= _m_iRows) return nullptr;
  // The + 1 steps over the row of column names: cursor 1, 3 columns and column 2 give (1 + 1) * 3
  // + 2 = 8.
  return _m_ppResult[(_m_iCursor + 1) * _m_iCols + column];
}

// Compares names exactly, including case; of repeated names the first column wins.
int CSqlite3Table::_ColumnOf(const char* name) const {
  if (name == nullptr || _m_ppResult == nullptr || _m_iCols <= 0) return -1;
  for (int c = 0; c < _m_iCols; ++c)
    if (_m_ppResult[c] != nullptr && strcmp(_m_ppResult[c], name) == 0) return c;
  return -1;
}

const char* CSqlite3Table::GetValue(const char* name) const {
  int c = _ColumnOf(name);
  return c < 0 ? nullptr : GetValue(c);
}

// NULL, a missing column and text without a leading number all give 0, so 0 alone does not prove a
// stored zero. The text "12abc" gives 12.
int CSqlite3Table::GetIntValue(int column) const {
  const char* v = GetValue(column);
  return v ? atoi(v) : 0;
}

int CSqlite3Table::GetIntValue(const char* name) const {
  const char* v = GetValue(name);
  return v ? atoi(v) : 0;
}

double CSqlite3Table::GetFloatValue(int column) const {
  const char* v = GetValue(column);
  return v ? atof(v) : 0.0;
}

double CSqlite3Table::GetFloatValue(const char* name) const {
  const char* v = GetValue(name);
  return v ? atof(v) : 0.0;
}

// Turns NULL and a missing column into empty text, so the result can be used without a null test.
const char* CSqlite3Table::GetStringValue(int column) const {
  const char* v = GetValue(column);
  return v ? v : "";
}

const char* CSqlite3Table::GetStringValue(const char* name) const {
  const char* v = GetValue(name);
  return v ? v : "";
}

const char* CSqlite3Table::GetColName(int column) const {
  if (_m_ppResult == nullptr || column < 0 || column >= _m_iCols) return nullptr;
  return _m_ppResult[column];
}

// ---------------------------------------------------------------- connection

CSqlite3DB::CSqlite3DB() : _m_pDB(nullptr), _m_iResult(0) { (void)kSerialized; }

CSqlite3DB::~CSqlite3DB() { Close(); }

// The pointer is read and counted under one lock, so the handle cannot be retired between the two
// steps. Each non-null result needs one ReleaseHandle.
sqlite3* CSqlite3DB::HoldHandle() const {
  std::lock_guard<std::mutex> g(UseLock());
  if (_m_pDB != nullptr) ++Uses()[_m_pDB].holders;
  return _m_pDB;
}

// Ends one hold. Only the last holder goes past the count test, and it closes the handle only if
// the owner has given it up meanwhile.
void CSqlite3DB::ReleaseHandle(sqlite3* db) {
  if (db == nullptr) return;
  {
    std::lock_guard<std::mutex> g(UseLock());
    auto it = Uses().find(db);
    if (it == Uses().end() || --it->second.holders > 0) return;
    const bool retired = it->second.retired;
    // Erased before the close, because SQLite may later give a new connection the same address,
    // which must not meet an old entry.
    Uses().erase(it);
    if (!retired) return;
  }
  sqlite3_close_v2(db);
}

bool CSqlite3DB::_Retired(sqlite3* db) {
  std::lock_guard<std::mutex> g(UseLock());
  auto it = Uses().find(db);
  return it != Uses().end() && it->second.retired;
}

// Counts the handles that their owners have given up but that someone still holds; it falls back
// to 0 as those holds end.
int CSqlite3DB::RetiredHandles() {
  std::lock_guard<std::mutex> g(UseLock());
  int n = 0;
  for (const auto& u : Uses())
    if (u.second.retired) ++n;
  return n;
}

// Lets go of the former connection first, so a failed opening does not leave the old one in use.
int CSqlite3DB::Open(const char* path) {
  Close();
  if (path == nullptr) {
    _m_iResult = SQLITE_ERROR;
    return _m_iResult;
  }
  std::string file = path;
  // An empty path, ":memory:" and "file:" names go to SQLite unchanged; anything else is resolved
  // as a path on disk.
  bool onDisk = !file.empty() && file != ":memory:" && file.compare(0, 5, "file:") != 0;
  if (onDisk) {
    if (!host::ResolveChecked(file, &file) || file.empty()) {
      _m_iResult = SQLITE_CANTOPEN;
      return _m_iResult;
    }
    // Create a missing file owner-only before SQLite does (its journal takes
    // the same mode).
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) ::close(fd);
  }
  // FULLMUTEX gives the connection a mutex of its own, which ExecSQL and Reopen take to keep other
  // threads out.
  _m_iResult = sqlite3_open_v2(file.c_str(), &_m_pDB, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                               nullptr);
  if (_m_iResult == SQLITE_OK && onDisk) {
    sqlite3_exec(_m_pDB, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    // Another reader of the file (a person or tool looking at the records)
    // holds it for a moment: a write waits for it instead of failing, which
    // would lose a record or leave a table unmade.
    sqlite3_busy_timeout(_m_pDB, 5000);
  }
  return _m_iResult;
}

// Opens the new connection aside and then swaps it in, so other threads see the old handle or the
// new one. If the opening fails, the old handle is let go all the same and this object has none.
int CSqlite3DB::Reopen(const char* path) {
  CSqlite3DB fresh;  // closes what it opened unless it is taken
  const int rc = fresh.Open(path);
  sqlite3* next = nullptr;
  // Taking the handle out of fresh keeps its destructor from closing it.
  if (rc == SQLITE_OK) std::swap(next, fresh._m_pDB);
  sqlite3* old = _m_pDB;
  sqlite3_mutex* lock = old != nullptr ? sqlite3_db_mutex(old) : nullptr;
  // Waits for a running ExecSQL list to finish before the swap. The connection's mutex is taken
  // before UseLock; taking them the other way round elsewhere could deadlock.
  if (lock != nullptr) sqlite3_mutex_enter(lock);
  {
    std::lock_guard<std::mutex> g(UseLock());
    _m_pDB = next;
  }
  _m_iResult = rc;
  if (lock != nullptr) sqlite3_mutex_leave(lock);
  // Comes after the mutex is left, because closing the connection also frees that mutex.
  Retire(old);
  return rc;
}

void CSqlite3DB::Close() {
  if (_m_pDB == nullptr) return;
  {
    std::lock_guard<std::mutex> g(UseLock());
    auto it = Uses().find(_m_pDB);
    if (it != Uses().end() && it->second.holders > 0) {
      // Held (a statement attached): its last holder closes it.
      it->second.retired = true;
      _m_pDB = nullptr;
      return;
    }
  }
  // sqlite3_close refuses while a statement is still open on the handle; the pointer is then kept,
  // and Attach tests for that.
  if (sqlite3_close(_m_pDB) == SQLITE_OK) _m_pDB = nullptr;
}

// Runs the statements of the text in order and stops at the first failure. Those already run stay
// in effect unless a transaction around them is rolled back.
int CSqlite3DB::ExecSQL(const char* sql) {
  const Held db(*this);
  if (db.get() == nullptr || sql == nullptr) {
    _m_iResult = SQLITE_ERROR;
    return _m_iResult;
  }
  // Statement by statement, as sqlite3_exec runs them, so that each one
  // meets the store's fault points.
  sqlite3_mutex* lock = sqlite3_db_mutex(db.get());
  // Held over the whole list, so no other thread's statement on this connection gets in between.
  // The mutex is recursive, so the SQLite calls below can take it again.
  sqlite3_mutex_enter(lock);
  int rc = SQLITE_OK;
  const char* next = sql;
  while (rc == SQLITE_OK && next != nullptr && *next != '\0') {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    rc = sqlite3_prepare_v2(db.get(), next, -1, &stmt, &tail);
    // SQLite compiles one statement at a time and sets tail to the text after it, where the next
    // round goes on.
    next = tail;
    if (rc != SQLITE_OK || stmt == nullptr) {
      if (stmt) sqlite3_finalize(stmt);
      break;  // a failure, or only blanks or a comment left
    }
    if (FaultHit(stmt)) {
      rc = SQLITE_IOERR;
    } else {
      // Rows are stepped over and dropped; a select in the list runs but returns nothing.
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      }
      rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_finalize(stmt);
  }
  _m_iResult = rc;
  sqlite3_mutex_leave(lock);
  return rc;
}

CSqlite3Table CSqlite3DB::QuerySQL(const char* sql) {
  const Held db(*this);
  if (db.get() == nullptr || sql == nullptr) {
    _m_iResult = SQLITE_ERROR;
    return CSqlite3Table::Failure(_m_iResult);
  }
  if (host::fault::Hit("record-read")) {
    _m_iResult = SQLITE_IOERR;
    return CSqlite3Table::Failure(_m_iResult);
  }
  char** array = nullptr;
  char* message = nullptr;
  int rows = 0, columns = 0;
  // On success the array passes to the returned table, which frees it later.
  const int rc = sqlite3_get_table(db.get(), sql, &array, &rows, &columns, &message);
  _m_iResult = rc;
  // Only the code is kept. Freeing a null message does nothing.
  sqlite3_free(message);
  if (rc != SQLITE_OK) {
    if (array) sqlite3_free_table(array);
    return CSqlite3Table::Failure(rc);
  }
  return CSqlite3Table(array, rows, columns);
}

// Runs a single statement with the values bound as text; anything after the first statement in sql
// is not run.
int CSqlite3DB::ExecSQL(const char* sql, const std::vector<std::string>& values) {
  const Held db(*this);
  if (db.get() == nullptr || sql == nullptr) {
    _m_iResult = SQLITE_ERROR;
    return _m_iResult;
  }
  sqlite3_stmt* stmt = nullptr;
  _m_iResult = sqlite3_prepare_v2(db.get(), sql, -1, &stmt, nullptr);
  if (_m_iResult != SQLITE_OK || stmt == nullptr) {
    if (stmt) sqlite3_finalize(stmt);
    // Blank text or a lone comment compiles to no statement without an error; here that counts as
    // a failure, while the list form simply ends.
    if (_m_iResult == SQLITE_OK) _m_iResult = SQLITE_ERROR;
    return _m_iResult;
  }
  for (size_t i = 0; i < values.size(); ++i) {
    // Parameters count from 1, so values[0] fills the first one. The length is passed, so text
    // holding a NUL byte is bound whole.
    sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i].data(), static_cast<int>(values[i].size()),
                      SQLITE_TRANSIENT);
  }
  int rc;
  if (FaultHit(stmt)) {
    rc = SQLITE_IOERR;
  } else {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
  }
  sqlite3_finalize(stmt);
  _m_iResult = rc == SQLITE_DONE ? SQLITE_OK : rc;
  return _m_iResult;
}

// Collects the rows itself, as sqlite3_get_table takes no bound values, and builds the same
// layout: names first, then the cells row by row.
CSqlite3Table CSqlite3DB::QuerySQL(const char* sql, const std::vector<std::string>& values) {
  const Held db(*this);
  if (db.get() == nullptr || sql == nullptr) {
    _m_iResult = SQLITE_ERROR;
    return CSqlite3Table::Failure(_m_iResult);
  }
  if (host::fault::Hit("record-read")) {
    _m_iResult = SQLITE_IOERR;
    return CSqlite3Table::Failure(_m_iResult);
  }
  sqlite3_stmt* stmt = nullptr;
  _m_iResult = sqlite3_prepare_v2(db.get(), sql, -1, &stmt, nullptr);
  if (_m_iResult != SQLITE_OK || stmt == nullptr) {
    if (stmt) sqlite3_finalize(stmt);
    if (_m_iResult == SQLITE_OK) _m_iResult = SQLITE_ERROR;
    return CSqlite3Table::Failure(_m_iResult);
  }
  for (size_t i = 0; i < values.size(); ++i) {
    sqlite3_bind_text(stmt, static_cast<int>(i + 1), values[i].data(), static_cast<int>(values[i].size()),
                      SQLITE_TRANSIENT);
  }
  const int columns = sqlite3_column_count(stmt);
  std::vector<std::string> texts;
  // Runs alongside texts and keeps an SQL NULL apart from empty text, which look the same there.
  std::vector<bool> nulls;
  for (int c = 0; c < columns; ++c) {
    const char* name = sqlite3_column_name(stmt, c);
    texts.push_back(name ? name : "");
    nulls.push_back(false);
  }
  int rows = 0;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      const unsigned char* v = sqlite3_column_text(stmt, c);
      // Copied at once, because SQLite's pointer is valid only until the next step.
      texts.push_back(v ? reinterpret_cast<const char*>(v) : "");
      nulls.push_back(v == nullptr);
    }
    ++rows;
  }
  sqlite3_finalize(stmt);
  _m_iResult = rc == SQLITE_DONE ? SQLITE_OK : rc;
  if (_m_iResult != SQLITE_OK) return CSqlite3Table::Failure(_m_iResult);
  // As sqlite3_get_table: no rows, no columns.
  if (columns == 0 || rows == 0) return CSqlite3Table();
  std::vector<const char*> cells;
  // Pointers are taken only now that texts has stopped growing; a growing vector moves its strings
  // and would leave them dangling.
  for (size_t i = 0; i < texts.size(); ++i) cells.push_back(nulls[i] ? nullptr : texts[i].c_str());
  return CSqlite3Table::FromTexts(cells, rows, columns);
}

// A transaction belongs to the connection, so statements that other threads run on it before the
// end are part of it too. SQLite does not nest transactions: a second begin fails.
bool CSqlite3DB::BeginTransaction() {
  if (_m_pDB == nullptr) {
    _m_iResult = SQLITE_ERROR;
    return false;
  }
  return ExecSQL("begin transaction") == SQLITE_OK;
}

bool CSqlite3DB::CommitTransaction() {
  if (_m_pDB == nullptr) {
    _m_iResult = SQLITE_ERROR;
    return false;
  }
  return ExecSQL("commit transaction") == SQLITE_OK;
}

// Returns false also when no transaction is active, since SQLite reports that as an error.
bool CSqlite3DB::RollbackTransaction() {
  if (_m_pDB == nullptr) {
    _m_iResult = SQLITE_ERROR;
    return false;
  }
  return ExecSQL("rollback transaction") == SQLITE_OK;
}

// The count is kept per connection, so a write by another thread before this call replaces it. 0
// also means that no connection is open.
int CSqlite3DB::GetLastChangesCount() {
  const Held db(*this);
  return db.get() ? sqlite3_changes(db.get()) : 0;
}

// Also kept per connection: read it before another insert runs on the same handle.
int64_t CSqlite3DB::GetLastInsertRowID() {
  const Held db(*this);
  return db.get() ? sqlite3_last_insert_rowid(db.get()) : 0;
}

// Meant to be called while another thread runs a statement, which then ends with SQLITE_INTERRUPT.
// The hold keeps the handle open during the call.
void CSqlite3DB::Interrupt() {
  const Held db(*this);
  if (db.get()) sqlite3_interrupt(db.get());
}

const char* CSqlite3DB::ErrorCode(int code) {
  static const char* const kNames[] = {
      "SQLITE_OK",       "SQLITE_ERROR",    "SQLITE_INTERNAL", "SQLITE_PERM",     "SQLITE_ABORT",
      "SQLITE_BUSY",     "SQLITE_LOCKED",   "SQLITE_NOMEM",    "SQLITE_READONLY", "SQLITE_INTERRUPT",
      "SQLITE_IOERR",    "SQLITE_CORRUPT",  "SQLITE_NOTFOUND", "SQLITE_FULL",     "SQLITE_CANTOPEN",
      "SQLITE_PROTOCOL", "SQLITE_EMPTY",    "SQLITE_SCHEMA",   "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT",
      "SQLITE_MISMATCH", "SQLITE_MISUSE",   "SQLITE_NOLFS",    "SQLITE_AUTH",     "SQLITE_FORMAT",
      "SQLITE_RANGE"};
  // The code is the index into the list, so the names must stay in SQLite's numeric order: 5 gives
  // SQLITE_BUSY.
  if (code >= 0 && code <= 25) return kNames[code];
  if (code == 100) return "SQLITE_ROW";
  if (code == 101) return "SQLITE_DONE";
  return "UNKNOWN_ERROR";
}

// Table and column names cannot be bound as values, so a name is accepted only when it equals one
// of the allowed ones. Any other gives an empty string, which the caller must test for.
std::string CSqlite3DB::QuoteIdentifier(const std::string& name, std::initializer_list<const char*> allowed) {
  for (const char* a : allowed) {
    if (a != nullptr && name == a) {
      std::string out = "\"";
      for (char c : name) {
        // A quote inside the name is doubled, as SQL requires: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
      }
      return out + "\"";
    }
  }
  return std::string();
}

// ---------------------------------------------------------------- statement

CSqlite3Statement::CSqlite3Statement() : _m_pStmt(nullptr), _m_bShared(false) {}

// The statement goes first, as it needs its connection. _Detach then clears a shared handle, so
// Close only meets one that this object opened itself.
CSqlite3Statement::~CSqlite3Statement() {
  Finalize();
  _Detach();
  Close();
}

void CSqlite3Statement::_Detach() {
  if (!_m_bShared) return;
  // The shared handle belongs to its owner: only this hold on it ends.
  sqlite3* db = _m_pDB;
  _m_pDB = nullptr;
  _m_bShared = false;
  ReleaseHandle(db);
}

// Drops the present statement and connection, then takes a hold on the handle of db. If db is
// reopened later, this statement stays on the old handle until it is finalized.
int CSqlite3Statement::Attach(CSqlite3DB& db) {
  Finalize();
  _Detach();
  Close();
  // Close left a handle behind, so it is still busy; overwriting the pointer would lose it.
  if (_m_pDB != nullptr) {
    _m_iResult = SQLITE_BUSY;
    return _m_iResult;
  }
  _m_pDB = db.HoldHandle();
  _m_bShared = _m_pDB != nullptr;
  _m_iResult = _m_pDB ? SQLITE_OK : SQLITE_ERROR;
  return _m_iResult;
}

int CSqlite3Statement::PreCompileSQL(const char* sql) {
  if (_m_pDB == nullptr || sql == nullptr) {
    _m_iResult = SQLITE_ERROR;
    return _m_iResult;
  }
  _m_iResult = sqlite3_prepare_v2(_m_pDB, sql, -1, &_m_pStmt, nullptr);
  return _m_iResult;
}

// SQLITE_ROW means that a row can be read, SQLITE_OK that the statement has finished; SQLITE_DONE
// is not returned. A loop therefore runs while the result is SQLITE_ROW.
int CSqlite3Statement::Step() {
  if (!IsPrepared()) {
    _m_iResult = SQLITE_ERROR;
    return _m_iResult;
  }
  if (FaultHit(_m_pStmt)) {
    // Resets the statement, so it can be stepped from the start after an injected failure.
    sqlite3_reset(_m_pStmt);
    _m_iResult = SQLITE_IOERR;
    return _m_iResult;
  }
  int rc = sqlite3_step(_m_pStmt);
  // The reset makes the statement ready to run again with its bindings kept, and returns SQLITE_OK
  // after a good run.
  if (rc == SQLITE_DONE) rc = sqlite3_reset(_m_pStmt);
  _m_iResult = rc;
  return rc;
}

// Returns from the method that uses it, so the bind calls below run only on a prepared statement.
#define QUVO_BIND_GUARD          \
  if (!IsPrepared()) {           \
    _m_iResult = SQLITE_ERROR;   \
    return _m_iResult;           \
  }

// Null text is bound as SQL NULL. SQLITE_TRANSIENT makes SQLite copy the text, so the caller's
// buffer need not outlive the call.
int CSqlite3Statement::Bind(int index, const char* text) {
  QUVO_BIND_GUARD
  return text ? sqlite3_bind_text(_m_pStmt, index, text, -1, SQLITE_TRANSIENT) : sqlite3_bind_null(_m_pStmt, index);
}

int CSqlite3Statement::Bind(int index, int value) {
  QUVO_BIND_GUARD
  return sqlite3_bind_int(_m_pStmt, index, value);
}

int CSqlite3Statement::Bind(int index, double value) {
  QUVO_BIND_GUARD
  return sqlite3_bind_double(_m_pStmt, index, value);
}

// Binds length bytes as a blob and copies them. A null pointer binds SQL NULL.
int CSqlite3Statement::Bind(int index, const char* data, int length) {
  QUVO_BIND_GUARD
  return sqlite3_bind_blob(_m_pStmt, index, data, length, SQLITE_TRANSIENT);
}

int CSqlite3Statement::BindNull(int index) {
  QUVO_BIND_GUARD
  return sqlite3_bind_null(_m_pStmt, index);
}

#undef QUVO_BIND_GUARD

// The name includes its prefix character, as in ":id". 0 means not found, since real parameters
// count from 1.
int CSqlite3Statement::GetBindParamIndex(const char* name) {
  if (!IsPrepared() || name == nullptr) {
    _m_iResult = SQLITE_ERROR;
    return 0;
  }
  int index = sqlite3_bind_parameter_index(_m_pStmt, name);
  if (index == 0) _m_iResult = SQLITE_ERROR;
  return index;
}

// Finds the index and passes it to bind, which calls the overload taking an index. An unknown name
// fails before anything is bound.
template <typename F>
int CSqlite3Statement::_BindByName(const char* name, F bind) {
  int index = GetBindParamIndex(name);
  if (index == 0) {
    _m_iResult = SQLITE_ERROR;
    return _m_iResult;
  }
  return bind(index);
}

int CSqlite3Statement::Bind(const char* name, const char* text) {
  return _BindByName(name, [&](int i) { return Bind(i, text); });
}

int CSqlite3Statement::Bind(const char* name, int value) {
  return _BindByName(name, [&](int i) { return Bind(i, value); });
}

int CSqlite3Statement::Bind(const char* name, double value) {
  return _BindByName(name, [&](int i) { return Bind(i, value); });
}

int CSqlite3Statement::Bind(const char* name, const char* data, int length) {
  return _BindByName(name, [&](int i) { return Bind(i, data, length); });
}

int CSqlite3Statement::BindNull(const char* name) {
  return _BindByName(name, [&](int i) { return BindNull(i); });
}

// The code kept here is that of the statement's last run, so a failed step shows up in it;
// GetBlobData relies on this.
void CSqlite3Statement::Finalize() {
  if (_m_pStmt != nullptr) {
    _m_iResult = sqlite3_finalize(_m_pStmt);
    _m_pStmt = nullptr;
  }
  // The last statement on a handle its owner replaced lets it go.
  if (_m_bShared && _m_pDB != nullptr && _Retired(_m_pDB)) _Detach();
}

int CSqlite3Statement::GetColumnCount() const { return _m_pStmt ? sqlite3_column_count(_m_pStmt) : 0; }

// The pointer belongs to SQLite and is valid only until the next Step or Finalize. SQL NULL gives
// null.
const char* CSqlite3Statement::GetColumnText(int column) const {
  return _m_pStmt ? reinterpret_cast<const char*>(sqlite3_column_text(_m_pStmt, column)) : nullptr;
}

int CSqlite3Statement::GetColumnInt(int column) const { return _m_pStmt ? sqlite3_column_int(_m_pStmt, column) : 0; }

double CSqlite3Statement::GetColumnDouble(int column) const {
  return _m_pStmt ? sqlite3_column_double(_m_pStmt, column) : 0.0;
}

// Reads a single blob column into a buffer that the caller must release with free. When no row
// matches, data is null and length 0, though the result is still SQLITE_OK.
int CSqlite3Statement::GetBlobData(const char* sql, char** data, int& length) {
  if (_m_pDB == nullptr || sql == nullptr || data == nullptr) {
    _m_iResult = SQLITE_ERROR;
    return _m_iResult;
  }
  Finalize();
  length = 0;
  *data = nullptr;
  int rc = SQLITE_OK;
  // Compiles and runs again when the schema changed in between: one first try and 8 retries, 9 in
  // all.
  for (int attempt = 0; attempt <= kSchemaRetries; ++attempt) {
    rc = sqlite3_prepare_v2(_m_pDB, sql, -1, &_m_pStmt, nullptr);
    _m_iResult = rc;
    if (rc != SQLITE_OK) {
      Finalize();
      return rc;
    }
    if (FaultHit(_m_pStmt)) {
      Finalize();
      _m_iResult = SQLITE_IOERR;
      return _m_iResult;
    }
    int step = sqlite3_step(_m_pStmt);
    if (step == SQLITE_ROW) {
      // Only a query with one column is accepted, as there is one buffer to fill.
      if (sqlite3_column_count(_m_pStmt) > 1) {
        Finalize();
        _m_iResult = SQLITE_ERROR;
        return _m_iResult;
      }
      int n = sqlite3_column_bytes(_m_pStmt, 0);
      const void* blob = sqlite3_column_blob(_m_pStmt, 0);
      // Drops the buffer of an earlier try, which would otherwise leak on a retry.
      free(*data);
      *data = static_cast<char*>(malloc(n > 0 ? static_cast<size_t>(n) : 1));
      if (*data == nullptr) {
        Finalize();
        _m_iResult = SQLITE_NOMEM;
        return _m_iResult;
      }
      if (n > 0 && blob != nullptr) memcpy(*data, blob, static_cast<size_t>(n));
      length = n;
    }
    Finalize();
    // Takes the code that Finalize has just stored, which holds the error if the step failed. Only
    // SQLITE_SCHEMA leads to another round.
    rc = _m_iResult;
    if (rc != SQLITE_SCHEMA) return rc;
  }
  return rc;
}

}  // namespace YOZ
