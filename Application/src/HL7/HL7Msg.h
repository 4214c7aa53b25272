// The upper half of the message tree: a CHL7Msg built from a message grammar
// into CHL7Seg nodes (plain segments holding one CHL7RepField per field, and the
// optional, repeating and angle-bracket groups), the factories and the header
// settings; the cursor utilities the ER7 writers and readers share come with it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "HL7ErrorCode.h"
#include "HL7Field.h"
#include "HL7MsgDeal.h"
#include "HL7Rules.h"

class TiXmlDocument;
class TiXmlNode;

class CHL7Seg {
 public:
  enum HL7_SEGMENT_PROPERTY { SEGMENT = 0, OPTION = 1, REPEAT = 2, ANGLE = 3 };

  CHL7Seg(CHL7SegRule* rule, std::string& name);
  explicit CHL7Seg(HL7_SEGMENT_PROPERTY property);
  CHL7Seg();
  CHL7Seg(CHL7Seg& source);
  virtual ~CHL7Seg();
  CHL7Seg& operator=(const CHL7Seg&) = delete;

  // Tree and repeats.
  unsigned long BuildSegStruct();
  unsigned long LinkComplexSegment(CHL7Seg* member);
  void SetParent(CHL7Seg* parent) { m_pParent = parent; }
  CHL7Seg* GetParent() const { return m_pParent; }
  bool IsComplexSeg() const { return m_eProperty != SEGMENT; }
  HL7_SEGMENT_PROPERTY GetProperty() const { return m_eProperty; }
  const char* GetSegName() const { return m_szName; }
  CHL7Seg* GetComplexSeg(unsigned long position);
  std::map<unsigned long, CHL7Seg*> GetComplexSegMap() const { return Members(); }
  const std::map<unsigned long, CHL7Seg*>& Members() const;
  unsigned long GetMemberCount() const { return m_dwMemberCount; }
  unsigned long GetFieldCount() const { return m_dwFieldCount; }
  CHL7SegRule* GetSegRule() const { return m_pSegRule; }
  bool IsSegParsed() const { return !IsComplexSeg() && m_bDone; }
  void SetSegParsed(bool done) { m_bDone = done; }
  bool CanInsertRepeateSeg(CHL7Seg*& group);
  unsigned long InsertRepeatedSeg(unsigned long count);
  CHL7Seg* RecursiveFindSeg(const char* name);
  CHL7Seg* RecursiveUnParsedFindSeg(const char* name);

  // Fields by position. A text goes in escaped (CHL7MsgDeal::EscapeText, for
  // the character set of the header settings) and comes out as it went in;
  // the field's length limit counts it escaped, as it stands in the message.
  unsigned long SetSegString(unsigned long fld, unsigned long rep, unsigned long comp, unsigned long sub,
                             const char* text);
  unsigned long GetSegString(unsigned long fld, unsigned long rep, unsigned long comp, unsigned long sub,
                             std::string& out);
  // ER7 text the caller composed (components joined by "^" on purpose, any
  // text of its own in them escaped): it stands in the message as given.
  unsigned long SetSegER7(unsigned long fld, unsigned long rep, unsigned long comp, unsigned long sub,
                          const char* er7);
  unsigned long SetSegEncodeValue(unsigned long fld, unsigned long rep, unsigned long comp, unsigned long sub,
                                  unsigned long value);
  unsigned long GetSegEncodeValue(unsigned long fld, unsigned long rep, unsigned long comp, unsigned long sub,
                                  unsigned long& value);
  unsigned long SetFieldDataType(unsigned long fld, unsigned long rep, const char* type);
  unsigned long SetCodeSystem(unsigned long fld, unsigned long rep, const char* name);
  CHL7RepField* GetRepField(unsigned long fld);
  CHL7Field* GetField(unsigned long fld, unsigned long rep);
  CHL7Com* GetComp(unsigned long fld, unsigned long rep, unsigned long comp);
  CHL7SubCom* GetSubComp(unsigned long fld, unsigned long rep, unsigned long comp, unsigned long sub);
  unsigned long SetCEEncodeValue(unsigned long fld, unsigned long rep, unsigned long value);
  unsigned long SetCEEncodeValue(unsigned long fld, unsigned long rep, unsigned long comp, unsigned long value);
  unsigned long GetCEFldMeaning(unsigned long fld, unsigned long rep, unsigned long& value);
  unsigned long GetCEFldMeaning(unsigned long fld, unsigned long rep, unsigned long comp, unsigned long& value);
  unsigned long SetPIDData(const char* id, const char* familyName, const char* givenName, const char* birth);
  unsigned long GetPIDData(std::string& id, std::string& familyName, std::string& givenName, std::string& birth);
  unsigned long SetOBXData(void* data, unsigned long size);
  unsigned long InitMSHSeg(const char* name);

