/*
 * Loads code tables from text files and translates between a code's text and its number in both
 * directions. A folder read lists the files, skips those unchanged since their last read and
 * parses the others into tables held in a map by key: the plain decimal number for HL7 and USER
 * tables, the header word for the rest. Lookups by table number build that same key first. Loads,
 * inserts and clears advance one process-wide counter, so users of the tables can tell that
 * earlier results may be out of date.
 */
#include "HL7Table.h"

#include <dirent.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "HostClock.h"
#include "HostFile.h"

namespace {
const char* const kCodeSystemFolder = "/home/quvo/HL7v24/CodeSystem";
}

// IsSimpleDataType searches this text for a substring, so a name added here also admits its
// fragments: "CA" already passes through WILDCARD.
const char* const CHL7Facilitate::ms_SimpleTypes = "CM DT FT ID IS NM SI ST TN TM TS TX WILDCARD";
const std::string CHL7PresenTable::ms_NullRefrence;
CReadHL7Table* CReadHL7Table::ms_ReadHL7Table = nullptr;

bool CHL7Facilitate::IsSimpleDataType(const char* name) {
  if (name == nullptr) return false;
  return std::strstr(ms_SimpleTypes, name) != nullptr;
}

// Appends to out rather than replacing it, so the caller passes it in cleared. "HL70003" gives
// "3", the same unpadded form that GetStringFromNum builds for table keys; text under three
// characters adds nothing and still returns true.
bool CHL7Facilitate::ExtractTable(std::string& in, std::string& out) {
  if (in.size() < 3) return true;
  size_t pos = 3;
  for (int zeros = 0; zeros < 4 && pos < in.size() && in[pos] == '0'; ++zeros) ++pos;
  out.append(in, pos, std::string::npos);
  return true;
}

void CHL7Facilitate::GetStringFromNum(unsigned long n, std::string& out) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lu", n);
  out = buf;
}

int CHL7Facilitate::GetIntFromString(int& out, std::string& in) {
  out = static_cast<int>(std::strtol(in.c_str(), nullptr, 10));
  return out;
}

unsigned long CHL7Facilitate::GetIntFromString(unsigned long& out, std::string& in) {
  out = std::strtoul(in.c_str(), nullptr, 10);
  return out;
}

void CHL7Facilitate::GetcStrFromInt(short n, char* out) {
  if (out == nullptr) return;
  std::memset(out, 0, 8);
  std::snprintf(out, 8, "%d", n);
}

int CHL7Facilitate::Find(const char* begin, const char* end, char c) {
  if (begin == nullptr || end == nullptr || begin > end) return 0;
  int n = 0;
  // The character at end is examined too, so end must point at a readable character and not one
  // past the buffer.
  for (const char* p = begin; p <= end; ++p)
    if (*p == c) ++n;
  return n;
}

