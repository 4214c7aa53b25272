// Event log records.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include "DataAbstract.h"

class Fl_Widget;
class SimulatorReport;

namespace database {

class NoteDatabase : public DataAbstract {
 public:
  // Sets self and makes the print report; the store lives as long as the
  // database menu object.
  NoteDatabase();
  ~NoteDatabase() override;
  static NoteDatabase* self;
  // The store's print report with its packs.
  static SimulatorReport* cNote;

  static void Note_search_cb(Fl_Widget* widget, void* data);
  static void Note_search(Fl_Widget* widget, void* data);
  static void Note_print_cb(Fl_Widget* widget, void* data);
  static void Note_search_up_cb(Fl_Widget* widget, void* data);
  static void Note_usb_cb(Fl_Widget* widget, void* data);

  // Appends one event-log row from the staged TempData keys "NoteDB|Date",
  // "NoteDB|OperatorID" and "NoteDB|Event" under the next accession; the
  // caller stages the keys and saves the document first.
  static void Note_insert();
};

}  // namespace database
