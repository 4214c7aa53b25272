#include "NoteDatabase.h"

namespace database {

void NoteDatabase::Note_search_cb(Fl_Widget*, void*) {}
void NoteDatabase::Note_search(Fl_Widget*, void*) {}
void NoteDatabase::Note_print_cb(Fl_Widget*, void*) {}
void NoteDatabase::Note_search_up_cb(Fl_Widget*, void*) {}
void NoteDatabase::Note_usb_cb(Fl_Widget*, void*) {}

}  // namespace database
