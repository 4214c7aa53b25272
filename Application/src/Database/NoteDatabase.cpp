/*
 * Keeps the NoteDB event log. The screen handlers forward to the shared record_store functions
 * with kScreens, while Note_insert does the numbering itself: it takes the next accession from the
 * SampleData counter, checks it against the table, stages it in TempData and then inserts the row
 * and writes its report. Both documents are saved before the insert.
 */
#include "NoteDatabase.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

#include "CSqlite3DB.h"
#include "CYozSingleton.h"
#include "HostPath.h"
#include "RecordStoreScreens.h"
#include "Reports.h"
#include "XmlDocuments.h"

namespace database {

namespace {

// The last entry is null because this table has no level list.
const record_store::Screens kScreens = {"NoteDB", 5, "NoteDBUI.xml", "NoteSearch.xml",
                                           "NoteSearchResult.xml", "OperatorID", nullptr};

}  // namespace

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

bool NoteDatabase::Note_insert() {
  static const char kReport[] = "/home/quvo/database/NoteReport/NoteReport_";
  // The log-in can log before the database menu made the stores.
  std::unique_ptr<NoteDatabase> made;
  // A store made here sets self and cNote in its constructor, and its destructor clears both again
  // when the function returns. So a later call without the menu's store makes a fresh one.
  NoteDatabase* store = self;
  if (!store) {
    made.reset(new NoteDatabase());
    store = made.get();
  }
  auto* temp = YOZ::CYozSingleton<TempData>::Instance();
  auto* sample = YOZ::CYozSingleton<SampleData>::Instance();
  int a = 1;
  if (!sample->GetNumericalNodeValue<int>("Accession|Note", a)) a = 1;
  // An entry whose report is missing gets it when the next one arrives.
  if (a - 1 >= 0) {
    // With the counter at 8 this looks for NoteReport_7.xml or NoteReport_7.xml.gz, and only when
    // both are missing is the report of entry 7 written.
    const std::string p = std::to_string(a - 1);
    const std::string xml = host::Resolve(std::string(kReport) + p + ".xml");
    struct stat st;
    if (stat(xml.c_str(), &st) != 0 && stat((xml + ".gz").c_str(), &st) != 0) store->export_insert_data(p);
  }
  // A counter that lags behind the table never repeats a number.
  int highest = 0;
  {
    // Ordered as text, 9 would rank above 10 and the number 10 could be given twice; the cast
    // compares numbers. An empty table leaves highest at 0.
    YOZ::CSqlite3Table t =
        objDB.QuerySQL("SELECT Accession FROM NoteDB ORDER BY CAST(Accession AS INTEGER) DESC LIMIT 1");
    if (t.GetRowCount() > 0 && t.GetColCount() > 0) {
      t.GoRow(0);
      highest = t.GetIntValue(0);
    }
  }
  // Counter 5 with highest 12 gives 13; counter 20 with highest 12 stays 20 and leaves a gap.
  if (a <= highest) a = highest + 1;
  temp->LockedSave(true);
  temp->SetNumericalNodeValue<int>("NoteDB|Accession", a);
  temp->LockedSave(false);
  temp->SaveFile();
  sample->LockedSave(true);
  // The counter moves on before the row is inserted, so a failed insert uses up its number and the
  // next entry gets a higher one.
  sample->SetNumericalNodeValue<int>("Accession|Note", a + 1);
  sample->LockedSave(false);
  sample->SaveFile();
  // Only a result of 1 counts as stored; the report export below runs either way and does not
  // change the return value.
  const bool stored = store->data_insert("NoteDB") == 1;
  std::string accession;
  temp->GetStringNodeValue("NoteDB|Accession", accession);
  store->export_insert_data(accession);
  if (!stored) std::fprintf(stderr, "event log: entry %s not stored\n", accession.c_str());
  return stored;
}

void NoteDatabase::Note_delDB() { delete_db("NoteDB"); }

}  // namespace database
