// The rule model of the HL7 engine: data types, segment definitions and message
// grammars read at run time from "/home/quvo/HL7v24/rules". The engine knows no
// message, segment or type by heart; everything it builds comes from these rules.
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include "HL7ErrorCode.h"
#include "HL7FileStamp.h"

// One component of a composite data type.
class CHL7DataRule {
 public:
  CHL7DataRule();
  virtual ~CHL7DataRule() {}
  unsigned long SetData(unsigned long table, unsigned long extendTable, const char* typeName, const char* rest);
  unsigned long GetTable() const { return m_dwTable; }
  unsigned long GetExtendTable() const { return m_dwExtendTable; }
  const char* GetDataType() const { return m_szDataType; }
  const char* GetDescription() const { return m_szDescription; }
  bool IsComplex() const { return m_cComplex != 0; }
  void SetComplex(bool complex) { m_cComplex = complex ? 1 : 0; }

 private:
  unsigned char m_cComplex;
  char m_szDataType[32];
  unsigned long m_dwTable;
  unsigned long m_dwExtendTable;
  char m_szDescription[80];
};

// One composite data type.
class CHL7TypeRule {
 public:
  CHL7TypeRule();
  virtual ~CHL7TypeRule();
  unsigned long SetData(const char* name, unsigned long count);
  const char* GetTypeName() const { return m_szTypeName; }
  unsigned long GetComponentCount() const { return m_dwComponentCount; }
  std::map<unsigned long, CHL7DataRule*>& GetComponents() { return m_mapComponents; }
  CHL7DataRule* GetDataRule(unsigned long position) const;
  void AddComponent(unsigned long position, CHL7DataRule* rule);

 private:
  std::map<unsigned long, CHL7DataRule*> m_mapComponents;
  unsigned long m_dwComponentCount;
  char m_szTypeName[32];
};

class CHL7TypeRule;

// One field of a segment definition.
class CHL7FieldRule {
 public:
  CHL7FieldRule();
  virtual ~CHL7FieldRule() {}
  unsigned long SetData(unsigned long length, const char* typeName, unsigned long required,
                        unsigned long repetitions, unsigned long table, const char* rest, bool repeatable);
  unsigned long GetFieldTable() const { return m_dwTable; }
  unsigned long GetLength() const { return m_dwMaxLength; }
  unsigned long GetRequired() const { return m_dwRequired; }
  unsigned long GetMaxRepetitions() const { return m_dwMaxRepetitions; }
  bool IsRepeatable() const { return m_bRepeatable; }
  const char* GetDataType() const { return m_szDataType; }
  const char* GetDescription() const { return m_szDescription; }
  CHL7TypeRule* GetTypeRule() const { return m_pTypeRule; }
  void SetTypeRule(CHL7TypeRule* rule) { m_pTypeRule = rule; }

 private:
  unsigned long m_dwRequired;
  unsigned long m_dwMaxRepetitions;
  CHL7TypeRule* m_pTypeRule;
  char m_szDataType[32];
  bool m_bRepeatable;
  unsigned long m_dwMaxLength;
  unsigned long m_dwTable;
  char m_szDescription[80];
};

// One segment definition.
class CHL7SegRule {
 public:
  CHL7SegRule();
  virtual ~CHL7SegRule();
  unsigned long SetData(const char* name, unsigned long count);
  const char* GetSegName() const { return m_szSegName; }
  unsigned long GetFieldCount() const { return m_dwFieldCount; }
  std::map<unsigned long, CHL7FieldRule*>& GetFields() { return m_mapFields; }
  CHL7FieldRule* GetFieldRule(unsigned long position) const;
  void AddField(unsigned long position, CHL7FieldRule* rule);

 private:
  char m_szSegName[4];
  unsigned long m_dwFieldCount;
  std::map<unsigned long, CHL7FieldRule*> m_mapFields;
};

// One node of a grammar tree: a segment or a bracketed group. Owns its children.
class CHL7MSGTerm {
 public:
  enum SEGMENT_PROPERTY { SEGMENT = 0, OPTION = 1, REPEAT = 2, ANGLE = 3 };

  explicit CHL7MSGTerm(SEGMENT_PROPERTY property);
  explicit CHL7MSGTerm(const char* name, CHL7SegRule* rule = nullptr);
  virtual ~CHL7MSGTerm();
  CHL7MSGTerm(const CHL7MSGTerm&) = delete;
  CHL7MSGTerm& operator=(const CHL7MSGTerm&) = delete;

  unsigned long LinkComplexMsgTerm(CHL7MSGTerm* child);
  CHL7SegRule* GetSegRule() const { return m_pSegRule; }
  void SetSegRule(CHL7SegRule* rule) { m_pSegRule = rule; }
  void SetParent(CHL7MSGTerm* parent) { m_pParent = parent; }
  CHL7MSGTerm* GetParent() const { return m_pParent; }
  SEGMENT_PROPERTY GetProperty() const { return m_eProperty; }
  const char* GetSegName() const { return m_szSegName; }
  std::map<unsigned long, CHL7MSGTerm*>& GetChildren() { return m_mapChildren; }

