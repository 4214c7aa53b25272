#include "NoteDatabase.h"

#include <sqlite3.h>

#include <string>

#include "CSqlite3DB.h"
#include "CYozSingleton.h"
#include "RecordStoreScreens.h"
#include "Reports.h"
#include "XmlDocuments.h"

namespace database {

namespace {

const record_store::Screens kScreens = {"NoteDB", 5, "NoteDBUI.xml", "NoteSearch.xml",
                                           "NoteSearchResult.xml", "OperatorID", nullptr};

}  // namespace

NoteDatabase* NoteDatabase::self = nullptr;
SimulatorReport* NoteDatabase::cNote = nullptr;
const std::string NoteDatabase::NoteInfo[6] = {"NoteLogIn",     "NoteLogOut",    "NoteReSetSysTime",
                                               "NoteResetCorr", "NoteChangeCali", "NoteModifyPatientInfo"};

NoteDatabase::NoteDatabase() {
  self = this;
  cNote = new SimulatorReport();
}

NoteDatabase::~NoteDatabase() {
  delete cNote;
  cNote = nullptr;
  if (self == this) self = nullptr;
}

void NoteDatabase::Note_search_cb(Fl_Widget* w, void* d) { record_store::OpenSearch(w, d, kScreens); }
void NoteDatabase::Note_search_up_cb(Fl_Widget* w, void* d) { record_store::LeaveSearch(w, d, kScreens); }
void NoteDatabase::Note_search(Fl_Widget* w, void* d) { record_store::RunSearch(w, d, kScreens); }
void NoteDatabase::Note_print_cb(Fl_Widget* w, void* d) { record_store::Print(w, d, kScreens, Note_basic_print); }
void NoteDatabase::Note_usb_cb(Fl_Widget* w, void* d) { record_store::Usb(w, d, kScreens); }

int NoteDatabase::Note_searchline_all(int mode) {
  if (mode != 0) return 0;
  return record_store::PrintFound(kScreens, Note_basic_print);
}

void NoteDatabase::Note_insert() {
  sqlite3* db = objDB.GetHandle();
  if (!db) return;
  auto* temp = YOZ::CYozSingleton<TempData>::Instance();
  auto* sample = YOZ::CYozSingleton<SampleData>::Instance();
  std::string date, opr, event;
  temp->GetStringNodeValue("NoteDB|Date", date);
  temp->GetStringNodeValue("NoteDB|OperatorID", opr);
  temp->GetStringNodeValue("NoteDB|Event", event);
  sqlite3_exec(db,
               "CREATE TABLE IF NOT EXISTS NoteDB (Date TEXT, OperatorID TEXT, Event TEXT, Accession TEXT)",
               nullptr, nullptr, nullptr);
  int a = 1;
  if (!sample->GetNumericalNodeValue<int>("Accession|Note", a)) a = 1;
  // A counter that lags behind the table never repeats a number.
  int highest = 0;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT MAX(CAST(Accession AS INTEGER)) FROM NoteDB", -1, &stmt, nullptr) == SQLITE_OK) {
    if (sqlite3_step(stmt) == SQLITE_ROW) highest = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
  }
  if (a <= highest) a = highest + 1;
  std::string accession = std::to_string(a);
  temp->LockedSave(true);
  temp->SetStringNodeValue("NoteDB|Accession", accession);
  temp->LockedSave(false);
  temp->SaveFile();
  sample->LockedSave(true);
  sample->SetNumericalNodeValue<int>("Accession|Note", a + 1);
  sample->LockedSave(false);
  sample->SaveFile();
  stmt = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT INTO NoteDB (Date, OperatorID, Event, Accession) VALUES (?1, ?2, ?3, ?4)", -1,
                         &stmt, nullptr) != SQLITE_OK) {
    return;
  }
  sqlite3_bind_text(stmt, 1, date.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(stmt, 2, opr.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(stmt, 3, event.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(stmt, 4, accession.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_step(stmt);
  sqlite3_finalize(stmt);
}

}  // namespace database
