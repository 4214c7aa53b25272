// Code tables of the HL7 engine and its small text utilities. Coded fields are set
// as numbers inside the system; the text on the wire comes from the table files
// of "/home/quvo/HL7v24/CodeSystem", one table per file.
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include "HL7ErrorCode.h"
#include "HL7FileStamp.h"

class CHL7Facilitate {
 public:
  static const char* const ms_SimpleTypes;
  virtual ~CHL7Facilitate() {}

  // A text search in the simple-type list, not a list match: every fragment of
  // the list counts as simple, the empty name included. The rule reader and the
  // field level both rely on this exact test.
  static bool IsSimpleDataType(const char* name);
  // Coding-system name to table key: "HL70396" gives "396" (from the fourth
  // character, at most four leading zeros dropped).
  static bool ExtractTable(std::string& in, std::string& out);
  static void GetStringFromNum(unsigned long n, std::string& out);
  static int GetIntFromString(int& out, std::string& in);
  static unsigned long GetIntFromString(unsigned long& out, std::string& in);
  static void GetcStrFromInt(short n, char* out);
  // How often c stands from begin to end, both included.
  static int Find(const char* begin, const char* end, char c);
  // Local time now as fourteen digits YYYYMMDDHHMMSS, from the program's clock.
  static void GetCurrentDateTime(std::string& out);
  static void GetISOString(unsigned long value, std::string& out);
};

class CHL7PresenTable {
 public:
  enum TABLE_TYPE { USER_TABLE = 0, HL7_TABLE = 1, NAMED_TABLE = 2 };
  static const std::string ms_NullRefrence;

  CHL7PresenTable(unsigned long number, TABLE_TYPE type, const char* name);
  virtual ~CHL7PresenTable() {}

  // A code already present keeps its first value.
  unsigned long InsertEntity(std::string code, unsigned long value);
  // 0 when the table has no such code.
  unsigned long FindEntity(std::string code) const;
  // Searched in the order of the code texts: the first code holding value answers.
  const std::string& FindString(unsigned long value, bool& found) const;

  unsigned long GetTableNumber() const { return m_dwTableNumber; }
  const std::string& GetTableName() const { return m_strTableName; }
  TABLE_TYPE GetTableType() const { return m_eTableType; }
  size_t GetEntityCount() const { return m_mapEntities.size(); }

 private:
  std::map<std::string, unsigned long> m_mapEntities;
  unsigned long m_dwTableNumber;
  std::string m_strTableName;
  TABLE_TYPE m_eTableType;
};

class CReadHL7Table {
 public:
  static constexpr int ms_MaxTableFiles = 50;
  static constexpr size_t ms_MaxPath = 99;

  static CReadHL7Table* GetInstance();
  // Instances besides the process-wide one serve tests and tools.
  CReadHL7Table() {}
  virtual ~CReadHL7Table();
  CReadHL7Table(const CReadHL7Table&) = delete;
  CReadHL7Table& operator=(const CReadHL7Table&) = delete;

  // Every table file of "/home/quvo/HL7v24/CodeSystem"; a key already loaded
  // keeps its table, so reading again only adds tables under new keys.
  unsigned long ReadTable();
  unsigned long ReadTable(const char* folder);
  unsigned long ReadTable(FILE* file);
  // Entries of folder not beginning with "." (at most 50; more are reported and
  // left unread). Each name is a malloc'd copy the caller frees.
  static void GetDirectoryFilename(const char* folder, char** names, int* count);

  CHL7PresenTable* GetTable(const std::string& key);
  unsigned long GetEncodeValue(const std::string& code, const std::string& key, bool& found);
  unsigned long GetEncodeValue(const std::string& code, unsigned long table, bool& found);
  const std::string& GetEncodeString(unsigned long value, const std::string& key, bool& found);
  const std::string& GetEncodeString(unsigned long value, unsigned long table, bool& found);

  // Drops every table (tests; the program keeps its tables for its lifetime).
  void ClearTables();
  size_t GetTableCount() const { return m_mapTables.size(); }
  // Moves whenever any table of any instance may have changed.
  static unsigned long GetGeneration();

 private:
  static CReadHL7Table* ms_ReadHL7Table;
  std::map<std::string, CHL7PresenTable*> m_mapTables;
  // Files read by ReadTable(folder), by path, as they were when read.
  std::map<std::string, HL7FileStamp> m_mapReadStamps;
};
