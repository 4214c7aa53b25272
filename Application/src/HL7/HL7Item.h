// The item interface between the system and the HL7 engine: the content of one
// message as numbered items in one process-wide record, the message built from
// it (ORU^R01 or ACK) and, for received text, the record filled from a message.
#pragma once

#include <mutex>
#include <string>
#include <vector>

class CHL7Msg;

// One observation row: set id, value type, identifier, name, value, units,
// range, flag, calibration result, QC status, date, operator (0x500001..0x50000c).
struct OBXRow {
  std::string text[12];
};

class CPOCTSampleInfo {
 public:
  void SetItem(unsigned long id, const char* text);
  std::string GetItem(unsigned long id) const;
  // A row outside 0..n-1 or an id outside 0x500001..0x50000c is ignored.
  void SetOBXItem(int row, unsigned long id, const char* text);
  // n empty rows in place of the current table.
  void InitOBXstruct(int n);

  std::vector<OBXRow> m_OBXRows;
  int m_iOBXNum = 0;
  std::string m_strMsgType;
  std::string m_strPatientName;
  std::string m_strPatientID;
  std::string m_strPatientSex;
  std::string m_strUniqueService;
  std::string m_strExamDate;
  std::string m_strOprID;
  std::string m_strSampleID;
  std::string m_strSampleType;
  std::string m_strQCLevel;
  std::string m_strQCName;
  std::string m_strQCType;
  std::string m_strQCLotNum;
  std::string m_strSpare[3];
  std::string m_strText24;       // 0x300024, read only
  std::string m_strDecodedOrder; // 0x300020, read only
  std::string m_strText05;       // 0x300005, write only
  std::string m_strSpare22;
  std::string m_strDecodedService;
  std::string m_strText10;       // 0x300010, write only
  int m_iAckCode = 0;
  std::string m_strAckControlID;
};

extern CPOCTSampleInfo* g_POCTExamInfo;

// Plain text records between the item record and the message segments.
struct PID {
  std::string PatientID, FamilyName, GivenName, BirthDate, Sex, Spare;
};
struct OBR {
  std::string UniqueService, ExamDate, OprID, SampleID, SampleType, QCLevel, QCName, QCType, QCLotNum, Spare;
};
struct OBX {
  std::string text[12];
};

class CConvertSegToPatExam {
 public:
  static CConvertSegToPatExam* GetInstance();
  void InfotoPID(PID& pid, CPOCTSampleInfo* info);
  void InfotoOBR(OBR& obr, CPOCTSampleInfo* info);
  void InfotoOBX(OBX& obx, CPOCTSampleInfo* info, int row);
  void PIDtoInfo(CPOCTSampleInfo* info, PID pid);
  void OBRtoInfo(CPOCTSampleInfo* info, OBR obr);
  void SetTriggerEvent(CPOCTSampleInfo* info, std::string type);

 private:
  static CConvertSegToPatExam* m_pPatientExam;
};

// True when the rules and the code tables were both read.
int HL7Init();
unsigned long GetErrorCode();
// Texts go into their fields escaped; the universal service identifier
// (0x300007), the sending facility (0x300042) and an OBX row's reference range
// (0x500007) are ER7 text the caller composed ("QUVO^q73"): they stand as given.
unsigned long SetItemValueContent(unsigned long id, const char* text);
// -1 without an item record; else n empty rows and 0.
int InitOBXItemNum(int n);
unsigned long SetOBXItemValueContent(int row, unsigned long id, const char* text);
// Copies the item's text with its NUL when buffer is not null; its length.
unsigned long GetItemValueContent(unsigned long id, char* buffer);
// The ER7 text (type 0) of the message the record names; a null buffer only
// measures. The buffer gets no NUL. A call with a buffer releases the rules.
// 0x10000 on failure, also when an identifying field (PID-3, OBR-3) cannot
// take the text it was given: GetRefusedField then says which and why.
unsigned long EncodeHL7Mes(char* buffer, short type);
std::string GetRefusedField();
// Reads received ER7 text (type 0) into the record: 0 only when it was read.
// Reads the rules first when none are loaded (an encode released them).
unsigned long DecodeHL7Mes(char* text, short type);
// The XML form is not written by this system: 0.
unsigned long SaveXml(char*& cursor, CHL7Msg* message);

// Held around building or reading a message: the record, the header settings
// and the rule store are process-wide and not safe for concurrent use.
std::mutex& HL7ExportMutex();
