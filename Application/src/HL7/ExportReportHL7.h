// The HL7 result exporter: turns one export record (patient or QC) into an
// ORU^R01 message in ER7 form through the item interface and the export's
// message record `objHL7Msg`. Made for one export and deleted after it.
#pragma once

#include <mutex>
#include <string>

#include "SMeasureData.h"

namespace database {

class ExportReportHL7 {
 public:
  ExportReportHL7();
  virtual ~ExportReportHL7();

  // Reads the rule files and code tables again and hands the header, patient
  // and order values of a patient record to the engine. Takes the export lock,
  // held until EncodeData (or the exporter's end).
  void SetMSHData(SMeasureData* record);
  // The same for a QC record: QC level, name, type and lot in place of the
  // patient and sample.
  void SetMSHDataQc(SMeasureData* record);
  // One result row per measured row, calculated row and information entry,
  // in that order, numbered from "0".
  void SetOBXDataSample(SMeasureData* record);
  // The encoded message and its length in bytes; the encoder's error code
  // (65536) and an empty message when none can be built. Releases the lock.
  int EncodeData(SMeasureData* record, std::string& message);

 private:
  void SetHeader(SMeasureData* record, bool qc);

  std::unique_lock<std::mutex> m_Lock;
};

}  // namespace database
