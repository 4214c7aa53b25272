// What the four QC stores and the two logs share for their XML reports and
// their record archives: one description per store, the report of the rows
// of a query and the archive export. Internal to the record stores and their
// shared base.
#pragma once

#include <string>

#include "CSqlite3DB.h"

namespace database {
namespace qc_log {

enum Kind { kCalver, kLiquid, kSimulator, kProficiency, kNote, kError };

struct StoreInfo {
  const char* table;
  const char* folder;       // report folder, with its closing "/"
  const char* prefix;       // report file: prefix + "_" + accession + ".xml"
  const char* archive;      // archive of one record (of "ALL" for the QC stores)
  const char* exportFolder; // below "/mnt/usb/POCT/" and ".../Backup/"
  int allCount;             // QC stores: records an "ALL" archive takes
  bool paged;               // the logs: every record, pages of 2000
};

const StoreInfo& Info(Kind kind);

// The rows of the store's table with that accession; false (nothing to
// report, result -1) when there are several. Makes the report folder.
bool SelectRecord(Kind kind, const std::string& accession, YOZ::CSqlite3Table* rows);
// Writes one report file per row 0..count-1: 0, or -1 when a log's template
// cannot be read (earlier files stay).
int WriteReports(Kind kind, YOZ::CSqlite3Table& rows, int count);
// The archive export of the store: modes 0 (data manager), 1 (USB disk) and
// 2 (USB backup).
int Export(Kind kind, const std::string& key, int mode);

}  // namespace qc_log
}  // namespace database
