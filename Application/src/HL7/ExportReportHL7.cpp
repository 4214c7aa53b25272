#include "ExportReportHL7.h"

#include <atomic>
#include <cstdio>
#include <vector>

#include "HL7ErrorCode.h"
#include "HL7Item.h"
#include "HL7MsgDeal.h"
#include "HL7Table.h"
#include "MeasureCommon.h"
#include "POCTHL7Message.h"

// The export's message record: its header members persist between exports.
CPOCTHL7Message objHL7Msg;

namespace database {

namespace {

// A message control ID of its own for every message (20 characters at most):
// the send time and a running number, so two messages of one second differ
// and a laboratory system can tell a repeat from a new result.
std::string NextControlId() {
  static std::atomic<unsigned> sequence{0};
  std::string now;
  CHL7Facilitate::GetCurrentDateTime(now);
  char number[8];
  std::snprintf(number, sizeof number, "%04u", sequence++ % 10000u);
  return now + number;
}

// The record's reference range is its limits joined by "^": each limit is a
// text of the record, the "^" between them the store's own.
std::string RangeER7(const std::string& range) {
  std::string er7;
  size_t at = 0;
  for (size_t caret; (caret = range.find('^', at)) != std::string::npos; at = caret + 1)
    er7 += CHL7MsgDeal::EscapeText(range.substr(at, caret - at)) + "^";
  return er7 + CHL7MsgDeal::EscapeText(range.substr(at));
}

}  // namespace

ExportReportHL7::ExportReportHL7() : m_Lock(HL7ExportMutex(), std::defer_lock) {}

ExportReportHL7::~ExportReportHL7() {}

void ExportReportHL7::SetMSHData(SMeasureData* record) { SetHeader(record, false); }

void ExportReportHL7::SetMSHDataQc(SMeasureData* record) { SetHeader(record, true); }

void ExportReportHL7::SetHeader(SMeasureData* record, bool qc) {
  // The item record, the header settings and the rules are process-wide: one
  // export at a time from here to the last encode.
  if (!m_Lock.owns_lock()) m_Lock.lock();
  const std::string facility = "q73^" + CHL7MsgDeal::EscapeText(GetSystemID());
  HL7Init();
  CPOCTHL7SampleInfo& i = objHL7Msg.m_Info;
  i.ClearInfo();
  i.PatientID.clear();
  i.SetSex("");
  if (qc) {
    i.SetSampleID("");
    i.SetSampleType("");
  } else {
    i.SetQCLevel("");
    i.SetQCName("");
    i.SetQCType("");
    i.SetQCLotNum("");
  }
  i.MsgType = "ORU^R01";
  i.CodeType = "UNICODE UTF-8";
  if (record != nullptr) {
    const std::string* h = record->header;
    i.ReportType = h[0];
    i.SetUniqueService("QUVO^q73");
    if (qc) {
      i.SetQCLevel(h[8]);
      i.SetQCName(h[9]);
      i.SetQCType(h[10]);
      i.SetQCLotNum(h[11]);
    } else {
      i.PatientID = h[4];
      i.SetSex(h[5]);
      i.SetSampleID(h[6]);
      i.SetSampleType(h[7]);
    }
    i.SetOprID(h[3]);
    i.SetExamDate(h[2]);
  }
  i.SendDevice = facility;
  i.MSHControllerId = NextControlId();
  objHL7Msg.SetInfo();
}

void ExportReportHL7::SetOBXDataSample(SMeasureData* record) {
  if (record == nullptr) {
    objHL7Msg.InitOBXnum(0);
    return;
  }
  int measured = record->measure_count < 0 ? 0 : record->measure_count;
  int calculated = record->calculate_count < 0 ? 0 : record->calculate_count;
  int entries = record->info_count < 0 ? 0 : record->info_count;
  // Bounded by the record's tables.
  if (measured > 40) measured = 40;
  if (measured + calculated > 40) calculated = 40 - measured;
  if (entries > 30) entries = 30;
  objHL7Msg.InitOBXnum(measured + calculated + entries);
  CPOCTHL7SampleInfo& i = objHL7Msg.m_Info;
  int n = 0;
  for (int r = 0; r < measured + calculated; ++r) {
    const std::string* t = record->result[r].text;
    i.ClearInfo();
    i.SetOBXIndex(std::to_string(n));
    i.SetOBXValueType(t[0]);
    i.SetOBXObservationIdentify(t[1]);
    i.SetOBXObserveName(t[2]);
    i.SetOBXObserveValue(t[3]);
    i.SetOBXObserveUnit(t[4]);
    i.SetOBXObserveRange(RangeER7(t[5]));
    i.SetOBXObserveFlag(t[6]);
    if (r < measured) {  // calculated rows carry neither
      i.SetOBXCaliResult(t[7]);
      i.SetOBXQCStatus(t[8]);
    }
    i.SetOBXObserveDate(t[9]);
    i.SetOBXOprID(t[10]);
    objHL7Msg.SetOBXInfo(n++);
  }
  for (int e = 0; e < entries; ++e) {
    const std::string* t = record->info[e];
    i.ClearInfo();
    i.SetOBXIndex(std::to_string(n));
    i.SetOBXValueType(t[0]);
    i.SetOBXObservationIdentify(t[1]);
    i.SetOBXObserveName(t[2]);
    i.SetOBXObserveValue(t[3]);
    i.SetOBXObserveUnit(t[4]);
    i.SetOBXObserveDate(t[5]);
    i.SetOBXOprID(t[6]);
    objHL7Msg.SetOBXInfo(n++);
  }
}

int ExportReportHL7::EncodeData(SMeasureData*, std::string& message) {
  message.clear();
  const unsigned long length = EncodeHL7Mes(nullptr, 0);
  std::vector<char> buffer(length + 1, '\0');
  const unsigned long result = EncodeHL7Mes(buffer.data(), 0);
  if (result != CErrorCode::ms_ERROR_HL7_INIT && result <= length) message.assign(buffer.data(), result);
  else if (!GetRefusedField().empty()) std::fprintf(stderr, "HL7 export: not sent: %s\n", GetRefusedField().c_str());
  if (m_Lock.owns_lock()) m_Lock.unlock();
  return static_cast<int>(result);
}

}  // namespace database
