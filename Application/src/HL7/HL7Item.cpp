/*
 * Holds one shared record of message items, turns it into HL7 text and fills it from received HL7
 * text. Values go in by id through the setters, while header settings among them pass on to the
 * CGeneralInfo singleton. EncodeHL7Mes builds a message tree from both and is meant to be called
 * twice, first with a null buffer for the size and then with a buffer for the bytes. DecodeHL7Mes
 * parses a text and writes the results back into the same record. Both directions need the rules
 * and tables that HL7Init reads, and an encode into a buffer releases the rules again.
 * HL7ExportMutex hands out one mutex for callers; no function here takes it itself.
 */
#include "HL7Item.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "HL7Msg.h"
#include "HL7ResultMsg.h"
#include "HL7Rules.h"
#include "HL7Table.h"

// Null until the first SetItemValueContent or the first successful decode creates the record. It
// then stays for the life of the process, so values set for one message are still there for the
// next.
CPOCTSampleInfo* g_POCTExamInfo = nullptr;

namespace {

// Written by HL7Init alone; encode and decode report their failures through their return values.
unsigned long g_dwErrorCode = 0;

// Why the last result message was not made, or empty.
std::string g_strRefusal;

// The failure result of encode and decode. An encode returns it through the same type as a byte
// count, so a caller has to compare with it before using the result as a length.
const unsigned long kInit = CErrorCode::ms_ERROR_HL7_INIT;

}  // namespace

std::mutex& HL7ExportMutex() {
  static std::mutex m;
  return m;
}

