// The list side of the record-store base: one page of a table (or of the
// search in force) in the record list, the row counts behind the page
// counter, paging, the date check of the search forms and the key lists that
// printing and exporting every row of a search need.
//
// Statements are built from fixed texts, a table name that passed KnownTable
// and integers; every value the operator typed is bound.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "DataAbstract.h"
#include "SecurityDatabase.h"
#include "DateTimeWidget.h"
#include "MeasureCommon.h"
#include "QuvoMwBrowser.h"
#include "WaitingWidget.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace database {

namespace {

// Guards the one search state below. It is not recursive, so code holding it must not call
// CurrentSearch or SetSearch.
std::mutex& SearchLock() {
  static std::mutex m;
  return m;
}
DataAbstract::Search& SearchState() {
  static DataAbstract::Search s;
  return s;
}

using YOZ::shortcuts::Tr;

// -1 when the count cannot be read (a table not made yet has none).
int CountOf(const std::string& sql, const std::vector<std::string>& values, const std::string& table) {
  YOZ::CSqlite3Table t = objDB.QuerySQL(sql.c_str(), values);
  // A failed query counts as 0 only when the table is missing; otherwise -1 keeps unreadable
  // records from passing for none.
  if (t.Failed()) return DataAbstract::TableMissing(table) ? 0 : -1;
  if (t.GetRowCount() < 1 || t.GetColCount() < 1) return 0;
  t.GoRow(0);
  const char* v = t.GetValue(0);
  return v != nullptr ? static_cast<int>(std::strtol(v, nullptr, 10)) : 0;
}

// The count form of a search statement: its "*" (the eighth character)
// becomes COUNT(1).
std::string CountForm(const std::string& sql) {
  std::string out = sql;
  // "SELECT * FROM NoteDB WHERE Date >= ?1" becomes "SELECT COUNT(1) FROM NoteDB WHERE Date >=
  // ?1". The placeholders stay, so the same values bind. A search statement must start with
  // exactly "SELECT *", or it runs unchanged and its first cell is read as the count.
  if (out.size() > 7 && out[7] == '*') out.replace(7, 1, "COUNT(1)");
  return out;
}

// Tables listed without the last-month window. View_DB_Row counts by this test, while view_query
// names the same tables in its own branches: a table added here needs a branch there too, or
// counter and rows disagree.
bool WholeTableList(const std::string& table) {
  return table == "SecurityDB" || table == "ProficiencyMeasureDB";
}

// The index is shared by All_DBname, All_DBfile and Access_Pos, so -1 must be ruled out before it
// is used.
int KindOf(const std::string& table) {
  for (int k = 0; k < DataAbstract::kKinds; ++k) {
    if (DataAbstract::All_DBname[k] == table) return k;
  }
  return -1;
}

// Fl_Browser reads "@" codes at the start of each cell: a value that begins
// with "@" is marked as literal so it shows as stored.
std::string Literal(const std::string& text) { return (!text.empty() && text[0] == '@') ? "@." + text : text; }
// A stored "@5" becomes "@c@.@5" and a tab. KeyOfLine strips the marks in this same order to get
// the key back.
std::string Centred(const std::string& text) { return "@c" + Literal(text) + "\t"; }
std::string Left(const std::string& text) { return Literal(text) + "\t"; }

int LeadingNumber(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

}  // namespace

void DataAbstract::SetSearch(bool active, const std::string& sql, const std::vector<std::string>& values) {
  std::lock_guard<std::mutex> lock(SearchLock());
  Search& s = SearchState();
  s.active = active;
  // Ending a search also drops its statement and values, and both plain copies below change under
  // the same lock.
  s.sql = active ? sql : std::string();
  s.values = active ? values : std::vector<std::string>();
  searchflag = s.active;
  searchsql = s.sql;
}

bool DataAbstract::IsSearchScreen(const std::string& path) {
  static const std::string kFolder = "/home/quvo/etc/GUIxml/Database/";
  if (path.size() <= kFolder.size() || path.compare(0, kFolder.size(), kFolder) != 0) return false;
  auto ends = [&path](const std::string& end) {
    return path.size() > end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
  };
  return ends("SearchResult.xml") || ends("Search.xml");
}

void DataAbstract::ScreenShown(const std::string& path) {
  // Leaving the search screens ends the search, so a later list or "delete all" no longer works on
  // its rows. CurrentSearch has released the lock before SetSearch takes it.
  if (!IsSearchScreen(path) && CurrentSearch().active) SetSearch(false);
}

DataAbstract::Search DataAbstract::CurrentSearch() {
  std::lock_guard<std::mutex> lock(SearchLock());
  // The copy is made under the lock, so a caller's statement and values belong together even if
  // the search changes meanwhile.
  return SearchState();
}

int DataAbstract::Query_DB_Row(std::string table) {
  // During a capacity export on this thread the search is set aside. Get_SearchAll_Accession does
  // the same, so the count and the pages of names cover the same rows.
  const Search s = WholeTableExport::Active() ? Search() : CurrentSearch();
  if (s.active) return CountOf(CountForm(s.sql), s.values, table);
  if (!KnownTable(table)) return 0;
  return CountOf("SELECT COUNT(1) FROM " + table, {}, table);
}

int DataAbstract::View_DB_Row(std::string table) {
  const Search s = CurrentSearch();
  if (s.active) return CountOf(CountForm(s.sql), s.values, table);
  if (!KnownTable(table)) return 0;
  if (WholeTableList(table)) return CountOf("SELECT COUNT(1) FROM " + table, {}, table);
  return CountOf("SELECT COUNT(1) FROM " + table + " WHERE Date >= ?1 AND Date <= ?2",
                 {get_last_month_time(), get_current_time()}, table);
}

bool DataAbstract::view_query(widget::QuvoMwBrowser* list, std::string table) {
  if (list == nullptr || !KnownTable(table)) return false;
  const Search search = CurrentSearch();
  int rows = View_DB_Row(table);
  // A failed count goes on as 0 rows for the page arithmetic, but is remembered so that the list
  // reports it instead of looking empty.
  bool read = rows >= 0;
  if (rows < 0) rows = 0;
  // Rounded up: with page_item 10, 20 rows give 2 pages and 21 give 3. An empty list still has one
  // page, which keeps cur_page at 1 or more when Refill pulls it back, and the OFFSET from going
  // negative.
  total_page = rows / page_item + (rows % page_item != 0 ? 1 : 0);
  if (total_page == 0) total_page = 1;

  // The page counter is the box in the second place of the screen window.
  Fl_Group* win = list->window();
  Fl_Box* label = (win != nullptr && win->children() > 1) ? dynamic_cast<Fl_Box*>(win->child(1)) : nullptr;
  if (label == nullptr) return false;
  char text[200];
  if (!search.active && !WholeTableList(table)) {
    std::snprintf(text, sizeof(text), "%s%4d/%-5d%20s", Tr("Page").c_str(), cur_page, total_page,
                  Tr("PageWarnInfo").c_str());
  } else {
    std::snprintf(text, sizeof(text), "%s%4d/%-5d", Tr("Page").c_str(), cur_page, total_page);
  }
  // The text is in a local buffer, so the label needs its own copy.
  label->copy_label(text);
  label->redraw();

  list->clear();
  TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
  const int columns = static_cast<int>(temp->GetChildCount(table + "|Browserview"));

  // Newest first; rows of one date keep a fixed order, so pages neither
  // repeat nor skip rows.
  const std::string page =
      " LIMIT " + std::to_string(page_item) + " OFFSET " + std::to_string(page_item * (cur_page - 1));
  std::string sql;
  std::vector<std::string> values;
  if (search.active) {
    // The order and page are appended to the search statement, which must therefore carry no ORDER
    // BY or LIMIT of its own.
    sql = search.sql + (table == "SecurityDB" ? "" : " ORDER BY date DESC, rowid DESC") + page;
    values = search.values;
  } else if (table == "SecurityDB") {
    sql = "SELECT * FROM SecurityDB" + page;
  } else if (table == "ProficiencyMeasureDB") {
    sql = "SELECT * FROM ProficiencyMeasureDB ORDER BY date DESC, rowid DESC" + page;
  } else {
    sql = "SELECT * FROM " + table + " WHERE Date >= ?1 AND Date <= ?2 ORDER BY date DESC, rowid DESC" + page;
    values = {get_last_month_time(), get_current_time()};
  }

  std::vector<int> positions(columns), widths(columns);
  for (int j = 0; j < columns; ++j) {
    std::string spec;
    temp->GetStringNodeValue(table + "|Browserview|Opt" + std::to_string(j), spec);
    // "3,Accession" gives column 3 of the stored row; an empty option gives -1, which shows as a
    // blank cell.
    positions[j] = spec.empty() ? -1 : LeadingNumber(spec);
    std::string width;
    temp->GetStringNodeValue(table + "|Browser|Width|Opt" + std::to_string(j), width);
    widths[j] = LeadingNumber(width);
  }

  // After a failed count the query is not tried; a made-up failure leads into the same branch as a
  // real one.
  YOZ::CSqlite3Table t = read ? objDB.QuerySQL(sql.c_str(), values) : YOZ::CSqlite3Table::Failure(SQLITE_IOERR);
  if (t.Failed() && !TableMissing(table)) {
    // Not an empty list: the records are there but cannot be read now.
    std::fprintf(stderr, "record store: list of %s cannot be read (SQLite %d)\n", table.c_str(), t.GetResult());
    list->add(("@c" + Tr("RecordListUnread")).c_str());
    list->current_line(0);
    list->deselect();
    return false;
  }
  // fl_width below measures in the current font, so the list's own font must be set first.
  fl_font(list->textfont(), list->textsize());
  const int first = page_item * (cur_page - 1);
  for (int r = 0; r < t.GetRowCount(); ++r) {
    t.GoRow(r);
    std::string line;
    // Here j is the place in the list and k the place in the stored row. The cell at j 0 is read
    // back later as the record's key.
    for (int j = 0; j < columns; ++j) {
      const int k = positions[j];
      // The second column is a running number across pages: with page_item 10, the first row of
      // page 3 shows 21.
      if (j == 1 && table != "SecurityDB") {
        line += "@c" + std::to_string(first + r + 1) + "\t";
        continue;
      }
      const char* cell = (k >= 0 && k < t.GetColCount()) ? t.GetValue(k) : nullptr;
      // Only the first three characters are compared, so "NULL" is blank too.
      if (k == -1 || cell == nullptr || std::strncmp(cell, "NUL", 3) == 0) {
        line += "\t";
        continue;
      }
      const std::string v = cell;
      if (k == 0 && table != "SecurityDB") {
        line += Centred(translate_cur_tmformat(v));
      } else if (k == 2 && table == "NoteDB") {
        line += Centred(Tr("Note" + v));
      } else if (k == 3 && table == "ProficiencyMeasureDB") {
        line += v.size() < 14 ? Centred(Tr(v)) : Left(Tr(v));
      } else {
        const char* name = t.GetColName(k);
        const std::string column = name != nullptr ? name : "";
        if (table == "SecurityDB" && column == "Password") {
          // Never the stored text, nor its length.
          line += Centred(SecurityDatabase::kMask);
        } else if (column.compare(0, 10, "OperatorID") == 0 || column.compare(0, 9, "PatientID") == 0) {
          const std::string shown = Tr(v);
          // Text too wide to centre goes left so that its start stays visible: in a width of 100,
          // 96 pixels are centred and 97 are not.
          line += fl_width(shown.c_str()) > widths[j] - 4 ? Left(shown) : Centred(shown);
        } else {
          line += Centred(Tr(v));
        }
      }
    }
    list->add(line.c_str());
  }
  // With no line current, KeySelected returns an empty key, which the buttons take as meaning all
  // rows.
  list->current_line(0);
  list->deselect();
  return true;
}

namespace {

// The step is not range-checked here; both callers do that first.
void TurnPage(int step) {
  widget::QuvoMwBrowser* list = DataAbstract::browser;
  if (list == nullptr) return;
  const bool slow = DataAbstract::total_page > 10;
  if (slow) {
    WaitingWidget* wait = new WaitingWidget(Tr("LoadWait"));
    wait->flush();
    // Lets the waiting window be drawn before the query holds up this thread.
    Fl::wait(0.01);
  }
  DataAbstract::cur_page += step;
  DataAbstract::view_query(list, list->table_name());
  if (slow) YOZ::CYozMessageCenter::SendMessage(309);
}

}  // namespace

void DataAbstract::last_page_cb(Fl_Widget*, void*) {
  if (cur_page > 1 && cur_page <= total_page) TurnPage(-1);
}

void DataAbstract::next_page_cb(Fl_Widget*, void*) {
  if (cur_page < total_page) TurnPage(+1);
}

int DataAbstract::SearchDetectDateCB(void* start_date) {
  if (start_date == nullptr) return 0;
  widget::DateTimeWidget* start = static_cast<widget::DateTimeWidget*>(start_date);
  start->AdjustDate();
  Fl_Group* group = start->parent();
  widget::DateTimeWidget* end =
      (group != nullptr && group->children() > 1) ? dynamic_cast<widget::DateTimeWidget*>(group->child(1)) : nullptr;
  if (end == nullptr) return 0;
  int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
  start->GetDate(y1, m1, d1);
  end->GetDate(y2, m2, d2);
  char a[40], b[40];
  // Zero padding makes text order match date order: "2024-09-30" sorts before "2024-10-01", while
  // "2024-9-30" would not. Equal dates pass, so one day can be searched.
  std::snprintf(a, sizeof a, "%d-%02d-%02d", y1, m1, d1);
  std::snprintf(b, sizeof b, "%d-%02d-%02d", y2, m2, d2);
  if (std::strcmp(a, b) > 0) {
    WarningWidget box(Tr("SearchTimeErr"), "", Tr("OK"), WarningWidget::kWarn);
    return 0;
  }
  return 1;
}

int DataAbstract::SearchAll_Prt_Accession(std::string table, int*& keys) {
  const Search s = CurrentSearch();
  if (!s.active) return 0;
  const int k = KindOf(table);
  if (k < 0) return 0;
  // The same order as the list on screen, so keys come out as the operator sees them.
  YOZ::CSqlite3Table t = objDB.QuerySQL((s.sql + " ORDER BY Date DESC, rowid DESC").c_str(), s.values);
  if (t.Failed() && !TableMissing(table)) return -1;
  const int n = t.GetRowCount();
  if (n < 1) return 0;
  // The caller owns this array and frees it with delete[]. When the result is 0 or -1, keys is
  // left untouched.
  keys = new int[n];
  for (int r = 0; r < n; ++r) {
    t.GoRow(r);
    keys[r] = static_cast<int>(std::strtol(t.GetStringValue(Access_Pos[k]), nullptr, 10));
  }
  return n;
}

std::string DataAbstract::Get_SearchAll_Accession(std::string table, int page, int per_page, bool* read) {
  if (read != nullptr) *read = true;
  const int k = KindOf(table);
  if (k < 0 || page < 1 || per_page < 1) return std::string();
  const Search s = WholeTableExport::Active() ? Search() : CurrentSearch();
  // Insertion order, so that consecutive pages cover the rows once.
  const std::string tail =
      " ORDER BY rowid LIMIT " + std::to_string(per_page) + " OFFSET " + std::to_string((page - 1) * per_page);
  // With per_page 50, page 3 starts at OFFSET 100. A page past the end gives an empty string.
  YOZ::CSqlite3Table t = s.active ? objDB.QuerySQL((s.sql + tail).c_str(), s.values)
                                  : objDB.QuerySQL(("SELECT * FROM " + table + tail).c_str());
  // An empty string alone could mean no more rows or a failed query; read tells them apart.
  if (t.Failed() && read != nullptr && !TableMissing(table)) *read = false;
  std::string names;
  for (int r = 0; r < t.GetRowCount(); ++r) {
    t.GoRow(r);
    const std::string key = t.GetStringValue(Access_Pos[k]);
    names += All_DBfile[k] + "_" + key + ".xml.gz ";
    // Records of the first kind have a second report file, so each adds two names, every one
    // followed by a space.
    if (k == 0) names += "PatientInforReport_" + key + ".xml.gz ";
  }
  return names;
}

}  // namespace database
