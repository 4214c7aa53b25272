// The record-store base: the class-wide list state that every record screen
// shares (the list widget on screen, its page and page count, the search in
// force) and the filling of a record list with one page of a table.
#pragma once

#include <string>

class Fl_Widget;

namespace widget {
class QuvoMwBrowser;
}

namespace database {

class DataAbstract {
 public:
  virtual ~DataAbstract() {}

  // Fills `list` with page `cur_page` of `table` (newest first), or of the
  // search in force, and sets `total_page`. Does nothing for a null list or a
  // table that is not one of the record database's own tables: table names
  // come from screen files and reach SQL only after this check.
  static void view_query(widget::QuvoMwBrowser* list, std::string table);
  // Rows behind the list.
  static int View_DB_Row(std::string table);
  // True for a table of the record database.
  static bool KnownTable(const std::string& table);

  // Shared buttons of the record screens, reached by name from screen files.
  // Previous and next page step `cur_page` within 1..total_page and refill.
  static void last_page_cb(Fl_Widget* widget, void* data);
  static void next_page_cb(Fl_Widget* widget, void* data);
  // Return button: ends the search in force and resets the paging.
  static void up_cb(Fl_Widget* widget, void* data);
  // Deletion and printing from the lists belong to the record stores; these
  // entries keep the names bindable until they are there.
  static void delete_cb(Fl_Widget* widget, void* data);
  static void print_cb(Fl_Widget* widget, void* data);

  static widget::QuvoMwBrowser* browser;
  static int cur_page;
  static int page_item;
  static int total_page;
  static bool searchflag;
  static std::string searchsql;

  static const int kKinds = 7;
  static std::string All_DBname[kKinds];
  static std::string All_DBfile[kKinds];
  static const int Access_Pos[kKinds];
};

}  // namespace database
