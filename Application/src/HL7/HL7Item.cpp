#include "HL7Item.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "HL7Msg.h"
#include "HL7ResultMsg.h"
#include "HL7Rules.h"
#include "HL7Table.h"

CPOCTSampleInfo* g_POCTExamInfo = nullptr;

namespace {

unsigned long g_dwErrorCode = 0;

const unsigned long kInit = CErrorCode::ms_ERROR_HL7_INIT;

}  // namespace

std::mutex& HL7ExportMutex() {
  static std::mutex m;
  return m;
}

void CPOCTSampleInfo::SetItem(unsigned long id, const char* text) {
  if (text == nullptr) return;
  CGeneralInfo* info = CGeneralInfo::GetGeneralInstance();
  switch (id) {
    case 0x100010: m_strPatientName = text; break;
    case 0x100020: m_strPatientID = text; break;
    case 0x100040: m_strPatientSex = text; break;
    case 0x300003: m_strMsgType = text; break;
    case 0x300004: m_iAckCode = static_cast<int>(std::strtol(text, nullptr, 10)); break;
    case 0x300005: m_strText05 = text; break;
    case 0x300006: m_strSampleID = text; break;
    case 0x300007: m_strUniqueService = text; break;
    case 0x300008: m_strExamDate = text; break;
    case 0x300009: m_strSampleType = text; break;
    case 0x30000a: m_strOprID = text; break;
    case 0x30000b: m_strQCLevel = text; break;
    case 0x30000c: m_strQCName = text; break;
    case 0x30000d: m_strQCType = text; break;
    case 0x30000e: m_strQCLotNum = text; break;
    case 0x300010: m_strText10 = text; break;
    case 0x300061: m_strAckControlID = text; break;
    case 0x300040: info->SetSendProgram(text); break;
    case 0x300041: info->SetRecvProgram(text); break;
    case 0x300042: info->SetSendDevice(text); break;
    case 0x300043: info->SetRecvDevice(text); break;
    case 0x300044: info->SetMSHControllerId(text); break;
    case 0x300045: info->SetCodeType(text); break;
    case 0x300046: info->SetReportType(text); break;
    default: break;
  }
}

std::string CPOCTSampleInfo::GetItem(unsigned long id) const {
  CGeneralInfo* info = CGeneralInfo::GetGeneralInstance();
  switch (id) {
    case 0x100010: return m_strPatientName;
    case 0x100020: return m_strPatientID;
    case 0x100040: return m_strPatientSex;
    case 0x300003: return m_strMsgType;
    case 0x300006: return m_strSampleID;
    case 0x300007: return m_strUniqueService;
    case 0x300008: return m_strExamDate;
    case 0x300009: return m_strSampleType;
    case 0x30000a: return m_strOprID;
    case 0x30000b: return m_strQCLevel;
    case 0x30000c: return m_strQCName;
    case 0x30000d: return m_strQCType;
    case 0x30000e: return m_strQCLotNum;
    case 0x300020: return m_strDecodedOrder;
    case 0x300024: return m_strText24;
    case 0x300061: return m_strAckControlID;
    case 0x300040: return info->GetSendProgram();
    case 0x300041: return info->GetRecvProgram();
    case 0x300042: return info->GetSendDevice();
    case 0x300043: return info->GetRecvDevice();
    case 0x300044: return info->GetMSHControllerId();
    case 0x300045: return info->GetCodeType();
    case 0x300046: return info->GetReportType();
    default: return std::string();
  }
}

void CPOCTSampleInfo::SetOBXItem(int row, unsigned long id, const char* text) {
  if (text == nullptr || row < 0 || row >= m_iOBXNum || id < 0x500001 || id > 0x50000c) return;
  m_OBXRows[static_cast<size_t>(row)].text[id - 0x500001] = text;
}

void CPOCTSampleInfo::InitOBXstruct(int n) {
  if (n < 0) n = 0;
  m_OBXRows.assign(static_cast<size_t>(n), OBXRow());
  m_iOBXNum = n;
}

CConvertSegToPatExam* CConvertSegToPatExam::m_pPatientExam = nullptr;

CConvertSegToPatExam* CConvertSegToPatExam::GetInstance() {
  static CConvertSegToPatExam instance;
  m_pPatientExam = &instance;
  return m_pPatientExam;
}

void CConvertSegToPatExam::InfotoPID(PID& pid, CPOCTSampleInfo* info) {
  if (info == nullptr) return;
  pid.PatientID = info->m_strPatientID;
  pid.Sex = info->m_strPatientSex;
}

