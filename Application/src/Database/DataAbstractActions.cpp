// The buttons every record list shares: deleting rows, and working out with
// the operator what the print, USB and export buttons are to send, plus the
// last step of every USB export (the archive moved onto the disk).
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "CDiskDevice.h"
#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "CXmlConfig.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "Browser.h"
#include "DataAbstract.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "PatientDatDatabase.h"
#include "PrinterManager.h"
#include "QuvoMwBrowser.h"
#include "SaveModeUI.h"
#include "TarSocket.h"
#include "WaitingWidget.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace database {

namespace {

const char kUsbDevice[] = "/dev/usb";
const char kUsbMount[] = "/mnt/usb";
const int64_t kMinFreeMiB = 30;

// Key columns a list may name in its first TempData option.
const char* const kKeyColumns[] = {"Accession", "OperatorID", "Barcode"};

using YOZ::shortcuts::Tr;

void Notice(const std::string& id) { WarningWidget box(Tr(id), "", Tr("OK"), WarningWidget::kWarn); }

bool Ask(const std::string& id) {
  WarningWidget box(Tr(id), Tr("Cancel"), Tr("OK"), WarningWidget::kQuestion);
  return box.value() == 1;
}

bool Decimal(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void (*g_shutdownHold)(bool) = nullptr;

void HoldShutdown(bool held) {
  if (g_shutdownHold != nullptr) g_shutdownHold(held);
}

bool RunCommand(const std::string& line) {
  if (tf != nullptr) return tf->Cmd_Exec(line);
  return host::CommandSeam::Run(line);
}

widget::QuvoMwBrowser* ListOf(void* data) {
  Fl_Group* group = static_cast<Fl_Group*>(data);
  if (group == nullptr || group->children() < 3) return nullptr;
  return dynamic_cast<widget::QuvoMwBrowser*>(group->child(2));
}

// The first cell of a line less its centring and literal marks.
std::string KeyOfLine(const char* line) {
  if (line == nullptr) return std::string();
  std::string cell = line;
  const std::size_t tab = cell.find('\t');
  if (tab != std::string::npos) cell.erase(tab);
  if (cell.compare(0, 2, "@c") == 0) cell.erase(0, 2);
  if (cell.compare(0, 2, "@.") == 0) cell.erase(0, 2);
  return cell;
}

std::string KeySelected(widget::QuvoMwBrowser* list) {
  if (list == nullptr) return std::string();
  int line = list->current_line();
  if (line > 10000) line = 0;
  if (line <= 0 || line > list->size()) return std::string();
  return KeyOfLine(list->text(line));
}

// The key column of T from T|Browserview|Opt0 ("3,Accession"), if it is one
// of the known key columns.
std::string KeyColumn(const std::string& table) {
  std::string spec;
  YOZ::CYozSingleton<TempData>::Instance()->GetStringNodeValue(table + "|Browserview|Opt0", spec);
  const std::size_t comma = spec.find(',');
  if (comma == std::string::npos) return std::string();
  const std::string name = spec.substr(comma + 1);
  for (const char* known : kKeyColumns) {
    if (name == known) return name;
  }
  return std::string();
}

// The event log is the record of who did what: an operator may read it but
// not take rows out of it, its own log-in among them.
bool DeletionRefused(const std::string& table) {
  return table == "NoteDB" && widget::LogInSession::loginlevel < 2;
}

bool PatientList(const std::string& table) {
  return table == "PatientMeasureDB" || table == "PatientInforDB" || table == "PatientCalculateDB";
}

// One stored sample leaves all three patient tables with its report files,
// so no orphan row blocks the accession when it is used again.
void RemoveSampleFiles(const std::string& accession) {
  if (!Decimal(accession)) return;
  const std::string folder = "/home/quvo/database/SampleReport/";
  for (const char* prefix : {"SampleReport_", "PatientInforReport_"}) {
    for (const char* ext : {".xml", ".xml.gz"}) host::Unlink(folder + prefix + accession + ext);
  }
}

// The sample's rows, then its report files once the rows are gone.
bool DeleteSample(const std::string& accession) {
  if (!PatientDatDatabase::delete_patdat_item(accession)) return false;
  RemoveSampleFiles(accession);
  return true;
}

std::string ListTable() {
  return DataAbstract::browser != nullptr ? DataAbstract::browser->table_name() : std::string();
}

void Refill(const std::string& table) {
  // A deletion can leave the page past the last one.
  widget::Browser::browser_view(table);
  if (DataAbstract::cur_page > DataAbstract::total_page) {
    DataAbstract::cur_page = DataAbstract::total_page;
    widget::Browser::browser_view(table);
  }
}

}  // namespace

std::string DataAbstract::SelectedKey(Fl_Group* data) { return KeySelected(ListOf(data)); }

void DataAbstract::delete_cb(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr || browser == nullptr) return;
  const std::string table = browser->table_name();
  if (!KnownTable(table)) return;
  if (DeletionRefused(table)) {
    Notice("AccessReject");
    return;
  }
  const std::string key = KeySelected(browser);
  if (key.empty()) {
    const int empty = JudgeDBEmpty(table);
    if (empty < 0) {
      Notice("RecordListUnread");
    } else if (empty == 1) {
      Notice("DBIsEmpty");
    } else if (CurrentSearch().active) {
      delete_search_all();
      Refill(table);
    } else if (Ask("SureDel")) {
      delete_all(table);
    }
    return;
  }
  tmpsql = key;
  if (Ask("SureDelItem")) delete_item(nullptr, nullptr);
}

