// The lower half of the message tree: one CHL7RepField per field position of a
// segment, its repetitions (CHL7Field), components (CHL7Com), subcomponents
// (CHL7SubCom) and the leaf value (CHL7BaseType). Shapes come from the rules;
// values are set by position as text or as coded values through the code tables.
// Every position counts from 1. Values hold their bytes as they stand in the
// ER7 text and are written unchanged: the segment level escapes a text on its
// way in (CHL7Seg::SetSegString) and reads it back unescaped.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "HL7ErrorCode.h"
#include "HL7Rules.h"

class TiXmlNode;

class CHL7BaseType {
 public:
  CHL7BaseType() {}
  CHL7BaseType(const CHL7BaseType& other) : m_strValue(other.m_strValue) {}
  virtual ~CHL7BaseType() {}
  // Appends the value at the cursor (no terminator) and advances the cursor.
  virtual unsigned long Encode(char*& cursor);
  // The bytes from the cursor up to end become the value.
  virtual unsigned long Decode(char*& cursor, char* end, unsigned long& left);
  virtual unsigned long SetValue(void*) { return CErrorCode::ms_RETURN_NO_ERROR; }

  void SetString(const char* text) { m_strValue = text ? text : ""; }
  unsigned long SetString(char*& cursor, char* end, unsigned long& left);
  std::string& GetString() { return m_strValue; }
  const std::string& GetString() const { return m_strValue; }
  void EraseString() { m_strValue.clear(); }

 private:
  std::string m_strValue;
};

class CHL7SubCom {
 public:
  explicit CHL7SubCom(CHL7DataRule* rule);
  explicit CHL7SubCom(const char* typeName);
  CHL7SubCom(const CHL7SubCom& other);
  virtual ~CHL7SubCom() {}
  CHL7SubCom& operator=(const CHL7SubCom&) = delete;

  void SetStringData(const char* text) { m_Base.SetString(text); }
  void GetStringData(std::string& out) const { out = m_Base.GetString(); }
  unsigned long GetLength() const { return m_Base.GetString().size(); }
  CHL7BaseType* GetBaseTypeValue() { return &m_Base; }
  CHL7DataRule* GetDataRule() const { return m_pDataRule; }
  unsigned long EncodeHL7BaseTypeMsg(char*& cursor);
  // Received text: the bytes from the cursor up to end become the value.
  unsigned long DecodeHl7BaseTypeMsg(char*& cursor, char* end, unsigned long& left);
  unsigned long EncodeHL7XmlMsg(TiXmlNode* element);
  unsigned long DecodeHL7XmlMsg(TiXmlNode* element);

  // Coded values: the code text of value in the data rule's table (or table T).
  unsigned long SetEncodeData(unsigned long value);
  unsigned long SetEncodeDataByTable(unsigned long value, unsigned long table);
  unsigned long GetEncodeData(unsigned long& value);
  unsigned long GetEncodeDataByTable(unsigned long& value, unsigned long table);

 private:
  unsigned long RuleTable() const;
  // Owned in place: one allocation less per value.
  CHL7BaseType m_Base;
  CHL7DataRule* m_pDataRule;
};

class CHL7Com {
 public:
  explicit CHL7Com(const char* typeName);
  explicit CHL7Com(CHL7DataRule* rule);
  CHL7Com(const CHL7Com& other);
  virtual ~CHL7Com() {}
  CHL7Com& operator=(const CHL7Com&) = delete;

  unsigned long GetLength() const;
  unsigned long EncodeHL7SubComMsg(char*& cursor);
  unsigned long DecodeHL7SubComMsg(char*& cursor, char* segEnd, char* fieldEnd, char* repEnd, char* comEnd,
                                   unsigned long& left);
  // Adds "comp.<comp>" below element when the component holds a value.
  unsigned long EncodeHL7XmlMsg(TiXmlNode* element, unsigned long rep, unsigned long comp);
  unsigned long DecodeHL7XmlMsg(TiXmlNode* element);
  unsigned long SetComString(unsigned long sub, const char* text);
  unsigned long GetComString(unsigned long sub, std::string& out);
  CHL7SubCom* GetSubComp(unsigned long sub);
  unsigned long GetValidSubCompNum() const;
  bool IsSimple() const { return m_bSimple; }
  unsigned long GetSubCompCount() const { return m_dwSubCount; }
  const std::string& GetDataType() const { return m_strDataType; }