void CHL7Facilitate::GetCurrentDateTime(std::string& out) {
  struct tm t;
  std::memset(&t, 0, sizeof t);
  host::Clock::LocalNow(&t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  out = buf;
}

void CHL7Facilitate::GetISOString(unsigned long value, std::string& out) {
  out.clear();
  bool found = false;
  // The key is the header word of a named table; out stays empty when that table or the value is
  // absent.
  const std::string& text = CReadHL7Table::GetInstance()->GetEncodeString(value, std::string("ISO"), found);
  if (found) out = text;
}

CHL7PresenTable::CHL7PresenTable(unsigned long number, TABLE_TYPE type, const char* name)
    : m_dwTableNumber(number), m_strTableName(name ? name : ""), m_eTableType(type) {}

namespace {
unsigned long g_tablesGeneration = 0;
}  // namespace

unsigned long CReadHL7Table::GetGeneration() { return g_tablesGeneration; }

unsigned long CHL7PresenTable::InsertEntity(std::string code, unsigned long value) {
  ++g_tablesGeneration;
  m_mapEntities.emplace(std::move(code), value);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7PresenTable::FindEntity(std::string code) const {
  auto it = m_mapEntities.find(code);
  // 0 doubles as the mark for a missing code, so GetEncodeValue reports a row stored with value 0
  // as not found.
  return it == m_mapEntities.end() ? 0 : it->second;
}

const std::string& CHL7PresenTable::FindString(unsigned long value, bool& found) const {
  for (const auto& e : m_mapEntities) {
    if (e.second == value) {
      found = true;
      // The reference is to the map's own key and dies with the table, for instance at
      // ClearTables.
      return e.first;
    }
  }
  found = false;
  return ms_NullRefrence;
}

CReadHL7Table* CReadHL7Table::GetInstance() {
  if (ms_ReadHL7Table == nullptr) ms_ReadHL7Table = new CReadHL7Table();
  return ms_ReadHL7Table;
}

CReadHL7Table::~CReadHL7Table() { ClearTables(); }

void CReadHL7Table::ClearTables() {
  ++g_tablesGeneration;
  // The stamps have to go with the tables: left behind, they would make the next folder read skip
  // every unchanged file and leave its table missing.
  m_mapReadStamps.clear();
  for (auto& t : m_mapTables) delete t.second;
  m_mapTables.clear();
}

void CReadHL7Table::GetDirectoryFilename(const char* folder, char** names, int* count) {
  *count = 0;
  if (folder == nullptr) return;
  DIR* dir = host::Opendir(folder);
  if (dir == nullptr) return;
  while (struct dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    if (*count >= ms_MaxTableFiles) {
      // The listing has room for 50 names; further files are named and left unread.
      std::fprintf(stderr, "HL7 code tables: more than %d files in %s, %s not read\n", ms_MaxTableFiles,
                   folder, e->d_name);
      continue;
    }
    names[(*count)++] = ::strdup(e->d_name);
  }
  ::closedir(dir);
}

unsigned long CReadHL7Table::ReadTable() { return ReadTable(kCodeSystemFolder); }

// A folder that cannot be opened counts as one with no files and returns no error. Only a file
// that fails to open changes the result; it also ends the loop, with the tables read so far kept.
unsigned long CReadHL7Table::ReadTable(const char* folder) {
  char* names[ms_MaxTableFiles];
  int count = 0;
  GetDirectoryFilename(folder, names, &count);
  unsigned long result = CErrorCode::ms_RETURN_NO_ERROR;
  for (int i = 0; i < count; ++i) {
    char path[ms_MaxPath + 1];
    // snprintf returns the full length even when it cut the text, so n reveals a path beyond 99
    // characters. The default folder takes 28, which leaves 70 for a name after the slash.
    int n = std::snprintf(path, sizeof path, "%s/%s", folder, names[i]);
    if (n < 0 || static_cast<size_t>(n) > ms_MaxPath) {
      std::fprintf(stderr, "HL7 code tables: path too long, %s/%s not read\n", folder, names[i]);
      continue;
    }
    // A file read before and unchanged since adds nothing: its key is loaded
    // (by it or by a file before it) and a loaded key keeps its table.
    auto seen = m_mapReadStamps.find(path);
    if (seen != m_mapReadStamps.end() && seen->second.StillMatches(path)) continue;
    const struct timespec start = HL7FileStamp::Now();
    FILE* f = host::Fopen(path, "r");
    if (f == nullptr) {
      // Forget the old stamp so the file is read again once it opens; the break below, unlike a
      // return, still reaches the loop that frees the names.
      if (seen != m_mapReadStamps.end()) m_mapReadStamps.erase(seen);
      result = CErrorCode::ms_ERROR_HL7_OPEN_FILE;
      break;
    }
    const HL7FileStamp stamp = HL7FileStamp::Of(f, start);
    ReadTable(f);
    std::fclose(f);
    // Kept also when not yet trusted (read again next time), so the heap does
    // not depend on when the files were written.
    if (seen != m_mapReadStamps.end())
      seen->second = stamp;
    else
      m_mapReadStamps.emplace(path, stamp);
  }
  for (int i = 0; i < count; ++i) std::free(names[i]);
  return result;
}

// Expects a header word with a number, then rows of hex value, colon, code and optional comment,
// then TableEnd. A row "1f:AB text" stores code AB with value 31. Closing the file is left to the
// caller.
unsigned long CReadHL7Table::ReadTable(FILE* file) {
  if (file == nullptr) return CErrorCode::ms_ERROR_HL7_READ_HL7_TABLE;
  char word[16] = {0};
  int number = 0;
  if (std::fscanf(file, "%15s%d", word, &number) < 1 || word[0] == '\0')
    return CErrorCode::ms_ERROR_HL7_READ_HL7_TABLE;

  CHL7PresenTable::TABLE_TYPE type;
  std::string key;
  // HL7 and USER tables share one key space: "HL7 3" and "USER 3" both get key "3", and the first
  // one loaded stays. A missing number stays 0 and is refused.
  if (std::strstr(word, "HL7") != nullptr || std::strstr(word, "USER") != nullptr) {
    if (number == 0) return CErrorCode::ms_ERROR_HL7_READ_HL7_TABLE;
    type = std::strstr(word, "HL7") != nullptr ? CHL7PresenTable::HL7_TABLE : CHL7PresenTable::USER_TABLE;
    CHL7Facilitate::GetStringFromNum(static_cast<unsigned long>(number), key);
  } else {
    type = CHL7PresenTable::NAMED_TABLE;
    key = word;
    number = 0;
  }

  CHL7PresenTable* table = new CHL7PresenTable(static_cast<unsigned long>(number), type, key.c_str());
  // Every export reads every table again: a key already loaded keeps its table,
  // and the new one only takes this file's rows before it is freed.
  bool stored = m_mapTables.emplace(key, table).second;
  ++g_tablesGeneration;

  unsigned int value = 0;
  char code[64] = {0};
  char rest[64];
  // The loop ends at TableEnd because T is no hex digit: fscanf leaves it unread, and the check
  // after the loop still gets the whole word. Codes hold at most 63 characters and no blanks.
  while (std::fscanf(file, "%x:%63s", &value, code) == 2) {
    table->InsertEntity(code, value);
    if (std::fgets(rest, sizeof rest, file) != nullptr && std::strchr(rest, '\n') == nullptr && !std::feof(file)) {
      // A comment longer than its room: drop the remainder so it is not read as a row.
      int c;
      while ((c = std::fgetc(file)) != EOF && c != '\n') {}
    }
  }
  if (!stored) delete table;

  char end[16] = {0};
  if (std::fscanf(file, "%15s", end) == 1 && std::strcmp(end, "TableEnd") == 0)
    return CErrorCode::ms_RETURN_NO_ERROR;
  return CErrorCode::ms_ERROR_HL7_READ_HL7_TABLE;
}

CHL7PresenTable* CReadHL7Table::GetTable(const std::string& key) {
  auto it = m_mapTables.find(key);
  return it == m_mapTables.end() ? nullptr : it->second;
}

unsigned long CReadHL7Table::GetEncodeValue(const std::string& code, const std::string& key, bool& found) {
  found = false;
  CHL7PresenTable* table = GetTable(key);
  if (table == nullptr) return 0;
  unsigned long value = table->FindEntity(code);
  found = value != 0;
  return value;
}

unsigned long CReadHL7Table::GetEncodeValue(const std::string& code, unsigned long table, bool& found) {
  std::string key;
  CHL7Facilitate::GetStringFromNum(table, key);
  return GetEncodeValue(code, key, found);
}

const std::string& CReadHL7Table::GetEncodeString(unsigned long value, const std::string& key, bool& found) {
  found = false;
  CHL7PresenTable* table = GetTable(key);
  if (table == nullptr) return CHL7PresenTable::ms_NullRefrence;
  return table->FindString(value, found);
}

// The local key may end with this call, as the returned reference points into the table or at
// ms_NullRefrence, not at the key.
const std::string& CReadHL7Table::GetEncodeString(unsigned long value, unsigned long table, bool& found) {
  std::string key;
  CHL7Facilitate::GetStringFromNum(table, key);
  return GetEncodeString(value, key, found);
}