  // ER7 text.
  unsigned long GetSegLength() const;
  unsigned long RecursiveGetSegLength() const;
  unsigned long EncodeHL7FldMsg(char*& cursor);
  unsigned long RecursiveEncodeMsg(char*& cursor, bool encodeOptional);
  // Received text: the fields of one segment, from its name up to segEnd (its
  // carriage return). Sets the done flag when the text fits the definition.
  unsigned long DecodeHL7FldMsg(char*& cursor, char* segEnd, unsigned long& left);

  // XML form: an element per plain segment, groups leave none.
  unsigned long RecursiveEncodeXML(TiXmlNode* parent, bool encodeOptional);
  unsigned long EncodeHL7XmlMsg(TiXmlNode* element);
  unsigned long DecodeHL7XmlMsg(TiXmlNode* element);

 private:
  struct FieldStore;

  unsigned long CheckField(unsigned long fld, CHL7RepField*& out);
  // The field at a position of the definition, made on first use (from its
  // first value when it held only that); null when the definition has no such
  // position.
  CHL7RepField* FieldAt(unsigned long fld);
  // Sets the first value of a field that holds no more than that without
  // making the field; false when the field's shape or state needs the object.
  bool SetFirstValue(unsigned long fld, const char* text, unsigned long& result);
  FieldStore& Store();
  std::map<unsigned long, CHL7Seg*>& MemberMap();

  // Only the positions set or read so far; an absent one is an empty field.
  // Null until the first one (groups never have any).
  std::unique_ptr<FieldStore> m_pFields;
  // A group's members; null for a plain segment and until the first one.
  std::unique_ptr<std::map<unsigned long, CHL7Seg*>> m_pMembers;
  unsigned long m_dwPositions = 0;
  unsigned long m_dwFieldCount;
  CHL7SegRule* m_pSegRule;
  CHL7Seg* m_pParent;
  HL7_SEGMENT_PROPERTY m_eProperty;
  // Members of the group as built (repetitions added later not counted).
  unsigned int m_dwMemberCount;
  char m_szName[4];
  bool m_bDone;
};

class CHL7Msg {
 public:
  explicit CHL7Msg(CHL7MSGRule* rule);
  virtual ~CHL7Msg();
  CHL7Msg(const CHL7Msg&) = delete;
  CHL7Msg& operator=(const CHL7Msg&) = delete;

  unsigned long BuildMsg();
  unsigned long RecursiveMsgTerm(CHL7Seg* group, CHL7MSGTerm* term);
  CHL7Seg* GetSegment(unsigned long position);
  CHL7Seg* GetMSHSeg() { return GetSegment(1); }
  bool GetEncodeOptionSeg() const { return m_bEncodeOption; }
  unsigned long InitMSHSeg(const char* name);
  std::map<unsigned long, CHL7Seg*> GetSegMap() const { return m_mapNodes; }
  // The occurrence-th plain segment named tag, depth first in document order;
  // occurrence is counted down on the way.
  CHL7Seg* GetSegByTag(std::map<unsigned long, CHL7Seg*> nodes, std::string tag, int& occurrence);
  // The same walk over the maps themselves (every result row looks its segment up).
  static CHL7Seg* FindByTag(const std::map<unsigned long, CHL7Seg*>& nodes, const std::string& tag,
                            int& occurrence);
  unsigned long GetEventMsgType(std::string& out);
  void SetEncodeOptionSeg(bool encode) { m_bEncodeOption = encode; }
  const char* GetMsgName() const { return m_szName; }

