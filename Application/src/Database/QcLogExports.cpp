// The record archives of the QC stores and of the two logs: the report files
// compressed in place, packed by tar in the report folder and sent to the
// data manager or moved to the USB disk. Runs on the network thread; every
// shell line goes through the command service.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "CalverDatabase.h"
#include "ErrorDatabase.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "LiquidCtlDatabase.h"
#include "NoteDatabase.h"
#include "ProficiencyDatabase.h"
#include "QcLogStores.h"
#include "SimulatorDatabase.h"
#include "TarSocket.h"

namespace database {
namespace qc_log {

namespace {

const int kLogPage = 2000;

// True when the line ran and ended well.
bool Run(const std::string& line) {
  if (tf != nullptr) return tf->Cmd_Exec(line);
  const host::CommandOutcome o = host::CommandSeam::Execute(line);
  return o.answered && o.status == 0;
}

// A key that reaches a shell line: "ALL" or an accession in decimal.
bool KeyUsable(const std::string& key) {
  if (key == "ALL") return true;
  if (key.empty() || key.size() > 10) return false;
  for (char c : key)
    if (c < '0' || c > '9') return false;
  return true;
}

// The blank-separated names, each quoted for the shell line.
std::string Quoted(const std::string& list) {
  std::string out;
  size_t i = 0;
  while (i < list.size()) {
    const size_t blank = list.find(' ', i);
    const size_t end = blank == std::string::npos ? list.size() : blank;
    if (end > i) out += " " + host::ShellQuote(list.substr(i, end - i));
    i = end + 1;
  }
  return out;
}

// tar in the report folder; an archive of that name left by an earlier
// export that failed goes first, so a tar that makes nothing sends nothing
// stale. False when tar did not end well: what it left is no archive to send.
bool Pack(const StoreInfo& s, const std::string& archive, const std::string& names) {
  const std::string path = std::string(s.folder) + archive;
  host::Unlink(path);
  if (Run(std::string("cd ") + s.folder + ";tar -zcvf " + archive + names) && host::Exists(path)) return true;
  host::Unlink(path);
  std::fprintf(stderr, "record export: %s could not be packed\n", archive.c_str());
  return false;
}

std::string UsbFolder(const StoreInfo& s, int mode) {
  return std::string(mode == 2 ? "/mnt/usb/POCT/Backup/" : "/mnt/usb/POCT/") + s.exportFolder + "/";
}

std::string Single(const StoreInfo& s, const std::string& accession) {
  return " " + host::ShellQuote(std::string(s.prefix) + "_" + accession + ".xml.gz");
}

int ExportArchive(const StoreInfo& s, const std::string& key, int mode) {
  // The capacity export's one archive holds every row, however many.
  int count = s.allCount;
  if (key == "ALL" && DataAbstract::WholeTableExport::Active())
    count = std::max(count, DataAbstract::Query_DB_Row(s.table));
  bool read = true;
  const std::string names =
      key == "ALL" ? Quoted(DataAbstract::Get_SearchAll_Accession(s.table, 1, count, &read)) : Single(s, key);
  if (!read) return -1;
  // An empty list makes no archive, as before; rows that tar could not pack
  // fail the export.
  if (!Pack(s, s.archive, names) && !names.empty()) return -1;
  if (mode == 0) return DataAbstract::export_trans(std::string(s.folder) + s.archive, IS_DATA_COMPRESSED);
  return DataAbstract::export_usb(s.folder, s.archive, UsbFolder(s, mode)) == -1 ? -1 : 0;
}

// The logs' page archives are named "ErrorReport_p_n" and "EventsLog_p_n".
int ExportPaged(Kind kind, const StoreInfo& s, const std::string& key, int mode) {
  if (key != "ALL") {
    Pack(s, s.archive, Single(s, key));
    if (mode == 1 && DataAbstract::export_usb(s.folder, s.archive, UsbFolder(s, mode)) == -1) return -1;
    return 0;
  }
  const int n = DataAbstract::Query_DB_Row(s.table);
  if (n < 0) return -1;  // the rows cannot be read: not an empty log
  if (n == 0) return 0;
  const int pages = n / kLogPage + (n % kLogPage != 0 ? 1 : 0);
  const std::string stem = kind == kError ? "ErrorReport_" : "EventsLog_";
  for (int p = 1; p <= pages; ++p) {
    bool read = true;
    const std::string list = DataAbstract::Get_SearchAll_Accession(s.table, p, kLogPage, &read);
    if (!read) return -1;
    const std::string archive = stem + std::to_string(p) + "_" + std::to_string(pages) + ".tar.gz";
    if (!list.empty()) {
      if (!Pack(s, archive, Quoted(list))) return -1;
    } else {
      host::Unlink(std::string(s.folder) + archive);
    }
    if (mode == 0) continue;
    if (DataAbstract::export_usb(s.folder, archive, UsbFolder(s, mode)) == -1) return -1;
  }
  return 0;
}

}  // namespace

int Export(Kind kind, const std::string& key, int mode) {
  const StoreInfo& s = Info(kind);
  if (mode < 0 || mode > 2) return -1;
  if (!KeyUsable(key)) {
    std::fprintf(stderr, "record export: a %zu-byte key that is no accession refused\n", key.size());
    return -1;
  }
  std::string folder = s.folder;
  folder.pop_back();
  host::MkdirP(folder, 0700);
  Run(std::string("cd ") + s.folder + ";gzip *.xml");
  return s.paged ? ExportPaged(kind, s, key, mode) : ExportArchive(s, key, mode);
}

}  // namespace qc_log


}  // namespace database