  unsigned long SetEncodeValue(unsigned long sub, unsigned long value);
  unsigned long GetEncodeValue(unsigned long sub, unsigned long& value);
  unsigned long SetCEFldByTable(unsigned long pos, unsigned long value, unsigned long table);
  unsigned long GetCEMeaning(unsigned long& value, unsigned long table);

 private:
  unsigned long Locate(unsigned long sub, CHL7SubCom*& out);
  // The subcomponent at a position, made on first use; null when absent.
  CHL7SubCom* SubAt(unsigned long sub);
  void MakeAllSubs();

  unsigned long m_dwSubCount;
  bool m_bSimple;
  std::unique_ptr<CHL7SubCom> m_pSimpleSub;
  // Only the positions used so far; an absent one is empty.
  std::map<unsigned long, std::unique_ptr<CHL7SubCom>> m_mapSubs;
  unsigned long m_dwSubPositions = 0;
  CHL7TypeRule* m_pSubRule = nullptr;
  std::string m_strDataType;
};

class CHL7Field {
 public:
  explicit CHL7Field(CHL7FieldRule* rule);
  CHL7Field(const CHL7Field& other);
  virtual ~CHL7Field() {}
  CHL7Field& operator=(const CHL7Field&) = delete;

  void BuildSimpleField(const char* typeName);
  void BuildComplexField(const char* typeName, CHL7TypeRule* typeRule);
  const char* GetFieldType() const { return m_szDataType; }
  unsigned long GetMaxLength() const { return m_dwMaxLength; }
  bool IsSimple() const { return m_pSimpleCom != nullptr; }

  unsigned long GetLength() const;
  unsigned long EncodeHL7ComMsg(char*& cursor);
  unsigned long DecodeHL7ComMsg(char*& cursor, char* segEnd, char* fieldEnd, char* repEnd, unsigned long& left);
  // Appends n components, copies of the rule's components in turn (received
  // text holding more components than the type defines).
  unsigned long InsertCompFact(unsigned long n);
  // Appends n whole sets of the rule's components.
  unsigned long InsertComp(unsigned long n);
  unsigned long EncodeHL7XmlMsg(TiXmlNode* element, unsigned long fld, unsigned long rep);
  unsigned long DecodeHL7XmlMsg(TiXmlNode* element);
  unsigned long SetFldString(unsigned long comp, unsigned long sub, const char* text);
  unsigned long GetFldString(unsigned long comp, unsigned long sub, std::string& out);
  // Re-typing (a "WILDCARD" field only; the caller checks).
  void SetFieldRule(const char* typeName);
  void SetFieldRule(CHL7TypeRule* typeRule);
  CHL7Com* GetComp(unsigned long comp);
  CHL7SubCom* GetSubComp(unsigned long comp, unsigned long sub);
  unsigned long GetCompNum() const;
  unsigned long GetCompNumByRule() const;
  unsigned long GetValidCompNum() const;
  unsigned long GetCompCount() const { return m_dwCompCount; }

  // Coded values and coded elements.
  unsigned long SetFldValue(unsigned long comp, unsigned long sub, unsigned long value);
  unsigned long GetFldValue(unsigned long comp, unsigned long sub, unsigned long& value);
  unsigned long SetCodeSystem(const char* name);
  bool IfSetUserCodeSystem() const { return m_szUserCodeSystem[0] != '\0'; }
  const char* GetUserCodeSystem() const { return m_szUserCodeSystem; }
  unsigned long SetCEEncodeValue(unsigned long value);
  unsigned long SetCEEncodeValue(unsigned long comp, unsigned long value);
  unsigned long GetCEFldMeaning(unsigned long& value);
  unsigned long GetCEFldMeaning(unsigned long comp, unsigned long& value);

  unsigned long SetEncodeByUserCS(unsigned long comp, unsigned long sub, unsigned long value, const char* name);
  unsigned long SetFldValueByTable(unsigned long comp, unsigned long sub, unsigned long value, unsigned long table);
  unsigned long SetCEFldByTable(unsigned long comp, unsigned long sub, unsigned long value, unsigned long table);
  unsigned long SetSimpleFldByTable(unsigned long comp, unsigned long sub, unsigned long value, unsigned long table);
  unsigned long SetFldValueByRule(unsigned long comp, unsigned long sub, unsigned long value);
  unsigned long SetComplexFldByRule(unsigned long comp, unsigned long sub, unsigned long value);
  unsigned long SetSimpleFldByRule(unsigned long comp, unsigned long sub, unsigned long value);
  unsigned long GetValueByUserCS(unsigned long& value);
  unsigned long GetFldValueByTable(unsigned long comp, unsigned long sub, unsigned long& value, unsigned long table);
  unsigned long GetComplexFldByTable(unsigned long& value, unsigned long table);
  unsigned long GetSimpleFldByTable(unsigned long comp, unsigned long sub, unsigned long& value, unsigned long table);
  unsigned long GetFldValueByRule(unsigned long comp, unsigned long sub, unsigned long& value);
  unsigned long GetComplexFldByRule(unsigned long comp, unsigned long sub, unsigned long& value);
  unsigned long GetSimpleFldByRule(unsigned long comp, unsigned long sub, unsigned long& value);

