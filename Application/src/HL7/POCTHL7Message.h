// The flat, named form of one HL7 message (header, patient, acknowledgement),
// handed to the item interface member by member and read back from it. The
// least form the socket layer needs; the result export completes it.
#pragma once

#include <string>

class CPOCTHL7SampleInfo {
 public:
  void SetSex(std::string v) { m_strSex = std::move(v); }
  std::string GetSex() const { return m_strSex; }

  std::string SendProgram = "QUVO";
  std::string SendDevice = "q73";
  std::string RecvProgram = "LIS";
  std::string RecvDevice;
  std::string MSHControllerId;
  std::string MsgType;
  std::string ReportType;
  std::string CodeType;
  std::string SpareText;
  std::string PatientName;
  std::string PatientID;
  int AckCode = 0;
  std::string AckControlID;

 private:
  std::string m_strSex;
};

class CPOCTHL7Message {
 public:
  virtual ~CPOCTHL7Message() {}
  // The header members into the item record.
  void SetInfo();
  // The item record (as a decoded message left it) into the header members.
  void GetInfo();

  CPOCTHL7SampleInfo m_Info;
};
