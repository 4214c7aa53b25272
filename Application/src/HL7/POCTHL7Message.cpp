/*
 * Copies one message between the named members of m_Info and the numbered items of the item
 * interface. SetInfo writes header, patient and sample texts out, and GetInfo reads a smaller set
 * back from the shared record g_POCTExamInfo. Observations go one row at a time: the row members
 * are filled, SetOBXInfo writes them under the given row, and ClearInfo empties them for the next.
 */
#include "POCTHL7Message.h"

#include <initializer_list>
#include <string>

#include "HL7Item.h"

void CPOCTHL7Message::SetInfo() {
  CPOCTHL7SampleInfo& i = m_Info;
  SetItemValueContent(0x300003, i.MsgType.c_str());
  SetItemValueContent(0x300040, i.SendProgram.c_str());
  SetItemValueContent(0x300042, i.SendDevice.c_str());
  SetItemValueContent(0x300041, i.RecvProgram.c_str());
  SetItemValueContent(0x300043, i.RecvDevice.c_str());
  SetItemValueContent(0x300044, i.MSHControllerId.c_str());
  SetItemValueContent(0x300046, i.ReportType.c_str());
  SetItemValueContent(0x300045, i.CodeType.c_str());
  SetItemValueContent(0x100010, i.PatientName.c_str());
  SetItemValueContent(0x100020, i.PatientID.c_str());
  // The getter returns a temporary that lives to the end of the statement, so its c_str is valid
  // only during the call.
  SetItemValueContent(0x100040, i.GetSex().c_str());
  SetItemValueContent(0x300007, i.GetUniqueService().c_str());
  SetItemValueContent(0x300008, i.GetExamDate().c_str());
  SetItemValueContent(0x30000a, i.GetOprID().c_str());
  SetItemValueContent(0x300006, i.GetSampleID().c_str());
  SetItemValueContent(0x300009, i.GetSampleType().c_str());
  SetItemValueContent(0x30000b, i.GetQCLevel().c_str());
  SetItemValueContent(0x30000c, i.GetQCName().c_str());
  SetItemValueContent(0x30000d, i.GetQCType().c_str());
  SetItemValueContent(0x30000e, i.GetQCLotNum().c_str());
  SetItemValueContent(0x300004, std::to_string(i.AckCode).c_str());
  SetItemValueContent(0x300061, i.AckControlID.c_str());
}

// The service, exam date, operator, sample and QC members are not read back and keep what they
// held before, as does everything when there is no record.
void CPOCTHL7Message::GetInfo() {
  if (g_POCTExamInfo == nullptr) return;
  CPOCTHL7SampleInfo& i = m_Info;
  CPOCTSampleInfo* r = g_POCTExamInfo;
  i.MsgType = r->GetItem(0x300003);
  i.SendProgram = r->GetItem(0x300040);
  i.SendDevice = r->GetItem(0x300042);
  i.RecvProgram = r->GetItem(0x300041);
  i.RecvDevice = r->GetItem(0x300043);
  i.MSHControllerId = r->GetItem(0x300044);
  i.ReportType = r->GetItem(0x300046);
  i.CodeType = r->GetItem(0x300045);
  i.PatientName = r->GetItem(0x100010);
  i.PatientID = r->GetItem(0x100020);
  i.SetSex(r->GetItem(0x100040));
  // Taken from the record's own member, whereas SetInfo writes the code as text to item 0x300004.
  i.AckCode = r->m_iAckCode;
  i.AckControlID = r->GetItem(0x300061);
}

void CPOCTHL7SampleInfo::ClearInfo() {
  for (std::string* m : {&m_strOBXIndex, &m_strOBXValueType, &m_strOBXObservationIdentify, &m_strOBXObserveName,
                         &m_strOBXObserveValue, &m_strOBXObserveUnit, &m_strOBXObserveRange, &m_strOBXObserveFlag,
                         &m_strOBXCaliResult, &m_strOBXQCStatus, &m_strOBXObserveDate, &m_strOBXOprID})
    m->clear();
}

int CPOCTHL7Message::InitOBXnum(int n) { return InitOBXItemNum(n); }

void CPOCTHL7Message::SetOBXInfo(int row) {
  const CPOCTHL7SampleInfo& i = m_Info;
  const std::string texts[12] = {i.GetOBXIndex(), i.GetOBXValueType(), i.GetOBXObservationIdentify(),
                                 i.GetOBXObserveName(), i.GetOBXObserveValue(), i.GetOBXObserveUnit(),
                                 i.GetOBXObserveRange(), i.GetOBXObserveFlag(), i.GetOBXCaliResult(),
                                 i.GetOBXQCStatus(), i.GetOBXObserveDate(), i.GetOBXOprID()};
  // The order of texts fixes the item id: the value, at index 4, goes to 0x500005, and the last,
  // at index 11, to 0x50000c.
  for (unsigned long k = 0; k < 12; ++k) SetOBXItemValueContent(row, 0x500001 + k, texts[k].c_str());
}