void DataAbstract::delete_item(Fl_Widget*, void*) {
  const std::string table = ListTable();
  if (!KnownTable(table)) return;
  bool deleted = true;
  if (PatientList(table)) {
    deleted = DeleteSample(tmpsql);
  } else {
    const std::string column = KeyColumn(table);
    if (!column.empty())
      deleted = objDB.ExecSQL(("DELETE FROM " + table + " WHERE " + column + " = ?1").c_str(), {tmpsql}) == 0;
  }
  Refill(table);
  if (!deleted) Notice("RecordsNotDeleted");
}

void DataAbstract::delete_search_all() {
  widget::QuvoMwBrowser* list = browser;
  if (list == nullptr) return;
  if (list->size() == 0) {
    Notice("SearchIsEmpty");
    return;
  }
  if (!Ask("SureDel")) return;
  const std::string table = list->table_name();
  std::vector<std::string> keys;
  for (int line = 1; line <= list->size(); ++line) keys.push_back(KeyOfLine(list->text(line)));
  // All the rows shown or none; the report files only once they are gone.
  bool deleted;
  {
    ConnectionLock lock;
    deleted = objDB.BeginTransaction();
    for (size_t i = 0; i < keys.size() && deleted; ++i)
      deleted = PatientList(table) ? PatientDatDatabase::delete_patdat_item(keys[i]) : data_del(keys[i], table) == 1;
    deleted = deleted && objDB.CommitTransaction();
    if (!deleted) objDB.RollbackTransaction();
  }
  if (!deleted) {
    std::fprintf(stderr, "record store: rows of the search in %s not deleted\n", table.c_str());
    Notice("RecordsNotDeleted");
    return;
  }
  if (PatientList(table))
    for (const std::string& key : keys) RemoveSampleFiles(key);
}

void DataAbstract::delete_all(std::string) {
  const std::string table = ListTable();
  if (!KnownTable(table)) return;
  bool deleted = true;
  if (PatientList(table)) {
    for (const char* t : {"PatientMeasureDB", "PatientInforDB", "PatientCalculateDB"}) deleted = delete_db(t) && deleted;
    // The reports of rows that are still there stay with them.
    if (deleted) RunCommand("rm -rf /home/quvo/database/SampleReport/*");
  } else {
    deleted = delete_db(table);
  }
  cur_page = 1;
  Refill(table);
  if (!deleted) Notice("RecordsNotDeleted");
}

void DataAbstract::delete_db_cb(Fl_Widget*, void*) { delete_all(ListTable()); }

void DataAbstract::SetShutdownHoldHook(void (*hold)(bool held)) { g_shutdownHold = hold; }

std::string DataAbstract::print_cb(Fl_Widget*, void* data) {
  widget::QuvoMwBrowser* list = ListOf(data);
  if (list == nullptr) return "NUL";
  if (MxPrinterGetStatus() & 1) {
    Notice("PrtUnconnect");
    return "NUL";
  }
  if (MxPrinterGetStatus() & 2) {
    Notice("PrtShortPaper");
    return "NUL";
  }
  std::string selection = KeySelected(list);
  // No shutting down while the operator is asked what to print.
  HoldShutdown(true);
  if (selection.empty()) {
    selection = "NUL";
    if (CurrentSearch().active && list->size() == 0) {
      Notice("SearchIsEmpty");
    } else if (JudgeDBEmpty(list->table_name())) {
      Notice("DBIsEmpty");
    } else {
      WarningWidget box(Tr("SurePrintAll"), Tr("Cancel"), Tr("OK"), WarningWidget::kQuestion, 1);
      if (box.value() == 1) selection = "ALL";
    }
  }
  if (selection != "NUL") {
    WaitingWidget* wait = new WaitingWidget(Tr("PrintWait"));
    wait->flush();
    SaveModeUI::DisableLowPower();
    YOZ::CYozMessageCenter::SendMessage(275);
    Fl::wait(0.01);
  }
  HoldShutdown(false);
  return selection;
}

