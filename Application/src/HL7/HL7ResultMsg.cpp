/*
 * Fills the ORU^R01 and ACK message trees that the message factory makes, using plain structs the
 * caller sets beforehand. Each Set method of the result message finds its segment by tag and
 * occurrence and writes one struct member after another. It goes on after a failed write, so one
 * bad value changes the return code but does not stop the other fields. For several results
 * InitOBX adds the OBX segments first, then SetOBXData runs for each with m_OBX refilled. The
 * wrappers own their tree and delete it; the segment pointers they keep point into it.
 */
#include "HL7ResultMsg.h"

#include <cstdio>

#include "HL7ErrorCode.h"
#include "HL7Msg.h"

namespace {

const unsigned long kOk = CErrorCode::ms_RETURN_NO_ERROR;
const unsigned long kInit = CErrorCode::ms_ERROR_HL7_INIT;

// Writes a text that is not empty; counts a failed write.
void Put(CHL7Seg* seg, unsigned long field, unsigned long comp, const std::string& text, bool& ok) {
  if (text.empty()) return;
  if (seg->SetSegString(field, 1, comp, 1, text.c_str()) != kOk) ok = false;
}

// The same for ER7 text the exporter composed ("QUVO^q73", "135^148").
void PutER7(CHL7Seg* seg, unsigned long field, const std::string& er7, bool& ok) {
  if (er7.empty()) return;
  if (seg->SetSegER7(field, 1, 1, 1, er7.c_str()) != kOk) ok = false;
}

}  // namespace

// Works like Put, but a failed write also composes the reason GetRefusal hands out. The size
// reported is that of the escaped text: A|B is 3 bytes but goes out as A\F\B, which is 5.
void CORU_R01::PutIdentifier(CHL7Seg* seg, unsigned long field, const char* name, const std::string& text,
                             bool& ok) {
  if (text.empty()) return;
  const unsigned long r = seg->SetSegString(field, 1, 1, 1, text.c_str());
  if (r == kOk) return;
  ok = false;
  // The first reason is kept for the life of the object; a later failure still clears ok.
  if (!m_strRefusal.empty()) return;
  const CHL7FieldRule* rule = seg->GetSegRule() ? seg->GetSegRule()->GetFieldRule(field) : nullptr;
  char why[160];
  const CHL7MsgDeal::CharSet set = CGeneralInfo::GetGeneralInstance()->GetCharSet();
  std::snprintf(why, sizeof why, "%s-%lu (%s): %zu bytes as sent, the field takes at most %lu (code 0x%lx)",
                seg->GetSegName(), field, name, CHL7MsgDeal::EscapeText(text, set).size(),
                rule ? rule->GetLength() : 0ul, r);
  m_strRefusal = why;
}

CORU_R01::CORU_R01() { m_pMsg = CHL7MsgFactory::GetInstance()->CreateHL7Msg("ORU^R01"); }

CORU_R01::~CORU_R01() { delete m_pMsg; }

// Occurrences count from 1. A null result makes SetPIDData, SetOBRData and SetOBXData return
// kInit.
CHL7Seg* CORU_R01::GetSeg(std::string tag, int n) {
  if (m_pMsg == nullptr || n < 1) return nullptr;
  return m_pMsg->GetSegByTag(m_pMsg->GetSegMap(), tag, n);
}

// Keeps what it found, null included, in m_pPIDSeg, through which GetStructPID reads later.
CHL7Seg* CORU_R01::GetPIDSeg(int n) { return m_pPIDSeg = GetSeg("PID", n); }
CHL7Seg* CORU_R01::GetOBRSeg(int n) { return m_pOBRSeg = GetSeg("OBR", n); }
CHL7Seg* CORU_R01::GetOBXSeg(int n) { return m_pOBXSeg = GetSeg("OBX", n); }

unsigned long CORU_R01::SetPIDData() {
  CHL7Seg* s = GetPIDSeg(1);
  if (s == nullptr) return kInit;
  bool ok = true;
  PutIdentifier(s, 3, "patient ID", m_PID.PatientID, ok);
  Put(s, 5, 1, m_PID.FamilyName, ok);
  Put(s, 5, 2, m_PID.GivenName, ok);
  Put(s, 7, 1, m_PID.BirthDate, ok);
  Put(s, 8, 1, m_PID.Sex, ok);
  return ok ? kOk : kInit;
}

unsigned long CORU_R01::SetOBRData() {
  CHL7Seg* s = GetOBRSeg(1);
  if (s == nullptr) return kInit;
  bool ok = true;
  PutER7(s, 4, m_OBR.UniqueService, ok);
  // A QC name replaces the sample id; the field takes the one meant for it
  // (the length test would count the one replaced too).
  if (m_OBR.QCName.empty()) PutIdentifier(s, 3, "sample ID", m_OBR.SampleID, ok);
  Put(s, 7, 1, m_OBR.ExamDate, ok);
  Put(s, 15, 1, m_OBR.SampleType, ok);
  Put(s, 16, 1, m_OBR.OprID, ok);
  Put(s, 2, 1, m_OBR.QCLevel, ok);
  PutIdentifier(s, 3, "QC name", m_OBR.QCName, ok);
  Put(s, 13, 1, m_OBR.QCType, ok);
  Put(s, 14, 1, m_OBR.QCLotNum, ok);
  return ok ? kOk : kInit;
}