  // Bytes of the ER7 text; exact while optional groups are written (always, here).
  unsigned long GetHL7MsgOriginalLength() const;
  // Writes the ER7 text at the cursor; the caller sized the buffer by the length.
  unsigned long EncoderHL7OriginalMsg(char*& cursor);
  // Measures, refuses a buffer smaller than the text, writes and checks that the
  // bytes written are the bytes measured. written is the text's length.
  unsigned long EncoderHL7OriginalMsg(char* buffer, unsigned long size, unsigned long& written);
  // The ER7 text as a string, through the checked writer.
  unsigned long EncodeToString(std::string& out);

  // Received ER7 text; end stands on the carriage return of the last segment.
  // By names: segments in any order, more occurrences add group repetitions.
  unsigned long HL7ParseMsg(char*& cursor, char* end, unsigned long& left);
  // In grammar order; success at the end of the text, later nodes stay empty.
  unsigned long HL7ParseMsgByRule(char*& cursor, char* end, unsigned long& left);
  unsigned long HL7ParseComplexSegMsg(CHL7Seg* node, char*& cursor, char* end, unsigned long& left);
  CHL7Seg* RecursiveFindSeg(const char* name);
  CHL7Seg* RecursiveUnParsedFindSeg(const char* name);

  // XML form below a node the caller owns.
  unsigned long EncodeHL7XMLMsg(TiXmlNode* parent);
  unsigned long ParseHL7XMLMsg(TiXmlNode* root);
  unsigned long ParseHL7XMLMsgByRule(TiXmlNode* root);
  unsigned long HL7ParseXMLComplexSeg(CHL7Seg* node, TiXmlNode* root, unsigned long& index);

 private:
  char m_szName[8];
  bool m_bEncodeOption;
  CHL7MSGRule* m_pRule;
  std::map<unsigned long, CHL7Seg*> m_mapNodes;
};

class CHL7MsgFactory {
 public:
  static CHL7MsgFactory* GetInstance();
  // A message built from its rule with a filled header, or null. Caller owns it.
  CHL7Msg* CreateHL7Msg(const char* name);

 private:
  CHL7MsgFactory() {}
};

class CHL7SegFactory {
 public:
  static CHL7SegFactory* GetInstance();
  CHL7Seg* CreateSegment(std::string& name);

 private:
  CHL7SegFactory() {}
};

// Header settings, set before each message and read by InitMSHSeg.
class CGeneralInfo {
 public:
  static CGeneralInfo* GetGeneralInstance();

  void SetSendProgram(std::string v) { m_strSendProgram = std::move(v); }
  void SetSendDevice(std::string v) { m_strSendDevice = std::move(v); }
  void SetRecvDevice(std::string v) { m_strRecvDevice = std::move(v); }
  void SetRecvProgram(std::string v) { m_strRecvProgram = std::move(v); }
  void SetReportType(std::string v) { m_strReportType = std::move(v); }
  void SetCodeType(std::string v) { m_strCodeType = std::move(v); }
  void SetMSHControllerId(std::string v) { m_strMSHControllerId = std::move(v); }
  std::string GetSendProgram() const { return m_strSendProgram; }
  std::string GetSendDevice() const { return m_strSendDevice; }
  std::string GetRecvDevice() const { return m_strRecvDevice; }
  std::string GetRecvProgram() const { return m_strRecvProgram; }
  std::string GetReportType() const { return m_strReportType; }
  std::string GetCodeType() const { return m_strCodeType; }
  std::string GetMSHControllerId() const { return m_strMSHControllerId; }
  // The character set the header names (MSH-18): the texts of the message
  // being built are escaped for it.
  CHL7MsgDeal::CharSet GetCharSet() const { return CHL7MsgDeal::CharSetOf(m_strCodeType); }

 private:
  CGeneralInfo() {}
  static CGeneralInfo* m_GeneralInfo;
  std::string m_strSendProgram;
  std::string m_strSendDevice;
  std::string m_strRecvDevice;
  std::string m_strRecvProgram;
  std::string m_strReportType;
  std::string m_strCodeType;
  std::string m_strMSHControllerId;
};
