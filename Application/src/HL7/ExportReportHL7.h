// The HL7 result exporter: turns one export record into an ORU^R01 message in
// ER7 form. Made for one export and deleted after it; the message being built
// is process-wide (one export at a time, on the network thread).
#pragma once

#include <string>

#include "SMeasureData.h"

namespace database {

class ExportReportHL7 {
 public:
  virtual ~ExportReportHL7() {}

  // Reads the rule files and code tables again, drops the message of the
  // last export and takes the header and order values of the record.
  void SetMSHData(SMeasureData* record);
  // Takes one result segment per measured row, calculated row and
  // information entry, in that order.
  void SetOBXDataSample(SMeasureData* record);
  // The encoded message and its length in bytes; when no message can be
  // built from the rule files, 65536 and an empty message.
  int EncodeData(SMeasureData* record, std::string& message);
};

}  // namespace database