void CConvertSegToPatExam::InfotoOBR(OBR& obr, CPOCTSampleInfo* info) {
  if (info == nullptr) return;
  obr.UniqueService = info->m_strUniqueService;
  obr.ExamDate = info->m_strExamDate;
  obr.OprID = info->m_strOprID;
  obr.SampleID = info->m_strSampleID;
  obr.SampleType = info->m_strSampleType;
  obr.QCLevel = info->m_strQCLevel;
  obr.QCName = info->m_strQCName;
  obr.QCType = info->m_strQCType;
  obr.QCLotNum = info->m_strQCLotNum;
}

void CConvertSegToPatExam::InfotoOBX(OBX& obx, CPOCTSampleInfo* info, int row) {
  if (info == nullptr || row < 0 || row >= info->m_iOBXNum) return;
  for (int k = 0; k < 12; ++k) obx.text[k] = info->m_OBXRows[static_cast<size_t>(row)].text[k];
}

void CConvertSegToPatExam::PIDtoInfo(CPOCTSampleInfo* info, PID pid) {
  if (info == nullptr) return;
  info->m_strPatientID = pid.PatientID;
  info->m_strPatientSex = pid.Sex;
}

void CConvertSegToPatExam::OBRtoInfo(CPOCTSampleInfo* info, OBR obr) {
  if (info == nullptr) return;
  info->m_strDecodedService = obr.UniqueService;
  info->m_strDecodedOrder = obr.Spare;
}

void CConvertSegToPatExam::SetTriggerEvent(CPOCTSampleInfo* info, std::string type) {
  if (info != nullptr) info->m_strMsgType = std::move(type);
}

int HL7Init() {
  unsigned long r = CHL7ParseConfig::GetInstance()->ReadConfig(CHL7ParseConfig::HL7_V24);
  if (r == CErrorCode::ms_RETURN_NO_ERROR) r = CReadHL7Table::GetInstance()->ReadTable();
  g_dwErrorCode = r;
  return r == CErrorCode::ms_RETURN_NO_ERROR ? 1 : 0;
}

unsigned long GetErrorCode() { return g_dwErrorCode; }

unsigned long SetItemValueContent(unsigned long id, const char* text) {
  if (g_POCTExamInfo == nullptr) g_POCTExamInfo = new CPOCTSampleInfo();
  if (text == nullptr) return 0;
  g_POCTExamInfo->SetItem(id, text);
  return id;
}

int InitOBXItemNum(int n) {
  if (g_POCTExamInfo == nullptr) return -1;
  g_POCTExamInfo->InitOBXstruct(n);
  return 0;
}

unsigned long SetOBXItemValueContent(int row, unsigned long id, const char* text) {
  if (g_POCTExamInfo == nullptr || text == nullptr) return 0;
  g_POCTExamInfo->SetOBXItem(row, id, text);
  return id;
}

unsigned long SaveXml(char*&, CHL7Msg*) { return 0; }

unsigned long GetItemValueContent(unsigned long id, char* buffer) {
  std::string text = g_POCTExamInfo ? g_POCTExamInfo->GetItem(id) : std::string();
  if (buffer) std::memcpy(buffer, text.c_str(), text.size() + 1);
  return text.size();
}

namespace {

CHL7Seg* First(CHL7Msg* msg, const char* tag) {
  int n = 1;
  return msg->GetSegByTag(msg->GetSegMap(), tag, n);
}

}  // namespace

namespace {

// Step 6 of an encode: the text's length, copied into the buffer without NUL.
unsigned long Output(CHL7Msg* msg, char* buffer, short type) {
  if (type == 1) return SaveXml(buffer, msg);
  if (type != 0) return 0;
  unsigned long length = msg->GetHL7MsgOriginalLength();
  std::vector<char> work(length + 1, '\0');
  unsigned long written = 0;
  if (msg->EncoderHL7OriginalMsg(work.data(), length, written) != CErrorCode::ms_RETURN_NO_ERROR) return kInit;
  if (buffer) std::memcpy(buffer, work.data(), written);
  return written;
}

}  // namespace

