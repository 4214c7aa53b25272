// The two messages this system produces: the observation result ORU^R01 and
// the general acknowledgement. Thin wrappers over a factory-made message tree
// (its header already filled from the header settings).
#pragma once

#include <string>

#include "HL7Item.h"

class CHL7Seg;

class CORU_R01 {
 public:
  CORU_R01();
  ~CORU_R01();
  CORU_R01(const CORU_R01&) = delete;
  CORU_R01& operator=(const CORU_R01&) = delete;

  CHL7Msg* GetMsg() { return m_pMsg; }
  CHL7Seg* GetSeg(std::string tag, int n);
  CHL7Seg* GetPIDSeg(int n);
  CHL7Seg* GetOBRSeg(int n);
  CHL7Seg* GetOBXSeg(int n);
  unsigned long SetPIDData();
  unsigned long SetOBRData();
  unsigned long SetOBXData(int n);
  // n OBX segments: 0, or 1 when n >= 2 and the message has none.
  int InitOBX(int n);
  unsigned long InitPdfOBXSeg();
  PID GetStructPID();
  // Why an identifying field (PID-3, OBR-3) could not take the text it was
  // given, or empty: such a message must not be sent.
  const std::string& GetRefusal() const { return m_strRefusal; }

  PID m_PID;
  OBX m_OBX;
  OBR m_OBR;

 private:
  CHL7Msg* m_pMsg = nullptr;
  CHL7Seg* m_pPIDSeg = nullptr;
  CHL7Seg* m_pOBXSeg = nullptr;
  CHL7Seg* m_pOBRSeg = nullptr;
  std::string m_strRefusal;

  void PutIdentifier(CHL7Seg* seg, unsigned long field, const char* name, const std::string& text, bool& ok);
};

class CHL7AckMsg {
 public:
  CHL7AckMsg();
  ~CHL7AckMsg();
  CHL7AckMsg(const CHL7AckMsg&) = delete;
  CHL7AckMsg& operator=(const CHL7AckMsg&) = delete;

  unsigned long Init();
  unsigned long SetMSAData(unsigned long code, const char* text);
  CHL7Msg* GetMsg() { return m_pMsg; }

 private:
  CHL7Msg* m_pMsg = nullptr;
  CHL7Seg* m_pMSASeg = nullptr;
};