// A null text leaves the old value, an empty text clears it, and an id without a case is ignored.
// The ids 0x300040 to 0x300046 do not land in this record but in the process-wide header settings.
void CPOCTSampleInfo::SetItem(unsigned long id, const char* text) {
  if (text == nullptr) return;
  CGeneralInfo* info = CGeneralInfo::GetGeneralInstance();
  switch (id) {
    case 0x100010: m_strPatientName = text; break;
    case 0x100020: m_strPatientID = text; break;
    case 0x100040: m_strPatientSex = text; break;
    case 0x300003: m_strMsgType = text; break;
    // Text that does not start with a number gives 0, and digits are read up to the first other
    // character, so "12x" gives 12.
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

// An id without a case gives an empty text, the same as an item that was not filled. The ids
// 0x300020 and 0x300024 can be read here but have no case in SetItem.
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

// Rows count from 0 and exist only after InitOBXstruct has made them. The twelve ids map to the
// indexes 0 to 11, so 0x500003 goes to text[2]; anything outside these ranges is dropped without a
// sign.
void CPOCTSampleInfo::SetOBXItem(int row, unsigned long id, const char* text) {
  if (text == nullptr || row < 0 || row >= m_iOBXNum || id < 0x500001 || id > 0x50000c) return;
  m_OBXRows[static_cast<size_t>(row)].text[id - 0x500001] = text;
}

// Replaces all rows with blank ones, even when the number stays the same, so it has to run before
// the rows are filled. The count and the vector are set together because the row checks elsewhere
// test the count and then index the vector.
void CPOCTSampleInfo::InitOBXstruct(int n) {
  if (n < 0) n = 0;
  m_OBXRows.assign(static_cast<size_t>(n), OBXRow());
  m_iOBXNum = n;
}

CConvertSegToPatExam* CConvertSegToPatExam::m_pPatientExam = nullptr;

// The pointer refers to a function static, so callers must not delete it.
CConvertSegToPatExam* CConvertSegToPatExam::GetInstance() {
  static CConvertSegToPatExam instance;
  m_pPatientExam = &instance;
  return m_pPatientExam;
}

// The patient's name is not handed on to the segment, which is why BuildInputs does not compare it
// either.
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

// A row outside the record leaves obx as the caller passed it.
void CConvertSegToPatExam::InfotoOBX(OBX& obx, CPOCTSampleInfo* info, int row) {
  if (info == nullptr || row < 0 || row >= info->m_iOBXNum) return;
  for (int k = 0; k < 12; ++k) obx.text[k] = info->m_OBXRows[static_cast<size_t>(row)].text[k];
}

void CConvertSegToPatExam::PIDtoInfo(CPOCTSampleInfo* info, PID pid) {
  if (info == nullptr) return;
  info->m_strPatientID = pid.PatientID;
  info->m_strPatientSex = pid.Sex;
}

// Goes to the decoded members and not to those InfotoOBR reads, so a received order does not
// change what the next message sends.
void CConvertSegToPatExam::OBRtoInfo(CPOCTSampleInfo* info, OBR obr) {
  if (info == nullptr) return;
  info->m_strDecodedService = obr.UniqueService;
  info->m_strDecodedOrder = obr.Spare;
}

void CConvertSegToPatExam::SetTriggerEvent(CPOCTSampleInfo* info, std::string type) {
  if (info != nullptr) info->m_strMsgType = std::move(type);
}

// The tables are read only when the rules were read without error, so the kept code is that of the
// first step that failed. The result is 1 for success and 0 for failure, the reverse of the error
// codes' sense.
int HL7Init() {
  unsigned long r = CHL7ParseConfig::GetInstance()->ReadConfig(CHL7ParseConfig::HL7_V24);
  if (r == CErrorCode::ms_RETURN_NO_ERROR) r = CReadHL7Table::GetInstance()->ReadTable();
  g_dwErrorCode = r;
  return r == CErrorCode::ms_RETURN_NO_ERROR ? 1 : 0;
}

unsigned long GetErrorCode() { return g_dwErrorCode; }

std::string GetRefusedField() { return g_strRefusal; }

// A null text still creates the record but returns 0. A returned id says that the text was passed
// on, not that the id is a known one.
unsigned long SetItemValueContent(unsigned long id, const char* text) {
  if (g_POCTExamInfo == nullptr) g_POCTExamInfo = new CPOCTSampleInfo();
  if (text == nullptr) return 0;
  g_POCTExamInfo->SetItem(id, text);
  return id;
}

// Needs an existing record, so at least one SetItemValueContent call has to come first; without it
// the result is -1.
int InitOBXItemNum(int n) {
  if (g_POCTExamInfo == nullptr) return -1;
  g_POCTExamInfo->InitOBXstruct(n);
  return 0;
}

// The id comes back even when SetOBXItem dropped the text because the row or the id was out of
// range.
unsigned long SetOBXItemValueContent(int row, unsigned long id, const char* text) {
  if (g_POCTExamInfo == nullptr || text == nullptr) return 0;
  g_POCTExamInfo->SetOBXItem(row, id, text);
  return id;
}

unsigned long SaveXml(char*&, CHL7Msg*) { return 0; }

// The buffer must hold one byte more than the returned length, since the closing NUL is copied but
// not counted: "ABC" returns 3 and writes 4 bytes. A null buffer only asks for the length.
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
// The ER7 text is left in `text` (and `encoded` set) for the call that follows.
unsigned long Output(CHL7Msg* msg, char* buffer, short type, std::string& text, bool& encoded) {
  // Stays false on every path but a completed ER7 encode, so that EncodeHL7Mes does not keep a
  // failed or different output.
  encoded = false;
  if (type == 1) return SaveXml(buffer, msg);
  if (type != 0) return 0;
  unsigned long length = msg->GetHL7MsgOriginalLength();
  // Written in place: the tree and one copy of its text are all the heap holds.
  text.assign(length, '\0');
  unsigned long written = 0;
  if (msg->EncoderHL7OriginalMsg(&text[0], length, written) != CErrorCode::ms_RETURN_NO_ERROR) {
    text.clear();
    return kInit;
  }
  // The encoder reports what it really wrote; cutting the text to that count keeps unused zero
  // bytes out of the message and out of the returned length.
  text.resize(written);
  if (buffer) std::memcpy(buffer, text.data(), written);
  encoded = true;
  return written;
}

// Everything a message is built from: the item record, the header settings,
// the header's date and time (to the second) and the state of rules and tables.
struct BuildInputs {
  std::string msgType;
  int ackCode = 0;
  std::string ackControlID;
  std::string header[16];
  int obxNum = 0;
  std::vector<OBXRow> rows;
  std::string dateTime;
  unsigned long rulesGeneration = 0;
  unsigned long tablesGeneration = 0;

  // `now` is the clock's text from before the build.
  void Take(const CPOCTSampleInfo& info, const std::string& now) {
    msgType = info.m_strMsgType;
    ackCode = info.m_iAckCode;
    ackControlID = info.m_strAckControlID;
    CGeneralInfo* g = CGeneralInfo::GetGeneralInstance();
    // Program and device are joined with a line feed so that moving a character from one to the
    // other shows: "AB" with "C" gives a different text from "A" with "BC". The array size, the
    // header member and the loop in operator== must all change together when a value is added, and
    // any new item that reaches the message belongs here.
    const std::string values[16] = {info.m_strPatientID, info.m_strPatientSex, info.m_strUniqueService,
                                    info.m_strExamDate,  info.m_strOprID,      info.m_strSampleID,
                                    info.m_strSampleType, info.m_strQCLevel,   info.m_strQCName,
                                    info.m_strQCType,    info.m_strQCLotNum,   g->GetSendProgram() + '\n' +
                                    g->GetSendDevice(),  g->GetRecvProgram() + '\n' + g->GetRecvDevice(),
                                    g->GetMSHControllerId(), g->GetReportType(), g->GetCodeType()};
    for (int i = 0; i < 16; ++i) header[i] = values[i];
    const size_t n = info.m_iOBXNum > 0 ? static_cast<size_t>(info.m_iOBXNum) : 0;
    obxNum = info.m_iOBXNum;
    // The smaller of count and vector size bounds the copy, so the end iterator cannot pass the
    // last row.
    rows.assign(info.m_OBXRows.begin(), info.m_OBXRows.begin() + static_cast<long>(std::min(n, info.m_OBXRows.size())));
    dateTime = now;
    rulesGeneration = CHL7ParseConfig::GetInstance()->GetGeneration();
    tablesGeneration = CReadHL7Table::GetGeneration();
  }

  // The row counts are compared before the rows themselves; the loop below indexes both vectors
  // with the same r and relies on that.
  bool operator==(const BuildInputs& o) const {
    if (msgType != o.msgType || ackCode != o.ackCode || obxNum != o.obxNum || ackControlID != o.ackControlID ||
        dateTime != o.dateTime || rulesGeneration != o.rulesGeneration ||
        tablesGeneration != o.tablesGeneration || rows.size() != o.rows.size())
      return false;
    for (int i = 0; i < 16; ++i)
      if (header[i] != o.header[i]) return false;
    for (size_t r = 0; r < rows.size(); ++r)
      for (int k = 0; k < 12; ++k)
        if (rows[r].text[k] != o.rows[r].text[k]) return false;
    return true;
  }
};

// The measuring call (null buffer) keeps the text it built; the writing call
// that follows copies it when nothing it was built from has changed since,
// the clock's second included, so the bytes are those a second build gives.
struct KeptMessage {
  bool valid = false;
  BuildInputs inputs;
  std::string text;
};

KeptMessage& Kept() {
  static KeptMessage kept;
  return kept;
}

// `made` is false when the factory gave no message.
unsigned long Build(CPOCTSampleInfo* info, char* buffer, short type, std::string& text, bool& encoded, bool& made) {
  // The refusal text is emptied at the start of every build. When a kept text is reused no build
  // runs, but the build that made it had succeeded and left the refusal empty.
  const std::string& msgType = info->m_strMsgType;
  encoded = false;
  made = true;
  g_strRefusal.clear();
  if (msgType == "ACK") {
    CHL7AckMsg ack;
    // The comma expression first sets made to false and then returns kInit. That flag lets
    // EncodeHL7Mes tell this case from a refused or failed encode, which returns the same code but
    // still releases the rules when a buffer was given.
    if (ack.GetMsg() == nullptr) return made = false, kInit;
    ack.SetMSAData(static_cast<unsigned long>(info->m_iAckCode), info->m_strAckControlID.c_str());
    return Output(ack.GetMsg(), buffer, type, text, encoded);
  }
  if (msgType == "ORU^R01") {
    CORU_R01 oru;
    if (oru.GetMsg() == nullptr) return made = false, kInit;
    CConvertSegToPatExam* conv = CConvertSegToPatExam::GetInstance();
    PID pid;
    conv->InfotoPID(pid, info);
    // The segment structs are the input of the Set calls below, which take no arguments, so they
    // have to be assigned first.
    oru.m_PID = pid;
    OBR obr;
    conv->InfotoOBR(obr, info);
    oru.m_OBR = obr;
    oru.SetPIDData();
    oru.SetOBRData();
    // Results under no patient or sample would be filed wrongly at the lab.
    if (!oru.GetRefusal().empty()) {
      g_strRefusal = oru.GetRefusal();
      return kInit;
    }
    const int n = info->m_iOBXNum;
    oru.InitOBX(n);
    for (int r = 0; r < n; ++r) {
      OBX obx;
      conv->InfotoOBX(obx, info, r);
      oru.m_OBX = obx;
      // The record counts rows from 0 and the message from 1, so row 0 becomes result 1.
      oru.SetOBXData(r + 1);
    }
    return Output(oru.GetMsg(), buffer, type, text, encoded);
  }
  // An unknown message type gives length 0 with made still true, so a call with a buffer goes on
  // to release the rules.
  return 0;
}

}  // namespace

// Returns the number of bytes, without a closing NUL, or kInit. The buffer has to be at least as
// large as the size the measuring call gave for the same items.
unsigned long EncodeHL7Mes(char* buffer, short type) {
  if (g_POCTExamInfo == nullptr) return kInit;
  CPOCTSampleInfo* info = g_POCTExamInfo;
  KeptMessage& kept = Kept();
  const bool keepable = type == 0 && (info->m_strMsgType == "ACK" || info->m_strMsgType == "ORU^R01");
  std::string clock;
  // Read before the build, so a second that ends during the build makes the kept entry too old
  // rather than too new. With 10:00:00 stored and a message stamped 10:00:01, a writing call at
  // 10:00:01 finds a difference and builds again.
  if (keepable) CHL7Facilitate::GetCurrentDateTime(clock);
  BuildInputs now;
  if (keepable && kept.valid) now.Take(*info, clock);
  unsigned long result = 0;
  if (keepable && kept.valid && kept.inputs == now) {
    result = kept.text.size();
    if (buffer) std::memcpy(buffer, kept.text.data(), kept.text.size());
  } else {
    // Dropped before the build, so a build that fails cannot leave an older text to be reused.
    kept.valid = false;
    std::string text;
    bool encoded = false, made = true;
    result = Build(info, buffer, type, text, encoded, made);
    // No message: nothing written, the rules stay as they are.
    if (!made) return kInit;
    if (keepable && encoded && buffer == nullptr) {
      // Taken after the build (which changes none of it), so the message
      // tree and this copy are never on the heap together.
      kept.text = std::move(text);
      kept.inputs.Take(*info, clock);
      kept.valid = true;
    }
  }
  // A kept text serves one writing call at most. The rules are released here as well; DecodeHL7Mes
  // reads them again when it needs them, while this function has no such step.
  if (buffer) {
    kept.valid = false;
    CHL7ParseConfig::GetInstance()->ClearMap();
  }
  return result;
}

// Works on a copy, so the caller's text is not changed. The record is touched only after the whole
// message has parsed; on an earlier failure it keeps its former values.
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
  // Points at the closing carriage return itself, not past it, whereas the count in left includes
  // that byte.
  char* end = &er7[er7.size() - 1];
  std::string msgType;
  if (CHL7MsgDeal::HL7GetMsgType(begin, end, msgType) != CErrorCode::ms_RETURN_NO_ERROR) return kInit;
  // The rule is named by type and trigger; an acknowledgement by its type alone
  // ("ACK^R01" is read as "ACK"), and a message structure piece is not part of it.
  std::string kind = msgType.substr(0, msgType.find('^'));
  std::string rest = msgType.find('^') == std::string::npos ? "" : msgType.substr(msgType.find('^') + 1);
  std::string trigger = rest.substr(0, rest.find('^'));
  // For "ORU^R01^ORU_R01" kind is "ORU", rest is "R01^ORU_R01" and trigger is "R01", which gives
  // "ORU^R01". A type without "^" has an empty trigger and is used as it stands.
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
  // This is the same setting an encode takes its control id from, so the received id replaces the
  // one set for sending until 0x300044 is set again.
  CGeneralInfo::GetGeneralInstance()->SetMSHControllerId(value);
  // Reset first because the MSA segment may be absent; otherwise the acknowledgement of an earlier
  // message would remain. A code that cannot be read also leaves 0.
  info->m_iAckCode = 0;
  info->m_strAckControlID.clear();
  if (CHL7Seg* msa = First(msg.get(), "MSA")) {
    unsigned long code = 0;
    if (msa->GetSegEncodeValue(1, 1, 1, 1, code) == CErrorCode::ms_RETURN_NO_ERROR)
      info->m_iAckCode = static_cast<int>(code);
    msa->GetSegString(2, 1, 1, 1, info->m_strAckControlID);
  }
  // Cleared for the same reason: a message without a PID segment must not show the previous
  // patient.
  info->m_strPatientID.clear();
  info->m_strPatientName.clear();
  info->m_strPatientSex.clear();
  if (CHL7Seg* pid = First(msg.get(), "PID")) {
    pid->GetSegString(3, 1, 1, 1, info->m_strPatientID);
    std::string family, given;
    pid->GetSegString(5, 1, 1, 1, family);
    pid->GetSegString(5, 1, 2, 1, given);
    // The space is added only when there is a given name, so a family name alone has no trailing
    // blank.
    info->m_strPatientName = given.empty() ? family : family + " " + given;
    pid->GetSegString(8, 1, 1, 1, info->m_strPatientSex);
  }
  return CErrorCode::ms_RETURN_NO_ERROR;
}