unsigned long EncodeHL7Mes(char* buffer, short type) {
  if (g_POCTExamInfo == nullptr) return kInit;
  CPOCTSampleInfo* info = g_POCTExamInfo;
  const std::string msgType = info->m_strMsgType;
  unsigned long result = 0;
  if (msgType == "ACK") {
    CHL7AckMsg ack;
    if (ack.GetMsg() == nullptr) return kInit;
    ack.SetMSAData(static_cast<unsigned long>(info->m_iAckCode), info->m_strAckControlID.c_str());
    result = Output(ack.GetMsg(), buffer, type);
  } else if (msgType == "ORU^R01") {
    CORU_R01 oru;
    if (oru.GetMsg() == nullptr) return kInit;
    CConvertSegToPatExam* conv = CConvertSegToPatExam::GetInstance();
    PID pid;
    conv->InfotoPID(pid, info);
    oru.m_PID = pid;
    OBR obr;
    conv->InfotoOBR(obr, info);
    oru.m_OBR = obr;
    oru.SetPIDData();
    oru.SetOBRData();
    const int n = info->m_iOBXNum;
    oru.InitOBX(n);
    for (int r = 0; r < n; ++r) {
      OBX obx;
      conv->InfotoOBX(obx, info, r);
      oru.m_OBX = obx;
      oru.SetOBXData(r + 1);
    }
    result = Output(oru.GetMsg(), buffer, type);
  }
  if (buffer) CHL7ParseConfig::GetInstance()->ClearMap();
  return result;
}

unsigned long DecodeHL7Mes(char* text, short type) {
  if (text == nullptr || type != 0) return kInit;
  // An encode with a buffer released the rules: read them again.
  if (CHL7ParseConfig::GetInstance()->GetMsgRule("ACK") == nullptr && !HL7Init()) return kInit;
  // Segments end with a carriage return; the last one may come without.
  std::string er7(text);
  while (!er7.empty() && (er7.back() == '\r' || er7.back() == '\n')) er7.pop_back();
  if (er7.empty()) return kInit;
  er7 += '\r';
  char* begin = &er7[0];
  char* end = &er7[er7.size() - 1];
  std::string msgType;
  if (CHL7MsgDeal::HL7GetMsgType(begin, end, msgType) != CErrorCode::ms_RETURN_NO_ERROR) return kInit;
  // The rule is named by type and trigger; an acknowledgement by its type alone
  // ("ACK^R01" is read as "ACK"), and a message structure piece is not part of it.
  std::string kind = msgType.substr(0, msgType.find('^'));
  std::string rest = msgType.find('^') == std::string::npos ? "" : msgType.substr(msgType.find('^') + 1);
  std::string trigger = rest.substr(0, rest.find('^'));
  std::string ruleName = (kind == "ACK" || trigger.empty()) ? kind : kind + "^" + trigger;
  std::unique_ptr<CHL7Msg> msg(CHL7MsgFactory::GetInstance()->CreateHL7Msg(ruleName.c_str()));
  if (!msg) return kInit;
  char* cursor = begin;
  unsigned long left = er7.size();
  unsigned long r = msg->HL7ParseMsg(cursor, end, left);
  if (r != CErrorCode::ms_RETURN_NO_ERROR) return r;
  if (g_POCTExamInfo == nullptr) g_POCTExamInfo = new CPOCTSampleInfo();
  CPOCTSampleInfo* info = g_POCTExamInfo;
  info->m_strMsgType = ruleName;
  std::string value;
  CHL7Seg* msh = msg->GetMSHSeg();
  msh->GetSegString(9, 1, 1, 1, value);  // MSH-10: the field separator is no field here
  CGeneralInfo::GetGeneralInstance()->SetMSHControllerId(value);
  info->m_iAckCode = 0;
  info->m_strAckControlID.clear();
  if (CHL7Seg* msa = First(msg.get(), "MSA")) {
    unsigned long code = 0;
    if (msa->GetSegEncodeValue(1, 1, 1, 1, code) == CErrorCode::ms_RETURN_NO_ERROR)
      info->m_iAckCode = static_cast<int>(code);
    msa->GetSegString(2, 1, 1, 1, info->m_strAckControlID);
  }
  info->m_strPatientID.clear();
  info->m_strPatientName.clear();
  info->m_strPatientSex.clear();
  if (CHL7Seg* pid = First(msg.get(), "PID")) {
    pid->GetSegString(3, 1, 1, 1, info->m_strPatientID);
    std::string family, given;
    pid->GetSegString(5, 1, 1, 1, family);
    pid->GetSegString(5, 1, 2, 1, given);
    info->m_strPatientName = given.empty() ? family : family + " " + given;
    pid->GetSegString(8, 1, 1, 1, info->m_strPatientSex);
  }
  return CErrorCode::ms_RETURN_NO_ERROR;
}
