#include "HL7Item.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "HL7Msg.h"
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

unsigned long EncodeHL7Mes(char* buffer, short type) {
  if (g_POCTExamInfo == nullptr) return kInit;
  const std::string& msgType = g_POCTExamInfo->m_strMsgType;
  unsigned long result = 0;
  if (msgType == "ACK" || msgType == "ORU^R01") {
    std::unique_ptr<CHL7Msg> msg(CHL7MsgFactory::GetInstance()->CreateHL7Msg(msgType.c_str()));
    if (!msg) return kInit;
    if (msgType == "ACK") {
      if (CHL7Seg* msa = First(msg.get(), "MSA")) {
        msa->SetSegEncodeValue(1, 1, 1, 1, static_cast<unsigned long>(g_POCTExamInfo->m_iAckCode));
        msa->SetSegString(2, 1, 1, 1, g_POCTExamInfo->m_strAckControlID.c_str());
      }
    } else if (CHL7Seg* pid = First(msg.get(), "PID")) {
      pid->SetSegString(3, 1, 1, 1, g_POCTExamInfo->m_strPatientID.c_str());
      pid->SetSegString(8, 1, 1, 1, g_POCTExamInfo->m_strPatientSex.c_str());
    }
    if (type == 0) {
      unsigned long length = msg->GetHL7MsgOriginalLength();
      std::vector<char> work(length + 1, '\0');
      unsigned long written = 0;
      if (msg->EncoderHL7OriginalMsg(work.data(), length, written) != CErrorCode::ms_RETURN_NO_ERROR) return kInit;
      if (buffer) std::memcpy(buffer, work.data(), written);
      result = written;
    }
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
