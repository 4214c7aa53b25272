// The flat, named form of one HL7 message (header, patient, acknowledgement),
// handed to the item interface member by member and read back from it.
#pragma once

#include <string>
#include <utility>

// Holds the texts of one message in two groups: header, patient and sample members that last for
// the whole message, and observation members reused for each row. Setters store what they are
// given without checking it, so formats and code values are the caller's responsibility.
class CPOCTHL7SampleInfo {
 public:
  // Setters take their text by value and move it in; getters return copies, so a caller's change
  // to the result does not reach the stored member.
  void SetSex(std::string v) { m_strSex = std::move(v); }
  std::string GetSex() const { return m_strSex; }
  void SetUniqueService(std::string v) { m_strUniqueService = std::move(v); }
  std::string GetUniqueService() const { return m_strUniqueService; }
  void SetExamDate(std::string v) { m_strExamDate = std::move(v); }
  std::string GetExamDate() const { return m_strExamDate; }
  void SetOprID(std::string v) { m_strOprID = std::move(v); }
  std::string GetOprID() const { return m_strOprID; }
  void SetSampleID(std::string v) { m_strSampleID = std::move(v); }
  std::string GetSampleID() const { return m_strSampleID; }
  void SetSampleType(std::string v) { m_strSampleType = std::move(v); }
  std::string GetSampleType() const { return m_strSampleType; }
  void SetQCLevel(std::string v) { m_strQCLevel = std::move(v); }
  std::string GetQCLevel() const { return m_strQCLevel; }
  void SetQCName(std::string v) { m_strQCName = std::move(v); }
  std::string GetQCName() const { return m_strQCName; }
  void SetQCType(std::string v) { m_strQCType = std::move(v); }
  std::string GetQCType() const { return m_strQCType; }
  void SetQCLotNum(std::string v) { m_strQCLotNum = std::move(v); }
  std::string GetQCLotNum() const { return m_strQCLotNum; }
  // From here on the setters fill one observation row. A member not set again keeps the previous
  // row's text unless ClearInfo runs in between.
  void SetOBXIndex(std::string v) { m_strOBXIndex = std::move(v); }
  std::string GetOBXIndex() const { return m_strOBXIndex; }
  void SetOBXValueType(std::string v) { m_strOBXValueType = std::move(v); }
  std::string GetOBXValueType() const { return m_strOBXValueType; }
  void SetOBXObservationIdentify(std::string v) { m_strOBXObservationIdentify = std::move(v); }
  std::string GetOBXObservationIdentify() const { return m_strOBXObservationIdentify; }
  void SetOBXObserveName(std::string v) { m_strOBXObserveName = std::move(v); }
  std::string GetOBXObserveName() const { return m_strOBXObserveName; }
  void SetOBXObserveValue(std::string v) { m_strOBXObserveValue = std::move(v); }
  std::string GetOBXObserveValue() const { return m_strOBXObserveValue; }
  void SetOBXObserveUnit(std::string v) { m_strOBXObserveUnit = std::move(v); }
  std::string GetOBXObserveUnit() const { return m_strOBXObserveUnit; }
  void SetOBXObserveRange(std::string v) { m_strOBXObserveRange = std::move(v); }
  std::string GetOBXObserveRange() const { return m_strOBXObserveRange; }
  void SetOBXObserveFlag(std::string v) { m_strOBXObserveFlag = std::move(v); }
  std::string GetOBXObserveFlag() const { return m_strOBXObserveFlag; }
  void SetOBXCaliResult(std::string v) { m_strOBXCaliResult = std::move(v); }
  std::string GetOBXCaliResult() const { return m_strOBXCaliResult; }
  void SetOBXQCStatus(std::string v) { m_strOBXQCStatus = std::move(v); }
  std::string GetOBXQCStatus() const { return m_strOBXQCStatus; }
  void SetOBXObserveDate(std::string v) { m_strOBXObserveDate = std::move(v); }
  std::string GetOBXObserveDate() const { return m_strOBXObserveDate; }
  void SetOBXOprID(std::string v) { m_strOBXOprID = std::move(v); }
  std::string GetOBXOprID() const { return m_strOBXOprID; }
  // Empties the observation row only; the header members keep their values.
  void ClearInfo();

  // These defaults go out with SetInfo unless replaced. GetInfo overwrites them with what the item
  // record holds, so an object used for both directions needs them set again before it sends under
  // its own names.
  std::string SendProgram = "QUVO";
  std::string SendDevice = "q73";
  std::string RecvProgram = "LIS";
  std::string RecvDevice;
  std::string MSHControllerId;
  std::string MsgType;
  std::string ReportType;
  std::string CodeType;
  // Neither SetInfo nor GetInfo touches this member.
  std::string SpareText;
  std::string PatientName;
  std::string PatientID;
  // SetInfo writes this as decimal text, so an untouched 0 goes out as "0" and not as a missing
  // item.
  int AckCode = 0;
  std::string AckControlID;

 private:
  std::string m_strSex;
  std::string m_strUniqueService;
  std::string m_strExamDate;
  std::string m_strOprID;
  std::string m_strSampleID;
  std::string m_strSampleType;
  std::string m_strQCLevel;
  std::string m_strQCName;
  std::string m_strQCType;
  std::string m_strQCLotNum;
  // SetOBXInfo writes these twelve in this order to item ids 0x500001 through 0x50000c, and
  // ClearInfo lists them again; a new row member needs a place in both.
  std::string m_strOBXIndex;
  std::string m_strOBXValueType;
  std::string m_strOBXObservationIdentify;
  std::string m_strOBXObserveName;
  std::string m_strOBXObserveValue;
  std::string m_strOBXObserveUnit;
  std::string m_strOBXObserveRange;
  std::string m_strOBXObserveFlag;
  std::string m_strOBXCaliResult;
  std::string m_strOBXQCStatus;
  std::string m_strOBXObserveDate;
  std::string m_strOBXOprID;
};

// Joins m_Info with the item interface: a sender fills m_Info and then calls SetInfo, a receiver
// calls GetInfo after decoding and then reads m_Info.
class CPOCTHL7Message {
 public:
  virtual ~CPOCTHL7Message() {}
  // The header members into the item record.
  void SetInfo();
  // The item record (as a decoded message left it) into the header members.
  void GetInfo();
  // Hands n to InitOBXItemNum and returns its result unchanged.
  int InitOBXnum(int n);
  // The observation row into row `row` of the item record (rows from 0).
  void SetOBXInfo(int row);

  // One m_Info serves all rows, so each row has to be written with SetOBXInfo before the next one
  // is filled in.
  CPOCTHL7SampleInfo m_Info;
};

// The export's one record (defined with the exporter).
extern CPOCTHL7Message objHL7Msg;

// The export's one record (defined with the exporter).
extern CPOCTHL7Message objHL7Msg;