 private:
  bool IsCE() const { return std::string(m_szDataType) == "CE"; }
  unsigned long FieldTable() const { return m_pFieldRule ? m_pFieldRule->GetFieldTable() : 0; }
  void WriteCodedElement(const std::string& code, const std::string& codingSystem);
  // The component at a position, made on first use; null when absent.
  CHL7Com* CompAt(unsigned long comp);
  void MakeAllComps();

  unsigned long m_dwMaxLength;
  unsigned long m_dwCompCount;
  std::unique_ptr<CHL7Com> m_pSimpleCom;
  // Only the positions used so far; an absent one is empty.
  std::map<unsigned long, std::unique_ptr<CHL7Com>> m_mapComps;
  unsigned long m_dwCompPositions = 0;
  CHL7TypeRule* m_pTypeRule;
  CHL7FieldRule* m_pFieldRule;
  char m_szDataType[32];
  char m_szUserCodeSystem[8];
};

class CHL7RepField {
 public:
  CHL7RepField();
  explicit CHL7RepField(CHL7FieldRule* rule);
  CHL7RepField(const CHL7RepField& other);
  virtual ~CHL7RepField() {}
  CHL7RepField& operator=(const CHL7RepField&) = delete;

  // Bytes EncodeHL7RepMsg writes, the closing "|" included.
  unsigned long GetLength() const;
  unsigned long EncodeHL7RepMsg(char*& cursor);
  // Reads one field position of received text; the cursor stands on the "|"
  // before the field and ends on the separator after it.
  unsigned long DecodeHL7RepMsg(char*& cursor, char* segEnd, unsigned long& left);
  unsigned long DecodeHL7RepField(char*& cursor, char* segEnd, char* fieldEnd, unsigned long& left);
  unsigned long ParseRepFldpacket(char*& cursor, char* segEnd, char* fieldEnd, unsigned long& left);
  // Adds "<segment>.<fld>" below the segment's element unless the field is empty.
  unsigned long EncodeHL7XmlMsg(TiXmlNode* segment, unsigned long fld);
  unsigned long DecodeHL7XmlMsg(TiXmlNode* element);
  unsigned long SetRepFldString(unsigned long rep, unsigned long comp, unsigned long sub, const char* text);
  unsigned long GetRepFldString(unsigned long rep, unsigned long comp, unsigned long sub, std::string& out);
  unsigned long SetFieldDataType(unsigned long rep, const char* typeName);
  CHL7Field* GetField(unsigned long rep);
  CHL7Com* GetComp(unsigned long rep, unsigned long comp);
  CHL7SubCom* GetSubComp(unsigned long rep, unsigned long comp, unsigned long sub);
  unsigned long SetEncodeValue(unsigned long rep, unsigned long comp, unsigned long sub, unsigned long value);
  unsigned long GetEncodeValue(unsigned long rep, unsigned long comp, unsigned long sub, unsigned long& value);
  unsigned long SetCodeSystem(unsigned long rep, const char* name);
  // Appends n copies of repetition 1 (a repeatable field only).
  unsigned long InsertRepeatedFld(unsigned long n);

  bool IsRepeatable() const { return m_bRepeatable; }
  unsigned long GetMaxRepetitions() const { return m_dwMaxRepetitions; }
  unsigned long GetRepetitionCount() const;
  CHL7FieldRule* GetFieldRule() const { return m_pFieldRule; }

  // True when a new field of this rule takes text at repetition 1, component 1,
  // subcomponent 1 whenever the text fits the field's length; that text is then
  // the field's whole ER7 text (a segment keeps such a field as its text alone).
  static bool FirstValueIsWholeText(CHL7FieldRule* rule);

 private:
  unsigned long Select(unsigned long rep, CHL7Field*& out);

  unsigned long m_dwMaxRepetitions;
  CHL7FieldRule* m_pFieldRule;
  std::map<unsigned long, std::unique_ptr<CHL7Field>> m_mapReps;
  std::unique_ptr<CHL7Field> m_pSingle;
  bool m_bRepeatable;
};