namespace {

bool UsbReady() {
  if (!YOZ::CDiskDevice::IsMount(kUsbDevice)) {
    Notice("UmountUSB");
    return false;
  }
  if (!YOZ::CDiskDevice::IsWritable(kUsbMount)) {
    Notice("USBDiskReadOnly");
    return false;
  }
  return true;
}

void CloseWait(const char* id) { YOZ::CYozMessageCenter::SendMessage(308, std::strlen(id) + 1, id); }

}  // namespace

std::string DataAbstract::usb_cb(Fl_Widget*, void* data) {
  widget::QuvoMwBrowser* list = ListOf(data);
  if (list == nullptr) return "NUL";
  if (!UsbReady()) return "NUL";
  std::string selection = KeySelected(list);
  if (selection.empty()) {
    if (JudgeDBEmpty(list->table_name())) {
      Notice("DBIsEmpty");
      return "NUL";
    }
    if (CurrentSearch().active && list->size() == 0) {
      Notice("SearchIsEmpty");
      return "NUL";
    }
    if (!Ask("SureUSBAll")) return "NUL";
    selection = "ALL";
  }
  // The disk may have gone while the operator answered.
  if (!UsbReady()) return "NUL";
  WaitingWidget::OpenForWorker(Tr("TransWait"));
  YOZ::CYozMessageCenter::SendMessage(171);

  const int64_t free_kib = YOZ::CDiskDevice::GetFreeSpace(kUsbMount);
  if (free_kib < 0) {
    CloseWait("CanNotGetUSBInfo");
    return "NUL";
  }
  if (free_kib / 1024 < kMinFreeMiB) {
    CloseWait("USBFreeSpaceNotEnough");
    return "NUL";
  }
  return selection;
}

int DataAbstract::export_cb(Fl_Widget* widget, void* data, std::string& key, bool& all) {
  if (!DataManagerUp()) {
    Notice("NetSetErr");
    return -1;
  }
  if (widget == nullptr || data == nullptr) return -1;
  widget::QuvoMwBrowser* list = ListOf(data);
  if (list == nullptr) return -1;
  key = KeySelected(list);
  // One record may always go, in either format.
  if (!key.empty()) return 0;
  int format = 0;
  YOZ::CYozSingleton<SysSetup>::Instance()->GetCurOptIndex("Communications|format", format);
  if (CurrentSearch().active && list->size() == 0) {
    Notice("SearchIsEmpty");
    return -1;
  }
  if (JudgeDBEmpty(list->table_name())) {
    Notice("DBIsEmpty");
    return -1;
  }
  if (format == 1) {
    // HL7 sends single records only.
    Notice("PleaseSelectData");
    return -1;
  }
  if (!Ask("SureExportAll")) return -1;
  all = true;
  return 0;
}

int DataAbstract::export_usb(std::string folder, std::string archive, std::string usb_folder) {
  if (!host::IsDir(usb_folder)) {
    host::Mkdir("/mnt/usb/POCT", 0700);
    if (usb_folder.find("Backup", 1) != std::string::npos) host::Mkdir("/mnt/usb/POCT/Backup", 0700);
    host::Mkdir(usb_folder, 0700);
  }
  std::string stamp;
  for (char c : get_current_time()) {
    if (c != ' ' && c != '-' && c != ':') stamp += c;
  }
  const std::string base = archive.size() > 7 ? archive.substr(0, archive.size() - 7) : std::string();
  const std::string name = base + "_" + stamp + ".tar.gz";
  // Program-made paths only: the line keeps its literal form.
  RunCommand("mv " + folder + archive + " " + usb_folder + name);
  // The disk pulled while the file moved.
  if (!host::Exists(kUsbDevice)) return -1;
  if (!host::Exists(usb_folder + name)) return -1;
  WholeTableExport::Placed(usb_folder + name);
  return 0;
}

}  // namespace database