 private:
  char m_szSegName[4];
  CHL7SegRule* m_pSegRule;
  SEGMENT_PROPERTY m_eProperty;
  std::map<unsigned long, CHL7MSGTerm*> m_mapChildren;
  unsigned long m_dwNextChild;
  CHL7MSGTerm* m_pParent;
};

// One message grammar. Owns its top-level terms.
class CHL7MSGRule {
 public:
  CHL7MSGRule();
  virtual ~CHL7MSGRule();
  CHL7MSGRule(const CHL7MSGRule&) = delete;
  CHL7MSGRule& operator=(const CHL7MSGRule&) = delete;

  unsigned long SetEventMsgName(const char* name);
  const char* GetEventMsgName() const { return m_szName; }
  std::map<unsigned long, CHL7MSGTerm*>& GetTerms() { return m_mapTerms; }
  void AddTerm(unsigned long number, CHL7MSGTerm* term);

 private:
  std::map<unsigned long, CHL7MSGTerm*> m_mapTerms;
  char m_szName[8];
};

class CHL7ParseConfig {
 public:
  enum HL7_VERSION { HL7_V24 = 1 };
  // Bounds of the grammar reader's stores; text beyond them is refused.
  static constexpr int ms_MaxOpenBrackets = 19;
  static constexpr int ms_MaxSegNameLength = 8;

  static CHL7ParseConfig* GetInstance();
  // Instances besides the process-wide one serve tests and tools.
  CHL7ParseConfig();
  virtual ~CHL7ParseConfig();
  CHL7ParseConfig(const CHL7ParseConfig&) = delete;
  CHL7ParseConfig& operator=(const CHL7ParseConfig&) = delete;

  // Always success: a missing file shows later, when a message cannot be made.
  unsigned long ReadConfig(HL7_VERSION version);
  unsigned long ReadRules(HL7_VERSION version);
  // Callers that hold the version as a plain number (1 is HL7 v2.4).
  unsigned long ReadConfig(int version) { return ReadConfig(static_cast<HL7_VERSION>(version)); }
  unsigned long ReadRules(int version) { return ReadRules(static_cast<HL7_VERSION>(version)); }
  unsigned long ReadDataTypeRules();
  unsigned long ReadSegRules();
  unsigned long ReadMsgRules();
  // The same readers over an open file (the three above open the rule files).
  unsigned long ReadDataTypeRules(FILE* file);
  unsigned long ReadSegRules(FILE* file);
  unsigned long ReadMsgRules(FILE* file);

  CHL7TypeRule* GetTypeRule(std::string name);
  CHL7SegRule* GetSegRule(std::string name);
  CHL7MSGRule* GetMsgRule(const char* name);
  void GetVersion(std::string& out) const { out = m_szVersion; }
  void ClearMap();
  // Moves whenever the store may have changed (a read or a release).
  unsigned long GetGeneration() const { return m_dwGeneration; }

  size_t GetTypeRuleCount() const { return m_mapTypeRules.size(); }
  size_t GetSegRuleCount() const { return m_mapSegRules.size(); }
  size_t GetMsgRuleCount() const { return m_mapMsgRules.size(); }

  // Steps of the grammar reader. Each returns false when the text goes beyond
  // the reader's stores (reported on standard error).
  bool HL7savLet(char* name, int* length, int c);
  void HL7savSeg(CHL7MSGRule* rule, unsigned long& number, char* name, int* length, CHL7MSGTerm** current);
  bool HL7saveOptionRepeat(CHL7MSGRule* rule, unsigned long& number, char bracket, CHL7MSGTerm** current);
  void HL7saveClsEnd(CHL7MSGRule* rule, unsigned long& number, char bracket, CHL7MSGTerm** current);

 private:
  unsigned long OpenRuleFile(const char* kind, FILE** file);
  std::string RuleFilePath(int kind) const;
  bool RestoreKept();
  void DropKept();
  // Exchanges the rules in use with the ones put aside.
  void SwapKept();
  static void DeleteRules(std::map<std::string, CHL7MSGRule*>& msgs, std::map<std::string, CHL7SegRule*>& segs,
                          std::map<std::string, CHL7TypeRule*>& types);
  void AddTerm(CHL7MSGRule* rule, unsigned long& number, CHL7MSGTerm* term, CHL7MSGTerm* current);

  static CHL7ParseConfig* ms_pInstance;
  const char* m_pszFileSuffix;
  char* m_pBracketTop;
  char m_szBracketStack[20];
  char m_szVersion[8];
  unsigned long m_dwGeneration = 0;
  std::map<std::string, CHL7MSGRule*> m_mapMsgRules;
  std::map<std::string, CHL7SegRule*> m_mapSegRules;
  std::map<std::string, CHL7TypeRule*> m_mapTypeRules;
  // Set while the store holds exactly one clean read of the three files.
  bool m_bStoreIsOneRead = false;
  HL7FileStamp m_ReadStamps[3];
  // The rules of that read after a release, while their files stay unchanged.
  bool m_bHaveKept = false;
  HL7FileStamp m_KeptStamps[3];
  std::map<std::string, CHL7MSGRule*> m_mapKeptMsgRules;
  std::map<std::string, CHL7SegRule*> m_mapKeptSegRules;
  std::map<std::string, CHL7TypeRule*> m_mapKeptTypeRules;
};
