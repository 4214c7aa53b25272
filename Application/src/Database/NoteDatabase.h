// Event log records: table NoteDB, record kind 5.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include <string>

#include "CSqlite3DB.h"
#include "DataAbstract.h"
#include "QcLogStore.h"

class Fl_Widget;
class SimulatorReport;

namespace widget {
class QuvoMwBrowser;
}

namespace database {

class NoteDatabase : public QcLogStore<NoteDatabase, qc_log::kNote> {
 public:
  // Sets self and makes the print report; the store lives as long as the
  // database menu object.
  NoteDatabase();
  ~NoteDatabase() override;
  // The store's print report with its packs.
  static SimulatorReport* cNote;
  // The event keys by event number.
  static const std::string NoteInfo[6];

  static void Note_print_cb(Fl_Widget* widget, void* data);
  static void Note_usb_cb(Fl_Widget* widget, void* data);
  static void Note_search_cb(Fl_Widget* widget, void* data);
  static void Note_search_up_cb(Fl_Widget* widget, void* data);
  static void Note_search(Fl_Widget* widget, void* data);

  // Appends one event-log row from the staged TempData keys "NoteDB|Date",
  // "NoteDB|OperatorID" and "NoteDB|Event" under the next accession, writing
  // the report of the previous entry first when it has none; the caller
  // stages the keys and saves the document first.
  // True when the entry is stored (a failure is logged).
  static bool Note_insert();
  // Drops the event table; the next entry makes it again.
  static void Note_delDB();
  // Prints every record of the search in force, newest first (mode 0),
  // stopping at the first -1: the last print's result.
  static int Note_searchline_all(int mode);
  // Prints one record, or every record for "ALL": one job per record; -1
  // when the printer ran short of paper after a job, else 0.
  static int Note_basic_print(std::string accession);
};

}  // namespace database
