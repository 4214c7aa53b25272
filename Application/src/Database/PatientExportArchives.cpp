// The patient store's exports: report files packed into gzip-compressed tar
// archives for the data-manager server, the USB disk or its backup folder,
// and one sample as an HL7 result message.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CSqlite3DB.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "ExportReportHL7.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "PatientDatDatabase.h"
#include "TarSocket.h"
#include "XmlDocuments.h"

namespace database {

namespace {

const std::string kFolder = "/home/quvo/database/SampleReport/";
const std::string kUsbFolder = "/mnt/usb/POCT/PatientSample/";
const std::string kBackupFolder = "/mnt/usb/POCT/Backup/PatientSample/";
const int kPageSize = 1000;
// A server transfer sends at most this many archives per call.
const int kServerPages = 8;
// Names per gzip line, so no line grows past what the command service takes.
const size_t kNamesPerLine = 200;

bool IsDecimal(const std::string& s) {
  if (s.empty() || s.size() > 10) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// name is prefix + digits + suffix.
bool IsReportName(const std::string& name, const std::string& suffix) {
  for (const char* prefix : {"SampleReport_", "PatientInforReport_"}) {
    const std::string p = prefix;
    if (name.size() > p.size() + suffix.size() && name.compare(0, p.size(), p) == 0 &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        IsDecimal(name.substr(p.size(), name.size() - p.size() - suffix.size())))
      return true;
  }
  return false;
}

// True when the line ran and ended well.
bool Run(const std::string& line) {
  if (tf != nullptr) return tf->Cmd_Exec(line);
  const host::CommandOutcome o = host::CommandSeam::Execute(line);
  return o.answered && o.status == 0;
}

// Compresses every report still uncompressed; a name the program did not make
// is left alone.
void CompressReports() {
  std::vector<std::string> names;
  for (const std::string& name : host::ListDir(kFolder))
    if (IsReportName(name, ".xml")) names.push_back(name);
  for (size_t i = 0; i < names.size(); i += kNamesPerLine) {
    std::string line = "gzip -f";
    for (size_t k = i; k < names.size() && k < i + kNamesPerLine; ++k) line += " " + kFolder + names[k];
    Run(line);
  }
}

// The plain files of the report folder (sorted), listed once for all pages:
// a member among them is there without a call of its own for it.
std::vector<std::string> PlainFiles() {
  std::vector<std::string> names;
  DIR* d = host::Opendir(kFolder);
  if (d == nullptr) return names;
  while (struct dirent* e = ::readdir(d))
    if (e->d_type == DT_REG) names.push_back(e->d_name);
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

enum class Packed { kDone, kNothing, kFailed };

// Packs the members that exist into the folder's archive: kNothing when none
// does, kFailed when tar made no archive of them. A member not among the plain
// files listed (a link, or one made since) is looked for by name.
Packed Pack(const std::string& archive, const std::vector<std::string>& members,
            const std::vector<std::string>& plain = {}) {
  std::string line = "tar -zcf " + kFolder + archive + " -C " + kFolder;
  int count = 0;
  for (const std::string& m : members) {
    if (!IsReportName(m, ".xml.gz")) {
      std::fprintf(stderr, "patient export: %zu-byte member name skipped\n", m.size());
      continue;
    }
    if (!std::binary_search(plain.begin(), plain.end(), m) && !host::Exists(kFolder + m)) continue;
    line += " " + m;
    ++count;
  }
  host::Unlink(kFolder + archive);
  if (count == 0) return Packed::kNothing;
  if (!Run(line) || !host::Exists(kFolder + archive)) {
    // Half an archive is not placed as if whole.
    host::Unlink(kFolder + archive);
    std::fprintf(stderr, "patient export: %s could not be packed\n", archive.c_str());
    return Packed::kFailed;
  }
  return Packed::kDone;
}

std::vector<std::string> Words(const std::string& list) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < list.size()) {
    const size_t blank = list.find(' ', i);
    const size_t end = blank == std::string::npos ? list.size() : blank;
    if (end > i) out.push_back(list.substr(i, end - i));
    i = end + 1;
  }
  return out;
}

int PagesOf(int records, int size) { return records / size + (records % size != 0 ? 1 : 0); }

}  // namespace

int PatientDatDatabase::data_export(std::string selection, int mode) {
  if (mode < 0 || mode > 2) return -1;
  host::MkdirP(kFolder.substr(0, kFolder.size() - 1), 0700);
  CompressReports();

  if (selection != "ALL") {
    if (!IsDecimal(selection)) {
      std::fprintf(stderr, "patient export: a %zu-byte key that is no accession refused\n", selection.size());
      return -1;
    }
    const std::string archive = "PatientSample.tar.gz";
    const bool packed = Pack(archive, {"SampleReport_" + selection + ".xml.gz",
                                       "PatientInforReport_" + selection + ".xml.gz"}) == Packed::kDone;
    if (mode == 0) return packed ? export_trans(kFolder + archive, IS_DATA_COMPRESSED) : -1;
    if (mode == 1) return packed && export_usb(kFolder, archive, kUsbFolder) == 0 ? 0 : -1;
    return 0;
  }

  const int n = Query_DB_Row("PatientMeasureDB");
  if (n < 0) return -1;  // not "nothing to export": the records cannot be read
  if (n == 0) return 0;
  int size = kPageSize;
  int pages = PagesOf(n, size);
  int first = 1;
  SampleData* sample = YOZ::CYozSingleton<SampleData>::Instance();
  int last = 0, autoBit = 0;
  sample->GetNumericalNodeValue<int>("Accession|SampleMaxNum", last);
  if (last >= 1) {
    sample->GetNumericalNodeValue<int>("Accession|AutoUpdateBit", autoBit);
    // The capacity export takes every page, whatever the server asked for.
    if (n >= last && autoBit == 1 && !WholeTableExport::Active()) {
      int serverMode = 0;
      YOZ::CYozSingleton<SampleReportAutoPack>::Instance()->GetNumericalNodeValue<int>("ROOT|DATA|Mode", serverMode);
      if (serverMode == 2) {
        // Only what came after the last transfer: its records are the first page.
        size = last;
        pages = PagesOf(n, size);
        first = 2;
      }
    }
    // The server's request is taken whatever becomes of the transfer.
    sample->LockedSave(true);
    sample->SetNumericalNodeValue<int>("Accession|AutoUpdateBit", 0);
    sample->LockedSave(false);
    sample->SaveFile();
  }

  const bool kept = mode == 0 && DropKeptLink();
  const std::vector<std::string> plain = PlainFiles();
  int result = 0;
  // The cap bounds a server call only; the USB disk and the backup get every
  // page, so emptying a full table never loses a record.
  const int end = mode == 0 && pages > kServerPages ? kServerPages : pages;
  {
    TransferHold hold;
    for (int page = first; page <= end && result == 0; ++page) {
      const std::string archive =
          "PatientSample_" + std::to_string(page) + "_" + std::to_string(pages) + ".tar.gz";
      bool read = true;
      const std::string names = Get_SearchAll_Accession("PatientMeasureDB", page, size, &read);
      // A page that cannot be read or packed ends the export as failed, so
      // the mark stays and nothing later stands as the whole of it.
      if (!read) {
        std::fprintf(stderr, "patient export: page %d of %d cannot be read\n", page, pages);
        result = -1;
        break;
      }
      const Packed packed = Pack(archive, Words(names), plain);
      if (packed == Packed::kFailed) {
        result = -1;
        break;
      }
      if (packed == Packed::kNothing) continue;
      if (mode == 0) {
        const int r = export_trans(kFolder + archive, IS_DATA_COMPRESSED);
        if (r < 0) result = r;
      } else if (export_usb(kFolder, archive, mode == 1 ? kUsbFolder : kBackupFolder) != 0) {
        result = -1;
      }
    }
  }
  // The mark counts what has left: it moves only once every page went, and
  // only over the pages sent, so a later transfer of the new records still
  // sends those a failed one missed or the cap held back.
  if (result == 0) {
    const long long sent = static_cast<long long>(end) * size;
    sample->LockedSave(true);
    sample->SetNumericalNodeValue<int>("Accession|SampleMaxNum", sent < n ? static_cast<int>(sent) : n);
    sample->LockedSave(false);
    sample->SaveFile();
  }
  if (kept) YOZ::CYozMessageCenter::SendMessage(304);
  return result;
}

int PatientDatDatabase::data_export_HL7(std::string accession) {
  std::unique_ptr<ExportReportHL7> exporter(new ExportReportHL7);
  YOZ::CSqlite3Table info = objDB.QuerySQL("SELECT * FROM PatientInforDB WHERE Accession = ?1", {accession});
  if (info.GetRowCount() != 1) return -1;
  fetch_patient_data(info, 0);
  YOZ::CSqlite3Table measured = objDB.QuerySQL("SELECT * FROM PatientMeasureDB WHERE Accession = ?1", {accession});
  YOZ::CSqlite3Table calculated =
      objDB.QuerySQL("SELECT * FROM PatientCalculateDB WHERE Accession = ?1", {accession});
  // Results that cannot be read are not sent as a record without them.
  if (measured.Failed() || calculated.Failed()) return -1;
  fetch_result_data(measured, calculated, 0);
  exporter->SetMSHData(&s_MeasData);
  exporter->SetOBXDataSample(&s_MeasData);
  std::string message;
  int length = exporter->EncodeData(&s_MeasData, message);
  // The encoder's error code stands where a length would: nothing is sent.
  if (length < 1 || static_cast<size_t>(length) > message.size()) return -1;
  return export_trans_HL7(message.c_str(), length);
}

}  // namespace database
