#include "ExportReportHL7.h"

#include <memory>
#include <vector>

#include "HL7ErrorCode.h"
#include "HL7Msg.h"
#include "HL7Rules.h"
#include "HL7Table.h"
#include "MeasureCommon.h"

namespace database {

namespace {

struct ObxValues {
  std::string setId, valueType, kind, name, value, unit, range, flag, calibration, qcStatus, date, oper;
};

// The point-of-care message between SetMSHData and EncodeData.
struct PendingMessage {
  std::string reportType, examined, oper, patientId, sex, sampleId, sampleType;
  std::string qcLevel, qcName, qcType, qcLot;
  std::string sendingDevice;
  std::vector<ObxValues> rows;
};

PendingMessage& Pending() {
  static PendingMessage message;
  return message;
}

void Set(CHL7Seg* seg, unsigned long field, unsigned long comp, const std::string& text) {
  if (seg != nullptr && !text.empty()) seg->SetSegString(field, 1, comp, 1, text.c_str());
}

}  // namespace

void ExportReportHL7::SetMSHData(SMeasureData* record) {
  CHL7ParseConfig::GetInstance()->ClearMap();
  CHL7ParseConfig::GetInstance()->ReadConfig(1);
  CReadHL7Table::GetInstance()->ReadTable();
  PendingMessage& m = Pending();
  m = PendingMessage();
  if (record == nullptr) return;
  m.sendingDevice = GetSystemID();
  m.reportType = record->header[0];
  m.examined = record->header[2];
  m.oper = record->header[3];
  m.patientId = record->header[4];
  m.sex = record->header[5];
  m.sampleId = record->header[6];
  m.sampleType = record->header[7];
}

void ExportReportHL7::SetOBXDataSample(SMeasureData* record) {
  PendingMessage& m = Pending();
  m.rows.clear();
  if (record == nullptr) return;
  const int measured = record->measure_count < 0 ? 0 : record->measure_count;
  const int calculated = record->calculate_count < 0 ? 0 : record->calculate_count;
  const int entries = record->info_count < 0 ? 0 : record->info_count;
  int counter = 0;
  for (int r = 0; r < measured + calculated && r < 40; ++r) {
    const std::string* t = record->result[r].text;
    ObxValues v{std::to_string(counter++), t[0], t[1], t[2], t[3], t[4], t[5], t[6],
                r < measured ? t[7] : std::string(), std::string(), t[9], t[10]};
    m.rows.push_back(v);
  }
  for (int e = 0; e < entries && e < 30; ++e) {
    const std::string* t = record->info[e];
    ObxValues v{std::to_string(counter++), t[0], t[1], t[2], t[3], t[4], "", "", "", "", t[5], t[6]};
    m.rows.push_back(v);
  }
}

int ExportReportHL7::EncodeData(SMeasureData*, std::string& message) {
  message.clear();
  const PendingMessage& m = Pending();
  std::unique_ptr<CHL7Msg> msg(CHL7MsgFactory::GetInstance()->CreateHL7Msg("ORU^R01"));
  if (!msg) return static_cast<int>(CErrorCode::ms_ERROR_HL7_INIT);

  std::map<unsigned long, CHL7Seg*> nodes = msg->GetSegMap();
  CHL7Seg* msh = msg->GetMSHSeg();
  // MSH positions count from the encoding characters (MSH-2 is position 1).
  Set(msh, 2, 1, "q73");
  Set(msh, 2, 2, m.sendingDevice);
  Set(msh, 17, 1, "UNICODE UTF-8");

  int n = 1;
  CHL7Seg* pid = msg->GetSegByTag(nodes, "PID", n);
  Set(pid, 1, 1, "1");
  Set(pid, 3, 1, m.patientId);
  Set(pid, 8, 1, m.sex);

  n = 1;
  CHL7Seg* obr = msg->GetSegByTag(nodes, "OBR", n);
  Set(obr, 1, 1, "1");
  Set(obr, 2, 1, m.sampleId);
  Set(obr, 4, 1, "QUVO");
  Set(obr, 4, 2, "q73");
  Set(obr, 7, 1, m.examined);
  Set(obr, 15, 1, m.sampleType);
  Set(obr, 24, 1, m.reportType);
  Set(obr, 34, 1, m.oper);

  if (!m.rows.empty()) {
    n = 1;
    CHL7Seg* first = msg->GetSegByTag(nodes, "OBX", n);
    if (first == nullptr) return static_cast<int>(CErrorCode::ms_ERROR_HL7_INIT);
    CHL7Seg* group = nullptr;
    if (m.rows.size() > 1) {
      if (first->GetParent() == nullptr || first->GetParent()->GetParent() == nullptr ||
          !first->GetParent()->GetParent()->CanInsertRepeateSeg(group) || group == nullptr ||
          group->InsertRepeatedSeg(m.rows.size() - 1) != CErrorCode::ms_RETURN_NO_ERROR)
        return static_cast<int>(CErrorCode::ms_ERROR_HL7_INIT);
    }
    for (size_t r = 0; r < m.rows.size(); ++r) {
      int k = static_cast<int>(r) + 1;
      CHL7Seg* obx = msg->GetSegByTag(msg->GetSegMap(), "OBX", k);
      if (obx == nullptr) return static_cast<int>(CErrorCode::ms_ERROR_HL7_INIT);
      const ObxValues& v = m.rows[r];
      Set(obx, 1, 1, v.setId);
      Set(obx, 2, 1, v.valueType);
      Set(obx, 3, 1, v.kind);
      Set(obx, 3, 2, v.name);
      Set(obx, 5, 1, v.value);
      Set(obx, 6, 1, v.unit);
      Set(obx, 7, 1, v.range);
      Set(obx, 8, 1, v.flag);
      Set(obx, 13, 1, v.calibration);
      Set(obx, 14, 1, v.date);
      Set(obx, 16, 1, v.oper);
    }
  }
  std::string text;
  if (msg->EncodeToString(text) != CErrorCode::ms_RETURN_NO_ERROR) return static_cast<int>(CErrorCode::ms_ERROR_HL7_INIT);
  message = text;
  return static_cast<int>(message.size());
}

}  // namespace database
