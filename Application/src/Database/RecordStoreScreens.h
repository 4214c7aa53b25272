// What the six QC and log record stores share on their screens: the search
// form, the search itself with bound values, printing with copies, the USB
// export and the send to the data manager. Each store's callbacks pass their
// own table, record kind and screen files.
#pragma once

#include <string>

class Fl_Widget;

namespace database {

class DataAbstract;

namespace record_store {

struct Screens {
  const char* table;
  int kind;                 // opens the export requests "%d,%s"
  const char* list;         // list screen
  const char* search_form;  // search form
  const char* result;       // search result screen
  const char* criterion;    // column matched by the form's text field
  // Level texts for list index 1..5, or null when the form has no level list.
  const char* const* levels;
};

using PrintOne = int (*)(std::string accession_or_all);

// Screen paths below /home/quvo/etc/GUIxml/Database/.
std::string ScreenPath(const char* file);

void OpenSearch(Fl_Widget* widget, void* data, const Screens& s);
void LeaveSearch(Fl_Widget* widget, void* data, const Screens& s);
// Builds the store's search from its form (text at child 2, level list at 3
// and dates at 4, or dates at 3 without a level list).
void RunSearch(Fl_Widget* widget, void* data, const Screens& s);
// Prints each found record newest first, stopping at -1: the last result.
int PrintFound(const Screens& s, PrintOne print);
void Print(Fl_Widget* widget, void* data, const Screens& s, PrintOne print);
void Usb(Fl_Widget* widget, void* data, const Screens& s);
// refuse_hl7: the kind has no HL7 form.
void Send(Fl_Widget* widget, void* data, const Screens& s, bool refuse_hl7);
// The staged row, then its report through the store's own export slot.
bool Insert(DataAbstract* store, const char* table);

}  // namespace record_store
}  // namespace database