// Texts 0 to 7 go to fields 1 to 8, so text[4] lands in OBX-5; from text[8] on, index and field no
// longer run in step.
unsigned long CORU_R01::SetOBXData(int n) {
  CHL7Seg* s = GetOBXSeg(n);
  if (s == nullptr) return kInit;
  bool ok = true;
  for (int k = 0; k < 8; ++k) {
    // The reference range comes composed: its limits are its components.
    if (k == 6) PutER7(s, 7, m_OBX.text[k], ok);
    else Put(s, static_cast<unsigned long>(k + 1), 1, m_OBX.text[k], ok);
  }
  // The observation result status is required: every result sent is final.
  Put(s, 11, 1, "F", ok);
  // The order of these two writes matters: Put skips an empty text, so text[8] stays in the field
  // unless text[9] has something to replace it.
  Put(s, 13, 1, m_OBX.text[8], ok);
  Put(s, 13, 1, m_OBX.text[9], ok);  // a QC status replaces the calibration result
  Put(s, 14, 1, m_OBX.text[10], ok);
  Put(s, 16, 1, m_OBX.text[11], ok);
  return ok ? kOk : kInit;
}

// One OBX is in the tree already, so n = 3 asks for 2 more. The search for the repeatable group
// starts at the grandparent of the first OBX, and CanInsertRepeateSeg hands the group back through
// its argument.
int CORU_R01::InitOBX(int n) {
  if (n <= 1) return 0;
  CHL7Seg* first = GetOBXSeg(1);
  if (first == nullptr) return 1;
  CHL7Seg* above = first->GetParent() ? first->GetParent()->GetParent() : nullptr;
  CHL7Seg* group = nullptr;
  if (above != nullptr && above->CanInsertRepeateSeg(group) && group != nullptr)
    group->InsertRepeatedSeg(static_cast<unsigned long>(n - 1));
  return 0;
}

unsigned long CORU_R01::InitPdfOBXSeg() {
  CHL7Seg* s = GetOBXSeg(1);
  if (s == nullptr) return kOk;
  bool ok = s->SetFieldDataType(5, 1, "RP") == kOk;
  // ok stands last in each condition so that the write runs even when an earlier one failed.
  ok = s->SetSegEncodeValue(2, 1, 1, 1, CTagValue::ms_TAG_HL7_VALUE_RP) == kOk && ok;
  ok = s->SetSegEncodeValue(5, 1, 3, 1, CTagValue::ms_TAG_HL7_DATA_TYPE_AP) == kOk && ok;
  ok = s->SetSegEncodeValue(5, 1, 4, 1, CTagValue::ms_TAG_HL7_GRAPH_TYPE_PDF) == kOk && ok;
  ok = s->SetSegEncodeValue(13, 1, 1, 1, CTagValue::ms_TAG_HL7_OBSERVER_RESULT_F) == kOk && ok;
  return ok ? kOk : kInit;
}

// Reads the PID fields back into m_PID; if no PID segment has been looked up yet, m_PID is
// returned as it stands.
PID CORU_R01::GetStructPID() {
  if (m_pPIDSeg != nullptr) {
    m_pPIDSeg->GetSegString(3, 1, 1, 1, m_PID.PatientID);
    m_pPIDSeg->GetSegString(5, 1, 1, 1, m_PID.FamilyName);
    m_pPIDSeg->GetSegString(5, 1, 2, 1, m_PID.GivenName);
    m_pPIDSeg->GetSegString(7, 1, 1, 1, m_PID.BirthDate);
    m_pPIDSeg->GetSegString(8, 1, 1, 1, m_PID.Sex);
  }
  return m_PID;
}

CHL7AckMsg::CHL7AckMsg() {
  m_pMsg = CHL7MsgFactory::GetInstance()->CreateHL7Msg("ACK");
  if (m_pMsg != nullptr) m_pMSASeg = m_pMsg->GetSegment(2);
}

CHL7AckMsg::~CHL7AckMsg() { delete m_pMsg; }

// Creates nothing: it reports whether the constructor got an ACK tree with a second segment.
unsigned long CHL7AckMsg::Init() { return m_pMSASeg != nullptr ? kOk : kInit; }

// The code goes to MSA-1 as an encoded tag value; a null text leaves MSA-2 untouched.
unsigned long CHL7AckMsg::SetMSAData(unsigned long code, const char* text) {
  if (m_pMSASeg == nullptr) return kOk;
  m_pMSASeg->SetSegEncodeValue(1, 1, 1, 1, code);
  if (text != nullptr) m_pMSASeg->SetSegString(2, 1, 1, 1, text);
  return kOk;
}
